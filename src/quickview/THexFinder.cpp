#include "quickview/THexFinder.h"

#include "platform/RandomAccessFile.h"

#include <QByteArrayMatcher>

#include <algorithm>
#include <cstring>

namespace {

void foldBytes(char* data, qint64 length, const uchar* fold) {
    auto* bytes = reinterpret_cast<uchar*>(data);
    for (qint64 i = 0; i < length; ++i)
        bytes[i] = fold[bytes[i]];
}

// The first match of needle in data[0, length), or -1; one byte goes through memchr.
qint64 indexIn(const QByteArrayMatcher& matcher, const QByteArray& needle, const char* data,
               qint64 length) {
    if (needle.size() == 1) {
        const void* hit = std::memchr(data, needle[0], size_t(length));
        return hit ? static_cast<const char*>(hit) - data : -1;
    }
    return matcher.indexIn(data, length, 0);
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
        return Scan(needle, nullptr, start, end + 1);
    const auto fold = HexCaseFoldTable(translate ? translation : ttAnsi);
    foldBytes(needle.data(), needle.size(), fold.data());
    return Scan(needle, fold.data(), start, end + 1);
}

qint64 THexFinder::Scan(const QByteArray& needle, const uchar* fold, qint64 start,
                        qint64 limit) const {
    const qint64 overlap = needle.size() - 1;
    const QByteArrayMatcher matcher(needle);
    QByteArray buffer(FChunk + overlap, Qt::Uninitialized);
    for (qint64 pos = start; pos + needle.size() <= limit; pos += FChunk) {
        const qint64 want = std::min(FChunk + overlap, limit - pos);
        const qint64 got = FFile.read(pos, buffer.data(), want);
        if (got < needle.size())
            return -1;
        if (fold)
            foldBytes(buffer.data(), got, fold);
        const qint64 hit = indexIn(matcher, needle, buffer.constData(), got);
        if (hit >= 0)
            return pos + hit;
        if (got < want)
            return -1;
    }
    return -1;
}
