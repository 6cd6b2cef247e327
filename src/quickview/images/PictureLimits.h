#pragma once

#include <QtGlobal>

// The largest picture any decoder of the program accepts, in pixels (width x height,
// computed in 64 bits). A header that asks for more is refused before anything is
// allocated, so a malformed or hostile file can never make the program reserve gigabytes.
// 2^28 pixels is a 16384 x 16384 picture: 1 GiB at 32 bits per pixel.
inline constexpr quint64 MaxPicturePixels = quint64(1) << 28;

// Whether a picture of width x height fits the limit (both sides positive).
inline bool PictureSizeAllowed(qint64 width, qint64 height) {
    return width > 0 && height > 0 && quint64(width) * quint64(height) <= MaxPicturePixels;
}
