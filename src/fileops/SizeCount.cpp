/*
 * Adds up sizes for the properties view. Plain entries are counted straight from statEntry and
 * folders through platform::countTreeInto, all into one TreeCount that is copied into the result.
 */
#include "fileops/SizeCount.h"

#include "platform/FileSystemOps.h"
#include "platform/TreeCount.h"

TSizeCount CountSize(const QList<QByteArray>& hostPaths, const std::atomic<bool>& cancel) {
    using namespace platform::fsops;
    platform::TreeCount tree;
    for (const QByteArray& path : hostPaths) {
        EntryStat entry;
        // Cancellation is checked before each given path, and a path statEntry cannot read is
        // skipped uncounted.
        if (cancel.load(std::memory_order_relaxed))
            break;
        if (statEntry(path, entry) != 0)
            continue;
        if (entry.type != EntryType::Directory) {
            ++tree.files;
            tree.bytes += quint64(entry.size);
        } else {
            // The folder's own device is passed on, so the walk below it stays on that device.
            platform::countTreeInto(path, entry.identity.device, tree, cancel);
        }
    }
    TSizeCount count;
    count.Bytes = tree.bytes;
    count.Files = tree.files;
    count.Folders = tree.folders;
    count.Cancelled = cancel.load(std::memory_order_relaxed);
    return count;
}
