#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace platform {
class RandomAccessFile;
}

// The part of an open file the hex viewer keeps in memory: a window of 65536 bytes that
// starts 32768 bytes before the first byte asked for (not before 0), so scrolling either
// way stays inside it for a while; asking for bytes outside it reads it anew. Bytes the
// read could not deliver (a failed read, a file shrunk since it was opened) are reported
// as missing, never as zeros.
class THexFileWindow {
public:
    static constexpr qint64 kWindowSize = 65536;
    static constexpr qint64 kLeadBytes = 32768;

    // file stays owned by the caller and must outlive its use here; nullptr = nothing open.
    explicit THexFileWindow(const platform::RandomAccessFile* file = nullptr);

    void SetFile(const platform::RandomAccessFile* file);
    // Forgets the window, so the next request reads the file again.
    void Invalidate();

    // The bytes offset .. offset + count - 1 (count at most kLeadBytes): points *data at
    // them and returns how many of them, from the first on, could be read.
    int Fetch(qint64 offset, int count, const uchar** data);

    qint64 WindowStart() const { return FStart; }
    // How often the file has been read (for the viewer's users and tests).
    int ReadCount() const { return FReadCount; }

private:
    bool Covers(qint64 offset, int count) const;
    void Load(qint64 firstNeeded);

    const platform::RandomAccessFile* FFile;
    QByteArray FBuffer;
    qint64 FStart = -1; // -1: nothing loaded
    qint64 FValid = 0;  // bytes read into the window
    int FReadCount = 0;
};
