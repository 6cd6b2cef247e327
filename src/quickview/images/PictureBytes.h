#pragma once

#include "quickview/images/PictureLimits.h"

#include <QByteArrayView>
#include <QImage>
#include <QList>
#include <QRgb>

// Small helpers the own decoders share: little-endian fields read from a byte buffer at a
// position the caller has checked, and picture allocation that keeps to the pixel limit.

inline quint8 byteAt(QByteArrayView data, qsizetype pos) {
    return quint8(data[pos]);
}

inline quint16 le16At(QByteArrayView data, qsizetype pos) {
    return quint16(byteAt(data, pos) | (byteAt(data, pos + 1) << 8));
}

inline quint32 le32At(QByteArrayView data, qsizetype pos) {
    return quint32(le16At(data, pos)) | (quint32(le16At(data, pos + 2)) << 16);
}

// Whether count bytes from pos lie inside data (64-bit arithmetic, negative values refused).
inline bool fits(QByteArrayView data, qint64 pos, qint64 count) {
    return pos >= 0 && count >= 0 && pos <= data.size() && count <= data.size() - pos;
}

// A new picture of width x height in format, or a null picture when the size is outside
// the pixel limit or the memory cannot be had. The pixels are zero.
QImage newPicture(qint64 width, qint64 height, QImage::Format format);

// A colour table of exactly 256 entries: the given colours, the rest black, so that every
// byte of an 8-bit picture names a colour.
QList<QRgb> fullColorTable(QList<QRgb> colors);

// 256 grey levels, index = level.
QList<QRgb> greyColorTable();
