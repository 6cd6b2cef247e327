/*
 * Checks the quick view's pick of a viewer kind from the display mode, the extension lists, what
 * decoders and external viewers exist, and a content test. ChooseViewer takes that test as a
 * callable and, per contentTestOnlyWhenNeeded, calls it only when the extension alone does not
 * decide. The remaining slots cover splitting a dotted extension string into list entries and
 * matching names against the exclusion list.
 */
#include "quickview/TViewerChoice.h"

#include <QTest>

// The quick view's choice of viewer by display mode, extension lists and content.
class TstViewerChoice : public QObject {
    Q_OBJECT

private slots:
    void chooses_data();
    void chooses();
    void contentTestOnlyWhenNeeded();
    void extensionLists_data();
    void extensionLists();
    void exclusion();
};

namespace {
// Turns the result into the words used in the data table. "?" is returned for any value outside
// the switch.
const char* KindName(TViewerKind kind) {
    switch (kind) {
    case TViewerKind::Hex:
        return "hex";
    case TViewerKind::Text:
        return "text";
    case TViewerKind::Picture:
        return "picture";
    case TViewerKind::ExternalPicture:
        return "external";
    }
    return "?";
}
} // namespace

void TstViewerChoice::chooses_data() {
    QTest::addColumn<QString>("name");
    // In these rows mode 0 lets extension and content decide, 1 always gives hex and 2 always
    // gives text.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("pictures");
    QTest::addColumn<bool>("external");
    QTest::addColumn<bool>("isText");
    QTest::addColumn<QString>("expected");
    QTest::newRow("hex mode wins") << "a.txt" << 1 << true << true << true << "hex";
    QTest::newRow("text mode opens a bitmap as text")
        << "a.bmp" << 2 << true << true << false << "text";
    QTest::newRow("own picture") << "Foto.JPEG" << 0 << true << true << false << "picture";
    // With neither decoders nor an external viewer a PNG is not shown as a picture. The content
    // test says binary, so it ends in hex.
    QTest::newRow("no decoders: picture by content")
        << "a.png" << 0 << false << false << false << "hex";
    // A TIFF goes to the external viewer. Without one it is not shown as a picture and falls
    // through to the content test.
    QTest::newRow("tif without a viewer goes to the text test")
        << "scan.tif" << 0 << true << false << true << "text";
    QTest::newRow("tif with a viewer") << "scan.tif" << 0 << true << true << false << "external";
    // A program file is hex even when the content test would call it text.
    QTest::newRow("program always hex") << "setup.exe" << 0 << true << true << true << "hex";
    // An extension on the text list decides alone, even though the test returns false.
    QTest::newRow("text list without the test") << "x.cpp" << 0 << true << true << false << "text";
    QTest::newRow("unknown text by content") << "README" << 0 << true << true << true << "text";
    QTest::newRow("unknown binary") << "core.dump" << 0 << true << true << false << "hex";
    // Extensions are matched whole: ".c" does not match the ".cur" entry.
    QTest::newRow(".c is no picture (.cur is)") << "main.c" << 0 << true << true << false << "hex";
    // Only the part after the last backslash counts, so the dot in the folder "a.b" gives no
    // extension. The file is then judged by content.
    QTest::newRow("a dot folder name does not give an extension")
        << "C:\\a.b\\noext" << 0 << true << true << true << "text";
    // This long extension is expected to give hex, not a picture viewer.
    QTest::newRow("extension of seven characters cut to six")
        << "a.JPEGXL" << 0 << true << true << false << "hex";
}

void TstViewerChoice::chooses() {
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(bool, pictures);
    QFETCH(bool, external);
    QFETCH(bool, isText);
    QFETCH(QString, expected);
    const TViewerLists lists = TViewerLists::Standard(false);
    const TViewerKind kind =
        ChooseViewer(name, mode, lists, TViewerSupport{pictures, external}, [&] { return isText; });
    QCOMPARE(QString::fromLatin1(KindName(kind)), expected);
}

void TstViewerChoice::contentTestOnlyWhenNeeded() {
    const TViewerLists lists = TViewerLists::Standard(true);
    int asked = 0;
    auto test = [&] {
        ++asked;
        return false;
    };
    // A default TViewerSupport has no decoder and no external viewer. These three names are
    // decided by their lists, so the counter must stay at zero.
    ChooseViewer(QStringLiteral("a.exe"), dmAutomatic, lists, {}, test);
    ChooseViewer(QStringLiteral("a.ini"), dmAutomatic, lists, {}, test);
    ChooseViewer(QStringLiteral("a.gif"), dmAutomatic, lists, {true, false}, test);
    QCOMPARE(asked, 0);
    // ".dat" is on no list, so the content test runs exactly once.
    ChooseViewer(QStringLiteral("a.dat"), dmAutomatic, lists, {}, test);
    QCOMPARE(asked, 1);
}

void TstViewerChoice::extensionLists_data() {
    QTest::addColumn<QString>("dotted");
    QTest::addColumn<QStringList>("entries");
    // Parts are split at dots, blanks are dropped, and entries are upper-cased and sorted.
    QTest::newRow("sorted, upper case") << ".txt.BAT .Ini" << QStringList{".BAT", ".INI", ".TXT"};
    // Empty parts from doubled or trailing dots give no entries.
    QTest::newRow("empty parts dropped") << "..a..b." << QStringList{".A", ".B"};
    // Entries that differ only in case collapse into one.
    QTest::newRow("duplicates once") << ".x.X" << QStringList{".X"};
}

void TstViewerChoice::extensionLists() {
    QFETCH(QString, dotted);
    QFETCH(QStringList, entries);
    QCOMPARE(SplitExtensionList(dotted), entries);
}

// Only the file-name part is compared, ignoring case, and it must match an entry whole:
// "secret.txt.bak" is not excluded.
void TstViewerChoice::exclusion() {
    const QStringList excluded{QStringLiteral("PAGEFILE.SYS"), QStringLiteral("SECRET.TXT")};
    QVERIFY(IsExcludedFromView(QStringLiteral("C:\\pagefile.sys"), excluded));
    QVERIFY(IsExcludedFromView(QStringLiteral("Secret.txt"), excluded));
    QVERIFY(!IsExcludedFromView(QStringLiteral("C:\\secret.txt.bak"), excluded));
}

QTEST_GUILESS_MAIN(TstViewerChoice)
#include "tst_viewerchoice.moc"
