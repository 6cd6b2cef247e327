#include "quickview/TViewerChoice.h"
#include "quickview/images/TThumbnailCache.h"
#include "shell/TThumbnailProvider.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <utime.h>

// The pictures behind the lists' thumbnails: the shared cache first, then the program's own
// decoders (JPEG at the adaptive scale) or the configured picture viewer, stored for next time.
class TstThumbnailProvider : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { FEnv = std::make_unique<TestEnvironment>(); }
    void init();
    void cachedThumbnailIsNotDecodedAgain();
    void decodedPicturesAreStored();
    void picturesOfThePictureViewer();
    void adaptiveJpegScale();

private:
    QByteArray Host(const QString& name) const { return QFile::encodeName(FDir->filePath(name)); }
    QByteArray SavePicture(const QString& name, const QSize& size, const char* format);

    std::unique_ptr<TestEnvironment> FEnv;
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TThumbnailProvider> FProvider;
    QByteArray FCacheRoot;
};

void TstThumbnailProvider::init() {
    FDir = std::make_unique<QTemporaryDir>();
    FCacheRoot = QFile::encodeName(FDir->filePath(QStringLiteral("cache/thumbnails")));
    FProvider = std::make_unique<TThumbnailProvider>(FCacheRoot, TViewerLists::Standard(true));
}

QByteArray TstThumbnailProvider::SavePicture(const QString& name, const QSize& size,
                                             const char* format) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    picture.save(FDir->filePath(name), format);
    return Host(name);
}

void TstThumbnailProvider::cachedThumbnailIsNotDecodedAgain() {
    // What another program stored for this version of the file is taken, though the file
    // itself would not even decode.
    const QByteArray host = Host(QStringLiteral("photo.jpg"));
    QVERIFY(writeFile(QFile::decodeName(host), "no JPEG at all"));
    const TThumbnailCache cache(FCacheRoot);
    QImage theirs(128, 96, QImage::Format_RGB32);
    theirs.fill(Qt::green);
    QVERIFY(cache.Store(host, theirs, TThumbnailCache::Normal));
    const QImage shown = FProvider->Picture(host, QStringLiteral("photo.jpg"), QSize(96, 72));
    QCOMPARE(QColor(shown.pixel(3, 3)), QColor(Qt::green));
    // Saved again: the entry is stale and the file is decoded, which fails.
    const struct utimbuf times { 1500000000, 1500000000 };
    ::utime(host.constData(), &times);
    QVERIFY(FProvider->Picture(host, QStringLiteral("photo.jpg"), QSize(96, 72)).isNull());
}

void TstThumbnailProvider::decodedPicturesAreStored() {
    const QByteArray host = SavePicture(QStringLiteral("bild.png"), QSize(300, 200), "PNG");
    const QImage picture = FProvider->Picture(host, QStringLiteral("bild.png"), QSize(96, 72));
    QCOMPARE(picture.size(), QSize(300, 200));
    const QImage stored = TThumbnailCache(FCacheRoot).Find(host, TThumbnailCache::Normal);
    QCOMPARE(stored.size(), QSize(128, 85));
    // A file that is no picture gives none, and nothing is stored for it.
    const QByteArray text = Host(QStringLiteral("notes.txt"));
    QVERIFY(writeFile(QFile::decodeName(text), "words"));
    QVERIFY(FProvider->Picture(text, QStringLiteral("notes.txt"), QSize(96, 72)).isNull());
    QVERIFY(TThumbnailCache(FCacheRoot).Find(text, TThumbnailCache::Normal).isNull());
}

void TstThumbnailProvider::picturesOfThePictureViewer() {
    const QByteArray tif = Host(QStringLiteral("scan.tif"));
    QVERIFY(writeFile(QFile::decodeName(tif), "II*"));
    QVERIFY(FProvider->Picture(tif, QStringLiteral("scan.tif"), QSize(96, 72)).isNull());
    const QByteArray png = SavePicture(QStringLiteral("source.png"), QSize(20, 10), "PNG");
    const QString script = FDir->filePath(QStringLiteral("convert.sh"));
    QVERIFY(writeFile(script, "#!/bin/sh\ncat '" + png + "' > \"$2\"\n"));
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    FProvider->SetConverter(script);
    QCOMPARE(FProvider->Picture(tif, QStringLiteral("scan.tif"), QSize(96, 72)).size(),
             QSize(20, 10));
}

void TstThumbnailProvider::adaptiveJpegScale() {
    // Each JPEG is a file of its own, so the cache never answers for it.
    QCOMPARE(FProvider->Scale(), 2);
    // 1000 pixels at a quarter are 250, more than twice 96: the next JPEG comes smaller.
    const QByteArray large = SavePicture(QStringLiteral("large.jpg"), QSize(1000, 800), "JPG");
    QCOMPARE(FProvider->Picture(large, QStringLiteral("large.jpg"), QSize(96, 72)).width(), 250);
    QCOMPARE(FProvider->Scale(), 3);
    // 400 pixels at an eighth are 50, less than 96: decoded again whole, the scale comes down.
    const QByteArray small = SavePicture(QStringLiteral("small.jpg"), QSize(400, 300), "JPG");
    QCOMPARE(FProvider->Picture(small, QStringLiteral("small.jpg"), QSize(96, 72)).width(), 400);
    QCOMPARE(FProvider->Scale(), 2);
    FProvider->ResetScale();
    QCOMPARE(FProvider->Scale(), 2);
}

QTEST_MAIN(TstThumbnailProvider)
#include "tst_thumbnailprovider.moc"
