/*
 * Builds the drive table from one of two sources, a map file or a mountinfo file, and keys its
 * entries by letter. It watches that source and sends every notification through a 150 ms
 * single-shot timer to reload. reload re-reads the source and emits changed only when the drives,
 * the shares or the network flag differ from before. Every per-letter query goes through entry,
 * which upper-cases the letter, so "d" and "D" find the same drive. locate maps a host path back
 * to the drive or share whose root is its longest prefix.
 */
#include "platform/DriveMap.h"

#include "platform/MountTable.h"
#include "platform/VolumeQuery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace platform {

namespace {

// A function-local static holds the process-wide map. instance fills it on first use; setInstance
// assigns over it, which destroys the previous map, so a reference taken earlier from instance
// then points at a destroyed object.
std::unique_ptr<DriveMap>& instanceSlot() {
    static std::unique_ptr<DriveMap> map;
    return map;
}

// For 'D' this gives " (D:)".
QString letterSuffix(QChar letter) {
    return QStringLiteral(" (%1:)").arg(letter);
}

bool isFloppyLetter(QChar letter) {
    return letter == u'A' || letter == u'B';
}

} // namespace

DriveMap::DriveMap(Source source, QString path) : FSource(source), FPath(std::move(path)) {
    FDebounce = new QTimer(this);
    FDebounce->setSingleShot(true);
    // Each scheduleReload restarts the timer, so a burst of notifications ends in one reload 150
    // ms after the last of them.
    FDebounce->setInterval(150);
    connect(FDebounce, &QTimer::timeout, this, &DriveMap::reload);
}

DriveMap::~DriveMap() {
    if (FMountFd >= 0)
        ::close(FMountFd);
}

DriveMap& DriveMap::instance() {
    auto& map = instanceSlot();
    if (!map) {
        const QString file = qEnvironmentVariable("NORVANE_DRIVES");
        // An unset or empty NORVANE_DRIVES selects the mountinfo source.
        map = file.isEmpty() ? fromMountInfo() : fromMapFile(file);
    }
    return *map;
}

void DriveMap::setInstance(std::unique_ptr<DriveMap> map) {
    instanceSlot() = std::move(map);
}

std::unique_ptr<DriveMap> DriveMap::fromMapFile(const QString& path) {
    std::unique_ptr<DriveMap> map(
        new DriveMap(Source::MapFile, QFile::decodeName(absoluteHostPath(path))));
    // load runs before watch, so the returned map is already filled.
    map->load();
    map->watch();
    return map;
}

std::unique_ptr<DriveMap> DriveMap::fromMountInfo(const QString& path) {
    std::unique_ptr<DriveMap> map(new DriveMap(Source::MountInfo, path));
    map->load();
    map->watch();
    return map;
}

// The whole table is replaced on each load; FStickyLetters goes in so a mount point keeps its
// letter across reloads. Two entries with the same letter leave only the later one, since insert
// overwrites.
void DriveMap::load() {
    DriveTable table;
    if (FSource == Source::MapFile)
        table = readDriveMapFile(FPath);
    else
        table = driveTableFromMountInfo(FPath, FStickyLetters, systemOpticalDevices());
    FDrives.clear();
    for (const DriveEntry& e : table.drives)
        FDrives.insert(e.letter, e);
    FNetworkPresent = table.networkPresent;
    FShares = table.shares;
}

void DriveMap::watch() {
    if (FSource == Source::MapFile) {
        // Watch the folder too: a test or an editor may replace the file by renaming.
        FWatcher = new QFileSystemWatcher(this);
        FWatcher->addPath(FPath);
        FWatcher->addPath(QFileInfo(FPath).absolutePath());
        connect(FWatcher, &QFileSystemWatcher::fileChanged, this, &DriveMap::scheduleReload);
        connect(FWatcher, &QFileSystemWatcher::directoryChanged, this, &DriveMap::scheduleReload);
        return;
    }
    // The kernel flags a change of the mount table as an exceptional condition.
    FMountFd = ::open(QFile::encodeName(FPath).constData(), O_RDONLY | O_CLOEXEC);
    if (FMountFd < 0)
        return;
    // Only the exception condition is watched; that is the flag the comment above describes.
    FMountNotifier = new QSocketNotifier(FMountFd, QSocketNotifier::Exception, this);
    connect(FMountNotifier, &QSocketNotifier::activated, this, &DriveMap::scheduleReload);
}

void DriveMap::scheduleReload() {
    FDebounce->start();
}

void DriveMap::reload() {
    // The watcher stops tracking a file that was replaced by a rename, so the path is added back
    // once a file exists there again.
    if (FWatcher && !FWatcher->files().contains(FPath) && QFileInfo::exists(FPath))
        FWatcher->addPath(FPath);
    if (FMountFd >= 0) {
        // Reading the watched descriptor to its end re-arms the notification.
        char buffer[4096];
        ::lseek(FMountFd, 0, SEEK_SET);
        while (::read(FMountFd, buffer, sizeof buffer) > 0) {
        }
    }
    // Copies of the old state are kept so the fresh load can be compared with them. Drives are
    // matched by letter, while shares are compared in order, so a reordered share list also counts
    // as a change.
    const auto oldDrives = FDrives;
    const auto oldShares = FShares;
    const bool oldNetwork = FNetworkPresent;
    load();
    bool same = oldNetwork == FNetworkPresent && oldShares.size() == FShares.size() &&
                oldDrives.size() == FDrives.size();
    for (auto it = FDrives.cbegin(); same && it != FDrives.cend(); ++it)
        same = oldDrives.contains(it.key()) && sameDriveEntry(oldDrives.value(it.key()), *it);
    for (qsizetype i = 0; same && i < FShares.size(); ++i)
        same = oldShares[i].uncName == FShares[i].uncName &&
               oldShares[i].hostDir == FShares[i].hostDir;
    if (!same)
        emit changed();
}

QList<QChar> DriveMap::letters() const {
    QList<QChar> result = FDrives.keys();
    std::sort(result.begin(), result.end());
    return result;
}

std::optional<DriveEntry> DriveMap::entry(QChar letter) const {
    // The letter is upper-cased before the lookup.
    const auto it = FDrives.constFind(letter.toUpper());
    if (it == FDrives.cend())
        return std::nullopt;
    return *it;
}

DriveType DriveMap::driveType(QChar letter) const {
    const auto e = entry(letter);
    return e ? e->type : DriveNoRootDir;
}

QByteArray DriveMap::hostRoot(QChar letter) const {
    const auto e = entry(letter);
    return e ? e->hostRoot : QByteArray();
}

bool DriveMap::isReady(QChar letter) const {
    const auto e = entry(letter);
    // An empty host root means not ready, whatever the entry's ready value says. Otherwise a fixed
    // ready value from the map wins over reading the directory.
    if (!e || e->hostRoot.isEmpty())
        return false;
    if (e->ready.has_value())
        return *e->ready;
    return isReadableDirectory(*e);
}

std::optional<DiskSpace> DriveMap::diskSpace(QChar letter) const {
    const auto e = entry(letter);
    if (!e || !isReady(letter))
        return std::nullopt;
    return queryDiskSpace(*e);
}

std::optional<VolumeInfo> DriveMap::volumeInfo(QChar letter) const {
    const auto e = entry(letter);
    if (!e || !isReady(letter))
        return std::nullopt;
    return queryVolumeInfo(*e);
}

QString DriveMap::remoteName(QChar letter) const {
    const auto e = entry(letter);
    return e && e->type == DriveRemote ? e->remoteName : QString();
}

QString DriveMap::displayName(QChar letter) const {
    const auto e = entry(letter);
    letter = letter.toUpper();
    if (!e)
        return QStringLiteral("%1:").arg(letter);
    QString label;
    // Remote drives never ask for volume facts here, so their name does not wait on the share.
    if (e->type != DriveRemote && isReady(letter)) {
        if (const auto info = volumeInfo(letter))
            label = info->label;
    }
    if (!label.isEmpty())
        return label + letterSuffix(letter);
    switch (e->type) {
    case DriveRemovable:
        return (isFloppyLetter(letter) ? QStringLiteral("3½-Diskette")
                                       : QStringLiteral("Wechseldatenträger")) +
               letterSuffix(letter);
    case DriveCdRom:
        return QStringLiteral("CD-Laufwerk") + letterSuffix(letter);
    case DriveRamDisk:
        return QStringLiteral("RAM-Datenträger") + letterSuffix(letter);
    case DriveRemote: {
        // "\\server\share" reads "share auf 'server'", as the desktop names connections.
        const QStringList parts = e->remoteName.split(u'\\', Qt::SkipEmptyParts);
        if (parts.size() >= 2)
            return QStringLiteral("%1 auf '%2'").arg(parts.last(), parts.first()) +
                   letterSuffix(letter);
        return QStringLiteral("Netzlaufwerk") + letterSuffix(letter);
    }
    default:
        return QStringLiteral("Lokaler Datenträger") + letterSuffix(letter);
    }
}

bool DriveMap::networkPresent() const {
    return FNetworkPresent;
}

QList<NetworkShare> DriveMap::networkShares() const {
    return FShares;
}

QByteArray DriveMap::shareHostDir(const QString& uncName) const {
    for (const NetworkShare& share : FShares) {
        if (share.uncName.compare(uncName, Qt::CaseInsensitive) == 0)
            return share.hostDir;
    }
    return {};
}

namespace {

// Length of root when it is a prefix of path at a component boundary, else -1.
qsizetype prefixLength(const QByteArray& root, const QByteArray& path) {
    // Example: root "/mnt/d" gives 6 for "/mnt/d" or "/mnt/d/x", but -1 for "/mnt/dx". Root "/"
    // gives 1 for any absolute path.
    if (root.isEmpty())
        return -1;
    if (root == "/")
        return path.startsWith('/') ? 1 : -1;
    if (!path.startsWith(root))
        return -1;
    if (path.size() == root.size() || path.at(root.size()) == '/')
        return root.size();
    return -1;
}

QByteArray restAfter(const QByteArray& path, qsizetype length) {
    QByteArray rest = path.mid(length);
    // All leading slashes are stripped: "/mnt/d//a" after root "/mnt/d" leaves "a".
    while (rest.startsWith('/'))
        rest.remove(0, 1);
    return rest;
}

} // namespace

std::optional<DriveMap::Location> DriveMap::locate(const QByteArray& hostPath) const {
    std::optional<Location> best;
    qsizetype bestLength = -1;
    // Letters are visited in sorted order and only a strictly longer match replaces the best one,
    // so equal roots go to the earlier letter. A root that is not a prefix gives -1 and never
    // beats the starting -1, so nothing matching leaves the result empty.
    for (const QChar letter : letters()) {
        const qsizetype length = prefixLength(FDrives.value(letter).hostRoot, hostPath);
        if (length > bestLength) {
            bestLength = length;
            best = Location{letter, QString(), restAfter(hostPath, length)};
        }
    }
    // A share wins only where it is more specific than every lettered drive.
    for (const NetworkShare& share : FShares) {
        const qsizetype length = prefixLength(share.hostDir, hostPath);
        if (length > bestLength) {
            bestLength = length;
            best = Location{u'\\', share.uncName, restAfter(hostPath, length)};
        }
    }
    return best;
}

} // namespace platform
