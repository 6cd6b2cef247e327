/*
 * Checks the desktop thumbnail cache from outside: how a path becomes a URI, storing and finding
 * entries with their URI and time text, rejecting entries whose file changed or vanished, reading
 * entries written elsewhere, the permissions of what it writes, and refusing to cache its own
 * files. Each test slot gets a fresh temporary folder from init, and MakePicture writes a real PNG
 * there with a fixed modification time. That fixed time makes the Thumb::MTime text predictable.
 * The cache root is always a folder under that temporary folder, so no test touches the user's
 * real cache.
 */
#include "quickview/images/TThumbnailCache.h"

#include "support/TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <utime.h>

// The shared thumbnail cache of the desktop: entries other programs wrote are used, ours are
// written as they expect them, and entries that no longer describe their file are not used.
class TstThumbnailCache : public QObject {
    Q_OBJECT

private slots:
    void init();
    void uris_data();
    void uris();
    void storesAndFinds();
    void staleEntriesAreNotUsed();
    void usesEntriesOfOtherPrograms();
    void writesPrivately();
    void neverThumbnailsItself();

private:
    // Writes a one-colour PNG of the given size under FDir, then sets its access and modification
    // times to mtime, and returns the path in local 8-bit encoding. The default time is the one
    // storesAndFinds expects to read back as Thumb::MTime.
    QByteArray MakePicture(const QString& name, int width, int height, qint64 mtime = 1700000000);

    // Recreated by init before every slot, so each test starts with an empty folder that is
    // removed when it is replaced.
    std::unique_ptr<QTemporaryDir> FDir;
};

void TstThumbnailCache::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

QByteArray TstThumbnailCache::MakePicture(const QString& name, int width, int height,
                                          qint64 mtime) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = FDir->filePath(name);
    image.save(path, "PNG");
    const QByteArray host = QFile::encodeName(path);
    // Without this the file would carry the time of the save, and the stored MTime could not be
    // compared with a fixed number.
    const struct utimbuf times { time_t(mtime), time_t(mtime) };
    ::utime(host.constData(), &times);
    return host;
}

// Each row pairs raw path bytes with the expected file URI. Blanks, '#', '?', '[', ']', '%' and
// every non-ASCII byte become uppercase %XX per byte, while '(', ')', '+', '&' and '=' stay as
// they are.
void TstThumbnailCache::uris_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("uri");
    QTest::newRow("plain") << QByteArray("/home/a/b.png") << QByteArray("file:///home/a/b.png");
    QTest::newRow("blank and hash")
        << QByteArray("/x/a b#1.jpg") << QByteArray("file:///x/a%20b%231.jpg");
    QTest::newRow("question mark") << QByteArray("/x/a?b") << QByteArray("file:///x/a%3Fb");
    QTest::newRow("kept") << QByteArray("/x/(1)+[2]&=.png")
                          << QByteArray("file:///x/(1)+%5B2%5D&=.png");
    QTest::newRow("umlaut") << QByteArray("/x/\xc3\xa4.png") << QByteArray("file:///x/%C3%A4.png");
    QTest::newRow("emoji") << QByteArray("/x/\xf0\x9f\x98\x80")
                           << QByteArray("file:///x/%F0%9F%98%80");
    // Bytes that are not valid UTF-8 are still escaped one by one, so UriOf works on the bytes and
    // does not decode them as text first.
    QTest::newRow("not UTF-8") << QByteArray("/x/\xff\x0a") << QByteArray("file:///x/%FF%0A");
    // The percent sign itself is escaped, otherwise "100%" could not be told apart from an escape
    // sequence.
    QTest::newRow("percent") << QByteArray("/x/100%") << QByteArray("file:///x/100%25");
}

void TstThumbnailCache::uris() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, uri);
    QCOMPARE(TThumbnailCache::UriOf(path), uri);
}

void TstThumbnailCache::storesAndFinds() {
    const TThumbnailCache cache(QFile::encodeName(FDir->filePath("cache/thumbnails")));
    // The name holds a blank, a non-ASCII letter and '?', so the stored URI and the hashed file
    // name both depend on correct escaping.
    const QByteArray host = MakePicture("Bild ä?.png", 600, 300);
    QVERIFY(cache.Find(host, TThumbnailCache::Normal).isNull());
    QImage picture(600, 300, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(cache.Store(host, picture, TThumbnailCache::Normal));
    const QImage found = cache.Find(host, TThumbnailCache::Normal);
    // The 600x300 picture is scaled so its longer side is 128, keeping the ratio: 300 * 128 / 600
    // = 64.
    QCOMPARE(found.size(), QSize(128, 64));
    QCOMPARE(QColor(found.pixel(10, 10)), QColor(Qt::red));
    // The entry carries its metadata as PNG text keys: the escaped URI and the file's modification
    // time in seconds.
    QCOMPARE(found.text("Thumb::URI").toLatin1(), TThumbnailCache::UriOf(host));
    QCOMPARE(found.text("Thumb::MTime"), QStringLiteral("1700000000"));
    // The entry lies where every desktop program looks for it.
    const QByteArray md5 =
        QCryptographicHash::hash(TThumbnailCache::UriOf(host), QCryptographicHash::Md5).toHex();
    // The entry name is the hex MD5 of the URI plus ".png", under the flavour's folder.
    QVERIFY(QFileInfo::exists(FDir->filePath("cache/thumbnails/normal/" + md5 + ".png")));
    // Large entries are separate; a small picture is never enlarged.
    QVERIFY(cache.Find(host, TThumbnailCache::Large).isNull());
    // A 40x20 picture stored as Large comes back at 40x20, not scaled up to the Large size.
    QVERIFY(cache.Store(host, picture.scaled(40, 20), TThumbnailCache::Large));
    QCOMPARE(cache.Find(host, TThumbnailCache::Large).size(), QSize(40, 20));
    // Requested sizes map to flavours: 96 gives Normal and 200 gives Large.
    QCOMPARE(TThumbnailCache::FlavourFor(96), TThumbnailCache::Normal);
    QCOMPARE(TThumbnailCache::FlavourFor(200), TThumbnailCache::Large);
}

void TstThumbnailCache::staleEntriesAreNotUsed() {
    const TThumbnailCache cache(QFile::encodeName(FDir->filePath("thumbnails")));
    const QByteArray host = MakePicture("a.png", 64, 64);
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(cache.Store(host, picture, TThumbnailCache::Normal));
    QVERIFY(!cache.Find(host, TThumbnailCache::Normal).isNull());
    // The picture is saved again: other time, the entry no longer describes it.
    MakePicture("a.png", 64, 64, 1700000100);
    QVERIFY(cache.Find(host, TThumbnailCache::Normal).isNull());
    // Made anew, it is used again.
    QVERIFY(cache.Store(host, picture, TThumbnailCache::Normal));
    QVERIFY(!cache.Find(host, TThumbnailCache::Normal).isNull());
    // Same time, other size: not the same file either.
    QVERIFY(writeFile(QFile::decodeName(host), "shorter"));
    const struct utimbuf times { 1700000100, 1700000100 };
    ::utime(host.constData(), &times);
    QVERIFY(cache.Find(host, TThumbnailCache::Normal).isNull());
    // A file that is gone has no thumbnail.
    QFile::remove(QFile::decodeName(host));
    // With the file gone, Find has nothing to compare with and returns null even though the entry
    // file still exists.
    QVERIFY(cache.Find(host, TThumbnailCache::Normal).isNull());
}

void TstThumbnailCache::usesEntriesOfOtherPrograms() {
    // Written as another desktop program writes it: URI and time only, no size.
    const QByteArray root = QFile::encodeName(FDir->filePath("thumbnails"));
    const TThumbnailCache cache(root);
    const QByteArray host = MakePicture("photo.jpg", 10, 10);
    QVERIFY(QDir().mkpath(FDir->filePath("thumbnails/normal")));
    // Has only the URI and MTime keys and a size other than ours (128x96, with alpha). Find must
    // accept it, because the check relies on those two keys.
    QImage theirs(128, 96, QImage::Format_ARGB32);
    theirs.fill(Qt::green);
    theirs.setText("Thumb::URI", QString::fromLatin1(TThumbnailCache::UriOf(host)));
    theirs.setText("Thumb::MTime", "1700000000");
    // EntryPath gives the same location Find reads for this URI and flavour.
    QVERIFY(theirs.save(
        QFile::decodeName(cache.EntryPath(TThumbnailCache::UriOf(host), TThumbnailCache::Normal)),
        "PNG"));
    QCOMPARE(QColor(cache.Find(host, TThumbnailCache::Normal).pixel(5, 5)), QColor(Qt::green));
    // An entry for another URI (a hash collision or a moved file) is not taken.
    theirs.setText("Thumb::URI", "file:///elsewhere/photo.jpg");
    QVERIFY(theirs.save(
        QFile::decodeName(cache.EntryPath(TThumbnailCache::UriOf(host), TThumbnailCache::Normal)),
        "PNG"));
    QVERIFY(cache.Find(host, TThumbnailCache::Normal).isNull());
}

void TstThumbnailCache::writesPrivately() {
    // Neither "new" nor the folders below it exist yet, so Store has to create the whole chain.
    const QByteArray root = QFile::encodeName(FDir->filePath("new/cache/thumbnails"));
    const TThumbnailCache cache(root);
    const QByteArray host = MakePicture("a.png", 8, 8);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QVERIFY(cache.Store(host, picture, TThumbnailCache::Normal));
    struct stat st {};
    QCOMPARE(::stat((root + "/normal").constData(), &st), 0);
    // The root and the flavour folder are created with mode 0700, and the entry file with 0600.
    QCOMPARE(st.st_mode & 0777, 0700u);
    QCOMPARE(::stat(root.constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0700u);
    const QByteArray entry = cache.EntryPath(TThumbnailCache::UriOf(host), TThumbnailCache::Normal);
    QCOMPARE(::stat(entry.constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);
    // No temporary sibling is left beside the entry.
    QCOMPARE(QDir(QFile::decodeName(root + "/normal")).entryList(QDir::Files).size(), 1);
}

void TstThumbnailCache::neverThumbnailsItself() {
    const QByteArray root = QFile::encodeName(FDir->filePath("thumbnails"));
    const TThumbnailCache cache(root);
    QVERIFY(QDir().mkpath(FDir->filePath("thumbnails/normal")));
    // The picture lies inside the cache's own normal folder.
    const QByteArray inside = MakePicture("thumbnails/normal/x.png", 8, 8);
    QVERIFY(cache.Contains(inside));
    // A sibling whose name merely starts with the root's name is outside, so Contains compares
    // whole path components, not a string prefix.
    QVERIFY(!cache.Contains(QFile::encodeName(FDir->filePath("thumbnailsX/a.png"))));
    QImage picture(8, 8, QImage::Format_RGB32);
    // Store refuses a file inside the cache, which keeps the cache from making thumbnails of its
    // own entries.
    QVERIFY(!cache.Store(inside, picture, TThumbnailCache::Normal));
}

QTEST_GUILESS_MAIN(TstThumbnailCache)
#include "tst_thumbnailcache.moc"
