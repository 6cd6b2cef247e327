/*
 * Table-driven tests of the file list's text helpers: size formats, attribute letters, date
 * patterns, display names, names typed back from a rename editor, extensions and the type-name
 * cache. Each _data slot adds rows whose columns the matching test fetches by name and compares
 * with one call. Sizes and dates use a fixed German locale, so the expected text carries '.' as
 * thousands separator whatever the machine's locale.
 */
#include "filelist/BaseUtils.h"
#include "filelist/TFileRec.h"
#include "filelist/TTypeNameCache.h"
#include "platform/FileAttributes.h"
#include "platform/FileTime.h"
#include "support/TestEnvironment.h"

#include <QTest>

using namespace platform;

namespace {

// German groups digits with '.', so 16383 is written 16.383.
const QLocale kGerman(QLocale::German, QLocale::Germany);

} // namespace

class TestBaseUtils : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;

private slots:
    // One environment for all tests of this class, kept until the test object goes.
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }

    void formatSize_data() {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<bool>("abbreviate");
        QTest::addColumn<QString>("expected");

        QTest::newRow("zero") << quint64(0) << true << "0 Bytes";
        // Rows give the unit steps with abbreviation: under 16384 bytes stays in bytes, under 16
        // MiB (16777216) in KB, under 8 GiB in MB. 16777215 / 1024 is 16383.999, rounded to 16.384
        // KB.
        QTest::newRow("largest in bytes") << quint64(16383) << true << "16.383 Bytes";
        QTest::newRow("smallest in KB") << quint64(16384) << true << "16 KB";
        // 16896 / 1024 is exactly 16.5 and gives 16, while 16897 gives 17: this half does not
        // round up.
        QTest::newRow("exact half rounds down") << quint64(16384 + 512) << true << "16 KB";
        QTest::newRow("above half rounds up") << quint64(16384 + 513) << true << "17 KB";
        QTest::newRow("1.5 MiB stays in KB") << quint64(1572864) << true << "1.536 KB";
        QTest::newRow("largest in KB") << quint64(16777215) << true << "16.384 KB";
        QTest::newRow("smallest in MB") << quint64(16777216) << true << "16 MB";
        QTest::newRow("below 8 GiB in MB") << quint64(8589934591) << true << "8.192 MB";
        QTest::newRow("8 GiB in GB") << quint64(8589934592) << true << "8 GB";
        // Without abbreviation the exact byte count is grouped and gets no unit.
        QTest::newRow("3 GB exact") << quint64(3221225472) << false << "3.221.225.472";
        QTest::newRow("small exact") << quint64(999) << false << "999";
    }
    void formatSize() {
        QFETCH(quint64, bytes);
        QFETCH(bool, abbreviate);
        QFETCH(QString, expected);
        QCOMPARE(FormatSize(bytes, abbreviate, kGerman), expected);
    }

    void formatListSize_data() {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<bool>("abbreviated");
        QTest::addColumn<QString>("expected");

        // List sizes are always in KB: zero shows 0 KB, while any nonzero size shows at least 1
        // KB, even 511 bytes (0.499 KB).
        QTest::newRow("empty file") << quint64(0) << true << "0 KB";
        QTest::newRow("one byte") << quint64(1) << true << "1 KB";
        QTest::newRow("511 bytes") << quint64(511) << true << "1 KB";
        QTest::newRow("1023 bytes") << quint64(1023) << true << "1 KB";
        // 1535 bytes is 1.499 KB and gives 1; 1536 is exactly 1.5 and gives 2, unlike 16.5 in
        // FormatSize, which gave 16. Both rows agree with halves going to the even neighbour.
        QTest::newRow("1535 bytes") << quint64(1535) << true << "1 KB";
        QTest::newRow("1536 bytes") << quint64(1536) << true << "2 KB";
        QTest::newRow("1 MiB") << quint64(1048576) << true << "1.024 KB";
        // 3221225472 / 1024 = 3145728.
        QTest::newRow("3 GB") << quint64(3221225472) << true << "3.145.728 KB";
        QTest::newRow("exact") << quint64(1234567) << false << "1.234.567";
    }
    void formatListSize() {
        QFETCH(quint64, bytes);
        QFETCH(bool, abbreviated);
        QFETCH(QString, expected);
        QCOMPARE(FormatListSize(bytes, abbreviated, kGerman), expected);
    }

    void formatAttributes_data() {
        QTest::addColumn<quint32>("attributes");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("expected");

        // The placeholder rows fix six positions: from ec_s__ and __a_hr the order is encrypted,
        // compressed, archive, system, hidden, read-only, each unset one written as the
        // placeholder. An empty placeholder leaves only the set letters.
        const quint32 ahr = FileAttributeArchive | FileAttributeHidden | FileAttributeReadOnly;
        QTest::newRow("fixed field") << ahr << "_" << false << "__a_hr";
        QTest::newRow("letters only") << ahr << "" << false << "ahr";
        QTest::newRow("capitals") << ahr << "" << true << "AHR";
        QTest::newRow("encrypted and compressed")
            << quint32(FileAttributeEncrypted | FileAttributeCompressed | FileAttributeSystem)
            << "_" << false << "ec_s__";
        // The directory bit has no position of its own.
        QTest::newRow("directory bit shows nothing")
            << quint32(FileAttributeDirectory) << "" << false << "";
    }
    void formatAttributes() {
        QFETCH(quint32, attributes);
        QFETCH(QString, placeholder);
        QFETCH(bool, upper);
        QFETCH(QString, expected);
        QCOMPARE(FormatAttributes(attributes, placeholder, upper), expected);
    }

    void listDateTimeFormat_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("display");
        QTest::addColumn<QString>("expected");

        // Date and time are parted by two spaces; the C locale yields the German pattern too.
        QTest::newRow("German, seconds")
            << kGerman << int(dtdDateTimeSec) << "dd.MM.yyyy  HH:mm:ss";
        QTest::newRow("German, minutes") << kGerman << int(dtdDateTime) << "dd.MM.yyyy  HH:mm";
        QTest::newRow("German, date") << kGerman << int(dtdDate) << "dd.MM.yyyy";
        QTest::newRow("C is German") << QLocale::c() << int(dtdDate) << "dd.MM.yyyy";
    }
    void listDateTimeFormat() {
        QFETCH(QLocale, locale);
        QFETCH(int, display);
        QFETCH(QString, expected);
        QCOMPARE(ListDateTimeFormat(TDateTimeDisplay(display), locale), expected);
    }

    void formatListDate() {
        // A file time of 0 gives empty text.
        QCOMPARE(FormatListDate(0, QStringLiteral("dd.MM.yyyy"), kGerman), QString());
        const FileTime time =
            fileTimeFromDateTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 30), Qt::UTC));
        // The expected text shows the same clock time as the UTC value built above.
        QCOMPARE(FormatListDate(time, ListDateTimeFormat(dtdDateTimeSec, kGerman), kGerman),
                 QStringLiteral("07.03.2024  09:05:30"));
    }

    void displayName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("directory");
        QTest::addColumn<bool>("showExtension");
        QTest::addColumn<int>("display");
        QTest::addColumn<QString>("expected");

        // fndStored keeps the case as stored; with the extension hidden only the part after the
        // last dot goes.
        QTest::newRow("stored") << "a.TXT" << false << true << int(fndStored) << "a.TXT";
        QTest::newRow("extension cut") << "a.txt" << false << false << int(fndStored) << "a";
        QTest::newRow("last extension only")
            << "archive.tar.gz" << false << false << int(fndStored) << "archive.tar";
        QTest::newRow("no extension")
            << "Makefile" << false << false << int(fndStored) << "Makefile";
        // A name whose only dot is its first character never becomes empty.
        QTest::newRow("dot file") << ".bashrc" << false << false << int(fndStored) << ".bashrc";
        // A directory keeps its full name even with extensions hidden.
        QTest::newRow("directory keeps all")
            << "Sub.d" << true << false << int(fndStored) << "Sub.d";
        QTest::newRow("capitals") << "Mixed Case.txt" << false << true << int(fndCap)
                                  << "MIXED CASE.TXT";
        QTest::newRow("lower, umlaut")
            << "ÄRGER.TXT" << false << true << int(fndNoCap) << "ärger.txt";
        // fndNice capitalizes the first letter and each one after a space, '-', '_', '(', '&',
        // '$', '#' or ',', lowers the rest, and lowers the extension.
        QTest::newRow("nice") << "hello WORLD-x_y(z)&q$r#s,t.TXT" << false << true << int(fndNice)
                              << "Hello World-X_Y(Z)&Q$R#S,T.txt";
        // With the extension hidden, "my file.txt" becomes "My File".
        QTest::newRow("nice without extension")
            << "my file.txt" << false << false << int(fndNice) << "My File";
        // Names the platform maps show their own characters; case follows the choice.
        QTest::newRow("mapped question mark")
            << QString::fromUtf16(u"a\uF03Fb") << false << true << int(fndStored) << "a?b";
        // Rows pair private-use characters with what they show: U+F03F as '?', U+F02E as '.',
        // U+F03A as ':', U+F020 as a space, and U+F00A as the control picture U+240A.
        QTest::newRow("mapped trailing dots") << QString::fromUtf16(u"\uF02E\uF02E\uF02E") << false
                                              << true << int(fndStored) << "...";
        // A mapped trailing dot belongs to the extension that is cut: a.txt followed by it shows
        // a.
        QTest::newRow("mapped trailing dot, extension hidden")
            << QString::fromUtf16(u"a.txt\uF02E") << false << false << int(fndStored) << "a";
        QTest::newRow("mapped line feed") << QString::fromUtf16(u"x\uF00Ay") << false << true
                                          << int(fndStored) << QString::fromUtf16(u"x\u240Ay");
        // fndCap applies to the shown characters too: a and b become A and B around the ':'.
        QTest::newRow("mapped, capitals")
            << QString::fromUtf16(u"a\uF03Ab\uF020") << false << true << int(fndCap) << "A:B ";
        QTest::newRow("case kept as stored")
            << "README" << false << true << int(fndStored) << "README";
        // A byte order mark, an emoji and the lone low surrogate the next row calls a raw byte
        // pass through unchanged.
        QTest::newRow("bom and emoji stay")
            << QString::fromUtf16(u"\uFEFFx\U0001F600") << false << true << int(fndStored)
            << QString::fromUtf16(u"\uFEFFx\U0001F600");
        QTest::newRow("raw byte stays") << (QStringLiteral("b") + QChar(0xDCFF)) << false << true
                                        << int(fndStored) << (QStringLiteral("b") + QChar(0xDCFF));
    }
    void displayName() {
        QFETCH(QString, name);
        QFETCH(bool, directory);
        QFETCH(bool, showExtension);
        QFETCH(int, display);
        QFETCH(QString, expected);
        QCOMPARE(DisplayNameOf(name, directory, showExtension, TFileNameDisplay(display)),
                 expected);
    }

    // A rename editor shows the mapped characters as themselves; what comes back maps them
    // again, while a reserved character the user added stays (and is refused later).
    void nameFromShown_data() {
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // NameFromShown(typed, original): a '?' standing where the original had U+F03F maps back,
        // even with text typed around it; a '?' typed into plain gets no mapping.
        QTest::newRow("unchanged")
            << QString::fromUtf16(u"a\uF03Fb") << "a?b" << QString::fromUtf16(u"a\uF03Fb");
        QTest::newRow("edited around it")
            << QString::fromUtf16(u"a\uF03Fb") << "xa?bc" << QString::fromUtf16(u"xa\uF03Fbc");
        QTest::newRow("typed reserved stays") << "plain"
                                              << "pl?in"
                                              << "pl?in";
        // A '.' kept from a mapped trailing dot maps back; a trailing dot typed after new text
        // stays a plain dot.
        QTest::newRow("trailing dots kept")
            << QString::fromUtf16(u"a\uF02E") << "a." << QString::fromUtf16(u"a\uF02E");
        QTest::newRow("trailing dot typed") << "a"
                                            << "b."
                                            << "b.";
        // The control picture maps back to U+F00A while the edited letter after it stays.
        QTest::newRow("control picture")
            << QString::fromUtf16(u"x\uF00Ay") << QString::fromUtf16(u"x\u240Az")
            << QString::fromUtf16(u"x\uF00Az");
    }
    void nameFromShown() {
        QFETCH(QString, original);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(NameFromShown(typed, original), expected);
    }

    void extensions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("fullExt");

        // ExtensionOf upper-cases and keeps at most five UTF-16 units; FullExtensionOf keeps the
        // whole extension, upper-cased.
        QTest::newRow("plain") << "a.txt"
                               << "TXT"
                               << "TXT";
        QTest::newRow("cut to five") << "scan.jpeg2000"
                                     << "JPEG2"
                                     << "JPEG2000";
        QTest::newRow("none") << "Makefile"
                              << ""
                              << "";
        // Unlike DisplayNameOf, extensions count the text after a leading dot: .bashrc has BASHRC.
        QTest::newRow("dot file") << ".bashrc"
                                  << "BASHR"
                                  << "BASHRC";
        // The emoji takes two UTF-16 units, so abcd plus its first unit would be five; the cut
        // ends before it instead of splitting the pair. In ab, emoji, c the five units hold it
        // whole.
        QTest::newRow("emoji on the cut")
            << QStringLiteral("x.abcd\U0001F4C1") << QStringLiteral("ABCD")
            << QStringLiteral("ABCD\U0001F4C1");
        QTest::newRow("emoji inside")
            << QStringLiteral("x.ab\U0001F4C1c") << QStringLiteral("AB\U0001F4C1C")
            << QStringLiteral("AB\U0001F4C1C");
        QTest::newRow("umlaut") << "x.öl"
                                << "ÖL"
                                << "ÖL";
    }
    void extensions() {
        QFETCH(QString, name);
        QFETCH(QString, ext);
        QFETCH(QString, fullExt);
        QCOMPARE(ExtensionOf(name), ext);
        QCOMPARE(FullExtensionOf(name), fullExt);
    }

    // Unknown types read with the five-character field, but each whole extension is an
    // entry of its own, so ".HTMLX" never answers for ".HTML5".
    void unknownTypesNameTheCutExtension() {
        // The type name fills %1 with the extension cut to five characters; with no extension it
        // is Datei alone. Three lookups make three entries: ABCDEFG and ABCDEFH read the same but
        // are kept apart.
        TTypeNameCache cache(QStringLiteral("Datei %1"));
        QCOMPARE(cache.TypeName(QStringLiteral("ABCDEFG")), QStringLiteral("Datei ABCDE"));
        QCOMPARE(cache.TypeName(QStringLiteral("ABCDEFH")), QStringLiteral("Datei ABCDE"));
        QCOMPARE(cache.TypeName(QString()), QStringLiteral("Datei"));
        QCOMPARE(cache.Size(), 3);
    }
};

// Runs the tests without a GUI; the .moc include builds the meta-object for this class in this
// file.
QTEST_GUILESS_MAIN(TestBaseUtils)
#include "tst_baseutils.moc"
