// One image of an icon or cursor resource, bitmap or PNG: a picture within the limit, the
// format's error, or one of the PNG decoder's texts.
#include "FuzzPicture.h"
#include "quickview/images/TIconImage.h"

#include <QByteArrayView>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TDecodeResult result = TIconImage::Decode(bytes);
    if (!result.Ok() && result.Error.startsWith(QLatin1String("PNG-Grafikfehler: ")))
        FUZZ_CHECK(result.Image.isNull());
    else
        checkDecode(result, QStringLiteral("Ungültiges Grafikformat (*.ANI, *.CUR)"));
    return 0;
}
