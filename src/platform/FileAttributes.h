#pragma once

#include "platform/FileTime.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace platform {

// Windows file attribute bits, with the values the program was designed against.
enum FileAttribute : quint32 {
    FileAttributeReadOnly = 0x1,
    FileAttributeHidden = 0x2,
    FileAttributeSystem = 0x4,
    FileAttributeDirectory = 0x10,
    FileAttributeArchive = 0x20,
    FileAttributeNormal = 0x80,
    FileAttributeTemporary = 0x100,
    FileAttributeReparsePoint = 0x400,
    FileAttributeCompressed = 0x800,
    FileAttributeOffline = 0x1000,
    FileAttributeEncrypted = 0x4000,
};

// What fileAttributes() returns when the file cannot be examined (GetFileAttributes' value).
inline constexpr quint32 kInvalidFileAttributes = 0xFFFFFFFF;

// The bits kept in the user.DOSATTRIB extended attribute; the others come from the file
// type, the mode and statx.
inline constexpr quint32 kStoredDosAttributes = FileAttributeHidden | FileAttributeSystem |
                                                FileAttributeArchive | FileAttributeTemporary |
                                                FileAttributeOffline;

// ---- The user.DOSATTRIB value, as Samba (and Wine) store it ----

// The DOS attributes and creation time one user.DOSATTRIB value carries.
struct DosAttribValue {
    quint32 attributes = 0;    // every bit as stored, including read-only and directory
    FileTime creationTime = 0; // 0 when the value holds none
};

// Decodes a user.DOSATTRIB value: the hex text form "0x20" (with or without the trailing
// NUL older Samba writes), and Samba's binary form (the hex text, then an NDR-encoded
// version 1 to 5 record). Empty when the value is neither, or a binary record does not
// mark its attributes as valid.
std::optional<DosAttribValue> parseDosAttrib(const QByteArray& value);

// Encodes a user.DOSATTRIB value the way current Samba writes it by default: an empty hex
// text followed by a version 5 record holding the attributes and, when creationTime is not
// 0, the creation time.
QByteArray encodeDosAttrib(quint32 attributes, FileTime creationTime = 0);

// ---- Which file systems hold user extended attributes ----

// Whether the file system of a device (st_dev) can hold user extended attributes: a cached
// answer, learned from the first getxattr/setxattr there. Unknown until then.
enum class XattrSupport { Unknown, Yes, No };
XattrSupport userXattrSupport(quint64 device);

// Reads the DOS attributes stored for hostPath (on device) in user.DOSATTRIB, without
// following a final symbolic link. Empty when none are stored, the value is unreadable, or
// the file system holds no user extended attributes, which is then remembered for the
// device so later calls there cost nothing.
std::optional<DosAttribValue> readDosAttrib(const char* hostPath, quint64 device);

// ---- Attributes of files ----

// The facts about one directory entry that its attributes follow from.
struct AttributeFacts {
    quint32 mode = 0;              // st_mode; of the target when the entry is a resolvable link
    bool symbolicLink = false;     // the entry itself is a symbolic link
    quint64 statxAttributes = 0;   // stx_attributes
    bool dotName = false;          // the host name begins with "."
    std::optional<quint32> stored; // bits from user.DOSATTRIB, when there is one
};

// The Windows attributes of an entry. Directory from the file type; read-only when the
// owner has no write bit; hidden for a dot name or when stored; system, archive,
// temporary and offline as stored, and archive for a regular file that has nothing stored;
// compressed and encrypted from statx; reparse point for every symbolic link (a link to a
// directory is a directory, a dangling link is a file). NORMAL when no other bit is set.
quint32 attributesFromFacts(const AttributeFacts& facts);

// The Windows attributes of the file at hostPath; a final symbolic link is classified
// itself, not followed. kInvalidFileAttributes on failure, with the errno in *error when
// error is given.
quint32 fileAttributes(const QByteArray& hostPath, int* error = nullptr);

// Sets the Windows attributes of hostPath (the target, for a symbolic link).
// - read-only clears every write bit; clearing it restores the owner write bit and the
//   group and other write bits the process umask allows;
// - hidden, system, archive, temporary and offline are stored in user.DOSATTRIB (in the
//   form encodeDosAttrib writes; an existing creation time is kept). Nothing is written
//   when the bits equal what an entry without a stored value has. A dot name stays hidden
//   whatever is asked. The parent directory gets a user.DOSATTRIB of its own when it has
//   none, so enumerations, which look for one there before reading every entry, see it.
// Directory, compressed, encrypted, reparse-point and NORMAL bits are ignored.
// Returns 0 or the errno of the first step that failed (EOPNOTSUPP when DOS bits must be
// stored on a file system without user extended attributes).
int setFileAttributes(const QByteArray& hostPath, quint32 attributes);

// Clears the read-only attribute of hostPath and, when it is a directory, of everything below
// it (a file copied from a CD-ROM keeps the medium's read-only bit). Symbolic links are left
// as they are and never followed, and nothing on another device (a mount point inside) is
// entered. Goes on after a failure; returns 0 or the errno of the first step that failed.
int clearReadOnlyTree(const QByteArray& hostPath);

// How setFileTimes treats a final symbolic link.
enum class LinkHandling { Follow, NoFollow };

// Sets the last-write and last-access times of hostPath; an empty value leaves that time
// as it is. Linux has no way to set a creation time, so creation is accepted and ignored.
// Returns 0 or the errno of utimensat.
int setFileTimes(const QByteArray& hostPath, std::optional<FileTime> lastWrite,
                 std::optional<FileTime> lastAccess, std::optional<FileTime> creation,
                 LinkHandling links = LinkHandling::Follow);

} // namespace platform
