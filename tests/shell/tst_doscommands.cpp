/*
 * Each test runs one whole main window against a fixture with a single fixed drive C. init
 * replaces PATH with the fixture's bin folder and points COMSPEC at the interp script and
 * NORVANE_TERMINAL at the recorder script. It then calls prepareSession. Tests open the window on
 * a folder with start(), drive the command panel through keys, buttons, actions or drag events,
 * and check the recorder output, the automation log, the panel history and Options(). cleanup
 * undoes everything in reverse order: the window, the session, the environment and then the
 * fixture.
 */
#include "filelist/TDirView.h"
#include "filelist/ui/TOxListView.h"
#include "fileops/DosCommandLine.h"
#include "fileops/FileMimeData.h"
#include "fileops/ui/TDosPanel.h"
#include "platform/Launcher.h"
#include "platform/NameMapping.h"
#include "platform/ShortNames.h"
#include "platform/TempFiles.h"
#include "shell/TActionRegistry.h"
#include "shell/TDosCommands.h"
#include "shell/TNVWMain.h"
#include "support/DriveFixture.h"
#include "support/MainWindowSession.h"
#include "tree/ui/TDriveView.h"
#include "tree/ui/TOxComboBox.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The command box of a whole window on a drive map of temporary folders. The terminal
// emulator and the command interpreter are recorder scripts in the fixture, so nothing of the
// machine starts: the terminal writes its folder, its arguments and the batch file it was
// given into terminal.out.
class TestDosCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<DriveFixture> fx;
    // Reset before endSession in cleanup and in tests that need the window's shutdown work to
    // happen.
    std::unique_ptr<TNVWMain> window;
    // Restored in cleanup, because init narrows PATH to the fixture's bin folder.
    QByteArray savedPath;
    // prepareSession points these into the fixture; the next fixture must not be made there.
    QByteArray savedTmp;
    // An empty saved value means the variable was unset, and cleanup then unsets it again.
    QByteArray savedRuntime;
    // Host path of the interp script, which is also COMSPEC and the interpreter argument of the
    // expected batch script.
    QByteArray interpreter;
    // Host path of the terminal recorder, which writes to this path plus ".out".
    QByteArray terminal;

    // The automation log holds lines such as RUN, MSG and BEEP that tests search for instead of
    // real dialogs, launches or sounds.
    QString log() const { return automationLog(*fx); }
    QAction* action(const char* name) const {
        return window->Actions()->Action(QString::fromLatin1(name));
    }
    TDosPanel& panel() const { return window->DosCommands()->Panel(); }
    QLineEdit* edit() const { return panel().CmdBox()->lineEdit(); }
    // Drive C maps to the fixture folder c, so C-relative names become host paths under c/.
    QByteArray host(const QString& relative) const {
        return fx->hostPath(QStringLiteral("c/") + relative);
    }
    // Waits until the window is active and the first list has finished loading, so that key clicks
    // and item selection reach loaded controls.
    void start(const QString& folder) {
        window = startMainWindow(*fx, {folder});
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_VERIFY(!window->LV1->Loading());
        window->FocusList(window->LV1);
    }
    // Returns an empty path if chmod fails, and the tests that rely on the script then fail on its
    // output.
    QByteArray makeScript(const QString& relative, const QByteArray& body) {
        fx->makeFile(relative, "#!/bin/sh\n" + body);
        if (::chmod(fx->hostPath(relative).constData(), 0755) != 0)
            return {};
        return fx->hostPath(relative);
    }
    // Types text into the box and presses Enter with the modifiers.
    void enter(const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The box is focused before the text is set and the key sent, so Return reaches the box
        // and not the list.
        panel().FocusBox();
        panel().SetText(text);
        // Where the window system sends the key: the focused control.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, modifiers);
    }
    // What the terminal recorder wrote, once it has run.
    QByteArray terminalOutput() {
        QFile out(QFile::decodeName(terminal + ".out"));
        // Waits up to ten seconds. The recorder moves a finished .part file into place, so once
        // the file is non-empty it is complete. The "<not run>" text makes a mismatch readable in
        // QCOMPARE.
        if (!QTest::qWaitFor([&] { return out.exists() && out.size() > 0; }, 10000))
            return "<not run>";
        out.open(QIODevice::ReadOnly);
        return out.readAll();
    }
    QByteArray batchScript(const QByteArray& command, bool pause) const {
        // The third argument is the inverse of pause, so a row expecting the pause line builds its
        // script with false there.
        return DosBatchScript(interpreter, command, !pause);
    }
    void selectOnly(const QString& name) {
        TOxListView* view = window->LV1View;
        const int row = window->LV1->IndexOf(name);
        QVERIFY2(row >= 0, qPrintable(name));
        // ClearAndSelect on the whole row leaves exactly this item selected and current.
        view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
        // Item commands follow the selection only after the window recomputes its actions, as the
        // availability test checks.
        window->UpdateActions();
    }
    void click(const char* button, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        auto* b = panel().findChild<QToolButton*>(QString::fromLatin1(button));
        // Fails with the button's name when it is missing or disabled, instead of clicking
        // nothing.
        QVERIFY2(b && b->isEnabled(), button);
        QTest::mouseClick(b, Qt::LeftButton, modifiers);
    }

private slots:
    void init() {
        savedTmp = qgetenv("TMPDIR");
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        // Only C is mapped, as a fixed drive, so "q:" and similar drives are refused.
        fx = std::make_unique<DriveFixture>("[C]\nPath=c\nType=fixed\n");
        for (const char* dir : {"bin", "c/Ordner/Unter", "c/Ordner/a b"})
            QVERIFY(QDir().mkpath(fx->path(QString::fromLatin1(dir))));
        fx->makeFile(QStringLiteral("c/Ordner/a b.txt"), "x");
        fx->makeFile(QStringLiteral("c/Ordner/c.txt"), "x");
        savedPath = qgetenv("PATH");
        // Only the fixture's bin folder stays on PATH, so no real terminal or shell can be found.
        qputenv("PATH", fx->hostPath(QStringLiteral("bin")));
        interpreter = makeScript(QStringLiteral("bin/interp"), "exit 0\n");
        qputenv("COMSPEC", interpreter);
        const QByteArray out = fx->hostPath(QStringLiteral("bin/term.out"));
        // The recorder prints its folder and then each argument in brackets. When a third argument
        // (the batch file) exists, it also appends that file's text. It writes to a .part file and
        // renames it, so readers never see half a record.
        terminal = makeScript(QStringLiteral("bin/term"),
                              "{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done;"
                              " [ -n \"$3\" ] && /bin/cat \"$3\"; } > " +
                                  platform::shellQuote(out + ".part") + "; /bin/mv " +
                                  platform::shellQuote(out + ".part") + ' ' +
                                  platform::shellQuote(out) + '\n');
        qputenv("NORVANE_TERMINAL", terminal);
        // Runs after the environment is set.
        prepareSession(*fx);
    }
    void cleanup() {
        // The window goes first, so its shutdown (saving the history, removing the batch file)
        // runs while the session and fixture still exist.
        window.reset();
        endSession();
        qunsetenv("COMSPEC");
        qunsetenv("NORVANE_TERMINAL");
        qputenv("PATH", savedPath);
        // Each saved value is put back, or unset if it was empty.
        for (const auto& [name, value] :
             {std::pair{"TMPDIR", savedTmp}, std::pair{"XDG_RUNTIME_DIR", savedRuntime}}) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        fx.reset();
    }

    // The panel and its commands carry the names, captions and hints the user knows.
    void panelAndCommands() {
        start(QStringLiteral("C:\\Ordner"));
        QVERIFY(panel().isVisible());
        QCOMPARE(panel().CmdBox()->toolTip(), QStringLiteral("DOS Kommandozeile (Strg-Tab)"));
        QCOMPARE(action("DOS")->text(), QStringLiteral("D&OS-Shell"));
        QCOMPARE(action("DOS")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
        QStringList captions;
        for (const char* name : {"DOSbtnExec", "DOSbtnPfadDatei", "DOSbtnPfad", "DOSbtnDatei"})
            captions << panel().findChild<QToolButton*>(QString::fromLatin1(name))->text();
        QCOMPARE(captions, (QStringList{"Ausf.", "Pfad+Dat", "Pfad ", "Dateiname "}));
        QStringList menu;
        for (QAction* item : panel().PopupMenu()->actions())
            menu << (item->isSeparator()            ? QStringLiteral("-")
                     : item->objectName().isEmpty() ? item->text()
                                                    : item->objectName());
        QCOMPARE(menu, (QStringList{"DOSClose", "DOSCommandLine", "-", "DOSAusfuehren", "-",
                                    "DOSDateiName", "DOSPfad", "DOSDateiAlles", "-", "Kopieren",
                                    "Auschneiden", "Einfügen"}));
        // The command-line check item is also reachable from the status bar.
        QVERIFY(window->statusBar()->actions().contains(action("DOSCommandLine")));
        // The check items flip the options and the panel.
        action("DOSCommandLine")->trigger();
        // Unchecking hides the panel, and focusing the box is then refused.
        QVERIFY(!Options().CommandLine);
        QVERIFY(!panel().isVisible());
        QVERIFY(!window->DosCommands()->FocusCmdBox());
        action("DOSCommandLine")->trigger();
        QVERIFY(Options().CommandLine && panel().isVisible());
        action("DOSClose")->trigger();
        // DOSClose is a check item whose state mirrors Options().DosClose.
        QVERIFY(Options().DosClose && action("DOSClose")->isChecked());
    }

    // A typed command runs through the batch file in a terminal whose folder is the active
    // one; the pause line goes with Shift or DosClose.
    void commandRunsInConsole_data() {
        // pause is true only when neither Shift nor DosClose asks to close the terminal.
        QTest::addColumn<bool>("button");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("dosClose");
        QTest::addColumn<bool>("pause");
        const Qt::KeyboardModifiers none;
        const Qt::KeyboardModifiers shift(Qt::ShiftModifier);
        QTest::newRow("Enter") << false << none << false << true;
        QTest::newRow("Shift+Enter") << false << shift << false << false;
        QTest::newRow("DosClose") << false << none << true << false;
        QTest::newRow("Ausf.") << true << none << false << true;
        QTest::newRow("Shift+Ausf.") << true << shift << false << false;
    }
    void commandRunsInConsole() {
        QFETCH(bool, button);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, dosClose);
        QFETCH(bool, pause);
        start(QStringLiteral("C:\\Ordner\\a b"));
        Options().DosClose = dosClose;
        if (button) {
            // Leading blanks, a quote, a semicolon and a non-ASCII letter test trimming and how
            // the command reaches the batch file.
            panel().SetText(QStringLiteral("  echo 'hi' ; ä"));
            window->UpdateActions();
            click("DOSbtnExec", modifiers);
        } else {
            enter(QStringLiteral("  echo 'hi' ; ä"), modifiers);
        }
        // The batch file is NVWPTMP.CMD in the platform temporary folder.
        const QByteArray batch = platform::tempDirectory() + "/NVWPTMP.CMD";
        // The expected record is the active host folder "Ordner/a b", then the arguments -e,
        // /bin/sh and the batch path, then the batch text. That text is built from the command
        // with its leading blanks removed.
        QCOMPARE(terminalOutput(), host(QStringLiteral("Ordner/a b")) + "\n[-e]\n[/bin/sh]\n[" +
                                       batch + "]\n" + batchScript("echo 'hi' ; ä", pause));
        QVERIFY(log().contains(QStringLiteral("RUN\t") + QString::fromUtf8(terminal) +
                               "\t-e\t/bin/sh\t" + QString::fromUtf8(batch)));
        // The history stores the trimmed command, while the box keeps the text as typed.
        QCOMPARE(panel().History(), QStringList{"echo 'hi' ; ä"});
        QCOMPARE(panel().Text(), QStringLiteral("  echo 'hi' ; ä"));
    }

    // The history keeps one entry per command whatever its case, and leaves out the
    // interpreter itself; blanks alone do nothing at all.
    void historyRules() {
        start(QStringLiteral("C:\\Ordner"));
        enter(QStringLiteral("dir"));
        enter(QStringLiteral("ls"));
        enter(QStringLiteral("DIR"));
        enter(QString::fromUtf8(interpreter));
        enter(QStringLiteral("   "));
        // "DIR" matches "dir" regardless of case, so no new entry is added and the order stays
        // "ls", "dir". The interpreter path runs but is not recorded, and blanks alone neither run
        // nor record, which leaves 4 RUN lines for five entries.
        QCOMPARE(panel().History(), (QStringList{"ls", "dir"}));
        QCOMPARE(log().count(QStringLiteral("RUN\t")), 4);
    }

    // "CD path" moves the tree from the active folder and runs nothing; the entry is
    // recorded even when the folder is missing.
    void changeDirectory_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("message");
        // Starting from C:\Ordner\Unter, ".." goes to C:\Ordner. Extra ".." levels stop at C:\.
        // Relative names resolve from the active folder, and a leading backslash starts from the
        // drive root.
        QTest::newRow("cd ..") << "cd .."
                               << "C:\\Ordner"
                               << "";
        QTest::newRow("CD .. from the root") << "CD ..\\..\\.."
                                             << "C:\\"
                                             << "";
        QTest::newRow("relative") << "Cd ..\\a b"
                                  << "C:\\Ordner\\a b"
                                  << "";
        QTest::newRow("from the root") << "cd \\ordner"
                                       << "C:\\Ordner"
                                       << "";
        // The tree stays at the start folder, and an error message names the missing folder.
        QTest::newRow("missing") << "cd fehlt"
                                 << "C:\\Ordner\\Unter"
                                 << "Ausgewählter Pfad nicht vorhanden:\\nfehlt";
    }
    void changeDirectory() {
        QFETCH(QString, typed);
        QFETCH(QString, tree);
        QFETCH(QString, message);
        start(QStringLiteral("C:\\Ordner\\Unter"));
        const QString cwd = QDir::currentPath();
        enter(typed);
        QTRY_COMPARE(window->TreeView1->Directory(), tree);
        QTRY_COMPARE(window->LV1->Path(), tree);
        QVERIFY(!log().contains(QStringLiteral("RUN\t")));
        QCOMPARE(log().contains(QStringLiteral("MSG\tError\tOK,Help\t100\t") + message),
                 !message.isEmpty());
        // The recorded entry spells the command word as "CD" whatever the typed case, followed by
        // the typed argument.
        QCOMPARE(panel().History().value(0), QStringLiteral("CD ") + typed.mid(3));
        // The change moves only the tree and list, never the process's working folder.
        QCOMPARE(QDir::currentPath(), cwd);
    }

    // "X:" moves the tree to the drive's root and records the upper-cased form, even twice;
    // a drive that is not there is refused.
    void changeDrive() {
        start(QStringLiteral("C:\\Ordner\\Unter"));
        panel().SetHistory({QStringLiteral("C:")});
        enter(QStringLiteral("c:"));
        QTRY_COMPARE(window->TreeView1->Directory(), QStringLiteral("C:\\"));
        // The drive form is recorded even when the same "C:" entry is already on top.
        QCOMPARE(panel().History(), (QStringList{"C:", "C:"}));
        enter(QStringLiteral("q:"));
        QVERIFY(log().contains(
            QStringLiteral("MSG\tError\tOK,Help\t100\tAusgewähltes Laufwerk nicht gültig:  Q:")));
        // A refused drive is neither recorded nor run.
        QCOMPARE(panel().History(), (QStringList{"C:", "C:"}));
        QVERIFY(!log().contains(QStringLiteral("RUN\t")));
    }

    // Dropped files are appended, each as one word and a blank.
    void dropAppendsFiles() {
        start(QStringLiteral("C:\\Ordner"));
        panel().SetText(QStringLiteral("ls "));
        const QByteArray first = host(QStringLiteral("Ordner/a b.txt"));
        const QByteArray second = host(QStringLiteral("Ordner/c.txt"));
        // Host paths for a name with a blank and a plain name, so that one is quoted and the other
        // is not.
        std::unique_ptr<QMimeData> data(MakeFileDragData({first, second}));
        const QPoint at = edit()->rect().center();
        QDragEnterEvent enterEvent(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                                   Qt::NoModifier);
        QApplication::sendEvent(edit(), &enterEvent);
        QVERIFY(enterEvent.isAccepted());
        // The panel accepts the drag as a copy even though move is also offered.
        QCOMPARE(enterEvent.dropAction(), Qt::CopyAction);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(edit(), &drop);
        // Each file is quoted by QuoteDosName and followed by one blank, appended after the
        // existing text.
        QCOMPARE(panel().Text(),
                 "ls " + *QuoteDosName(first) + u' ' + *QuoteDosName(second) + u' ');
        QVERIFY(QuoteDosName(first)->startsWith(u'\''));
        QVERIFY(!QuoteDosName(second)->startsWith(u'\''));
    }

    // The buttons insert the selected item's name or host path, or the tree's folder,
    // quoted; appended while the box lacks the focus; a name with a line feed only beeps.
    void insertionButtons_data() {
        QTest::addColumn<QByteArray>("item");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("inserted");
        const QString name = QStringLiteral("DOSbtnDatei");
        QTest::newRow("name") << QByteArray("a b.txt") << name << "'a b.txt'";
        QTest::newRow("plain name") << QByteArray("c.txt") << name << "c.txt";
        QTest::newRow("question mark") << QByteArray("a?b") << name << "'a?b'";
        QTest::newRow("dots") << QByteArray("...") << name << "...";
        // Names with shell-special characters are wrapped in single quotes. A name that is not
        // valid UTF-8 is inserted as a printf substitution in double quotes.
        QTest::newRow("emoji") << QByteArray("\xF0\x9F\x98\x80;x") << name << "'😀;x'";
        QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF$x") << name
                             << QString(QChar(0xFEFF)).prepend(u'\'') + QStringLiteral("$x'");
        QTest::newRow("not UTF-8")
            << QByteArray("\xFF") << name << QStringLiteral("\"$(printf '\\377')\"");
        // A name with a line feed inserts nothing; the test expects the text unchanged and a BEEP.
        QTest::newRow("line feed") << QByteArray("x\ny") << name << "";
        QTest::newRow("full path") << QByteArray("a b.txt") << "DOSbtnPfadDatei"
                                   << "<c>/Ordner/a b.txt";
        QTest::newRow("tree path") << QByteArray("a b.txt") << "DOSbtnPfad"
                                   << "<c>/Ordner";
    }
    void insertionButtons() {
        QFETCH(QByteArray, item);
        QFETCH(QString, button);
        QFETCH(QString, inserted);
        const QByteArray path = fx->hostPath(QStringLiteral("c/Ordner")) + '/' + item;
        // Created with open on raw bytes, so names that are not valid UTF-8 exist on disk exactly
        // as given.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        start(QStringLiteral("C:\\Ordner"));
        if (inserted.contains(QStringLiteral("<c>")))
            inserted =
                *QuoteDosName(QString(inserted)
                                  .replace(QStringLiteral("<c>"),
                                           QString::fromUtf8(fx->hostPath(QStringLiteral("c"))))
                                  .toUtf8());
        // Names a Windows name cannot carry are shown mapped.
        selectOnly(platform::hostNameToWindows(item));
        panel().SetText(QStringLiteral("ls"));
        // The caret is at 0, but because the box lacks the focus the text still goes at the end.
        edit()->setCursorPosition(0);
        click(button.toLatin1().constData());
        if (inserted.isEmpty()) {
            QCOMPARE(panel().Text(), QStringLiteral("ls"));
            QVERIFY(log().contains(QStringLiteral("BEEP\t")));
            return;
        }
        QCOMPARE(panel().Text(), QStringLiteral("ls") + inserted);
        // After inserting, the box has the focus, the caret is at the end and nothing is selected.
        QVERIFY(panel().BoxHasFocus());
        QCOMPARE(edit()->cursorPosition(), int(panel().Text().size()));
        QVERIFY(!edit()->hasSelectedText());
    }

    // The key forms put the name or the full path in place of the selection at the caret,
    // quoted as the buttons do, and leave the caret at the end.
    void keyFormInsertsAtCaret() {
        start(QStringLiteral("C:\\Ordner"));
        selectOnly(QStringLiteral("a b.txt"));
        panel().SetText(QStringLiteral("ls x -l"));
        // Selects the "x" at offset 3, which the quoted name replaces.
        edit()->setSelection(3, 1);
        QVERIFY(window->DosCommands()->InsertNameAtCaret());
        QCOMPARE(panel().Text(), QStringLiteral("ls 'a b.txt' -l"));
        QCOMPARE(edit()->cursorPosition(), int(panel().Text().size()));
        // Selects "ls", which the quoted full host path replaces.
        edit()->setSelection(0, 2);
        QVERIFY(window->DosCommands()->InsertFullPathAtCaret());
        QCOMPARE(panel().Text(),
                 *QuoteDosName(host(QStringLiteral("Ordner/a b.txt"))) + " 'a b.txt' -l");
        QVERIFY(panel().BoxHasFocus());
        window->LV1View->selectionModel()->clearSelection();
        // With nothing selected the insertion reports false.
        QVERIFY(!window->DosCommands()->InsertNameAtCaret());
    }

    // With Shift held the buttons insert the Windows short path, or its last component.
    void shortFormWithShift_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("nameOnly");
        QTest::newRow("name") << "DOSbtnDatei" << true;
        QTest::newRow("full path") << "DOSbtnPfadDatei" << false;
    }
    void shortFormWithShift() {
        QFETCH(QString, button);
        QFETCH(bool, nameOnly);
        start(QStringLiteral("C:\\Ordner"));
        selectOnly(QStringLiteral("a b.txt"));
        const QString shortPath = platform::shortPathName(QStringLiteral("C:\\Ordner\\a b.txt"));
        // The long name "a b.txt" has a short form ending in "~1.TXT".
        QVERIFY(shortPath.endsWith(QStringLiteral("~1.TXT")));
        const QString expected =
            nameOnly ? shortPath.mid(shortPath.lastIndexOf(u'\\') + 1) : shortPath;
        panel().SetText(QString());
        click(button.toLatin1().constData(), Qt::ShiftModifier);
        // The short form is quoted the same way as any name.
        QCOMPARE(panel().Text(), *QuoteDosName(expected.toUtf8()));
    }

    // Without a selection or on the parent entry the item commands are off.
    void availability() {
        start(QStringLiteral("C:\\Ordner"));
        window->LV1View->selectionModel()->clearSelection();
        window->UpdateActions();
        QVERIFY(!action("DOSDateiName")->isEnabled());
        QVERIFY(!action("DOSDateiAlles")->isEnabled());
        // The folder insertion and the terminal command need no selected item.
        QVERIFY(action("DOSPfad")->isEnabled());
        QVERIFY(action("DOS")->isEnabled());
        // Run is off while the box is empty and turns on once it holds text.
        QVERIFY(!action("DOSAusfuehren")->isEnabled());
        panel().SetText(QStringLiteral("x"));
        selectOnly(QStringLiteral(".."));
        // The parent entry ".." counts as no item for the name commands.
        QVERIFY(!action("DOSDateiName")->isEnabled());
        QVERIFY(action("DOSAusfuehren")->isEnabled());
        selectOnly(QStringLiteral("c.txt"));
        QVERIFY(action("DOSDateiName")->isEnabled());
        QVERIFY(panel().findChild<QToolButton*>(QStringLiteral("DOSbtnDatei"))->isEnabled());
    }

    // Ctrl+D opens a terminal in the active folder.
    void emptyConsole() {
        start(QStringLiteral("C:\\Ordner\\a b"));
        action("DOS")->trigger();
        // With no command the recorder gets no arguments, so its record is only the folder line.
        QCOMPARE(terminalOutput(), host(QStringLiteral("Ordner/a b")) + '\n');
    }

    // Paste takes the first line; Cut without a selection beeps; Ctrl+Z undoes in the box
    // and no window command takes the key.
    void textActions() {
        start(QStringLiteral("C:\\Ordner"));
        panel().SetText(QString());
        panel().FocusBox();
        QApplication::clipboard()->setText(QStringLiteral("echo a\nb\r\nrm -rf x"));
        panel().Paste();
        // The lone line feed is dropped and nothing after the CR LF reaches the box.
        QCOMPARE(panel().Text(), QStringLiteral("echo ab"));
        panel().Cut();
        QVERIFY(log().contains(QStringLiteral("BEEP\t")));
        QCOMPARE(panel().Text(), QStringLiteral("echo ab"));
        // The spy proves Ctrl+Z is handled by the line edit and not by the window's FileUndo
        // action.
        QSignalSpy undo(action("FileUndo"), &QAction::triggered);
        QTest::keyClicks(edit(), QStringLiteral("cd"));
        QCOMPARE(panel().Text(), QStringLiteral("echo abcd"));
        QTest::keyClick(edit(), Qt::Key_Z, Qt::ControlModifier);
        // The typing is undone, with the paste when the line edit counts both as one step.
        QVERIFY2(panel().Text() == u"echo ab" || panel().Text().isEmpty(),
                 qPrintable(panel().Text()));
        QCOMPARE(undo.count(), 0);
    }

    // A batch file that cannot be written is reported, and one changed underneath is
    // left as it is.
    void batchFileFailures() {
        start(QStringLiteral("C:\\Ordner"));
        enter(QStringLiteral("echo 1"));
        const QByteArray batch = platform::tempDirectory() + "/NVWPTMP.CMD";
        QTRY_VERIFY(QFile::exists(QFile::decodeName(terminal + ".out")));
        // Replacing the batch file with a new file of other content makes it one the window did
        // not write.
        QVERIFY(::unlink(batch.constData()) == 0);
        QFile other(QFile::decodeName(batch));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("fremd\n");
        other.close();
        QFile::remove(QFile::decodeName(terminal + ".out"));
        enter(QStringLiteral("echo 2"));
        // The second run is reported as an error naming the batch file.
        QVERIFY2(log().contains(QStringLiteral(
                     "Fehler beim Ausführen von: echo 2\\nDie Stapeldatei NVWPTMP.CMD")),
                 qPrintable(log()));
        QFile file(QFile::decodeName(batch));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The foreign file keeps its content.
        QCOMPARE(file.readAll(), QByteArray("fremd\n"));
        // Nothing is launched.
        QVERIFY(!QFile::exists(QFile::decodeName(terminal + ".out")));
        // The command is recorded anyway.
        QCOMPARE(panel().History().value(0), QStringLiteral("echo 2"));
        window.reset();
        // The foreign file survives closing the window.
        QVERIFY(QFile::exists(QFile::decodeName(batch)));
    }

    // Ten of fifteen entries are saved, newest first, and come back at the next start; the
    // batch file is gone after the window.
    void historyPersisted() {
        start(QStringLiteral("C:\\Ordner"));
        QStringList entries;
        for (int i = 15; i >= 1; --i)
            entries << QStringLiteral("cmd %1").arg(i);
        panel().SetHistory(entries);
        enter(QStringLiteral("echo letzt"));
        const QByteArray batch = window->DosCommands()->BatchFile();
        QVERIFY(QFile::exists(QFile::decodeName(batch)));
        window.reset();
        QVERIFY(!QFile::exists(QFile::decodeName(batch)));
        // Of 16 entries only 10 are stored: the new command and the newest nine of the preset
        // list.
        QCOMPARE(Options().CommandLines, (QStringList{"echo letzt"} + entries.mid(0, 9)));
        // Options are reset to defaults, so the history seen after the next start can only come
        // from what was saved.
        Options() = TOptions();
        start(QStringLiteral("C:\\Ordner"));
        QCOMPARE(panel().History(), (QStringList{"echo letzt"} + entries.mid(0, 9)));
    }
};

// Widgets, the clipboard and drag events need a full GUI application.
QTEST_MAIN(TestDosCommands)
#include "tst_doscommands.moc"
