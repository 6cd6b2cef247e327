#pragma once

#include "quickview/images/TOxAniCursor.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <memory>

// The picture view of the quick view ("Image1", accessible name "Bild"): shows one still
// picture or an animated cursor, which it animates itself while it is visible (one timer
// at the cursor's interval, each tick the cursor's own rule). 105 x 105 at creation.
// Paints only the picture's rectangle: around it the parent's background shows, and it is
// opaque only when the picture is not transparent and covers the whole control.
class TOxImage : public QWidget {
    Q_OBJECT

public:
    explicit TOxImage(QWidget* parent = nullptr);

    // A still picture; stops an animation. A null image clears the view.
    void SetPicture(const QImage& image);
    // An animated cursor, shown from its current frame and animated from now on; null clears.
    void SetAniCursor(std::shared_ptr<TOxAniCursor> cursor);
    void Clear();

    bool HasPicture() const;
    // The picture's own size (for a cursor, its frames' size); empty without a picture.
    QSize PictureSize() const;
    const TOxAniCursor* AniCursor() const { return FCursor.get(); }
    bool Animating() const { return FTimer.isActive(); }

    // Resizes the control to the picture whenever one is set.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool on);
    // The picture at its own size, centred (else at the top left).
    bool Center() const { return FCenter; }
    void SetCenter(bool on);
    // The picture scaled to fit the control, keeping its proportions, centred.
    bool Stretch() const { return FStretch; }
    void SetStretch(bool on);
    // Transparent: pixels with alpha show what lies behind the control; otherwise the
    // picture is drawn over its rectangle filled with the background colour.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool on);
    QColor BackgroundColor() const { return FBackground; }
    void SetBackgroundColor(const QColor& colour);

    // Where a picture of the given size is drawn in a client area: without a picture the
    // client area; stretched, scaled by the smaller of the two ratios (client / picture),
    // rounded, centred (the client area when the picture has no size); centred at its own
    // size; or at its own size at the top left. Centring divides toward zero, so a picture
    // larger than the client reaches out on both sides.
    static QRect DrawingRect(QSize client, QSize picture, bool hasPicture, bool stretch,
                             bool center);
    QRect DrawingRect() const;

signals:
    // The animation showed another frame.
    void FrameChanged(int frame);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void TimerTick();
    void PictureChanged();
    void UpdateAnimation();
    void UpdateOpacity();
    QImage ShownImage() const;

    QImage FImage;
    std::shared_ptr<TOxAniCursor> FCursor;
    QTimer FTimer;
    bool FAutoSize = false;
    bool FCenter = false;
    bool FStretch = false;
    bool FTransparent = false;
    QColor FBackground;
};
