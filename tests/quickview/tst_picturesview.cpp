/*
 * Exercises TOxImage through Qt Test slots: its defaults, the placement that the static
 * DrawingRect works out from the client size and the picture size, auto-sizing and the
 * opaque-paint attribute as the picture and the geometry change, painting over the background
 * colour or the parent, and cursor animation tied to visibility. twoFrameCursor builds a two-frame
 * animated cursor in memory, and both the painting test and the animation test use it. solid
 * builds single-colour images in a chosen format. Each slot creates its own view, so no state
 * passes from one slot to the next.
 */
#include "PictureTestData.h"
#include "quickview/ui/TOxImage.h"

#include <QSignalSpy>
#include <QTest>

// The picture view: its drawing rectangle, sizing, painting over the background colour,
// and the animation of a cursor while it is visible.
class TstPicturesView : public QObject {
    Q_OBJECT

private slots:
    void identity();
    void drawingRect_data();
    void drawingRect();
    void autoSizeAndOpacity();
    void paintsBackgroundUnlessTransparent();
    void animatesWhileVisible();
};

namespace {

// Builds an ANI file in memory from the shared builders, with a "fram" list holding two icon
// chunks: a solid green frame first and the masked frame second, so frame index 1 is the masked
// one.
std::shared_ptr<TOxAniCursor> twoFrameCursor() {
    auto cursor = std::make_shared<TOxAniCursor>();
    // The second frame's top-left pixel is masked out.
    const QByteArray row = QByteArray("\0\0\xff\0\0\0\xff\0", 8);
    // The colour rows and the mask rows are passed separately, and only the first mask row is
    // non-zero.
    const QByteArray masked = iconResource(
        2, 2,
        iconDib(2, 2, 32, {}, {row, row}, {QByteArray("\x80\0\0\0", 4), QByteArray(4, '\0')}));
    cursor->Load(aniFile(aniHeader(2, 2, 1) +
                         riffList("fram", riffChunk("icon", solidFrame(qRgb(0, 255, 0))) +
                                              riffChunk("icon", masked))));
    return cursor;
}

// Returns a one-colour image; the RGB32 default has no alpha, so tests pass ARGB32 where a clear
// pixel must survive.
QImage solid(QSize size, QRgb colour, QImage::Format format = QImage::Format_RGB32) {
    QImage image(size, format);
    image.fill(colour);
    return image;
}

} // namespace

// Checks the state a fresh view starts in: its object name, its accessible name, a 105x105 size,
// no picture, and every display flag off.
void TstPicturesView::identity() {
    TOxImage view;
    QCOMPARE(view.objectName(), QStringLiteral("Image1"));
    QCOMPARE(view.accessibleName(), QStringLiteral("Bild"));
    QCOMPARE(view.size(), QSize(105, 105));
    QVERIFY(!view.HasPicture());
    QVERIFY(!view.AutoSize() && !view.Center() && !view.Stretch() && !view.Transparent());
}

void TstPicturesView::drawingRect_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("hasPicture");
    QTest::addColumn<bool>("stretch");
    QTest::addColumn<bool>("center");
    QTest::addColumn<QRect>("expected");
    const QSize client(200, 100);
    // Without a picture, the whole client is returned whatever the stretch and center flags are.
    QTest::newRow("no picture") << client << QSize(50, 50) << false << true << true
                                << QRect(0, 0, 200, 100);
    QTest::newRow("top left") << client << QSize(50, 30) << true << false << false
                              << QRect(0, 0, 50, 30);
    // Centred: (200-50)/2 = 75 and (100-30)/2 = 35.
    QTest::newRow("centred") << client << QSize(50, 30) << true << false << true
                             << QRect(75, 35, 50, 30);
    // The halves round down: (200-51)/2 = 74.5 gives 74, and (100-31)/2 = 34.5 gives 34.
    QTest::newRow("centred, odd remainder")
        << client << QSize(51, 31) << true << false << true << QRect(74, 34, 51, 31);
    // A picture larger than the client gets negative offsets that truncate toward zero: -2.5 gives
    // -2 and -1.5 gives -1.
    QTest::newRow("centred, larger than the client")
        << client << QSize(205, 103) << true << false << true << QRect(-2, -1, 205, 103);
    // Stretch keeps proportions and centres even with center off: 100/40 = 2.5 scales 50x40 to
    // 125x100, and (200-125)/2 = 37.5 gives x 37.
    QTest::newRow("stretched by height")
        << client << QSize(50, 40) << true << true << false << QRect(37, 0, 125, 100);
    QTest::newRow("stretched by width")
        << client << QSize(400, 100) << true << true << true << QRect(0, 25, 200, 50);
    // The scale is 100/7, so the width 3*100/7 = 42.86 rounds to 43, and (200-43)/2 = 78.5 gives
    // 78.
    QTest::newRow("stretched, rounded")
        << client << QSize(3, 7) << true << true << false << QRect(78, 0, 43, 100);
    // A zero-sized picture with stretch on gives the whole client instead of dividing by zero.
    QTest::newRow("stretched, no size")
        << client << QSize(0, 0) << true << true << false << QRect(0, 0, 200, 100);
}

// DrawingRect is static, so every row is checked without a widget.
void TstPicturesView::drawingRect() {
    QFETCH(QSize, client);
    QFETCH(QSize, picture);
    QFETCH(bool, hasPicture);
    QFETCH(bool, stretch);
    QFETCH(bool, center);
    QFETCH(QRect, expected);
    QCOMPARE(TOxImage::DrawingRect(client, picture, hasPicture, stretch, center), expected);
}

void TstPicturesView::autoSizeAndOpacity() {
    TOxImage view;
    view.show(); // a hidden widget gets its resize events only when shown
    // Without AutoSize, a 300x200 picture leaves the view at its default 105x105.
    view.SetPicture(solid(QSize(300, 200), qRgb(1, 2, 3)));
    QCOMPARE(view.size(), QSize(105, 105));
    QVERIFY(view.testAttribute(Qt::WA_OpaquePaintEvent)); // covers the control
    // Turning AutoSize on resizes the view to the current picture at once.
    view.SetAutoSize(true);
    QCOMPARE(view.size(), QSize(300, 200));
    // While AutoSize is on, each new picture resizes the view again.
    view.SetPicture(solid(QSize(40, 30), qRgb(1, 2, 3)));
    QCOMPARE(view.size(), QSize(40, 30));
    // A 40x30 picture in a 60x30 client leaves a 20-pixel strip that the picture does not paint.
    view.resize(60, 30);
    QVERIFY(!view.testAttribute(Qt::WA_OpaquePaintEvent)); // no longer covers it
    // Stretching 40x30 into 60x30 is bound by the height, so the scale is 1 and the picture stays
    // 40x30 with margins on both sides.
    view.SetStretch(true);
    QVERIFY(!view.testAttribute(Qt::WA_OpaquePaintEvent)); // proportions keep a margin
    // At 80x60 the 4:3 picture scales exactly to the client and covers it again.
    view.resize(80, 60);
    QVERIFY(view.testAttribute(Qt::WA_OpaquePaintEvent));
    // This picture is fully transparent, and once Transparent is on the view no longer claims to
    // paint opaquely.
    view.SetPicture(solid(QSize(4, 3), qRgba(1, 2, 3, 0), QImage::Format_ARGB32));
    view.SetTransparent(true);
    QVERIFY(!view.testAttribute(Qt::WA_OpaquePaintEvent));
    // Clear drops both the picture and its size.
    view.Clear();
    QVERIFY(!view.HasPicture());
    QVERIFY(view.PictureSize().isEmpty());
}

// A picture with alpha over the background colour, or (transparent) over what lies behind.
void TstPicturesView::paintsBackgroundUnlessTransparent() {
    QWidget parent;
    // The parent fills itself with yellow, so any area the view leaves unpainted shows yellow in
    // the grab.
    parent.setAutoFillBackground(true);
    QPalette colours = parent.palette();
    colours.setColor(QPalette::Window, QColor(255, 255, 0));
    parent.setPalette(colours);
    parent.resize(40, 40);
    auto* view = new TOxImage(&parent);
    view->resize(40, 40);
    view->SetBackgroundColor(QColor(0, 0, 255));
    // Centring a 10x10 picture in 40x40 places it at (15,15), so (15,15) is the picture's clear
    // pixel (0,0) and (20,20) lies inside the red area.
    view->SetCenter(true);
    QImage picture = solid(QSize(10, 10), qRgb(255, 0, 0), QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(0, 0, 0, 0));
    view->SetPicture(picture);
    QImage shot = parent.grab().toImage();
    QCOMPARE(shot.pixel(20, 20), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(15, 15), qRgb(0, 0, 255)); // the clear pixel on the background colour
    QCOMPARE(shot.pixel(2, 2), qRgb(255, 255, 0)); // outside the picture: the parent
    // With Transparent on, the background colour is no longer painted, and the clear pixel shows
    // the parent.
    view->SetTransparent(true);
    shot = parent.grab().toImage();
    QCOMPARE(shot.pixel(15, 15), qRgb(255, 255, 0));
    QCOMPARE(shot.pixel(16, 16), qRgb(255, 0, 0));

    // A cursor's masked pixel likewise.
    view->SetTransparent(false);
    // ShowFrame(1) selects the masked frame before the cursor reaches the view; with center off
    // that frame sits at (0,0), over the blue background again.
    auto cursor = twoFrameCursor();
    cursor->ShowFrame(1);
    view->SetAniCursor(cursor);
    view->SetCenter(false);
    shot = parent.grab().toImage();
    QCOMPARE(shot.pixel(0, 0), qRgb(0, 0, 255));
    QCOMPARE(shot.pixel(1, 0), qRgb(255, 0, 0));
}

// Animation runs only while the view is visible, and a cursor is required for it.
void TstPicturesView::animatesWhileVisible() {
    TOxImage view;
    auto cursor = twoFrameCursor();
    view.SetAniCursor(cursor);
    QCOMPARE(view.PictureSize(), QSize(2, 2));
    QVERIFY(!view.Animating()); // not visible yet
    QSignalSpy frames(&view, &TOxImage::FrameChanged);
    view.show();
    QVERIFY(view.Animating());
    // QTRY_VERIFY waits for the timer to fire twice; with two frames, the index goes 1 and then
    // wraps to 0.
    QTRY_VERIFY(frames.size() >= 2);
    QCOMPARE(frames.at(0).at(0).toInt(), 1);
    QCOMPARE(frames.at(1).at(0).toInt(), 0);
    // Hiding stops the animation, and showing the view again restarts it.
    view.hide();
    QVERIFY(!view.Animating());
    view.show();
    QVERIFY(view.Animating());
    // Setting a still picture replaces the cursor, which stops the animation and drops the cursor.
    view.SetPicture(solid(QSize(3, 3), qRgb(9, 9, 9)));
    QVERIFY(!view.Animating());
    QVERIFY(!view.AniCursor());
    view.SetAniCursor(std::make_shared<TOxAniCursor>()); // empty: nothing to show
    QVERIFY(!view.HasPicture());
    QVERIFY(!view.Animating());
}

// QTEST_MAIN creates a QApplication, which the widgets in these tests need.
QTEST_MAIN(TstPicturesView)
#include "tst_picturesview.moc"
