#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// Translation between the program's Windows paths ("C:\DIR\FILE", "\\SRV\SHARE\X")
// and host paths, over the process-wide DriveMap. Nothing else translates paths.

enum class PathUse {
    // Every component is looked up: exact first, then case-insensitively, then as a
    // generated 8.3 alias.
    Existing,
    // The last component names something to create, overwrite or rename to, and is
    // taken literally; the components before it are looked up.
    CreateLast,
};

// The host path for a Windows path, or nothing when the drive or share is unknown or
// has no medium. Components that do not exist are taken literally (mapped back to
// their host bytes); trailing dots and blanks are dropped from every component.
std::optional<QByteArray> toHostPath(const QString& windowsPath, PathUse use = PathUse::Existing);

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
