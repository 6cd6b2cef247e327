#pragma once

#include "platform/DriveMap.h"

#include <functional>

namespace platform {

// Questions to a mounted volume. On a remote drive each gives up after the remote
// timeout, so a dead share answers "not ready" instead of freezing the caller.

bool isReadableDirectory(const DriveEntry& drive);
std::optional<DiskSpace> queryDiskSpace(const DriveEntry& drive);
std::optional<VolumeInfo> queryVolumeInfo(const DriveEntry& drive);

// How long a query on a remote drive may take (about two seconds; tests shorten it).
int remoteQueryTimeoutMs();
void setRemoteQueryTimeoutMs(int milliseconds);

// Runs work on a thread of its own and waits at most timeoutMs for it; a call that
// does not return in time is left to finish on its own and the result is discarded.
// Returns false on timeout.
bool runWithTimeout(const std::function<void()>& work, int timeoutMs);

// Windows-style name of a host file system type: vfat FAT32, ntfs NTFS, iso9660 CDFS,
// others upper-cased.
QString windowsFileSystemName(const QByteArray& hostType);

// The volume serial of a file system UUID: FAT's "XXXX-XXXX" read as hex, otherwise
// the first eight hex digits.
quint32 serialFromUuid(const QString& uuid);

// "\x20"-style escapes in /dev/disk/by-label names undone.
QString decodeUdevName(const QString& name);

} // namespace platform
