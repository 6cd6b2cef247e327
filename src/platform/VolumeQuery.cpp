/*
 * Answers questions about a DriveEntry: whether its root can be listed, its disk space, and volume
 * facts such as label, serial, file system name and flags. Queries on remote drives go through
 * guarded, which runs the work on a detached thread and gives up after remoteQueryTimeoutMs.
 * Results travel back through shared_ptr state, so a worker that finishes late still writes into
 * live memory. Values already set on the DriveEntry override what the host reports. Otherwise
 * statvfs, /proc/self/mountinfo and the udev by-label and by-uuid links supply them.
 */
#include "platform/VolumeQuery.h"

#include "platform/MountTable.h"
#include "platform/WinPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <thread>

namespace platform {

namespace {

// Process-wide remote query timeout in milliseconds, 2000 until setRemoteQueryTimeoutMs changes
// it.
int& timeoutSetting() {
    static int timeout = 2000;
    return timeout;
}

// Windows' file system flag bits the program looks at.
constexpr quint32 kCaseSensitiveSearch = 0x1;
constexpr quint32 kCasePreservedNames = 0x2;
constexpr quint32 kUnicodeOnDisk = 0x4;
constexpr quint32 kPersistentAcls = 0x8;
constexpr quint32 kReadOnlyVolume = 0x80000;

// Non-remote drives run the work inline and always count as answered. For remote drives, false
// means the work had not finished by the timeout; it may still finish later on its own thread.
template <typename Work> bool guarded(const DriveEntry& drive, Work&& work) {
    if (drive.type != DriveRemote)
        return work(), true;
    return runWithTimeout(work, remoteQueryTimeoutMs());
}

// The device node behind a mounted root, found through /dev/block/MAJ:MIN, so that
// map-file drives and mountinfo drives are looked up the same way.
QString deviceNodeOf(const QByteArray& root) {
    struct stat st {};
    if (::stat(root.constData(), &st) != 0)
        return {};
    // Example: a root on device 8:1 gives /dev/block/8:1, whose link resolves to the real device
    // node. A link that does not resolve gives an empty string.
    const QString link =
        QStringLiteral("/dev/block/%1:%2").arg(major(st.st_dev)).arg(minor(st.st_dev));
    return QFileInfo(link).canonicalFilePath();
}

// The by-label or by-uuid name whose link points at the device, or empty.
QString udevNameFor(const QString& folder, const QString& device) {
    if (device.isEmpty())
        return {};
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        // Both sides are canonical paths, so a match means the udev link points at the same node;
        // the first match in listing order wins.
        if (QFileInfo(dir.filePath(name)).canonicalFilePath() == device)
            return decodeUdevName(name);
    }
    return {};
}

// A type from the mount table wins. Otherwise the root's device numbers are matched against the
// third mountinfo field (MAJ:MIN), and the field after the lone "-" separator is the type. When
// several lines match the device, the last one wins.
QByteArray hostFileSystemType(const DriveEntry& drive) {
    if (!drive.fsType.isEmpty())
        return drive.fsType;
    // Map-file drives: the type of the mount that holds the directory.
    struct stat st {};
    if (::stat(drive.hostRoot.constData(), &st) != 0)
        return {};
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    QByteArray type;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3)
            continue;
        const QList<QByteArray> dev = fields.at(2).split(':');
        if (dev.size() == 2 && dev.at(0).toUInt() == major(st.st_dev) &&
            dev.at(1).toUInt() == minor(st.st_dev)) {
            const qsizetype sep = fields.indexOf("-");
            if (sep > 0 && sep + 1 < fields.size())
                type = fields.at(sep + 1);
        }
    }
    return type;
}

// Example: "vfat" gets only case-preserved names and Unicode, while "ext4" also gets
// case-sensitive search and persistent ACLs. A read-only mount adds the read-only bit either way.
quint32 flagsFor(const QByteArray& hostType, bool readOnly) {
    quint32 flags = kCasePreservedNames | kUnicodeOnDisk;
    const bool caseInsensitive =
        hostType == "vfat" || hostType == "msdos" || hostType == "exfat" || hostType == "iso9660";
    if (!caseInsensitive)
        flags |= kCaseSensitiveSearch | kPersistentAcls;
    if (readOnly)
        flags |= kReadOnlyVolume;
    return flags;
}

} // namespace

int remoteQueryTimeoutMs() {
    return timeoutSetting();
}

void setRemoteQueryTimeoutMs(int milliseconds) {
    timeoutSetting() = milliseconds;
}

// The worker holds shared ownership of State, so after a timed-out wait returns, the detached
// thread can still finish and signal safely. The work is copied into the thread, but anything it
// captures by reference must outlive it. Callers here capture only shared_ptrs and copies.
bool runWithTimeout(const std::function<void()>& work, int timeoutMs) {
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    auto state = std::make_shared<State>();
    std::thread([state, work] {
        work();
        std::lock_guard lock(state->mutex);
        state->finished = true;
        state->done.notify_all();
    }).detach();
    std::unique_lock lock(state->mutex);
    // The predicate covers a notify that came before the wait and spurious wakeups. The result is
    // false only if finished is still unset at the deadline.
    return state->done.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [&] { return state->finished; });
}

bool isReadableDirectory(const DriveEntry& drive) {
    if (drive.hostRoot.isEmpty())
        return false;
    auto readable = std::make_shared<bool>(false);
    const QByteArray root = drive.hostRoot;
    const bool answered =
        guarded(drive, [readable, root] { *readable = isListableDirectory(root); });
    return answered && *readable;
}

std::optional<DiskSpace> queryDiskSpace(const DriveEntry& drive) {
    if (drive.hostRoot.isEmpty())
        return std::nullopt;
    auto result = std::make_shared<std::optional<DiskSpace>>();
    const QByteArray root = drive.hostRoot;
    const bool answered = guarded(drive, [result, root] {
        struct statvfs vfs {};
        // Total is f_blocks times f_frsize. Free uses f_bavail, the blocks open to unprivileged
        // users, not f_bfree.
        if (::statvfs(root.constData(), &vfs) == 0)
            *result = DiskSpace{qint64(vfs.f_blocks) * qint64(vfs.f_frsize),
                                qint64(vfs.f_bavail) * qint64(vfs.f_frsize)};
    });
    if (!answered || !result->has_value())
        return std::nullopt;
    DiskSpace space = **result;
    // Sizes given on the DriveEntry replace the measured ones, each on its own.
    if (drive.size)
        space.total = *drive.size;
    if (drive.free)
        space.free = *drive.free;
    return space;
}

std::optional<VolumeInfo> queryVolumeInfo(const DriveEntry& drive) {
    if (drive.hostRoot.isEmpty())
        return std::nullopt;
    struct Facts {
        bool ok = false;
        struct statvfs vfs {};
        QByteArray hostType;
        QString label;
        QString uuid;
    };
    auto facts = std::make_shared<Facts>();
    // The entry is copied into the worker, because a timed-out worker may still run after the
    // caller's drive reference is gone.
    const DriveEntry copy = drive;
    const bool answered = guarded(drive, [facts, copy] {
        facts->ok = ::statvfs(copy.hostRoot.constData(), &facts->vfs) == 0;
        if (!facts->ok)
            return;
        facts->hostType = hostFileSystemType(copy);
        // Labels and serials of devices belong to the real mount table; a drive of a
        // map file has only what the file says.
        if (copy.type == DriveRemote || copy.device.isEmpty())
            return;
        const QString device = deviceNodeOf(copy.hostRoot);
        facts->label = udevNameFor(QStringLiteral("/dev/disk/by-label"), device);
        facts->uuid = udevNameFor(QStringLiteral("/dev/disk/by-uuid"), device);
    });
    if (!answered || !facts->ok)
        return std::nullopt;

    VolumeInfo info;
    info.label = drive.label.value_or(facts->label);
    // Example: uuid "1a2b3c4d-…" gives serial 0x1A2B3C4D. With no uuid, the low 32 bits of f_fsid
    // are used.
    info.serial = drive.serial.value_or(facts->uuid.isEmpty() ? quint32(facts->vfs.f_fsid)
                                                              : serialFromUuid(facts->uuid));
    info.fileSystemName = drive.fileSystemName.value_or(windowsFileSystemName(facts->hostType));
    info.maxNameLength = drive.maxNameLength.value_or(quint32(facts->vfs.f_namemax));
    info.fileSystemFlags = flagsFor(facts->hostType, facts->vfs.f_flag & ST_RDONLY);
    return info;
}

QString windowsFileSystemName(const QByteArray& hostType) {
    if (hostType == "vfat" || hostType == "msdos")
        return QStringLiteral("FAT32");
    if (hostType == "ntfs" || hostType == "ntfs3" || hostType == "fuseblk")
        return QStringLiteral("NTFS");
    if (hostType == "iso9660")
        return QStringLiteral("CDFS");
    // Other types are shown upper-cased, e.g. ext4 as EXT4.
    return QString::fromUtf8(hostType).toUpper();
}

// Takes the first eight hex digits and skips dashes and other characters. Fewer than eight digits
// are read as they are, and none gives 0.
quint32 serialFromUuid(const QString& uuid) {
    QString hex;
    for (const QChar c : uuid) {
        if (c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'))
            hex.append(c);
        if (hex.size() == 8)
            break;
    }
    return hex.toUInt(nullptr, 16);
}

QString decodeUdevName(const QString& name) {
    QByteArray out;
    const QByteArray raw = name.toUtf8();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // Decodes udev's \xHH escapes, e.g. "My\x20Disk" becomes "My Disk". The check i + 3 < size
        // requires both hex digits to exist, and an escape that fails to parse is copied
        // literally.
        if (raw.at(i) == '\\' && i + 3 < raw.size() && raw.at(i + 1) == 'x') {
            bool ok = false;
            const int value = raw.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(raw.at(i));
    }
    return QString::fromUtf8(out);
}

} // namespace platform
