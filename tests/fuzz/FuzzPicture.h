#pragma once

#include "FuzzCheck.h"
#include "quickview/images/PictureLimits.h"
#include "quickview/images/TDecodeResult.h"

#include <QString>

// The properties every decoder keeps: a picture within the pixel limit with a full colour
// table where it has one, or exactly the expected error and no picture.
inline void checkDecode(const TDecodeResult& result, const QString& error) {
    if (!result.Ok()) {
        FUZZ_CHECK(result.Error == error);
        FUZZ_CHECK(result.Image.isNull());
        return;
    }
    const QImage& image = result.Image;
    FUZZ_CHECK(!image.isNull());
    FUZZ_CHECK(PictureSizeAllowed(image.width(), image.height()));
    if (image.format() == QImage::Format_Indexed8)
        FUZZ_CHECK(image.colorCount() == 256);
    if (image.format() == QImage::Format_Mono)
        FUZZ_CHECK(image.colorCount() == 2);
}
