/*
 * Allocates zeroed pictures within the pixel limit and builds the 256-entry colour tables that the
 * own decoders share.
 */
#include "quickview/images/PictureBytes.h"

QImage newPicture(qint64 width, qint64 height, QImage::Format format) {
    if (!PictureSizeAllowed(width, height))
        return QImage();
    QImage image(int(width), int(height), format);
    // A failed allocation gives a null image, which is returned without filling.
    if (!image.isNull())
        image.fill(0);
    return image;
}

QList<QRgb> fullColorTable(QList<QRgb> colors) {
    colors.resize(256, qRgb(0, 0, 0));
    return colors;
}

QList<QRgb> greyColorTable() {
    QList<QRgb> colors(256);
    for (int i = 0; i < 256; ++i)
        colors[i] = qRgb(i, i, i);
    return colors;
}
