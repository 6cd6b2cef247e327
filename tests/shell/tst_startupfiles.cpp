/*
 * Checks start-up helpers of the shell against fixed expectations. It covers the numbered name
 * chosen for the selection-list temporary file, the reading of the exclusion list, the German
 * texts for launch error codes, and the status-bar texts for drives, folder contents, selections
 * and virtual folders. The temporary-file test relies on initTestCase having set the environment
 * first. The panel texts are table-driven: each row is built in statusTexts_data and compared in
 * statusTexts.
 */
#include "platform/TempFiles.h"
#include "shell/LaunchErrorText.h"
#include "shell/StartupFiles.h"
#include "shell/StatusTexts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestStartupFiles : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    // Runs once before the tests: the runtime folder goes into this test's own temporary directory
    // and TMPDIR is removed, so the temporary files made below depend on this environment, not the
    // caller's.
    void initTestCase() {
        qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
        qunsetenv("TMPDIR");
    }

    void selectionListTakesTheFirstFreeName() {
        const QByteArray temp = platform::tempDirectory();
        // Both lower names are taken, so the expected pick is the third, NVW32(2).TMP. Each QFile
        // closes as it leaves the loop body and leaves an empty file behind.
        for (const char* taken : {"/NVW32.TMP", "/NVW32(1).TMP"}) {
            QFile file(QFile::decodeName(temp + taken));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QByteArray path = CreateSelectionListFile();
        QCOMPARE(path, temp + "/NVW32(2).TMP");
        QVERIFY(platform::removeTempFile(path));
        // What the program did not make stays.
        QVERIFY(QFile::exists(QFile::decodeName(temp + "/NVW32.TMP")));
    }

    void excludeListIsUpperCasedAndSorted() {
        QFile file(dir.filePath(QStringLiteral("EXCLUDE.TXT")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Mixes CRLF and LF endings, an empty line and a UTF-8 name. The expected list shows blank
        // lines dropped, ß upper-cased to SS and the names sorted.
        file.write("zeta.bin\r\n\r\nAlpha.dat\ngr\xc3\xbc\xc3\x9f.txt\n");
        file.close();
        QCOMPARE(LoadExcludeList(dir.path()),
                 (QStringList{QStringLiteral("ALPHA.DAT"), QStringLiteral("GRÜSS.TXT"),
                              QStringLiteral("ZETA.BIN")}));
        // A folder without EXCLUDE.TXT gives an empty list.
        QVERIFY(LoadExcludeList(dir.filePath(QStringLiteral("none"))).isEmpty());
    }

    void launchErrorTexts() {
        QCOMPARE(LaunchErrorText(2), QStringLiteral("Datei nicht gefunden."));
        QCOMPARE(LaunchErrorText(31), QStringLiteral("Die Datei kann nicht ausgeführt werden, da "
                                                     "mit diesem Dateityp keine Anwendung "
                                                     "verknüpft ist."));
        // A code with no text of its own, 4 here, gives an empty QString.
        QCOMPARE(LaunchErrorText(4), QString());
    }

    void statusTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not ready")
            << DrivePanelText(u'E', false, -1, -1) << "Laufwerk E: nicht bereit.";
        // The third argument is the volume size and the fourth the free space: 20000000 - 3000000
        // = 17000000 used bytes, divided by 1048576 and cut down, give 16 MB. The free space stays
        // in bytes with German thousands dots.
        QTest::newRow("small free") << DrivePanelText(u'C', true, 20000000, 3000000)
                                    << "C: 16 MB belegt / 3.000.000 Bytes frei";
        // With 2000000 used and 10000000 free, both sides are in KB, cut down: 2000000/1024 =
        // 1953.1 and 10000000/1024 = 9765.6 show as 1.953 and 9.765.
        QTest::newRow("kb") << DrivePanelText(u'C', true, 12000000, 10000000)
                            << "C: 1.953 KB belegt / 9.765 KB frei";
        QTest::newRow("empty volume")
            << DrivePanelText(u'C', true, 0, 5) << "C: 0 KB belegt / 0 Bytes frei";
        QTest::newRow("no files") << ContentsPanelText(0, 0, true) << "Keine Datei vorhanden";
        // When the last argument is true, sizes are given in KB with a trailing space (16384 bytes
        // give 16 KB); false keeps the exact byte count.
        QTest::newRow("one file") << ContentsPanelText(1, 16384, true) << "1 Datei = 16 KB ";
        QTest::newRow("full sizes")
            << ContentsPanelText(2, 16384, false) << "2 Dateien = 16.384 Bytes";
        QTest::newRow("nothing selected")
            << SelectionPanelText(0, 0, true) << "Keine Datei ausgewählt.";
        QTest::newRow("selected") << SelectionPanelText(3, 100, true)
                                  << "3 Dateien ausgewählt = 100 Bytes ";
        QTest::newRow("no folders") << VirtualFolderPanelText(0) << "Keine Ordner vorhanden";
        QTest::newRow("folders") << VirtualFolderPanelText(2) << "2 Ordner";
    }
    void statusTexts() {
        QFETCH(QString, text);
        QTEST(text, "expected");
    }
};

QTEST_GUILESS_MAIN(TestStartupFiles)
#include "tst_startupfiles.moc"
