#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QtEndian>

// Fixtures and small hand-built files for the picture decoders' tests.

// The bytes of a committed fixture under tests/quickview/pictures (made by make.sh there).
inline QString fixturePath(const QString& name) {
    return qEnvironmentVariable("NORVANE_TEST_SOURCE") +
           QStringLiteral("/tests/quickview/pictures/") + name;
}

inline QByteArray fixture(const QString& name) {
    QFile file(fixturePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A reference picture, read by Qt's own netpbm reader.
inline QImage reference(const QString& name) {
    return QImage(fixturePath(name));
}

// The first pixel where two pictures differ ("x,y ours/theirs"), or empty when they have
// the same size and colours (alpha ignored).
inline QString firstDifference(const QImage& ours, const QImage& theirs) {
    if (ours.size() != theirs.size())
        return QStringLiteral("size %1x%2 against %3x%4")
            .arg(ours.width())
            .arg(ours.height())
            .arg(theirs.width())
            .arg(theirs.height());
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb a = ours.pixel(x, y) & 0xFFFFFF, b = theirs.pixel(x, y) & 0xFFFFFF;
            if (a != b)
                return QStringLiteral("%1,%2 %3/%4").arg(x).arg(y).arg(a, 6, 16).arg(b, 6, 16);
        }
    }
    return QString();
}

inline QByteArray le16(quint32 value) {
    QByteArray bytes(2, '\0');
    qToLittleEndian(quint16(value), bytes.data());
    return bytes;
}

inline QByteArray le32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// A RIFF chunk: id, size, data (not padded: the animated cursor reader skips by size).
inline QByteArray riffChunk(const char* id, const QByteArray& data) {
    return QByteArray(id, 4) + le32(quint32(data.size())) + data;
}

inline QByteArray riffList(const char* type, const QByteArray& chunks) {
    return riffChunk("LIST", QByteArray(type, 4) + chunks);
}

inline QByteArray aniFile(const QByteArray& chunks) {
    return "RIFF" + le32(quint32(chunks.size() + 4)) + "ACON" + chunks;
}

// The 36-byte animation header.
inline QByteArray aniHeader(quint32 frames, quint32 steps, quint32 rate) {
    return riffChunk("anih", le32(36) + le32(frames) + le32(steps) + le32(0) + le32(0) + le32(0) +
                                 le32(0) + le32(rate) + le32(1));
}

inline QByteArray dwordList(const char* id, const QList<quint32>& values) {
    QByteArray data;
    for (quint32 value : values)
        data += le32(value);
    return riffChunk(id, data);
}

// A bottom-up icon bitmap (BITMAPINFOHEADER, colour rows, AND mask rows) of width x height
// at bits per pixel; colourRows and maskRows are given top row first, already padded to
// four bytes, palette as RGB values.
inline QByteArray iconDib(int width, int height, int bits, const QList<QRgb>& palette,
                          const QList<QByteArray>& colourRows, const QList<QByteArray>& maskRows) {
    QByteArray dib = le32(40) + le32(quint32(width)) + le32(quint32(height * 2)) + le16(1) +
                     le16(quint32(bits)) + le32(0) + le32(0) + le32(0) + le32(0) +
                     le32(quint32(palette.size())) + le32(0);
    for (QRgb colour : palette)
        dib +=
            QByteArray(1, char(qBlue(colour))) + char(qGreen(colour)) + char(qRed(colour)) + '\0';
    for (qsizetype i = colourRows.size() - 1; i >= 0; --i)
        dib += colourRows[i];
    for (qsizetype i = maskRows.size() - 1; i >= 0; --i)
        dib += maskRows[i];
    return dib;
}

// An icon resource with one image: the directory, one entry, the image.
inline QByteArray iconResource(int width, int height, const QByteArray& image, quint16 type = 1) {
    QByteArray entry = QByteArray(1, char(width)) + char(height) + QByteArray(2, '\0') + le16(1) +
                       le16(32) + le32(quint32(image.size())) + le32(22);
    return le16(0) + le16(type) + le16(1) + entry + image;
}

// A 2 x 2 frame of one colour (32 bits, no alpha, nothing masked).
inline QByteArray solidFrame(QRgb colour) {
    QByteArray pixel =
        QByteArray(1, char(qBlue(colour))) + char(qGreen(colour)) + char(qRed(colour)) + '\0';
    const QByteArray row = pixel + pixel;
    const QByteArray mask(4, '\0');
    return iconResource(2, 2, iconDib(2, 2, 32, {}, {row, row}, {mask, mask}));
}
