/*
 * Decodes Targa data in four steps: readHeader checks the 18-byte header, readColorMap reads the
 * optional colour map, pixelData copies or run-length expands exactly Width × Height × PixelBytes
 * bytes, and fillRows writes them into a QImage, flipping the rows unless the picture is stored
 * top-down. A single position, pos, carries on from the header past the image ID field and the
 * colour map to the first pixel byte. Indexed8 pictures take their byte values unchanged and get a
 * colour table; every other pixel is converted to a QRgb.
 */
#include "quickview/images/TTGABitmap.h"

#include "quickview/images/PictureBytes.h"

#include <cstring>

namespace {

constexpr qsizetype kHeaderSize = 18;

QString tgaError() {
    return QStringLiteral("Ungültiges Grafikformat (TGA)");
}

struct TTgaHeader {
    int ColorMapType = 0;
    int ImageType = 0;
    qint64 MapLength = 0;
    int MapEntryBits = 0;
    qint64 Width = 0;
    qint64 Height = 0;
    int Bits = 0;
    int PixelBytes = 0;
    bool TopDown = false;
    // Only types 1-3 and 9-11 get past readHeader, so 9 and above means the run-length family.
    bool Rle() const { return ImageType >= 9; }
    bool Grey() const { return ImageType == 3 || ImageType == 11; }
    bool Indexed() const { return Bits == 8; }
};

// Bytes per pixel value. 15-bit pixels take two bytes like 16-bit ones: the rule "bits / 8"
// would give one byte and read every row at half its length.
int pixelBytes(int bits) {
    switch (bits) {
    case 8:
        return 1;
    case 15:
    case 16:
        return 2;
    case 24:
        return 3;
    case 32:
        return 4;
    }
    return 0;
}

bool readHeader(QByteArrayView data, TTgaHeader& header) {
    if (data.size() < kHeaderSize)
        return false;
    header.ColorMapType = byteAt(data, 1);
    header.ImageType = byteAt(data, 2);
    header.MapLength = le16At(data, 5);
    header.MapEntryBits = byteAt(data, 7);
    header.Width = le16At(data, 12);
    header.Height = le16At(data, 14);
    header.Bits = byteAt(data, 16);
    header.PixelBytes = pixelBytes(header.Bits);
    // Bit 5 of the descriptor byte: set means row 0 is the top row.
    header.TopDown = (byteAt(data, 17) & 0x20) != 0;
    // Clearing bit 3 maps the run-length types 9, 10, 11 onto 1, 2, 3, so both families pass one
    // range test; 0, 4-8 and 12 and up are refused, as is any bit depth pixelBytes returns 0 for.
    const int type = header.ImageType & ~8;
    return type >= 1 && type <= 3 && header.PixelBytes > 0 &&
           PictureSizeAllowed(header.Width, header.Height);
}

QRgb color16(quint16 value) {
    // Unpacks 5-5-5 bits, ignoring the top bit, into 8-bit channels each multiplied by 8: 0x7FFF
    // gives red, green and blue 248.
    return qRgb((value & 0x7C00) / 128, (value & 0x3E0) / 4, (value & 0x1F) * 8);
}

int mapEntryBytes(int bits) {
    // 15- and 16-bit entries, and any width other than 24 or 32, take two bytes.
    return bits == 24 ? 3 : bits == 32 ? 4 : 2;
}

// The colour map's entries from index 0 (the first 256 of a longer map name colours);
// pos moves past the whole map. False when the map runs past the data.
bool readColorMap(QByteArrayView data, const TTgaHeader& header, qsizetype& pos,
                  QList<QRgb>& colors) {
    const int entryBytes = mapEntryBytes(header.MapEntryBits);
    // The whole map must lie in the data, even when only its first 256 entries are kept.
    if (!fits(data, pos, header.MapLength * entryBytes))
        return false;
    for (qint64 i = 0; i < qMin<qint64>(header.MapLength, 256); ++i) {
        const qsizetype at = pos + i * entryBytes;
        colors.append(entryBytes == 2
                          ? color16(le16At(data, at))
                          : qRgb(byteAt(data, at + 2), byteAt(data, at + 1), byteAt(data, at)));
    }
    pos += header.MapLength * entryBytes;
    return true;
}

QRgb pixelColor(const uchar* value, int bytes) {
    if (bytes == 2)
        return color16(quint16(value[0] | (value[1] << 8)));
    return qRgb(value[2], value[1], value[0]);
}

// Expands run-length packets into exactly size bytes of pixel values, packets running on
// across rows; false when the data ends first.
bool expandRle(QByteArrayView data, qsizetype pos, int pixel, QByteArray& out, qint64 size) {
    // One packet of 1 + pixel bytes gives at most 128 pixels: refuse data that cannot
    // fill the picture before allocating.
    if (size / (128 * pixel) > qint64(data.size() - pos) / (1 + pixel) + 1)
        return false;
    out.resize(size);
    qint64 filled = 0;
    while (filled < size) {
        if (!fits(data, pos, 1))
            return false;
        const quint8 packet = byteAt(data, pos++);
        // A packet covers its low 7 bits plus one pixels, capped at the pixels still missing so
        // the last packet cannot write past out: 0x83 is a run of four copies of one pixel, 0x03
        // four literal pixels.
        const qint64 count = qMin<qint64>((packet & 0x7F) + 1, (size - filled) / pixel);
        const qint64 bytes = (packet & 0x80) ? pixel : count * pixel;
        if (!fits(data, pos, bytes))
            return false;
        for (qint64 i = 0; i < count; ++i) {
            const qint64 from = (packet & 0x80) ? pos : pos + i * pixel;
            std::memcpy(out.data() + filled + i * pixel, data.data() + from, size_t(pixel));
        }
        // pos skips the packet's full stored length even when count was capped.
        pos += (packet & 0x80) ? pixel : ((packet & 0x7F) + 1) * pixel;
        filled += count * pixel;
    }
    return true;
}

bool pixelData(QByteArrayView data, const TTgaHeader& header, qsizetype pos, QByteArray& out) {
    const qint64 size = header.Width * header.Height * header.PixelBytes;
    if (header.Rle())
        return expandRle(data, pos, header.PixelBytes, out, size);
    if (!fits(data, pos, size))
        return false;
    out = data.sliced(pos, size).toByteArray();
    return true;
}

void fillRows(const QByteArray& pixels, const TTgaHeader& header, QImage& image) {
    const qint64 rowBytes = header.Width * header.PixelBytes;
    for (qint64 y = 0; y < header.Height; ++y) {
        const auto* line = reinterpret_cast<const uchar*>(pixels.constData()) + y * rowBytes;
        // Without the top-down flag, stored row 0 lands on the last scan line.
        uchar* row = image.scanLine(int(header.TopDown ? y : header.Height - 1 - y));
        if (header.Indexed()) {
            std::memcpy(row, line, size_t(rowBytes));
            continue;
        }
        auto* colors = reinterpret_cast<QRgb*>(row);
        for (qint64 x = 0; x < header.Width; ++x)
            colors[x] = pixelColor(line + x * header.PixelBytes, header.PixelBytes);
    }
}

} // namespace

TDecodeResult TTGABitmap::Decode(QByteArrayView data) {
    TTgaHeader header;
    if (!readHeader(data, header))
        return TDecodeResult::Failure(tgaError());
    // Byte 0 is the length of the image ID field, which is skipped.
    qsizetype pos = kHeaderSize + byteAt(data, 0);
    QList<QRgb> colors;
    if (header.ColorMapType == 1 && !readColorMap(data, header, pos, colors))
        return TDecodeResult::Failure(tgaError());
    // An 8-bit picture without a colour map shows its values as greys.
    if (header.Grey() || colors.isEmpty())
        colors = greyColorTable();
    QByteArray pixels;
    if (!pixelData(data, header, pos, pixels))
        return TDecodeResult::Failure(tgaError());
    QImage image = newPicture(header.Width, header.Height,
                              header.Indexed() ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    // newPicture's null image is reported as a TGA fault too.
    if (image.isNull())
        return TDecodeResult::Failure(tgaError());
    if (header.Indexed())
        image.setColorTable(fullColorTable(colors));
    fillRows(pixels, header, image);
    return TDecodeResult::Success(std::move(image));
}
