#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// Translation between the program's Windows paths ("C:\DIR\FILE", "\\SRV\SHARE\X")
// and host paths, over the process-wide DriveMap. Nothing else translates paths.

enum class PathUse {
    // Every component is looked up (see toHostPath).
    Existing,
    // The last component names something to create, overwrite or rename to: it is taken as
    // typed when an entry of that very name exists, else without its trailing dots and
    // blanks, never by case or alias; the components before it are looked up.
    CreateLast,
};

// The host path for a Windows path, or nothing when
// - the drive or share is unknown or has no medium;
// - the path holds U+0000 or another character below U+0020 (host names carry control
//   characters in their mapped form only, NameMapping.h);
// - a component has no host name (a surrogate that is neither half of a pair nor a mapped
//   byte) or maps to "." or ".." (U+F02E U+F02E is a name, and no entry has it);
// - a component made only of dots and blanks ("...", " ") does not exist as typed: it
//   never stands for its folder.
// "." and ".." as whole components move within the path, never above the root.
// Each component is looked up, as long as its folder exists: as typed (the mapping undone)
// first; then, as Windows drops trailing dots and blanks, without them: a typed "report."
// names the host's "report." only when that exists, else "report"; then case-insensitively,
// then as a generated 8.3 alias (ShortNames.h). A component that does not exist is taken
// without its trailing dots and blanks, so a name to create never ends in one; their mapped
// forms (U+F02E, U+F020) are kept, as they name such a host entry explicitly.
std::optional<QByteArray> toHostPath(const QString& windowsPath, PathUse use = PathUse::Existing);
// The same for one name inside an existing host folder, for many entries of one folder (a paste
// of thousands of files) without translating the folder again for each: exactly what toHostPath
// gives for the folder's Windows path + "\\" + name. Nothing for a name that is not one plain
// component ("", ".", "..", separators, control characters): the caller translates the whole path.
std::optional<QByteArray> toHostPathIn(const QByteArray& hostDir, const QString& name,
                                       PathUse use = PathUse::Existing);

// An absolute host path with "." and ".." components and doubled slashes taken out, by its
// text (links are not looked at), byte for byte.
QByteArray normalizedHostPath(const QByteArray& hostPath);

// The Windows path for an absolute host path, through the drive whose root is its
// longest prefix. Host names a Windows path cannot carry are mapped (NameMapping.h).
// Empty when no drive holds the path.
QString toWindowsPath(const QByteArray& hostPath);

// Device and inode: two paths name the same file exactly when these match.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
std::optional<FileIdentity> fileIdentity(const QByteArray& hostPath, bool followLinks = true);
bool isSameFile(const QByteArray& hostPathA, const QByteArray& hostPathB);

// Whether a Windows path names an existing entry, and whether that is a directory
// (a link to a directory counts as one).
bool windowsPathExists(const QString& windowsPath);
bool windowsPathIsDirectory(const QString& windowsPath);

// Whether a host directory can be listed (opened for reading its entries).
bool isListableDirectory(const QByteArray& hostDir);

// Splits a Windows path into its root ("C:\" or "\\SRV\SHARE\") and the rest.
// Returns false for a path with no valid root.
bool splitWindowsRoot(const QString& windowsPath, QString* root, QString* rest);

} // namespace platform
