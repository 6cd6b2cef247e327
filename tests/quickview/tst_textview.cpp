/*
 * Drives a text file view through real files, checking what a load decides from a file's name and
 * content, that saving writes back the bytes that were read except where edited, and how search,
 * replace, sort, links and the two dialogs behave. Each test writes a file into its own temporary
 * directory, loads it through load(), acts on the view or its document, and then reads the file or
 * the automation log back to compare. Message boxes, beeps and opened links are recorded in the
 * log file named by the variable set in init(). The view's clock and size question can be replaced
 * so the long-load question comes at a known moment.
 */
#include "platform/FileSystemOps.h"
#include "quickview/ui/TFindDialog.h"
#include "quickview/ui/TReplaceDialog.h"
#include "quickview/ui/TTextFileView.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <QTest>
#include <QTextBlock>

#include <sys/stat.h>

namespace {} // namespace

class TestTextView : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> FEnv;
    // Replaced in every init(), so each test starts in an empty directory; every path the tests
    // use comes from path().
    std::unique_ptr<QTemporaryDir> FDir;
    // Built fresh in init() after the automation variables are set, and destroyed in cleanup()
    // before they are unset.
    std::unique_ptr<TTextFileView> FView;

    QString path(const QString& name) const { return FDir->filePath(name); }
    // Reads the whole log on each call, so a check sees every entry written during the current
    // test, and counts such as RUN entries cover the whole test.
    QString log() const { return QString::fromUtf8(readFile(path("automation.log"))); }
    // Loads bytes written to a file of that name.
    bool load(const QString& name, const QByteArray& bytes) {
        if (!writeFile(path(name), bytes))
            return false;
        QString error;
        // The view reads the file itself; the error text is printed so that a failing
        // QVERIFY(load(...)) shows the view's own reason.
        const bool ok = FView->SetFileName(path(name), &error);
        if (!ok)
            qWarning() << error;
        return ok;
    }
    void typeAtEndOfFirstLine(const QString& text) {
        // Edits through a cursor on the document rather than the view's cursor, so the caret stays
        // where it was; the insert marks the document modified, which the save tests rely on.
        QTextCursor cursor(FView->document()->firstBlock());
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(text);
    }
    void select(int from, int to) {
        // Anchor at from and position at to, so the selection runs from from up to but not
        // including to.
        QTextCursor cursor = FView->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        FView->setTextCursor(cursor);
    }

private slots:
    // Made once for the whole run; its path holds each test's temporary directory.
    void initTestCase() { FEnv = std::make_unique<TestEnvironment>(); }
    void init() {
        // QTemporaryDir fills in the XXXXXX part to give a unique name under the environment's
        // path.
        FDir = std::make_unique<QTemporaryDir>(FEnv->path() + "/work-XXXXXX");
        QVERIFY(FDir->isValid());
        // Message boxes are logged and answered at once.
        qputenv("NORVANE_AUTOMATION", QFile::encodeName(path("automation.log")));
        // Cleared so that only a test that writes its own answers file has one;
        // loadQuestionThroughTheMessageBox sets it before loading.
        qunsetenv("NORVANE_ANSWERS");
        FView = std::make_unique<TTextFileView>();
        // Backups are off by default so a save leaves only the file under test; the backup and
        // name tests switch them on.
        FView->SetMakeBackup(false);
    }
    void cleanup() {
        // The view is destroyed while the automation variables are still set; NORVANE_OPENER is
        // set only by the link test.
        FView.reset();
        qunsetenv("NORVANE_AUTOMATION");
        qunsetenv("NORVANE_ANSWERS");
        qunsetenv("NORVANE_OPENER");
    }

    void namesForScreenReaders() {
        // Checks the defaults of a freshly built view with no file: object and accessible names,
        // read-only state, ANSI translation and DOS line format.
        QCOMPARE(FView->objectName(), QStringLiteral("TextFileView1"));
        QCOMPARE(FView->accessibleName(), QStringLiteral("Textanzeige"));
        QVERIFY(FView->isReadOnly());
        QCOMPARE(FView->Translation(), ttlANSI);
        QCOMPARE(FView->FileFormat(), ffDOS);
    }

    // What a load decides from the name and the content.
    void loadState_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("lines");
        // Each row gives what the view should report after loading: read-only, plain rather than
        // rich text, line format and line count; a last line without an end still counts, as in
        // the UNIX row with three lines for two LFs.
        QTest::newRow("DOS text") << "a.txt" << QByteArray("a\r\nb\r\n") << false << true
                                  << int(ffDOS) << 2;
        QTest::newRow("UNIX text")
            << "a.txt" << QByteArray("a\nb\nc") << false << true << int(ffUNIX) << 3;
        QTest::newRow("BAT with LF")
            << "run.bat" << QByteArray("echo\n") << false << true << int(ffUNIX) << 1;
        // A control byte in the content makes the file load read-only, yet it stays plain text
        // with UNIX format taken from its LF.
        QTest::newRow("binary") << "a.dat" << QByteArray("a\tb\x01\n") << true << true
                                << int(ffUNIX) << 1;
        // An empty file has no lines and keeps the DOS default format.
        QTest::newRow("empty") << "e.txt" << QByteArray() << false << true << int(ffDOS) << 0;
        QTest::newRow("RTF") << "d.rtf" << QByteArray("{\\rtf1 eins\\par zwei}") << true << false
                             << int(ffDOS) << 2;
        // The RTF header in the content decides whatever the extension; the WRI row shows that the
        // extension alone also makes a file non-plain and read-only.
        QTest::newRow("RTF by content")
            << "d.txt" << QByteArray("{\\rtf1 x}") << true << false << int(ffDOS) << 1;
        QTest::newRow("WRI without RTF")
            << "d.wri" << QByteArray("text\r\n") << true << false << int(ffDOS) << 1;
        // The paragraph separator inside the line counts as a line break in the view, giving two
        // lines for one LF, and the file loads read-only.
        QTest::newRow("paragraph separator") << "p.txt"
                                             << QByteArray("a\xE2\x80\xA9"
                                                           "b\n")
                                             << true << true << int(ffUNIX) << 2;
    }
    void loadState() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QVERIFY(load(name, bytes));
        QCOMPARE(FView->FileName(), path(name));
        QTEST(FView->isReadOnly(), "readOnly");
        QTEST(FView->PlainText(), "plain");
        QTEST(int(FView->FileFormat()), "format");
        QTEST(FView->LineCount(), "lines");
        // A freshly loaded file is neither modified nor cut short.
        QVERIFY(!FView->document()->isModified());
        QVERIFY(!FView->IsPartial());
    }

    void rtfShowsItsText() {
        // The RTF control words are dropped and only the text is shown, with each par turned into
        // a line break.
        QVERIFY(load("d.rtf", "{\\rtf1{\\fonttbl{\\f0 Arial;}}Gr\\'fc\\'dfe\\par Welt}"));
        QCOMPARE(FView->toPlainText(), QStringLiteral("Grüße\nWelt"));
    }

    void readOnlyFileLoadsReadOnly() {
        QVERIFY(writeFile(path("ro.txt"), "text\r\n"));
        // Write permission is removed before loading so the view sees a file it cannot write; the
        // save then fails with an error that begins with the save error text and a line break.
        QVERIFY(::chmod(QFile::encodeName(path("ro.txt")).constData(), 0444) == 0);
        QVERIFY(FView->SetFileName(path("ro.txt")));
        QVERIFY(FView->isReadOnly());
        QString error;
        QVERIFY(!FView->SaveFile(&error));
        QVERIFY(error.startsWith(QStringLiteral("Fehler beim Speichern der Datei: \n")));
    }

    void loadFailures() {
        QString error;
        // A missing file fails with a message naming its full path and leaves no file name set.
        QVERIFY(!FView->SetFileName(path("missing.txt"), &error));
        QCOMPARE(error, QStringLiteral("Datei \"%1\" nicht vorhanden.").arg(path("missing.txt")));
        QVERIFY(FView->FileName().isEmpty());
        error.clear();
        // A directory path also fails with some error text and leaves the view empty.
        QVERIFY(!FView->SetFileName(FDir->path(), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(FView->toPlainText().isEmpty());
    }

    void emptyNameClears() {
        QVERIFY(load("a.txt", "abc"));
        // An empty name is accepted and unloads the current file.
        QVERIFY(FView->SetFileName(QString()));
        QVERIFY(FView->FileName().isEmpty());
        QVERIFY(FView->toPlainText().isEmpty());
    }

    // An edit changes only the bytes edited: code page, byte order mark and each line's own
    // end are written back as they were read.
    void saveKeepsTheFileBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("translation");
        QTest::addColumn<QByteArray>("saved");
        // Stored as int because the column is typed int; the test casts it back to
        // TTextTranslation.
        const int ansi = ttlANSI;
        // Every row types X at the end of the first line, so the expected bytes differ from the
        // input only by that X before the first line end.
        QTest::newRow("mixed ends")
            << QByteArray("a\r\nb\nc\rd") << ansi << QByteArray("aX\r\nb\nc\rd");
        QTest::newRow("UNIX with a CR LF")
            << QByteArray("a\nb\r\nc\n") << ansi << QByteArray("aX\nb\r\nc\n");
        QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF\xC3\xA4\r\n") << ansi
                             << QByteArray("\xEF\xBB\xBF\xC3\xA4X\r\n");
        QTest::newRow("CP1252") << QByteArray("\xE4\x80\r\n\xFC") << ansi
                                << QByteArray("\xE4\x80X\r\n\xFC");
        QTest::newRow("no-break space") << QByteArray("a\xC2\xA0"
                                                      "b\n")
                                        << ansi
                                        << QByteArray("a\xC2\xA0"
                                                      "bX\n");
        QTest::newRow("line separator") << QByteArray("a\xE2\x80\xA8"
                                                      "b\r\n")
                                        << ansi
                                        << QByteArray("a\xE2\x80\xA8"
                                                      "bX\r\n");
        // Past the bytes the content test reads, a zero byte and controls stay as they were.
        const QByteArray tail = QByteArray(1100, 'x') + QByteArray("\0\x01\x7F\r\n", 5);
        QTest::newRow("zero byte late")
            << QByteArray("a\r\n") + tail << ansi << QByteArray("aX\r\n") + tail;
        // With the OEM translation the bytes are read through that code page and written back
        // unchanged apart from the X.
        QTest::newRow("DOS8 with CR LF") << QByteArray("\x84\x94\x81\r\n\xE1") << int(ttlDOS8)
                                         << QByteArray("\x84\x94\x81X\r\n\xE1");
        // An OEM file with UNIX line ends keeps both its code page and its ends.
        QTest::newRow("DOS8 with LF")
            << QByteArray("\x8E\n\x99\n") << int(ttlDOS8) << QByteArray("\x8EX\n\x99\n");
    }
    void saveKeepsTheFileBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, translation);
        // The translation is set before loading, since it decides how the bytes are decoded into
        // text.
        FView->SetTranslation(TTextTranslation(translation));
        QVERIFY(load("f.txt", bytes));
        // This holds for the zero-byte row too, whose control bytes lie past the part the content
        // test reads.
        QVERIFY(!FView->isReadOnly());
        typeAtEndOfFirstLine(QStringLiteral("X"));
        QVERIFY(FView->document()->isModified());
        QString error;
        QVERIFY2(FView->SaveFile(&error), qPrintable(error));
        QVERIFY(!FView->document()->isModified());
        QTEST(readFile(path("f.txt")), "saved");
    }

    // A CP1252 file that is given a character CP1252 cannot hold is saved as UTF-8 rather
    // than with a '?' for it; the OEM code page the user chose stays, as DOS tools need it.
    void charactersOutsideTheCodePage_data() {
        QTest::addColumn<int>("translation");
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QByteArray>("savedAgain");
        QTest::newRow("CP1252 becomes UTF-8")
            << int(ttlANSI) << QByteArray("\xC3\xA4\xD0\xB6\n") << QByteArray("\xC3\xA4\n");
        QTest::newRow("DOS8 stays")
            << int(ttlDOS8) << QByteArray("\xE4?\n") << QByteArray("\xE4\n");
    }
    void charactersOutsideTheCodePage() {
        QFETCH(int, translation);
        FView->SetTranslation(TTextTranslation(translation));
        // The file starts as one non-ASCII byte and an LF; the typed character is outside both
        // code pages.
        QVERIFY(load("c.txt", "\xE4\n"));
        typeAtEndOfFirstLine(QStringLiteral("ж"));
        QVERIFY(FView->SaveFile());
        QTEST(readFile(path("c.txt")), "saved");
        // Taking the character out again does not switch the file back.
        QTextCursor cursor(FView->document()->firstBlock());
        cursor.movePosition(QTextCursor::EndOfBlock);
        // Deletes the character just typed, so the text is again what was loaded; in the ANSI row
        // the file is still written as UTF-8.
        cursor.deletePreviousChar();
        QVERIFY(FView->SaveFile());
        QTEST(readFile(path("c.txt")), "savedAgain");
    }

    void dos8ShowsAccentedLetters() {
        // Set before loading; the four bytes then decode to the four letters compared below.
        FView->SetTranslation(ttlDOS8);
        QVERIFY(load("oem.txt", "\x84\x94\x81\xE1\r\n"));
        QCOMPARE(FView->toPlainText(), QStringLiteral("äöüß\n"));
    }

    void newLinesGetTheFileFormatsEnd() {
        // A line break typed into a file loaded with LF ends is saved as LF, not as the CR LF of
        // the DOS default.
        QVERIFY(load("u.txt", "a\nb\n"));
        QTextCursor cursor(FView->document()->firstBlock());
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertText(QStringLiteral("\nnew"));
        QVERIFY(FView->SaveFile());
        QCOMPARE(readFile(path("u.txt")), QByteArray("a\nnew\nb\n"));
    }

    void lineEndCommandConvertsEveryLine_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("to DOS") << int(ffDOS) << QByteArray("a\r\nb\r\nc\r\nd");
        QTest::newRow("to UNIX") << int(ffUNIX) << QByteArray("a\nb\nc\nd");
    }
    void lineEndCommandConvertsEveryLine() {
        QFETCH(int, format);
        // The source mixes CR LF, LF and a lone CR and has no end on its last line; converting
        // rewrites the three ends and adds none to the last line.
        QVERIFY(load("m.txt", "a\r\nb\nc\rd"));
        FView->SetFileFormat(TFileFormat(format));
        // Changing the format alone marks the document modified, with no text typed.
        QVERIFY(FView->document()->isModified());
        QVERIFY(FView->SaveFile());
        QTEST(readFile(path("m.txt")), "saved");
    }

    void saveMakesTheBackup() {
        // The backup takes the file name with its extension replaced by .bak and holds the bytes
        // that were on disk before the save.
        FView->SetMakeBackup(true);
        QVERIFY(load("Brief.txt", "alt\r\n"));
        typeAtEndOfFirstLine(QStringLiteral("!"));
        QVERIFY(FView->SaveFile());
        QCOMPARE(readFile(path("Brief.bak")), QByteArray("alt\r\n"));
        QCOMPARE(readFile(path("Brief.txt")), QByteArray("alt!\r\n"));
        // A second save backs up the first one's result and stays on the file as saved.
        typeAtEndOfFirstLine(QStringLiteral("?"));
        QVERIFY(FView->SaveFile());
        QCOMPARE(readFile(path("Brief.bak")), QByteArray("alt!\r\n"));
        QCOMPARE(readFile(path("Brief.txt")), QByteArray("alt!?\r\n"));
    }

    // Another program changed the file after it was loaded: the save is refused with a
    // reason, the file keeps the other program's content and the text stays modified.
    void saveRefusesAFileChangedUnderneath() {
        // Backups are on so that the missing .bak at the end shows the refused save made none.
        FView->SetMakeBackup(true);
        QVERIFY(load("a.txt", "loaded\r\n"));
        // Rewritten after the load, so the file on disk no longer matches what the view read.
        QVERIFY(writeFile(path("a.txt"), "changed by another program\r\n"));
        typeAtEndOfFirstLine(QStringLiteral("!"));
        QString error;
        QVERIFY(!FView->SaveFile(&error));
        QCOMPARE(error, QStringLiteral("Fehler beim Speichern der Datei: \n%1\nDie Datei wurde "
                                       "seit dem Laden von anderer Seite geändert.")
                            .arg(path("a.txt")));
        // The refusal leaves the edit in place, so nothing typed is lost.
        QVERIFY(FView->document()->isModified());
        QCOMPARE(readFile(path("a.txt")), QByteArray("changed by another program\r\n"));
        QVERIFY(!QFile::exists(path("a.bak")));
    }

    void hostileNamesLoadAndSave_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("question mark") << "a?b.txt";
        QTest::newRow("line break") << "a\nb";
        QTest::newRow("emoji") << QStringLiteral("\U0001F600.txt");
        QTest::newRow("BOM") << QStringLiteral("\uFEFFx.txt");
        QTest::newRow("dots") << "...";
        QTest::newRow("trailing dot") << "a.";
    }
    void hostileNamesLoadAndSave() {
        QFETCH(QString, name);
        FView->SetMakeBackup(true);
        // The name is used as it stands inside the temporary directory; each row must load, save
        // and back up.
        QVERIFY(load(name, "x\n"));
        typeAtEndOfFirstLine(QStringLiteral("y"));
        QVERIFY(FView->SaveFile());
        QCOMPARE(readFile(path(name)), QByteArray("xy\n"));
        // The expected backup name is worked out on the encoded path: the part from the last dot
        // is replaced by .bak only when that dot lies after the first character of the file name.
        // For a. this gives a.bak; for ... the last dot is cut, giving ...bak; for the line-break
        // name the last dot lies in the directory path before the slash, so .bak is appended to
        // the whole name.
        const QByteArray host = QFile::encodeName(path(name));
        const qsizetype dot = host.lastIndexOf('.');
        const QByteArray backup =
            (dot > host.lastIndexOf('/') + 1 ? host.left(dot) : host) + ".bak";
        QCOMPARE(readFile(QFile::decodeName(backup)), QByteArray("x\n"));
    }

    // The size question: asked once when loading takes long; No shows the front read-only.
    void loadQuestion_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void loadQuestion() {
        QFETCH(bool, answer);
        QByteArray big;
        // About 3 MB of lines holding multi-byte characters, so a cut at an arbitrary byte count
        // could fall inside a character.
        while (big.size() < 3 * 1024 * 1024)
            big += "Zeile mit Umlauten äöü\n";
        qint64 now = 0;
        // Every reading of the clock moves it on 1.5 s, so the load looks slow from its first
        // steps on.
        FView->SetLoadClock([&] { return now += 1500; });
        int asked = 0;
        FView->SetLoadQuestion([&](double megabytes) {
            ++asked;
            // The answer is Yes only from half a megabyte on and only in the yes row; asked counts
            // how often the question comes.
            return megabytes >= 0.5 && answer;
        });
        QVERIFY(load("big.txt", big));
        QCOMPARE(asked, 1);
        QCOMPARE(FView->IsPartial(), !answer);
        QCOMPARE(FView->isReadOnly(), !answer);
        const QString partialNote = QStringLiteral("Das Laden der Datei wurde vorzeitig "
                                                   "abgebrochen. \\nDie Datei wird nur teilweise");
        // The note about the cut-short load reaches the log only when No was answered; its line
        // break appears there as a backslash and n.
        QCOMPARE(log().contains(partialNote), !answer);
        const QString text = FView->toPlainText();
        // No replacement character means the cut fell between characters; in the No row the shown
        // text is a true prefix of the file bytes.
        QVERIFY(!text.contains(QChar::ReplacementCharacter));
        if (answer)
            QCOMPARE(text.toUtf8(), big);
        else
            QVERIFY(big.startsWith(text.toUtf8()) && text.size() < big.size());
    }

    // Reading is quick, putting the text into the view is slow: the question comes while
    // the text goes in, and No leaves whole lines of the front, read-only.
    void loadQuestionWhileTheTextGoesIn() {
        QByteArray big;
        // Each line ends in CR LF after a two-byte character, and its number lets the last shown
        // line be checked.
        for (int line = 0; big.size() < 3 * 1024 * 1024; ++line)
            big += "Zeile " + QByteArray::number(line) + " \xC3\xA4\r\n";
        int calls = 0;
        // Still for the start and the twelve chunks read, then 5 s per step.
        FView->SetLoadClock([&] { return ++calls <= 13 ? 0 : qint64(calls) * 5000; });
        int asked = 0;
        // Counts the question and answers No every time.
        FView->SetLoadQuestion([&](double) { return ++asked, false; });
        QVERIFY(load("big.txt", big));
        QCOMPARE(asked, 1);
        QVERIFY(FView->IsPartial());
        QVERIFY(FView->isReadOnly());
        const int lines = FView->LineCount();
        // Fewer lines than the file has shows the load stopped early.
        QVERIFY(lines > 0 && lines < big.count('\n'));
        const QString lastLine = FView->document()->findBlockByNumber(lines - 1).text();
        // The last kept line is whole and its number matches its place, so the cut fell at a line
        // end rather than inside a line.
        QCOMPARE(lastLine, QStringLiteral("Zeile %1 ä").arg(lines - 1));
    }

    // Without a question of its own, the view asks with the program's message box.
    void loadQuestionThroughTheMessageBox() {
        // The answers file holds No, which answers the box in place of a user.
        QVERIFY(writeFile(path("answers"), "No\n"));
        qputenv("NORVANE_ANSWERS", QFile::encodeName(path("answers")));
        qint64 now = 0;
        FView->SetLoadClock([&] { return now += 1500; });
        // 2 MB of one byte, with no question set on the view, so the message box asks instead.
        QVERIFY(load("big.txt", QByteArray(2 * 1024 * 1024, 'x')));
        QVERIFY(FView->IsPartial());
        // The entry lists the box type, its buttons, a number and the text, separated by tabs,
        // with line breaks in the text written as backslash and n.
        QVERIFY(log().contains(QStringLiteral(
            "MSG\tConfirmation\tYes,No\t190\tEs wurden bereits 0,5 MB an Daten in den "
            "Texteditor eingelesen.\\nMöchten Sie das Einlesen der Datei fortsetzen?")));
    }

    // ---- search, replace, sort ----

    void findStartsAtTheCaret() {
        // Each search starts after the current selection: positions 0, 2 and 5 are the three ab in
        // abab ab, and a successful search logs no message box.
        QVERIFY(load("f.txt", "abab ab\r\n"));
        QVERIFY(FView->FindText(QStringLiteral("ab"), false, false));
        QCOMPARE(FView->textCursor().selectionStart(), 0);
        QVERIFY(FView->FindText(QStringLiteral("ab"), false, false));
        QCOMPARE(FView->textCursor().selectionStart(), 2);
        QVERIFY(FView->FindText(QStringLiteral("ab"), false, false));
        QCOMPARE(FView->textCursor().selectionStart(), 5);
        QVERIFY(!log().contains(QStringLiteral("MSG")));
    }

    void findOptions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<int>("found");
        QTest::newRow("any case") << "WORT" << false << false << 0;
        QTest::newRow("match case") << "Wort" << true << false << 9;
        QTest::newRow("whole word") << "wort" << false << true << 15;
        QTest::newRow("double letters") << "aa" << false << false << 20;
        QTest::newRow("umlaut") << "Ä" << false << false << 24;
    }
    void findOptions() {
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        // In this line Wortx starts at 9, the lone wort at 15, aaa at 20 and ä at 24; the any-case
        // row finds WORT at 0 inside wortteil, and the whole-word row skips wortteil and Wortx to
        // reach 15.
        QVERIFY(load("f.txt", "wortteil Wortx wort aaa ä\n"));
        QVERIFY(FView->FindText(text, matchCase, wholeWord));
        QTEST(FView->textCursor().selectionStart(), "found");
    }

    void findNothingTellsAndGoesToTheStart() {
        QVERIFY(load("f.txt", "eins zwei\n"));
        // With the caret at the end nothing lies ahead of it.
        FView->moveCursor(QTextCursor::End);
        QVERIFY(!FView->FindText(QStringLiteral("drei"), false, false));
        // A failed search drops the selection and puts the caret at the start of the text.
        QCOMPARE(FView->textCursor().position(), 0);
        QVERIFY(!FView->textCursor().hasSelection());
        const QString text = log();
        // The beep and the information box are both logged.
        QVERIFY(text.contains(QStringLiteral("BEEP\t")));
        QVERIFY(text.contains(QStringLiteral(
            "MSG\tInformation\tOK,Help\t190\tGesuchter Text \"drei\" nicht gefunden.")));
        // From the end, a match before the caret is not found: the search goes forward only.
        FView->moveCursor(QTextCursor::End);
        QVERIFY(!FView->FindText(QStringLiteral("eins"), false, false));
    }

    void replace_data() {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("with");
        QTest::addColumn<bool>("all");
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("one") << "a"
                             << "b" << false << 1 << QByteArray("b a\r\nxa\r\n");
        QTest::newRow("all") << "a"
                             << "b" << true << 3 << QByteArray("b b\r\nxb\r\n");
        QTest::newRow("holding the text") << "a"
                                          << "aa" << true << 3 << QByteArray("aa aa\r\nxaa\r\n");
        QTest::newRow("with nothing") << "a"
                                      << "" << true << 3 << QByteArray(" \r\nx\r\n");
        QTest::newRow("none") << "q"
                              << "b" << true << 0 << QByteArray("a a\r\nxa\r\n");
    }
    void replace() {
        QFETCH(QString, find);
        QFETCH(QString, with);
        QFETCH(bool, all);
        QVERIFY(load("r.txt", "a a\r\nxa\r\n"));
        // Match case is on and whole word off in every row, and the count is the number of
        // replacements made; the one row changes only the first a, and the aa row shows inserted
        // text holding the search text is not searched again, still giving three.
        QTEST(FView->ReplaceText(find, with, true, false, all), "count");
        QVERIFY(FView->SaveFile());
        QTEST(readFile(path("r.txt")), "saved");
    }

    void replaceAllIsOneUndoStep() {
        QVERIFY(load("r.txt", "a a a\n"));
        QCOMPARE(FView->ReplaceText(QStringLiteral("a"), QStringLiteral("b"), false, false, true),
                 3);
        QCOMPARE(FView->toPlainText(), QStringLiteral("b b b\n"));
        FView->undo();
        QCOMPARE(FView->toPlainText(), QStringLiteral("a a a\n"));
    }

    void sortSelection() {
        QVERIFY(load("s.txt", "kopf\nb\nA\nfuss\n"));
        select(5, 9); // "b\nA\n"
        // Sorting puts A before b and rewrites only the selected lines; the head and foot lines
        // stay where they were.
        FView->SortSelection();
        QCOMPARE(FView->toPlainText(), QStringLiteral("kopf\nA\nb\nfuss\n"));
        // The selection stays on the sorted lines; selectedText reports each block end as U+2029.
        QCOMPARE(FView->textCursor().selectedText(), QStringLiteral("A\u2029b\u2029"));
        QVERIFY(FView->SaveFile());
        QCOMPARE(readFile(path("s.txt")), QByteArray("kopf\nA\nb\nfuss\n"));
    }

    void sortWithoutEndAddsOne() {
        // The last line has no end; after sorting every line ends in a line break, and the CR LF
        // of the first line shows as a plain newline in the view text.
        QVERIFY(load("s.txt", "b\r\na"));
        FView->selectAll();
        FView->SortSelection();
        QCOMPARE(FView->toPlainText(), QStringLiteral("a\nb\n"));
        QCOMPARE(FView->LineCount(), 2);
    }

    // ---- look and links ----

    void wordWrapHidesScrollBars() {
        // With wrapping on only the horizontal policy is checked; switching it off puts both
        // scroll bars always on.
        FView->SetWordWrap(true);
        QVERIFY(FView->WordWrap());
        QCOMPARE(FView->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        FView->SetWordWrap(false);
        QVERIFY(!FView->WordWrap());
        QCOMPARE(FView->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(FView->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }

    void fontFromSettings() {
        // Style flags 1 and 2 turn on bold and italic; an unknown family is replaced by an
        // existing one while size and style are kept.
        FView->SetTextFont(QStringLiteral("No Such Font Family"), 12, 1 | 2);
        QCOMPARE(FView->font().pointSize(), 12);
        QVERIFY(FView->font().bold());
        QVERIFY(FView->font().italic());
        QVERIFY(!FView->font().underline());
        QVERIFY(FView->font().family() != QStringLiteral("No Such Font Family"));
    }

    void linksOpenWebAndMailAddressesOnly() {
        // The opener script exits at once; the view is pointed at it through NORVANE_OPENER, so
        // opening a link runs it and logs a RUN entry.
        QVERIFY(QDir(FDir->path()).mkdir("bin"));
        const QString opener = path("bin/opener");
        QVERIFY(writeFile(opener, "#!/bin/sh\nexit 0\n"));
        QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::ExeOwner));
        qputenv("NORVANE_OPENER", QFile::encodeName(opener));
        QVERIFY(load("l.dat", "siehe https://example.org/x. oder /bin/sh\tmailto:a@b.de\n"));
        QVERIFY(FView->isReadOnly()); // the TAB makes it binary: a plain click opens
        FView->resize(600, 200);
        FView->show();
        QVERIFY(QTest::qWaitForWindowExposed(FView.get()));
        // Returns a point just right of the cursor rectangle's centre for a text position, so it
        // lands on the character that starts there rather than on its left edge.
        const auto pointAt = [&](int position) {
            QTextCursor cursor(FView->document());
            cursor.setPosition(position);
            return FView->cursorRect(cursor).center() + QPoint(2, 0);
        };
        // Position 8 is inside the web address, which ends before the full stop after it; 44 is
        // inside the mail address; 36 is inside /bin/sh, which is not a link.
        QCOMPARE(FView->LinkAt(pointAt(8)), QStringLiteral("https://example.org/x"));
        QCOMPARE(FView->LinkAt(pointAt(44)), QStringLiteral("mailto:a@b.de"));
        QVERIFY(FView->LinkAt(pointAt(36)).isEmpty());
        QSignalSpy clicked(FView.get(), &TTextFileView::URLClicked);
        // A plain click on the address opens it and emits URLClicked once; the click on the path
        // does neither.
        QTest::mouseClick(FView->viewport(), Qt::LeftButton, {}, pointAt(10));
        QTest::mouseClick(FView->viewport(), Qt::LeftButton, {}, pointAt(36));
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().first().toString(), QStringLiteral("https://example.org/x"));
        const QString text = log();
        // The opener is run once, with the address as its argument.
        QVERIFY(text.contains(QStringLiteral("RUN\t%1\thttps://example.org/x").arg(opener)));
        QCOMPARE(text.count(QStringLiteral("RUN\t")), 1);
    }

    // ---- the dialogs ----

    void findDialogAsks() {
        TFindDialog dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("FindDialog1"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Suchen"));
        QVERIFY(!dialog.isModal());
        QSignalSpy spy(&dialog, &TFindDialog::findRequested);
        auto* next = dialog.findChild<QPushButton*>(QStringLiteral("FindNext"));
        // Find Next starts disabled and is enabled once the find text is not empty.
        QVERIFY(next && !next->isEnabled());
        dialog.findChild<QLineEdit*>(QStringLiteral("FindText"))->setText(QStringLiteral("xy"));
        dialog.findChild<QCheckBox*>(QStringLiteral("WholeWord"))->setChecked(true);
        QVERIFY(next->isEnabled());
        next->click();
        QCOMPARE(spy.size(), 1);
        // The signal carries the text, match case and whole word, in that order.
        QCOMPARE(spy.first(), (QVariantList{QStringLiteral("xy"), false, true}));
    }

    void replaceDialogAsks_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("all");
        QTest::newRow("Ersetzen") << "Replace" << false;
        QTest::newRow("Alle ersetzen") << "ReplaceAll" << true;
    }
    void replaceDialogAsks() {
        QFETCH(QString, button);
        QFETCH(bool, all);
        TReplaceDialog dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("ReplaceDialog1"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Ersetzen"));
        QSignalSpy spy(&dialog, &TReplaceDialog::replaceRequested);
        dialog.findChild<QLineEdit*>(QStringLiteral("FindText"))->setText(QStringLiteral("a"));
        dialog.findChild<QLineEdit*>(QStringLiteral("ReplaceText"))->setText(QStringLiteral("b"));
        dialog.findChild<QCheckBox*>(QStringLiteral("MatchCase"))->setChecked(true);
        auto* pressed = dialog.findChild<QPushButton*>(button);
        QVERIFY(pressed);
        // Each button's accessible name is its German label, used here as the row's data tag.
        QCOMPARE(pressed->accessibleName(), QString::fromLatin1(QTest::currentDataTag()));
        pressed->click();
        QCOMPARE(spy.size(), 1);
        // The request carries find text, replacement, match case, whole word and whether all are
        // replaced; whole word is false as its box was never checked.
        QCOMPARE(spy.first(),
                 (QVariantList{QStringLiteral("a"), QStringLiteral("b"), true, false, all}));
    }
};

// QTEST_MAIN builds the application object and runs every private slot; the moc include supplies
// the meta-object code for this class, which is declared only in this file.
QTEST_MAIN(TestTextView)
#include "tst_textview.moc"
