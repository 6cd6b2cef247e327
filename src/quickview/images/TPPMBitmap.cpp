#include "quickview/images/TPPMBitmap.h"

#include "quickview/images/PictureBytes.h"

namespace {

QString ppmError() {
    return QStringLiteral("Ungültiges Grafikformat (PPM)");
}

// Reads the header's numbers and the plain formats' samples the way netpbm does.
class TPnmReader {
public:
    explicit TPnmReader(QByteArrayView data) : FData(data) {}

    bool Magic(int& digit) {
        if (FData.size() < 2 || FData[0] != 'P' || FData[1] < '1' || FData[1] > '6')
            return false;
        digit = FData[1] - '0';
        FPos = 2;
        return true;
    }

    // An unsigned decimal number after blanks and comments; the character after it is
    // consumed (it must be a blank or the data's end is reached).
    bool Number(qint64& value) {
        if (!SkipBlanks() || !isDigit(FData[FPos]))
            return false;
        value = 0;
        while (FPos < FData.size() && isDigit(FData[FPos])) {
            value = value * 10 + (FData[FPos++] - '0');
            if (value > 0xFFFFFFFF)
                return false;
        }
        SkipTerminator();
        return true;
    }

    // One plain bitmap digit, "0" or "1", after blanks and comments.
    bool Bit(int& bit) {
        if (!SkipBlanks() || (FData[FPos] != '0' && FData[FPos] != '1'))
            return false;
        bit = FData[FPos++] - '0';
        return true;
    }

    qsizetype Pos() const { return FPos; }

private:
    // The character that ends a number; a comment right after the digits goes with it, as
    // netpbm reads a comment as one line end.
    void SkipTerminator() {
        if (FPos < FData.size() && FData[FPos] == '#') {
            while (FPos < FData.size() && FData[FPos] != '\n' && FData[FPos] != '\r')
                ++FPos;
        }
        if (FPos < FData.size())
            ++FPos;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isBlank(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    // Moves to the next character that is neither blank nor inside a comment; false at the
    // data's end.
    bool SkipBlanks() {
        while (FPos < FData.size()) {
            if (FData[FPos] == '#') {
                while (FPos < FData.size() && FData[FPos] != '\n' && FData[FPos] != '\r')
                    ++FPos;
            } else if (isBlank(FData[FPos])) {
                ++FPos;
            } else {
                return true;
            }
        }
        return false;
    }

    QByteArrayView FData;
    qsizetype FPos = 0;
};

struct TPnmHeader {
    int Kind = 0; // the digit of the magic number
    qint64 Width = 0;
    qint64 Height = 0;
    qint64 MaxVal = 1;
    bool Plain() const { return Kind <= 3; }
    bool Bitmap() const { return Kind == 1 || Kind == 4; }
    int Channels() const { return Kind == 3 || Kind == 6 ? 3 : 1; }
    int SampleBytes() const { return MaxVal > 255 ? 2 : 1; }
};

bool readHeader(TPnmReader& reader, TPnmHeader& header) {
    if (!reader.Magic(header.Kind) || !reader.Number(header.Width) || !reader.Number(header.Height))
        return false;
    if (!header.Bitmap() && (!reader.Number(header.MaxVal) || header.MaxVal > 65535))
        return false;
    return header.MaxVal > 0 && PictureSizeAllowed(header.Width, header.Height);
}

// A sample of 0..maxVal as 0..255, rounded to nearest as netpbm rounds.
int scaled(qint64 value, qint64 maxVal) {
    return int((qMin(value, maxVal) * 255 + maxVal / 2) / maxVal);
}

QImage::Format formatOf(const TPnmHeader& header) {
    if (header.Bitmap())
        return QImage::Format_Mono;
    return header.Channels() == 3 ? QImage::Format_RGB32 : QImage::Format_Indexed8;
}

bool readPlainBits(TPnmReader& reader, QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            int bit = 0;
            if (!reader.Bit(bit))
                return false;
            row[x / 8] |= uchar(bit << (7 - x % 8));
        }
    }
    return true;
}

void readRawBits(QByteArrayView data, qsizetype pos, QImage& image) {
    const qint64 rowBytes = (qint64(image.width()) + 7) / 8;
    for (int y = 0; y < image.height(); ++y)
        memcpy(image.scanLine(y), data.data() + pos + y * rowBytes, size_t(rowBytes));
}

// The samples of a grey map or pixmap, plain or binary, scaled to 0-255, one after another.
class TSampleSource {
public:
    TSampleSource(QByteArrayView data, TPnmReader& reader, const TPnmHeader& header)
        : FData(data), FReader(reader), FHeader(header), FPos(reader.Pos()) {}

    bool Next(int& sample) {
        qint64 value = 0;
        if (FHeader.Plain()) {
            if (!FReader.Number(value))
                return false;
        } else if (FHeader.SampleBytes() == 2) {
            value = (byteAt(FData, FPos) << 8) | byteAt(FData, FPos + 1);
            FPos += 2;
        } else {
            value = byteAt(FData, FPos++);
        }
        sample = scaled(value, FHeader.MaxVal);
        return true;
    }

private:
    QByteArrayView FData;
    TPnmReader& FReader;
    const TPnmHeader& FHeader;
    qsizetype FPos;
};

bool readSamples(TSampleSource& source, const TPnmHeader& header, QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            int red = 0, green = 0, blue = 0;
            if (!source.Next(red))
                return false;
            if (header.Channels() == 1) {
                row[x] = uchar(red);
            } else {
                if (!source.Next(green) || !source.Next(blue))
                    return false;
                reinterpret_cast<QRgb*>(row)[x] = qRgb(red, green, blue);
            }
        }
    }
    return true;
}

bool readPixels(QByteArrayView data, TPnmReader& reader, const TPnmHeader& header, QImage& image) {
    if (header.Kind == 1)
        return readPlainBits(reader, image);
    if (header.Kind == 4) {
        readRawBits(data, reader.Pos(), image);
        return true;
    }
    TSampleSource source(data, reader, header);
    return readSamples(source, header, image);
}

// Whether the data after the header can hold the picture's samples: checked before the
// picture is allocated, so a small file never reserves a big picture. A plain sample takes
// at least one character, and all but the last a separator too (a plain bitmap digit needs
// none); binary rows are exact.
bool dataSuffices(QByteArrayView data, qsizetype pos, const TPnmHeader& header) {
    const qint64 left = data.size() - pos;
    const qint64 samples = header.Width * header.Height * header.Channels();
    if (header.Kind == 1)
        return samples <= left;
    if (header.Plain())
        return samples <= (left + 1) / 2;
    if (header.Kind == 4)
        return (header.Width + 7) / 8 * header.Height <= left;
    return samples * header.SampleBytes() <= left;
}

} // namespace

TDecodeResult TPPMBitmap::Decode(QByteArrayView data) {
    TPnmReader reader(data);
    TPnmHeader header;
    if (!readHeader(reader, header))
        return TDecodeResult::Failure(ppmError());
    if (!dataSuffices(data, reader.Pos(), header))
        return TDecodeResult::Failure(ppmError());
    QImage image = newPicture(header.Width, header.Height, formatOf(header));
    if (image.isNull())
        return TDecodeResult::Failure(ppmError());
    if (header.Bitmap())
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    else if (header.Channels() == 1)
        image.setColorTable(greyColorTable());
    if (!readPixels(data, reader, header, image))
        return TDecodeResult::Failure(ppmError());
    return TDecodeResult::Success(std::move(image));
}
