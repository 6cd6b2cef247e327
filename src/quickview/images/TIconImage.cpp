/*
 * Decodes one icon or cursor image. PNG data, recognised by its signature, goes to the PNG
 * decoder, and anything else is read as a bottom-up bitmap. readLayout checks the header and
 * palette and fixes where the colour rows and the AND mask start. decodeDib then checks that the
 * mask fits, unless a 32-bit image carries alpha, and fillRows turns each stored row into an
 * ARGB32 line in reverse row order.
 */
#include "quickview/images/TIconImage.h"

#include "quickview/images/PictureBytes.h"
#include "quickview/images/TPNGDecoder.h"

namespace {

constexpr qsizetype kInfoHeaderSize = 40;

QString iconError() {
    return QStringLiteral("Ungültiges Grafikformat (*.ANI, *.CUR)");
}

struct TDibLayout {
    qint64 Width = 0;
    qint64 Height = 0; // of the colour image, half the header's height
    int Bits = 0;
    QList<QRgb> Colors;
    qint64 ColorPos = 0; // the colour image's bottom row
    qint64 MaskPos = 0;  // the AND mask's bottom row
    // Rows are padded to whole 32-bit words: 10 pixels at 4 bits are 40 bits, rounded up to 64
    // bits, which is 8 bytes.
    qint64 ColorStride() const { return (Width * Bits + 31) / 32 * 4; }
    // The mask has one bit per pixel: a 48-pixel row is 48 bits, padded to 64, which is 8 bytes.
    qint64 MaskStride() const { return (Width + 31) / 32 * 4; }
};

bool readPalette(QByteArrayView data, qint64 headerSize, TDibLayout& dib) {
    if (dib.Bits > 8)
        return true;
    // Offset 32 holds the count of used colours. Zero, or more than the bit depth allows, means
    // the full table, so 4 bits give 16 entries.
    qint64 count = le32At(data, 32);
    if (count == 0 || count > (1 << dib.Bits))
        count = 1 << dib.Bits;
    // The whole palette must lie in the data before any entry is read.
    if (!fits(data, headerSize, count * 4))
        return false;
    for (qint64 i = 0; i < count; ++i) {
        const qsizetype at = headerSize + i * 4;
        // Entries are stored blue, green, red, then an unread fourth byte.
        dib.Colors.append(qRgb(byteAt(data, at + 2), byteAt(data, at + 1), byteAt(data, at)));
    }
    // The colour rows follow the palette directly.
    dib.ColorPos = headerSize + count * 4;
    return true;
}

bool readLayout(QByteArrayView data, TDibLayout& dib) {
    if (!fits(data, 0, kInfoHeaderSize))
        return false;
    const qint64 headerSize = le32At(data, 0);
    // Width and height are signed 32-bit fields, so a negative value fails PictureSizeAllowed.
    dib.Width = qint32(le32At(data, 4));
    const qint64 height = qint32(le32At(data, 8));
    // The header's height covers both the colour image and the mask, so 64 stands for a
    // 32-pixel-high picture. An odd height is refused below.
    dib.Height = height / 2;
    dib.Bits = le16At(data, 14);
    const bool knownBits =
        dib.Bits == 1 || dib.Bits == 4 || dib.Bits == 8 || dib.Bits == 24 || dib.Bits == 32;
    // Offset 16 is the compression field, and only zero (uncompressed) is accepted.
    if (headerSize < kInfoHeaderSize || !fits(data, 0, headerSize) || !knownBits ||
        le32At(data, 16) != 0 || height % 2 != 0 || !PictureSizeAllowed(dib.Width, dib.Height))
        return false;
    dib.ColorPos = headerSize;
    if (!readPalette(data, headerSize, dib))
        return false;
    // The mask follows the colour rows directly. Its size is checked later, in decodeDib, because
    // a 32-bit image with alpha needs no mask.
    dib.MaskPos = dib.ColorPos + dib.ColorStride() * dib.Height;
    return fits(data, dib.ColorPos, dib.ColorStride() * dib.Height);
}

QRgb colorAt(const uchar* row, qint64 x, const TDibLayout& dib) {
    switch (dib.Bits) {
    case 32:
        // A 32-bit pixel is stored blue, green, red, alpha.
        return qRgba(row[x * 4 + 2], row[x * 4 + 1], row[x * 4], row[x * 4 + 3]);
    case 24:
        return qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]);
    }
    // At 1, 4 or 8 bits, perByte pixels share a byte, the leftmost in the high bits. At 4 bits,
    // pixel 2 is in byte 1 shifted by 4, and pixel 3 is in byte 1 shifted by 0.
    const int perByte = 8 / dib.Bits;
    const int shift = (perByte - 1 - int(x % perByte)) * dib.Bits;
    const int index = (row[x / perByte] >> shift) & ((1 << dib.Bits) - 1);
    // An index past a short palette gives black instead of reading beyond the list.
    return index < dib.Colors.size() ? dib.Colors[index] : qRgb(0, 0, 0);
}

bool hasAlpha(QByteArrayView data, const TDibLayout& dib) {
    if (dib.Bits != 32)
        return false;
    // An alpha channel that is zero everywhere counts as none, so the mask applies instead.
    for (qint64 i = 0; i < dib.Width * dib.Height; ++i) {
        if (byteAt(data, dib.ColorPos + i * 4 + 3) != 0)
            return true;
    }
    return false;
}

bool masked(QByteArrayView data, const TDibLayout& dib, qint64 bottomRow, qint64 x) {
    // Mask rows run bottom-up like the colour rows, one bit per pixel, high bit first.
    const qsizetype at = dib.MaskPos + bottomRow * dib.MaskStride() + x / 8;
    return (byteAt(data, at) >> (7 - x % 8)) & 1;
}

void fillRows(QByteArrayView data, const TDibLayout& dib, bool alpha, QImage& image) {
    const auto* bytes = reinterpret_cast<const uchar*>(data.data());
    for (qint64 bottomRow = 0; bottomRow < dib.Height; ++bottomRow) {
        const uchar* source = bytes + dib.ColorPos + bottomRow * dib.ColorStride();
        // Stored row 0 is the bottom one, so it fills the picture's last line.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(int(dib.Height - 1 - bottomRow)));
        for (qint64 x = 0; x < dib.Width; ++x) {
            const QRgb color = colorAt(source, x, dib);
            if (alpha)
                row[x] = color;
            else
                row[x] = masked(data, dib, bottomRow, x) ? qRgba(0, 0, 0, 0) : (color | 0xFF000000);
        }
    }
}

TDecodeResult decodeDib(QByteArrayView data) {
    TDibLayout dib;
    if (!readLayout(data, dib))
        return TDecodeResult::Failure(iconError());
    // A 32-bit image with an alpha channel needs no mask; every other one does.
    const bool alpha = hasAlpha(data, dib);
    // The mask is checked only when it will be read.
    if (!alpha && !fits(data, dib.MaskPos, dib.MaskStride() * dib.Height))
        return TDecodeResult::Failure(iconError());
    QImage image = newPicture(dib.Width, dib.Height, QImage::Format_ARGB32);
    if (image.isNull())
        return TDecodeResult::Failure(iconError());
    fillRows(data, dib, alpha, image);
    return TDecodeResult::Success(std::move(image));
}

} // namespace

TDecodeResult TIconImage::Decode(QByteArrayView data) {
    static constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
    // Only the first eight bytes are compared, which leaves out the literal's terminating zero.
    if (data.startsWith(QByteArrayView(kPngSignature, 8)))
        return TPNGDecoder::Decode(data);
    return decodeDib(data);
}
