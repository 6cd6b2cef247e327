#include "platform/AtomicWrite.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Opens a new sibling of hostPath that nobody else can have made: O_EXCL on a random name,
// never through a link.
int createSibling(const QByteArray& hostPath, mode_t mode, QByteArray* siblingPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *siblingPath = hostPath + ".~" +
                       QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
        const int fd = ::open(siblingPath->constData(),
                              O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Closes the written sibling and renames it over hostPath; after a failure of this or of an
// earlier step (error) the sibling is removed and hostPath is untouched.
int placeSibling(int fd, int error, const QByteArray& sibling, const QByteArray& hostPath) {
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(sibling.constData(), hostPath.constData()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(sibling.constData());
    return error;
}

} // namespace

int writeFileAtomically(const QByteArray& path, const QByteArray& bytes) {
    if (path.isEmpty())
        return ENOENT;
    // A settings file kept elsewhere and linked in stays linked: its target is replaced.
    QByteArray hostPath = path;
    if (char* real = ::realpath(path.constData(), nullptr)) {
        hostPath = real;
        ::free(real);
    }
    struct stat old {};
    const bool exists = ::stat(hostPath.constData(), &old) == 0 && S_ISREG(old.st_mode);
    QByteArray sibling;
    const int fd = createSibling(hostPath, 0644, &sibling);
    if (fd < 0)
        return errno;
    int error = writeAll(fd, bytes);
    // The umask applies to a new file only; an existing one keeps exactly its bits.
    if (error == 0 && exists && ::fchmod(fd, old.st_mode & 07777) != 0)
        error = errno;
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    return placeSibling(fd, error, sibling, hostPath);
}

int writeCacheFile(const QByteArray& hostPath, const QByteArray& bytes) {
    if (hostPath.isEmpty())
        return ENOENT;
    QByteArray sibling;
    const int fd = createSibling(hostPath, 0600, &sibling);
    if (fd < 0)
        return errno;
    return placeSibling(fd, writeAll(fd, bytes), sibling, hostPath);
}

int writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        p += n;
        left -= n;
    }
    return 0;
}

} // namespace platform
