#pragma once

#include "quickview/images/TDecodeResult.h"

#include <QByteArrayView>

namespace platform {
class RandomAccessFile;
}

// Decodes a JPEG file through libjpeg at 1/1, 1/2, 1/4 or 1/8 of its size (scale 0 to 3,
// values outside are clamped), with the library's default (accurate integer) DCT and
// upsampling. Colour, grey and CMYK/YCCK pictures all come as QImage::Format_RGB32. A
// failure gives "JPEG error #<n>" with the library's message code; a file that ends early
// gives what was decoded, the rest grey, as the library does. Re-entrant.
class TJPEGDecoder {
public:
    static TDecodeResult Decode(QByteArrayView data, int scale = 0);
    // The same, reading an open file in small blocks as the library asks for them, so a
    // thumbnail of a large photo never holds the whole file in memory. A read error gives
    // the library's "file read error" code.
    static TDecodeResult Decode(const platform::RandomAccessFile& file, int scale = 0);

    // The size a picture of width x height has at scale (0-3), as the library rounds it:
    // each side divided by 1, 2, 4 or 8 and rounded up.
    static QSize ScaledSize(QSize size, int scale);
};
