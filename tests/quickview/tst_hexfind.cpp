// The hex viewer's file access: the random-access file, the 64 KiB window, the chunked find
// and the search command, on files in a temporary folder (a sparse one beyond 2 GiB too).

#include "platform/RandomAccessFile.h"
#include "quickview/THexFileWindow.h"
#include "quickview/THexFinder.h"
#include "quickview/THexLayout.h"
#include "quickview/THexSearchCommand.h"
#include "support/TestEnvironment.h"

#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every byte of the window tests tells its own offset.
char patternByte(qint64 offset) {
    // The offset / 251 term makes bytes 256 apart differ: offset 0 gives 0, offset 256 gives 1793
    // & 0xFF = 1. A window read from the wrong place would therefore fail the comparison.
    return char((offset * 7 + offset / 251) & 0xFF);
}

} // namespace

// Tests the file layer without a widget, which is why the main below is GUI-less.
class TestHexFind : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void openRefusesWhatCannotBeShown();
    void windowReadsRowsOutsideAnew();
    void windowReportsBytesLostToShrinking();
    void findAcrossChunkBorders();
    void findRange_data();
    void findRange();
    void findTranslated_data();
    void findTranslated();
    void searchCommand_data();
    void searchCommand();
    void repeatedSearchesMoveOn();
    void fileBeyondTwoGiB();

private:
    QString WriteFile(const QString& name, const QByteArray& content);
    // Fails the whole run through qFatal, since a helper returning a value cannot use QVERIFY.
    platform::RandomAccessFile OpenFile(const QString& path);

    std::unique_ptr<TestEnvironment> FEnv;
    std::unique_ptr<QTemporaryDir> FDir;
};

void TestHexFind::initTestCase() {
    FEnv = std::make_unique<TestEnvironment>();
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
}

QString TestHexFind::WriteFile(const QString& name, const QByteArray& content) {
    const QString path = FDir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) < 0)
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

platform::RandomAccessFile TestHexFind::OpenFile(const QString& path) {
    platform::RandomAccessFile file;
    if (!file.open(QFile::encodeName(path)))
        qFatal("cannot open %s", qPrintable(path));
    return file;
}

void TestHexFind::openRefusesWhatCannotBeShown() {
    platform::RandomAccessFile file;
    QVERIFY(!file.open(QFile::encodeName(FDir->filePath("missing"))));
    // error() reports the errno of the failed open: ENOENT for a missing path, EISDIR for a
    // folder.
    QCOMPARE(file.error(), ENOENT);
    QVERIFY(!file.open(QFile::encodeName(FDir->path())));
    QCOMPARE(file.error(), EISDIR);
    // A FIFO without a writer would block a plain open; it is refused at once.
    const QByteArray fifo = QFile::encodeName(FDir->filePath("fifo"));
    // A FIFO is created in the temporary folder with no writer attached.
    QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
    QVERIFY(!file.open(fifo));
    QCOMPARE(file.error(), EACCES);
    // A refused open leaves the file closed.
    QVERIFY(!file.isOpen());
    QVERIFY(file.open(QFile::encodeName(WriteFile("small", "abc"))));
    QCOMPARE(file.size(), 3);
    char buffer[8];
    // read takes an offset and a maximum. From offset 1 of a 3-byte file only 2 bytes exist, and
    // the return value says so.
    QCOMPARE(file.read(1, buffer, 8), 2);
    QCOMPARE(QByteArray(buffer, 2), QByteArray("bc"));
    // Reading at an offset past the end returns 0, not an error.
    QCOMPARE(file.read(10, buffer, 8), 0);
}

void TestHexFind::windowReadsRowsOutsideAnew() {
    // 300000 bytes span several 64 KiB windows, so the steps below leave the window in both
    // directions.
    QByteArray content(300000, Qt::Uninitialized);
    for (qint64 i = 0; i < content.size(); ++i)
        content[i] = patternByte(i);
    const platform::RandomAccessFile file = OpenFile(WriteFile("window", content));
    THexFileWindow window(&file);
    struct Step {
        qint64 offset;
        qint64 windowStart;
        int reads;
    };
    // Inside the window no read; outside it the window starts 32768 bytes before the row.
    const Step steps[] = {{0, 0, 1},           {65536 - 16, 0, 1}, {65536, 32768, 2},
                          {40000, 32768, 2},   {32768, 32768, 2},  {32752, 0, 3},
                          {299984, 267216, 4}, {267216, 267216, 4}};
    // 65536 lies outside [0, 65536), so the window moves to 65536 - 32768 = 32768. 32752 lies
    // below that start, so the new start 32752 - 32768 is clamped to 0. 299984 gives 299984 -
    // 32768 = 267216.
    for (const Step& step : steps) {
        const uchar* data = nullptr;
        // Fetch returns how many of the 16 bytes it can supply and points data at them.
        QCOMPARE(window.Fetch(step.offset, 16, &data), 16);
        QCOMPARE(window.WindowStart(), step.windowStart);
        // ReadCount is cumulative, so it rises only on the steps that leave the current window.
        QCOMPARE(window.ReadCount(), step.reads);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(char(data[i]), patternByte(step.offset + i));
    }
}

void TestHexFind::windowReportsBytesLostToShrinking() {
    const QString path = WriteFile("shrinking", QByteArray(100000, 'a'));
    const platform::RandomAccessFile file = OpenFile(path);
    THexFileWindow window(&file);
    const uchar* data = nullptr;
    // The first fetch loads a window containing the last row of the 100000 bytes.
    QCOMPARE(window.Fetch(99984, 16, &data), 16);
    QVERIFY(QFile::resize(path, 99990));
    // Invalidate drops the loaded window, so the next Fetch reads the shrunk file again.
    window.Invalidate();
    // Only 99990 - 99984 = 6 bytes of the requested row remain.
    QCOMPARE(window.Fetch(99984, 16, &data), 6);
    QCOMPARE(window.Fetch(0, 16, &data), 16);
    QVERIFY(QFile::resize(path, 0));
    window.Invalidate();
    // After truncation to zero nothing remains at that offset.
    QCOMPARE(window.Fetch(99984, 16, &data), 0);
    QCOMPARE(file.size(), 100000); // the size shown stays the one opened
}

void TestHexFind::findAcrossChunkBorders() {
    QByteArray content(1000, '.');
    // With chunks of 64: one match ends at a border, one crosses one, one starts at one.
    const QList<qint64> found{0, 58, 125, 192, 500, 994};
    for (const qint64 place : found)
        content.replace(place, 6, "needle");
    const platform::RandomAccessFile file = OpenFile(WriteFile("borders", content));
    // Chunk sizes from 1 byte up to one larger than the file make a match straddle every kind of
    // border.
    for (const qint64 chunk : {1, 2, 5, 64, 4096}) {
        // Each chunk size gets its own finder over the first 1000 bytes of the file.
        THexFinder finder(file, content.size());
        finder.SetChunkSize(chunk);
        for (const bool ignoreCase : {false, true}) {
            const QByteArray pattern = ignoreCase ? "NeEdLe" : "needle";
            QList<qint64> hits;
            // 999 is the last byte a match may use. Restarting at at + 1 collects every match in
            // order, including the one ending exactly at byte 999.
            for (qint64 at = finder.Find(pattern, false, ttAnsi, ignoreCase, 999, 0); at >= 0;
                 at = finder.Find(pattern, false, ttAnsi, ignoreCase, 999, at + 1))
                hits << at;
            QCOMPARE(hits, found);
        }
    }
}

void TestHexFind::findRange_data() {
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("index");
    // content: "xxHelloxxhelloxx\xC4x" (18 bytes)
    QTest::newRow("first match") << QByteArray("hello") << false << qint64(17) << qint64(0)
                                 << qint64(9);
    QTest::newRow("ignoring case")
        << QByteArray("hello") << true << qint64(17) << qint64(0) << qint64(2);
    QTest::newRow("upper pattern ignoring case")
        << QByteArray("HELLO") << true << qint64(17) << qint64(3) << qint64(9);
    // Case is ignored for the file's bytes as well as the pattern, so "LLO" finds "llo" inside
    // "Hello" at 4.
    QTest::newRow("part ignoring case")
        << QByteArray("LLO") << true << qint64(17) << qint64(0) << qint64(4);
    // From 6 the first case-insensitive "xh" starts at 8, just before "hello".
    QTest::newRow("repeated letters ignoring case")
        << QByteArray("XH") << true << qint64(17) << qint64(6) << qint64(8);
    // The pattern byte 0xE4 finds the file byte 0xC4 only when case is ignored.
    QTest::newRow("umlaut ignoring case")
        << QByteArray("\xE4") << true << qint64(17) << qint64(0) << qint64(16);
    QTest::newRow("umlaut with case")
        << QByteArray("\xE4") << false << qint64(17) << qint64(0) << qint64(-1);
    // end is the last byte a match may occupy: "hello" at 9 ends at 13, so end 13 finds it.
    QTest::newRow("match ends at end")
        << QByteArray("hello") << false << qint64(13) << qint64(0) << qint64(9);
    // With end 12 the match's last byte, 13, falls outside and nothing is found.
    QTest::newRow("match beyond end")
        << QByteArray("hello") << false << qint64(12) << qint64(0) << qint64(-1);
    // An end past the data is limited to the file's 18 bytes, which still finds "x\xC4x" at 15.
    QTest::newRow("end beyond data")
        << QByteArray("x\xC4x") << false << qint64(1000) << qint64(0) << qint64(15);
    QTest::newRow("end before start")
        << QByteArray("x") << false << qint64(3) << qint64(5) << qint64(-1);
    // The range 2..5 holds 4 bytes, too few for the 5-byte pattern even though "Hello" starts at
    // 2.
    QTest::newRow("pattern longer than range")
        << QByteArray("Hello") << false << qint64(5) << qint64(2) << qint64(-1);
    QTest::newRow("pattern longer than file")
        << QByteArray(40, 'x') << false << qint64(17) << qint64(0) << qint64(-1);
    // An empty pattern finds nothing instead of matching at start.
    QTest::newRow("empty pattern")
        << QByteArray() << false << qint64(17) << qint64(0) << qint64(-1);
    // Start 18 is one past the last byte.
    QTest::newRow("start beyond data")
        << QByteArray("x") << false << qint64(17) << qint64(18) << qint64(-1);
}

void TestHexFind::findRange() {
    QFETCH(QByteArray, pattern);
    QFETCH(bool, ignoreCase);
    QFETCH(qint64, end);
    QFETCH(qint64, start);
    QFETCH(qint64, index);
    const QByteArray content("xxHelloxxhelloxx\xC4x");
    const platform::RandomAccessFile file = OpenFile(WriteFile("range", content));
    // The second argument true asks Find to translate the pattern into the file's code before
    // searching.
    QCOMPARE(THexFinder(file, content.size()).Find(pattern, true, ttAnsi, ignoreCase, end, start),
             index);
}

void TestHexFind::findTranslated_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("pattern"); // ANSI
    QTest::addColumn<bool>("ignoreCase");
    QTest::addColumn<qint64>("index");
    // The pattern is given in ANSI and translated into the file's code first. Byte 0xE4 at index 0
    // is skipped because the translated pattern is a different byte, which is found at 2.
    QTest::newRow("dos8") << int(ttDos8) << QByteArray("\xE4x\x84") << QByteArray("\xE4") << false
                          << qint64(2);
    QTest::newRow("dos8 ignoring case")
        << int(ttDos8) << QByteArray("ab\x8E") << QByteArray("\xE4") << true << qint64(2);
    // ttASCII searches through the same translation as ttDos8, finding the same byte at 2.
    QTest::newRow("ascii searches OEM")
        << int(ttASCII) << QByteArray("\xE4x\x84") << QByteArray("\xE4") << false << qint64(2);
    QTest::newRow("mac") << int(ttMac) << QByteArray("\xC4\x80") << QByteArray("\xC4") << false
                         << qint64(1);
    QTest::newRow("mac ignoring case")
        << int(ttMac) << QByteArray("..\x80") << QByteArray("\xE4") << true << qint64(2);
    QTest::newRow("ebcdic") << int(ttEBCDIC) << QByteArray("Hello\xC8\x85\x93\x93\x96")
                            << QByteArray("Hello") << false << qint64(5);
    QTest::newRow("ebcdic ignoring case") << int(ttEBCDIC) << QByteArray("\xC8\x85\x93\x93\x96")
                                          << QByteArray("hELLO") << true << qint64(0);
    QTest::newRow("ebcdic bar") << int(ttEBCDIC) << QByteArray("\x4F\x6A") << QByteArray("|")
                                << false << qint64(1);
    // A character the code lacks is not searched as a zero byte.
    QTest::newRow("ebcdic bracket")
        << int(ttEBCDIC) << QByteArray("a\x00b", 3) << QByteArray("[") << false << qint64(-1);
    // Case is folded in the file's code: "S" does not find EBCDIC "B" (0xC2, which the ANSI
    // rule would lower to 0xE2, EBCDIC "S").
    QTest::newRow("ebcdic case in its own code")
        << int(ttEBCDIC) << QByteArray("\xC2\xA2") << QByteArray("S") << true << qint64(1);
}

void TestHexFind::findTranslated() {
    QFETCH(int, code);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, pattern);
    QFETCH(bool, ignoreCase);
    QFETCH(qint64, index);
    const platform::RandomAccessFile file = OpenFile(WriteFile("translated", content));
    const THexFinder finder(file, content.size());
    // The whole file is the range: end is content.size(), limited to the data by Find.
    QCOMPARE(finder.Find(pattern, true, TTranslationType(code), ignoreCase, content.size(), 0),
             index);
}

void TestHexFind::searchCommand_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("hasSelection");
    QTest::addColumn<qint64>("from"); // selection start or cursor
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("selStart");
    QTest::addColumn<qint64>("selEnd");
    QTest::addColumn<QString>("message");
    // Outcomes are stored as ints so they fit a data column.
    const auto found = int(THexSearchOutcome::Found);
    const auto notFound = int(THexSearchOutcome::NotFound);
    const QString none;
    QTest::newRow("odd hex length")
        << QByteArray("JKjk") << QStringLiteral("X'4A4'") << false << false << false << qint64(0)
        << int(THexSearchOutcome::OddHexLength) << qint64(-1) << qint64(-1)
        << QStringLiteral("Länge der eingegebenen Hex-Zeichenkette ist "
                          "ungerade.");
    // A found match is reported backwards: SelStart 3 is its last byte, SelEnd 2 its first.
    QTest::newRow("hex bytes") << QByteArray("..JK") << QStringLiteral("X'4a4b'") << true << false
                               << false << qint64(0) << found << qint64(3) << qint64(2) << none;
    QTest::newRow("hex bytes ignore case")
        << QByteArray("..jkJK") << QStringLiteral("x'4a4b'") << true << false << false << qint64(0)
        << found << qint64(3) << qint64(2) << none;
    // Blanks inside the quotes are skipped before the hex digits are paired.
    QTest::newRow("hex blanks skipped")
        << QByteArray("..JK") << QStringLiteral("X'4a 4b '") << false << false << false << qint64(0)
        << found << qint64(3) << qint64(2) << none;
    QTest::newRow("hex not convertible")
        << QByteArray("..JK") << QStringLiteral("X'zz'") << false << false << false << qint64(0)
        << int(THexSearchOutcome::HexNotConvertible) << qint64(-1) << qint64(-1)
        << QStringLiteral("Hex-Zeichenkette zz kann nicht konvertiert werden.");
    // A digit left without a partner after blanks are removed is refused with the text between the
    // quotes.
    QTest::newRow("hex digit without partner")
        << QByteArray("..JK") << QStringLiteral("X'4a 4'") << false << false << false << qint64(0)
        << int(THexSearchOutcome::HexNotConvertible) << qint64(-1) << qint64(-1)
        << QStringLiteral("Hex-Zeichenkette 4a 4 kann nicht konvertiert werden.");
    // "X'4'" is too short for the hex form, so it is searched as the literal text at 1..4.
    QTest::newRow("short X form is text")
        << QByteArray("aX'4'") << QStringLiteral("X'4'") << false << false << false << qint64(0)
        << found << qint64(4) << qint64(1) << none;
    QTest::newRow("empty") << QByteArray("abc") << QString() << false << false << false << qint64(0)
                           << int(THexSearchOutcome::EmptyText) << qint64(-1) << qint64(-1)
                           << QStringLiteral("Zu suchender Text ist leer.");
    // On NotFound the cursor goes back to 0 with SelEnd -1 and the message quotes the search text.
    QTest::newRow("not found") << QByteArray("abc") << QStringLiteral("zz") << false << false
                               << true << qint64(1) << notFound << qint64(0) << qint64(-1)
                               << QStringLiteral("Gesuchter Text \"zz\" nicht gefunden.");
    QTest::newRow("match case") << QByteArray("ab AB") << QStringLiteral("AB") << true << false
                                << false << qint64(0) << found << qint64(4) << qint64(3) << none;
    QTest::newRow("ignore case") << QByteArray("ab AB") << QStringLiteral("AB") << false << false
                                 << false << qint64(0) << found << qint64(1) << qint64(0) << none;
    // Only the "ab" at 4, with a blank on each side, counts as a whole word; "xab" and "abx" do
    // not.
    QTest::newRow("whole word") << QByteArray("xab ab abx") << QStringLiteral("ab") << false << true
                                << false << qint64(0) << found << qint64(5) << qint64(4) << none;
    // "ab" at 0 has no blank before it and at 3 is followed by 'x', so neither is a whole word.
    QTest::newRow("whole word needs blanks")
        << QByteArray("ab abx") << QStringLiteral("ab") << false << true << false << qint64(0)
        << notFound << qint64(0) << qint64(-1)
        << QStringLiteral("Gesuchter Text \"ab\" nicht gefunden.");
    // Nothing selected: the search starts at the cursor itself, so the first byte counts.
    QTest::newRow("one byte at the start")
        << QByteArray("a.a") << QStringLiteral("a") << false << false << false << qint64(0) << found
        << qint64(0) << qint64(0) << none;
    // With a selection, the search starts after SelStart, so byte 0 is skipped and the 'a' at 2 is
    // found.
    QTest::newRow("one byte after a match")
        << QByteArray("a.a") << QStringLiteral("a") << false << false << true << qint64(0) << found
        << qint64(2) << qint64(2) << none;
    // The previous match ended at SelStart 1; searching from 2 finds the next "ab" right after it.
    QTest::newRow("adjacent after a match")
        << QByteArray("abab") << QStringLiteral("ab") << false << false << true << qint64(1)
        << found << qint64(3) << qint64(2) << none;
    // A character the ANSI code cannot hold is not found, even though the file contains '?'.
    QTest::newRow("character ANSI lacks")
        << QByteArray("a?b") << QStringLiteral("☺") << false << false << false << qint64(0)
        << notFound << qint64(0) << qint64(-1)
        << QStringLiteral("Gesuchter Text \"☺\" nicht gefunden.");
    // A file of a single byte yields NotAvailable, with no selection and no message.
    QTest::newRow("one-byte file")
        << QByteArray("a") << QStringLiteral("a") << false << false << false << qint64(0)
        << int(THexSearchOutcome::NotAvailable) << qint64(-1) << qint64(-1) << none;
}

void TestHexFind::searchCommand() {
    QFETCH(QByteArray, content);
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(bool, hasSelection);
    QFETCH(qint64, from);
    QFETCH(int, kind);
    QFETCH(qint64, selStart);
    QFETCH(qint64, selEnd);
    QFETCH(QString, message);
    const platform::RandomAccessFile file = OpenFile(WriteFile("command", content));
    const THexFinder finder(file, content.size());
    // Only the fields set here matter for the rows; the rest keep their defaults.
    THexSearchState state;
    state.DataSize = content.size();
    state.HasSelection = hasSelection;
    state.SelStart = state.CursorPos = from;
    const auto find = [&](const QByteArray& pattern, bool translate, bool ignoreCase,
                          qint64 start) {
        // content.size() - 1 makes the last byte the last position a match may use.
        return finder.Find(pattern, translate, ttAnsi, ignoreCase, content.size() - 1, start);
    };
    const THexSearchResult result = RunHexSearch(text, matchCase, wholeWord, state, find);
    QCOMPARE(int(result.Kind), kind);
    QCOMPARE(result.SelStart, selStart);
    QCOMPARE(result.SelEnd, selEnd);
    QCOMPARE(result.Message, message);
}

void TestHexFind::repeatedSearchesMoveOn() {
    const QByteArray content("xaxa");
    const platform::RandomAccessFile file = OpenFile(WriteFile("repeat", content));
    // "xaxa" holds 'a' at 1 and 3.
    const THexFinder finder(file, content.size());
    const auto find = [&](const QByteArray& pattern, bool translate, bool ignoreCase,
                          qint64 start) {
        return finder.Find(pattern, translate, ttAnsi, ignoreCase, content.size() - 1, start);
    };
    THexSearchState state;
    state.DataSize = content.size();
    QList<qint64> hits;
    // At most three searches; the third finds nothing and the loop stops.
    for (int i = 0; i < 3; ++i) {
        const THexSearchResult result =
            RunHexSearch(QStringLiteral("a"), false, false, state, find);
        if (result.Kind != THexSearchOutcome::Found)
            break;
        hits << result.SelEnd;
        // Each result's last byte becomes the next SelStart, so the next search starts after the
        // previous match.
        state.HasSelection = true;
        state.SelStart = result.SelStart;
    }
    // The two 'a's are found once each, in order, and the third search finds nothing.
    QCOMPARE(hits, (QList<qint64>{1, 3}));
}

void TestHexFind::fileBeyondTwoGiB() {
    // 5 GiB plus 123 bytes, with the marker 100 bytes before the end.
    const qint64 size = (5LL << 30) + 123;
    const QString path = FDir->filePath("sparse");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // file.resize extends the file sparsely, so only the marker's block is actually written.
        QVERIFY(file.resize(size)); // ftruncate: no blocks written
        QVERIFY(file.seek(size - 100));
        QCOMPARE(file.write("MARKER"), 6);
    }
    const platform::RandomAccessFile file = OpenFile(path);
    QCOMPARE(file.size(), size);
    // The last byte, 5368709242, lies in the row starting at 5368709120 + 112 = 5368709232, a
    // multiple of 16. The offset takes all 10 digits plus the colon.
    QCOMPARE(HexOffsetText(HexLastRowOffset(size, 16), odDec,
                           HexOffsetColumnChars(HexLastRowOffset(size, 16), odDec), u':'),
             QStringLiteral("5368709232:"));
    const THexFinder finder(file, size);
    // Searching only the last 8 MiB case-insensitively finds the upper-case marker at size - 100.
    QCOMPARE(finder.Find("marker", false, ttAnsi, true, size, size - (8 << 20)), size - 100);
    // The marker occupies size - 100 to size - 95, one byte past end size - 96, so it is not
    // found.
    QCOMPARE(finder.Find("MARKER", false, ttAnsi, false, size - 96, size - 4096), -1);
    THexFileWindow window(&file);
    const uchar* data = nullptr;
    // A window can be fetched near the end of a file larger than 4 GiB.
    QCOMPARE(window.Fetch(size - 100, 16, &data), 16);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(data), 6), QByteArray("MARKER"));
    // Only size - 11 to size - 1 exist, so 11 of the 16 bytes are returned.
    QCOMPARE(window.Fetch(size - 11, 16, &data), 11);
    QVERIFY(QFile::remove(path));
}

QTEST_GUILESS_MAIN(TestHexFind)
#include "tst_hexfind.moc"
