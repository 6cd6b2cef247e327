#pragma once

#include "platform/FindFile.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// Reading directories for the tree. Nothing here touches a model or a Qt object, so it may
// run on any thread: today the tree reads on the user-interface thread (remote drives through
// ReadSubDirsGuarded, which bounds the wait); the step that takes
// remote reads off that thread runs the same reader on a worker and hands the listing to
// TDriveTreeModel::ApplyListing through a queued call.

// One subdirectory as the read of its parent found it.
struct TSubDirEntry {
    QString Name;      // the Windows name
    QString ShortName; // the 8.3 alias when known (a listing leaves it empty)
    quint32 Attributes = 0;
    quint64 Device = 0;     // of the entry itself
    quint64 Inode = 0;      // of the entry itself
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
    // Subdirectories the tree holds already (exact names): they keep their buttons and are
    // not probed again.
    QSet<QString> KnownNames;
};

// Reads directories for the tree. Every look at the disk goes through Enumerate, one
// enumeration of one directory, so the cost of a tree operation is counted in calls to it.
// Thread-safe: a read of a remote drive runs it on a thread of its own, which holds the reader
// through a shared pointer and may outlive the caller.
class TDirReader {
public:
    virtual ~TDirReader();

    // Reads the subdirectories of hostDir with their 8.3 aliases, in one enumeration, then
    // opens each new subdirectory once when options.ProbeChildren asks for it. A known one,
    // a symbolic link, a recycle bin or one that may not be scanned is not probed.
    TSubDirListing ReadSubDirectories(const QByteArray& hostDir, const TSubDirReadOptions& options);
    // Whether hostDir holds at least one directory; stops at the first one found. A link to
    // a directory counts; an unreadable directory has none.
    bool HasSubDirectory(const QByteArray& hostDir);
    // The sum of the sizes of the files directly in hostDir (directories not counted), in 64
    // bits; -1 when the directory cannot be read.
    qint64 SumFileSizes(const QByteArray& hostDir);

    // Whether hostPath names a directory (a link to one counts): one stat, never a change
    // of the process's directory.
    virtual bool IsDirectory(const QByteArray& hostPath);
    // One enumeration of hostDir (platform::enumerateDirectory).
    virtual int Enumerate(const QByteArray& hostDir, const platform::FindCallback& callback,
                          const platform::FindOptions& options);
};

// Runs work on a thread of its own and waits at most the platform's remote timeout for it.
// False when it did not finish in time, or when the last work run with the same busy flag is
// still running; the new work is then not started, so queries of a drive that does not answer
// never pile up. work must own what it touches: it may outlive the call.
bool RunGuarded(std::function<void()> work, const std::shared_ptr<std::atomic<bool>>& busy);

// ReadSubDirectories of a remote drive through RunGuarded: a drive that does not answer gives
// ETIMEDOUT instead of freezing the caller.
TSubDirListing ReadSubDirsGuarded(std::shared_ptr<TDirReader> reader, const QByteArray& hostDir,
                                  const TSubDirReadOptions& options,
                                  const std::shared_ptr<std::atomic<bool>>& busy);

// Whether a full scan must stay out of hostPath: the kernel's and the runtime's virtual
// trees /proc, /sys, /dev and /run, and everything below them.
bool IsExcludedFromScan(const QByteArray& hostPath);

// hostDir joined with one host name component.
QByteArray JoinHostPath(const QByteArray& hostDir, const QByteArray& name);
