#pragma once

#include "quickview/images/TDecodeResult.h"

#include <QByteArrayView>

// The Targa (".TGA") decoder: image types 1, 2, 3 (uncompressed) and 9, 10, 11 (run-length)
// at 8, 15/16, 24 and 32 bits per pixel, bottom-up unless bit 5 of the descriptor says the
// rows are stored top to bottom. 8-bit pictures come as QImage::Format_Indexed8 with a full
// colour table (the colour map, or 256 greys for the grey-scale types), all others as
// Format_RGB32: 5-bit channels are multiplied by 8, the alpha byte of 32-bit pixels is not
// shown. Run-length packets may run on into the next row. Any fault, including data that
// ends before the last row, gives "Ungültiges Grafikformat (TGA)".
class TTGABitmap {
public:
    static TDecodeResult Decode(QByteArrayView data);
};
