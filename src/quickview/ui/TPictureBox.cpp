/*
 * Wraps a TOxImage in a scroll area and switches it between two layouts: natural size with
 * auto-size, centred by the scroll area, or widget-resizable with stretch and centre so the image
 * fills the viewport. Mouse events of both the image and the viewport pass through one event
 * filter that drags the scroll bars, and the cursor shape follows CanPan after every layout change
 * and resize.
 */
#include "quickview/ui/TPictureBox.h"

#include "quickview/ui/TOxImage.h"

#include <QMouseEvent>
#include <QScrollBar>

TPictureBox::TPictureBox(QWidget* parent) : QScrollArea(parent), FImage(new TOxImage) {
    setObjectName(QStringLiteral("ScrollBox1"));
    setAccessibleName(QStringLiteral("Bildanzeige"));
    setAlignment(Qt::AlignCenter);
    setWidget(FImage);
    FImage->installEventFilter(this);
    viewport()->installEventFilter(this);
    // Without auto-fill the viewport would not paint its Window colour, so the area around a small
    // picture would not show the chosen background.
    viewport()->setAutoFillBackground(true);
    SetBackgroundColor(QColor(128, 128, 128));
    Layout();
}

void TPictureBox::ShowPicture(const QImage& picture, std::shared_ptr<TOxAniCursor> cursor) {
    if (cursor)
        FImage->SetAniCursor(std::move(cursor));
    else
        FImage->SetPicture(picture);
    Layout();
}

void TPictureBox::Clear() {
    FImage->Clear();
    FPanning = false;
    Layout();
}

bool TPictureBox::HasPicture() const {
    return FImage->HasPicture();
}

QSize TPictureBox::PictureSize() const {
    return FImage->PictureSize();
}

void TPictureBox::SetAlignPicture(bool on) {
    FAlign = on;
    Layout();
}

QColor TPictureBox::BackgroundColor() const {
    return viewport()->palette().color(QPalette::Window);
}

void TPictureBox::SetBackgroundColor(const QColor& colour) {
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Window, colour);
    viewport()->setPalette(palette);
    // The image gets the same colour so the fill under pictures with alpha matches the box around
    // them.
    FImage->SetBackgroundColor(colour);
}

void TPictureBox::ScrollToTopLeft() {
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
}

bool TPictureBox::CanPan() const {
    if (FAlign || !HasPicture())
        return false;
    const QSize picture = PictureSize();
    return picture.width() > viewport()->width() || picture.height() > viewport()->height();
}

// Unscaled, the picture view takes the picture's size and the box centres it while it is
// smaller; scaled, it fills the box and fits the picture in.
void TPictureBox::Layout() {
    FImage->SetStretch(FAlign);
    FImage->SetCenter(FAlign);
    setWidgetResizable(FAlign);
    FImage->SetAutoSize(!FAlign);
    if (!FAlign && !HasPicture())
        FImage->resize(0, 0);
    UpdateCursor();
}

void TPictureBox::UpdateCursor() {
    if (CanPan())
        viewport()->setCursor(Qt::OpenHandCursor);
    else
        viewport()->unsetCursor();
    // The image lies over the viewport where the picture is, so it needs the same cursor or the
    // hand would vanish over the picture itself.
    FImage->setCursor(viewport()->cursor());
}

void TPictureBox::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    UpdateCursor();
}

bool TPictureBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FImage || watched == viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (CanPan()) {
                FPanning = true;
                // Global coordinates are used because scrolling moves the image under the mouse;
                // positions local to it would shift with every step.
                FPressPoint = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            }
            break;
        case QEvent::MouseMove:
            if (FPanning) {
                const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
                // Example: pressed at (100, 100), now at (90, 95) gives delta (10, 5); both bars
                // advance by that, so the picture follows the mouse left and up.
                // QScrollBar::setValue clamps to the bar's range.
                const QPoint delta = FPressPoint - now;
                horizontalScrollBar()->setValue(horizontalScrollBar()->value() + delta.x());
                verticalScrollBar()->setValue(verticalScrollBar()->value() + delta.y());
                FPressPoint = now;
            }
            break;
        case QEvent::MouseButtonRelease:
            FPanning = false;
            break;
        case QEvent::Resize:
            if (watched == viewport())
                UpdateCursor();
            break;
        default:
            break;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}
