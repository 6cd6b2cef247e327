#pragma once

#include "platform/FileTime.h"
#include "platform/WinPath.h"

#include <QByteArray>
#include <QList>

#include <functional>

// The POSIX primitives the file operation engine is built from. Every function works on host
// paths, never follows a final symbolic link, never replaces an existing entry unless its name
// says so, and returns 0 or an errno value. All functions are safe from any thread.
//
// Paths: an empty path, a path with a NUL byte, and for the functions that create, replace
// or remove an entry a path whose last component is empty, "." or ".." (a trailing "/")
// are refused with EINVAL; nothing is ever done to another entry than the one named.
//
// Whatever removes or replaces an entry states the version of it that it expects (an
// EntrySnapshot) and checks it just before it acts; ESTALE tells that another entry or
// another version of it stands there now, and then nothing was changed.
namespace platform::fsops {

enum class EntryType { File, Directory, SymLink, Fifo, Special };

// One version of one entry: the file (device and inode) and the facts that change whenever
// it is written, its attributes are set or it is renamed or linked (size, modification and
// status change time). An inode number that the file system hands out again after a delete
// comes with a new change time, so a snapshot never mistakes the new file for the old.
struct EntrySnapshot {
    EntryType type = EntryType::File;
    FileIdentity identity;
    qint64 size = 0;     // of a regular file; 0 for the other types
    qint64 modified = 0; // nanoseconds since 1970
    qint64 changed = 0;  // nanoseconds since 1970
    friend bool operator==(const EntrySnapshot&, const EntrySnapshot&) = default;
};

// Whether now is still the version expected. A directory is compared by type, device and
// inode only: its times change with every entry added or removed inside it, and its
// contents are checked entry by entry where it matters.
bool isUnchanged(const EntrySnapshot& expected, const EntrySnapshot& now);

// One entry as lstat sees it.
struct EntryStat {
    EntryType type = EntryType::File;
    FileIdentity identity;
    qint64 size = 0;
    quint32 mode = 0; // permission bits (07777)
    quint32 owner = 0;
    FileTime lastWrite = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    EntrySnapshot snapshot() const { return {type, identity, size, modifiedNs, changedNs}; }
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

// Renames from to to; EEXIST when to exists, whatever it is (another name of the same file
// as well). The one exception is a rename that only changes the case of a name inside one
// folder on a file system that ignores case: that folder lists the old name, not the new
// one, and both names reach the same entry; the rename then goes through a temporary name.
// Where the file system refuses RENAME_NOREPLACE (EINVAL, ENOSYS, EPERM) a file is given its
// new name with link and unlink, which never replaces either; a directory, which cannot be
// linked, is renamed after a look at to (renameIfFree in the source says what that still
// guarantees).
int renameNoReplace(const QByteArray& from, const QByteArray& to);
// Renames from over to, replacing the entry there atomically, but only while it is still
// the version replaces describes (ESTALE otherwise).
int renameReplace(const QByteArray& from, const QByteArray& to, const EntrySnapshot& replaces);

// Creates a directory with mode (0777 by default) less the umask; EEXIST when the name is
// taken. snapshot (when given) receives what was created.
int makeDirectory(const QByteArray& path, EntrySnapshot* snapshot = nullptr, quint32 mode = 0777);

// Creates a symbolic link at path that points to target (stored as given); EEXIST when the
// name is taken, whatever stands there.
int makeSymlink(const QByteArray& target, const QByteArray& path);
// The target stored in the symbolic link at path, as stored (relative or absolute); EINVAL
// when path is no symbolic link.
int readSymlink(const QByteArray& path, QByteArray& target);
// Removes one file, link or empty directory, while it is still the version expected (ESTALE
// otherwise; ENOTEMPTY for a directory that holds anything).
int removeEntry(const QByteArray& path, const EntrySnapshot& expected);

// How copyFile puts the finished copy in place.
enum class Placement {
    NoReplace, // EEXIST when the target exists; nothing is changed then
    Replace,   // the finished copy replaces the target in one rename
};

// Called while data is copied with the bytes copied since the last call; returning false
// cancels the copy (ECANCELED).
using CopyProgress = std::function<bool(qint64 bytes)>;

// What a copy read and wrote, for checks later on: source is the source as it was opened
// (a move removes it only while it is still that version), target the finished copy (undo
// removes it only while it is still that version).
struct CopyRecord {
    EntrySnapshot source;
    EntrySnapshot target;
};

// Reads a regular file to its end, to learn that every part of it can be read (a floppy disk
// before its files are copied): 0, or the errno value. Links are not followed (ELOOP).
int readThrough(const QByteArray& path);

// Copies the regular file from to to, with from's mode bits (without set-user/group-ID),
// times and DOS attributes, and checks the size written. NoReplace creates to exclusively
// (EEXIST when taken). Replace needs the version of the target that may be replaced
// (replaces; EINVAL without it): the copy is written into an unnamed file (O_TMPFILE) or a
// temporary sibling, its data is flushed to the device (fdatasync), and only then it is
// renamed over the target, after checking that the target is still that version (ESTALE
// otherwise), so that after a crash the target holds the old or the new content, never a
// part. On failure or cancel nothing of the copy is left. Data moves with copy_file_range,
// falling back to read/write where the file systems cannot. A source that is not a regular
// file is never opened for reading (EINVAL).
int copyFile(const QByteArray& from, const QByteArray& to, Placement placement,
             const CopyProgress& progress = {}, CopyRecord* record = nullptr,
             const EntrySnapshot* replaces = nullptr);

// Creates at to a symbolic link with the same target text as the link from, with its
// modification time; a FIFO with from's mode, without reading either. Without replaces, EEXIST
// when to exists. With replaces, the new entry is made under a fresh temporary name (created
// exclusively, never one that existed) and renamed over to while to is still that version.
int copySymlink(const QByteArray& from, const QByteArray& to, CopyRecord* record = nullptr,
                const EntrySnapshot* replaces = nullptr);
int copyFifo(const QByteArray& from, const QByteArray& to, CopyRecord* record = nullptr,
             const EntrySnapshot* replaces = nullptr);

// Gives the directory to the mode bits, times and DOS attributes of the directory from.
// Call it after the contents are written, since writing them changes the times.
int copyDirectoryAttributes(const QByteArray& from, const QByteArray& to);

// Called for each entry removeTree removed; returning false stops the removal (ECANCELED).
using RemoveProgress = std::function<bool(const QByteArray& path, bool isDirectory)>;

// Removes path and, when it is a directory, everything below it. Links are removed as links,
// never followed; a directory of another device (a mount point) is not entered, so its
// removal fails with EBUSY or EXDEV and everything above it stays. Stops at the first
// failure; failedPath (when given) then names the entry that could not be removed. With
// expected, path itself must still be that version before anything is removed (ESTALE).
int removeTree(const QByteArray& path, const RemoveProgress& progress = {},
               QByteArray* failedPath = nullptr, const EntrySnapshot* expected = nullptr);

// Writes a new file (O_EXCL, never through a link) with the given contents and mode. A failed
// write removes the file again, only while the name still holds the file written.
// snapshot (when given) receives the finished file.
int writeNewFile(const QByteArray& path, const QByteArray& contents, quint32 mode = 0600,
                 EntrySnapshot* snapshot = nullptr);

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
    OpenSource,    // copyFile is about to open its source
    ReadData,      // copyFile is about to copy the next chunk of data
    Flush,         // a replacement's data is about to be flushed to its device (fdatasync)
    Replace,       // an entry (path) is about to be checked and replaced
    Remove,        // removeTree or removeEntry is about to check and remove an entry
    Rename,        // renameNoReplace is about to call renameat2: an error returned stands
                   // for the kernel's answer, so a test can force the fallbacks
    ReadDirectory, // a tree count opened a folder (path) and is about to read its entries:
                   // an error returned stands for a read that fails partway
};
// Returns 0 to let the operation go on, or an errno value it then fails with. It may change
// the file system (remove the source, replace the target) to stage a race.
using FaultInjector = std::function<int(FaultPoint point, const QByteArray& path)>;
// Installs (or with an empty function removes) the process-wide injector. Install it only
// while no file operation runs.
void setFaultInjector(FaultInjector injector);
// What the installed injector says at point for path: 0 when none is installed. For the
// parts of the layer outside this file that offer fault points.
int injectedFault(FaultPoint point, const QByteArray& path);

} // namespace platform::fsops
