#pragma once

#include "quickview/images/TDecodeResult.h"

#include <QByteArrayView>

// The Paintbrush (".PCX") decoder: 1-bit (one plane), 4-bit (four planes), 8-bit (one plane
// with the 256-colour palette at the end) and 24-bit (three planes) pictures, run-length
// encoded or not. 1-bit pictures come as QImage::Format_Mono, 4- and 8-bit ones as
// Format_Indexed8 with a full colour table, 24-bit ones as Format_RGB32. Any fault, including
// image data that ends before the last row, gives "Ungültiges Grafikformat (PCX)".
class TPCXBitmap {
public:
    static TDecodeResult Decode(QByteArrayView data);
};
