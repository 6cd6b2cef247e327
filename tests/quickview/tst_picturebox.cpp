#include "quickview/ui/TOxImage.h"
#include "quickview/ui/TPictureBox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

// The quick view's picture page: a small picture stands centred, a large one is moved with the
// mouse, and a scaled one fills the box.
class TstPictureBox : public QObject {
    Q_OBJECT

private slots:
    void smallPictureIsCentred();
    void largePictureIsPanned();
    void alignedPictureFillsTheBox();

private:
    static QImage Picture(int width, int height) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::darkRed);
        return picture;
    }
};

void TstPictureBox::smallPictureIsCentred() {
    TPictureBox box;
    box.resize(300, 200);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.ShowPicture(Picture(100, 50));
    QCOMPARE(box.Image()->size(), QSize(100, 50));
    const QRect viewport = box.viewport()->rect();
    QTRY_COMPARE(box.Image()->geometry().center(), viewport.center());
    QVERIFY(!box.CanPan());
    QCOMPARE(box.viewport()->cursor().shape(), Qt::ArrowCursor);
}

void TstPictureBox::largePictureIsPanned() {
    TPictureBox box;
    box.resize(300, 200);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.ShowPicture(Picture(2000, 1500));
    QVERIFY(box.CanPan());
    QCOMPARE(box.viewport()->cursor().shape(), Qt::OpenHandCursor);
    box.ScrollToTopLeft();
    // Dragging the picture to the upper left shows what lies to its lower right.
    QWidget* image = box.Image();
    QTest::mousePress(image, Qt::LeftButton, {}, QPoint(150, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 70), image->mapToGlobal(QPointF(100, 70)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(image, &move);
    QTest::mouseRelease(image, Qt::LeftButton, {}, QPoint(100, 70));
    QCOMPARE(box.horizontalScrollBar()->value(), 50);
    QCOMPARE(box.verticalScrollBar()->value(), 30);
    // Released: moving no longer pans.
    QMouseEvent after(QEvent::MouseMove, QPointF(10, 10), image->mapToGlobal(QPointF(10, 10)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(image, &after);
    QCOMPARE(box.horizontalScrollBar()->value(), 50);
}

void TstPictureBox::alignedPictureFillsTheBox() {
    TPictureBox box;
    box.resize(300, 200);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.SetAlignPicture(true);
    box.ShowPicture(Picture(2000, 1500));
    QVERIFY(!box.CanPan());
    QTRY_COMPARE(box.Image()->size(), box.viewport()->size());
    QVERIFY(box.Image()->Stretch());
    // Back to its own size, and the box can be panned again.
    box.SetAlignPicture(false);
    QCOMPARE(box.Image()->size(), QSize(2000, 1500));
    QVERIFY(box.CanPan());
}

QTEST_MAIN(TstPictureBox)
#include "tst_picturebox.moc"
