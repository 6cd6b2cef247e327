#include "platform/DirectoryWatch.h"

#include <QSet>

#include <cerrno>

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<int> gWatchLimit{-1};

// Deeper trees than this are not followed: a loop through bind mounts ends here.
constexpr int kMaxDepth = 256;
// How long the second half of a rename may lag behind the first.
constexpr int kRenameGraceMs = 20;

QByteArray joinPath(const QByteArray& dir, const char* name) {
    return dir.endsWith('/') ? dir + name : dir + '/' + name;
}

bool isSystemTree(const QByteArray& dir) {
    for (const char* top : {"/proc", "/sys", "/dev", "/run"})
        if (dir == top)
            return true;
    return false;
}

qint64 nanoseconds(const timespec& time) {
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

} // namespace

DirectoryWatch::DirectoryWatch(const QByteArray& hostDir, unsigned filters, bool subTree,
                               const QList<QByteArray>& excluded, int pollInterval)
    : FDir(hostDir), FFilters(filters), FSubTree(subTree), FExcluded(excluded),
      FPollInterval(pollInterval > 0 ? pollInterval : 1000) {
    FWakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

DirectoryWatch::~DirectoryWatch() {
    closeInotify();
    if (FWakeFd >= 0)
        ::close(FWakeFd);
}

void DirectoryWatch::setWatchLimitForTesting(int limit) {
    gWatchLimit = limit;
}

void DirectoryWatch::closeInotify() {
    if (FInotify >= 0)
        ::close(FInotify);
    FInotify = -1;
    FRootWatch = -1;
    FWatchCount = 0;
    FWatches.clear();
}

bool DirectoryWatch::open() {
    std::lock_guard lock(FLock);
    closeInotify();
    FPolling = false;
    FSnapshot.clear();
    struct stat st {};
    if (FWakeFd < 0 || ::stat(FDir.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    FDevice = st.st_dev;
    FInotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (FInotify < 0) {
        // Out of inotify instances is the same shortage as out of watches.
        if (errno != EMFILE)
            return false;
        startPolling();
        return true;
    }
    if (!addWatch(FDir)) {
        if (errno != ENOSPC)
            return false;
        startPolling();
        return true;
    }
    if (!applyFolders() || (tracksNewFolders() && !addTree(FDir)))
        startPolling();
    return true;
}

void DirectoryWatch::setFolders(const QList<QByteArray>& folders) {
    // Applied here and now, so that a change made after the call is seen. Only the switch
    // to polling belongs to the waiting thread, as it closes the descriptor it waits on.
    std::lock_guard lock(FLock);
    FFolders = folders;
    FFoldersGiven = true;
    if (!applyFolders()) {
        FShortage = true;
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t n = ::write(FWakeFd, &one, sizeof one);
    }
}

// Brings the watches in line with the folders in force: new ones watched, those left out
// no more. False when the watches ran out.
bool DirectoryWatch::applyFolders() {
    if (!FFoldersGiven)
        return true;
    if (FPolling) {
        FSnapshot = snapshot();
        return true;
    }
    if (FInotify < 0)
        return true;
    const QSet<QByteArray> wanted(FFolders.cbegin(), FFolders.cend());
    const QList<int> descriptors = FWatches.keys();
    for (const int wd : descriptors) {
        if (wd != FRootWatch && !wanted.contains(FWatches.value(wd))) {
            ::inotify_rm_watch(FInotify, wd);
            FWatches.remove(wd);
            --FWatchCount;
        }
    }
    const QList<QByteArray> present = FWatches.values();
    const QSet<QByteArray> watched(present.cbegin(), present.cend());
    for (const QByteArray& folder : wanted) {
        if (watched.contains(folder) || excludedDir(folder))
            continue;
        if (!addWatch(folder) && errno == ENOSPC)
            return false;
    }
    return true;
}

quint32 DirectoryWatch::inotifyMask() const {
    quint32 mask = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
    // New subdirectories are always seen, so that their own watches can be added.
    if (tracksNewFolders() || (FFilters & (WatchFileName | WatchDirName)))
        mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (FFilters & (WatchAttributes | WatchSecurity))
        mask |= IN_ATTRIB;
    if (FFilters & (WatchSize | WatchLastWrite))
        mask |= IN_MODIFY | IN_CLOSE_WRITE;
    return mask;
}

bool DirectoryWatch::addWatch(const QByteArray& dir) {
    const int limit = gWatchLimit;
    if (limit >= 0 && FWatchCount >= limit) {
        errno = ENOSPC;
        return false;
    }
    const int wd = ::inotify_add_watch(FInotify, dir.constData(), inotifyMask());
    if (wd < 0)
        return false;
    if (!FWatches.contains(wd))
        ++FWatchCount;
    FWatches.insert(wd, dir);
    if (dir == FDir)
        FRootWatch = wd;
    return true;
}

bool DirectoryWatch::excludedDir(const QByteArray& dir) const {
    return isSystemTree(dir) || FExcluded.contains(dir);
}

// Calls visit(path, stat) for every directory below dir on the same device, depth first,
// without following links. Stops and returns false as soon as visit does.
template <typename Visit>
bool DirectoryWatch::walk(const QByteArray& dir, int depth, Visit&& visit) const {
    if (depth > kMaxDepth)
        return true;
    DIR* handle = ::opendir(dir.constData());
    if (!handle)
        return true;
    QList<QByteArray> subdirs;
    while (const dirent* entry = ::readdir(handle)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
            continue;
        subdirs.append(joinPath(dir, name));
    }
    ::closedir(handle);
    for (const QByteArray& sub : std::as_const(subdirs)) {
        struct stat st {};
        if (::lstat(sub.constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            quint64(st.st_dev) != FDevice || excludedDir(sub))
            continue;
        if (!visit(sub, st) || !walk(sub, depth + 1, visit))
            return false;
    }
    return true;
}

bool DirectoryWatch::addTree(const QByteArray& dir) {
    // Only the shortage of watches makes it fail; a directory that cannot be watched
    // otherwise (no permission) is left out, as it cannot be listed either. A stop asked for
    // ends the walk early, and the wait that follows returns at once.
    bool shortage = false;
    walk(dir, 0, [this, &shortage](const QByteArray& sub, const struct stat&) {
        if (FStop)
            return false;
        if (!addWatch(sub) && errno == ENOSPC) {
            shortage = true;
            return false;
        }
        return true;
    });
    return !shortage;
}

void DirectoryWatch::startPolling() {
    closeInotify();
    FPolling = true;
    FSnapshot = snapshot();
}

QHash<QByteArray, qint64> DirectoryWatch::snapshot() const {
    // A directory's modification time moves with every name created, removed or renamed in
    // it; its change time also with its own attributes.
    const bool attributes = FFilters & (WatchAttributes | WatchSecurity);
    auto stamp = [attributes](const struct stat& st) {
        return nanoseconds(attributes ? st.st_ctim : st.st_mtim);
    };
    QHash<QByteArray, qint64> result;
    struct stat st {};
    if (::stat(FDir.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return result;
    result.insert(FDir, stamp(st));
    if (FFoldersGiven) {
        for (const QByteArray& folder : FFolders)
            if (::lstat(folder.constData(), &st) == 0 && S_ISDIR(st.st_mode))
                result.insert(folder, stamp(st));
    } else if (FSubTree)
        walk(FDir, 0, [&](const QByteArray& sub, const struct stat& subStat) {
            result.insert(sub, stamp(subStat));
            return true;
        });
    return result;
}

bool DirectoryWatch::pollChanged(bool& rootGone) {
    std::lock_guard lock(FLock);
    QHash<QByteArray, qint64> now = snapshot();
    rootGone = now.isEmpty();
    if (now == FSnapshot)
        return false;
    FSnapshot = std::move(now);
    return true;
}

bool DirectoryWatch::relevant(quint32 mask) const {
    if (mask & IN_Q_OVERFLOW)
        return true;
    if (mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO))
        return FFilters & ((mask & IN_ISDIR) ? WatchDirName : WatchFileName);
    if (mask & IN_ATTRIB)
        return FFilters & (WatchAttributes | WatchSecurity);
    if (mask & (IN_MODIFY | IN_CLOSE_WRITE))
        return FFilters & (WatchSize | WatchLastWrite);
    return false;
}

// Reads every event that is there; returns whether one of them counts. A rename whose
// second half is missing waits a moment for it, so that it makes one report.
bool DirectoryWatch::drainEvents(bool& rootGone) {
    std::lock_guard lock(FLock);
    alignas(inotify_event) char buffer[16384];
    bool changed = false;
    quint32 openCookie = 0;
    for (;;) {
        const ssize_t n = ::read(FInotify, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            if (openCookie == 0 || FInotify < 0)
                break;
            pollfd fd{FInotify, POLLIN, 0};
            openCookie = 0;
            if (::poll(&fd, 1, kRenameGraceMs) <= 0)
                break;
            continue;
        }
        for (ssize_t offset = 0; offset < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);
            const quint32 mask = event->mask;
            if (event->wd == FRootWatch && (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED))) {
                rootGone = true;
                return changed;
            }
            if ((mask & IN_IGNORED) && FWatches.remove(event->wd))
                --FWatchCount;
            if (mask & IN_MOVED_FROM)
                openCookie = event->cookie;
            else if ((mask & IN_MOVED_TO) && event->cookie == openCookie)
                openCookie = 0;
            changed = changed || relevant(mask);
            const bool newDir = (mask & IN_ISDIR) && (mask & (IN_CREATE | IN_MOVED_TO));
            if (newDir && tracksNewFolders() && event->len > 0) {
                const QByteArray dir = joinPath(FWatches.value(event->wd), event->name);
                if (excludedDir(dir))
                    continue;
                if ((!addWatch(dir) && errno == ENOSPC) || !addTree(dir)) {
                    startPolling();
                    return true;
                }
            }
        }
    }
    return changed;
}

DirectoryWatch::Result DirectoryWatch::wait() {
    for (;;) {
        int inotifyFd, timeout;
        {
            std::lock_guard lock(FLock);
            inotifyFd = FInotify;
            timeout = FPolling ? FPollInterval : -1;
        }
        pollfd fds[2] = {{FWakeFd, POLLIN, 0}, {inotifyFd, POLLIN, 0}};
        const int count = inotifyFd >= 0 ? 2 : 1;
        const int r = ::poll(fds, nfds_t(count), timeout);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return Invalid;
        }
        if (fds[0].revents & POLLIN) {
            quint64 value = 0;
            [[maybe_unused]] const ssize_t n = ::read(FWakeFd, &value, sizeof value);
            if (FStop.exchange(false))
                return Woken;
            std::lock_guard lock(FLock);
            if (FShortage) {
                FShortage = false;
                startPolling();
                return Polling;
            }
            continue;
        }
        bool rootGone = false;
        bool changed = false;
        if (count == 2 && (fds[1].revents & POLLIN))
            changed = drainEvents(rootGone);
        else if (FPolling && r == 0)
            changed = pollChanged(rootGone);
        if (rootGone)
            return Invalid;
        if (changed)
            return Changed;
    }
}

void DirectoryWatch::wake() {
    FStop = true;
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t n = ::write(FWakeFd, &one, sizeof one);
}

} // namespace platform
