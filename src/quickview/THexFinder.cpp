#include "quickview/THexFinder.h"

#include "platform/RandomAccessFile.h"

#include <QByteArrayMatcher>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

void foldBytes(char* data, qint64 length, const uchar* fold) {
    auto* bytes = reinterpret_cast<uchar*>(data);
    for (qint64 i = 0; i < length; ++i)
        bytes[i] = fold[bytes[i]];
}

// Finds a needle in raw bytes. Exact: memchr for one byte, else Qt's Boyer-Moore matcher.
// Ignoring case: Horspool over the raw bytes with the shift of each raw byte taken from its
// folded value, so the buffer is never folded as a whole and long patterns skip most bytes.
class TNeedleMatcher {
public:
    TNeedleMatcher(const QByteArray& needle, const uchar* fold)
        : FNeedle(needle), FFold(fold), FMatcher(needle) {
        if (!fold)
            return;
        const qint64 m = needle.size();
        std::array<qint64, 256> shift;
        shift.fill(m);
        for (qint64 i = 0; i + 1 < m; ++i)
            shift[uchar(needle[i])] = m - 1 - i;
        for (int b = 0; b < 256; ++b)
            FRawShift[b] = shift[fold[b]];
    }

    // The first match in data[0, length), or -1.
    qint64 IndexIn(const char* data, qint64 length) const {
        if (FFold)
            return FoldedIndexIn(reinterpret_cast<const uchar*>(data), length);
        if (FNeedle.size() == 1) {
            const void* hit = std::memchr(data, FNeedle[0], size_t(length));
            return hit ? static_cast<const char*>(hit) - data : -1;
        }
        return FMatcher.indexIn(data, length, 0);
    }

private:
    qint64 FoldedIndexIn(const uchar* data, qint64 length) const {
        const qint64 m = FNeedle.size();
        const auto* needle = reinterpret_cast<const uchar*>(FNeedle.constData());
        for (qint64 i = 0; i + m <= length; i += FRawShift[data[i + m - 1]]) {
            if (FFold[data[i + m - 1]] != needle[m - 1])
                continue;
            qint64 j = 0;
            while (j + 1 < m && FFold[data[i + j]] == needle[j])
                ++j;
            if (j + 1 == m)
                return i;
        }
        return -1;
    }

    QByteArray FNeedle; // folded when FFold is set
    const uchar* FFold;
    QByteArrayMatcher FMatcher;
    std::array<qint64, 256> FRawShift{};
};

// The first match starting at start or later and ending before limit; chunks overlap by the
// needle's length less one, so a match across a border is seen whole.
qint64 scan(const platform::RandomAccessFile& file, qint64 chunk, const TNeedleMatcher& matcher,
            qint64 needleSize, qint64 start, qint64 limit) {
    const qint64 overlap = needleSize - 1;
    QByteArray buffer(chunk + overlap, Qt::Uninitialized);
    for (qint64 pos = start; pos + needleSize <= limit; pos += chunk) {
        const qint64 want = std::min(chunk + overlap, limit - pos);
        const qint64 got = file.read(pos, buffer.data(), want);
        if (got < needleSize)
            return -1;
        const qint64 hit = matcher.IndexIn(buffer.constData(), got);
        if (hit >= 0)
            return pos + hit;
        if (got < want)
            return -1;
    }
    return -1;
}

} // namespace

THexFinder::THexFinder(const platform::RandomAccessFile& file, qint64 dataSize)
    : FFile(file), FDataSize(dataSize) {}

void THexFinder::SetChunkSize(qint64 bytes) {
    FChunk = std::max<qint64>(1, bytes);
}

qint64 THexFinder::Find(const QByteArray& pattern, bool translate, TTranslationType translation,
                        bool ignoreCase, qint64 end, qint64 start) const {
    end = std::min(end, FDataSize - 1);
    if (pattern.isEmpty() || start < 0 || start + pattern.size() - 1 > end)
        return -1;
    QByteArray needle = pattern;
    if (translate && !HexAnsiToFileCode(translation, pattern, &needle))
        return -1;
    if (!ignoreCase)
        return scan(FFile, FChunk, TNeedleMatcher(needle, nullptr), needle.size(), start, end + 1);
    const auto fold = HexCaseFoldTable(translate ? translation : ttAnsi);
    foldBytes(needle.data(), needle.size(), fold.data());
    return scan(FFile, FChunk, TNeedleMatcher(needle, fold.data()), needle.size(), start, end + 1);
}
