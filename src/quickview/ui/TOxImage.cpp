/*
 * Shows either a still QImage or an animated cursor, never both at once: each setter clears the
 * other source and ends in PictureChanged, which resizes (with AutoSize), starts or stops the
 * timer, recomputes opacity and repaints. DrawingRect decides where the picture goes, and both
 * painting and the opaque-paint flag are derived from it, so they agree on which pixels the widget
 * covers. Show and hide events switch the timer, and a tick repaints only when the cursor reports
 * a change.
 */
#include "quickview/ui/TOxImage.h"

#include <QPainter>
#include <QPalette>

#include <cmath>

TOxImage::TOxImage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Image1"));
    setAccessibleName(QStringLiteral("Bild"));
    resize(105, 105);
    FBackground = palette().color(QPalette::Button);
    connect(&FTimer, &QTimer::timeout, this, &TOxImage::TimerTick);
}

void TOxImage::SetPicture(const QImage& image) {
    FCursor.reset();
    FImage = image;
    PictureChanged();
}

void TOxImage::SetAniCursor(std::shared_ptr<TOxAniCursor> cursor) {
    FImage = QImage();
    // A cursor with no frames counts as no picture, so HasPicture stays false and no timer starts
    // for it.
    FCursor = (cursor && !cursor->Empty()) ? std::move(cursor) : nullptr;
    PictureChanged();
}

void TOxImage::Clear() {
    SetPicture(QImage());
}

bool TOxImage::HasPicture() const {
    return FCursor || !FImage.isNull();
}

QSize TOxImage::PictureSize() const {
    if (FCursor)
        return QSize(FCursor->Width(), FCursor->Height());
    return FImage.size();
}

void TOxImage::SetAutoSize(bool on) {
    FAutoSize = on;
    PictureChanged();
}

void TOxImage::SetCenter(bool on) {
    FCenter = on;
    UpdateOpacity();
    update();
}

void TOxImage::SetStretch(bool on) {
    FStretch = on;
    UpdateOpacity();
    update();
}

void TOxImage::SetTransparent(bool on) {
    FTransparent = on;
    UpdateOpacity();
    update();
}

void TOxImage::SetBackgroundColor(const QColor& colour) {
    FBackground = colour;
    update();
}

QRect TOxImage::DrawingRect(QSize client, QSize picture, bool hasPicture, bool stretch,
                            bool center) {
    const QRect area(QPoint(0, 0), client);
    if (!hasPicture)
        return area;
    if (stretch) {
        if (picture.width() <= 0 || picture.height() <= 0)
            return area;
        // Example: client 200 x 100 and picture 400 x 100 give scale min(1.0, 0.5) = 0.5, so a 200
        // x 50 rectangle placed at (0, 25).
        const double scale = std::min(double(client.height()) / picture.height(),
                                      double(client.width()) / picture.width());
        const int width = int(std::lround(picture.width() * scale));
        const int height = int(std::lround(picture.height() * scale));
        return QRect((client.width() - width) / 2, (client.height() - height) / 2, width, height);
    }
    // Example: client 100 x 100 and picture 150 x 150 give (-25, -25, 150, 150), cropped equally
    // on every side.
    if (center)
        return QRect((client.width() - picture.width()) / 2,
                     (client.height() - picture.height()) / 2, picture.width(), picture.height());
    return QRect(QPoint(0, 0), picture);
}

QRect TOxImage::DrawingRect() const {
    return DrawingRect(size(), PictureSize(), HasPicture(), FStretch, FCenter);
}

void TOxImage::PictureChanged() {
    if (FAutoSize && HasPicture())
        resize(PictureSize());
    UpdateAnimation();
    UpdateOpacity();
    update();
}

// The timer runs only while there is a cursor to animate and the control can be seen.
void TOxImage::UpdateAnimation() {
    if (FCursor && isVisible()) {
        FTimer.start(FCursor->TimerInterval());
    } else {
        FTimer.stop();
    }
}

void TOxImage::UpdateOpacity() {
    const QImage shown = ShownImage();
    // The widget may declare itself opaque only if the drawing rectangle covers it completely and
    // no pixel lets the background through; otherwise Qt has to erase beneath it first, or stale
    // pixels would show around or through the picture.
    const bool covers = HasPicture() && DrawingRect().contains(rect());
    const bool seeThrough = FTransparent && (FCursor || shown.hasAlphaChannel());
    setAttribute(Qt::WA_OpaquePaintEvent, covers && !seeThrough);
}

QImage TOxImage::ShownImage() const {
    return FCursor ? FCursor->CurrentImage() : FImage;
}

void TOxImage::TimerTick() {
    // Repaints and signals only when Tick reports true, so ticks that keep the same frame cost
    // nothing.
    if (FCursor && FCursor->Tick()) {
        update();
        emit FrameChanged(FCursor->CurrentFrame());
    }
}

void TOxImage::paintEvent(QPaintEvent*) {
    if (!HasPicture())
        return;
    QPainter painter(this);
    const QRect target = DrawingRect();
    const QImage shown = ShownImage();
    // Unless transparent, every cursor and every picture with an alpha channel gets the background
    // colour under it, so clear pixels show that colour instead of the parent.
    if (!FTransparent && (FCursor || shown.hasAlphaChannel()))
        painter.fillRect(target, FBackground);
    if (shown.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, FStretch);
    painter.drawImage(target, shown);
}

void TOxImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateOpacity();
}

void TOxImage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    UpdateAnimation();
}

void TOxImage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    UpdateAnimation();
}
