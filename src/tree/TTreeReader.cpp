#include "tree/TTreeReader.h"

#include "platform/FileAttributes.h"
#include "platform/FileSystemOps.h"
#include "platform/FindFile.h"
#include "platform/NameMapping.h"
#include "platform/VolumeQuery.h"
#include "tree/TTreeNode.h"

#include <cerrno>
#include <memory>

namespace {

bool isDirectory(quint32 attributes) {
    return attributes & platform::FileAttributeDirectory;
}

bool isLink(quint32 attributes) {
    return attributes & platform::FileAttributeReparsePoint;
}

// A link is not opened: its target may lie on a drive that does not answer, and the tree
// never reads through a link on its own.
bool shouldProbe(const TSubDirEntry& entry, bool parentIsRoot) {
    const bool recycleBin = IsRecycleBinEntry(entry.Name, entry.Attributes, parentIsRoot);
    return !isLink(entry.Attributes) && MayScanDirectory(entry.Name, recycleBin);
}

} // namespace

QByteArray JoinHostPath(const QByteArray& hostDir, const QByteArray& name) {
    if (hostDir.endsWith('/'))
        return hostDir + name;
    return hostDir + '/' + name;
}

TDirReader::~TDirReader() = default;

int TDirReader::Enumerate(const QByteArray& hostDir, const platform::FindCallback& callback,
                          const platform::FindOptions& options) {
    return platform::enumerateDirectory(hostDir, callback, options);
}

bool TDirReader::IsDirectory(const QByteArray& hostPath) {
    platform::fsops::EntryStat stat;
    return platform::fsops::statTarget(hostPath, stat) == 0 &&
           stat.type == platform::fsops::EntryType::Directory;
}

TSubDirListing TDirReader::ReadSubDirectories(const QByteArray& hostDir,
                                              const TSubDirReadOptions& options) {
    TSubDirListing listing;
    // Only the directories are looked at; their 8.3 aliases are not read with them (each
    // depends on every name of the directory, files included) but looked up when a path
    // names one.
    platform::FindOptions find;
    find.directoriesOnly = true;
    listing.Error = Enumerate(
        hostDir,
        [&](const platform::FindRecord& record) {
            if (isDirectory(record.attributes)) {
                TSubDirEntry entry;
                entry.Name = record.name;
                entry.ShortName = record.alternateName;
                entry.Attributes = record.attributes;
                entry.Device = record.device;
                entry.Inode = record.inode;
                listing.Dirs.push_back(std::move(entry));
            }
            return true;
        },
        find);
    if (!options.ProbeChildren)
        return listing;
    for (TSubDirEntry& entry : listing.Dirs) {
        if (options.KnownNames.contains(entry.Name) || !shouldProbe(entry, options.ParentIsRoot))
            continue;
        entry.Probed = true;
        entry.HasSubDirs =
            HasSubDirectory(JoinHostPath(hostDir, platform::windowsNameToHost(entry.Name)));
    }
    return listing;
}

bool TDirReader::HasSubDirectory(const QByteArray& hostDir) {
    // Files are passed over by their kind in the listing, unexamined: a folder of 100,000
    // files is probed by one read of its names.
    platform::FindOptions options;
    options.directoriesOnly = true;
    bool found = false;
    Enumerate(
        hostDir,
        [&](const platform::FindRecord& record) {
            found = isDirectory(record.attributes);
            return !found;
        },
        options);
    return found;
}

qint64 TDirReader::SumFileSizes(const QByteArray& hostDir) {
    qint64 sum = 0;
    const int error = Enumerate(hostDir,
                                [&](const platform::FindRecord& r) {
                                    if (!isDirectory(r.attributes))
                                        sum += r.size;
                                    return true;
                                },
                                {});
    return error == 0 ? sum : -1;
}

bool RunGuarded(std::function<void()> work, const std::shared_ptr<std::atomic<bool>>& busy) {
    if (busy->exchange(true))
        return false;
    return platform::runWithTimeout(
        [work = std::move(work), busy] {
            work();
            busy->store(false);
        },
        platform::remoteQueryTimeoutMs());
}

TSubDirListing ReadSubDirsGuarded(std::shared_ptr<TDirReader> reader, const QByteArray& hostDir,
                                  const TSubDirReadOptions& options,
                                  const std::shared_ptr<std::atomic<bool>>& busy) {
    // The result is shared with the reading thread, which may outlive this call when the
    // drive does not answer; it then writes into a listing nobody reads any more.
    auto result = std::make_shared<TSubDirListing>();
    const bool answered =
        RunGuarded([reader, result, hostDir,
                    options] { *result = reader->ReadSubDirectories(hostDir, options); },
                   busy);
    if (!answered) {
        TSubDirListing timedOut;
        timedOut.Error = ETIMEDOUT;
        return timedOut;
    }
    return *result;
}

bool IsExcludedFromScan(const QByteArray& hostPath) {
    for (const char* tree : {"/proc", "/sys", "/dev", "/run"}) {
        const QByteArray prefix(tree);
        if (hostPath == prefix || hostPath.startsWith(prefix + '/'))
            return true;
    }
    return false;
}
