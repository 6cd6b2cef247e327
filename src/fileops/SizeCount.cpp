#include "fileops/SizeCount.h"

#include "platform/FileSystemOps.h"

namespace {

using namespace platform::fsops;

bool IsPseudoFileSystem(const QByteArray& path) {
    for (const char* root : {"/proc", "/sys", "/dev", "/run"}) {
        if (path == root || path.startsWith(QByteArray(root) + '/'))
            return true;
    }
    return false;
}

// Counts what lies below folder, on device only.
void CountFolder(const QByteArray& folder, quint64 device, TSizeCount& count,
                 const std::atomic<bool>& cancel) {
    QList<DirEntry> entries;
    if (listDirectoryStat(folder, entries) != 0)
        return;
    for (const DirEntry& entry : entries) {
        if (cancel.load(std::memory_order_relaxed)) {
            count.Cancelled = true;
            return;
        }
        if (entry.stat.type != EntryType::Directory) {
            ++count.Files;
            count.Bytes += quint64(entry.stat.size);
            continue;
        }
        ++count.Folders;
        if (entry.stat.identity.device == device)
            CountFolder(folder + '/' + entry.name, device, count, cancel);
    }
}

} // namespace

TSizeCount CountSize(const QList<QByteArray>& hostPaths, const std::atomic<bool>& cancel) {
    TSizeCount count;
    for (const QByteArray& path : hostPaths) {
        EntryStat entry;
        if (count.Cancelled || statEntry(path, entry) != 0)
            continue;
        if (entry.type != EntryType::Directory) {
            ++count.Files;
            count.Bytes += quint64(entry.size);
        } else if (!IsPseudoFileSystem(path)) {
            CountFolder(path, entry.identity.device, count, cancel);
        }
    }
    return count;
}
