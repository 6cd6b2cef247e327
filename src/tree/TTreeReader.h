#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Reading directories for the tree. These functions touch no model and no Qt object, so
// they may run on any thread: today the tree calls them on the user-interface thread (reads
// of remote drives through ReadSubDirsGuarded, which bounds the wait); the step that takes
// remote reads off that thread runs the same functions on a worker and hands the listing to
// TDriveTreeModel::ApplyListing through a queued call.

// One subdirectory as the read of its parent found it.
struct TSubDirEntry {
    QString Name;      // the Windows name
    QString ShortName; // the generated 8.3 alias; empty when the name is its own
    quint32 Attributes = 0;
    quint64 Device = 0;     // of the entry itself
    bool Probed = false;    // HasSubDirs was found out by opening the directory
    bool HasSubDirs = true; // it holds a directory of its own (true when not probed)
};

// The subdirectories of one directory, in the order the file system gave them.
struct TSubDirListing {
    int Error = 0; // errno of opening or reading the directory; ETIMEDOUT for a dead drive
    std::vector<TSubDirEntry> Dirs;
};

struct TSubDirReadOptions {
    // Open each subdirectory once to learn whether it has subdirectories of its own. Off for
    // remote drives (never asked: the button stays until the directory is read) and for a
    // full scan (which reads every directory anyway).
    bool ProbeChildren = true;
    // The directory read is a drive root (its "RECYCLED" is the recycle bin).
    bool ParentIsRoot = false;
};

// Reads the subdirectories of hostDir with their 8.3 aliases, in one enumeration. A
// subdirectory that is a symbolic link, a recycle bin or may not be scanned is not probed.
TSubDirListing ReadSubDirectories(const QByteArray& hostDir, const TSubDirReadOptions& options);

// The same with the wait bounded by the remote timeout of the platform layer: a drive that
// does not answer gives ETIMEDOUT instead of freezing the caller.
TSubDirListing ReadSubDirsGuarded(const QByteArray& hostDir, const TSubDirReadOptions& options);

// Whether hostDir holds at least one directory; stops at the first one found. A link to a
// directory counts; an unreadable directory has none.
bool HasSubDirectory(const QByteArray& hostDir);

// Whether a full scan must stay out of hostPath: the kernel's and the runtime's virtual
// trees /proc, /sys, /dev and /run, and everything below them.
bool IsExcludedFromScan(const QByteArray& hostPath);

// The sum of the sizes of the files directly in hostDir (directories not counted), in 64
// bits; -1 when the directory cannot be read.
qint64 SumFileSizes(const QByteArray& hostDir);

// hostDir joined with one host name component.
QByteArray JoinHostPath(const QByteArray& hostDir, const QByteArray& name);
