// The PCX decoder on any bytes: a picture within the limit or its format's error.
#include "FuzzPicture.h"
#include "quickview/images/TPCXBitmap.h"

#include <QByteArrayView>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TDecodeResult result =
        TPCXBitmap::Decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    checkDecode(result, QStringLiteral("Ungültiges Grafikformat (PCX)"));
    return 0;
}
