/*
 * Reads an animated cursor file held in memory and steps through its frames. Load copies the data
 * and walks the RIFF chunks once. It records the header's frame and step counts, the rate and
 * sequence lists, the title and artist, and where each frame's icon chunk lies; any failure goes
 * through Fail, which clears the frames. Frames stay undecoded until ShowFrame cuts one out and
 * hands its first image to TIconImage. A caller times Tick with TimerInterval, and Tick reports
 * when the shown frame changed.
 */
#include "quickview/images/TOxAniCursor.h"

#include "platform/Codepage.h"
#include "quickview/images/PictureBytes.h"
#include "quickview/images/TIconImage.h"

#include <cstring>

namespace {

constexpr qint64 kAniHeaderSize = 36;
constexpr qsizetype kIconDirSize = 6;
constexpr qsizetype kIconEntrySize = 16;

bool idIs(QByteArrayView data, qsizetype pos, const char* id) {
    // fits guards the four bytes, so an id near the end reads nothing outside the data.
    return fits(data, pos, 4) && std::memcmp(data.data() + pos, id, 4) == 0;
}

// A text chunk's text: up to its first zero byte, UTF-8 or else CP1252.
QString chunkText(QByteArrayView data, qsizetype pos, qint64 size) {
    // Callers have already checked that pos and size lie inside the data.
    QByteArray bytes = data.sliced(pos, size).toByteArray();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return platform::decodeUtf8OrCp1252(bytes);
}

} // namespace

bool TOxAniCursor::Fail() {
    FError = QStringLiteral("Ungültiges Grafikformat (*.ANI, *.CUR)");
    FFrames.clear();
    return false;
}

bool TOxAniCursor::Load(QByteArrayView data) {
    *this = TOxAniCursor();
    FData = data.toByteArray();
    if (!idIs(FData, 0, "RIFF") || !idIs(FData, 8, "ACON") || le32At(FData, 4) > FData.size())
        return Fail();
    // Chunks end at 8 plus the RIFF size, capped at the data's length: with 100 bytes and a size
    // of 96, chunks are read up to byte 100.
    if (!ParseChunks(qMin<qint64>(FData.size(), 8 + qint64(le32At(FData, 4)))))
        return false;
    // Only the first frame is decoded here. Its decoding error lands in FFrameError while Load
    // still returns true, and with no frames ShowFrame does nothing.
    ShowFrame(0);
    return true;
}

bool TOxAniCursor::ParseChunks(qsizetype end) {
    qsizetype pos = 12;
    // Chunks start at 12, after "RIFF", the size and "ACON". A tail too short for a chunk header
    // is ignored.
    while (pos + 8 <= end) {
        char id[4];
        std::memcpy(id, FData.constData() + pos, 4);
        const qint64 size = le32At(FData, pos + 4);
        // The size is compared with the room left, so pos + 8 + size never passes end.
        if (size > end - pos - 8 || !ParseChunk(id, pos + 8, size))
            return Fail();
        pos += 8 + size;
    }
    return true;
}

bool TOxAniCursor::ParseChunk(const char* id, qsizetype pos, qint64 size) {
    if (std::memcmp(id, "anih", 4) == 0)
        return ReadHeader(pos, size);
    if (std::memcmp(id, "rate", 4) == 0)
        return ReadList(FRates, pos, size);
    if (std::memcmp(id, "seq ", 4) == 0) {
        FHasSequence = true;
        return ReadList(FSequence, pos, size);
    }
    if (std::memcmp(id, "LIST", 4) == 0)
        return FHeaderSeen ? ReadFrames(pos, size) : ReadInfo(pos, size);
    // Unknown chunks are passed over.
    return true;
}

bool TOxAniCursor::ReadHeader(qsizetype pos, qint64 size) {
    // The header must be exactly 36 bytes.
    if (size != kAniHeaderSize)
        return false;
    // The frame count is at offset 4, the step count at 8 and the default rate at 28.
    FFrameTotal = le32At(FData, pos + 4);
    FSteps = le32At(FData, pos + 8);
    FDefaultRate = le32At(FData, pos + 28);
    FHeaderSeen = true;
    return true;
}

bool TOxAniCursor::ReadList(QList<quint32>& list, qsizetype pos, qint64 size) {
    // A list whose entry count differs from the header's steps fails the whole file.
    if (size / 4 != FSteps)
        return false;
    list.clear();
    for (qint64 i = 0; i < size / 4; ++i)
        list.append(le32At(FData, pos + i * 4));
    return true;
}

// The frames' list: "fram", then one "icon" chunk per frame of the header, inside the list.
bool TOxAniCursor::ReadFrames(qsizetype pos, qint64 size) {
    const qsizetype end = pos + size;
    if (size < 4 || !idIs(FData, pos, "fram"))
        return false;
    pos += 4;
    FFrames.clear();
    // Exactly FFrameTotal icon chunks must follow, and bytes after them are ignored.
    for (quint32 frame = 0; frame < FFrameTotal; ++frame) {
        if (end - pos < 8 || !idIs(FData, pos, "icon"))
            return false;
        const qint64 chunk = le32At(FData, pos + 4);
        if (chunk > end - pos - 8)
            return false;
        // This is the offset of the icon chunk's size field, which ShowFrame reads back.
        FFrames.append(pos + 4);
        // A chunk of at least 8 bytes holds both bytes read below.
        if (frame == 0 && chunk >= kIconDirSize + 2) {
            // The first directory entry's first two bytes, at 6 and 7 inside the icon data, give
            // width and height, and zero stands for 256.
            FWidth = byteAt(FData, pos + 8 + 6) ? byteAt(FData, pos + 8 + 6) : 256;
            FHeight = byteAt(FData, pos + 8 + 7) ? byteAt(FData, pos + 8 + 7) : 256;
        }
        pos += 8 + chunk;
    }
    return true;
}

// The information list: "INFO", then "INAM" (title) and "IART" (artist) text chunks, each
// padded to an even length; anything else is passed four bytes at a time.
bool TOxAniCursor::ReadInfo(qsizetype pos, qint64 size) {
    const qsizetype end = pos + size;
    if (size < 4 || !idIs(FData, pos, "INFO"))
        return false;
    pos += 4;
    while (end - pos >= 4) {
        const bool title = idIs(FData, pos, "INAM");
        if (!title && !idIs(FData, pos, "IART")) {
            // Anything that is no title or artist id is passed four bytes at a time.
            pos += 4;
            continue;
        }
        if (end - pos < 8)
            return false;
        const qint64 text = le32At(FData, pos + 4);
        if (text > end - pos - 8)
            return false;
        (title ? FTitle : FArtist) = chunkText(FData, pos + 8, text);
        // text & 1 adds the pad byte after an odd length, so an "INAM" text of 5 bytes moves pos
        // by 14.
        pos += 8 + text + (text & 1);
    }
    return true;
}

void TOxAniCursor::ShowFrame(int n) {
    if (n < 0 || n >= FFrames.size())
        return;
    FFrame = n;
    const qsizetype pos = FFrames[n];
    // FFrames points at the size field, so the icon data starts 4 bytes later; ReadFrames already
    // checked that it fits.
    const qint64 chunk = le32At(FData, pos);
    const QByteArrayView icon = QByteArrayView(FData).sliced(pos + 4, chunk);
    // Offset 4 of the icon directory holds the image count, and each entry is 16 bytes. The first
    // image is taken to follow the directory directly, so with one image 6 + 16 = 22 bytes are
    // skipped.
    const qint64 images = icon.size() >= kIconDirSize ? le16At(icon, 4) : 0;
    const qint64 skip = kIconDirSize + images * kIconEntrySize;
    const TDecodeResult result =
        skip <= icon.size()
            ? TIconImage::Decode(icon.sliced(skip))
            : TDecodeResult::Failure(QStringLiteral("Ungültiges Grafikformat (*.ANI, *.CUR)"));
    FImage = result.Image;
    FFrameError = result.Error;
}

int TOxAniCursor::TimerInterval() const {
    const qint64 interval = qint64(FDefaultRate) * 20;
    // The rate is multiplied by 20: a rate of 3 gives 60, while zero or any rate above 6 falls
    // back to 60.
    return interval == 0 || interval > 120 ? 60 : int(interval);
}

bool TOxAniCursor::Tick() {
    // Each tick adds 4 before the comparison with the step's rate. After a step change, a rate of
    // 10 moves on at the third tick (4, 8, 12).
    FTicks += 4;
    // A step beyond the rate list uses the header's default rate.
    const quint32 rate = FStep < FRates.size() ? FRates[FStep] : FDefaultRate;
    if (FTicks < qint64(rate))
        return false;
    FTicks = 0;
    // The step wraps to 0 once it reaches the step count.
    FStep = quint32(FStep + 1) >= FSteps ? 0 : FStep + 1;
    // With a sequence the step names the frame, and a missing entry gives frame 0. Without a
    // sequence, frames follow in order.
    qint64 next = FHasSequence ? (FStep < FSequence.size() ? FSequence[FStep] : 0) : FFrame + 1;
    // A frame number past the last frame wraps to frame 0.
    if (next >= FFrames.size())
        next = 0;
    const bool changed = next != FFrame;
    if (changed)
        ShowFrame(int(next));
    // The return value tells the caller whether a new frame was decoded and needs showing.
    return changed;
}
