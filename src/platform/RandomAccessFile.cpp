/*
 * Opens a regular file read-only and reads it at explicit offsets with pread, never moving a file
 * position. open opens without blocking, then checks the type with fstat and closes anything that
 * is not a regular file. Failures leave errno in FError, which is mutable so that const reads can
 * set it. Moves hand over the descriptor and leave -1 in the source, so only one object ever
 * closes it.
 */
#include "platform/RandomAccessFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// O_NONBLOCK keeps open() from waiting for a writer on a FIFO; the type is checked
// before anything is read.
int openForReading(const QByteArray& hostPath, int* err) {
    const int fd = ::open(hostPath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        *err = errno;
    return fd;
}

} // namespace

RandomAccessFile::~RandomAccessFile() {
    close();
}

// The moved-from object gets fd -1 and size 0, so its destructor closes nothing.
RandomAccessFile::RandomAccessFile(RandomAccessFile&& other) noexcept
    : FFd(std::exchange(other.FFd, -1)), FSize(std::exchange(other.FSize, 0)),
      FError(other.FError) {}

RandomAccessFile& RandomAccessFile::operator=(RandomAccessFile&& other) noexcept {
    if (this != &other) {
        close();
        FFd = std::exchange(other.FFd, -1);
        FSize = std::exchange(other.FSize, 0);
        FError = other.FError;
    }
    return *this;
}

bool RandomAccessFile::open(const QByteArray& hostPath) {
    close();
    FError = 0;
    const int fd = openForReading(hostPath, &FError);
    if (fd < 0)
        return false;
    struct stat st;
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        // errno from fstat is taken before ::close, which could overwrite it: a folder gives
        // EISDIR, a FIFO or device gives EACCES.
        FError = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        ::close(fd);
        return false;
    }
    FFd = fd;
    FSize = qint64(st.st_size);
    return true;
}

void RandomAccessFile::close() {
    if (FFd >= 0)
        ::close(FFd);
    FFd = -1;
    FSize = 0;
}

qint64 RandomAccessFile::currentSize() const {
    struct stat st;
    if (FFd < 0 || ::fstat(FFd, &st) != 0) {
        FError = FFd < 0 ? EBADF : errno;
        return -1;
    }
    return qint64(st.st_size);
}

qint64 RandomAccessFile::read(qint64 offset, char* buffer, qint64 length) const {
    if (FFd < 0) {
        FError = EBADF;
        return -1;
    }
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = ::pread(FFd, buffer + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            FError = errno;
            // A failure after some bytes returns the partial count, not -1: 1000 of 4096 read,
            // then an error, returns 1000.
            return done > 0 ? done : -1;
        }
        // Zero means end of file, so the count returned falls short of length.
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

} // namespace platform
