#pragma once

#include "platform/DriveMap.h"

#include <QHash>
#include <QList>

namespace platform {

// What a drive map source yields: the lettered drives and the network neighbourhood.
struct DriveTable {
    QList<DriveEntry> drives;
    bool networkPresent = false;
    QList<NetworkShare> shares;
};

// Reads a map file: one section per letter ([C], [D], ...) with Path, Type and
// optionally Ready, Label, Serial, FileSystem, MaxNameLen, Size, Free, Remote, and a
// [Network] section with Present=0/1 and "\\SRV\SHARE=/host/dir" lines. Type is a name
// (unknown, noroot, removable, fixed, remote, cdrom, ramdisk) or its number. A map
// without C: gets a C: that is fixed and has no medium, so the program still finds it.
// An unreadable file gives just that C:.
// Paths are host paths, kept as bytes; a relative one is relative to the map file's folder.
DriveTable readDriveMapFile(const QString& path);

// path made absolute against the current folder, as bytes; a path that begins with ":" is
// a file name like any other, never a Qt resource.
QByteArray absoluteHostPath(const QString& path);

// One line of mountinfo, with the escapes (\040 and the like) undone.
struct MountRecord {
    QByteArray root; // the folder of the file system seen at mountPoint ("/" but for binds)
    QByteArray mountPoint;
    QByteArray fsType;
    QByteArray source;
    bool readOnly = false;
};
QList<MountRecord> parseMountInfo(const QByteArray& text);

// The default map: C: is "/", block devices mounted under /media, /mnt and /run/media
// and network mounts anywhere get letters from D: on, sorted by mount point. A letter
// once given keeps its meaning for the life of the process (stickyLetters carries
// that memory from one call to the next). A: and B: are kept for floppy devices.
// Optical drives without a disc keep a letter and read as not ready; the drive's letter
// goes to the first mount point of its whole disc, and every further mount point of the
// same device (a bind mount) gets a letter of its own.
// opticalDevices lists the optical drives of the machine ("/dev/sr0").
DriveTable driveTableFromMountInfo(const QString& mountInfoPath,
                                   QHash<QByteArray, QChar>& stickyLetters,
                                   const QList<QByteArray>& opticalDevices);

// The optical drives the kernel knows ("/dev/sr0"), whether or not a disc is in.
QList<QByteArray> systemOpticalDevices();

// "\\server\share\dir" for a network mount's source ("//server/share/dir",
// "server:/export/dir", "user@host:/dir"); empty when it is not one of those.
QString remoteNameFromSource(const QByteArray& source);

// The drive type a mount stands for, or DriveUnknown when the program gives it no letter.
bool isNetworkFileSystem(const QByteArray& fsType);

bool sameDriveEntry(const DriveEntry& a, const DriveEntry& b);

} // namespace platform
