#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace platform {

// A regular file opened for reading only, shared with every other reader and writer, read
// at 64-bit offsets without a file position (pread), so files of any size are reached.
// Special files (FIFOs, devices, sockets) and folders are refused rather than opened, so
// opening never blocks. Failures keep the errno value; the caller turns it into the
// system's text (Win32Error.h).
class RandomAccessFile {
public:
    RandomAccessFile() = default;
    ~RandomAccessFile();
    RandomAccessFile(RandomAccessFile&& other) noexcept;
    RandomAccessFile& operator=(RandomAccessFile&& other) noexcept;
    RandomAccessFile(const RandomAccessFile&) = delete;
    RandomAccessFile& operator=(const RandomAccessFile&) = delete;

    // Opens hostPath, closing what was open. False with error() set when the path does not
    // exist, cannot be read, or is no regular file (EISDIR for a folder, EACCES otherwise).
    bool open(const QByteArray& hostPath);
    void close();
    bool isOpen() const { return FFd >= 0; }

    // The size the file had when it was opened.
    qint64 size() const { return FSize; }
    // The size it has now (a file can grow or shrink while it is shown); -1 on failure.
    qint64 currentSize() const;

    // Reads up to length bytes at offset into buffer and returns how many were read: fewer
    // at the end of the file, -1 with error() set when the read fails. Interrupted reads
    // are repeated.
    qint64 read(qint64 offset, char* buffer, qint64 length) const;

    // The errno value of the last failure (0 when there was none).
    int error() const { return FError; }

private:
    int FFd = -1;
    qint64 FSize = 0;
    mutable int FError = 0;
};

} // namespace platform
