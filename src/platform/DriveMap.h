#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;

namespace platform {

// Drive types with the numbers the program was designed against.
enum DriveType : int {
    DriveUnknown = 0,
    DriveNoRootDir = 1,
    DriveRemovable = 2,
    DriveFixed = 3,
    DriveRemote = 4,
    DriveCdRom = 5,
    DriveRamDisk = 6,
};

struct VolumeInfo {
    QString label;
    quint32 serial = 0;
    QString fileSystemName; // Windows style: "FAT32", "NTFS", "CDFS", "EXT4"
    quint32 maxNameLength = 0;
    quint32 fileSystemFlags = 0;
};

struct DiskSpace {
    qint64 total = -1;
    qint64 free = -1; // available to the caller
};

struct NetworkShare {
    QString uncName;    // "\\SERVER\SHARE"
    QByteArray hostDir; // where the share is mounted
};

// One lettered drive as the map knows it. Facts left empty are read from the
// mounted file system on request; a map file may fix any of them.
struct DriveEntry {
    QChar letter;
    DriveType type = DriveUnknown;
    QByteArray hostRoot; // mount point; empty when nothing is mounted (not ready)
    QByteArray device;   // block device or remote source, as mountinfo names it
    QByteArray fsType;   // host file system type ("ext4", "vfat", "nfs")
    QString remoteName;  // "\\server\share" for remote drives
    std::optional<bool> ready;
    std::optional<QString> label;
    std::optional<quint32> serial;
    std::optional<QString> fileSystemName;
    std::optional<quint32> maxNameLength;
    std::optional<qint64> size;
    std::optional<qint64> free;
};

// Answers what the program would ask Windows about drives: which letters exist,
// their types, readiness, volume facts and sizes, the network shares, and when the
// set of drives changes.
//
// The map comes either from a map file (NORVANE_DRIVES, an ini-style file with one
// section per letter and a [Network] section), which replaces the real mount table
// entirely and is watched for rewrites, or from /proc/self/mountinfo, where C: is "/"
// and other mounts get sticky letters from D: on. C: exists in every map.
//
// All calls come from the user-interface thread. Queries on remote drives give up
// after about two seconds, so a dead share never freezes the window.
class DriveMap : public QObject {
    Q_OBJECT

public:
    ~DriveMap() override;

    // The process-wide map, made on first use from NORVANE_DRIVES or mountinfo.
    static DriveMap& instance();
    // Replaces the process-wide map (tests, or a start-up that builds its own).
    static void setInstance(std::unique_ptr<DriveMap> map);

    // A map read from an ini-style map file; the file is watched and re-read.
    static std::unique_ptr<DriveMap> fromMapFile(const QString& path);
    // A map from a mountinfo file (normally /proc/self/mountinfo), watched for changes.
    static std::unique_ptr<DriveMap>
    fromMountInfo(const QString& path = QStringLiteral("/proc/self/mountinfo"));

    // Letters "A".."Z" that exist, in order.
    QList<QChar> letters() const;
    // The entry of a letter, or nothing when the letter is not in the map.
    std::optional<DriveEntry> entry(QChar letter) const;
    // DriveNoRootDir for a letter outside the map.
    DriveType driveType(QChar letter) const;
    // Host directory of the drive's root; empty when the drive has no medium.
    QByteArray hostRoot(QChar letter) const;
    // A medium is present and its root can be read.
    bool isReady(QChar letter) const;
    // Sizes of the volume; nothing when the query fails or times out.
    std::optional<DiskSpace> diskSpace(QChar letter) const;
    // Label, serial, file system name, name length and flags; nothing when not ready.
    std::optional<VolumeInfo> volumeInfo(QChar letter) const;
    // "\\server\share" of a remote drive, empty otherwise.
    QString remoteName(QChar letter) const;
    // The name the desktop would show, German: "Lokaler Datenträger (C:)", "DATA (D:)".
    QString displayName(QChar letter) const;

    // The network neighbourhood: whether it exists and the shares it lists.
    bool networkPresent() const;
    QList<NetworkShare> networkShares() const;
    static QString networkDisplayName() { return QStringLiteral("Netzwerkumgebung"); }

    // The drive whose root is the longest prefix of an absolute host path, with the
    // rest of the path (without leading '/'). A share of the network counts too: then
    // the letter is '\\' and share is set.
    struct Location {
        QChar letter;
        QString share; // "\\server\share" when the path lies on a network share
        QByteArray rest;
    };
    std::optional<Location> locate(const QByteArray& hostPath) const;

    // Host directory of a network share ("\\SRV\SHARE", case-insensitive), or empty.
    QByteArray shareHostDir(const QString& uncName) const;

    // Re-reads the source now (the watchers call this, debounced).
    void reload();

signals:
    // The set of drives or one drive's medium changed.
    void changed();

private:
    enum class Source { MapFile, MountInfo };
    DriveMap(Source source, QString path);
    void load();
    void watch();
    void scheduleReload();

    Source FSource;
    QString FPath;
    QHash<QChar, DriveEntry> FDrives;
    bool FNetworkPresent = false;
    QList<NetworkShare> FShares;
    // Sticky letters of the default map: a mount point keeps its letter for the life
    // of the process, and so does the device of a removable or optical drive.
    QHash<QByteArray, QChar> FStickyLetters;
    QFileSystemWatcher* FWatcher = nullptr;
    QSocketNotifier* FMountNotifier = nullptr;
    int FMountFd = -1;
    QTimer* FDebounce = nullptr;
};

} // namespace platform
