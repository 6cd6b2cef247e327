/*
 * Drives the file manager's main window through its start, open-with, properties, run-dialog,
 * new-file and context-menu commands, and checks the results in the fixture's automation log. In
 * that log each process start is a RUN line and each message box is a MSG line with its title, its
 * buttons, a number and its text. Each test gets a fresh DriveFixture from init, which maps drive
 * C to a temporary folder c and points PATH and the opener variable at recorder scripts. The test
 * then opens a window on a Windows-style path with start(). Modal dialogs are answered through
 * onDialog, which has to be armed before the action that opens them, and cleanup puts back the
 * environment variables that init and the tests change.
 */
#include "filelist/TDirView.h"
#include "filelist/ui/TOxListView.h"
#include "fileops/ui/TOpenWithDialog.h"
#include "fileops/ui/TOxRunDialog.h"
#include "fileops/ui/TPropertiesDialog.h"
#include "platform/FileAttributes.h"
#include "platform/Launcher.h"
#include "platform/NameMapping.h"
#include "shell/TActionRegistry.h"
#include "shell/TNVWMain.h"
#include "shell/TShellCommands.h"
#include "shell/TShellContextMenu.h"
#include "support/DriveFixture.h"
#include "support/MainWindowSession.h"
#include "tree/TDriveTreeModel.h"
#include "tree/ui/TDriveView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

// Starting and opening files from the lists, open-with, properties and the run dialog, on a
// drive map of temporary folders. Only the fixture's own folder is on PATH and the desktop's
// opener is a recorder script, so nothing of the machine ever starts; the automation log
// shows every start as a RUN line.
class TestShellCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<DriveFixture> fx;
    // Created anew by start in each test; cleanup destroys it first, before the session ends and
    // the fixture is removed.
    std::unique_ptr<TNVWMain> window;
    // PATH as init found it; cleanup always sets it back, even when it was empty.
    QByteArray savedPath;
    // Like savedHome and savedDataHome, an empty saved value makes cleanup unset the variable
    // instead of setting it to an empty string.
    QByteArray savedLanguage;
    QByteArray savedHome;
    QByteArray savedDataHome;
    // Host path of the recorder that init installs as the desktop opener; the expected RUN line
    // for every document begins with it.
    QByteArray opener;

    // The whole log so far, so each comparison covers every start and message since the window
    // opened, and any extra line fails the test.
    QString log() const { return automationLog(*fx); }
    QAction* action(const char* name) const {
        // Looks the action up by object name in the window's registry, the same names the context
        // menus use as item names.
        return window->Actions()->Action(QString::fromLatin1(name));
    }
    // Opens the window on a drive path, waits until it is active and the left list has finished
    // loading, then focuses that list so that key clicks and actions act on it.
    void start(const QString& folder) {
        window = startMainWindow(*fx, {folder});
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_VERIFY(!window->LV1->Loading());
        window->FocusList(window->LV1);
    }
    // Sets the Unix mode explicitly after creating the file, because several tests depend on
    // whether the exec bit is set; the default 0644 gives a plain, non-executable file.
    void writeFile(const QString& relative, const QByteArray& content, mode_t mode = 0644) {
        fx->makeFile(relative, content);
        QVERIFY(::chmod(fx->hostPath(relative).constData(), mode) == 0);
    }
    // A script in the fixture that records its arguments, one "[arg]" per line, into
    // <path>.out; harmless to start.
    QByteArray makeRecorder(const QString& relative) {
        // The recorder writes its output next to itself, e.g. bin/opener writes bin/opener.out.
        const QByteArray out = fx->hostPath(relative) + ".out";
        // The script writes its working folder as the first line and then one bracketed line per
        // argument; runDialog reads both back. The output path is shell-quoted so the shell sees
        // it as one word whatever characters it holds.
        writeFile(relative,
                  "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > " +
                      platform::shellQuote(out) + '\n',
                  0755);
        // The host path in bytes, used as argv[0] of the RUN line expected when this script is
        // started.
        return fx->hostPath(relative);
    }
    // Replaces the left list's selection with exactly the named rows and moves the current index
    // to focused without changing the selection. Each name must be listed. UpdateActions then
    // brings the enabled states in line with the new selection before a test checks or triggers an
    // action.
    void selectOnly(const QStringList& names, const QString& focused) {
        TOxListView* view = window->LV1View;
        view->selectionModel()->clearSelection();
        for (const QString& name : names) {
            const int row = window->LV1->IndexOf(name);
            QVERIFY2(row >= 0, qPrintable(name));
            view->selectionModel()->select(view->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        view->selectionModel()->setCurrentIndex(
            view->model()->index(window->LV1->IndexOf(focused), 0), QItemSelectionModel::NoUpdate);
        window->UpdateActions();
    }
    // Builds the log line for one start: "RUN", then each argument after a tab, with a line feed
    // in an argument written as \n so a name containing one stays on a single line. For example,
    // {opener, "/x/a.txt"} gives "RUN\t<opener>\t/x/a.txt\n".
    static QString runLine(const QList<QByteArray>& argv) {
        QString line = QStringLiteral("RUN");
        for (const QByteArray& arg : argv)
            line += u'\t' + QString::fromUtf8(arg).replace(u'\n', QStringLiteral("\\n"));
        return line + u'\n';
    }
    // Runs handle on the modal dialog of type T once it is open, then closes it with accept
    // or reject.
    template <typename T> void onDialog(std::function<void(T*)> handle, bool accept = true) {
        // A zero timer queues the handler, so it runs inside the modal event loop of the action
        // the caller triggers next. If the dialog is still visible after accept, for instance
        // because it refused to close, reject closes it so the test does not hang.
        QTimer::singleShot(0, window.get(), [handle, accept] {
            // Polls until the active modal widget is a T, because the timer may fire before the
            // dialog has been shown.
            QTRY_VERIFY(qobject_cast<T*>(QApplication::activeModalWidget()));
            auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            handle(dialog);
            if (accept)
                dialog->accept();
            if (dialog->isVisible())
                dialog->reject();
        });
    }

    // Desktop files only from the fixture's xdg/home and xdg/sys; the file types still come
    // from the system's type database, read only.
    void useOwnDesktopFiles() {
        // XDG_DATA_HOME becomes xdg/home and XDG_DATA_DIRS xdg/sys, so only desktop files a test
        // writes under those applications folders are found.
        const QString data = fx->path(QStringLiteral("xdg"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(data + QStringLiteral("/home")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(data + QStringLiteral("/sys")));
        QDir().mkpath(data + QStringLiteral("/sys"));
        // The link makes the system's type database appear under the single data dir, so files
        // still get their types.
        QFile::link(QStringLiteral("/usr/share/mime"), data + QStringLiteral("/sys/mime"));
    }
    // Lists the object names of the menu's items in order, with "-" for each separator, so a whole
    // menu layout can be compared as one list.
    static QStringList itemNames(QMenu* menu) {
        QStringList names;
        for (QAction* item : menu->actions())
            names << (item->isSeparator() ? QStringLiteral("-") : item->objectName());
        return names;
    }
    // Visible captions in order, for menus whose items are matched by text rather than object
    // name.
    static QStringList itemTexts(QMenu* menu) {
        QStringList texts;
        for (QAction* item : menu->actions())
            texts << item->text();
        return texts;
    }

private slots:
    // Saves each variable before changing it. LC_ALL=de_DE makes every expected message and number
    // format German unless a test sets another language.
    void init() {
        savedLanguage = qgetenv("LC_ALL");
        savedHome = qgetenv("HOME");
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("LC_ALL", "de_DE.UTF-8");
        // A drive map with one fixed drive C on the fixture folder c, so "C:\Ordner" is c/Ordner
        // on the host.
        fx = std::make_unique<DriveFixture>("[C]\nPath=c\nType=fixed\n");
        QDir().mkpath(fx->path(QStringLiteral("bin")));
        QDir().mkpath(fx->path(QStringLiteral("c/Ordner")));
        savedPath = qgetenv("PATH");
        // PATH holds only the fixture's bin, so a bare program name such as nichtda or bilder
        // resolves only to a script a test has put there.
        qputenv("PATH", fx->hostPath(QStringLiteral("bin")));
        opener = makeRecorder(QStringLiteral("bin/opener"));
        // Documents are opened through this variable's program, so every document start runs the
        // recorder and appears as a RUN line beginning with the opener's path.
        qputenv("NORVANE_OPENER", opener);
        prepareSession(*fx);
    }
    void cleanup() {
        // The window goes before the session ends and before the fixture, whose folders it still
        // shows, is deleted.
        window.reset();
        endSession();
        qunsetenv("NORVANE_OPENER");
        qunsetenv("NORVANE_ANSWERS");
        qunsetenv("COMSPEC");
        qunsetenv("XDG_DATA_DIRS");
        qputenv("PATH", savedPath);
        // LC_ALL, HOME and XDG_DATA_HOME are unset when they were empty or missing before init,
        // and set back to their old values otherwise.
        for (const auto& [name, value] :
             {std::pair{"LC_ALL", savedLanguage}, std::pair{"HOME", savedHome},
              std::pair{"XDG_DATA_HOME", savedDataHome}}) {
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        fx.reset();
    }

    // A file runs only when its content and its name say it is a program; everything else,
    // a "Rechnung.pdf" with exec bit and ELF header included, goes to the opener, its name
    // one argument whatever it holds.
    void launcherRule_data() {
        // Each row gives a file name, its content, its Unix mode and whether it is expected to run
        // directly rather than go to the opener.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("runs");
        const QByteArray script = "#!/bin/sh\nexit 0\n";
        // A shebang script with 0755 and no extension, and below the same script as start.sh, both
        // run directly.
        QTest::newRow("program") << "werkzeug" << script << 0755 << true;
        QTest::newRow("shell script") << "start.sh" << script << 0755 << true;
        QTest::newRow("document with exec bit and ELF header") << "Rechnung.pdf"
                                                               << QByteArray("\x7f"
                                                                             "ELF\x02\x01\x01")
                                                               << 0755 << false;
        // The same script with mode 0644 is not executable, so it goes to the opener like a
        // document.
        QTest::newRow("script without exec bit") << "werkzeug2" << script << 0644 << false;
        QTest::newRow("text") << "notiz.txt" << QByteArray("hallo") << 0644 << false;
        // The rows from here on are empty 0644 files whose names hold blanks, shell
        // metacharacters, non-ASCII characters, a byte order mark or a line feed. Each must reach
        // the opener as one unchanged argument.
        QTest::newRow("blanks and semicolon") << "a b;c.txt" << QByteArray() << 0644 << false;
        // If this name passed through a shell, $(touch x) would create c/Ordner/x, which
        // launcherRule checks does not exist.
        QTest::newRow("dollar and quotes")
            << "$(touch x)'\"`y`.txt" << QByteArray() << 0644 << false;
        QTest::newRow("brackets") << "Bild[12].jpg" << QByteArray() << 0644 << false;
        QTest::newRow("emoji") << "\U0001F600.txt" << QByteArray() << 0644 << false;
        QTest::newRow("BOM") << "\uFEFFbom.txt" << QByteArray() << 0644 << false;
        QTest::newRow("line feed") << "Zeile\nzwei.txt" << QByteArray() << 0644 << false;
    }
    void launcherRule() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QFETCH(bool, runs);
        // Writes the row's file into c/Ordner with its mode before the window opens, so the first
        // listing contains it.
        writeFile(QStringLiteral("c/Ordner/") + name, content, mode_t(mode));
        start(QStringLiteral("C:\\Ordner"));
        // The list shows what a Windows name cannot hold in its mapped form.
        const QString listed = platform::hostNameToWindows(QFile::encodeName(name));
        selectOnly({listed}, listed);
        QVERIFY(action("OpenFile")->isEnabled());
        action("OpenFile")->trigger();
        const QByteArray host = fx->hostPath(QStringLiteral("c/Ordner/") + name);
        // A program is started with its own host path as argv[0]; anything else becomes opener
        // followed by the host path.
        QCOMPARE(log(), runs ? runLine({host}) : runLine({opener, host}));
        // Confirms that no part of the name, such as $(touch x), was run by a shell.
        QVERIFY(!QFile::exists(fx->path(QStringLiteral("c/Ordner/x"))));
    }

    // Enter on one of three selected files asks once and starts all three, the focused one's
    // predecessors too. Cancel starts none.
    void severalFiles_data() {
        // The scripted reply to the confirmation box.
        QTest::addColumn<QString>("answer");
        QTest::newRow("OK") << "OK";
        QTest::newRow("Cancel") << "Cancel";
    }
    void severalFiles() {
        QFETCH(QString, answer);
        // Writes the reply to the file named by NORVANE_ANSWERS, so the confirmation box gets OK
        // or Cancel without user input.
        fx->makeFile(QStringLiteral("answers"), answer.toUtf8() + '\n');
        qputenv("NORVANE_ANSWERS", fx->hostPath(QStringLiteral("answers")));
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            fx->makeFile(QStringLiteral("c/Ordner/") + QLatin1String(name));
        start(QStringLiteral("C:\\Ordner"));
        // c.txt is focused last, so a.txt and b.txt come before it and must still be started.
        selectOnly({"a.txt", "b.txt", "c.txt"}, QStringLiteral("c.txt"));
        QTest::keyClick(window->LV1View, Qt::Key_Return);
        // The question carries the count 3; with OK it is followed by one RUN per file in list
        // order a, b, c, and with Cancel by nothing.
        QString expected = QStringLiteral("MSG\tConfirmation\tOK,Cancel\t0\tMöchten Sie "
                                          "tatsächlich 3 Dateien gleichzeitig ausführen?\n");
        if (answer == QLatin1String("OK")) {
            for (const char* name : {"a.txt", "b.txt", "c.txt"})
                expected += runLine(
                    {opener, fx->hostPath(QStringLiteral("c/Ordner/") + QLatin1String(name))});
        }
        QCOMPARE(log(), expected);
        // Starting files must not move the list to another folder.
        QCOMPARE(window->LV1->Path(), QStringLiteral("C:\\Ordner"));
    }

    // Shortcuts: to a folder the lists go there; a dangling one does nothing; to a file the
    // target opens; a desktop application is handed to the opener as a document, never run.
    void shortcuts() {
        // Host path of drive C, used to build absolute link targets and expected RUN arguments.
        const QByteArray c = fx->hostPath(QStringLiteral("c"));
        fx->makeFile(QStringLiteral("c/Ordner/Ziel.txt"));
        // Ordner.lnk is an absolute link to a folder, weg.lnk points to nothing, and Text.lnk is a
        // relative link to a file.
        QVERIFY(::symlink(c + "/Ordner", c + "/Ordner.lnk") == 0);
        QVERIFY(::symlink(c + "/weg", c + "/weg.lnk") == 0);
        QVERIFY(::symlink("Ordner/Ziel.txt", c + "/Text.lnk") == 0);
        fx->makeFile(QStringLiteral("c/Doku.desktop"),
                     "[Desktop Entry]\nType=Link\nURL=file://" + c + "/Ordner/Ziel.txt\n");
        // If this application entry were run, its Exec would create c/ran, which the test checks
        // is absent.
        fx->makeFile(QStringLiteral("c/App.desktop"),
                     "[Desktop Entry]\nType=Application\nExec=/bin/touch " + c + "/ran\n");
        fx->makeFile(QStringLiteral("c/Ordner.desktop"),
                     "[Desktop Entry]\nType=Link\nURL=file://" + c + "/Ordner\n");
        start(QStringLiteral("C:\\"));
        // Selects the item and emits the list view's execute signal for its row directly, without
        // a key click.
        const auto exec = [&](const char* name) {
            const QString item = QString::fromLatin1(name);
            selectOnly({item}, item);
            emit window->LV1View->OnExecFile(window->LV1->IndexOf(item));
        };
        exec("weg.lnk");
        QCOMPARE(log(), QString());
        // The relative link is resolved, so the opener receives the target's host path, not the
        // link's.
        exec("Text.lnk");
        QCOMPARE(log(), runLine({opener, c + "/Ordner/Ziel.txt"}));
        exec("Doku.desktop");
        exec("App.desktop");
        // Doku.desktop's URL opens the same target, so that line appears twice; App.desktop itself
        // is handed to the opener as a document.
        QCOMPARE(log(), runLine({opener, c + "/Ordner/Ziel.txt"}).repeated(2) +
                            runLine({opener, c + "/App.desktop"}));
        QVERIFY(!QFile::exists(fx->path(QStringLiteral("c/ran"))));

        exec("Ordner.lnk");
        // Following a folder link changes both the list and the tree to the target folder.
        QTRY_COMPARE(window->LV1->Path(), QStringLiteral("C:\\Ordner"));
        QCOMPARE(window->TreeView1->Directory(), QStringLiteral("C:\\Ordner"));
        window->TreeView1->SetDirectory(QStringLiteral("C:\\"));
        QTRY_VERIFY(window->LV1->Path() == QStringLiteral("C:\\") && !window->LV1->Loading());
        exec("Ordner.desktop");
        QTRY_COMPARE(window->LV1->Path(), QStringLiteral("C:\\Ordner"));
        // Entering folders adds no RUN lines, so the count is still the three from the file
        // shortcuts.
        QCOMPARE(log().count(QStringLiteral("RUN")), 3);
    }

    // A file no application takes: the start fails and says which file, in the user's
    // language.
    void failedStartIsReported_data() {
        // Each row sets a locale and the message prefix expected in that language.
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("German") << QByteArray("de_DE.UTF-8") << "Fehler Öffnen der Datei: ";
        QTest::newRow("English") << QByteArray("en_GB.UTF-8") << "Can't open file: ";
        QTest::newRow("French") << QByteArray("fr_FR.UTF-8") << "Ne peux ouvrir le fichier: ";
    }
    void failedStartIsReported() {
        QFETCH(QByteArray, language);
        QFETCH(QString, prefix);
        qputenv("LC_ALL", language);
        // The opener points to a missing bin/fehlt, so opening any document fails.
        qputenv("NORVANE_OPENER", fx->hostPath(QStringLiteral("bin/fehlt")));
        fx->makeFile(QStringLiteral("c/Ordner/notiz.txt"));
        start(QStringLiteral("C:\\Ordner"));
        selectOnly({"notiz.txt"}, QStringLiteral("notiz.txt"));
        QTest::keyClick(window->LV1View, Qt::Key_Return);
        // The message shows the file's Windows path after the translated prefix, not the host
        // path.
        QCOMPARE(log(), QStringLiteral("MSG\tError\tOK\t0\t%1C:\\Ordner\\notiz.txt\n").arg(prefix));
    }

    // Open-with lists the applications for the file's type from the desktop files and starts
    // the chosen one with the file as one argument.
    void openWith() {
        useOwnDesktopFiles();
        const QByteArray viewer = makeRecorder(QStringLiteral("bin/viewer"));
        // Exec quotes the recorder's path, puts %f inside --open= and adds %i. The expected line
        // shows %f replaced by the host path within the same argument, and %i adding no argument.
        fx->makeFile(QStringLiteral("xdg/sys/applications/viewer.desktop"),
                     "[Desktop Entry]\nType=Application\nName=Betrachter\nExec=\"" + viewer +
                         "\" --open=%f %i\nMimeType=text/plain;\n");
        // This entry handles only image/png, so it must not be offered for a .txt file.
        fx->makeFile(QStringLiteral("xdg/sys/applications/bilder.desktop"),
                     "[Desktop Entry]\nType=Application\nName=Bilder\nExec=bilder %f\n"
                     "MimeType=image/png;\n");
        // The blank, semicolon and dollar sign must stay inside the one --open= argument.
        fx->makeFile(QStringLiteral("c/Ordner/a b;$c.txt"), "Text");
        start(QStringLiteral("C:\\Ordner"));
        selectOnly({"a b;$c.txt"}, QStringLiteral("a b;$c.txt"));
        QStringList offered;
        onDialog<TOpenWithDialog>([&](TOpenWithDialog* dialog) {
            for (const TDesktopApplication& app : dialog->Applications())
                offered << app.Name;
        });
        action("FileOpenWith")->trigger();
        // Only the text/plain application is offered.
        QCOMPARE(offered, QStringList{"Betrachter"});
        QCOMPARE(log(), runLine({viewer,
                                 "--open=" + fx->hostPath(QStringLiteral("c/Ordner/a b;$c.txt"))}));
    }

    // The properties show the item and change its attributes; an item replaced meanwhile is
    // left alone and reported.
    void properties_data() {
        // Whether the file is replaced while the dialog is open.
        QTest::addColumn<bool>("replaced");
        QTest::newRow("unchanged") << false;
        QTest::newRow("replaced underneath") << true;
    }
    void properties() {
        QFETCH(bool, replaced);
        // 1536 bytes appear in German format as 1536/1024 = 1.5, so "1,50 KB (1.536 Bytes)".
        fx->makeFile(QStringLiteral("c/Ordner/Bericht.txt"), QByteArray(1536, 'x'));
        const QByteArray host = fx->hostPath(QStringLiteral("c/Ordner/Bericht.txt"));
        start(QStringLiteral("C:\\Ordner"));
        selectOnly({"Bericht.txt"}, QStringLiteral("Bericht.txt"));
        QStringList fields;
        onDialog<TPropertiesDialog>([&](TPropertiesDialog* dialog) {
            // The size is computed asynchronously, so the fields are read only once SizeDone
            // reports it.
            QTRY_VERIFY(dialog->SizeDone());
            for (const char* field : {"Name", "Place", "Size", "Contents"})
                fields << dialog->FieldText(QString::fromLatin1(field));
            // Checks read-only before accept, so the attribute is written when the dialog closes.
            dialog->findChild<QCheckBox*>(QStringLiteral("ReadOnly"))->setChecked(true);
            if (replaced) {
                // Deletes and recreates the file while the dialog is open, so the path now names a
                // different file from the one shown.
                QVERIFY(QFile::remove(QFile::decodeName(host)));
                fx->makeFile(QStringLiteral("c/Ordner/Bericht.txt"), "neu");
            }
        });
        action("Eigenschaften")->trigger();
        QCOMPARE(fields, (QStringList{"Bericht.txt", "C:\\Ordner", "1,50 KB (1.536 Bytes)",
                                      "1 Dateien, 0 Ordner"}));
        // Read-only must be set only when the file is unchanged; the replaced file keeps its
        // attributes.
        const bool readOnly = platform::fileAttributes(host) & platform::FileAttributeReadOnly;
        QCOMPARE(readOnly, !replaced);
        QCOMPARE(log(), replaced ? QStringLiteral("MSG\tError\tOK\t0\t\"C:\\Ordner\\Bericht.txt\" "
                                                  "wurde inzwischen verändert oder entfernt; die "
                                                  "Attribute bleiben, wie sie sind.\n")
                                 : QString());
    }

    // Nothing selected: the list's folder, with what lies below it counted but no link
    // followed.
    void propertiesOfTheFolder() {
        // Ordner holds x/y.txt, a link to c/gross.bin, and x/schleife, a link to c that would loop
        // if followed.
        fx->makeFile(QStringLiteral("c/Ordner/x/y.txt"), "12345");
        fx->makeFile(QStringLiteral("c/gross.bin"), QByteArray(4096, 'x'));
        QVERIFY(::symlink(fx->hostPath(QStringLiteral("c/gross.bin")),
                          fx->hostPath(QStringLiteral("c/Ordner/link"))) == 0);
        QVERIFY(::symlink(fx->hostPath(QStringLiteral("c")),
                          fx->hostPath(QStringLiteral("c/Ordner/x/schleife"))) == 0);
        start(QStringLiteral("C:\\Ordner"));
        // With no selection, the properties show the list's own folder.
        window->LV1View->selectionModel()->clearSelection();
        QStringList fields;
        onDialog<TPropertiesDialog>(
            [&](TPropertiesDialog* dialog) {
                QTRY_VERIFY(dialog->SizeDone());
                for (const char* field : {"Name", "Type", "Contents"})
                    fields << dialog->FieldText(QString::fromLatin1(field));
            },
            false);
        action("Eigenschaften")->trigger();
        QCOMPARE(fields[0], QStringLiteral("Ordner"));
        QCOMPARE(fields[1], QStringLiteral("Dateiordner"));
        // Not following links gives 3 files (y.txt, link and schleife, the links counted as files)
        // and 1 folder, x; the 4096 bytes of gross.bin are not included.
        QCOMPARE(fields[2], QStringLiteral("3 Dateien, 1 Ordner"));
    }

    // The run dialog runs the typed line through the command interpreter in the active
    // list's folder.
    void runDialog() {
        // The interpreter is a recorder named through COMSPEC, so the typed line is only logged
        // and written out, never interpreted.
        const QByteArray interpreter = makeRecorder(QStringLiteral("bin/interpreter"));
        qputenv("COMSPEC", interpreter);
        start(QStringLiteral("C:\\Ordner"));
        onDialog<TOxRunDialog>([&](TOxRunDialog* dialog) {
            // The dialog's folder comes from the active list.
            QCOMPARE(dialog->Directory(), QStringLiteral("C:\\Ordner"));
            dialog->findChild<QComboBox*>(QStringLiteral("CommandLine"))
                ->setEditText(QStringLiteral("echo 'a b' > x"));
        });
        action("ExecuteDialog")->trigger();
        // The typed line is passed after -c as one argument, quotes and redirect included.
        QCOMPARE(log(), runLine({interpreter, "-c", "echo 'a b' > x"}));
        QFile out(QFile::decodeName(interpreter + ".out"));
        // The output appears only after the started script has run, so the check polls.
        QTRY_VERIFY(out.exists() && out.size() > 0);
        QVERIFY(out.open(QIODevice::ReadOnly));
        // The first line shows that the script ran in c/Ordner; "> x" arrived as text and did not
        // redirect anything.
        QCOMPARE(out.readAll(),
                 fx->hostPath(QStringLiteral("c/Ordner")) + "\n[-c]\n[echo 'a b' > x]\n");
    }

    // The run dialog's options: the last line run comes back as the default (not with
    // rdNoDefault); rdNoBrowse and rdNoLabel hide the button and the text; rdCalcDirectory
    // runs a program named with its folder in that folder.
    void runDialogOptions() {
        // A program whose folder and name both contain blanks, to test quoting under
        // rdCalcDirectory.
        fx->makeFile(QStringLiteral("c/Ordner/Sub dir/my tool.sh"), "#!/bin/sh\n");
        start(QStringLiteral("C:\\Ordner"));
        QString ranIn;
        // Runs a dialog that is not attached to the window. The callback starts nothing and only
        // records the folder the run would use. The function returns the line the dialog showed
        // before the new text was typed.
        const auto run = [&](const QString& line, TRunDialogOptions options) {
            TOxRunDialog dialog;
            dialog.SetDirectory(QStringLiteral("C:\\Ordner"));
            dialog.OnRunFile = [&](const QString&, const QString& directory) {
                ranIn = directory;
                return quint32(33);
            };
            // Options are applied before the combo's text is read, because rdNoDefault decides
            // whether the last line is shown.
            dialog.SetOptions(options);
            auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("CommandLine"));
            const QString shown = combo->currentText();
            combo->setEditText(line);
            dialog.accept();
            return shown;
        };
        run(QStringLiteral("first"), {});
        QCOMPARE(run(QStringLiteral("second"), {}), QStringLiteral("first"));
        QCOMPARE(run(QStringLiteral("first"), rdNoDefault), QString());
        // The most recent line comes first in the history.
        QCOMPARE(TOxRunDialog::History().mid(0, 2), (QStringList{"first", "second"}));

        const QString tool = QStringLiteral("\"C:\\Ordner\\Sub dir\\my tool.sh\" -x");
        // The rdNoDefault run above used the dialog's own folder.
        QCOMPARE(ranIn, QStringLiteral("C:\\Ordner"));
        // With rdCalcDirectory, the quoted program path gives the program's folder; without it,
        // and for a program that does not exist, the dialog's folder is used.
        run(tool, rdCalcDirectory);
        QCOMPARE(ranIn, QStringLiteral("C:\\Ordner\\Sub dir"));
        run(tool, {});
        QCOMPARE(ranIn, QStringLiteral("C:\\Ordner"));
        run(QStringLiteral("C:\\Ordner\\fehlt.sh"), rdCalcDirectory);
        QCOMPARE(ranIn, QStringLiteral("C:\\Ordner"));

        TOxRunDialog dialog;
        // The dialog is shown so that isVisible reflects the options applied below.
        dialog.show();
        auto* browse = dialog.findChild<QPushButton*>(QStringLiteral("Browse"));
        QVERIFY(browse && browse->isVisible());
        dialog.SetOptions(rdNoBrowse | rdNoLabel);
        QVERIFY(!browse->isVisible());
        const QList<QLabel*> labels = dialog.findChildren<QLabel*>();
        // The German prompt label starts with "Geben"; it must not be visible once rdNoLabel is
        // set.
        QVERIFY(std::none_of(labels.begin(), labels.end(), [](QLabel* label) {
            return label->isVisible() && label->text().startsWith(QStringLiteral("Geben"));
        }));
    }

    // "Neu" offers the built-in text document and the user's templates; a second text
    // document is numbered; the new file's name opens for editing; a template's content is
    // copied.
    void newFromTypes() {
        // HOME points to the fixture, so the templates come from home/Templates and the machine's
        // own templates are not used.
        qputenv("HOME", fx->hostPath(QStringLiteral("home")));
        fx->makeFile(QStringLiteral("home/Templates/Brief.odt"), "Vorlage");
        start(QStringLiteral("C:\\Ordner"));
        auto* commands = window->findChild<TShellCommands*>();
        QMenu menu;
        commands->FillNewMenu(&menu);
        QStringList captions;
        for (QAction* item : menu.actions())
            captions << item->text();
        // A template appears under its name without the extension, and here it is listed before
        // the built-in text document.
        QCOMPARE(captions, (QStringList{"Brief", "Textdokument"}));
        // Each type with an icon (the theme's for its type, else a plain document).
        for (QAction* item : menu.actions())
            QVERIFY2(!item->icon().isNull(), qPrintable(item->text()));
        // The first trigger creates "Neu Textdokument.txt"; because that name now exists, the
        // second gets the number (1).
        for (const char* expected : {"Neu Textdokument.txt", "Neu Textdokument(1).txt"}) {
            menu.actions().at(1)->trigger();
            QVERIFY(QFile::exists(fx->path(QStringLiteral("c/Ordner/") + QLatin1String(expected))));
            QTRY_VERIFY(window->LV1View->IsEditing());
            QCOMPARE(window->LV1->Item(window->LV1->FocusedIndex()).Name, QLatin1String(expected));
            // Escape cancels the rename, so the file keeps its new name and the next round starts
            // with no edit open.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_VERIFY(!window->LV1View->IsEditing());
        }
        // Creating from the template gives "Neu Brief.odt" with the template's bytes.
        menu.actions().at(0)->trigger();
        QFile made(fx->path(QStringLiteral("c/Ordner/Neu Brief.odt")));
        QVERIFY(made.open(QIODevice::ReadOnly));
        QCOMPARE(made.readAll(), QByteArray("Vorlage"));
        QCOMPARE(log(), QString());
    }

    // The list's menu: the verbs the window has, rename for one editable item, and the
    // verbs run the window's commands; the folder's menu offers the new-file types.
    void listContextMenu() {
        fx->makeFile(QStringLiteral("c/Ordner/a.txt"));
        start(QStringLiteral("C:\\Ordner"));
        selectOnly({"a.txt"}, QStringLiteral("a.txt"));
        auto* menus = window->findChild<TShellContextMenu*>();
        // Called with true while a file is selected; called below with false and no selection, it
        // gives the folder's menu.
        std::unique_ptr<QMenu> menu = menus->ListMenu(window->LV1, true);
        QVERIFY(menu);
        QCOMPARE(itemNames(menu.get()),
                 (QStringList{"OpenFile", "FileOpenWith", "-", "ClipBoardCut", "ClipBoardCopy", "-",
                              "CreateShortCut", "DeleteObject", "EditObject", "-", "Eigenschaften",
                              "-", "ViewFile"}));
        // The menu's items trigger the window's commands, so OpenFile logs the opener start just
        // as the action would.
        menu->findChild<QAction*>(QStringLiteral("OpenFile"))->trigger();
        QCOMPARE(log(), runLine({opener, fx->hostPath(QStringLiteral("c/Ordner/a.txt"))}));
        // With one editable item selected, rename starts an inline edit in the list.
        menu->findChild<QAction*>(QStringLiteral("EditObject"))->trigger();
        QTRY_VERIFY(window->LV1View->IsEditing());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!window->LV1View->IsEditing());

        window->LV1View->selectionModel()->clearSelection();
        std::unique_ptr<QMenu> folder = menus->ListMenu(window->LV1, false);
        // The folder menu's new-file submenu is found by its object name.
        auto* newMenu = folder->findChild<QMenu*>(QStringLiteral("LVPopupNeu"));
        QVERIFY(newMenu);
        QVERIFY(itemTexts(newMenu).contains(QStringLiteral("Textdokument")));
    }

    // The tree's menu for the node under it: rename starts the tree's own edit; the
    // program's "Aktualisieren" comes last.
    void treeContextMenu() {
        QDir().mkpath(fx->path(QStringLiteral("c/Ordner/Unter")));
        start(QStringLiteral("C:\\Ordner"));
        auto* menus = window->findChild<TShellContextMenu*>();
        // The node is already loaded because the tree shows the folder the window was opened on.
        TTreeNode* node = window->TreeView1->Model()->FindLoadedNode(QStringLiteral("C:\\Ordner"));
        QVERIFY(node);
        std::unique_ptr<QMenu> menu = menus->TreeMenu(node);
        QCOMPARE(itemNames(menu.get()), (QStringList{"OpenFile", "EditObject", "-", "Eigenschaften",
                                                     "-", "Aktualisieren"}));
        menu->findChild<QAction*>(QStringLiteral("EditObject"))->trigger();
        // Rename from the tree menu edits the node in the tree, not in the list.
        QTRY_VERIFY(window->TreeView1->IsEditing());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!window->TreeView1->IsEditing());
        QCOMPARE(log(), QString());
    }

    // A run that cannot start is reported and the dialog stays open for another try.
    void runDialogFailure() {
        start(QStringLiteral("C:\\Ordner"));
        // Set only now: the window's start checks the interpreter exists.
        qputenv("COMSPEC", fx->hostPath(QStringLiteral("bin/fehlt")));
        bool stayedOpen = false;
        onDialog<TOxRunDialog>(
            [&](TOxRunDialog* dialog) {
                dialog->findChild<QComboBox*>(QStringLiteral("CommandLine"))
                    ->setEditText(QStringLiteral("ls"));
                // Accepting inside the handler runs the dialog's own start. On failure it stays
                // visible, and onDialog's reject then closes it.
                dialog->accept();
                stayedOpen = dialog->isVisible();
            },
            false);
        action("ExecuteDialog")->trigger();
        QVERIFY(stayedOpen);
        // The message has two lines; the log writes its line feed as \n.
        QCOMPARE(log(), QStringLiteral("MSG\tError\tOK\t0\tFehler beim Ausführen von: ls\\nDatei "
                                       "nicht gefunden.\n"));
    }

    // An application whose program is missing: the failure names it and says why.
    void openWithFailure() {
        useOwnDesktopFiles();
        // nichtda does not exist in the fixture's bin, which is all that PATH holds, so starting
        // this application fails.
        fx->makeFile(QStringLiteral("xdg/home/applications/weg.desktop"),
                     "[Desktop Entry]\nType=Application\nName=Weg\nExec=nichtda %U\n"
                     "MimeType=text/plain;\n");
        fx->makeFile(QStringLiteral("c/Ordner/a.txt"), "Text");
        start(QStringLiteral("C:\\Ordner"));
        selectOnly({"a.txt"}, QStringLiteral("a.txt"));
        // Accepts the dialog without changing anything.
        onDialog<TOpenWithDialog>([](TOpenWithDialog*) {});
        action("FileOpenWith")->trigger();
        QCOMPARE(log(), QStringLiteral("MSG\tError\tOK\t0\tFehler beim Ausführen der Datei "
                                       "\"nichtda\" aufgetreten.\\nDatei nicht gefunden.\n"));
    }

    // Several items: a box that differs among them is partly checked and, left so, changes
    // nothing; a box set for all sets it for each.
    void propertiesOfSeveral() {
        fx->makeFile(QStringLiteral("c/Ordner/a.txt"), "a");
        fx->makeFile(QStringLiteral("c/Ordner/b.txt"), "bb");
        const QByteArray a = fx->hostPath(QStringLiteral("c/Ordner/a.txt"));
        const QByteArray b = fx->hostPath(QStringLiteral("c/Ordner/b.txt"));
        // a.txt is read-only and b.txt is writable, so the read-only box differs between the two
        // items.
        QVERIFY(::chmod(a.constData(), 0444) == 0);
        start(QStringLiteral("C:\\Ordner"));
        selectOnly({"a.txt", "b.txt"}, QStringLiteral("b.txt"));
        QStringList fields;
        Qt::CheckState readOnly = Qt::Unchecked;
        onDialog<TPropertiesDialog>([&](TPropertiesDialog* dialog) {
            QTRY_VERIFY(dialog->SizeDone());
            fields << dialog->FieldText(QStringLiteral("Name"))
                   << dialog->FieldText(QStringLiteral("Size"));
            readOnly = dialog->findChild<QCheckBox*>(QStringLiteral("ReadOnly"))->checkState();
            dialog->findChild<QCheckBox*>(QStringLiteral("Archive"))->setChecked(false);
        });
        action("Eigenschaften")->trigger();
        // Name gives the count of items, and Size the total 1 + 2 = 3 bytes.
        QCOMPARE(fields, (QStringList{"2 Dateien, 0 Ordner", "3 Bytes"}));
        QCOMPARE(readOnly, Qt::PartiallyChecked);
        // Leaving the partly checked box alone keeps each file's read-only state as it was.
        QVERIFY(platform::fileAttributes(a) & platform::FileAttributeReadOnly);
        QVERIFY(!(platform::fileAttributes(b) & platform::FileAttributeReadOnly));
        // Gives a.txt write permission again before cleanup.
        QVERIFY(::chmod(a.constData(), 0644) == 0);
        QCOMPARE(log(), QString());
    }

    // OpenFile on a folder enters it as Enter does; without a selection it is disabled.
    void openFileOnFolders() {
        QDir().mkpath(fx->path(QStringLiteral("c/Ordner/Unter")));
        start(QStringLiteral("C:\\Ordner"));
        selectOnly({"Unter"}, QStringLiteral("Unter"));
        action("OpenFile")->trigger();
        // Entering the folder moves both the list and the tree there.
        QTRY_COMPARE(window->LV1->Path(), QStringLiteral("C:\\Ordner\\Unter"));
        QCOMPARE(window->TreeView1->Directory(), QStringLiteral("C:\\Ordner\\Unter"));
        QTRY_VERIFY(!window->LV1->Loading());
        window->LV1View->selectionModel()->clearSelection();
        window->UpdateActions();
        // With no selection, both OpenFile and FileOpenWith are disabled.
        QVERIFY(!action("OpenFile")->isEnabled());
        QVERIFY(!action("FileOpenWith")->isEnabled());
        QCOMPARE(log(), QString());
    }

    // An item of the recycle bin is never started: executing it shows its properties.
    void recycleBinItemShowsProperties() {
        // HOME and XDG_DATA_HOME both point into the fixture, so the recycle bin is c/home/Trash
        // with a file entry and its info record.
        qputenv("HOME", fx->hostPath(QStringLiteral("c/home")));
        qputenv("XDG_DATA_HOME", fx->hostPath(QStringLiteral("c/home")));
        writeFile(QStringLiteral("c/home/Trash/files/weg.sh"), "#!/bin/sh\nexit 0\n", 0755);
        fx->makeFile(QStringLiteral("c/home/Trash/info/weg.sh.trashinfo"),
                     "[Trash Info]\nPath=" + fx->hostPath(QStringLiteral("c/Ordner/weg.sh")) +
                         "\nDeletionDate=2024-05-01T10:00:00\n");
        start(QStringLiteral("C:\\Ordner"));
        // C:\RECYCLED opens the recycle bin view in the left list.
        window->LV1->SetPath(QStringLiteral("C:\\RECYCLED"));
        QTRY_VERIFY(window->LV1->IsRecycleBinView() && !window->LV1->Loading());
        int row = -1;
        // Searches by display name, because the bin's internal item name differs from the name
        // shown.
        for (int i = 0; i < window->LV1->Count(); ++i)
            if (window->LV1->Item(i).DisplayName == QLatin1String("weg.sh"))
                row = i;
        QVERIFY(row >= 0);
        selectOnly({window->LV1->Item(row).Name}, window->LV1->Item(row).Name);
        QString name;
        onDialog<TPropertiesDialog>(
            [&](TPropertiesDialog* dialog) { name = dialog->FieldText(QStringLiteral("Name")); },
            false);
        // Executing the entry opens its properties instead of running the executable weg.sh; the
        // empty log confirms that nothing ran.
        emit window->LV1View->OnExecFile(row);
        QCOMPARE(name, QStringLiteral("weg.sh"));
        QCOMPARE(log(), QString());
    }
};

// Creates the application the window and dialogs need and runs every private slot as a test, with
// init and cleanup around each.
QTEST_MAIN(TestShellCommands)
#include "tst_shellcommands.moc"
