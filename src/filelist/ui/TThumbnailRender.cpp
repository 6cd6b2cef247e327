/*
 * Places the picture and paints the thumbnail. ThumbnailPictureRect fixes the rectangle and
 * RenderThumbnail paints into a fresh image using that same rectangle, so the layout and the
 * painting cannot disagree.
 */
#include "filelist/ui/TThumbnailRender.h"

#include <QPainter>
#include <qdrawutil.h>

QRect ThumbnailPictureRect(const QSize& picture, const QSize& size, int frameSize) {
    const QRect area = QRect(QPoint(0, 0), size).adjusted(2, 2, -2, -2);
    if (picture.isEmpty() || area.isEmpty())
        return {};
    // The test is strict, so a picture exactly as wide or as tall as the area is scaled. For
    // example, size 100x100 gives an area 96 pixels wide.
    if (picture.width() < area.width() && picture.height() < area.height()) {
        QRect rect(QPoint(0, 0), picture);
        rect.moveCenter(area.center());
        return rect;
    }
    const QRect room = area.adjusted(frameSize + 1, frameSize + 1, -frameSize - 1, -frameSize - 1);
    if (room.isEmpty())
        return {};
    // Worked example: area 96x96 with frameSize 2 leaves a room of 90x90. A 200x100 picture gives
    // a factor of min(0.9, 0.45) = 0.45, so it is drawn at 90x45.
    const double factor =
        qMin(double(room.height()) / picture.height(), double(room.width()) / picture.width());
    const QSize scaled(qMax(1, qRound(picture.width() * factor)),
                       qMax(1, qRound(picture.height() * factor)));
    QRect rect(QPoint(0, 0), scaled);
    rect.moveCenter(room.center());
    return rect;
}

QImage RenderThumbnail(const QImage& picture, const QSize& size, int frameSize,
                       const QPalette& palette) {
    QImage thumb(size, QImage::Format_RGB32);
    thumb.fill(palette.color(QPalette::Button));
    QPainter painter(&thumb);
    const QRect target = ThumbnailPictureRect(picture.size(), size, frameSize);
    if (!target.isEmpty()) {
        // Only the small-picture branch keeps the picture's own size, so only scaled pictures get
        // the frame.
        if (target.size() == picture.size()) {
            painter.drawImage(target.topLeft(), picture);
        } else {
            painter.drawImage(target, picture.scaled(target.size(), Qt::IgnoreAspectRatio,
                                                     Qt::SmoothTransformation));
            qDrawShadeRect(&painter, target.adjusted(-1, -1, 0, 0), palette, true, 1);
        }
    }
    // Drawn last so the border lies over the fill and any picture near the edge.
    qDrawWinPanel(&painter, thumb.rect(), palette, false);
    return thumb;
}
