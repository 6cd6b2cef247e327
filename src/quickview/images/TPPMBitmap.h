#pragma once

#include "quickview/images/TDecodeResult.h"

#include <QByteArrayView>

// The netpbm decoder for ".PPM", ".PGM" and ".PBM" (whatever the extension, the magic number
// decides): P1 and P4 bitmaps come as QImage::Format_Mono (index 0 white, 1 black), P2 and
// P5 grey maps as Format_Indexed8 with 256 greys, P3 and P6 pixmaps as Format_RGB32.
// Read as netpbm reads them: the header may stand on one line, "#" starts a comment that
// runs to the line's end, plain bitmap digits need no blanks between them ("0110" is four
// pixels), maximum values up to 65535 (two bytes per binary sample above 255). Samples are
// scaled to 0-255 by the maximum value, rounded as netpbm's pamdepth rounds; a plain sample
// above the maximum counts as the maximum. Any fault, including data that ends before the
// last pixel, gives "Ungültiges Grafikformat (PPM)".
class TPPMBitmap {
public:
    static TDecodeResult Decode(QByteArrayView data);
};
