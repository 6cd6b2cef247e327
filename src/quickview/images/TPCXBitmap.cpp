/*
 * Decodes a PCX picture held in memory. readHeader checks the 128-byte header and picks one of
 * four layouts from bits per pixel and plane count. imageData then expands or copies the body into
 * Height × Planes × BytesPerLine bytes; for an 8-bit one-plane picture it first leaves off the
 * palette at the end. Decode allocates the QImage and sets the colour table that colorTable
 * chooses, and only then does fillRows turn each stored line into one image row. Mono lines are
 * copied as they are, four bit planes are combined into 4-bit indices, and three byte planes are
 * interleaved into RGB32 pixels.
 */
#include "quickview/images/TPCXBitmap.h"

#include "quickview/images/PictureBytes.h"

#include <QByteArray>

#include <cstring>

namespace {

// The image data starts right after the header, so readHeader refuses anything shorter than this.
constexpr qsizetype kHeaderSize = 128;
// The 256-colour palette of an 8-bit picture: the marker byte 12 and 768 bytes of RGB.
constexpr qsizetype kPaletteTail = 769;

QString pcxError() {
    return QStringLiteral("Ungültiges Grafikformat (PCX)");
}

// kindOf assigns these as Mono = 1 bit in 1 plane, Nibbles = 1 bit in 4 planes, Bytes = 8 bits in
// 1 plane, TrueColor = 8 bits in 3 planes.
enum class TPcxKind { Mono, Nibbles, Bytes, TrueColor };

struct TPcxHeader {
    quint8 Version = 0;
    bool Rle = false;
    TPcxKind Kind = TPcxKind::Mono;
    qint64 Width = 0;
    qint64 Height = 0;
    qint64 Planes = 0;
    qint64 BytesPerLine = 0; // per plane
    bool Grey = false;
    // One stored line over all planes, padding included: 3 planes of 642 bytes take 1926 bytes
    // even when the picture is 640 wide.
    qint64 ScanLine() const { return Planes * BytesPerLine; }
};

// Only these four combinations are read; any other, such as 4 bits in one plane, refuses the
// picture.
bool kindOf(int bitsPerPixel, int planes, TPcxKind& kind) {
    if (bitsPerPixel == 1 && (planes == 1 || planes == 4))
        kind = planes == 1 ? TPcxKind::Mono : TPcxKind::Nibbles;
    else if (bitsPerPixel == 8 && (planes == 1 || planes == 3))
        kind = planes == 1 ? TPcxKind::Bytes : TPcxKind::TrueColor;
    else
        return false;
    return true;
}

// The bytes a row needs in one plane; a header whose lines are shorter is refused, so no
// row is ever read past its plane.
qint64 planeBytesNeeded(const TPcxHeader& header) {
    const bool bitPlanes = header.Kind == TPcxKind::Mono || header.Kind == TPcxKind::Nibbles;
    // Width 10 needs (10 + 7) / 8 = 2 bytes per bit plane, and 10 bytes per byte plane.
    return bitPlanes ? (header.Width + 7) / 8 : header.Width;
}

bool readHeader(QByteArrayView data, TPcxHeader& header) {
    // The first byte must be 10 or 205, otherwise the data is not taken as PCX.
    if (data.size() < kHeaderSize || (byteAt(data, 0) != 10 && byteAt(data, 0) != 205))
        return false;
    header.Version = byteAt(data, 1);
    header.Rle = byteAt(data, 2) == 1;
    header.Planes = byteAt(data, 65);
    if (!kindOf(byteAt(data, 3), int(header.Planes), header.Kind))
        return false;
    // The window is inclusive (Xmin 0, Xmax 639 gives 640) and is computed in qint64, so a maximum
    // below the minimum yields zero or a negative value instead of wrapping.
    header.Width = qint64(le16At(data, 8)) - le16At(data, 4) + 1;
    header.Height = qint64(le16At(data, 10)) - le16At(data, 6) + 1;
    header.BytesPerLine = le16At(data, 66);
    header.Grey = le16At(data, 68) == 2;
    // This check is what lets fillRows read planeBytesNeeded bytes from every plane without
    // crossing into the next one.
    return PictureSizeAllowed(header.Width, header.Height) &&
           header.BytesPerLine >= planeBytesNeeded(header);
}

// The 16 colours of the system palette, in the order Windows keeps them.
QList<QRgb> systemColors16() {
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

QList<QRgb> rgbTriples(QByteArrayView data, qsizetype pos, int count) {
    QList<QRgb> colors;
    for (int i = 0; i < count; ++i, pos += 3)
        colors.append(qRgb(byteAt(data, pos), byteAt(data, pos + 1), byteAt(data, pos + 2)));
    return colors;
}

QList<QRgb> greys(int count, int step) {
    QList<QRgb> colors;
    for (int i = 0; i < count; ++i)
        colors.append(qRgb(i * step, i * step, i * step));
    return colors;
}

QList<QRgb> byteColors(QByteArrayView data, const TPcxHeader& header) {
    // The 8-bit palette is looked for only in the file's last 769 bytes, and only when they lie
    // wholly after the header.
    const qsizetype marker = data.size() - kPaletteTail;
    if (marker >= kHeaderSize && byteAt(data, marker) == 12)
        return rgbTriples(data, marker + 1, 256);
    // Without the marker, a grey picture gets 256 greys and any other gets an empty list.
    return header.Grey ? greys(256, 1) : QList<QRgb>();
}

QList<QRgb> colorTable(QByteArrayView data, const TPcxHeader& header) {
    if (header.Kind == TPcxKind::Mono)
        return {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    // Version 3 gets the 16 system colours for both 4-bit and 8-bit pictures.
    if (header.Version == 3)
        return systemColors16();
    if (header.Kind == TPcxKind::Nibbles)
        return header.Grey ? greys(16, 16) : rgbTriples(data, 16, 16);
    return byteColors(data, header);
}

// Expands run-length data into exactly size bytes; false when the data ends first.
bool expandRle(QByteArrayView packed, QByteArray& out, qint64 size) {
    // Two bytes give at most 63: data too short to fill the picture is refused before the
    // buffer is allocated.
    if (size > qint64(packed.size()) * 32)
        return false;
    out.resize(size);
    qint64 filled = 0;
    qsizetype pos = 0;
    while (filled < size && pos < packed.size()) {
        const quint8 code = byteAt(packed, pos++);
        qint64 count = 1;
        // A byte of 192 or more starts a run: its low six bits are the count and the next byte is
        // the value, so C3 41 gives three bytes 0x41.
        if (code >= 192) {
            if (pos >= packed.size())
                return false;
            // The count is clipped to the room that is left, so a run crossing the end never
            // writes past out; a count of 0 adds nothing.
            count = qMin<qint64>(code & 0x3F, size - filled);
            std::memset(out.data() + filled, byteAt(packed, pos++), size_t(count));
        } else {
            out[filled] = char(code);
        }
        filled += count;
    }
    // False when the packed data runs out before the picture is filled.
    return filled == size;
}

bool imageData(QByteArrayView data, const TPcxHeader& header, QByteArray& out) {
    // For 8-bit one-plane pictures the palette tail is cut off the body, so it is never expanded
    // as pixels.
    const qint64 tail = header.Kind == TPcxKind::Bytes ? kPaletteTail : 0;
    if (data.size() - kHeaderSize < tail)
        return false;
    const QByteArrayView body = data.sliced(kHeaderSize, data.size() - kHeaderSize - tail);
    // For example, 480 lines × 1920 bytes.
    const qint64 size = header.Height * header.ScanLine();
    if (header.Rle)
        return expandRle(body, out, size);
    // Uncompressed data may hold more than needed, and the extra is ignored; less is refused.
    if (body.size() < size)
        return false;
    out = body.first(size).toByteArray();
    return true;
}

// Four bit planes to one 4-bit index per pixel: bit n of the index comes from plane n.
void combinePlanes(const uchar* line, qint64 planeBytes, qint64 width, uchar* row) {
    for (qint64 x = 0; x < width; ++x) {
        // Pixel x sits in byte x / 8 of each plane, counted from the top bit: x = 10 is byte 1
        // with shift 5.
        const int shift = 7 - int(x % 8);
        int index = 0;
        for (int plane = 0; plane < 4; ++plane)
            index |= ((line[plane * planeBytes + x / 8] >> shift) & 1) << plane;
        row[x] = uchar(index);
    }
}

// Each plane holds one channel for the whole line: red at x, green at planeBytes + x, blue at 2 ×
// planeBytes + x.
void interleave(const uchar* line, qint64 planeBytes, qint64 width, QRgb* row) {
    for (qint64 x = 0; x < width; ++x)
        row[x] = qRgb(line[x], line[planeBytes + x], line[2 * planeBytes + x]);
}

void fillRows(const QByteArray& pixels, const TPcxHeader& header, QImage& image) {
    const auto* bytes = reinterpret_cast<const uchar*>(pixels.constData());
    const qint64 planeBytes = header.BytesPerLine;
    for (qint64 y = 0; y < header.Height; ++y) {
        // Every line starts at a multiple of ScanLine, so padding beyond the width is skipped.
        const uchar* line = bytes + y * header.ScanLine();
        uchar* row = image.scanLine(int(y));
        if (header.Kind == TPcxKind::Nibbles)
            combinePlanes(line, planeBytes, header.Width, row);
        else if (header.Kind == TPcxKind::TrueColor)
            interleave(line, planeBytes, header.Width, reinterpret_cast<QRgb*>(row));
        else
            std::memcpy(row, line, size_t(planeBytesNeeded(header)));
    }
}

QImage::Format formatOf(TPcxKind kind) {
    switch (kind) {
    case TPcxKind::Mono:
        return QImage::Format_Mono;
    case TPcxKind::TrueColor:
        return QImage::Format_RGB32;
    default:
        return QImage::Format_Indexed8;
    }
}

} // namespace

TDecodeResult TPCXBitmap::Decode(QByteArrayView data) {
    TPcxHeader header;
    QByteArray pixels;
    if (!readHeader(data, header) || !imageData(data, header, pixels))
        return TDecodeResult::Failure(pcxError());
    QImage image = newPicture(header.Width, header.Height, formatOf(header.Kind));
    if (image.isNull())
        return TDecodeResult::Failure(pcxError());
    // Mono pictures take the two-entry table as it is; 4- and 8-bit pictures get it through
    // fullColorTable, and true colour needs none.
    if (header.Kind == TPcxKind::Mono)
        image.setColorTable(colorTable(data, header));
    else if (header.Kind != TPcxKind::TrueColor)
        image.setColorTable(fullColorTable(colorTable(data, header)));
    fillRows(pixels, header, image);
    return TDecodeResult::Success(std::move(image));
}
