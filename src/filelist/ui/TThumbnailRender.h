#pragma once

#include <QImage>
#include <QPalette>
#include <QSize>

// The thumbnail of a loaded picture as the lists show it: the thumbnail's size filled with the
// button face; a picture smaller than the drawing area (the size less 2 pixels a side) in
// both directions is centred at its own size, a larger one is scaled to fit the area less
// frameSize + 1 pixels a side, keeping its aspect ratio, centred, with a sunken one-pixel frame
// around it; a raised border goes around the whole. Pure: it paints only into the QImage it
// returns, so it runs on the icon worker.
QImage RenderThumbnail(const QImage& picture, const QSize& size, int frameSize,
                       const QPalette& palette);

// Where the picture lands inside a thumbnail of size (before the frame around it).
QRect ThumbnailPictureRect(const QSize& picture, const QSize& size, int frameSize);
