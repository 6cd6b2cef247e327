#pragma once

#include <QByteArray>
#include <QString>

// The program's temporary directory: private to the user and the process (mode 0700,
// named "norvane-<uid>-<pid>" under $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp). Every
// temporary file is created exclusively and never through a link, and only what this
// process created is deleted. All functions are safe from any thread; a failure sets
// the thread's last error (Win32Error.h).
namespace platform {

// Host path of the private temporary directory, created on first use and again after
// it was removed; the location is chosen anew each time it is created. A directory of
// that name that is a link, not ours or not mode 0700 is never used: a fresh
// "norvane-<uid>-<pid>-XXXXXX" is made instead. Empty on failure.
QByteArray tempDirectory();

// Creates a new empty file (mode 0600) in the temporary directory, named prefix, eight
// random hex digits and, when extension is not empty, "." and the extension (a leading
// dot in it is ignored). A '/' in prefix or extension becomes '_', so the file always
// lies directly in the directory. Returns its host path, or empty on failure.
QByteArray createTempFile(const QString& prefix, const QString& extension = QString());

// Creates a new empty file (mode 0600) of exactly this name in the temporary directory.
// Empty when the name is taken (last error ERROR_ALREADY_EXISTS) or on failure; used where
// the program's own naming rules pick the name.
QByteArray createNamedTempFile(const QString& name);

// Writes bytes into a new file (mode 0600) of exactly this name in the temporary directory,
// created exclusively and never through a link. A file of that name that an earlier call
// wrote is replaced, but only while it is still the very file written then (device, inode,
// size and modification time as recorded); one changed or replaced by someone else stays,
// and the call fails with ERROR_ALREADY_EXISTS, as it does for a name this process never
// wrote. Returns the host path, or empty on failure (nothing half-written is left).
QByteArray writeNamedTempFile(const QString& name, const QByteArray& bytes);

// Deletes one file that createTempFile, createNamedTempFile or writeNamedTempFile made. A path
// this process did not create is left alone and gives false; a created file that is already
// gone gives true. A file writeNamedTempFile wrote is deleted only while it is still the file
// written then; otherwise it stays, is no longer counted as ours, and the result is false.
bool removeTempFile(const QByteArray& hostPath);

// Replaces the content of a file that createTempFile or createNamedTempFile made, never
// through a link: false (and nothing written) when the path is not one of ours or now names
// another file than the one created (a link, a FIFO, a file put in its place).
bool rewriteTempFile(const QByteArray& hostPath, const QByteArray& bytes);

// Deletes every file createTempFile made that is still there (a written file only while it
// is unchanged, as removeTempFile), then the directory when it is empty. True when none of
// the created files is left.
bool removeCreatedTempFiles();

} // namespace platform
