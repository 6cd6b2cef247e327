#pragma once

#include "quickview/images/TDecodeResult.h"

#include <QByteArrayView>

// Decodes a PNG file (or a PNG-compressed icon image) through libpng: palette, grey and
// 16-bit samples are expanded to 8-bit RGB (16-bit samples rounded to 8 bits); pictures
// with an alpha channel or transparency information come as QImage::Format_ARGB32, the
// others as Format_RGB32. Errors come in the program's German texts
// ("PNG-Grafikfehler: ..."), never on stderr. Re-entrant.
class TPNGDecoder {
public:
    static TDecodeResult Decode(QByteArrayView data);

    // The German message for one of libpng's error texts (exposed for the tests).
    static QString MessageFor(const char* libpngMessage);
};
