/*
 * Tests the function-key placeholder expansion in two forms. ExpandFKeyArguments turns a parameter
 * template into an argument vector, and ExpandFKeyCommandLine turns it into one shell line with
 * its values quoted. Each test builds a TFKeyValues through values() and a TFKeyPrompts whose
 * callbacks answer at once, mostly from Recorder, which notes every question so that the order and
 * the text of the prompts can be compared. The data rows compare results exactly, and
 * shellLineRuns also hands the line to /bin/sh. selectionList writes the list file through the
 * platform temp-file functions; an empty result from either function means the run was cancelled.
 */
#include "platform/TempFiles.h"
#include "shell/FKeyPlaceholders.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <cstdio>

// The function keys' placeholders, expanded without a window: an argument vector for a
// program, a shell line without one. Names are host names; an item whose name ends in "/"
// in the tables is a directory.
class TestFKeyPlaceholders : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;

    // A trailing "/" marks a directory and is dropped: item("/h/c/Ordner", "Sub/") gives path
    // "/h/c/Ordner/Sub", name "Sub", directory true.
    static TFKeyItem item(const QByteArray& dir, const QByteArray& name) {
        const bool isDir = name.endsWith('/');
        const QByteArray bare = isDir ? name.chopped(1) : name;
        return {dir + '/' + bare, bare, isDir};
    }
    // Active list and tree in /h/c/Ordner, LV2 in /h/d/Zwei.
    static TFKeyValues values(const QByteArrayList& selected, const QByteArray& focused,
                              bool second = false, const QByteArrayList& otherSelected = {}) {
        TFKeyValues v;
        for (const QByteArray& name : selected)
            v.Selected.append(item("/h/c/Ordner", name));
        // These go under the second window's directory and are what "[!2]" can take from the other
        // window.
        for (const QByteArray& name : otherSelected)
            v.OtherSelected.append(item("/h/d/Zwei", name));
        // The first selected name wins over the focused one, which is why the row "first selected
        // before focused" expects "b.txt". With neither, Item keeps its default.
        if (!v.Selected.isEmpty())
            v.Item = v.Selected.first();
        else if (!focused.isEmpty())
            v.Item = item("/h/c/Ordner", focused);
        // Lv2Dir is set in every case, so a hidden or shown second window differs only in this
        // flag.
        v.SecondFileWinShown = second;
        v.TreeDir = v.Lv1Dir = v.ActiveDir = "/h/c/Ordner";
        v.Lv2Dir = "/h/d/Zwei";
        return v;
    }
    // Prompts that answer at once and note what they were asked.
    struct Recorder {
        // Every question in call order: "title|prompt" for text, "title|start directory" for
        // dialogs, and the bare text for errors.
        QStringList asked;
        TFKeyPrompts prompts() {
            TFKeyPrompts p;
            p.AskText = [this](const QString& title, const QString& prompt) {
                asked << title + u'|' + prompt;
                return std::optional<QString>(QStringLiteral("-v"));
            };
            p.ChooseFile = [this](const QString& title, const QByteArray& start) {
                asked << title + u'|' + QString::fromUtf8(start);
                // The answer depends on the parity of the size after appending, which counts every
                // kind of question. The first question of a run gets the file in the active
                // directory, the second gets the one elsewhere.
                return std::optional<QByteArray>(asked.size() % 2 ? "/h/c/Ordner/gewählt.txt"
                                                                  : "/h/e/anders.txt");
            };
            p.ChooseFolder = [this](const QString& title, const QByteArray& start) {
                asked << title + u'|' + QString::fromUtf8(start);
                // The answer contains a blank and has no trailing separator, so "[?V]" must add
                // the "/" itself.
                return std::optional<QByteArray>("/h/x y");
            };
            p.ShowError = [this](const QString& text) { asked << text; };
            return p;
        }
    };

private slots:
    // One environment serves all tests; its path is the working directory and the script location
    // in shellLineRuns.
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }

    // Each value is one argument, or part of the word it stands in, exactly as it is.
    void arguments_data() {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QByteArrayList>("selected");
        QTest::addColumn<QByteArray>("focused");
        QTest::addColumn<bool>("second");
        QTest::addColumn<QByteArrayList>("otherSelected");
        QTest::addColumn<QByteArrayList>("argv");
        // The focused name joined to the active directory, as "[!]" expands it.
        const QByteArray ab = "/h/c/Ordner/a b.txt";
        QTest::newRow("item with a blank is one argument")
            << "[!]" << QByteArrayList{} << QByteArray("a b.txt") << false << QByteArrayList{}
            << QByteArrayList{ab};
        QTest::newRow("item twice") << "[!] [!]" << QByteArrayList{} << QByteArray("a b.txt")
                                    << false << QByteArrayList{} << QByteArrayList{ab, ab};
        // With host names, the short form "[S!]" equals the full path, and "[SF]" is just the
        // name.
        QTest::newRow("short form is the host path")
            << "[S!] [SF]" << QByteArrayList{} << QByteArray("a b.txt") << false << QByteArrayList{}
            << QByteArrayList{ab, "a b.txt"};
        QTest::newRow("value inside a word")
            << "--datei=[!]" << QByteArrayList{} << QByteArray("a b.txt") << false
            << QByteArrayList{} << QByteArrayList{"--datei=" + ab};
        QTest::newRow("quotes group template words")
            << "\"x [F] y\" -z" << QByteArrayList{} << QByteArray("a b.txt") << false
            << QByteArrayList{} << QByteArrayList{"x a b.txt y", "-z"};
        QTest::newRow("semicolon and blank")
            << "[F]" << QByteArrayList{} << QByteArray("a b;c.txt") << false << QByteArrayList{}
            << QByteArrayList{"a b;c.txt"};
        QTest::newRow("brackets in a name stay")
            << "[F] [!]" << QByteArrayList{} << QByteArray("Bild[12].jpg") << false
            << QByteArrayList{} << QByteArrayList{"Bild[12].jpg", "/h/c/Ordner/Bild[12].jpg"};
        // Values are inserted once and never scanned again, so placeholder text inside a name
        // stays literal.
        QTest::newRow("placeholder in a name is not expanded")
            << "[F]" << QByteArrayList{} << QByteArray("x[!]y[F]") << false << QByteArrayList{}
            << QByteArrayList{"x[!]y[F]"};
        QTest::newRow("emoji") << "[F]" << QByteArrayList{} << QByteArray("\xF0\x9F\x98\x80.txt")
                               << false << QByteArrayList{}
                               << QByteArrayList{"\xF0\x9F\x98\x80.txt"};
        // "[N]" drops the extension and keeps the leading bytes exactly as they are.
        QTest::newRow("BOM") << "[N]" << QByteArrayList{}
                             << QByteArray("\xEF\xBB\xBF"
                                           "bom.txt")
                             << false << QByteArrayList{}
                             << QByteArrayList{"\xEF\xBB\xBF"
                                               "bom"};
        QTest::newRow("line feed")
            << "[F]" << QByteArrayList{} << QByteArray("Zeile\nzwei.txt") << false
            << QByteArrayList{} << QByteArrayList{"Zeile\nzwei.txt"};
        // The bytes are passed through as they are and are never converted through a text
        // encoding.
        QTest::newRow("bytes that are not UTF-8")
            << "[!]" << QByteArrayList{} << QByteArray("caf\xE9 \xFF.txt") << false
            << QByteArrayList{} << QByteArrayList{"/h/c/Ordner/caf\xE9 \xFF.txt"};
        QTest::newRow("name, base and extension")
            << "[F] [N] [E]" << QByteArrayList{} << QByteArray("archiv.tar.gz") << false
            << QByteArrayList{} << QByteArrayList{"archiv.tar.gz", "archiv.tar", ".gz"};
        // A dot in the first position starts no extension, so "[E]" is empty. The quotes keep that
        // empty value as an argument.
        QTest::newRow("leading dot starts no extension")
            << "[N] \"[E]\"" << QByteArrayList{} << QByteArray(".profile") << false
            << QByteArrayList{} << QByteArrayList{".profile", ""};
        // The last dot starts the extension: "a." gives "a" and ".", and "..." gives ".." and ".".
        QTest::newRow("trailing dot") << "[N] [E]" << QByteArrayList{} << QByteArray("a.") << false
                                      << QByteArrayList{} << QByteArrayList{"a", "."};
        QTest::newRow("three dots") << "[N] [E]" << QByteArrayList{} << QByteArray("...") << false
                                    << QByteArrayList{} << QByteArrayList{"..", "."};
        // A directory item gives empty file values, and an unquoted empty value yields no
        // argument, so only "x" remains.
        QTest::newRow("directory gives empty file values")
            << "[!] [S!] [F] [N] [E] x" << QByteArrayList{} << QByteArray("Sub/") << false
            << QByteArrayList{} << QByteArrayList{"x"};
        // Quoted, the same empty values survive as empty arguments.
        QTest::newRow("directory, quoted")
            << "\"[!]\" \"[F]\"" << QByteArrayList{} << QByteArray("Sub/") << false
            << QByteArrayList{} << QByteArrayList{"", ""};
        QTest::newRow("first selected before focused")
            << "[F]" << QByteArrayList{"b.txt", "c.txt"} << QByteArray("a.txt") << false
            << QByteArrayList{} << QByteArrayList{"b.txt"};
        // Numbers follow the selection order. A directory gives its bare name ("Sub"), and "[S3]"
        // matches "[3]".
        QTest::newRow("numbered names")
            << "[1] [2] [S3] [4] [5]" << QByteArrayList{"a", "Sub/", "c d", "e", "f"}
            << QByteArray() << false << QByteArrayList{}
            << QByteArrayList{"a", "Sub", "c d", "e", "f"};
        // With two names selected, "[3]" has no value and becomes a blank, splitting "x[3]y" into
        // two words. "[6]" leaves nothing.
        QTest::newRow("missing numbered name blanks")
            << "x[3]y [6]" << QByteArrayList{"a", "b"} << QByteArray() << false << QByteArrayList{}
            << QByteArrayList{"x", "y"};
        // A hidden second window makes "[V2]" a blank, so it adds no argument.
        QTest::newRow("second window hidden: one blank")
            << "-a [V2] -b" << QByteArrayList{} << QByteArray() << false << QByteArrayList{}
            << QByteArrayList{"-a", "-b"};
        QTest::newRow("second window hidden, alone")
            << "[V2]" << QByteArrayList{} << QByteArray() << false << QByteArrayList{}
            << QByteArrayList{};
        QTest::newRow("second window shown")
            << "[V2] [SV2]" << QByteArrayList{} << QByteArray() << true << QByteArrayList{}
            << QByteArrayList{"/h/d/Zwei", "/h/d/Zwei"};
        // "[V]" and "[SV1]" give the active directory; "[\]" adds the trailing separator.
        QTest::newRow("directories")
            << "[V] [SV1] [\\] [S\\]" << QByteArrayList{} << QByteArray() << false
            << QByteArrayList{}
            << QByteArrayList{"/h/c/Ordner", "/h/c/Ordner", "/h/c/Ordner/", "/h/c/Ordner/"};
        // An unknown group of two characters blanks like a missing value, while the groups of
        // three and of none below stay literal.
        QTest::newRow("two-character group blanks")
            << "a[XY]b" << QByteArrayList{} << QByteArray() << false << QByteArrayList{}
            << QByteArrayList{"a", "b"};
        QTest::newRow("three-character group stays")
            << "[ABC]" << QByteArrayList{} << QByteArray() << false << QByteArrayList{}
            << QByteArrayList{"[ABC]"};
        QTest::newRow("empty group stays") << "[]" << QByteArrayList{} << QByteArray() << false
                                           << QByteArrayList{} << QByteArrayList{"[]"};
        // Placeholder letters match in either case.
        QTest::newRow("letter case")
            << "[f] [sv]" << QByteArrayList{} << QByteArray("x.txt") << false << QByteArrayList{}
            << QByteArrayList{"x.txt", "/h/c/Ordner"};
        // Nothing is selected and values() sets no list file, so "[*]" blanks and leaves "-l".
        QTest::newRow("list without selection blanks")
            << "-l[*]" << QByteArrayList{} << QByteArray("x.txt") << false << QByteArrayList{}
            << QByteArrayList{"-l"};
        // One selected in the active window and the second window shown: "[!2]" takes the other
        // window's first selected file.
        QTest::newRow("!2: other window's first selected file")
            << "[!] [!2]" << QByteArrayList{"a.txt"} << QByteArray() << true
            << QByteArrayList{"o.txt", "p.txt"}
            << QByteArrayList{"/h/c/Ordner/a.txt", "/h/d/Zwei/o.txt"};
        QTest::newRow("!2: second selected of the active window")
            << "[S!2]" << QByteArrayList{"a.txt", "b c.txt"} << QByteArray() << false
            << QByteArrayList{} << QByteArrayList{"/h/c/Ordner/b c.txt"};
        // Two selected in the active window take precedence even though the other window is shown
        // and has a selection.
        QTest::newRow("!2: two selected win over the other window")
            << "[!2]" << QByteArrayList{"a.txt", "b.txt"} << QByteArray() << true
            << QByteArrayList{"o.txt"} << QByteArrayList{"/h/c/Ordner/b.txt"};
        // The other window's first selection is a directory, so a file is asked for. As the first
        // question, it returns the file in the active directory, which comes out as a bare name.
        QTest::newRow("!2: other window's selection a folder asks")
            << "[!2]" << QByteArrayList{"a.txt"} << QByteArray() << true << QByteArrayList{"Sub/"}
            << QByteArrayList{"gewählt.txt"};
        // The "[!2]" question sees one entry asked and gets "gewählt.txt". "[?F]" sees two and
        // gets "/h/e/anders.txt", a full path because it lies outside the active directory.
        QTest::newRow("!2: one window, one selected asks")
            << "[!2] [?F]" << QByteArrayList{"a.txt"} << QByteArray() << false << QByteArrayList{}
            << QByteArrayList{"gewählt.txt", "/h/e/anders.txt"};
        QTest::newRow("asked text is one argument")
            << "[?] x" << QByteArrayList{} << QByteArray() << false << QByteArrayList{}
            << QByteArrayList{"-v", "x"};
        // The chosen folder gets its separator appended and stays one argument despite its blank.
        QTest::newRow("asked folder with separator")
            << "[?V]" << QByteArrayList{} << QByteArray() << false << QByteArrayList{}
            << QByteArrayList{"/h/x y/"};
    }
    void arguments() {
        QFETCH(QString, params);
        QFETCH(QByteArrayList, selected);
        QFETCH(QByteArray, focused);
        QFETCH(bool, second);
        QFETCH(QByteArrayList, otherSelected);
        QFETCH(QByteArrayList, argv);
        Recorder recorder;
        // The prompts are built fresh for each row, so the parity answers of ChooseFile start
        // over.
        const auto result = ExpandFKeyArguments(
            params, values(selected, focused, second, otherSelected), recorder.prompts());
        // An empty optional would mean a question was cancelled, which Recorder never does.
        QVERIFY(result);
        QCOMPARE(*result, argv);
    }

    // The questions come in the placeholders' order, the "[?]" prompt shows the text found so
    // far, file dialogs count from 1 and start in the active directory, then in the last
    // chosen one.
    void promptsInOrder() {
        Recorder recorder;
        // Two text, two file and one folder question, plus "[F]", which is answered from the
        // focused "a.txt".
        const auto result = ExpandFKeyArguments(QStringLiteral("[?V] [?F] [?] [F] [?F] [?]"),
                                                values({}, "a.txt"), recorder.prompts());
        QVERIFY(result);
        // Both text prompts come before the file dialogs, and the folder dialog comes last. The
        // first text prompt already shows "[F]" expanded; the second shows the first answer "-v".
        QCOMPARE(recorder.asked,
                 (QStringList{"Parameter eingeben:|Parameter [?V] [?F] [?] a.txt [?F] [?] "
                              "ersetzen durch:",
                              "Parameter eingeben:|Parameter [?V] [?F] -v a.txt [?F] [?] "
                              "ersetzen durch:",
                              "Datei 1 auswählen:|/h/c/Ordner", "Datei 2 auswählen:|/h/c/Ordner",
                              "Verzeichnis 1 auswählen:|/h/c/Ordner"}));
        // After two text prompts the first file call sees a size of 3 (odd) and gets
        // "gewählt.txt", and the second sees 4 and gets the full "/h/e/anders.txt".
        QCOMPARE(*result, (QByteArrayList{"/h/x y/", "gewählt.txt", "-v", "a.txt",
                                          "/h/e/anders.txt", "-v"}));
    }

    // A cancelled question ends the run and asks nothing after it, in both modes.
    void cancel_data() {
        QTest::addColumn<QString>("params");
        // Which kind cancels: 0 text, 1 file, 2 folder. The folder callback below cancels every
        // time.
        QTest::addColumn<int>("cancelled");
        // How many questions are expected in total; for files it is also the number of the call
        // that cancels.
        QTest::addColumn<int>("asked");
        // "text" stops at the first question. "second file" answers one file and cancels the
        // second, giving a count of 2.
        QTest::newRow("text") << "[?] [?F]" << 0 << 1;
        QTest::newRow("file") << "[?F] [?V]" << 1 << 1;
        QTest::newRow("second file") << "[?F] [?F]" << 1 << 2;
        // One selected and the second window hidden, so "[!2]" must ask for a file, and that
        // question is cancelled.
        QTest::newRow("remaining !2") << "[!2]" << 1 << 1;
        QTest::newRow("folder") << "[?] [?V]" << 2 << 2;
    }
    void cancel() {
        QFETCH(QString, params);
        QFETCH(int, cancelled);
        QFETCH(int, asked);
        // Both expansion modes must stop after the same number of questions.
        for (bool shell : {false, true}) {
            // The counters restart for each mode.
            int count = 0;
            int files = 0;
            TFKeyPrompts p;
            p.AskText = [&](const QString&, const QString&) -> std::optional<QString> {
                ++count;
                return cancelled == 0 ? std::nullopt : std::optional<QString>(QStringLiteral("x"));
            };
            p.ChooseFile = [&](const QString&, const QByteArray&) -> std::optional<QByteArray> {
                ++count;
                // "++files" runs only when cancelled is 1, because "&&" stops early, so files
                // counts file calls only in file rows.
                return cancelled == 1 && ++files == asked ? std::nullopt
                                                          : std::optional<QByteArray>("/f");
            };
            p.ChooseFolder = [&](const QString&, const QByteArray&) -> std::optional<QByteArray> {
                ++count;
                return std::nullopt;
            };
            const TFKeyValues v = values({"a.txt"}, {});
            const bool expanded = shell ? bool(ExpandFKeyCommandLine(params, v, p))
                                        : bool(ExpandFKeyArguments(params, v, p));
            QVERIFY(!expanded);
            QCOMPARE(count, asked);
        }
    }

    // The shell line keeps the template as typed and quotes every value that is not plain,
    // inside the template's own quotes too; the shell then sees each name as one word.
    void shellLine_data() {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QByteArray>("focused");
        QTest::addColumn<QByteArray>("line");
        // A plain value goes in unquoted, and the rest of the template, such as a redirection, is
        // copied verbatim.
        QTest::newRow("plain") << "type [F] >nul" << QByteArray("liesmich.txt")
                               << QByteArray("type liesmich.txt >nul");
        QTest::newRow("blank") << "cat [!]" << QByteArray("a b.txt")
                               << QByteArray("cat '/h/c/Ordner/a b.txt'");
        // Inside the template's double quotes, the value closes them, is written single-quoted,
        // and reopens them.
        QTest::newRow("in double quotes")
            << "echo \"<[F]>\"" << QByteArray("a b") << QByteArray("echo \"<\"'a b'\">\"");
        // In single quotes the same happens: the template's quote is closed before the quoted
        // value and reopened after it.
        QTest::newRow("in single quotes")
            << "echo '<[F]>'" << QByteArray("a b") << QByteArray("echo '<''a b''>'");
        // A backslash-escaped quote opens no quoting, so the value is quoted as if it were outside
        // quotes.
        QTest::newRow("escaped quote outside quotes")
            << "echo \\\"[F]" << QByteArray("a b") << QByteArray("echo \\\"'a b'");
        // A single quote in a value is written as '\'' between two quoted parts.
        QTest::newRow("quote in the name")
            << "echo [F]" << QByteArray("it's") << QByteArray("echo 'it'\\''s'");
        // The empty directory value leaves nothing behind, not even empty quotes.
        QTest::newRow("directory: nothing")
            << "echo [!]." << QByteArray("Sub/") << QByteArray("echo .");
        // Each character of "[XY]" becomes a space (four in all), and the bracketed name is
        // quoted.
        QTest::newRow("short groups blank, values stay")
            << "x[XY]y [F]" << QByteArray("[ab].txt") << QByteArray("x    y '[ab].txt'");
        // A hidden "[V2]" becomes a single blank, so "echo " gains one space before "!".
        QTest::newRow("one window") << "echo [V2]!" << QByteArray() << QByteArray("echo  !");
    }
    void shellLine() {
        QFETCH(QString, params);
        QFETCH(QByteArray, focused);
        QFETCH(QByteArray, line);
        Recorder recorder;
        const auto result = ExpandFKeyCommandLine(params, values({}, focused), recorder.prompts());
        QVERIFY(result);
        QCOMPARE(*result, line);
    }

    // What the shell makes of the line: every hostile name arrives as one word, unchanged,
    // and nothing in it runs.
    void shellLineRuns_data() {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QByteArray>("name");
        // Each name would be split, substituted, globbed or expanded by the shell if its quoting
        // failed.
        for (const char* name : {"a b;c.txt", "$(touch x)'\"`y`.txt", "Bild[12].jpg", "*", "~",
                                 "a.", "...", "\xF0\x9F\x98\x80",
                                 "\xEF\xBB\xBF"
                                 "bom",
                                 "Zeile\nzwei", "caf\xE9"}) {
            // Each name is tried bare, inside the template's double quotes and inside its single
            // quotes.
            QTest::addRow("bare %s", name) << "printf '<%s>' [F]" << QByteArray(name);
            QTest::addRow("double quotes %s", name) << "printf '<%s>' \"[F]\"" << QByteArray(name);
            QTest::addRow("single quotes %s", name) << "printf '<%s>' '[F]'" << QByteArray(name);
        }
    }
    void shellLineRuns() {
        QFETCH(QString, params);
        QFETCH(QByteArray, name);
        Recorder recorder;
        const auto line = ExpandFKeyCommandLine(params, values({}, name), recorder.prompts());
        QVERIFY(line);
        // Through a script file: bytes that are not UTF-8 would not survive a QString argument.
        const QString script = env->path() + QStringLiteral("/line.sh");
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(*line);
        file.close();
        QProcess sh;
        // A stray "touch x" or a glob of "*" would act in this directory, which the check below
        // looks at.
        sh.setWorkingDirectory(env->path());
        sh.start(QStringLiteral("/bin/sh"), {script});
        QVERIFY(sh.waitForFinished());
        // printf repeats its format for each argument, so a name split into two words would print
        // two "<...>" pairs.
        QCOMPARE(sh.readAllStandardOutput(), "<" + name + ">");
        // A created "x" would mean the command substitution in a name had run.
        QVERIFY(!QFile::exists(env->path() + QStringLiteral("/x")));
    }

    // "[*]" writes the selected names, one a line, from the first selected on, into the list
    // file, never through a link put in its place; when it cannot, the user reads why and
    // the placeholder stays (and blanks).
    void selectionList_data() {
        // 0 writes normally, 1 puts a link in the list file's place, 2 puts a different file
        // there, and 3 gives no list file.
        QTest::addColumn<int>("change");
        QTest::newRow("written") << 0;
        QTest::newRow("replaced by a link") << 1;
        QTest::newRow("replaced by another file") << 2;
        QTest::newRow("no list file") << 3;
    }
    void selectionList() {
        QFETCH(int, change);
        // Creates the list file the way start-up does; an empty path means creation failed.
        const QByteArray file = platform::createTempFile(QStringLiteral("NVW32"));
        QVERIFY(!file.isEmpty());
        const QByteArray other = QFile::encodeName(env->path()) + "/fremd.txt";
        // The target starts out empty, so any write through the link would show as a nonzero size.
        QFile::remove(QFile::decodeName(other));
        QVERIFY(QFile(QFile::decodeName(other)).open(QIODevice::WriteOnly));
        // The list path now names a symbolic link to the other file.
        if (change == 1) {
            QVERIFY(QFile::remove(QFile::decodeName(file)));
            QVERIFY(QFile::link(QFile::decodeName(other), QFile::decodeName(file)));
        }
        if (change == 2) {
            // Made while the old file still exists, so it cannot get the old inode.
            const QString fresh = QFile::decodeName(file) + QStringLiteral(".neu");
            QVERIFY(QFile(fresh).open(QIODevice::WriteOnly));
            // rename replaces the path in one step with a file made separately.
            QCOMPARE(std::rename(QFile::encodeName(fresh).constData(), file.constData()), 0);
        }
        // Four selected names, including a line feed, a byte that is not UTF-8, and a directory
        // that is written without its "/".
        TFKeyValues v = values({"a b.txt", "Zeile\nzwei", "caf\xE9", "Sub/"}, {});
        if (change == 3)
            v.SelectionListFile.clear();
        else
            v.SelectionListFile = file;
        Recorder recorder;
        TFKeyPrompts prompts = recorder.prompts();
        // Recorder leaves WriteList unset, so the platform rewrite is used here.
        prompts.WriteList = platform::rewriteTempFile;
        // Two "[*]" show that both get the same path and that a failure is reported only once.
        const auto argv = ExpandFKeyArguments(QStringLiteral("-l[*] [*]"), v, prompts);
        QVERIFY(argv);
        if (change == 0) {
            // Both placeholders give the list file's path, attached to "-l" in the first word.
            QCOMPARE(*argv, (QByteArrayList{"-l" + file, file}));
            QVERIFY(recorder.asked.isEmpty());
            QFile list(QFile::decodeName(file));
            QVERIFY(list.open(QIODevice::ReadOnly));
            // One name per line in selection order, each followed by a line feed, with the
            // directory written bare.
            QCOMPARE(list.readAll(), QByteArray("a b.txt\nZeile\nzwei\ncaf\xE9\nSub\n"));
        } else {
            // On failure both placeholders blank: the first leaves "-l", and the second leaves no
            // argument.
            QCOMPARE(*argv, QByteArrayList{"-l"});
            // Exactly one error for the two placeholders; without a list file, the path in the
            // message is empty.
            QCOMPARE(recorder.asked,
                     QStringList{QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.")
                                     .arg(QFile::decodeName(change == 3 ? QByteArray() : file))});
            QFile untouched(QFile::decodeName(other));
            QVERIFY(untouched.open(QIODevice::ReadOnly));
            // The size stays 0, so nothing was written through the link or into the replaced file.
            QCOMPARE(untouched.size(), 0);
        }
        platform::removeTempFile(file);
    }
};

// A test main without a GUI application, since expansion here opens no window.
QTEST_GUILESS_MAIN(TestFKeyPlaceholders)
#include "tst_fkeyplaceholders.moc"
