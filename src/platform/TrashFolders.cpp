/*
 * Finds the freedesktop trash folders that belong to a drive letter and lists their items.
 * trashFoldersOfDrive checks the home trash, the drive root's .Trash/uid and .Trash-uid against
 * the drive map. readTrashFolder walks a folder's info directory and reads each .trashinfo through
 * readSmallFile. It parses that text with parseInfo, resolving relative original paths against
 * trashTopDir, and hands each entry to a callback until the callback declines. Nothing is kept
 * between calls.
 */
#include "platform/TrashFolders.h"

#include "platform/DriveMap.h"

#include <QDateTime>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QByteArray uidText() {
    return QByteArray::number(qulonglong(getuid()));
}

QByteArray homeTrash() {
    QByteArray data = qgetenv("XDG_DATA_HOME");
    if (!data.startsWith('/'))
        data = qgetenv("HOME") + "/.local/share";
    return data + "/Trash";
}

// lstat means a link to a directory is never taken as one. With sticky set, the directory must
// also carry the sticky bit, which the shared .Trash check asks for.
bool isRealDirectory(const QByteArray& path, bool sticky = false) {
    struct stat st {};
    if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return !sticky || (st.st_mode & S_ISVTX);
}

bool isTrashFolder(const QByteArray& path) {
    return isRealDirectory(path) && isRealDirectory(path + "/files") &&
           isRealDirectory(path + "/info");
}

QByteArray parentOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    // Examples: "/a/b" gives "/a". "/a" (slash at index 0) and a path with no slash both give "/".
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// Descriptions are a few hundred bytes; anything far larger is not one.
constexpr qsizetype kMaxInfoSize = 64 * 1024;

bool readSmallFile(int dirFd, const char* name, QByteArray& text) {
    // O_NOFOLLOW refuses a link in info/ and O_NONBLOCK keeps a FIFO from hanging the open. The
    // fstat check then rejects anything but a regular file of at most kMaxInfoSize bytes.
    const int fd = openat(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxInfoSize;
    if (ok) {
        text.resize(qsizetype(st.st_size));
        qsizetype done = 0;
        // Reads until the stat size is filled. A file that shrank or a read error stops early, and
        // truncate keeps only what arrived; the call still returns true.
        while (done < text.size()) {
            const ssize_t n = read(fd, text.data() + done, size_t(text.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        text.truncate(done);
    }
    close(fd);
    return ok;
}

bool parseInfo(const QByteArray& text, const QByteArray& topDir, TrashEntry& entry) {
    bool inSection = false;
    QByteArray path;
    QByteArray date;
    // Only keys inside a [Trash Info] group count; any other group header switches reading off
    // until the next header. A later Path= or DeletionDate= line overrides an earlier one.
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inSection = line == "[Trash Info]";
            continue;
        }
        if (!inSection)
            continue;
        if (line.startsWith("Path="))
            path = QByteArray::fromPercentEncoding(line.mid(5));
        else if (line.startsWith("DeletionDate="))
            date = line.mid(13);
    }
    if (path.isEmpty() || path.contains('\0'))
        return false;
    // Relative paths are joined to the top folder. The home trash has none, so there a relative
    // path drops the entry. Example: topDir /mnt/usb and Path=docs/a.txt give /mnt/usb/docs/a.txt.
    if (!path.startsWith('/')) {
        if (topDir.isEmpty())
            return false;
        path = topDir + '/' + path;
    }
    entry.originalHost = path;
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(date), Qt::ISODate);
    // A missing or unparsable date gives 0; the entry is still kept.
    entry.deletedAt = when.isValid() ? fileTimeFromDateTime(when) : 0;
    return true;
}

} // namespace

QList<QByteArray> trashFoldersOfDrive(QChar letter) {
    QList<QByteArray> folders;
    const DriveMap& map = DriveMap::instance();
    const QByteArray home = homeTrash();
    const auto homeLocation = map.locate(home);
    // The home trash counts only when the drive map places it on a local drive (empty share) of
    // this same letter.
    if (homeLocation && homeLocation->share.isEmpty() && homeLocation->letter == letter.toUpper() &&
        isTrashFolder(home))
        folders.append(home);
    QByteArray root = map.hostRoot(letter.toUpper());
    if (root.isEmpty())
        return folders;
    if (root.endsWith('/'))
        root.chop(1);
    const QByteArray shared = root + "/.Trash";
    // Example for uid 1000 and root /mnt/usb: /mnt/usb/.Trash must be a real sticky folder, and
    // /mnt/usb/.Trash/1000 a complete trash folder with files/ and info/.
    if (isRealDirectory(shared, true) && isTrashFolder(shared + '/' + uidText()))
        folders.append(shared + '/' + uidText());
    const QByteArray own = root + "/.Trash-" + uidText();
    // The contains check keeps the folder from being listed twice when the home trash is this same
    // path.
    if (isTrashFolder(own) && !folders.contains(own))
        folders.append(own);
    return folders;
}

QByteArray trashTopDir(const QByteArray& trashDir) {
    // Example: /mnt/usb/.Trash-1000 gives /mnt/usb, and /mnt/usb/.Trash/1000 also gives /mnt/usb.
    // A home trash path matches neither case and gives empty.
    const QByteArray name = trashDir.mid(trashDir.lastIndexOf('/') + 1);
    if (name.startsWith(".Trash-"))
        return parentOf(trashDir);
    if (parentOf(trashDir).endsWith("/.Trash"))
        return parentOf(parentOf(trashDir));
    return {};
}

int readTrashFolder(const QByteArray& trashDir,
                    const std::function<bool(const TrashEntry&)>& callback) {
    const QByteArray infoDir = trashDir + "/info";
    DIR* dir = opendir(infoDir.constData());
    if (!dir)
        return errno;
    const QByteArray topDir = trashTopDir(trashDir);
    int result = 0;
    while (dirent* found = readdir(dir)) {
        const QByteArray file(found->d_name);
        // A name of size 10 is exactly ".trashinfo" with no item name, so it is skipped;
        // chopped(10) below removes that suffix. Unreadable or unparsable descriptions are skipped
        // without an error.
        if (!file.endsWith(".trashinfo") || file.size() == 10)
            continue;
        QByteArray text;
        TrashEntry entry;
        if (!readSmallFile(dirfd(dir), found->d_name, text) || !parseInfo(text, topDir, entry))
            continue;
        entry.name = file.chopped(10);
        entry.filesPath = trashDir + "/files/" + entry.name;
        // A false from the callback stops the walk and reports ECANCELED. Reaching the end gives 0
        // even when entries were skipped.
        if (!callback(entry)) {
            result = ECANCELED;
            break;
        }
    }
    closedir(dir);
    return result;
}

} // namespace platform
