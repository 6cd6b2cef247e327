#include "platform/TreeCount.h"

#include "platform/FileSystemOps.h"

#include <QList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace platform {

namespace {

bool cancelled(const std::atomic<bool>& cancel) {
    return cancel.load(std::memory_order_relaxed);
}

QByteArray childPath(const QByteArray& folder, const char* name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// Opens folder without following a final link; the descriptor belongs to the DIR.
DIR* openFolder(const QByteArray& folder, quint64 device) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    // Swapped for a mount point since it was listed: nothing of another device is counted.
    if (::fstat(fd, &st) != 0 || quint64(st.st_dev) != device) {
        ::close(fd);
        return nullptr;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir)
        ::close(fd);
    return dir;
}

// Counts the entries of dir and collects the folders to enter. False when the listing
// failed partway or was cancelled.
bool countEntries(DIR* dir, const QByteArray& folder, quint64 device, TreeCount& count,
                  QList<QByteArray>& subfolders, const std::atomic<bool>& cancel) {
    const int fd = ::dirfd(dir);
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (cancelled(cancel))
            return false;
        if (qstrcmp(e->d_name, ".") == 0 || qstrcmp(e->d_name, "..") == 0)
            continue;
        struct stat st;
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            errno = 0; // vanished meanwhile: it no longer belongs to the folder
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            ++count.files;
            count.bytes += S_ISREG(st.st_mode) ? quint64(st.st_size) : 0;
        } else {
            ++count.folders;
            const QByteArray path = childPath(folder, e->d_name);
            if (quint64(st.st_dev) == device && !isPseudoFileSystemPath(path))
                subfolders.append(path);
        }
        errno = 0;
    }
    return errno == 0;
}

bool countFolder(const QByteArray& folder, quint64 device, TreeCount& count,
                 const std::atomic<bool>& cancel) {
    std::this_thread::yield();
    if (cancelled(cancel))
        return false;
    DIR* dir = openFolder(folder, device);
    if (!dir)
        return true;
    QList<QByteArray> subfolders;
    bool complete = fsops::injectedFault(fsops::FaultPoint::ReadDirectory, folder) == 0 &&
                    countEntries(dir, folder, device, count, subfolders, cancel);
    ::closedir(dir);
    // Entered one after the other, after the folder is closed: a deep tree holds one
    // descriptor at a time, not one per level.
    for (qsizetype i = 0; complete && i < subfolders.size(); ++i)
        complete = countFolder(subfolders[i], device, count, cancel);
    return complete;
}

} // namespace

bool countTreeInto(const QByteArray& hostFolder, quint64 device, TreeCount& count,
                   const std::atomic<bool>& cancel) {
    if (!isPseudoFileSystemPath(hostFolder) && !countFolder(hostFolder, device, count, cancel))
        count.complete = false;
    return count.complete;
}

TreeCount countTree(const QByteArray& hostFolder, const std::atomic<bool>& cancel) {
    TreeCount count;
    struct stat st;
    if (::lstat(hostFolder.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        countTreeInto(hostFolder, quint64(st.st_dev), count, cancel);
    if (cancelled(cancel))
        count.complete = false;
    return count;
}

bool isPseudoFileSystemPath(const QByteArray& hostPath) {
    for (const char* root : {"/proc", "/sys", "/dev", "/run"}) {
        if (hostPath == root || hostPath.startsWith(QByteArray(root) + '/'))
            return true;
    }
    return false;
}

void lowerThreadPriority() {
    // On Linux the nice value belongs to the thread (its tid), not to the whole process.
    ::setpriority(PRIO_PROCESS, ::gettid(), 19);
}

} // namespace platform
