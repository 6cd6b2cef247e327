/*
 * Checks the command box's helpers on a drive map of temporary folders. A typed line is split into
 * a kind, its text and an argument, and history entries go in most recent first. A line to run
 * becomes a small /bin/sh script that is written to the private temporary folder and run. Host
 * names become shell words, clipboard text is cut to one line, and a "CD" argument is resolved to
 * a drive path or to nothing. The quoting and script tests check their output by running /bin/sh
 * on it. init and cleanup give every test function, and every data row, a fresh fixture with the
 * same folders.
 */
#include "fileops/DosCommandLine.h"
#include "platform/Launcher.h"
#include "platform/TempFiles.h"
#include "support/DriveFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

// Registering TDosCommandKind lets it be a QTest data column, so addColumn and QFETCH in classify
// can carry the expected kind.
Q_DECLARE_METATYPE(TDosCommandKind)

// The command box's model: what a typed line means, the history, the batch script, the
// quoting of inserted names and the folders "CD" reaches, on a drive map of temporary folders.
class TestDosCommandLine : public QObject {
    Q_OBJECT

    std::unique_ptr<DriveFixture> fx;

    // What /bin/sh makes of word: the bytes of its one argument.
    static QByteArray shellSees(const QString& word) {
        // The word is pasted unquoted after the printf format, so the shell parses it exactly as a
        // user's command line would. printf repeats "[%s]" for every argument it gets, so a word
        // that splits shows as several bracket pairs and a correctly quoted word shows as exactly
        // one.
        QProcess sh;
        sh.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("printf '[%s]' ") + word});
        // A ten-second limit keeps a stuck shell from hanging the run; the marker never equals a
        // bracketed result, so the comparison then fails instead.
        if (!sh.waitForFinished(10000))
            return "<timeout>";
        return sh.readAllStandardOutput();
    }

private slots:
    // init runs before every test function and every data row, so no row sees files or temp
    // scripts that an earlier row left behind.
    void init() {
        fx = std::make_unique<DriveFixture>();
        // These are the folders the resolveDirectory rows expect to find, including one named with
        // a blank and one with an emoji; mkpath also creates each parent, such as "c/Ordner".
        for (const char* dir :
             {"c/Ordner/Unter", "c/Ordner/a b", "c/Ordner/\xF0\x9F\x98\x80", "ram/sub", "share/x"})
            QVERIFY(QDir().mkpath(fx->path(QString::fromUtf8(dir))));
        // A plain file next to the folders lets the "a file" row check that CD never accepts a
        // file as a folder.
        fx->makeFile(QStringLiteral("c/Ordner/datei.txt"), "x");
        // Both temporary-folder variables point into the fixture, so the script that
        // CreateExecFile writes lands inside the fixture and goes away with it.
        qputenv("TMPDIR", fx->hostPath(QStringLiteral("tmp")));
        qputenv("XDG_RUNTIME_DIR", fx->hostPath(QStringLiteral("tmp")));
        // The folder is created after the variables are set but before any test body runs, so it
        // exists by the time something writes into it.
        QDir().mkpath(fx->path(QStringLiteral("tmp")));
    }
    void cleanup() {
        // Created temp files go first, while the fixture folder that holds them still exists;
        // fx.reset then removes the whole tree.
        platform::removeCreatedTempFiles();
        fx.reset();
    }

    // Each row gives the raw box contents and the expected kind, the command text with leading
    // blanks removed, and the argument. Rows of kind Empty and Execute expect an empty argument.
    void classify_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<TDosCommandKind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("argument");
        using K = TDosCommandKind;
        QTest::newRow("empty") << "" << K::Empty << ""
                               << "";
        QTest::newRow("blanks only") << "    " << K::Empty << ""
                                     << "";
        // A drive line is a single character and a colon; the text and argument come back
        // upper-cased, so "c:" gives "C:" and "C".
        QTest::newRow("c:") << "c:" << K::Drive << "C:"
                            << "C";
        QTest::newRow("C:") << "C:" << K::Drive << "C:"
                            << "C";
        QTest::newRow("blanks before q:") << "  q:" << K::Drive << "Q:"
                                          << "Q";
        // Digits and non-ASCII letters are accepted as drive characters too; "ä:" is upper-cased
        // to "Ä:".
        QTest::newRow("digit drive") << "1:" << K::Drive << "1:"
                                     << "1";
        QTest::newRow("umlaut drive") << "ä:" << K::Drive << "Ä:"
                                      << "Ä";
        // A trailing blank after the colon is enough to make the line an ordinary command to
        // execute, with the text kept as typed.
        QTest::newRow("drive and blank") << "c: " << K::Execute << "c: "
                                         << "";
        QTest::newRow("cd ..") << "cd .." << K::ChangeDir << "cd .."
                               << "..";
        QTest::newRow("CD ..") << "CD .." << K::ChangeDir << "CD .."
                               << "..";
        // Only the one blank right after "cd" is separator: "Cd  x " keeps " x " as its argument,
        // with both its leading and trailing blank.
        QTest::newRow("Cd two blanks") << "Cd  x " << K::ChangeDir << "Cd  x "
                                       << " x ";
        // Leading blanks are dropped from the text while "a?b" stays the argument as typed; any
        // wildcard is left for ResolveDosDirectory to refuse.
        QTest::newRow("blanks before cd") << "   cD a?b" << K::ChangeDir << "cD a?b"
                                          << "a?b";
        // "cd" with no argument, with only a blank after it, or run into other characters ("cdx",
        // "cd/x") is passed on to execute rather than treated as a change of folder.
        QTest::newRow("cd") << "cd" << K::Execute << "cd"
                            << "";
        QTest::newRow("cd and blank") << "cd " << K::Execute << "cd "
                                      << "";
        QTest::newRow("cdx") << "cdx" << K::Execute << "cdx"
                             << "";
        QTest::newRow("cd/x") << "cd/x" << K::Execute << "cd/x"
                              << "";
        // Only the space counts as a blank: a tab after "cd" or before "c:" keeps the line as a
        // command to execute.
        QTest::newRow("cd tab") << "cd\tx" << K::Execute << "cd\tx"
                                << "";
        // Leading blanks are stripped from the text but trailing ones stay, so " echo a  " becomes
        // "echo a  ".
        QTest::newRow("trailing blanks stay") << " echo a  " << K::Execute << "echo a  "
                                              << "";
        // Built from a QChar: a leading BOM in a UTF-8 literal is dropped on conversion.
        const QString bom = QString(QChar(0xFEFF)) + QStringLiteral("cd x");
        // U+FEFF is not stripped as a blank, so the line stays a command to execute with its text
        // unchanged.
        QTest::newRow("BOM is no blank") << bom << K::Execute << bom << "";
        QTest::newRow("tab is no blank") << "\tc:" << K::Execute << "\tc:"
                                         << "";
        QTest::newRow("emoji") << "echo 😀" << K::Execute << "echo 😀"
                               << "";
        QTest::newRow("dots") << "..." << K::Execute << "..."
                              << "";
    }
    void classify() {
        QFETCH(QString, box);
        QFETCH(TDosCommandKind, kind);
        QFETCH(QString, text);
        QFETCH(QString, argument);
        // ClassifyDosCommand is a pure function of the box text; all three fields of the result
        // are compared for every row.
        const TDosCommand command = ClassifyDosCommand(box);
        QCOMPARE(command.Kind, kind);
        QCOMPARE(command.Text, text);
        QCOMPARE(command.Argument, argument);
    }

    // The rows cover the history rules. A new line goes to the front, and a line already present
    // is left where it is, even when it differs only in case, with umlauts included. An empty line
    // is never added, and neither is a line equal to the interpreter path passed as the third
    // argument. That check is case-sensitive, so "/BIN/SH" is recorded, and no trimming takes
    // place, so "dir " is a new entry beside "dir".
    void history_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("after");
        const QString sh = QStringLiteral("/bin/sh");
        QTest::newRow("new on top")
            << QStringList{"dir", "ls"} << "make" << QStringList{"make", "dir", "ls"};
        QTest::newRow("same stays in place")
            << QStringList{"dir", "ls"} << "ls" << QStringList{"dir", "ls"};
        QTest::newRow("other case adds nothing")
            << QStringList{"dir", "ls -l"} << "LS -L" << QStringList{"dir", "ls -l"};
        QTest::newRow("umlaut case") << QStringList{"echo ä"} << "ECHO Ä" << QStringList{"echo ä"};
        QTest::newRow("interpreter not recorded") << QStringList{"dir"} << sh << QStringList{"dir"};
        QTest::newRow("interpreter in other case recorded")
            << QStringList{"dir"} << "/BIN/SH" << QStringList{"/BIN/SH", "dir"};
        QTest::newRow("empty") << QStringList{"dir"} << "" << QStringList{"dir"};
        QTest::newRow("trailing blank differs")
            << QStringList{"dir"} << "dir " << QStringList{"dir ", "dir"};
        QTest::newRow("into empty") << QStringList{} << "a?b" << QStringList{"a?b"};
    }
    void history() {
        QFETCH(QStringList, before);
        QFETCH(QString, command);
        QFETCH(QStringList, after);
        QStringList history = before;
        // The returned flag must be true exactly when the list grew, which each row checks against
        // the size before the call.
        const bool recorded = AddDosHistory(history, command, QStringLiteral("/bin/sh"));
        QCOMPARE(recorded, history.size() != before.size());
        QCOMPARE(history, after);
    }

    // The expected scripts start with a /bin/sh shebang and then run the single-quoted interpreter
    // with "-c" and the single-quoted command. The pause line follows only when the script is not
    // to close afterwards.
    void script_data() {
        QTest::addColumn<QByteArray>("interpreter");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<bool>("closeAfter");
        QTest::addColumn<QByteArray>("expected");
        // The pause line prints its prompt without a newline and then reads one line into "_", so
        // the window waits until Enter is pressed.
        const QByteArray pause = "printf '%s' 'Weiter mit der Eingabetaste ...'; read _\n";
        QTest::newRow("pause") << QByteArray("/bin/bash") << QByteArray("echo hi") << false
                               << "#!/bin/sh\n'/bin/bash' -c 'echo hi'\n" + pause;
        QTest::newRow("close after") << QByteArray("/bin/bash") << QByteArray("echo hi") << true
                                     << QByteArray("#!/bin/sh\n'/bin/bash' -c 'echo hi'\n");
        // Every single quote inside a quoted part becomes "'\''": "it's" becomes "'it'\''s'",
        // which closes the quotes, adds an escaped quote and reopens them. "$x" and ";" stay
        // inside quotes and reach the interpreter unexpanded.
        QTest::newRow("quotes in both")
            << QByteArray("/opt/it's/sh") << QByteArray("echo 'a b' $x; rm x") << true
            << QByteArray("#!/bin/sh\n'/opt/it'\\''s/sh' -c 'echo '\\''a b'\\'' $x; rm x'\n");
    }
    void script() {
        QFETCH(QByteArray, interpreter);
        QFETCH(QByteArray, command);
        QFETCH(bool, closeAfter);
        QFETCH(QByteArray, expected);
        QCOMPARE(DosBatchScript(interpreter, command, closeAfter), expected);
    }

    // The file is written in the private folder, replaced by the next command, and runs: the
    // interpreter gets "-c" and the command as one argument, and the pause line waits.
    void execFileRuns() {
        // The recorder prints each argument it receives in brackets, so the output shows exactly
        // how the script called the interpreter.
        const QByteArray recorder = fx->hostPath(QStringLiteral("bin/interp"));
        fx->makeFile(QStringLiteral("bin/interp"),
                     "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
        QVERIFY(::chmod(recorder.constData(), 0755) == 0);
        // COMSPEC is set to the recorder before the script is created, and the "[-c]..." output
        // shows that the script calls the program named there.
        qputenv("COMSPEC", recorder);
        const QByteArray first = CreateExecFile(true, QStringLiteral("erst"));
        QVERIFY(!first.isEmpty());
        // The second call writes the file that is run, and its output ends in the pause prompt.
        const QByteArray path = CreateExecFile(false, QStringLiteral("echo 'a b' ; ä"));
        // Both calls return the same path, so each command replaces the file of the one before.
        QCOMPARE(path, first);
        QCOMPARE(path, platform::tempDirectory() + "/NVWPTMP.CMD");
        QProcess sh;
        sh.start(QStringLiteral("/bin/sh"), {QFile::decodeName(path)});
        QVERIFY(sh.waitForStarted());
        // The newline answers the pause line's read so the script can end. Closing the write
        // channel makes the read see end of input even when no line arrives.
        sh.write("\n");
        sh.closeWriteChannel();
        QVERIFY(sh.waitForFinished(10000));
        // The command reaches the interpreter as one argument with its quotes, blanks, semicolon
        // and umlaut intact, and the prompt ends the output without a newline.
        QCOMPARE(sh.readAllStandardOutput(),
                 QByteArray("[-c][echo 'a b' ; ä]Weiter mit der Eingabetaste ..."));
        // The variable is removed here because it is not reset in cleanup, and later tests must
        // not pick up the recorder.
        qunsetenv("COMSPEC");
    }

    // The rows cover the quoting rules. A name of letters, digits and "/-_.,+=:@%" stays bare, and
    // so does a name of dots only. Any other name goes inside single quotes, and an empty name
    // becomes "''". Every byte that is not part of valid UTF-8 becomes its own "$(printf '\ooo')"
    // piece outside the quotes, written in octal.
    void quoteName_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << QByteArray("/c/a-b_c.d,e+f=g:h@i%j")
                               << QStringLiteral("/c/a-b_c.d,e+f=g:h@i%j");
        QTest::newRow("blank and semicolon")
            << QByteArray("/c/a b;c.txt") << QStringLiteral("'/c/a b;c.txt'");
        QTest::newRow("dollar") << QByteArray("$x") << QStringLiteral("'$x'");
        // A lone quote becomes an empty quoted part, an escaped quote and another empty quoted
        // part.
        QTest::newRow("single quote") << QByteArray("'") << QStringLiteral("''\\'''");
        QTest::newRow("backquote") << QByteArray("`id`") << QStringLiteral("'`id`'");
        QTest::newRow("question mark") << QByteArray("a?b") << QStringLiteral("'a?b'");
        QTest::newRow("star") << QByteArray("*") << QStringLiteral("'*'");
        QTest::newRow("tilde") << QByteArray("~x") << QStringLiteral("'~x'");
        QTest::newRow("dots") << QByteArray("...") << QStringLiteral("...");
        QTest::newRow("trailing dot") << QByteArray("a.") << QStringLiteral("a.");
        QTest::newRow("emoji") << QByteArray("\xF0\x9F\x98\x80.txt") << QStringLiteral("'😀.txt'");
        // A BOM is not in the bare set, so its name is quoted even though it is valid UTF-8.
        QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBFx") << QStringLiteral("'\uFEFFx'");
        // The quoted part stops before the bad byte and opens again after it: "a" is quoted, \xFF
        // becomes "$(printf '\377')", and " b" is quoted again.
        QTest::newRow("not UTF-8")
            << QByteArray("a\xFF b") << QStringLiteral("'a'\"$(printf '\\377')\"' b'");
        QTest::newRow("lone continuation")
            << QByteArray("\x80") << QStringLiteral("\"$(printf '\\200')\"");
        // An overlong sequence counts as invalid, so each of its two bytes is escaped separately
        // instead of being passed on as one character.
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF")
                                        << QStringLiteral("\"$(printf '\\300')\"\"$(printf "
                                                          "'\\257')\"");
        // A multi-byte sequence cut off at the end of the name is invalid as well, so each of its
        // remaining bytes is escaped.
        QTest::newRow("cut sequence") << QByteArray("x\xE2\x82")
                                      << QStringLiteral("'x'\"$(printf '\\342')\"\"$(printf "
                                                        "'\\202')\"");
        // A null QByteArray is quoted just as an empty one, which gives "''" so the shell still
        // sees one empty argument.
        QTest::newRow("empty") << QByteArray() << QStringLiteral("''");
    }
    void quoteName() {
        QFETCH(QByteArray, name);
        QFETCH(QString, quoted);
        const std::optional<QString> word = QuoteDosName(name);
        // Every name in these rows must produce a word; refusal is only for the control characters
        // tested below.
        QVERIFY(word);
        QCOMPARE(*word, quoted);
        // The shell must turn the word back into exactly the original bytes, as one argument.
        QCOMPARE(shellSees(*word), '[' + name + ']');
    }

    // Newline, carriage return, tab, escape and DEL are refused outright and not escaped.
    void controlCharactersAreRefused_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("LF") << QByteArray("a\nb");
        QTest::newRow("CR") << QByteArray("a\rb");
        QTest::newRow("tab") << QByteArray("a\tb");
        QTest::newRow("escape") << QByteArray("\x1b[31m");
        QTest::newRow("DEL") << QByteArray("a\x7f");
    }
    void controlCharactersAreRefused() {
        QFETCH(QByteArray, name);
        // A refused name gives an empty optional, not a word that escapes the character.
        QVERIFY(!QuoteDosName(name));
    }

    // The rows show the paste rules: text is cut at its first carriage return and every line feed
    // before that point is removed. "a\nb\rc" becomes "ab", and text that starts with a carriage
    // return pastes nothing.
    void pasteText_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("pasted");
        QTest::newRow("plain") << "echo hi"
                               << "echo hi";
        QTest::newRow("cut at CR") << "echo a\r\nrm -rf x"
                                   << "echo a";
        QTest::newRow("LF removed") << "echo a\nb\n"
                                    << "echo ab";
        QTest::newRow("LF before CR") << "a\nb\rc"
                                      << "ab";
        QTest::newRow("CR first") << "\rabc"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void pasteText() {
        QFETCH(QString, clipboard);
        QFETCH(QString, pasted);
        QCOMPARE(DosPasteText(clipboard), pasted);
    }

    // Every row resolves from C:\Ordner, and an empty string means CD is refused. A result is a
    // drive path in the case stored on disk, whatever case was typed. ".." stops at the drive
    // root, so "..\..\.." still gives "C:\". "/" works as a separator and a trailing one is
    // dropped. "c:Unter" is taken from the current folder, while "R:sub" is taken from the root of
    // drive R. A share path comes back unchanged.
    void resolveDirectory_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("parent") << ".."
                                << "C:\\";
        QTest::newRow("above root") << "..\\..\\.."
                                    << "C:\\";
        QTest::newRow("relative") << "Unter"
                                  << "C:\\Ordner\\Unter";
        QTest::newRow("other case") << "uNTER"
                                    << "C:\\Ordner\\Unter";
        QTest::newRow("dot relative") << ".\\Unter"
                                      << "C:\\Ordner\\Unter";
        QTest::newRow("slashes") << "Unter/../Unter/"
                                 << "C:\\Ordner\\Unter";
        QTest::newRow("from the root") << "\\Ordner\\Unter"
                                       << "C:\\Ordner\\Unter";
        QTest::newRow("absolute") << "c:\\ordner\\unter"
                                  << "C:\\Ordner\\Unter";
        QTest::newRow("drive-relative here") << "c:Unter"
                                             << "C:\\Ordner\\Unter";
        QTest::newRow("drive-relative other") << "R:sub"
                                              << "R:\\sub";
        QTest::newRow("drive root") << "R:\\"
                                    << "R:\\";
        QTest::newRow("share") << "\\\\SRV\\SHARE\\x"
                               << "\\\\SRV\\SHARE\\x";
        QTest::newRow("blank") << "a b"
                               << "C:\\Ordner\\a b";
        QTest::newRow("emoji") << "😀"
                               << "C:\\Ordner\\😀";
        // A host path inside the drive map is turned back into its drive path, and its ".." is
        // applied on the way.
        QTest::newRow("host path") << "<fx>/c/Ordner/Unter"
                                   << "C:\\Ordner\\Unter";
        QTest::newRow("host path with dots") << "<fx>/c/Ordner/Unter/.."
                                             << "C:\\Ordner";
        // These rows give an empty result: a name that does not exist, a file, a name of dots
        // only, a wildcard, a drive without a medium, an unknown drive, or a host path outside the
        // map.
        QTest::newRow("missing") << "fehlt"
                                 << "";
        QTest::newRow("a file") << "datei.txt"
                                << "";
        QTest::newRow("dots only") << "..."
                                   << "";
        QTest::newRow("wildcard") << "a?b"
                                  << "";
        QTest::newRow("drive without medium") << "E:\\"
                                              << "";
        QTest::newRow("unknown drive") << "Q:\\"
                                       << "";
        QTest::newRow("host path off the map") << "/nonexistent-norvane"
                                               << "";
    }
    void resolveDirectory() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // The fixture's host root is known only in the test body, so the data rows carry "<fx>"
        // and it is swapped in here.
        path.replace(QStringLiteral("<fx>"), fx->path(QString()));
        QCOMPARE(ResolveDosDirectory(QStringLiteral("C:\\Ordner"), path), expected);
    }
};

// The tests use no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(TestDosCommandLine)
#include "tst_doscommandline.moc"
