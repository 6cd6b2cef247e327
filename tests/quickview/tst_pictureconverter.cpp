#include "quickview/TExternalPictureConverter.h"

#include "platform/TempFiles.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <filesystem>

// The configured picture viewer as a converter: run with two paths, its PNG is the picture.
class TstPictureConverter : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void converts_data();
    void converts();
    void failures();

private:
    QString WriteScript(const QString& name, const QByteArray& body);

    TestEnvironment FEnvironment;
    std::unique_ptr<QTemporaryDir> FDir;
};

void TstPictureConverter::init() {
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

void TstPictureConverter::cleanup() {
    platform::removeCreatedTempFiles();
}

QString TstPictureConverter::WriteScript(const QString& name, const QByteArray& body) {
    const QString path = FDir->filePath(name);
    writeFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void TstPictureConverter::converts_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("plain") << QByteArray("bild.tif");
    QTest::newRow("option-like") << QByteArray("-rf.tif");
    QTest::newRow("blank and quote") << QByteArray("a b'$(x).tif");
    QTest::newRow("not UTF-8") << QByteArray("\xff\xfe.tif");
    QTest::newRow("LF") << QByteArray("a\nb.tif");
    QTest::newRow("no extension") << QByteArray("...");
}

void TstPictureConverter::converts() {
    QFETCH(QByteArray, name);
    // The converter copies its first argument to its second and records both.
    const QString script = WriteScript("conv", "printf '%s\\n%s\\n' \"$1\" \"$2\" > \"" +
                                                   QFile::encodeName(FDir->filePath("args")) +
                                                   "\"\ncat \"$1\" > \"$2\"\n");
    const QByteArray picture = QFile::encodeName(FDir->path()) + '/' + name;
    // Written by its bytes: a name that is not UTF-8 has no QString.
    std::FILE* file = std::fopen(picture.constData(), "wb");
    QVERIFY(file);
    std::fputs("\x89PNG fake", file);
    std::fclose(file);
    const TExternalPictureConverter converter(script);
    QVERIFY(converter.Available());
    QString error;
    QCOMPARE(converter.Convert(picture, &error), QByteArray("\x89PNG fake"));
    // Both paths lie in the private temporary folder and are plain.
    const QList<QByteArray> args = readFile(FDir->filePath("args")).split('\n');
    QVERIFY(args.size() >= 2);
    QVERIFY2(args[0].startsWith(qgetenv("XDG_RUNTIME_DIR") + "/norvane-"), args[0]);
    QVERIFY(args[1].endsWith(".png"));
    // Nothing is left behind: link and output are gone, the picture stays.
    QVERIFY(!QFile::exists(QFile::decodeName(args[0])));
    QVERIFY(!QFile::exists(QFile::decodeName(args[1])));
    QVERIFY(std::filesystem::exists(picture.constData()));
}

void TstPictureConverter::failures() {
    const QByteArray picture = QFile::encodeName(FDir->filePath("a.tif"));
    QVERIFY(writeFile(QFile::decodeName(picture), "data"));
    QVERIFY(!TExternalPictureConverter().Available());
    QVERIFY(!TExternalPictureConverter(FDir->filePath("missing")).Available());
    QString error;
    QVERIFY(TExternalPictureConverter().Convert(picture, &error).isEmpty());
    QVERIFY(!error.isEmpty());
    // A converter that fails, writes nothing, or hangs gives no picture.
    for (const QByteArray& body :
         {QByteArray("exit 3\n"), QByteArray("exit 0\n"), QByteArray("exec sleep 30\n")}) {
        const TExternalPictureConverter converter(WriteScript("bad", body));
        error.clear();
        QVERIFY(converter.Convert(picture, &error, 1000).isEmpty());
        QVERIFY(!error.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TstPictureConverter)
#include "tst_pictureconverter.moc"
