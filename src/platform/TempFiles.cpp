#include "platform/TempFiles.h"

#include "platform/AtomicWrite.h"
#include "platform/Win32Error.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// What a written file was when the write ended: it is replaced or deleted only while it
// still is that.
struct WrittenIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    friend bool operator==(const WrittenIdentity&, const WrittenIdentity&) = default;
};

struct TempState {
    QMutex mutex;
    QByteArray directory;
    QList<QByteArray> created;
    // Device and inode of each created file, so that a rewrite reaches only that file.
    QHash<QByteArray, std::pair<dev_t, ino_t>> identities;
    QHash<QByteArray, WrittenIdentity> written;
};

TempState& state() {
    static TempState instance;
    return instance;
}

bool isExistingDirectory(const QByteArray& path) {
    struct stat st;
    return !path.isEmpty() && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Where the directory goes: the runtime directory is private and in memory already,
// so it comes first; a variable naming a relative or missing folder is passed over.
QByteArray chooseBase() {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const QByteArray value = qgetenv(name);
        if (value.startsWith('/') && isExistingDirectory(value))
            return value;
    }
    return QByteArrayLiteral("/tmp");
}

// True when path is a real directory (not a link) owned by us with mode exactly 0700;
// otherwise errno says why.
bool isPrivateDirectory(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    const bool statted = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!statted)
        return false;
    if (st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700) {
        errno = EACCES;
        return false;
    }
    return true;
}

// mkdir applies the umask; the directory must end up exactly 0700 whatever it is.
bool makePrivateDirectory(const QByteArray& path) {
    if (::mkdir(path.constData(), 0700) != 0)
        return false;
    return ::chmod(path.constData(), 0700) == 0 && isPrivateDirectory(path);
}

QByteArray createDirectory() {
    const QByteArray base = chooseBase();
    const QByteArray name =
        base + "/norvane-" + QByteArray::number(::geteuid()) + '-' + QByteArray::number(::getpid());
    if (makePrivateDirectory(name) || (errno == EEXIST && isPrivateDirectory(name)))
        return name;
    // Someone else holds the name (or it is a link): take a fresh one of our own.
    QByteArray pattern = name + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    return pattern;
}

// The directory, made when needed. Caller holds the mutex.
QByteArray ensureDirectory(TempState& s) {
    if (!s.directory.isEmpty() && isPrivateDirectory(s.directory))
        return s.directory;
    s.directory = createDirectory();
    if (s.directory.isEmpty())
        setLastErrorFromErrno(errno);
    return s.directory;
}

QByteArray safeNamePart(const QString& text) {
    QByteArray part = text.toUtf8();
    part.replace('/', '_');
    part.replace('\0', '_');
    return part;
}

QByteArray uniqueName(const QByteArray& prefix, const QByteArray& extension) {
    const quint32 random = QRandomGenerator::system()->generate();
    QByteArray name = prefix + QByteArray::number(random, 16).rightJustified(8, '0');
    if (!extension.isEmpty())
        name += '.' + extension;
    return name;
}

// Creates path exclusively and records it as ours. Caller holds the mutex.
bool createExclusive(TempState& s, const QByteArray& path) {
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) == 0)
        s.identities.insert(path, {st.st_dev, st.st_ino});
    ::close(fd);
    s.created.append(path);
    return true;
}

WrittenIdentity identityOf(const struct stat& st) {
    return {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// A written file that is no longer what was written (changed, or another file under its
// name) is not ours any more. errno is EEXIST then; a file already gone counts as unchanged.
bool isUnchangedWritten(const TempState& s, const QByteArray& path) {
    const auto it = s.written.constFind(path);
    if (it == s.written.cend())
        return true;
    struct stat st;
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT;
    if (S_ISREG(st.st_mode) && identityOf(st) == *it)
        return true;
    errno = EEXIST;
    return false;
}

// Unlinks a created file, checking a written one's identity just before. Caller holds the
// mutex; a changed file is forgotten, never unlinked.
bool unlinkCreated(TempState& s, const QByteArray& path) {
    if (!isUnchangedWritten(s, path)) {
        s.created.removeAll(path);
        s.written.remove(path);
        errno = EEXIST;
        return false;
    }
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        return false;
    s.written.remove(path);
    return true;
}

// Creates path exclusively, writes bytes and records the result as ours. Caller holds the
// mutex. On failure nothing is left and errno says why.
bool createWritten(TempState& s, const QByteArray& path, const QByteArray& bytes) {
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat st;
    const bool ok = writeAll(fd, bytes) == 0 && ::fstat(fd, &st) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(path.constData());
        errno = err == 0 ? EIO : err;
        return false;
    }
    s.created.append(path);
    s.written.insert(path, identityOf(st));
    return true;
}

} // namespace

QByteArray tempDirectory() {
    TempState& s = state();
    QMutexLocker lock(&s.mutex);
    return ensureDirectory(s);
}

QByteArray createTempFile(const QString& prefix, const QString& extension) {
    TempState& s = state();
    QMutexLocker lock(&s.mutex);
    const QByteArray directory = ensureDirectory(s);
    if (directory.isEmpty())
        return {};
    const QByteArray namePrefix = safeNamePart(prefix);
    const QByteArray nameExtension = safeNamePart(extension).mid(extension.startsWith(u'.'));
    // A clash with an existing name only costs another try; anything else is an error.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray path = directory + '/' + uniqueName(namePrefix, nameExtension);
        if (createExclusive(s, path))
            return path;
        if (errno != EEXIST) {
            setLastErrorFromErrno(errno);
            return {};
        }
    }
    setLastError(ERROR_FILE_EXISTS);
    return {};
}

QByteArray createNamedTempFile(const QString& name) {
    TempState& s = state();
    QMutexLocker lock(&s.mutex);
    const QByteArray directory = ensureDirectory(s);
    if (directory.isEmpty())
        return {};
    const QByteArray path = directory + '/' + safeNamePart(name);
    if (createExclusive(s, path))
        return path;
    setLastErrorFromErrno(errno);
    return {};
}

QByteArray writeNamedTempFile(const QString& name, const QByteArray& bytes) {
    TempState& s = state();
    QMutexLocker lock(&s.mutex);
    const QByteArray directory = ensureDirectory(s);
    if (directory.isEmpty())
        return {};
    const QByteArray path = directory + '/' + safeNamePart(name);
    if (s.written.contains(path)) {
        if (!unlinkCreated(s, path)) {
            setLastErrorFromErrno(errno);
            return {};
        }
        s.created.removeAll(path);
    }
    if (createWritten(s, path, bytes))
        return path;
    setLastErrorFromErrno(errno);
    return {};
}

bool removeTempFile(const QByteArray& hostPath) {
    TempState& s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.created.contains(hostPath))
        return false;
    if (!unlinkCreated(s, hostPath)) {
        setLastErrorFromErrno(errno);
        return false;
    }
    s.created.removeAll(hostPath);
    s.identities.remove(hostPath);
    return true;
}

bool rewriteTempFile(const QByteArray& hostPath, const QByteArray& bytes) {
    TempState& s = state();
    QMutexLocker lock(&s.mutex);
    const auto identity = s.identities.constFind(hostPath);
    if (!s.created.contains(hostPath) || identity == s.identities.cend()) {
        setLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // O_NONBLOCK: a FIFO put in its place must not hang the open; the identity check
    // below refuses it.
    const int fd = ::open(hostPath.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        setLastErrorFromErrno(errno);
        return false;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == identity->first &&
              st.st_ino == identity->second;
    if (!ok)
        errno = EACCES;
    ok = ok && ::ftruncate(fd, 0) == 0 && writeAll(fd, bytes) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok)
        setLastErrorFromErrno(err);
    return ok;
}

bool removeCreatedTempFiles() {
    TempState& s = state();
    QMutexLocker lock(&s.mutex);
    QList<QByteArray> left;
    const QList<QByteArray> created = s.created;
    for (const QByteArray& path : created) {
        if (!unlinkCreated(s, path)) {
            const int err = errno;
            setLastErrorFromErrno(err);
            if (err != EEXIST) // a changed file is not ours any more
                left.append(path);
        }
    }
    s.created = left;
    s.identities.removeIf([&left](const auto& entry) { return !left.contains(entry.key()); });
    // rmdir fails on a directory that still holds something; it stays then.
    if (!s.directory.isEmpty() && ::rmdir(s.directory.constData()) == 0)
        s.directory.clear();
    return left.isEmpty();
}

} // namespace platform
