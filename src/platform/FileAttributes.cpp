/*
 * Gives Linux files Windows-style attributes: some bits come from the file type, the mode and
 * statx flags, the rest from the user.DOSATTRIB extended attribute in Samba's hex text or NDR
 * binary form. fileAttributes gathers these facts into AttributeFacts, and attributesFromFacts
 * combines them. setFileAttributes first changes the write bits with chmod, then stores the
 * remaining bits together with the resulting read-only state, and marks the parent directory. A
 * mutex-guarded table keyed by device remembers whether user xattrs worked there, so readDosAttrib
 * skips devices already known to refuse them. clearReadOnlyTree walks a tree, reusing
 * fileAttributes and setFileAttributes on each entry.
 */
#include "platform/FileAttributes.h"

#include <QFile>
#include <QHash>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kDosAttribName = "user.DOSATTRIB";

// valid_flags bits of the version 3 to 5 records.
constexpr quint32 kDosInfoAttrib = 0x01;
constexpr quint32 kDosInfoCreateTime = 0x10;

// ---- NDR reading and writing (little-endian, aligned to the start of the value) ----

qsizetype alignUp(qsizetype offset, qsizetype alignment) {
    // Rounds up to a multiple of alignment: offset 5 with alignment 4 gives (5+3)/4*4 = 8, and an
    // already aligned 8 stays 8.
    return (offset + alignment - 1) / alignment * alignment;
}

quint16 readLe16(const QByteArray& v, qsizetype at) {
    // Each byte goes through quint8 so a negative char does not sign-extend; the caller must
    // ensure at+1 lies inside v.
    return quint16(quint8(v[at]) | quint8(v[at + 1]) << 8);
}

quint32 readLe32(const QByteArray& v, qsizetype at) {
    return quint32(readLe16(v, at)) | quint32(readLe16(v, at + 2)) << 16;
}

quint64 readLe64(const QByteArray& v, qsizetype at) {
    return quint64(readLe32(v, at)) | quint64(readLe32(v, at + 4)) << 32;
}

// Appends the low byte first, so value 5 with 2 bytes adds 05 00.
void appendLe(QByteArray& v, quint64 value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        v.append(char(value >> (8 * i)));
}

// Only a "0x" or "0X" prefix followed by hex digits is accepted; the text form never carries a
// creation time, so it stays 0.
std::optional<DosAttribValue> parseHexText(const QByteArray& text) {
    if (!text.startsWith("0x") && !text.startsWith("0X"))
        return std::nullopt;
    bool ok = false;
    const quint32 bits = text.mid(2).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return DosAttribValue{bits, 0};
}

// The record after the version and level fields; body is its 4-aligned start.
std::optional<DosAttribValue> parseRecord(const QByteArray& v, quint16 version, qsizetype body) {
    // Byte offsets (from body) of attrib and create_time, and whether valid_flags leads.
    struct Layout {
        qsizetype attrib;
        qsizetype createTime; // 0: not read
        bool validFlags;
    };
    Layout layout;
    switch (version) {
    case 1: // attrib, ea_size, size, alloc_size, create_time, change_time
        layout = {0, 0, false};
        break;
    case 2: // flags, attrib, ...
        layout = {4, 0, false};
        break;
    case 3: // valid_flags, attrib, ea_size, size, alloc_size, create_time, change_time
        layout = {4, 28, true};
        break;
    case 4: // valid_flags, attrib, itime, create_time
        layout = {4, 16, true};
        break;
    case 5: // valid_flags, attrib, create_time
        layout = {4, 8, true};
        break;
    default:
        return std::nullopt;
    }
    // The value must hold at least the four attrib bytes; anything shorter yields nothing.
    if (v.size() < body + layout.attrib + 4)
        return std::nullopt;
    // Versions 1 and 2 have no valid_flags, so their attributes count as valid and no creation
    // time is read.
    const quint32 validFlags = layout.validFlags ? readLe32(v, body) : kDosInfoAttrib;
    if (!(validFlags & kDosInfoAttrib))
        return std::nullopt;
    DosAttribValue result{readLe32(v, body + layout.attrib), 0};
    // Traced for a version 5 value: body starts at 8 and create_time sits at body+8 = 16, so the
    // value needs 24 bytes. If the flag is missing or the value is short, the creation time stays
    // 0.
    if (layout.createTime && (validFlags & kDosInfoCreateTime) &&
        v.size() >= body + layout.createTime + 8)
        result.creationTime = readLe64(v, body + layout.createTime);
    return result;
}

// ---- The per-device answer to "does this file system hold user xattrs?" ----

std::mutex supportMutex;
// A function-local static, read and written only while supportMutex is held.
QHash<quint64, bool>& supportTable() {
    static QHash<quint64, bool> table;
    return table;
}

void recordSupport(quint64 device, bool supported) {
    const std::lock_guard lock(supportMutex);
    supportTable().insert(device, supported);
}

bool isUnsupportedError(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP;
}

// getxattr or lgetxattr of user.DOSATTRIB into value; returns 0 or the errno.
int getDosAttribRaw(const char* path, bool follow, QByteArray& value) {
    // First tries a 256-byte stack buffer. ERANGE means the value is larger, so the size is
    // queried and read exactly. The loop repeats if the value grew between those two calls.
    char buffer[256];
    for (;;) {
        const ssize_t n = follow ? getxattr(path, kDosAttribName, buffer, sizeof buffer)
                                 : lgetxattr(path, kDosAttribName, buffer, sizeof buffer);
        if (n >= 0) {
            value = QByteArray(buffer, n);
            return 0;
        }
        if (errno != ERANGE)
            return errno;
        // Larger than any value Samba writes; read it whole anyway.
        const ssize_t size = follow ? getxattr(path, kDosAttribName, nullptr, 0)
                                    : lgetxattr(path, kDosAttribName, nullptr, 0);
        if (size < 0)
            return errno;
        value.resize(size);
        const ssize_t got = follow ? getxattr(path, kDosAttribName, value.data(), size)
                                   : lgetxattr(path, kDosAttribName, value.data(), size);
        if (got >= 0) {
            value.resize(got);
            return 0;
        }
        if (errno != ERANGE)
            return errno;
    }
}

// Reads the stored value, keeping the device table up to date.
std::optional<DosAttribValue> readStored(const char* path, quint64 device, bool follow) {
    QByteArray value;
    const int error = getDosAttribRaw(path, follow, value);
    // ENODATA still proves the file system holds user xattrs; only ENOTSUP/EOPNOTSUPP records a
    // device as unsupported, and other errors record nothing.
    if (error == 0 || error == ENODATA)
        recordSupport(device, true);
    else if (isUnsupportedError(error))
        recordSupport(device, false);
    if (error != 0)
        return std::nullopt;
    return parseDosAttrib(value);
}

int writeStored(const char* path, quint64 device, const QByteArray& value) {
    if (setxattr(path, kDosAttribName, value.constData(), size_t(value.size()), 0) == 0) {
        recordSupport(device, true);
        return 0;
    }
    const int error = errno;
    if (isUnsupportedError(error))
        recordSupport(device, false);
    return error;
}

// ---- Helpers of the attribute rules ----

bool isDotName(const char* name) {
    // ".bashrc" gives true; "." fails on name[1] being NUL, and ".." fails on the second check.
    return name[0] == '.' && name[1] != '\0' && !(name[1] == '.' && name[2] == '\0');
}

const char* lastComponent(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    // With no slash, lastIndexOf returns -1, so the whole path is the last component.
    return path.constData() + slash + 1;
}

QByteArray parentDirectory(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

quint64 deviceOf(const struct stat& st) {
    return quint64(st.st_dev);
}

// The process umask, read without changing it (umask() can only be read by setting it,
// which would race with other threads creating files).
mode_t processUmask() {
    // Evaluated once and cached for the life of the process; if no "Umask:" line is found, 022 is
    // assumed.
    static const mode_t mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
                if (line.startsWith("Umask:"))
                    return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
            }
        }
        return mode_t(022);
    }();
    return mask;
}

// Clearing read-only leaves a mode that already has owner write alone; otherwise it adds owner
// write plus whichever group and other write bits the umask allows. Example: 0444 with umask 022
// becomes 0644.
mode_t modeWithReadOnly(mode_t mode, bool readOnly) {
    if (readOnly)
        return mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    if (mode & S_IWUSR)
        return mode;
    return mode | S_IWUSR | ((S_IWGRP | S_IWOTH) & ~processUmask());
}

int applyReadOnly(const QByteArray& path, const struct stat& st, bool readOnly) {
    const mode_t wanted = modeWithReadOnly(st.st_mode, readOnly);
    if (wanted == st.st_mode)
        return 0;
    // The mask drops the file-type bits from st_mode before chmod, and chmod is skipped when
    // nothing would change.
    return chmod(path.constData(), wanted & 07777) == 0 ? 0 : errno;
}

quint32 defaultStoredBits(mode_t mode) {
    // A regular file with no stored value reads as archive, matching attributesFromFacts, so
    // writing exactly that bit can be skipped.
    return S_ISREG(mode) ? quint32(FileAttributeArchive) : 0;
}

// Gives the parent directory a stored value when it has none, so that an enumeration,
// which reads every entry's value only in directories that carry one, sees the new value.
void markParentDirectory(const QByteArray& path) {
    const QByteArray parent = parentDirectory(path);
    struct stat st;
    if (stat(parent.constData(), &st) != 0)
        return;
    QByteArray existing;
    // Writes only when the parent truly lacks the attribute (ENODATA); an existing value or any
    // other error leaves the parent untouched.
    if (getDosAttribRaw(parent.constData(), true, existing) != ENODATA)
        return;
    writeStored(parent.constData(), deviceOf(st), encodeDosAttrib(FileAttributeDirectory));
}

int applyStoredBits(const QByteArray& path, const struct stat& st, quint32 attributes) {
    const quint64 device = deviceOf(st);
    const std::optional<DosAttribValue> existing = readStored(path.constData(), device, true);
    // Keeps only the bits stored in the xattr; directory and read-only are added below from the
    // mode, as Samba records them.
    quint32 stored = attributes & kStoredDosAttributes;
    const quint32 implied = isDotName(lastComponent(path)) ? quint32(FileAttributeHidden) : 0;
    // With nothing stored yet, the implied hidden bit of a dot name is ignored in the comparison.
    // Example: asking for archive only on "a.txt" gives 0x20, the default, so nothing is written
    // and no xattr is created.
    if (!existing && (stored & ~implied) == defaultStoredBits(st.st_mode))
        return 0;
    if (S_ISDIR(st.st_mode))
        stored |= FileAttributeDirectory;
    if (!(st.st_mode & S_IWUSR))
        stored |= FileAttributeReadOnly;
    // An identical stored value is not rewritten, which avoids a setxattr and the parent-marking
    // step.
    if (existing && existing->attributes == stored)
        return 0;
    // Carries an existing creation time over, since encodeDosAttrib would otherwise write none.
    const FileTime creation = existing ? existing->creationTime : 0;
    const int error = writeStored(path.constData(), device, encodeDosAttrib(stored, creation));
    if (error == 0)
        markParentDirectory(path);
    return error;
}

} // namespace

std::optional<DosAttribValue> parseDosAttrib(const QByteArray& value) {
    const qsizetype nul = value.indexOf('\0');
    if (nul < 0)
        return parseHexText(value);
    // In the binary form the hex text ends at the first NUL, and the version field starts at the
    // next even offset.
    const qsizetype versionAt = alignUp(nul + 1, 2);
    // Too short to hold version and level, so the value is treated as hex text that ends in a NUL.
    if (versionAt + 4 > value.size())
        return parseHexText(value.left(nul));
    const quint16 version = readLe16(value, versionAt);
    const quint16 level = readLe16(value, versionAt + 2);
    // The record's version and union level must agree, or the value is rejected outright.
    if (version != level)
        return std::nullopt;
    std::optional<DosAttribValue> record = parseRecord(value, version, alignUp(versionAt + 4, 4));
    // A version above 5 that parseRecord cannot read falls back to the leading hex text; an
    // unreadable version 0 to 5 yields nothing.
    if (!record && version > 5)
        return parseHexText(value.left(nul));
    return record;
}

QByteArray encodeDosAttrib(quint32 attributes, FileTime creationTime) {
    constexpr quint16 kVersion = 5;
    QByteArray v;
    v.reserve(24);
    v.append('\0');           // empty hex text, as Samba writes beside a version 5 record
    v.append('\0');           // pad to 2
    appendLe(v, kVersion, 2); // version
    appendLe(v, kVersion, 2); // union level
    appendLe(v, 0, 2);        // pad to 4
    // The output is always 24 bytes; a zero creation time is still written as eight zero bytes,
    // but its valid flag stays clear.
    appendLe(v, kDosInfoAttrib | (creationTime ? kDosInfoCreateTime : 0), 4);
    appendLe(v, attributes, 4);
    appendLe(v, creationTime, 8);
    return v;
}

XattrSupport userXattrSupport(quint64 device) {
    const std::lock_guard lock(supportMutex);
    const auto it = supportTable().constFind(device);
    if (it == supportTable().constEnd())
        return XattrSupport::Unknown;
    return *it ? XattrSupport::Yes : XattrSupport::No;
}

std::optional<DosAttribValue> readDosAttrib(const char* hostPath, quint64 device) {
    // Devices known to lack user xattrs cost no system call.
    if (userXattrSupport(device) == XattrSupport::No)
        return std::nullopt;
    // follow is false, so lgetxattr reads the entry itself and never the target of a link.
    return readStored(hostPath, device, false);
}

quint32 attributesFromFacts(const AttributeFacts& facts) {
    quint32 result = 0;
    if (S_ISDIR(facts.mode))
        result |= FileAttributeDirectory;
    // For a resolvable link, mode is the target's, so only a dangling link keeps S_ISLNK here and
    // is never marked read-only.
    if (!(facts.mode & S_IWUSR) && !S_ISLNK(facts.mode))
        result |= FileAttributeReadOnly;
    if (facts.dotName)
        result |= FileAttributeHidden;
    if (facts.stored)
        result |= *facts.stored & kStoredDosAttributes;
    else if (S_ISREG(facts.mode))
        result |= FileAttributeArchive;
    if (facts.symbolicLink)
        result |= FileAttributeReparsePoint;
    if (facts.statxAttributes & STATX_ATTR_COMPRESSED)
        result |= FileAttributeCompressed;
    if (facts.statxAttributes & STATX_ATTR_ENCRYPTED)
        result |= FileAttributeEncrypted;
    // Returning 0 is avoided: an entry with no bit set reports NORMAL (0x80) instead.
    return result ? result : quint32(FileAttributeNormal);
}

quint32 fileAttributes(const QByteArray& hostPath, int* error) {
    struct statx sx;
    if (statx(AT_FDCWD, hostPath.constData(), AT_SYMLINK_NOFOLLOW,
              STATX_TYPE | STATX_MODE | STATX_INO, &sx) != 0) {
        if (error)
            *error = errno;
        return kInvalidFileAttributes;
    }
    AttributeFacts facts;
    facts.mode = sx.stx_mode;
    facts.statxAttributes = sx.stx_attributes;
    facts.dotName = isDotName(lastComponent(hostPath));
    // The device number is built from the statx major and minor, so it keys the support table the
    // same way st_dev does.
    const quint64 device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    if (S_ISLNK(sx.stx_mode)) {
        facts.symbolicLink = true;
        struct stat target;
        // For a link, the mode of the target is used when the target resolves, and no stored value
        // is read for the link itself.
        if (stat(hostPath.constData(), &target) == 0)
            facts.mode = target.st_mode;
    } else if (const auto stored = readDosAttrib(hostPath.constData(), device)) {
        facts.stored = stored->attributes;
    }
    if (error)
        *error = 0;
    return attributesFromFacts(facts);
}

int setFileAttributes(const QByteArray& hostPath, quint32 attributes) {
    struct stat st;
    if (stat(hostPath.constData(), &st) != 0)
        return errno;
    // The mode changes first, so a chmod failure returns before any stored value is written.
    if (const int error = applyReadOnly(hostPath, st, attributes & FileAttributeReadOnly))
        return error;
    // The stored value records read-only too, as Samba keeps it; take the new mode.
    st.st_mode = modeWithReadOnly(st.st_mode, attributes & FileAttributeReadOnly);
    return applyStoredBits(hostPath, st, attributes);
}

namespace {

int clearReadOnlyBelow(const QByteArray& path, dev_t device) {
    struct stat st;
    if (lstat(path.constData(), &st) != 0)
        return errno;
    // Links and entries on another device count as success and are neither changed nor entered.
    if (S_ISLNK(st.st_mode) || st.st_dev != device)
        return 0;
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return 0;
    int first = 0;
    // Only entries without the owner write bit are rewritten; their other attributes are read back
    // and kept.
    if (!(st.st_mode & S_IWUSR)) {
        const quint32 attributes = fileAttributes(path, &first);
        if (attributes != kInvalidFileAttributes)
            first = setFileAttributes(path, attributes & ~quint32(FileAttributeReadOnly));
    }
    if (!S_ISDIR(st.st_mode))
        return first;
    DIR* dir = opendir(path.constData());
    if (!dir)
        return first ? first : errno;
    // All names are collected and the directory is closed before recursing, so at most one DIR
    // handle is open at a time, however deep the tree.
    QList<QByteArray> names;
    while (const dirent* entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names.append(QByteArray(entry->d_name));
    }
    closedir(dir);
    const QByteArray prefix = path.endsWith('/') ? path : path + '/';
    for (const QByteArray& name : std::as_const(names)) {
        const int error = clearReadOnlyBelow(prefix + name, device);
        // Keeps the first nonzero error while still visiting every remaining entry.
        first = first ? first : error;
    }
    return first;
}

} // namespace

int clearReadOnlyTree(const QByteArray& hostPath) {
    struct stat st;
    if (lstat(hostPath.constData(), &st) != 0)
        return errno;
    return clearReadOnlyBelow(hostPath, st.st_dev);
}

int setFileTimes(const QByteArray& hostPath, std::optional<FileTime> lastWrite,
                 std::optional<FileTime> lastAccess, std::optional<FileTime> creation,
                 LinkHandling links) {
    Q_UNUSED(creation); // Linux offers no call that sets a birth time.
    timespec times[2];
    // UTIME_OMIT leaves the matching time untouched, so an empty optional changes nothing.
    times[0] = lastAccess ? timespecFromFileTime(*lastAccess) : timespec{0, UTIME_OMIT};
    times[1] = lastWrite ? timespecFromFileTime(*lastWrite) : timespec{0, UTIME_OMIT};
    // NoFollow sets the times of the link itself instead of its target.
    const int flags = links == LinkHandling::NoFollow ? AT_SYMLINK_NOFOLLOW : 0;
    return utimensat(AT_FDCWD, hostPath.constData(), times, flags) == 0 ? 0 : errno;
}

} // namespace platform
