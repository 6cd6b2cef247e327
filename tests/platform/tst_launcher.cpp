/*
 * Tests the launcher: `startProgram`, `openFile`, `openUrl`, `runCommandLine` and `openConsole`,
 * plus their helpers `isExecutableFile`, `shellQuote`, `commandInterpreter` and
 * `terminalEmulator`. Every program the launcher starts is a recorder script in a private bin
 * folder. The script writes its working directory and arguments to a .out file, which the test
 * waits for and compares. Before each test, `init` limits `PATH` to that bin folder and clears the
 * opener and terminal overrides. It also points `NORVANE_AUTOMATION` at a log in which the
 * launcher writes one tab-separated "RUN" line per start; failure cases must leave no such line.
 */
#include "platform/Launcher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// A script that records its working directory and arguments, one "[arg]" per line,
// into <name>.out beside it; written to a temporary name first so that a reader never
// sees half a record.
QByteArray recorderScript(const QByteArray& out) {
    // `mv` is called by absolute path because `PATH` holds only the test bin folder. The paths are
    // quoted with `shellQuote`, so a folder name with blanks stays one word. Because of the
    // rename, the mere existence of the .out file means the record is complete.
    return "#!/bin/sh\n"
           "{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > " +
           shellQuote(out + ".part") + " && /bin/mv " + shellQuote(out + ".part") + ' ' +
           shellQuote(out) + '\n';
}

// Returns an empty array when the file cannot be opened, so a missing record compares like an
// empty one.
QByteArray readFile(const QByteArray& path) {
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mode is set with `chmod` after writing, because a newly created file gets a default mode.
// The file is closed before that so the content is flushed. Returns false on a short write.
bool writeFile(const QByteArray& path, const QByteArray& content, mode_t mode) {
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    return ::chmod(path.constData(), mode) == 0;
}

// What a recorder wrote: its working directory, then "[arg]" lines.
QByteArray expectedRecord(const QByteArray& directory, const QList<QByteArray>& args) {
    // Worked example: directory "/t" with args {"a b", "-x"} gives "/t\n[a b]\n[-x]\n".
    QByteArray record = directory + '\n';
    for (const QByteArray& arg : args)
        record += '[' + arg + "]\n";
    return record;
}

} // namespace

// Each test gets its own temporary root, bin folder and automation log through `init`.
class TestLauncher : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;
    // Encoded root of the temporary tree; records (.out files) are written here, not into the bin
    // folder.
    QByteArray FRoot;
    // Only folder on `PATH` during the tests.
    QByteArray FBin;
    // File named by `NORVANE_AUTOMATION`, read back by `runLines`.
    QByteArray FLog;

    // Returns an empty path on failure, so callers verify that the result is not empty. The
    // script's record goes to <root>/<name>.out.
    QByteArray makeRecorder(const QByteArray& name) {
        const QByteArray path = FBin + '/' + name;
        if (!writeFile(path, recorderScript(FRoot + '/' + name + ".out"), 0755))
            return {};
        return path;
    }
    QByteArray outOf(const QByteArray& name) const { return FRoot + '/' + name + ".out"; }
    // Waits until the detached recorder has written its record.
    QByteArray waitForRecord(const QByteArray& name) {
        // `qWaitFor` polls for up to 10000 ms while handling events. On timeout the empty result
        // fails the comparison with the expected record.
        const QString out = QFile::decodeName(outOf(name));
        if (!QTest::qWaitFor([&] { return QFile::exists(out); }, 10000))
            return {};
        return readFile(outOf(name));
    }
    // Keeps only lines starting with "RUN" and a tab. A missing or empty log gives an empty list.
    QList<QByteArray> runLines() {
        QList<QByteArray> lines;
        for (const QByteArray& line : readFile(FLog).split('\n')) {
            if (line.startsWith("RUN\t"))
                lines.append(line);
        }
        return lines;
    }

private slots:
    // `mkdir` works here because the temporary tree is new for each test. The overrides are unset
    // so each test sets only what it needs. `SHELL` is "/bin/sh", so `commandInterpreter` yields
    // "/bin/sh" unless a test changes it.
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        FRoot = QFile::encodeName(FDir->path());
        FBin = FRoot + "/bin";
        FLog = FRoot + "/automation.log";
        QVERIFY(::mkdir(FBin.constData(), 0755) == 0);
        // Only our own folder is searched, so no real desktop program can ever start.
        qputenv("PATH", FBin);
        // Enables the RUN log that `runLines` reads.
        qputenv("NORVANE_AUTOMATION", FLog);
        for (const char* name : {"NORVANE_OPENER", "NORVANE_TERMINAL", "TERMINAL", "COMSPEC"})
            qunsetenv(name);
        qputenv("SHELL", "/bin/sh");
    }
    // The log variable is cleared before the tree that holds the log is removed.
    void cleanup() {
        qunsetenv("NORVANE_AUTOMATION");
        FDir.reset();
    }

    // A file counts as executable only with an exec bit for anyone (0601 is enough) and content
    // starting with an ELF header or "#!". Text, empty files and a cut-off header do not count.
    void executableRule_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("executable");
        QTest::newRow("elf") << QByteArray("\x7f"
                                           "ELF\x02\x01")
                             << 0755 << true;
        QTest::newRow("script") << QByteArray("#!/bin/sh\n") << 0700 << true;
        QTest::newRow("exec bit of others only") << QByteArray("#!/bin/sh\n") << 0601 << true;
        QTest::newRow("script without exec bit") << QByteArray("#!/bin/sh\n") << 0644 << false;
        QTest::newRow("text with exec bit") << QByteArray("echo hi\n") << 0755 << false;
        QTest::newRow("empty with exec bit") << QByteArray() << 0755 << false;
        QTest::newRow("short elf") << QByteArray("\x7f"
                                                 "EL")
                                   << 0755 << false;
    }
    // The same answer through a symlink shows that the check follows links.
    void executableRule() {
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QFETCH(bool, executable);
        const QByteArray path = FRoot + "/file";
        QVERIFY(writeFile(path, content, mode_t(mode)));
        QCOMPARE(isExecutableFile(path), executable);
        const QByteArray link = FRoot + "/link";
        QVERIFY(::symlink(path.constData(), link.constData()) == 0);
        QCOMPARE(isExecutableFile(link), executable);
    }

    // Directories and missing paths are never executable.
    void directoriesAndMissingFilesAreNotExecutable() {
        QVERIFY(!isExecutableFile(FBin));
        QVERIFY(!isExecutableFile(FRoot + "/missing"));
    }

    // The text is wrapped in single quotes, and each embedded quote becomes '\'' (close, escaped
    // quote, reopen). For example "it's" becomes 'it'\''s', and an empty text becomes ''.
    void shellQuote_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("quoted");
        QTest::newRow("plain") << QByteArray("abc") << QByteArray("'abc'");
        QTest::newRow("empty") << QByteArray() << QByteArray("''");
        QTest::newRow("quote") << QByteArray("it's") << QByteArray("'it'\\''s'");
        QTest::newRow("substitution") << QByteArray("$(id)`id`") << QByteArray("'$(id)`id`'");
    }
    void shellQuote() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, quoted);
        QCOMPARE(platform::shellQuote(text), quoted);
    }

    // Whatever a name holds, the shell sees exactly one word with exactly those bytes.
    void shellSeesTheQuotedWordUnchanged() {
        // Each word is written into a script as "printf %s <quoted>", run by /bin/sh, and must
        // come back byte for byte. This covers quotes, substitution, newlines, option-like text,
        // globs and raw high bytes.
        const QList<QByteArray> nasty{"a b", "'", "''\\'",    "$(touch x)", "`id`",     "a\nb",
                                      "-n",  "*", "\xff\xfe", "x;y|z&",     "\"$HOME\""};
        // Through a script file, so that no byte of the word is re-encoded on the way.
        const QByteArray script = FRoot + "/quote.sh";
        for (const QByteArray& text : nasty) {
            QVERIFY(writeFile(script, "printf %s " + platform::shellQuote(text), 0644));
            QProcess shell;
            shell.start("/bin/sh", {QFile::decodeName(script)});
            QVERIFY(shell.waitForFinished());
            QCOMPARE(shell.readAllStandardOutput(), text);
        }
    }

    // The bare name "prog" is found through `PATH`. The arguments reach the program unchanged as
    // separate words, in a working directory whose name contains a blank. No shell runs them, as
    // the absent "evil" file shows. In the RUN line the resolved path and the arguments are
    // separated by tabs, and the newline inside an argument appears as "\n", so each start stays
    // on one log line.
    void startsWithArgumentVectorAndDirectory() {
        QVERIFY(!makeRecorder("prog").isEmpty());
        const QByteArray work = FRoot + "/work dir";
        QVERIFY(::mkdir(work.constData(), 0755) == 0);
        const QList<QByteArray> args{"a b", "-x", "$(touch evil)", "it's", "line\nbreak", "\xe4"};
        const quint32 code = startProgram(QList<QByteArray>{"prog"} + args, work);
        QCOMPARE(code, quint32(LaunchSucceeded));
        QCOMPARE(waitForRecord("prog"), expectedRecord(work, args));
        QVERIFY(!QFile::exists(QFile::decodeName(work + "/evil")));
        QCOMPARE(runLines(), QList<QByteArray>{"RUN\t" + FBin +
                                               "/prog\ta b\t-x\t$(touch evil)\t"
                                               "it's\tline\\nbreak\t\xe4"});
    }

    // Programs are given relative to the test folder; "not on PATH" is a bare name.
    void startFailures_data() {
        // Expected codes: a missing file or an unknown bare name gives FileNotFound, a missing
        // parent or working folder gives PathNotFound, text or a missing exec bit gives BadFormat,
        // and a directory gives AccessDenied. A "#!" line naming a missing interpreter also gives
        // FileNotFound.
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QByteArray>("workingDirectory");
        QTest::addColumn<quint32>("code");
        QTest::newRow("missing file")
            << QByteArray("bin/missing") << QByteArray() << quint32(LaunchFileNotFound);
        QTest::newRow("missing folder")
            << QByteArray("nodir/prog") << QByteArray() << quint32(LaunchPathNotFound);
        QTest::newRow("not on PATH")
            << QByteArray("nosuchprogram") << QByteArray() << quint32(LaunchFileNotFound);
        QTest::newRow("text file")
            << QByteArray("text.sh") << QByteArray() << quint32(LaunchBadFormat);
        QTest::newRow("no exec bit")
            << QByteArray("noexec") << QByteArray() << quint32(LaunchBadFormat);
        QTest::newRow("directory")
            << QByteArray("bin") << QByteArray() << quint32(LaunchAccessDenied);
        QTest::newRow("missing working directory")
            << QByteArray("bin/prog") << QByteArray("gone") << quint32(LaunchPathNotFound);
        QTest::newRow("bad interpreter")
            << QByteArray("badshebang") << QByteArray() << quint32(LaunchFileNotFound);
    }
    void startFailures() {
        QFETCH(QByteArray, program);
        QFETCH(QByteArray, workingDirectory);
        QFETCH(quint32, code);
        QVERIFY(!makeRecorder("prog").isEmpty());
        QVERIFY(writeFile(FRoot + "/text.sh", "echo hi\n", 0755));
        QVERIFY(writeFile(FRoot + "/noexec", "#!/bin/sh\n", 0644));
        QVERIFY(writeFile(FRoot + "/badshebang", "#!/nonexistent/sh\n", 0755));
        // Only the bare name is passed as is, so that it is looked up on `PATH`; every other row
        // is made absolute under the root.
        const QByteArray path = program == "nosuchprogram" ? program : FRoot + '/' + program;
        const QByteArray work =
            workingDirectory.isEmpty() ? QByteArray() : FRoot + '/' + workingDirectory;
        // A failed start must write no RUN line.
        QCOMPARE(startProgram({path}, work), code);
        QVERIFY(runLines().isEmpty());
    }

    // A relative name is resolved against the given folder, and the opener receives the absolute
    // path. Because of this, the leading "-" cannot be read as an option. The document has exec
    // bits, but its content is not a program, so it is opened rather than run.
    void openFileHandsDocumentsToTheOpener() {
        qputenv("NORVANE_OPENER", makeRecorder("opener"));
        const QByteArray document = FRoot + "/-Brief an Ämter.txt";
        QVERIFY(writeFile(document, "Text", 0755));
        QCOMPARE(openFile("-Brief an Ämter.txt", FRoot), quint32(LaunchSucceeded));
        QCOMPARE(waitForRecord("opener"), expectedRecord(FRoot, {document}));
    }

    // An executable file is run directly, with no arguments and in the given folder, and the
    // opener is never started.
    void openFileRunsExecutables() {
        qputenv("NORVANE_OPENER", makeRecorder("opener"));
        const QByteArray program = makeRecorder("prog");
        QCOMPARE(openFile(program, FRoot), quint32(LaunchSucceeded));
        QCOMPARE(waitForRecord("prog"), expectedRecord(FRoot, {}));
        QVERIFY(!QFile::exists(QFile::decodeName(outOf("opener"))));
    }

    // A double click runs only what is a program by content and by name; a document with
    // an exec bit and "#!" inside (as archives and other systems leave them) is opened.
    void openFileRunsOnlyProgramsByName_data() {
        // A file runs only with no extension, as a dot file, or with a .sh or .AppImage extension
        // in any letter case. "tool-1.2" counts as having an extension. Through a symlink, a link
        // name or a target name that does not qualify is enough to make the file open instead of
        // run.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("linkName");
        QTest::addColumn<bool>("runs");
        QTest::newRow("no extension") << QByteArray("tool") << QByteArray() << true;
        QTest::newRow("dot file") << QByteArray(".profile") << QByteArray() << true;
        QTest::newRow("script") << QByteArray("setup.SH") << QByteArray() << true;
        QTest::newRow("appimage") << QByteArray("App.AppImage") << QByteArray() << true;
        QTest::newRow("pdf") << QByteArray("Rechnung.pdf") << QByteArray() << false;
        QTest::newRow("text") << QByteArray("liesmich.txt") << QByteArray() << false;
        QTest::newRow("archive") << QByteArray("daten.tar.gz") << QByteArray() << false;
        QTest::newRow("version number") << QByteArray("tool-1.2") << QByteArray() << false;
        QTest::newRow("document link to a program")
            << QByteArray("tool") << QByteArray("Rechnung.pdf") << false;
        QTest::newRow("program link to a document")
            << QByteArray("Rechnung.pdf") << QByteArray("tool") << false;
    }
    void openFileRunsOnlyProgramsByName() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, linkName);
        QFETCH(bool, runs);
        qputenv("NORVANE_OPENER", makeRecorder("opener"));
        const QByteArray path = FRoot + '/' + name;
        // Every file is a working recorder with exec bits, so only its name can decide between
        // running and opening.
        QVERIFY(writeFile(path, recorderScript(outOf("prog")), 0755));
        QByteArray opened = path;
        if (!linkName.isEmpty()) {
            opened = FRoot + '/' + linkName;
            QVERIFY(::symlink(path.constData(), opened.constData()) == 0);
        }
        // Confirms that the content rule accepts the file, so that the outcome rests on the name
        // alone.
        QVERIFY(isExecutableFile(opened));
        QCOMPARE(openFile(opened, FRoot), quint32(LaunchSucceeded));
        if (runs) {
            QCOMPARE(waitForRecord("prog"), expectedRecord(FRoot, {}));
            QVERIFY(!QFile::exists(QFile::decodeName(outOf("opener"))));
        } else {
            QCOMPARE(waitForRecord("opener"), expectedRecord(FRoot, {opened}));
            QVERIFY(!QFile::exists(QFile::decodeName(outOf("prog"))));
        }
    }

    // With no opener set and no xdg-open on `PATH`, and also with an opener path that does not
    // exist, the result is NoAssociation. With a working opener, a missing file or folder gives
    // FileNotFound or PathNotFound. None of these cases writes a RUN line.
    void openFileFailures() {
        QVERIFY(writeFile(FRoot + "/doc.txt", "x", 0644));
        // Neither NORVANE_OPENER nor an xdg-open on PATH.
        QCOMPARE(openFile(FRoot + "/doc.txt"), quint32(LaunchNoAssociation));
        qputenv("NORVANE_OPENER", FRoot + "/no-such-opener");
        QCOMPARE(openFile(FRoot + "/doc.txt"), quint32(LaunchNoAssociation));
        qputenv("NORVANE_OPENER", makeRecorder("opener"));
        QCOMPARE(openFile(FRoot + "/missing.txt"), quint32(LaunchFileNotFound));
        QCOMPARE(openFile(FRoot + "/nodir/missing.txt"), quint32(LaunchPathNotFound));
        QVERIFY(runLines().isEmpty());
    }

    // The address, query and percent escapes included, reaches the opener unchanged as a single
    // argument. With no folder given, the opener runs in the process's current folder, and exactly
    // one RUN line is written.
    void openUrlHandsWebAndMailAddressesToTheOpener() {
        qputenv("NORVANE_OPENER", makeRecorder("opener"));
        const QByteArray url = "https://example.org/a?b=c&d=%C3%A4";
        QCOMPARE(openUrl(url), quint32(LaunchSucceeded));
        QCOMPARE(waitForRecord("opener"),
                 expectedRecord(QFile::encodeName(QDir::currentPath()), {url}));
        QCOMPARE(runLines().size(), 1);
    }

    // Only web and mail addresses: text in a document must never start a program or open
    // a local file.
    void openUrlRefusesEverythingElse_data() {
        // Each of these must give NoAssociation without starting anything: other schemes, plain
        // paths, options, an address without a host, an embedded line break, and empty input.
        QTest::addColumn<QByteArray>("url");
        QTest::newRow("file") << QByteArray("file:///bin/sh");
        QTest::newRow("path") << QByteArray("/bin/sh");
        QTest::newRow("option") << QByteArray("--help");
        QTest::newRow("javascript") << QByteArray("javascript:alert(1)");
        QTest::newRow("no host") << QByteArray("http://");
        QTest::newRow("line break") << QByteArray("https://example.org/\n--x");
        QTest::newRow("empty") << QByteArray();
    }
    void openUrlRefusesEverythingElse() {
        QFETCH(QByteArray, url);
        qputenv("NORVANE_OPENER", makeRecorder("opener"));
        QCOMPARE(openUrl(url), quint32(LaunchNoAssociation));
        QVERIFY(runLines().isEmpty());
    }

    // `COMSPEC` takes precedence over `SHELL`; with both unset the result falls back to "/bin/sh".
    void commandInterpreterOrder() {
        qputenv("COMSPEC", "/opt/comspec");
        QCOMPARE(commandInterpreter(), QByteArray("/opt/comspec"));
        qunsetenv("COMSPEC");
        qputenv("SHELL", "/bin/bash");
        QCOMPARE(commandInterpreter(), QByteArray("/bin/bash"));
        qunsetenv("SHELL");
        QCOMPARE(commandInterpreter(), QByteArray("/bin/sh"));
    }

    // With no terminal found the result is empty. x-terminal-emulator is preferred over xterm, and
    // `TERMINAL` over both. A `NORVANE_TERMINAL` naming a missing program is skipped, while one
    // that exists on `PATH` wins and is returned as its resolved path.
    void terminalIsFirstFound() {
        QCOMPARE(terminalEmulator(), QByteArray());
        const QByteArray xterm = makeRecorder("xterm");
        QCOMPARE(terminalEmulator(), xterm);
        const QByteArray fallback = makeRecorder("x-terminal-emulator");
        QCOMPARE(terminalEmulator(), fallback);
        qputenv("TERMINAL", makeRecorder("term"));
        QCOMPARE(terminalEmulator(), FBin + "/term");
        qputenv("NORVANE_TERMINAL", "missing-terminal");
        QCOMPARE(terminalEmulator(), FBin + "/term");
        qputenv("NORVANE_TERMINAL", "norvane-term");
        QVERIFY(!makeRecorder("norvane-term").isEmpty());
        QCOMPARE(terminalEmulator(), FBin + "/norvane-term");
    }

    void commandLineRunsThroughTheInterpreter() {
        // A target with a blank and quotes checks that the whole command reaches `-c` as one
        // argument. The logged interpreter is "/bin/sh" because `init` set `SHELL`.
        const QByteArray target = FRoot + "/out 'quoted'.txt";
        const QByteArray command = "printf %s hallo > " + platform::shellQuote(target);
        QCOMPARE(runCommandLine(command, FRoot), quint32(LaunchSucceeded));
        QVERIFY(QTest::qWaitFor([&] { return readFile(target) == "hallo"; }, 10000));
        QCOMPARE(runLines(), QList<QByteArray>{"RUN\t/bin/sh\t-c\t" + command});
    }

    // A console command with no terminal available gives FileNotFound. With a terminal, the
    // terminal is started as: terminal -e <interpreter> -c <command>, in the given folder.
    void consoleCommandGoesToTheTerminal() {
        QCOMPARE(runCommandLine("dir", FRoot, true), quint32(LaunchFileNotFound));
        qputenv("NORVANE_TERMINAL", makeRecorder("term"));
        qputenv("COMSPEC", "/bin/sh");
        QCOMPARE(runCommandLine("ls -l", FBin, true), quint32(LaunchSucceeded));
        QCOMPARE(waitForRecord("term"), expectedRecord(FBin, {"-e", "/bin/sh", "-c", "ls -l"}));
    }

    // With no terminal the result is FileNotFound. Otherwise the terminal starts with no arguments
    // in the given folder.
    void consoleOpensInTheDirectory() {
        QCOMPARE(openConsole(FRoot), quint32(LaunchFileNotFound));
        qputenv("TERMINAL", makeRecorder("term"));
        QCOMPARE(openConsole(FRoot), quint32(LaunchSucceeded));
        QCOMPARE(waitForRecord("term"), expectedRecord(FRoot, {}));
    }
};

// Entry point without a GUI application object.
QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
