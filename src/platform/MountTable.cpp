/*
 * Builds the drive tables the program shows in place of Windows drives, from one of two sources.
 * One is an ini map file, read byte by byte through readIni and turned into entries by
 * entryFromSection. The other is the kernel's mountinfo, parsed into MountRecords and given
 * letters by driveTableFromMountInfo. Host paths stay QByteArray throughout, since they may hold
 * bytes that are not UTF-8. The mount path depends on a stickyLetters hash that the caller owns
 * and hands in on every call, so a mount or an optical drive keeps its letter across refreshes.
 * Both sources always yield a C: entry.
 */
#include "platform/MountTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// Values stay bytes: a path in the map is a host path and may hold any byte. Texts
// (labels, share names) are read as UTF-8 where they are used.
struct IniSection {
    // The text between the brackets, trimmed, with its case kept.
    QByteArray name;
    // Key and value pairs in file order; a repeated key is kept, and lookups return the first one.
    QList<std::pair<QByteArray, QByteArray>> values;
    // Keys match without regard to ASCII case, so "path" finds Path. An absent key gives an empty
    // array, just like an empty value, which is why callers test has() first where the two must
    // differ.
    QByteArray bytes(const char* key) const {
        for (const auto& [k, v] : values) {
            if (qstricmp(k.constData(), key) == 0)
                return v;
        }
        return {};
    }
    QString value(const QString& key) const { return QString::fromUtf8(bytes(qPrintable(key))); }
    bool has(const QString& key) const {
        return std::any_of(values.cbegin(), values.cend(), [&](const auto& kv) {
            return qstricmp(kv.first.constData(), qPrintable(key)) == 0;
        });
    }
};

// Blanks and tabs only: other bytes at the ends of a value belong to it.
QByteArray trimBlanks(const QByteArray& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // A leading '\r' stays, but a trailing one goes, which strips the CR from CRLF line ends.
    while (begin < end && (text.at(begin) == ' ' || text.at(begin) == '\t'))
        ++begin;
    while (end > begin &&
           (text.at(end - 1) == ' ' || text.at(end - 1) == '\t' || text.at(end - 1) == '\r'))
        --end;
    return text.mid(begin, end - begin);
}

QByteArray readHostFile(const QByteArray& hostPath) {
    QByteArray content;
    const int fd = ::open(hostPath.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return content;
    char buffer[16384];
    ssize_t n;
    // Reads until end of file or a read error; on an error the bytes read so far are returned. A
    // file that cannot be opened yields an empty array and so no sections.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, n);
    ::close(fd);
    return content;
}

// A deliberately small ini reader: the map file is written by tests and scripts, and
// its keys ("\\SRV\SHARE") must be taken verbatim.
QList<IniSection> readIni(const QByteArray& hostPath) {
    QList<IniSection> sections;
    for (const QByteArray& raw : readHostFile(hostPath).split('\n')) {
        const QByteArray line = trimBlanks(raw);
        // Comment marks count only after the blanks are trimmed, so an indented "; note" is a
        // comment too.
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            sections.append(IniSection{trimBlanks(line.mid(1, line.size() - 2)), {}});
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // Lines before the first section and lines with nothing before '=' are skipped. The value
        // keeps any further '=' signs, so "\\SRV\SHARE=/a=b" maps the share to "/a=b".
        if (eq <= 0 || sections.isEmpty())
            continue;
        sections.last().values.append({trimBlanks(line.left(eq)), trimBlanks(line.mid(eq + 1))});
    }
    return sections;
}

// A path of the map: absolute as it stands, else relative to the map file's folder.
// Never a Qt resource, whatever its first character.
QByteArray mapPath(const QByteArray& baseDir, const QByteArray& value) {
    // Example: with baseDir "/etc/map", the value "disks/c" becomes "/etc/map/disks/c"; "." and
    // ".." are not resolved.
    return value.startsWith('/') ? value : baseDir + '/' + value;
}

DriveType parseDriveType(const QString& text) {
    static const QHash<QString, DriveType> names{
        {QStringLiteral("unknown"), DriveUnknown},     {QStringLiteral("noroot"), DriveNoRootDir},
        {QStringLiteral("removable"), DriveRemovable}, {QStringLiteral("floppy"), DriveRemovable},
        {QStringLiteral("fixed"), DriveFixed},         {QStringLiteral("remote"), DriveRemote},
        {QStringLiteral("network"), DriveRemote},      {QStringLiteral("cdrom"), DriveCdRom},
        {QStringLiteral("ramdisk"), DriveRamDisk},     {QStringLiteral("ram"), DriveRamDisk},
    };
    bool ok = false;
    const int number = text.toInt(&ok);
    // A number in the enum's range is taken as the type itself. Other text is looked up in lower
    // case, and an unknown name gives DriveFixed rather than an error.
    if (ok && number >= DriveUnknown && number <= DriveRamDisk)
        return DriveType(number);
    return names.value(text.toLower(), DriveFixed);
}

// Serials are written as Windows shows them ("1234-ABCD"), as hex ("0x1234abcd") or
// as a decimal number.
std::optional<quint32> parseSerial(QString text) {
    bool ok = false;
    quint32 value;
    // Nine characters with a dash at index 4 is the Windows form: the dash goes and the rest is
    // read as hex, so "1234-ABCD" gives 0x1234ABCD. Text that fails to parse yields no serial.
    if (text.size() == 9 && text.at(4) == u'-')
        value = text.remove(4, 1).toUInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toUInt(&ok, 16);
    else
        value = text.toUInt(&ok, 10);
    return ok ? std::optional<quint32>(value) : std::nullopt;
}

template <typename T, typename Parse>
std::optional<T> optionalValue(const IniSection& section, const QString& key, Parse parse) {
    // An absent key and an unparsable value both give nullopt, so a bad Size reads as unknown
    // rather than zero.
    if (!section.has(key))
        return std::nullopt;
    bool ok = false;
    const T value = parse(section.value(key), &ok);
    return ok ? std::optional<T>(value) : std::nullopt;
}

QByteArray withoutTrailingSlash(QByteArray dir) {
    // A lone "/" is kept as the root itself, while "/data//" becomes "/data".
    while (dir.size() > 1 && dir.endsWith('/'))
        dir.chop(1);
    return dir;
}

DriveEntry entryFromSection(QChar letter, const IniSection& s) {
    DriveEntry e;
    e.letter = letter;
    // A missing Type means fixed. Ready, Label and the other optional keys leave e's default
    // values untouched when they are absent.
    e.type = s.has(QStringLiteral("Type")) ? parseDriveType(s.value(QStringLiteral("Type")))
                                           : DriveFixed;
    e.hostRoot = withoutTrailingSlash(s.bytes("Path"));
    e.remoteName = s.value(QStringLiteral("Remote"));
    if (s.has(QStringLiteral("Ready")))
        e.ready = s.value(QStringLiteral("Ready")).toInt() != 0;
    if (s.has(QStringLiteral("Label")))
        e.label = s.value(QStringLiteral("Label"));
    if (s.has(QStringLiteral("Serial")))
        e.serial = parseSerial(s.value(QStringLiteral("Serial")));
    if (s.has(QStringLiteral("FileSystem")))
        e.fileSystemName = s.value(QStringLiteral("FileSystem"));
    e.maxNameLength = optionalValue<quint32>(
        s, QStringLiteral("MaxNameLen"), [](const QString& t, bool* ok) { return t.toUInt(ok); });
    const auto toInt64 = [](const QString& t, bool* ok) { return t.toLongLong(ok); };
    e.size = optionalValue<qint64>(s, QStringLiteral("Size"), toInt64);
    e.free = optionalValue<qint64>(s, QStringLiteral("Free"), toInt64);
    return e;
}

QByteArray unescapeMountField(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // mountinfo writes some bytes, such as the space, as a backslash and three octal digits,
        // so "\040" becomes a space. A backslash whose next three characters are not octal is
        // copied as it is.
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(value));
                i += 3;
                continue;
            }
        }
        out.append(field.at(i));
    }
    return out;
}

bool isUnder(const QByteArray& path, const char* dir) {
    // A plain prefix test. The folder must end in '/', so "/mnt" itself is not under "/mnt/".
    return path.startsWith(dir);
}

// The whole disk's "removable" flag, for a partition or a disk device.
bool isRemovableDevice(const QByteArray& device) {
    if (!device.startsWith("/dev/"))
        return false;
    const QString name = QString::fromUtf8(device.mid(5));
    // The canonical path leads into the device folder. When a partition's own folder has no
    // removable file, the file one level up, in its disk's folder, is read.
    const QString sys = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (sys.isEmpty())
        return false;
    for (const QString& candidate :
         {sys + QStringLiteral("/removable"), sys + QStringLiteral("/../removable")}) {
        QFile file(candidate);
        // The first candidate that opens decides. A device that /sys does not know counts as not
        // removable.
        if (file.open(QIODevice::ReadOnly))
            return file.readAll().trimmed() == "1";
    }
    return false;
}

bool isOpticalDevice(const MountRecord& m) {
    return m.fsType == "iso9660" || m.fsType == "udf" || m.source.startsWith("/dev/sr");
}

DriveType typeOfMount(const MountRecord& m) {
    // The tests run in order: a network file system wins, then optical, then tmpfs as a RAM disk,
    // and only then the removable flag of the disk.
    if (isNetworkFileSystem(m.fsType))
        return DriveRemote;
    if (isOpticalDevice(m))
        return DriveCdRom;
    if (m.fsType == "tmpfs")
        return DriveRamDisk;
    if (isRemovableDevice(m.source))
        return DriveRemovable;
    return DriveFixed;
}

// Which mounts get a letter of their own (besides "/" as C:).
bool wantsLetter(const MountRecord& m) {
    if (isNetworkFileSystem(m.fsType))
        return true;
    const bool underMediaDirs = isUnder(m.mountPoint, "/media/") ||
                                isUnder(m.mountPoint, "/mnt/") ||
                                isUnder(m.mountPoint, "/run/media/");
    if (!underMediaDirs)
        return false;
    // Under those folders only block devices, and tmpfs under /mnt/, get a letter; other pseudo
    // file systems there do not.
    return m.source.startsWith("/dev/") || (m.fsType == "tmpfs" && isUnder(m.mountPoint, "/mnt/"));
}

QChar nextFreeLetter(const QHash<QByteArray, QChar>& sticky) {
    const auto taken = sticky.values();
    // Letters held by any key, floppy ones included, are skipped. A null QChar means D: to Z: are
    // all in use, and the caller then gives that mount no drive.
    for (char16_t c = u'D'; c <= u'Z'; ++c) {
        if (!taken.contains(QChar(c)))
            return QChar(c);
    }
    return QChar();
}

QChar nextFloppyLetter(const QHash<QByteArray, QChar>& sticky) {
    const auto taken = sticky.values();
    for (const char16_t c : {u'A', u'B'}) {
        if (!taken.contains(QChar(c)))
            return QChar(c);
    }
    return QChar();
}

} // namespace

QByteArray absoluteHostPath(const QString& path) {
    // A relative path is joined to the current folder as it stands, without resolving "." or "..",
    // in the local file-name encoding.
    const QByteArray host = QFile::encodeName(path);
    if (host.startsWith('/'))
        return host;
    return QFile::encodeName(QDir::currentPath()) + '/' + host;
}

QList<QByteArray> systemOpticalDevices() {
    QList<QByteArray> devices;
    const QStringList names =
        QDir(QStringLiteral("/sys/block")).entryList({QStringLiteral("sr*")}, QDir::AllEntries);
    for (const QString& name : names)
        devices.append("/dev/" + name.toUtf8());
    return devices;
}

bool isNetworkFileSystem(const QByteArray& fsType) {
    static const QList<QByteArray> types{"nfs",    "nfs4",        "cifs",       "smb3",
                                         "smbfs",  "fuse.sshfs",  "sshfs",      "davfs",
                                         "davfs2", "fuse.davfs2", "fuse.rclone"};
    // An exact, case-sensitive match against the type field of mountinfo.
    return types.contains(fsType);
}

DriveTable readDriveMapFile(const QString& path) {
    DriveTable table;
    const QByteArray file = absoluteHostPath(path);
    // Everything before the last slash: "/etc/map.ini" gives "/etc". A map in the root folder
    // gives an empty base, so a relative path comes out as "/name".
    const QByteArray base = file.left(file.lastIndexOf('/'));
    for (const IniSection& section : readIni(file)) {
        if (qstricmp(section.name.constData(), "Network") == 0) {
            // Present is parsed as an integer, and text that is not a number means no network.
            table.networkPresent = section.bytes("Present").toInt() != 0;
            for (const auto& [key, value] : section.values) {
                // Only keys that begin with two backslashes are shares; other keys in [Network]
                // are ignored.
                if (key.startsWith("\\\\"))
                    table.shares.append(
                        {QString::fromUtf8(key), withoutTrailingSlash(mapPath(base, value))});
            }
            continue;
        }
        // Only the letters A to Z: "ı" or "ſ" would otherwise upper-case into I: and S:.
        const char c = section.name.isEmpty() ? 0 : section.name.at(0);
        if (section.name.size() != 1 || !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            continue;
        const QChar letter = QChar(section.name.at(0)).toUpper();
        DriveEntry e = entryFromSection(letter, section);
        // A drive without Path keeps an empty hostRoot rather than taking the map's folder.
        if (!e.hostRoot.isEmpty())
            e.hostRoot = withoutTrailingSlash(mapPath(base, e.hostRoot));
        // Sections are appended in file order, so a letter given twice yields two entries.
        table.drives.append(e);
    }
    const bool hasC = std::any_of(table.drives.cbegin(), table.drives.cend(),
                                  [](const DriveEntry& e) { return e.letter == u'C'; });
    if (!hasC) {
        DriveEntry c;
        c.letter = u'C';
        c.type = DriveFixed;
        table.drives.append(c);
    }
    return table;
}

QList<MountRecord> parseMountInfo(const QByteArray& text) {
    QList<MountRecord> mounts;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype separator = fields.indexOf("-");
        // A usable line has at least six fields before the "-" separator, plus the type and source
        // after it. Shorter lines, including the empty last line, are skipped. Example: "25 1 8:2
        // / / rw,relatime shared:1 - ext4 /dev/sda2 rw" gives root "/", mount point "/", type
        // "ext4" and source "/dev/sda2".
        if (fields.size() < 10 || separator < 6 || separator + 2 >= fields.size())
            continue;
        MountRecord m;
        m.root = unescapeMountField(fields.at(3));
        m.mountPoint = unescapeMountField(fields.at(4));
        // Only the per-mount options in field 5 are read, and "ro" among them marks the mount
        // read-only.
        m.readOnly = fields.at(5).split(',').contains("ro");
        m.fsType = fields.at(separator + 1);
        m.source = unescapeMountField(fields.at(separator + 2));
        mounts.append(m);
    }
    return mounts;
}

QString remoteNameFromSource(const QByteArray& source) {
    QString text = QString::fromUtf8(source);
    QString server;
    QString path;
    // The CIFS form "//server/share/dir": the first segment is the server and the rest is the
    // path.
    if (text.startsWith(QLatin1String("//"))) {
        text = text.mid(2);
        server = text.section(u'/', 0, 0);
        path = text.section(u'/', 1);
    } else if (text.contains(u':')) {
        // The form "user@host:/dir": the part before the first colon, without any user before its
        // last '@', is the server, so this example gives "\\host\dir".
        server = text.section(u':', 0, 0).section(u'@', -1);
        path = text.section(u':', 1);
    } else {
        return {};
    }
    // Empty segments vanish, so "srv:/" gives just "\\srv" and doubled slashes collapse.
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    if (server.isEmpty())
        return {};
    return QStringLiteral("\\\\") + server +
           (parts.isEmpty() ? QString() : u'\\' + parts.join(u'\\'));
}

DriveTable driveTableFromMountInfo(const QString& mountInfoPath,
                                   QHash<QByteArray, QChar>& stickyLetters,
                                   const QList<QByteArray>& opticalDevices) {
    DriveTable table;
    // A table built from mounts always reports a network.
    table.networkPresent = true;
    QFile file(mountInfoPath);
    QList<MountRecord> mounts;
    // When mountinfo cannot be read, mounts stays empty. The table then holds C: with no device,
    // plus a drive for each optical device that has a letter or can get one.
    if (file.open(QIODevice::ReadOnly))
        mounts = parseMountInfo(file.readAll());

    DriveEntry c;
    c.letter = u'C';
    c.type = DriveFixed;
    c.hostRoot = "/";
    QList<MountRecord> lettered;
    for (const MountRecord& m : mounts) {
        // Each line for "/" overwrites the one before, so C: takes the device and type of the last
        // mount on "/".
        if (m.mountPoint == "/") {
            c.device = m.source;
            c.fsType = m.fsType;
        } else if (wantsLetter(m)) {
            // A later mount on the same point hides the earlier one.
            lettered.erase(
                std::remove_if(lettered.begin(), lettered.end(),
                               [&](const MountRecord& o) { return o.mountPoint == m.mountPoint; }),
                lettered.end());
            lettered.append(m);
        }
    }
    table.drives.append(c);
    // Sorting by mount point in byte order fixes the order in which new letters are handed out:
    // "/media/a" comes before "/mnt/b".
    std::sort(lettered.begin(), lettered.end(), [](const MountRecord& a, const MountRecord& b) {
        return a.mountPoint < b.mountPoint;
    });

    // Optical devices that no lettered mount uses are left in this list and later get a CD-ROM
    // entry with no host root.
    QList<QByteArray> emptyOptical = opticalDevices;
    // An optical drive keeps one letter whether or not a disc is in it: the letter is keyed
    // by the device for the disc's first mount (the table lists mounts in the order they
    // were made, so a later bind mount never takes it over). Further mount points of the
    // device are keyed by device and mount point, so each stays a drive of its own.
    QHash<QByteArray, QByteArray> discMountOf;
    for (const MountRecord& m : std::as_const(mounts)) {
        // Only mounts of the whole disc (root "/") count here, so a bind of a sub-folder never
        // becomes the device's main mount.
        if (m.source.startsWith("/dev/sr") && m.root == "/" && !discMountOf.contains(m.source))
            discMountOf.insert(m.source, m.mountPoint);
    }
    // Keys of mount points and of devices live apart: a folder may be named like a device.
    const auto deviceKey = [](const QByteArray& device) { return "device:" + device; };
    const auto stickyKey = [&](const MountRecord& m) {
        if (!m.source.startsWith("/dev/sr"))
            return "mount:" + m.mountPoint;
        if (discMountOf.value(m.source) == m.mountPoint)
            return deviceKey(m.source);
        // Example: /dev/sr0 first mounted at /media/cd gets the key "device:/dev/sr0", while a
        // second mount at /mnt/cd gets "device:/dev/sr0", a NUL byte and "/mnt/cd".
        return deviceKey(m.source) + '\0' + m.mountPoint;
    };
    for (const MountRecord& m : lettered) {
        const QByteArray key = stickyKey(m);
        // The device is removed before the letter check, so an optical device in use never also
        // shows up as empty, even when it gets no letter.
        emptyOptical.removeAll(m.source);
        const bool floppy = m.source.startsWith("/dev/fd");
        if (!stickyLetters.contains(key)) {
            // Floppy devices draw only from A: and B:, and when both are taken they get no drive.
            const QChar letter =
                floppy ? nextFloppyLetter(stickyLetters) : nextFreeLetter(stickyLetters);
            if (letter.isNull())
                continue;
            stickyLetters.insert(key, letter);
        }
        DriveEntry e;
        e.letter = stickyLetters.value(key);
        // A floppy is removable whatever its file system.
        e.type = floppy ? DriveRemovable : typeOfMount(m);
        e.hostRoot = m.mountPoint;
        e.device = m.source;
        e.fsType = m.fsType;
        if (e.type == DriveRemote) {
            e.remoteName = remoteNameFromSource(m.source);
            // A share is listed, with the mount point as its host path, only when a server could
            // be read from the source.
            if (!e.remoteName.isEmpty())
                table.shares.append({e.remoteName, m.mountPoint});
        }
        table.drives.append(e);
    }
    for (const QByteArray& device : emptyOptical) {
        const QByteArray key = deviceKey(device);
        // An empty drive uses the same device key as a disc's first mount, so its letter stays
        // when the disc is taken out and put back.
        if (!stickyLetters.contains(key)) {
            const QChar letter = nextFreeLetter(stickyLetters);
            if (letter.isNull())
                continue;
            stickyLetters.insert(key, letter);
        }
        DriveEntry e;
        e.letter = stickyLetters.value(key);
        e.type = DriveCdRom;
        e.device = device;
        table.drives.append(e);
    }
    return table;
}

bool sameDriveEntry(const DriveEntry& a, const DriveEntry& b) {
    // Compares the thirteen listed fields one by one; the entries are equal only when all of them
    // match.
    return a.letter == b.letter && a.type == b.type && a.hostRoot == b.hostRoot &&
           a.device == b.device && a.fsType == b.fsType && a.remoteName == b.remoteName &&
           a.ready == b.ready && a.label == b.label && a.serial == b.serial &&
           a.fileSystemName == b.fileSystemName && a.maxNameLength == b.maxNameLength &&
           a.size == b.size && a.free == b.free;
}

} // namespace platform
