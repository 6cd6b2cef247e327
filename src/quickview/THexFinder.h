#pragma once

#include "quickview/THexTranslation.h"

#include <QByteArray>

namespace platform {
class RandomAccessFile;
}

// The hex viewer's search for bytes: forward through the open file, read in large chunks
// that overlap by the pattern's length less one, so a match across a chunk border is found.
class THexFinder {
public:
    static constexpr qint64 kDefaultChunk = 4 * 1024 * 1024;

    // file stays owned by the caller; dataSize is the size the viewer shows.
    THexFinder(const platform::RandomAccessFile& file, qint64 dataSize);

    // Chunk size of the reads (at least 1); the default suits files of any size.
    void SetChunkSize(qint64 bytes);

    // The index of the first byte of the first match that lies wholly within start .. end
    // (end is the index of the last byte that may belong to it; beyond the data it is the
    // last index), or -1. An empty pattern or one that does not fit gives -1 at once.
    // pattern is ANSI; with translate it is first turned into the file's code translation
    // (a pattern with a character that code lacks cannot occur: -1). With ignoreCase the
    // bytes compare by their lower case in that code (ANSI without translate), so a
    // translated search ignores the case of the characters the user sees. A read failure
    // ends the search as not found.
    qint64 Find(const QByteArray& pattern, bool translate, TTranslationType translation,
                bool ignoreCase, qint64 end, qint64 start) const;

private:
    const platform::RandomAccessFile& FFile;
    qint64 FDataSize;
    qint64 FChunk = kDefaultChunk;
};
