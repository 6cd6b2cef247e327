#pragma once

#include <QPoint>
#include <QScrollArea>

#include <memory>

class TOxAniCursor;
class TOxImage;

// The quick view's picture page ("ScrollBox1"): a scrolling box around the picture view
// ("Image1"). The picture stands at its own size, centred while it is smaller than the box,
// and a picture larger than the box is moved with the mouse (a hand cursor shows it can be);
// with AlignPicture it is scaled to the box instead. The empty part of the box shows the
// background colour the user chose.
class TPictureBox : public QScrollArea {
    Q_OBJECT

public:
    explicit TPictureBox(QWidget* parent = nullptr);

    TOxImage* Image() const { return FImage; }
    // Shows a still picture or an animated cursor (then picture is its first frame).
    void ShowPicture(const QImage& picture, std::shared_ptr<TOxAniCursor> cursor = {});
    void Clear();
    bool HasPicture() const;
    QSize PictureSize() const;

    bool AlignPicture() const { return FAlign; }
    void SetAlignPicture(bool on);
    QColor BackgroundColor() const;
    void SetBackgroundColor(const QColor& colour);

    // The picture is larger than the box and not scaled to it: the mouse moves it.
    bool CanPan() const;
    void ScrollToTopLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    void UpdateCursor();

    TOxImage* FImage;
    bool FAlign = false;
    bool FPanning = false;
    QPoint FPressPoint;
};
