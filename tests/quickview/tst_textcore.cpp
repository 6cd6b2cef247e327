/*
 * Tests the text viewer's core without a GUI: the content test that decides whether data is text
 * and whether its lines end in LF, decoding and encoding between code pages while keeping each
 * line's end, chunked loading that may ask a question after a deadline, line sorting,
 * RTF-to-plain-text conversion, and saving with a backup. One TestEnvironment lasts the whole run,
 * and each test gets a fresh temporary folder inside it. The saving tests compare EntrySnapshot
 * values taken at load time and after saving. Some tests use the platform fault injector or a
 * small tmpfs mount, and they skip when the platform cannot provide it.
 */
#include "platform/FileAttributes.h"
#include "platform/FileSystemOps.h"
#include "platform/ScratchMount.h"
#include "quickview/TRtfReader.h"
#include "quickview/TTextCodec.h"
#include "quickview/TTextLoader.h"
#include "quickview/TTextSaver.h"
#include "quickview/TextContentTest.h"
#include "quickview/TextSort.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

#include <cerrno>

using platform::fsops::EntrySnapshot;

namespace {

// Runs bytes through the full edit path: decode, split the lines while recording their ends, join
// them with CRLF as the format for lines that lack an end, and encode again in the detected
// encoding. roundTrip expects the original bytes back, so the recorded ends must win over the CRLF
// default.
QByteArray decodedAndEncoded(const QByteArray& bytes, TTextTranslation translation) {
    const TRawText raw = TTextCodec::decode(bytes, translation);
    const TTextLines lines = TTextCodec::splitLines(raw.text);
    return TTextCodec::encode(TTextCodec::joinLines(lines, TLineEnd::CRLF), raw.encoding);
}

} // namespace

class TestTextCore : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> FEnv;
    // Recreated by init before every test function and data row, so no saving test sees another's
    // files.
    std::unique_ptr<QTemporaryDir> FDir;

    QString path(const QString& name) const { return FDir->filePath(name); }
    // QCOMPARE returns from the function it sits in, so it runs inside an immediately called void
    // lambda; if the snapshot fails, the test is marked failed and the default snapshot is
    // returned.
    EntrySnapshot snapshotOf(const QString& file) {
        EntrySnapshot snapshot;
        [&] { QCOMPARE(TTextSaver::Snapshot(file, snapshot), 0); }();
        return snapshot;
    }

private slots:
    void initTestCase() { FEnv = std::make_unique<TestEnvironment>(); }
    void init() {
        // The Xs become random characters, so each folder gets a unique name under the
        // environment's path.
        FDir = std::make_unique<QTemporaryDir>(FEnv->path() + "/work-XXXXXX");
        QVERIFY(FDir->isValid());
    }

    // ---- the content test ----

    void contentTest_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("text");
        QTest::addColumn<bool>("unixFormat");
        const QByteArray zero("a\0b", 3);
        // From the rows: control bytes alone still count as text, an empty head counts as text,
        // and a file counts as LF format only when it has no CR LF at all.
        QTest::newRow("two bytes") << "x.dat" << QByteArray("\x01\x02") << true << false;
        QTest::newRow("empty") << "x.dat" << QByteArray() << true << false;
        QTest::newRow("LF lines") << "x.dat" << QByteArray("a\nb\n") << true << true;
        QTest::newRow("CR LF lines") << "x" << QByteArray("a\r\nb\r\n") << true << false;
        QTest::newRow("no line end") << "x" << QByteArray("abc") << true << false;
        // A zero byte beside CR LF ends makes the data binary.
        QTest::newRow("CR LF with zero") << "x" << QByteArray("a\r\n") + zero << false << false;
        // A TAB makes the data binary unless a CR LF end is present, yet the LF format is still
        // reported.
        QTest::newRow("TAB with LF") << "x" << QByteArray("a\tb\nc\n") << false << true;
        QTest::newRow("TAB without ends") << "x" << QByteArray("a\tbc") << false << false;
        QTest::newRow("TAB with CR LF") << "x" << QByteArray("a\tb\r\nc") << true << false;
        QTest::newRow("0x1A and high bytes")
            << "x" << QByteArray("ab\x1A\xFF\xE4\n") << true << true;
        // An RTF header marks the data as text despite the TAB and the control byte, and the
        // header match ignores case.
        QTest::newRow("RTF") << "x" << QByteArray("{\\rtf1\\ansi\t\x01}") << true << false;
        QTest::newRow("rtf lower case") << "x" << QByteArray("{\\RtF1\x01}") << true << false;
        // .exe and .lnk force binary even for plain text, and the extension match ignores case.
        QTest::newRow("EXE with text") << "a.exe" << QByteArray("abc\r\n") << false << false;
        QTest::newRow("lnk upper") << "A.LNK" << QByteArray("abc") << false << false;
        // .bat forces text despite zero bytes, and the row after it shows the LF format still
        // being reported.
        QTest::newRow("BAT with zero") << "a.bat" << QByteArray("a\0b\0", 4) << true << false;
        QTest::newRow("LF with .BAT") << "run.BAT" << QByteArray("echo\nx\n") << true << true;
        QTest::newRow("htm with LF") << "p.htm" << QByteArray("<p>\n") << true << true;
        QTest::newRow("mixed ends count as DOS") << "x" << QByteArray("a\nb\r\n") << true << false;
        // Only whole list entries: ".BA" and ".EX" are nothing special.
        QTest::newRow("part of an entry") << "a.ba" << QByteArray("a\tb") << false << false;
        // Only an exact extension counts, so "exeexe" is not .exe, and an empty extension is
        // nothing special.
        QTest::newRow("extension too long") << "a.exeexe" << QByteArray("abc") << true << false;
        QTest::newRow("only a dot") << "a." << QByteArray("abc") << true << false;
        // The binary bytes start at offset 1024, just past the examined head, so the data still
        // counts as text.
        QTest::newRow("binary past 1024 bytes")
            << "x" << QByteArray(1024, 'a') + QByteArray("\0\x01", 2) << true << false;
    }
    void contentTest() {
        QFETCH(QString, name);
        QFETCH(QByteArray, head);
        const TTextTestResult result = IsTextFile(name, head);
        QTEST(result.text, "text");
        QTEST(result.unixFormat, "unixFormat");
    }

    // IsTextFileAt reads the head itself; a missing file and a directory both report not-text
    // instead of failing.
    void contentTestOnDisk() {
        QVERIFY(writeFile(path("unix.txt"), QByteArray(2000, 'x') + "\n"));
        QVERIFY(writeFile(path("bin"), QByteArray("a\tb\n")));
        // The LF lies past the first 1024 bytes: not seen.
        QCOMPARE(IsTextFileAt(path("unix.txt")).unixFormat, false);
        QCOMPARE(IsTextFileAt(path("unix.txt")).text, true);
        QCOMPARE(IsTextFileAt(path("bin")).text, false);
        QCOMPARE(IsTextFileAt(path("missing")).text, false);
        QCOMPARE(IsTextFileAt(FDir->path()).text, false);
    }

    // ---- code pages and line ends ----

    void roundTrip_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("translation");
        QTest::addColumn<int>("encoding");
        // Translations and encodings are stored as ints so that the columns take plain types, and
        // roundTrip casts them back.
        const int ansi = ttlANSI;
        const int dos8 = ttlDOS8;
        const int utf8 = int(TTextEncoding::Utf8);
        const int bom = int(TTextEncoding::Utf8Bom);
        const int cp1252 = int(TTextEncoding::Cp1252);
        const int cp850 = int(TTextEncoding::Cp850);
        // Under ANSI, valid UTF-8 gives Utf8 (pure ASCII and empty input included), a leading BOM
        // gives Utf8Bom, and invalid UTF-8 falls back to CP1252.
        QTest::newRow("empty") << QByteArray() << ansi << utf8;
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << ansi << utf8;
        QTest::newRow("LF") << QByteArray("a\nb\n") << ansi << utf8;
        QTest::newRow("lone CR") << QByteArray("a\rb") << ansi << utf8;
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << ansi << utf8;
        QTest::newRow("LF CR") << QByteArray("a\n\rb\n\r") << ansi << utf8;
        QTest::newRow("mixed ends") << QByteArray("a\r\nb\nc\rd\r\n\n") << ansi << utf8;
        QTest::newRow("no final end") << QByteArray("a\r\nlast") << ansi << utf8;
        QTest::newRow("only ends") << QByteArray("\r\n\r\n\n") << ansi << utf8;
        QTest::newRow("UTF-8") << QByteArray("Grüße \xE2\x82\xAC\n") << ansi << utf8;
        QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F\r\n") << ansi << bom;
        QTest::newRow("only a BOM") << QByteArray("\xEF\xBB\xBF") << ansi << bom;
        // Only one BOM is taken off as a mark, so the second one must stay in the text for
        // re-encoding to give the same bytes back.
        QTest::newRow("two BOMs") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << ansi << bom;
        QTest::newRow("no-break space") << QByteArray("a\xC2\xA0z") << ansi << utf8;
        QTest::newRow("CP1252") << QByteArray("Gr\xFC\xDF\x65 \x80\r\n") << ansi << cp1252;
        QTest::newRow("invalid UTF-8") << QByteArray("a\xC3(b\xED\xA0\x80") << ansi << cp1252;
        // A BOM does not force UTF-8 when invalid bytes follow it; the whole input, BOM included,
        // must then come back through CP1252.
        QTest::newRow("BOM then invalid")
            << QByteArray("\xEF\xBB\xBF\xFF\x81\x8D\x8F\x90\x9D") << ansi << cp1252;
        // Without truncated mode, a sequence cut at the end of the input counts as invalid.
        QTest::newRow("cut sequence") << QByteArray("ab\xC3") << ansi << cp1252;
        // Zero and control bytes are valid UTF-8 and keep the Utf8 choice.
        QTest::newRow("zero bytes") << QByteArray("a\0\x01\x1A", 4) << ansi << utf8;
        QByteArray all;
        // Every byte value must survive both the DOS8 and the ANSI round trips.
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        QTest::newRow("every byte DOS8") << all << dos8 << cp850;
        QTest::newRow("every byte ANSI") << all << ansi << cp1252;
        QTest::newRow("CP850 accents")
            << QByteArray("\x84\x94\x81\xE1\r\n\x8E\x99\x9A\n") << dos8 << cp850;
        // DOS8 always selects CP850, even for bytes that are valid UTF-8.
        QTest::newRow("UTF-8 read as DOS8") << QByteArray("\xC3\xA4\n") << dos8 << cp850;
    }
    // Checks both the detected encoding and that the edit path gives back the very same bytes.
    void roundTrip() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, translation);
        const TRawText raw = TTextCodec::decode(bytes, TTextTranslation(translation));
        QTEST(int(raw.encoding), "encoding");
        QCOMPARE(decodedAndEncoded(bytes, TTextTranslation(translation)), bytes);
    }

    void decodedTextAndEnds() {
        const TRawText dos = TTextCodec::decode("\x84\x94\x81\xE1\r\n", ttlDOS8);
        QCOMPARE(dos.text, QStringLiteral("äöüß\r\n"));
        // The BOM is removed from the decoded text.
        const TRawText bom = TTextCodec::decode("\xEF\xBB\xBF\xC3\xA4", ttlANSI);
        QCOMPARE(bom.text, QStringLiteral("ä"));
        // Every end becomes "\n" in the text and is recorded in ends, so four lines give three
        // ends because the last line has none.
        const TTextLines lines = TTextCodec::splitLines(QStringLiteral("a\r\nb\nc\rd"));
        QCOMPARE(lines.text, QStringLiteral("a\nb\nc\nd"));
        QCOMPARE(lines.ends, (QList<TLineEnd>{TLineEnd::CRLF, TLineEnd::LF, TLineEnd::CR}));
        // Lines without an end of their own get the file format's.
        TTextLines edited{QStringLiteral("a\nb\nc"), {TLineEnd::LF}};
        QCOMPARE(TTextCodec::joinLines(edited, TLineEnd::CRLF), QStringLiteral("a\nb\r\nc"));
    }

    // The front of a file that was cut inside a UTF-8 sequence still reads as UTF-8.
    void truncatedFrontKeepsUtf8() {
        const QByteArray whole = QByteArray("\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
        // The cuts cover every prefix of 1 to 9 bytes, which stops inside and between sequences of
        // two, three and four bytes.
        for (int cut = 1; cut <= whole.size(); ++cut) {
            // With the third argument true, the input is treated as a truncated front, so a
            // sequence cut at the end neither rejects UTF-8 nor leaves a replacement character.
            const TRawText raw = TTextCodec::decode(whole.left(cut), ttlANSI, true);
            QVERIFY2(raw.encoding == TTextEncoding::Utf8, qPrintable(QString::number(cut)));
            QVERIFY(!raw.text.contains(QChar::ReplacementCharacter));
        }
        // An invalid byte before the cut still gives CP1252 in truncated mode.
        QCOMPARE(TTextCodec::decode("a\xFF\xC3", ttlANSI, true).encoding, TTextEncoding::Cp1252);
        // Truncated mode drops a final CR from the text, while a full decode keeps it.
        QCOMPARE(TTextCodec::decode("a\r\nb\r", ttlDOS8, true).text, QStringLiteral("a\r\nb"));
        QCOMPARE(TTextCodec::decode("a\r", ttlANSI, false).text, QStringLiteral("a\r"));
    }

    void unmappableCharactersBecomeQuestionMarks() {
        // CP850 maps only the first of the three characters and CP1252 the first two; each of the
        // rest becomes one question mark.
        QCOMPARE(TTextCodec::encode(QStringLiteral("ä€ж"), TTextEncoding::Cp850), QByteArray("\x84?"
                                                                                             "?"));
        QCOMPARE(TTextCodec::encode(QStringLiteral("ä€ж"), TTextEncoding::Cp1252),
                 QByteArray("\xE4\x80?"));
    }

    // ---- loading ----

    void loaderAsksOnceAfterTheDeadline_data() {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("size");
        // 3 MB read in 128 KB chunks is long enough to reach the deadline.
        QTest::newRow("yes reads all") << true << 3 * 1024 * 1024;
        QTest::newRow("no stops") << false << 3 * 1024 * 1024;
        // 400 KB stays below the quiet size, so the question never comes.
        QTest::newRow("small file never asks") << false << 400 * 1024;
    }
    void loaderAsksOnceAfterTheDeadline() {
        QFETCH(bool, answer);
        QFETCH(int, size);
        QByteArray data(size, 'x');
        QBuffer buffer(&data);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // A fake clock: each call advances it by 700 ms, so the elapsed time depends only on the
        // number of calls.
        qint64 now = 0;
        QList<double> asked;
        // Each chunk takes 700 ms: the question is due once 2000 ms have passed and at
        // least 512 KB are in.
        TLoadDeadline deadline(
            [&](double mb) {
                // Records the megabytes loaded when the question comes and returns the row's
                // answer.
                asked.append(mb);
                return answer;
            },
            [&] { return now += 700; });
        TTextLoader loader;
        // 128 KB chunks make the worked numbers in the comments below come out exactly.
        loader.SetChunkSize(128 * 1024);
        const TTextLoader::Result result = loader.Load(buffer, deadline);
        QCOMPARE(result.error, 0);
        // Small files load completely without asking.
        if (size < TLoadDeadline::kQuietBytes) {
            QVERIFY(asked.isEmpty());
            QCOMPARE(result.bytes.size(), size);
            return;
        }
        // Exactly one question comes, even when the answer is yes and the loading goes on to the
        // end.
        QCOMPARE(asked.size(), 1);
        // The clock reads 700 at the start (deadline 2700) and 2800 after three chunks:
        // only 384 KB are in, so the deadline moves to 4800, which has passed after the
        // sixth chunk (768 KB).
        QCOMPARE(asked.first(), 0.75);
        // A no stops the load and returns what has been read so far, marked as partial.
        QCOMPARE(result.partial, !answer);
        QCOMPARE(result.bytes.size(), answer ? size : 768 * 1024);
    }

    void loaderWithoutQuestionReadsAll() {
        QByteArray data(1000, 'y');
        QVERIFY(writeFile(path("f.txt"), data));
        qint64 now = 0;
        // An empty question callback means the loader never asks, even though the clock jumps
        // 100000 ms per call.
        TLoadDeadline deadline({}, [&] { return now += 100000; });
        TTextLoader loader;
        // 7 does not divide 1000, so the last chunk is 6 bytes and must still be kept.
        loader.SetChunkSize(7);
        const TTextLoader::Result result = loader.Load(path("f.txt"), deadline);
        QCOMPARE(result.bytes, data);
        QVERIFY(!result.partial);
    }

    void loaderRefusesWhatIsNoFile() {
        TTextLoader loader;
        // A default deadline is enough here, because each load fails before any reading starts.
        TLoadDeadline deadline;
        // Errors come back as errno values: ENOENT for a missing path, EISDIR for a folder, and
        // EINVAL for a character device.
        QCOMPARE(loader.Load(path("missing"), deadline).error, ENOENT);
        QCOMPARE(loader.Load(FDir->path(), deadline).error, EISDIR);
        QCOMPARE(loader.Load(QStringLiteral("/dev/null"), deadline).error, EINVAL);
    }

    // ---- sorting ----

    void sort_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sorted");
        // The output ends every line with CRLF, the last and the only line included, and a final
        // end in the input does not produce an extra empty line.
        QTest::newRow("two lines reversed") << "b\na"
                                            << "a\r\nb\r\n";
        QTest::newRow("final end") << "b\r\na\r\n"
                                   << "a\r\nb\r\n";
        // Case is ignored, and lines that differ only in case keep their input order: A before a,
        // b before B.
        QTest::newRow("ignores case") << "b\nA\na\nB"
                                      << "A\r\na\r\nb\r\nB\r\n";
        // ä sorts between a and z.
        QTest::newRow("umlauts in German order") << "z\nä\na"
                                                 << "a\r\nä\r\nz\r\n";
        // An empty line sorts first.
        QTest::newRow("empty line kept") << "b\n\na"
                                         << "\r\na\r\nb\r\n";
        QTest::newRow("one line") << "x"
                                  << "x\r\n";
    }
    void sort() {
        QFETCH(QString, text);
        QTEST(SortTextLines(text), "sorted");
    }

    // ---- RTF ----

    void rtfReader_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QByteArray("{\\rtf1\\ansi Hallo Welt}") << "Hallo Welt";
        // \par and \line become "\n", and \tab becomes a TAB character.
        QTest::newRow("paragraphs") << QByteArray("{\\rtf1 eins\\par zwei\\line drei\\tab vier}")
                                    << "eins\nzwei\ndrei\tvier";
        // The font table, colour table, stylesheet and info groups give no text.
        QTest::newRow("tables skipped")
            << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0;}"
                          "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}Text}")
            << "Text";
        // Groups starting with \* are skipped whether or not their control word is known.
        QTest::newRow("ignorable destination")
            << QByteArray("{\\rtf1 a{\\*\\generator Writer;}b{\\*\\unknown x}c}") << "abc";
        // Hex escapes decode through CP1252 by default, and \ansicpg850 switches them to CP850.
        QTest::newRow("hex in CP1252")
            << QByteArray("{\\rtf1\\ansi Gr\\'fc\\'df\\'80}") << QStringLiteral("Grüß€");
        QTest::newRow("hex in CP850")
            << QByteArray("{\\rtf1\\ansi\\ansicpg850 \\'84\\'e1}") << QStringLiteral("äß");
        QTest::newRow("unicode with skip")
            << QByteArray("{\\rtf1\\uc1\\u8364?x\\u-10179?\\u-8704?}")
            << QStringLiteral("€x\U0001F600");
        QTest::newRow("uc2 and hex skip")
            << QByteArray("{\\rtf1\\uc2\\u228\\'e4\\'e4y}") << QStringLiteral("äy");
        QTest::newRow("uc0") << QByteArray("{\\rtf1\\uc0\\u246 x}") << QStringLiteral("öx");
        // \~ gives a no-break space and \_ a plain hyphen.
        QTest::newRow("escaped symbols")
            << QByteArray("{\\rtf1 \\{a\\}\\\\b\\~c\\_d}") << QStringLiteral("{a}\\b\u00A0c-d");
        QTest::newRow("raw line breaks ignored") << QByteArray("{\\rtf1 a\r\nb}") << "ab";
        QTest::newRow("group state restored")
            << QByteArray("{\\rtf1 {\\uc0 a}\\u252?b}") << QStringLiteral("aüb");
        // \bin3 takes the next three bytes "}{x" as raw data, so the braces in them do not count
        // and the following "}" closes the group.
        QTest::newRow("binary data")
            << QByteArray("{\\rtf1 a{\\bin3 }{x}b}") << QStringLiteral("ab");
        // The quote and dash control words become their typographic characters.
        QTest::newRow("quotes") << QByteArray("{\\rtf1 \\ldblquote x\\rdblquote\\emdash}")
                                << QStringLiteral("\u201Cx\u201D\u2014");
    }
    void rtfReader() {
        QFETCH(QByteArray, rtf);
        QTEST(TRtfReader::ToPlainText(rtf), "text");
    }

    // Every front of a document, and some hostile ones, read without a crash and give
    // the text read up to there.
    void rtfReaderSurvivesMalformedInput() {
        const QByteArray doc("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 A;}}\\uc1 Gr\\'fc\\u8364?"
                             "{\\*\\x y}\\par\\bin5 abc}");
        // Runs every prefix, from empty to whole; only the absence of a crash is checked.
        for (qsizetype n = 0; n <= doc.size(); ++n)
            TRtfReader::ToPlainText(doc.left(n));
        // The first 32 bytes end just after \fonttbl, before any text.
        QCOMPARE(TRtfReader::ToPlainText(doc.left(32)), QString());
        const QByteArray hostile[] = {
            QByteArray(100000, '{') + "x",
            QByteArray(1000, '}') + "x",
            "{\\rtf1\\u99999999999999999999 a}",
            "{\\rtf1\\uc-5\\u65?b}",
            "{\\rtf1\\'zz\\'",
            "{\\rtf1\\bin999999999",
            "{\\rtf1\\bin-4 x}",
            "\\",
            QByteArray(300, '\\'),
            "{\\rtf1\\" + QByteArray(100, 'a') + "999999999999 x}",
        };
        for (const QByteArray& input : hostile)
            TRtfReader::ToPlainText(input);
        // Even under 100000 open groups, the innermost text still comes through, and leading stray
        // "}" characters are ignored.
        QCOMPARE(TRtfReader::ToPlainText(QByteArray(100000, '{') + "x"), QStringLiteral("x"));
        QCOMPARE(TRtfReader::ToPlainText("}}}x"), QStringLiteral("x"));
    }

    // ---- saving ----

    void backupNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("backup");
        // The part after the last dot is replaced by "bak": "a." and "..." both lose their final
        // dot's empty extension.
        QTest::newRow("extension") << "a.txt"
                                   << "a.bak";
        QTest::newRow("none") << "README"
                              << "README.bak";
        QTest::newRow("two dots") << "a.b.txt"
                                  << "a.b.bak";
        // A name that only starts with a dot has no extension, so ".bak" is appended.
        QTest::newRow("dot name") << ".profile"
                                  << ".profile.bak";
        QTest::newRow("trailing dot") << "a."
                                      << "a.bak";
        QTest::newRow("dots") << "..."
                              << "...bak";
        QTest::newRow("emoji") << QStringLiteral("\U0001F600.txt")
                               << QStringLiteral("\U0001F600.bak");
        // A name already ending in .bak, in any case, gets no backup name, and the empty result
        // means no backup.
        QTest::newRow("is a backup") << "x.bak"
                                     << "";
        QTest::newRow("is a BAK") << "X.BAK"
                                  << "";
    }
    void backupNames() {
        QFETCH(QString, name);
        QFETCH(QString, backup);
        // BackupName works on the encoded bytes of the name.
        QCOMPARE(TTextSaver::BackupName(QFile::encodeName(name)), QFile::encodeName(backup));
    }

    void saveKeepsTheOldContentAsBackup_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("backup");
        QTest::newRow("plain") << "Brief.txt"
                               << "Brief.bak";
        QTest::newRow("question mark") << "a?b.txt"
                                       << "a?b.bak";
        QTest::newRow("line break") << "a\nb.txt"
                                    << "a\nb.bak";
        // Names with "?", a line break, a BOM or an emoji must keep their bytes in the backup
        // name.
        QTest::newRow("BOM in name")
            << QStringLiteral("\uFEFFbom.txt") << QStringLiteral("\uFEFFbom.bak");
        QTest::newRow("emoji") << QStringLiteral("\U0001F600") << QStringLiteral("\U0001F600.bak");
        QTest::newRow("trailing dot") << "a."
                                      << "a.bak";
    }
    void saveKeepsTheOldContentAsBackup() {
        QFETCH(QString, name);
        QFETCH(QString, backup);
        QVERIFY(writeFile(path(name), "old"));
        // An existing older backup is overwritten by the old content.
        QVERIFY(writeFile(path(backup), "older backup"));
        EntrySnapshot saved;
        // Save takes the snapshot from load time, returns 0 or an errno value, and fills the
        // optional out-snapshot with the state of the written file.
        QCOMPARE(TTextSaver::Save(path(name), "new", true, snapshotOf(path(name)), &saved), 0);
        QCOMPARE(readFile(path(name)), QByteArray("new"));
        QCOMPARE(readFile(path(backup)), QByteArray("old"));
        // The returned snapshot matches the file now on disk, so it can serve as the load-time
        // snapshot for the next save.
        QCOMPARE(saved, snapshotOf(path(name)));
        // Exactly the file and its backup remain, so no temporary file is left.
        QCOMPARE(QDir(FDir->path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                     .size(),
                 2);
    }

    void saveWithoutBackup_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("old");
        QTest::addColumn<bool>("makeBackup");
        QTest::newRow("switched off") << "a.txt" << QByteArray("old") << false;
        // An empty old file and a file with its own backup name get no backup despite makeBackup.
        QTest::newRow("empty file") << "a.txt" << QByteArray() << true;
        // Its own backup name: it must not be deleted for its backup.
        QTest::newRow("named .bak") << "x.bak" << QByteArray("old") << true;
    }
    void saveWithoutBackup() {
        QFETCH(QString, name);
        QFETCH(QByteArray, old);
        QFETCH(bool, makeBackup);
        QVERIFY(writeFile(path(name), old));
        QCOMPARE(TTextSaver::Save(path(name), "new", makeBackup, snapshotOf(path(name))), 0);
        QCOMPARE(readFile(path(name)), QByteArray("new"));
        // Only the saved file remains: no backup and no temporary file.
        QCOMPARE(QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A file changed or replaced after loading is not overwritten, and its backup stays.
    void saveRefusesAFileChangedUnderneath_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("rewritten") << 0;
        QTest::newRow("replaced") << 1;
        QTest::newRow("removed") << 2;
    }
    void saveRefusesAFileChangedUnderneath() {
        QFETCH(int, how);
        QVERIFY(writeFile(path("a.txt"), "loaded"));
        QVERIFY(writeFile(path("a.bak"), "backup"));
        const EntrySnapshot loaded = snapshotOf(path("a.txt"));
        if (how == 0) {
            QVERIFY(writeFile(path("a.txt"), "other!"));
        } else if (how == 1) {
            QVERIFY(writeFile(path("b.txt"), "other!"));
            QVERIFY(QFile::remove(path("a.txt")));
            // Another file renamed over the path: same name and same content length, but a
            // different entry.
            QVERIFY(QFile::rename(path("b.txt"), path("a.txt")));
        } else {
            QVERIFY(QFile::remove(path("a.txt")));
        }
        const int error = TTextSaver::Save(path("a.txt"), "new", true, loaded);
        // A changed or replaced file gives ESTALE, and a removed one gives ENOENT.
        QCOMPARE(error, how == 2 ? ENOENT : ESTALE);
        QCOMPARE(readFile(path("a.bak")), QByteArray("backup"));
        if (how != 2)
            QCOMPARE(readFile(path("a.txt")), QByteArray("other!"));
        // When the file was removed, only a.bak remains, because Save does not recreate it.
        QCOMPARE(QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden).size(), how == 2 ? 1 : 2);
    }

    // The backup goes only where a file or a link stood.
    void saveRefusesAFolderAsBackup() {
        QVERIFY(writeFile(path("a.txt"), "old"));
        QVERIFY(QDir(FDir->path()).mkdir("a.bak"));
        // A folder in the backup's place gives EISDIR before the file is touched.
        QCOMPARE(TTextSaver::Save(path("a.txt"), "new", true, snapshotOf(path("a.txt"))), EISDIR);
        QCOMPARE(readFile(path("a.txt")), QByteArray("old"));
        QVERIFY(QFileInfo(path("a.bak")).isDir());
    }

    void saveKeepsModeAndDosAttributes() {
        QVERIFY(writeFile(path("a.sh"), "old"));
        QVERIFY(QFile::setPermissions(path("a.sh"),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther));
        const QByteArray host = QFile::encodeName(path("a.sh"));
        // setFileAttributes returns 0 on success; the attributes are stored as user extended
        // attributes, which some file systems refuse.
        const bool stored =
            platform::setFileAttributes(host, platform::FileAttributeHidden |
                                                  platform::FileAttributeSystem) == 0;
        QCOMPARE(TTextSaver::Save(path("a.sh"), "new", false, snapshotOf(path("a.sh"))), 0);
        platform::fsops::EntryStat stat;
        QCOMPARE(platform::fsops::statEntry(host, stat), 0);
        // 0704 is owner read, write and execute plus read for others, matching the permissions set
        // above.
        QCOMPARE(stat.mode, 0704u);
        // The mode check always runs, and only the attribute check depends on whether the
        // attributes could be stored.
        if (!stored)
            QSKIP("The temporary folder holds no user extended attributes");
        const quint32 attributes = platform::fileAttributes(host);
        QVERIFY(attributes & platform::FileAttributeHidden);
        QVERIFY(attributes & platform::FileAttributeSystem);
    }

    // The file is changed in the moment between the check and the replacement: the
    // replacement is refused, the other content stays and no temporary file is left.
    void saveRefusesAChangeJustBeforeTheReplacement() {
        QVERIFY(writeFile(path("a.txt"), "loaded"));
        const EntrySnapshot loaded = snapshotOf(path("a.txt"));
        const QByteArray target = QFile::encodeName(path("a.txt"));
        platform::fsops::setFaultInjector(
            [&](platform::fsops::FaultPoint point, const QByteArray& at) {
                if (point == platform::fsops::FaultPoint::Replace && at == target)
                    writeFile(path("a.txt"), "changed at the last moment");
                return 0;
            });
        const int error = TTextSaver::Save(path("a.txt"), "new", true, loaded);
        // Removed before any check, because a failing QCOMPARE would return with the injector
        // still installed.
        platform::fsops::setFaultInjector({});
        QCOMPARE(error, ESTALE);
        QCOMPARE(readFile(path("a.txt")), QByteArray("changed at the last moment"));
        // The backup made before the check remains, and no temporary file is left.
        QCOMPARE(QDir(FDir->path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"a.bak", "a.txt"}));
    }

    // A full disk: the old content stays, and neither a backup nor a temporary file is left.
    void saveOnAFullDiskKeepsTheOldContent() {
        // A 64 KB tmpfs cannot hold the 1 MB write, so the write fails with ENOSPC.
        ScratchMount disk("tmpfs", "size=64k");
        if (!disk.isMounted())
            QSKIP("No tmpfs can be mounted here");
        const QString file = QFile::decodeName(disk.file("a.txt"));
        QVERIFY(writeFile(file, "old"));
        const int error =
            TTextSaver::Save(file, QByteArray(1024 * 1024, 'x'), true, snapshotOf(file));
        QCOMPARE(error, ENOSPC);
        QCOMPARE(readFile(file), QByteArray("old"));
        QCOMPARE(QDir(QFile::decodeName(disk.path())).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"a.txt"}));
    }

    void saveWritesThroughALink() {
        QVERIFY(QDir(FDir->path()).mkdir("real"));
        QVERIFY(writeFile(path("real/t.txt"), "old"));
        // The link target is relative, so it resolves inside the work folder.
        QVERIFY(QFile::link("real/t.txt", path("link.txt")));
        // The link stays a link, the real file gets the new content, and the backup is made next
        // to the real file, not next to the link.
        QCOMPARE(TTextSaver::Save(path("link.txt"), "new", true, snapshotOf(path("link.txt"))), 0);
        QCOMPARE(QFileInfo(path("link.txt")).symLinkTarget(), path("real/t.txt"));
        QCOMPARE(readFile(path("real/t.txt")), QByteArray("new"));
        QCOMPARE(readFile(path("real/t.bak")), QByteArray("old"));
        QVERIFY(!QFileInfo::exists(path("link.bak")));
    }
};

// QTEST_GUILESS_MAIN creates only a QCoreApplication, which is enough because none of these tests
// uses widgets.
QTEST_GUILESS_MAIN(TestTextCore)
#include "tst_textcore.moc"
