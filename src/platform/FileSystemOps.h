#pragma once

#include "platform/FileTime.h"
#include "platform/WinPath.h"

#include <QByteArray>
#include <QList>

#include <functional>

// The POSIX primitives the file operation engine is built from. Every function works on host
// paths, never follows a final symbolic link, never replaces an existing entry unless its name
// says so, and returns 0 or an errno value. All functions are safe from any thread.
namespace platform::fsops {

enum class EntryType { File, Directory, SymLink, Fifo, Special };

// One entry as lstat sees it.
struct EntryStat {
    EntryType type = EntryType::File;
    FileIdentity identity;
    qint64 size = 0;
    quint32 mode = 0; // permission bits (07777)
    quint32 owner = 0;
    FileTime lastWrite = 0;
};

// The entry at path itself (a final link is not followed). ENOENT when there is none.
int statEntry(const QByteArray& path, EntryStat& entry);
// The same, following links: what a path names when it is used as a folder.
int statTarget(const QByteArray& path, EntryStat& entry);

// The names in a directory, without "." and "..", in the file system's order.
int listDirectory(const QByteArray& path, QList<QByteArray>& names);

// The entries of a directory with their lstat facts, read relative to the open directory (a
// tree walk then costs no path lookups). An entry that vanished meanwhile is left out.
struct DirEntry {
    QByteArray name;
    EntryStat stat;
};
int listDirectoryStat(const QByteArray& path, QList<DirEntry>& entries);

// True when dir is the directory ancestor or lies below it, judged by device and inode of
// every parent, so aliases and links in either path cannot hide it.
bool isSameOrInside(const QByteArray& dir, const FileIdentity& ancestor);

// Renames from to to; EEXIST when to exists (renameat2 RENAME_NOREPLACE). A rename that
// only changes the case of the name on a file system that ignores case is let through.
int renameNoReplace(const QByteArray& from, const QByteArray& to);
// Renames from over to, replacing it atomically.
int renameReplace(const QByteArray& from, const QByteArray& to);

// Creates a directory with mode 0777 less the umask; EEXIST when the name is taken.
int makeDirectory(const QByteArray& path);
// Removes one file, link or empty directory.
int removeEntry(const QByteArray& path);

// How copyFile puts the finished copy in place.
enum class Placement {
    NoReplace, // EEXIST when the target exists; nothing is changed then
    Replace,   // the finished copy replaces the target in one rename
};

// Called while data is copied with the bytes copied since the last call; returning false
// cancels the copy (ECANCELED).
using CopyProgress = std::function<bool(qint64 bytes)>;

// Copies the regular file from to to, with from's mode bits (without set-user/group-ID),
// times and DOS attributes, and checks the size written. Replace writes into an unnamed file
// (O_TMPFILE) or a temporary sibling in to's folder that is renamed over the target only when
// complete, so until then the old file is whole. NoReplace creates to exclusively (EEXIST
// when taken). On failure or cancel nothing of the copy is left. Data moves with
// copy_file_range, falling back to read/write where the file systems cannot. A source that
// is not a regular file is never opened for reading (EINVAL).
int copyFile(const QByteArray& from, const QByteArray& to, Placement placement,
             const CopyProgress& progress = {});

// Creates at to a symbolic link with the same target text as the link from, with its
// modification time. EEXIST when to exists.
int copySymlink(const QByteArray& from, const QByteArray& to);
// Creates at to a FIFO with from's mode; nothing is read from either.
int copyFifo(const QByteArray& from, const QByteArray& to);

// Gives the directory to the mode bits, times and DOS attributes of the directory from.
// Call it after the contents are written, since writing them changes the times.
int copyDirectoryAttributes(const QByteArray& from, const QByteArray& to);

// Called for each entry removeTree removed; returning false stops the removal (ECANCELED).
using RemoveProgress = std::function<bool(const QByteArray& path, bool isDirectory)>;

// Removes path and, when it is a directory, everything below it. Links are removed as links,
// never followed; a directory of another device (a mount point) is not entered, so its
// removal fails with EBUSY or EXDEV and everything above it stays. Stops at the first
// failure; failedPath (when given) then names the entry that could not be removed.
int removeTree(const QByteArray& path, const RemoveProgress& progress = {},
               QByteArray* failedPath = nullptr);

// Writes a new file (O_EXCL, never through a link) with the given contents and mode.
int writeNewFile(const QByteArray& path, const QByteArray& contents, quint32 mode = 0600);

// Flushes the file system that holds path to its device (syncfs).
int syncFileSystem(const QByteArray& path);

// The real user id of the process (the freedesktop trash names its folders after it).
quint32 currentUserId();

// Sets the permission bits of path (a final link is followed).
int setMode(const QByteArray& path, quint32 mode);

// The mount point of the file system that holds path: the topmost of its parent folders on
// the same device. Empty when path cannot be examined.
QByteArray mountRootOf(const QByteArray& path);

// ---- Fault injection for tests ----

// Points where an installed injector is asked before the operation goes on.
enum class FaultPoint {
    OpenSource, // copyFile is about to open its source
    ReadData,   // copyFile is about to copy the next chunk of data
    Remove,     // removeTree is about to remove an entry
};
// Returns 0 to let the operation go on, or an errno value it then fails with. It may change
// the file system (remove the source) to stage a race.
using FaultInjector = std::function<int(FaultPoint point, const QByteArray& path)>;
// Installs (or with an empty function removes) the process-wide injector. Install it only
// while no file operation runs.
void setFaultInjector(FaultInjector injector);

} // namespace platform::fsops
