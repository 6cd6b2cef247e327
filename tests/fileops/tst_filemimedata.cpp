/*
 * Checks files on the clipboard in the formats other file managers use. MakeFileClipboardData
 * writes host paths together with a cut-or-copy marker, and DroppedHostPaths and IsCutData read
 * them back. It also checks ShortcutNameFrom, which turns outside text into a usable file name.
 */
#include "fileops/FileMimeData.h"
#include "fileops/Shortcuts.h"

#include <QMimeData>
#include <QTest>

#include <memory>

// Files on the clipboard as other file managers read and write them, and names from outside
// made fit for a file name.
class TestFileMimeData : public QObject {
    Q_OBJECT

private slots:
    // Host bytes survive the trip whatever they are; the markers say cut or copied.
    void clipboardDataRoundTrips_data() {
        QTest::addColumn<bool>("cut");
        QTest::newRow("copied") << false;
        QTest::newRow("cut") << true;
    }
    void clipboardDataRoundTrips() {
        QFETCH(bool, cut);
        // The paths hold a blank and semicolon, a byte that is not UTF-8, a question mark, a line
        // feed, a BOM and a literal "%41". The round trip must return each of them byte for byte.
        const QList<QByteArray> paths{"/t/a b;c.txt",
                                      "/t/raw\xff.bin",
                                      "/t/a?b",
                                      "/t/l\nf",
                                      "/t/\xef\xbb\xbf"
                                      "bom",
                                      "/t/%41.txt"};
        // The caller owns the returned mime data; unique_ptr frees it at the end of the test.
        const std::unique_ptr<QMimeData> data(MakeFileClipboardData(paths, cut));
        QCOMPARE(DroppedHostPaths(data.get()), paths);
        QCOMPARE(IsCutData(data.get()), cut);
        const QList<QByteArray> gnome =
            data->data(QStringLiteral("x-special/gnome-copied-files")).split('\n');
        // The GNOME format holds the marker on its first line followed by one line per path, so it
        // has one line more than there are paths.
        QCOMPARE(gnome.size(), paths.size() + 1);
        QCOMPARE(gnome.first(), cut ? QByteArray("cut") : QByteArray("copy"));
    }

    // Either desktop's marker alone is understood; without one, files are copied.
    void cutMarkers_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("cut");
        // Each row sets a single format alone. A value of "cut" under text/plain is no marker, so
        // such data counts as copied.
        QTest::newRow("gnome cut")
            << "x-special/gnome-copied-files" << QByteArray("cut\nfile:///a") << true;
        QTest::newRow("gnome copy")
            << "x-special/gnome-copied-files" << QByteArray("copy\nfile:///a") << false;
        QTest::newRow("kde cut") << "application/x-kde-cutselection" << QByteArray("1") << true;
        QTest::newRow("kde copy") << "application/x-kde-cutselection" << QByteArray("0") << false;
        QTest::newRow("none") << "text/plain" << QByteArray("cut") << false;
    }
    void cutMarkers() {
        QFETCH(QString, format);
        QFETCH(QByteArray, value);
        QFETCH(bool, cut);
        QMimeData data;
        data.setData(format, value);
        QCOMPARE(IsCutData(&data), cut);
    }

    void shortcutNamesFromOutside_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        // Path separators, wildcards, quotes, angle brackets, pipes and control characters each
        // become one underscore. "a*b?c\"<>|" becomes "a_b_c____", with four underscores for the
        // last four characters.
        QTest::newRow("plain") << "DATA"
                               << "DATA";
        QTest::newRow("separators") << "a\\b/c:d"
                                    << "a_b_c_d";
        QTest::newRow("wildcards") << "a*b?c\"<>|"
                                   << "a_b_c____";
        QTest::newRow("control") << "a\nb\tc"
                                 << "a_b_c";
        // Trailing dots and blanks are removed, so "Disk. . " becomes "Disk" and "..." becomes
        // empty. Non-ASCII characters, such as the emoji row, are kept.
        QTest::newRow("trailing") << "Disk. . "
                                  << "Disk";
        QTest::newRow("only dots") << "..."
                                   << "";
        QTest::newRow("emoji") << "\U0001F600 Fotos"
                               << "\U0001F600 Fotos";
    }
    void shortcutNamesFromOutside() {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(ShortcutNameFrom(text), name);
    }
};

// None of these tests needs a widget.
QTEST_GUILESS_MAIN(TestFileMimeData)
#include "tst_filemimedata.moc"
