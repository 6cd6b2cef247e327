#include "platform/FileSystemOps.h"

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

void fillEntry(const struct stat& st, EntryStat& entry) {
    entry.type = typeOf(st.st_mode);
    entry.identity = FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
    entry.size = S_ISREG(st.st_mode) ? qint64(st.st_size) : 0;
    entry.mode = st.st_mode & 07777;
    entry.owner = st.st_uid;
    entry.lastWrite = fileTimeFromTimespec(st.st_mtim);
}

QByteArray parentOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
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

int copyAttributes(int fromFd, int toFd, const struct stat& st) {
    if (::fchmod(toFd, copiedMode(st.st_mode)) != 0)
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
    int createNew(const QByteArray& target) {
        FFd.reset(
            ::open(target.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!FFd.valid())
            return errno;
        FTempName = target;
        FInPlace = true;
        return 0;
    }
    int create(const QByteArray& target) {
        FDir = parentOf(target);
        FFd.reset(::open(FDir.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (FFd.valid())
            return 0;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
        for (int attempt = 0; attempt < 16; ++attempt) {
            const QByteArray name = temporarySiblingName(target);
            FFd.reset(::open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                             0600));
            if (FFd.valid()) {
                FTempName = name;
                return 0;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }
    int fd() const { return FFd.get(); }

    int place(const QByteArray& target, Placement placement) {
        if (FInPlace) {
            FTempName.clear();
            return 0;
        }
        if (FTempName.isEmpty()) {
            const int error = placement == Placement::NoReplace ? linkTo(target) : linkOver(target);
            return error;
        }
        const int error = placement == Placement::NoReplace ? renameNoReplace(FTempName, target)
                                                            : renameReplace(FTempName, target);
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
    int linkOver(const QByteArray& target) {
        for (int attempt = 0; attempt < 16; ++attempt) {
            const QByteArray name = temporarySiblingName(target);
            const int error = linkTo(name);
            if (error == EEXIST)
                continue;
            if (error != 0)
                return error;
            FTempName = name;
            const int renamed = renameReplace(name, target);
            if (renamed == 0)
                FTempName.clear();
            return renamed;
        }
        return EEXIST;
    }

    // The name still holds the file we wrote, so removing it removes nothing of anybody else.
    bool isStillOurs() const {
        struct stat named, open;
        return ::lstat(FTempName.constData(), &named) == 0 && ::fstat(FFd.get(), &open) == 0 &&
               named.st_dev == open.st_dev && named.st_ino == open.st_ino;
    }

    QByteArray FDir;
    QByteArray FTempName;
    bool FInPlace = false;
    Fd FFd;
};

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
    struct stat st;
    if (::fstatat(parentFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : fail(ctx, path, errno);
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

} // namespace

int statEntry(const QByteArray& path, EntryStat& entry) {
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return errno;
    fillEntry(st, entry);
    return 0;
}

int statTarget(const QByteArray& path, EntryStat& entry) {
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return errno;
    fillEntry(st, entry);
    return 0;
}

int listDirectory(const QByteArray& path, QList<QByteArray>& names) {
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
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error == EEXIST) {
        // A file system that ignores case finds the source itself under the new spelling.
        struct stat a, b;
        if (::lstat(from.constData(), &a) == 0 && ::lstat(to.constData(), &b) == 0 &&
            a.st_dev == b.st_dev && a.st_ino == b.st_ino && from != to)
            return renameReplace(from, to);
        return EEXIST;
    }
    if (error != EINVAL)
        return error;
    // A file system without RENAME_NOREPLACE: look first, the best it allows.
    struct stat st;
    if (::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return renameReplace(from, to);
}

int renameReplace(const QByteArray& from, const QByteArray& to) {
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

int makeDirectory(const QByteArray& path) {
    return ::mkdir(path.constData(), 0777) == 0 ? 0 : errno;
}

int removeEntry(const QByteArray& path) {
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return errno;
    const int rc = S_ISDIR(st.st_mode) ? ::rmdir(path.constData()) : ::unlink(path.constData());
    return rc == 0 ? 0 : errno;
}

int copyFile(const QByteArray& from, const QByteArray& to, Placement placement,
             const CopyProgress& progress) {
    Fd source;
    struct stat st;
    if (const int error = openSource(from, source, st))
        return error;
    PendingFile target;
    if (const int error =
            placement == Placement::NoReplace ? target.createNew(to) : target.create(to))
        return error;
    qint64 copied = 0;
    if (const int error = copyData(from, source.get(), target.fd(), st.st_size, progress, copied))
        return error;
    struct stat written;
    if (::fstat(target.fd(), &written) != 0)
        return errno;
    if (written.st_size != copied)
        return EIO;
    if (const int error = copyAttributes(source.get(), target.fd(), st))
        return error;
    return target.place(to, placement);
}

int copySymlink(const QByteArray& from, const QByteArray& to) {
    QByteArray text(PATH_MAX, Qt::Uninitialized);
    const ssize_t n = ::readlink(from.constData(), text.data(), size_t(text.size()));
    if (n < 0)
        return errno;
    text.truncate(n);
    if (::symlink(text.constData(), to.constData()) != 0)
        return errno;
    struct stat st;
    if (::lstat(from.constData(), &st) == 0) {
        const timespec times[2] = {st.st_atim, st.st_mtim};
        (void)::utimensat(AT_FDCWD, to.constData(), times, AT_SYMLINK_NOFOLLOW);
    }
    return 0;
}

int copyFifo(const QByteArray& from, const QByteArray& to) {
    struct stat st;
    if (::lstat(from.constData(), &st) != 0)
        return errno;
    if (!S_ISFIFO(st.st_mode))
        return EINVAL;
    if (::mkfifo(to.constData(), copiedMode(st.st_mode) & 0777) != 0)
        return errno;
    const timespec times[2] = {st.st_atim, st.st_mtim};
    (void)::utimensat(AT_FDCWD, to.constData(), times, AT_SYMLINK_NOFOLLOW);
    return 0;
}

int copyDirectoryAttributes(const QByteArray& from, const QByteArray& to) {
    Fd source(::open(from.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    Fd target(::open(to.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!source.valid() || !target.valid())
        return errno;
    struct stat st;
    if (::fstat(source.get(), &st) != 0)
        return errno;
    return copyAttributes(source.get(), target.get(), st);
}

int removeTree(const QByteArray& path, const RemoveProgress& progress, QByteArray* failedPath) {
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
    RemoveContext ctx{parentStat.st_dev, progress, failedPath};
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    return removeAt(parentFd.get(), name, path, ctx);
}

int writeNewFile(const QByteArray& path, const QByteArray& contents, quint32 mode) {
    Fd fd(::open(path.constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC,
                 mode_t(mode)));
    if (!fd.valid())
        return errno;
    for (qsizetype done = 0; done < contents.size();) {
        const ssize_t n =
            ::write(fd.get(), contents.constData() + done, size_t(contents.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::unlink(path.constData());
            return error;
        }
        done += n;
    }
    return 0;
}

int syncFileSystem(const QByteArray& path) {
    Fd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return errno;
    return ::syncfs(fd.get()) == 0 ? 0 : errno;
}

quint32 currentUserId() {
    return ::getuid();
}

int setMode(const QByteArray& path, quint32 mode) {
    return ::chmod(path.constData(), mode_t(mode)) == 0 ? 0 : errno;
}

QByteArray mountRootOf(const QByteArray& path) {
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

} // namespace platform::fsops
