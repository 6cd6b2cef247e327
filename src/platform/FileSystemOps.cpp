#include "platform/FileSystemOps.h"

#include "platform/NameMapping.h"

#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace platform::fsops {

namespace {

constexpr const char* kDosAttribName = "user.DOSATTRIB";
// Large enough that copy_file_range runs at full speed, small enough that a cancel is
// noticed within a few milliseconds.
constexpr size_t kCopyChunk = 8 * 1024 * 1024;
constexpr size_t kBufferSize = 1024 * 1024;

// The injector is swapped only while no operation runs; the flag keeps the common path to
// one relaxed load.
std::atomic<bool> gInjectorSet{false};
FaultInjector& injectorSlot() {
    static FaultInjector injector;
    return injector;
}

int inject(FaultPoint point, const QByteArray& path) {
    if (!gInjectorSet.load(std::memory_order_acquire))
        return 0;
    return injectorSlot()(point, path);
}

EntryType typeOf(mode_t mode) {
    if (S_ISREG(mode))
        return EntryType::File;
    if (S_ISDIR(mode))
        return EntryType::Directory;
    if (S_ISLNK(mode))
        return EntryType::SymLink;
    if (S_ISFIFO(mode))
        return EntryType::Fifo;
    return EntryType::Special;
}

qint64 nanoseconds(const timespec& time) {
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}

void fillEntry(const struct stat& st, EntryStat& entry) {
    entry.type = typeOf(st.st_mode);
    entry.identity = FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
    entry.size = S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
    entry.mode = st.st_mode & 07777;
    entry.owner = st.st_uid;
    entry.lastWrite = fileTimeFromTimespec(st.st_mtim);
    entry.modifiedNs = nanoseconds(st.st_mtim);
    entry.changedNs = nanoseconds(st.st_ctim);
}

EntrySnapshot snapshotOf(const struct stat& st) {
    EntryStat entry;
    fillEntry(st, entry);
    return entry.snapshot();
}

int lstatSnapshot(const QByteArray& path, EntrySnapshot& snapshot) {
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return errno;
    snapshot = snapshotOf(st);
    return 0;
}

QByteArray parentOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

QByteArray lastNameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// A path the kernel reads as the caller means it: not empty and without a NUL byte, which
// would silently cut it short.
bool isValidPath(const QByteArray& path) {
    return !path.isEmpty() && !path.contains('\0');
}

// A path that names one entry to create, replace or remove: its last component is a real
// name. "dir/" or "dir/." would reach the folder itself, "" nothing at all.
bool namesEntry(const QByteArray& path) {
    if (!isValidPath(path))
        return false;
    const QByteArray name = lastNameOf(path);
    return !name.isEmpty() && name != "." && name != "..";
}

class Fd {
public:
    explicit Fd(int fd = -1) : FFd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return FFd; }
    bool valid() const { return FFd >= 0; }
    void reset(int fd = -1) {
        if (FFd >= 0)
            ::close(FFd);
        FFd = fd;
    }

private:
    int FFd;
};

// Copies the DOS attributes value, when the source has one. A target file system without
// user extended attributes cannot keep them; the copy itself is still good.
void copyDosAttrib(int fromFd, int toFd) {
    char value[256];
    const ssize_t n = ::fgetxattr(fromFd, kDosAttribName, value, sizeof value);
    if (n > 0)
        (void)::fsetxattr(toFd, kDosAttribName, value, size_t(n), 0);
}

// Mode without set-user-ID and set-group-ID: a copy made by another user (root) must not
// become a privileged program of that user.
mode_t copiedMode(mode_t mode) {
    return mode & 01777;
}

// The process's file mode creation mask, read once without changing it (umask() can only be
// read by setting it, which would race with other threads); -1 when it cannot be read.
int processUmask() {
    static const int mask = [] {
        FILE* status = std::fopen("/proc/self/status", "re");
        if (!status)
            return -1;
        char line[256];
        int value = -1;
        while (value < 0 && std::fgets(line, sizeof line, status)) {
            unsigned int parsed = 0;
            if (std::sscanf(line, "Umask: %o", &parsed) == 1)
                value = int(parsed & 0777);
        }
        std::fclose(status);
        return value;
    }();
    return mask;
}

// True when a file created with the mode of st already has the mode a copy must get: the
// creation mask takes none of its bits away, and it has no bits beyond the permissions.
bool createdWithCopiedMode(const struct stat& st) {
    const mode_t wanted = copiedMode(st.st_mode);
    const int mask = processUmask();
    return mask >= 0 && (wanted & ~mode_t(0777)) == 0 && (wanted & mode_t(mask)) == 0;
}

// modeSet: the target already has the copied mode (made with it, createdWithCopiedMode).
int copyAttributes(int fromFd, int toFd, const struct stat& st, bool modeSet = false) {
    if (!modeSet && ::fchmod(toFd, copiedMode(st.st_mode)) != 0)
        return errno;
    copyDosAttrib(fromFd, toFd);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(toFd, times) != 0)
        return errno;
    return 0;
}

bool isCopyRangeUnsupported(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == EBADF;
}

int readWriteChunk(int fromFd, int toFd, qint64& copied) {
    thread_local std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    ssize_t n;
    do
        n = ::read(fromFd, buffer.get(), kBufferSize);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return errno;
    for (ssize_t done = 0; done < n;) {
        const ssize_t w = ::write(toFd, buffer.get() + done, size_t(n - done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            return errno;
        done += w;
    }
    copied = n;
    return 0;
}

// Copies everything from the current offsets to the end of the source.
// Copies from the current offsets up to size bytes, or to the end when size is 0 (files that
// report no size, as some virtual files do). The file as it was when opened is what is
// copied: saving the extra call that finds the end is a tenth of a small file's cost.
int copyData(const QByteArray& from, int fromFd, int toFd, qint64 size,
             const CopyProgress& progress, qint64& total) {
    bool useRange = true;
    while (size == 0 || total < size) {
        if (const int injected = inject(FaultPoint::ReadData, from))
            return injected;
        qint64 copied = 0;
        if (useRange) {
            const ssize_t n = ::copy_file_range(fromFd, nullptr, toFd, nullptr, kCopyChunk, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && isCopyRangeUnsupported(errno)) {
                useRange = false;
                continue;
            }
            if (n < 0)
                return errno;
            copied = n;
        } else if (const int error = readWriteChunk(fromFd, toFd, copied)) {
            return error;
        }
        if (copied == 0)
            return 0;
        total += copied;
        if (progress && !progress(copied))
            return ECANCELED;
    }
    return 0;
}

QByteArray temporarySiblingName(const QByteArray& target) {
    return parentOf(target) + "/.~nvw" +
           QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
}

// Makes a new entry under a fresh temporary name beside target and sets name to it. make
// creates exclusively and fails with EEXIST on a taken name, so nothing that existed is ever
// touched; name is left alone when nothing was made.
int makeTemporarySibling(const QByteArray& target,
                         const std::function<int(const QByteArray&)>& make, QByteArray& name) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray candidate = temporarySiblingName(target);
        const int error = make(candidate);
        if (error == 0)
            name = candidate;
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

// Renames from over to while to is still the version expected. The kernel cannot be told
// what a rename may replace, so the check is made last, one lstat before the rename. When
// the entry is gone meanwhile nothing is replaced at all: the new one gets the free name.
int replaceChecked(const QByteArray& from, const QByteArray& to, const EntrySnapshot& expected) {
    if (const int injected = inject(FaultPoint::Replace, to))
        return injected;
    EntrySnapshot now;
    if (const int error = lstatSnapshot(to, now))
        return error == ENOENT ? renameNoReplace(from, to) : error;
    if (!isUnchanged(expected, now))
        return ESTALE;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// The file a copy is written to before it gets its name: an unnamed O_TMPFILE where the
// file system offers one, else a temporary sibling, which is removed unless placed.
class PendingFile {
public:
    ~PendingFile() {
        if (!FTempName.isEmpty() && isStillOurs())
            ::unlink(FTempName.constData());
    }
    // A new file is created exclusively under its own name, as cp does: an unnamed file
    // costs a third more per small file on ext4 (orphan list), and there is nothing to keep
    // whole. It is removed again unless placed.
    // mode: the permissions to create it with (the creation mask applies).
    int createNew(const QByteArray& target, mode_t mode = 0600) {
        FFd.reset(
            ::open(target.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!FFd.valid())
            return errno;
        FTempName = target;
        FInPlace = true;
        return 0;
    }
    int create(const QByteArray& target) {
        FFd.reset(::open(parentOf(target).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (FFd.valid())
            return 0;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
        return makeTemporarySibling(
            target,
            [&](const QByteArray& name) {
                FFd.reset(::open(name.constData(),
                                 O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600));
                return FFd.valid() ? 0 : errno;
            },
            FTempName);
    }
    int fd() const { return FFd.get(); }

    // The data on the device before the copy takes the place of an existing file, so that
    // a crash right after the rename cannot leave an empty or partial file under its name.
    int flush(const QByteArray& target) {
        if (const int injected = inject(FaultPoint::Flush, target))
            return injected;
        return ::fdatasync(FFd.get()) == 0 ? 0 : errno;
    }

    int place(const QByteArray& target, const EntrySnapshot* replaces) {
        if (FInPlace) {
            FTempName.clear();
            return 0;
        }
        if (FTempName.isEmpty()) {
            if (!replaces)
                return linkTo(target);
            // An unnamed file gets a temporary name first, since linkat cannot replace.
            if (const int error = makeTemporarySibling(
                    target, [&](const QByteArray& name) { return linkTo(name); }, FTempName))
                return error;
        }
        const int error = replaces ? replaceChecked(FTempName, target, *replaces)
                                   : renameNoReplace(FTempName, target);
        if (error == 0)
            FTempName.clear();
        return error;
    }

private:
    int linkTo(const QByteArray& target) {
        // AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH; the /proc link works for everybody.
        if (::linkat(FFd.get(), "", AT_FDCWD, target.constData(), AT_EMPTY_PATH) == 0)
            return 0;
        if (errno != ENOENT && errno != EPERM)
            return errno;
        const QByteArray proc = "/proc/self/fd/" + QByteArray::number(FFd.get());
        if (::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) ==
            0)
            return 0;
        return errno;
    }

    // The name still holds the file we wrote, so removing it removes nothing of anybody else.
    bool isStillOurs() const {
        struct stat named, open;
        return ::lstat(FTempName.constData(), &named) == 0 && ::fstat(FFd.get(), &open) == 0 &&
               named.st_dev == open.st_dev && named.st_ino == open.st_ino;
    }

    QByteArray FTempName;
    bool FInPlace = false;
    Fd FFd;
};

// Makes an entry that holds no data (a link, a FIFO) at to with make, or, to replace what
// stands there, under a temporary name first that is then renamed over it. A temporary entry
// that could not be placed is removed while it is still the one made.
int placeMadeEntry(const QByteArray& to, const EntrySnapshot* replaces,
                   const std::function<int(const QByteArray&)>& make, CopyRecord* record) {
    QByteArray made = to;
    if (!replaces) {
        if (const int error = make(to))
            return error;
    } else {
        if (const int error = makeTemporarySibling(to, make, made))
            return error;
        EntrySnapshot temporary;
        if (const int error = lstatSnapshot(made, temporary))
            return error;
        if (const int error = replaceChecked(made, to, *replaces)) {
            removeEntry(made, temporary);
            return error;
        }
    }
    if (record)
        lstatSnapshot(to, record->target);
    return 0;
}

int openSource(const QByteArray& from, Fd& fd, struct stat& st) {
    if (const int injected = inject(FaultPoint::OpenSource, from))
        return injected;
    // O_NONBLOCK: should a FIFO have taken the file's place, the open must not wait for a
    // writer; the type check below then refuses it before anything is read.
    fd.reset(::open(from.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return errno == ELOOP ? EINVAL : errno;
    if (::fstat(fd.get(), &st) != 0)
        return errno;
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    return 0;
}

struct RemoveContext {
    dev_t device;
    const RemoveProgress& progress;
    QByteArray* failedPath;
    const EntrySnapshot* expected; // of the entry met first, the top of the tree
};

int removeAt(int parentFd, const QByteArray& name, const QByteArray& path, RemoveContext& ctx);

int removeChildren(int dirFd, const QByteArray& path, RemoveContext& ctx) {
    const int listFd = ::dup(dirFd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return errno;
    }
    QList<QByteArray> names;
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
            names.append(QByteArray(e->d_name));
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError)
        return readError;
    for (const QByteArray& child : names) {
        if (const int error = removeAt(dirFd, child, path + '/' + child, ctx))
            return error;
    }
    return 0;
}

int fail(RemoveContext& ctx, const QByteArray& path, int error) {
    if (ctx.failedPath && ctx.failedPath->isEmpty())
        *ctx.failedPath = path;
    return error;
}

int removeDirectoryAt(int parentFd, const QByteArray& name, const QByteArray& path,
                      const struct stat& st, RemoveContext& ctx) {
    if (st.st_dev != ctx.device)
        return fail(ctx, path, EXDEV);
    Fd fd(::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return fail(ctx, path, errno);
    struct stat opened;
    if (::fstat(fd.get(), &opened) != 0 || opened.st_ino != st.st_ino || opened.st_dev != st.st_dev)
        return fail(ctx, path, EAGAIN); // swapped while we looked: touch nothing
    if (const int error = removeChildren(fd.get(), path, ctx))
        return ctx.failedPath && ctx.failedPath->isEmpty() ? fail(ctx, path, error) : error;
    if (::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) != 0)
        return fail(ctx, path, errno);
    return 0;
}

int removeAt(int parentFd, const QByteArray& name, const QByteArray& path, RemoveContext& ctx) {
    if (const int injected = inject(FaultPoint::Remove, path))
        return fail(ctx, path, injected);
    const EntrySnapshot* expected = std::exchange(ctx.expected, nullptr);
    struct stat st;
    if (::fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : fail(ctx, path, errno);
    if (expected && !isUnchanged(*expected, snapshotOf(st)))
        return fail(ctx, path, ESTALE);
    const bool isDir = S_ISDIR(st.st_mode);
    const int error = isDir ? removeDirectoryAt(parentFd, name, path, st, ctx)
                            : (::unlinkat(parentFd, name.constData(), 0) == 0 || errno == ENOENT
                                   ? 0
                                   : fail(ctx, path, errno));
    if (error)
        return error;
    if (ctx.progress && !ctx.progress(path, isDir))
        return ECANCELED;
    return 0;
}

// Where the file system refuses RENAME_NOREPLACE and a hard link is no way out. For a
// directory, which cannot be linked, this is safe: rename(2) replaces a directory only when
// that one is empty, and fails on a file (ENOTDIR) or on a folder that holds anything
// (ENOTEMPTY), so a file or a folder with contents that appears at to between the look and
// the rename is never lost; only an empty folder made there in that moment would give way.
// For a file on a file system without hard links as well, a file created at to in that
// moment would be replaced: the one case no call of such a file system can rule out.
int renameIfFree(const QByteArray& from, const QByteArray& to) {
    struct stat st;
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

// Where the file system refuses RENAME_NOREPLACE, a file gets its new name as a second link,
// which fails with EEXIST on a taken name and so never replaces anything, and then loses the
// old one. A file system without hard links as well leaves only renameIfFree.
int renameByLink(const QByteArray& from, const QByteArray& to) {
    struct stat st;
    if (::lstat(from.constData(), &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return renameIfFree(from, to);
    if (::linkat(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 0) != 0) {
        const int error = errno;
        const bool noHardLinks = error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
        return noHardLinks ? renameIfFree(from, to) : error;
    }
    // Both names hold the file now. The old name goes only while it still holds it.
    struct stat now;
    if (::lstat(from.constData(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino)
        return 0;
    if (::unlink(from.constData()) == 0)
        return 0;
    const int error = errno;
    if (::lstat(to.constData(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
        ::unlink(to.constData());
    return error;
}

// A rename that only changes the case of a name on a file system that ignores case: both
// names lie in one folder, differ in case only and reach the same entry, and the folder
// lists the old name but not the new one. Two names listed on their own are two links of
// one file (a case-sensitive file system), which a rename must never merge.
bool isCaseOnlyRename(const QByteArray& from, const QByteArray& to) {
    const QByteArray folder = parentOf(from);
    const QByteArray oldName = lastNameOf(from);
    const QByteArray newName = lastNameOf(to);
    if (folder != parentOf(to) || oldName == newName ||
        hostNameToWindows(oldName).compare(hostNameToWindows(newName), Qt::CaseInsensitive) != 0)
        return false;
    struct stat a, b;
    if (::lstat(from.constData(), &a) != 0 || ::lstat(to.constData(), &b) != 0 ||
        a.st_dev != b.st_dev || a.st_ino != b.st_ino)
        return false;
    QList<QByteArray> names;
    return listDirectory(folder, names) == 0 && names.contains(oldName) && !names.contains(newName);
}

// Such a file system may take a direct rename for a no-op; a temporary name in between
// makes the new spelling stick. Should the second step fail, the entry gets its old name back.
int renameCaseOnly(const QByteArray& from, const QByteArray& to) {
    QByteArray temporary;
    if (const int error = makeTemporarySibling(
            from, [&](const QByteArray& name) { return renameNoReplace(from, name); }, temporary))
        return error;
    const int error = renameNoReplace(temporary, to);
    if (error != 0)
        renameNoReplace(temporary, from);
    return error;
}

} // namespace

bool isUnchanged(const EntrySnapshot& expected, const EntrySnapshot& now) {
    if (expected.type != now.type || expected.identity != now.identity)
        return false;
    return expected.type == EntryType::Directory ||
           (expected.size == now.size && expected.modified == now.modified &&
            expected.changed == now.changed);
}

int statEntry(const QByteArray& path, EntryStat& entry) {
    if (!isValidPath(path))
        return EINVAL;
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return errno;
    fillEntry(st, entry);
    return 0;
}

int statTarget(const QByteArray& path, EntryStat& entry) {
    if (!isValidPath(path))
        return EINVAL;
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return errno;
    fillEntry(st, entry);
    return 0;
}

int listDirectory(const QByteArray& path, QList<QByteArray>& names) {
    if (!isValidPath(path))
        return EINVAL;
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return errno;
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
            names.append(QByteArray(e->d_name));
    }
    const int error = errno;
    ::closedir(dir);
    return error;
}

int listDirectoryStat(const QByteArray& path, QList<DirEntry>& entries) {
    if (!isValidPath(path))
        return EINVAL;
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return errno;
    const int fd = ::dirfd(dir);
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (qstrcmp(e->d_name, ".") == 0 || qstrcmp(e->d_name, "..") == 0)
            continue;
        struct stat st;
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        DirEntry entry{QByteArray(e->d_name), {}};
        fillEntry(st, entry.stat);
        entries.append(std::move(entry));
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    return error;
}

bool isSameOrInside(const QByteArray& dir, const FileIdentity& ancestor) {
    if (!isValidPath(dir))
        return false;
    Fd fd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    while (fd.valid()) {
        struct stat st;
        if (::fstat(fd.get(), &st) != 0)
            return false;
        if (FileIdentity{quint64(st.st_dev), quint64(st.st_ino)} == ancestor)
            return true;
        Fd parent(::openat(fd.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat up;
        if (!parent.valid() || ::fstat(parent.get(), &up) != 0)
            return false;
        if (up.st_dev == st.st_dev && up.st_ino == st.st_ino)
            return false; // the root is its own parent
        fd.reset(::dup(parent.get()));
    }
    return false;
}

int renameNoReplace(const QByteArray& from, const QByteArray& to) {
    if (!namesEntry(from) || !namesEntry(to))
        return EINVAL;
    int error = inject(FaultPoint::Rename, to);
    if (error == 0) {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) ==
            0)
            return 0;
        error = errno;
    }
    // EINVAL: the file system has no RENAME_NOREPLACE; ENOSYS and EPERM: a kernel or a
    // security filter that does not know renameat2.
    if (error == EINVAL || error == ENOSYS || error == EPERM)
        error = renameByLink(from, to);
    if (error == EEXIST && isCaseOnlyRename(from, to))
        return renameCaseOnly(from, to);
    return error;
}

int renameReplace(const QByteArray& from, const QByteArray& to, const EntrySnapshot& replaces) {
    if (!namesEntry(from) || !namesEntry(to))
        return EINVAL;
    return replaceChecked(from, to, replaces);
}

int makeDirectory(const QByteArray& path, EntrySnapshot* snapshot, quint32 mode) {
    if (!namesEntry(path))
        return EINVAL;
    if (::mkdir(path.constData(), mode_t(mode)) != 0)
        return errno;
    return snapshot ? lstatSnapshot(path, *snapshot) : 0;
}

int makeSymlink(const QByteArray& target, const QByteArray& path) {
    if (!namesEntry(path) || target.isEmpty() || target.contains('\0'))
        return EINVAL;
    return ::symlink(target.constData(), path.constData()) == 0 ? 0 : errno;
}

int readSymlink(const QByteArray& path, QByteArray& target) {
    if (path.isEmpty() || path.contains('\0'))
        return EINVAL;
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlink(path.constData(), buffer.data(), size_t(buffer.size()));
    if (n < 0)
        return errno;
    if (n >= buffer.size())
        return ENAMETOOLONG;
    buffer.truncate(n);
    target = buffer;
    return 0;
}

int removeEntry(const QByteArray& path, const EntrySnapshot& expected) {
    if (!namesEntry(path))
        return EINVAL;
    if (const int injected = inject(FaultPoint::Remove, path))
        return injected;
    EntrySnapshot now;
    if (const int error = lstatSnapshot(path, now))
        return error;
    if (!isUnchanged(expected, now))
        return ESTALE;
    if (now.type != EntryType::Directory)
        return ::unlink(path.constData()) == 0 ? 0 : errno;
    if (::rmdir(path.constData()) == 0)
        return 0;
    return errno == EEXIST ? ENOTEMPTY : errno;
}

int readThrough(const QByteArray& path) {
    Fd fd;
    struct stat st;
    if (const int error = openSource(path, fd, st))
        return error;
    const auto buffer = std::make_unique<char[]>(kBufferSize);
    for (;;) {
        if (const int injected = inject(FaultPoint::ReadData, path))
            return injected;
        const ssize_t n = ::read(fd.get(), buffer.get(), kBufferSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
    }
}

int copyFile(const QByteArray& from, const QByteArray& to, Placement placement,
             const CopyProgress& progress, CopyRecord* record, const EntrySnapshot* replaces) {
    const bool replacing = placement == Placement::Replace;
    if (!isValidPath(from) || !namesEntry(to) || (replacing && !replaces))
        return EINVAL;
    Fd source;
    struct stat st;
    if (const int error = openSource(from, source, st))
        return error;
    PendingFile target;
    // A new file is made with its final permissions where the creation mask leaves them
    // whole, as cp makes it, which saves a call per file; a replacement stays private until
    // it takes the old file's place.
    const bool createdWithMode = !replacing && createdWithCopiedMode(st);
    if (const int error = replacing ? target.create(to)
                                    : target.createNew(to, createdWithMode ? copiedMode(st.st_mode)
                                                                           : mode_t(0600)))
        return error;
    qint64 copied = 0;
    if (const int error = copyData(from, source.get(), target.fd(), st.st_size, progress, copied))
        return error;
    if (const int error = copyAttributes(source.get(), target.fd(), st, createdWithMode))
        return error;
    // One look after the attributes both checks the size written and gives the copy's
    // version; only a replacement, whose rename changes it, looks again after placing.
    struct stat written;
    if (::fstat(target.fd(), &written) != 0)
        return errno;
    if (written.st_size != copied)
        return EIO;
    if (replacing) {
        if (const int error = target.flush(to))
            return error;
    }
    if (const int error = target.place(to, replacing ? replaces : nullptr))
        return error;
    if (record) {
        // The source as it was opened: a change while or after it was read makes a move
        // keep it.
        record->source = snapshotOf(st);
        if (replacing && ::fstat(target.fd(), &written) != 0)
            return 0;
        record->target = snapshotOf(written);
    }
    return 0;
}

namespace {

// The lstat of a special entry to copy, checked for its kind: 0, or the errno value.
int statSpecialSource(const QByteArray& from, const QByteArray& to, bool (*isKind)(mode_t),
                      struct stat* st) {
    if (!namesEntry(from) || !namesEntry(to))
        return EINVAL;
    if (::lstat(from.constData(), st) != 0)
        return errno;
    return isKind(st->st_mode) ? 0 : EINVAL;
}

} // namespace

int copySymlink(const QByteArray& from, const QByteArray& to, CopyRecord* record,
                const EntrySnapshot* replaces) {
    struct stat st;
    if (const int error = statSpecialSource(
            from, to, [](mode_t m) -> bool { return S_ISLNK(m); }, &st))
        return error;
    QByteArray text(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlink(from.constData(), text.data(), size_t(text.size()));
    if (n < 0)
        return errno;
    text.truncate(n);
    if (record)
        record->source = snapshotOf(st);
    return placeMadeEntry(
        to, replaces,
        [&](const QByteArray& path) {
            if (::symlink(text.constData(), path.constData()) != 0)
                return errno;
            const timespec times[2] = {st.st_atim, st.st_mtim};
            (void)::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW);
            return 0;
        },
        record);
}

int copyFifo(const QByteArray& from, const QByteArray& to, CopyRecord* record,
             const EntrySnapshot* replaces) {
    struct stat st;
    if (const int error = statSpecialSource(
            from, to, [](mode_t m) -> bool { return S_ISFIFO(m); }, &st))
        return error;
    if (record)
        record->source = snapshotOf(st);
    return placeMadeEntry(
        to, replaces,
        [&](const QByteArray& path) {
            if (::mkfifo(path.constData(), copiedMode(st.st_mode) & 0777) != 0)
                return errno;
            const timespec times[2] = {st.st_atim, st.st_mtim};
            (void)::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW);
            return 0;
        },
        record);
}

int copyDirectoryAttributes(const QByteArray& from, const QByteArray& to) {
    if (!isValidPath(from) || !isValidPath(to))
        return EINVAL;
    Fd source(::open(from.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    Fd target(::open(to.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!source.valid() || !target.valid())
        return errno;
    struct stat st;
    if (::fstat(source.get(), &st) != 0)
        return errno;
    return copyAttributes(source.get(), target.get(), st);
}

int removeTree(const QByteArray& path, const RemoveProgress& progress, QByteArray* failedPath,
               const EntrySnapshot* expected) {
    if (!namesEntry(path))
        return EINVAL;
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return errno;
    const QByteArray parent = parentOf(path);
    Fd parentFd(::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat parentStat;
    if (!parentFd.valid() || ::fstat(parentFd.get(), &parentStat) != 0)
        return errno;
    // The device of the folder that holds path: a mount point named directly is refused
    // like one met below it.
    RemoveContext ctx{parentStat.st_dev, progress, failedPath, expected};
    return removeAt(parentFd.get(), lastNameOf(path), path, ctx);
}

int writeNewFile(const QByteArray& path, const QByteArray& contents, quint32 mode,
                 EntrySnapshot* snapshot) {
    if (!namesEntry(path))
        return EINVAL;
    Fd fd(::open(path.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                 mode_t(mode)));
    if (!fd.valid())
        return errno;
    struct stat written;
    for (qsizetype done = 0; done < contents.size();) {
        const ssize_t n =
            ::write(fd.get(), contents.constData() + done, size_t(contents.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            if (::fstat(fd.get(), &written) == 0)
                removeEntry(path, snapshotOf(written));
            return error;
        }
        done += n;
    }
    if (snapshot) {
        if (::fstat(fd.get(), &written) != 0)
            return errno;
        *snapshot = snapshotOf(written);
    }
    return 0;
}

int syncFileSystem(const QByteArray& path) {
    if (!isValidPath(path))
        return EINVAL;
    Fd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return errno;
    return ::syncfs(fd.get()) == 0 ? 0 : errno;
}

quint32 currentUserId() {
    return ::getuid();
}

int setMode(const QByteArray& path, quint32 mode) {
    if (!isValidPath(path))
        return EINVAL;
    return ::chmod(path.constData(), mode_t(mode)) == 0 ? 0 : errno;
}

QByteArray mountRootOf(const QByteArray& path) {
    if (!isValidPath(path))
        return {};
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr),
                                                     &std::free);
    if (!real)
        return {};
    QByteArray current(real.get());
    struct stat st;
    if (::stat(current.constData(), &st) != 0)
        return {};
    while (current != "/") {
        const QByteArray parent = parentOf(current);
        struct stat up;
        if (::stat(parent.constData(), &up) != 0 || up.st_dev != st.st_dev)
            break;
        current = parent;
    }
    return current;
}

void setFaultInjector(FaultInjector injector) {
    const bool set = bool(injector);
    injectorSlot() = std::move(injector);
    gInjectorSet.store(set, std::memory_order_release);
}

int injectedFault(FaultPoint point, const QByteArray& path) {
    return inject(point, path);
}

} // namespace platform::fsops
