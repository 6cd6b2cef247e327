#pragma once

#include "quickview/images/TDecodeResult.h"

#include <QByteArrayView>

// Decodes one image of an icon or cursor resource (what an icon directory entry points at):
// either a device-independent bitmap (BITMAPINFOHEADER or a larger header, height counting
// the colour image and the AND mask, 1/4/8/24/32 bits per pixel, uncompressed) or a
// PNG-compressed image. The result is QImage::Format_ARGB32: a 32-bit image keeps its alpha
// channel when it has one, otherwise the AND mask makes pixels transparent. A bitmap that
// does not fit its bytes gives "Ungültiges Grafikformat (*.ANI, *.CUR)"; a PNG image gives
// the PNG decoder's error.
class TIconImage {
public:
    static TDecodeResult Decode(QByteArrayView data);
};
