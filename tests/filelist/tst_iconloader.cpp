#include "DirViewChecks.h"
#include "filelist/TDirView.h"
#include "filelist/ui/TListIconLoader.h"
#include "filelist/ui/TOxListView.h"
#include "filelist/ui/TThumbnailRender.h"
#include "support/DriveFixture.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QMutex>
#include <QScrollBar>
#include <QTest>
#include <QThread>

#include <atomic>
#include <utime.h>

// The background work that brings a list's thumbnails: off the user-interface thread, visible
// items first, started again from the new top when the list scrolls.
class TstIconLoader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { FEnv = std::make_unique<TestEnvironment>(); }
    void init();
    void cleanup();
    void pictureRects_data();
    void pictureRects();
    void smallPictureCentredAtItsOwnSize();
    void thumbnailsComeFromTheWorker();
    void scrollingStartsAtTheNewTop();
    void changedFileGetsANewThumbnail();

private:
    // Shows the folder c\ with count pictures named p0000.png ... in the thumbnail style.
    void ShowPictures(int count);
    void WaitUntilIdle();

    std::unique_ptr<TestEnvironment> FEnv;
    std::unique_ptr<DriveFixture> FFixture;
    std::unique_ptr<TDirView> FDir;
    std::unique_ptr<TOxListView> FList;
    // What the provider saw; shared with the workers.
    struct TProviderLog {
        QMutex Mutex;
        QStringList Names;
        bool OnMainThread = false;
        std::atomic<int> DelayMs{0};
    };
    std::shared_ptr<TProviderLog> FLog;
};

void TstIconLoader::init() {
    FFixture = std::make_unique<DriveFixture>();
    FLog = std::make_shared<TProviderLog>();
    FDir = std::make_unique<TDirView>();
    FList = std::make_unique<TOxListView>();
    FList->SetDirView(FDir.get());
    FList->resize(500, 300);
    auto log = FLog;
    QThread* mainThread = QThread::currentThread();
    FList->IconLoader()->SetPictureProvider(
        [log, mainThread](const QByteArray& host, const QString& name, const QSize&) {
            if (log->DelayMs > 0)
                QThread::msleep(log->DelayMs);
            QMutexLocker lock(&log->Mutex);
            log->Names << name;
            log->OnMainThread |= QThread::currentThread() == mainThread;
            if (!name.endsWith(QLatin1String(".png")))
                return QImage();
            QImage picture(QString::fromUtf8(host));
            return picture;
        });
}

void TstIconLoader::cleanup() {
    FList.reset();
    FDir.reset();
    FFixture.reset();
}

void TstIconLoader::ShowPictures(int count) {
    for (int i = 0; i < count; ++i) {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i % 360, 200, 200));
        picture.save(FFixture->path(QStringLiteral("c/p%1.png").arg(i, 4, 10, QChar(u'0'))));
    }
    FFixture->makeFile(QStringLiteral("c/notes.txt"), "text");
    FList->SetViewStyle(vsxThumb);
    FList->show();
    QVERIFY(QTest::qWaitForWindowExposed(FList.get()));
    QSignalSpy loaded(FDir.get(), &TDirView::OnLoaded);
    FDir->SetPath(QStringLiteral("C:\\"));
    QVERIFY(waitForSignals(loaded));
}

void TstIconLoader::WaitUntilIdle() {
    QTRY_VERIFY_WITH_TIMEOUT(!FList->IconLoader()->Busy(), 20000);
    QCoreApplication::processEvents();
}

void TstIconLoader::pictureRects_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("expected");
    // The drawing area of a 96 x 72 thumbnail is 92 x 68 at (2, 2); scaled pictures keep
    // ThumbFrameSize (3) + 1 more a side: 84 x 60 at (6, 6).
    QTest::newRow("small, own size") << QSize(20, 20) << QRect(38, 26, 20, 20);
    QTest::newRow("wide") << QSize(400, 100) << QRect(6, 25, 84, 21);
    QTest::newRow("tall") << QSize(100, 400) << QRect(40, 6, 15, 60);
    QTest::newRow("as wide as the area") << QSize(92, 10) << QRect(6, 31, 84, 9);
    QTest::newRow("one pixel") << QSize(1, 1) << QRect(47, 35, 1, 1);
}

void TstIconLoader::pictureRects() {
    QFETCH(QSize, picture);
    QFETCH(QRect, expected);
    QCOMPARE(ThumbnailPictureRect(picture, QSize(96, 72), 3), expected);
}

void TstIconLoader::smallPictureCentredAtItsOwnSize() {
    QImage picture(20, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QPalette palette;
    palette.setColor(QPalette::Button, Qt::gray);
    const QImage thumb = RenderThumbnail(picture, QSize(96, 72), 3, palette);
    QCOMPARE(thumb.size(), QSize(96, 72));
    QCOMPARE(QColor(thumb.pixel(38, 26)), QColor(Qt::red));
    QCOMPARE(QColor(thumb.pixel(57, 45)), QColor(Qt::red));
    QCOMPARE(QColor(thumb.pixel(37, 26)), QColor(Qt::gray));
    QCOMPARE(QColor(thumb.pixel(58, 45)), QColor(Qt::gray));
}

void TstIconLoader::thumbnailsComeFromTheWorker() {
    ShowPictures(30);
    WaitUntilIdle();
    const int png = FDir->IndexOf(QStringLiteral("p0001.png"));
    const int text = FDir->IndexOf(QStringLiteral("notes.txt"));
    QTRY_VERIFY(!FList->IconLoader()->Thumbnail(png).isNull());
    QCOMPARE(FList->IconLoader()->Thumbnail(png).size(), QSize(96, 72));
    // A file without a picture was looked at once and shows its icon in the frame.
    QVERIFY(FList->IconLoader()->ThumbnailDone(text));
    QVERIFY(FList->IconLoader()->Thumbnail(text).isNull());
    QMutexLocker lock(&FLog->Mutex);
    QVERIFY(!FLog->OnMainThread);
    // Every result restarts the work from the top: nothing is made twice for that.
    QStringList names = FLog->Names;
    QCOMPARE(names.removeDuplicates(), 0);
    QVERIFY(names.contains(QStringLiteral("p0001.png")));
}

void TstIconLoader::scrollingStartsAtTheNewTop() {
    FLog->DelayMs = 30;
    ShowPictures(400);
    // Scrolled to the end at once: the pictures there are made, the long middle never is.
    QAbstractItemView* view = FList->ItemView();
    view->scrollToBottom();
    WaitUntilIdle();
    const int last = FDir->Count() - 1;
    QTRY_VERIFY_WITH_TIMEOUT(FList->IconLoader()->ThumbnailDone(last), 20000);
    QMutexLocker lock(&FLog->Mutex);
    QVERIFY2(FLog->Names.size() < 200, qPrintable(QString::number(FLog->Names.size())));
    QVERIFY(!FLog->Names.contains(QStringLiteral("p0200.png")));
}

void TstIconLoader::changedFileGetsANewThumbnail() {
    ShowPictures(2);
    WaitUntilIdle();
    const QString name = QStringLiteral("p0000.png");
    QTRY_VERIFY(!FList->IconLoader()->Thumbnail(FDir->IndexOf(name)).isNull());
    // Saved again with other content: the list's update brings the new time, and the
    // thumbnail of the old version is no longer shown.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::black);
    const QString path = FFixture->path(QStringLiteral("c/") + name);
    picture.save(path);
    const QByteArray host = QFile::encodeName(path);
    const struct utimbuf times { 1600000000, 1600000000 };
    ::utime(host.constData(), &times);
    FDir->Reload();
    QTRY_COMPARE_WITH_TIMEOUT(FLog->Names.count(name), 2, 20000);
    WaitUntilIdle();
    const QImage shown = FList->IconLoader()->Thumbnail(FDir->IndexOf(name)).toImage();
    QVERIFY(!shown.isNull());
    QCOMPARE(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::black));
}

QTEST_MAIN(TstIconLoader)
#include "tst_iconloader.moc"
