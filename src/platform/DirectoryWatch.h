#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

#include <atomic>
#include <mutex>

namespace platform {

// What counts as a change, as the bits of Windows' change notification filter.
enum WatchFilter : unsigned {
    WatchFileName = 0x1,   // a file was created, deleted or renamed
    WatchDirName = 0x2,    // a directory was created, deleted or renamed
    WatchAttributes = 0x4, // attributes, owner or mode changed
    WatchSize = 0x8,       // a file was written
    WatchLastWrite = 0x10, // a file was written
    WatchSecurity = 0x100, // owner or mode changed
};

// A watch on one host directory, optionally with its whole subtree, for the changes the
// filter names. Built on inotify; when the system runs out of watches (ENOSPC) it falls
// back to comparing the directories' change times every pollInterval milliseconds, so it
// never silently stops reporting.
//
// The subtree stays on the directory's device: no symbolic link is followed, /proc, /sys,
// /dev and /run are left out, and so is every directory in excluded (the mount points of
// other drives).
//
// A whole subtree costs one inotify watch per directory, and the watches are the user's,
// shared by every program. An owner that needs only some folders of the subtree (the tree
// needs those it has read) names them with setFolders: then exactly the directory and
// those folders are watched, each without its subdirectories.
//
// One thread owns the object and calls open and wait; wake and setFolders may be called
// from any thread.
class DirectoryWatch {
public:
    enum Result {
        Changed, // something the filter names changed: one result per wake-up of the thread
        Woken,   // wake was called
        Invalid, // the directory cannot be watched (any more)
        Polling, // the watches ran out while folders were added: from now on it polls
    };

    DirectoryWatch(const QByteArray& hostDir, unsigned filters, bool subTree,
                   const QList<QByteArray>& excluded = {}, int pollInterval = 1000);
    ~DirectoryWatch();
    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;

    // Arms the watch. False when the directory cannot be watched (it does not exist, is
    // not a directory, or inotify cannot be had at all).
    bool open();
    // Blocks until a change, a call of wake or the directory's disappearance. All events
    // that arrived together (the two halves of a rename included) make one Changed.
    Result wait();
    // Makes the running or next wait return Woken. Thread-safe.
    void wake();
    // Watches the directory and exactly these folders below it (host paths) instead of the
    // whole subtree. Takes effect at once (for a watch not yet open, at open), without
    // losing the changes already seen; a change made after the call is seen. Thread-safe.
    void setFolders(const QList<QByteArray>& folders);
    // The watches ran out and the directory is polled instead.
    bool polling() const { return FPolling; }

    // Test seam: pretends the system allows only limit watches per process (negative: the
    // system's own limit). Takes effect at the next open.
    static void setWatchLimitForTesting(int limit);

private:
    template <typename Visit> bool walk(const QByteArray& dir, int depth, Visit&& visit) const;
    bool addTree(const QByteArray& dir);
    bool addWatch(const QByteArray& dir);
    void closeInotify();
    void startPolling();
    bool drainEvents(bool& rootGone);
    bool relevant(quint32 mask) const;
    bool pollChanged(bool& rootGone);
    QHash<QByteArray, qint64> snapshot() const;
    bool excludedDir(const QByteArray& dir) const;
    quint32 inotifyMask() const;
    bool applyFolders();
    bool tracksNewFolders() const { return FSubTree && !FFoldersGiven; }

    QByteArray FDir;
    unsigned FFilters;
    bool FSubTree;
    QList<QByteArray> FExcluded;
    int FPollInterval;
    quint64 FDevice = 0;
    int FInotify = -1;
    int FWakeFd = -1;
    int FRootWatch = -1;
    int FWatchCount = 0;
    bool FPolling = false;
    QHash<int, QByteArray> FWatches;     // watch descriptor -> directory
    QHash<QByteArray, qint64> FSnapshot; // polling: directory -> change time in ns
    std::atomic<bool> FStop{false};
    // Guards the watches and the folders: setFolders changes them from the caller's thread.
    std::recursive_mutex FLock;
    bool FShortage = false; // setFolders ran out of watches: the thread switches to polling
    bool FFoldersGiven = false;
    QList<QByteArray> FFolders;
};

} // namespace platform
