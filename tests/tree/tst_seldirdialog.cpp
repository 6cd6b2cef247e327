/*
 * Runs TSelDirDialog against a drive map with C:, a D: limited to 12-character names, a removable
 * E: without a medium, and a network share. It checks the start folder, the new, delete, refresh
 * and properties commands and their refusals, keyboard shortcuts, the jump and bookmark menus,
 * accessible names, the layout on the screen, and taking over another tree. init() makes the host
 * folders, points the automation log and the working directory into the test area, and then builds
 * info and the dialog. cleanup() undoes this in reverse and restores the working directory. Beeps
 * and messages are checked through the automation log, and delete confirmation is off, so Del acts
 * without asking.
 */
#include "platform/NameMapping.h"
#include "platform/Win32Error.h"
#include "support/DriveFixture.h"
#include "support/TestEnvironment.h"
#include "tree/TDriveInfo.h"
#include "tree/TDriveTreeModel.h"
#include "tree/TTreeWatcher.h"
#include "tree/ui/TDriveView.h"
#include "tree/ui/TOxDriveComboBox.h"
#include "tree/ui/TSelDirDialog.h"
#include "tree/ui/TTreeFolderOperator.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// C: and D: fixed drives, D: with short names only; E: a removable drive without a medium;
// a network share.
const QByteArray kMap = "[C]\nPath=c\nType=fixed\n"
                        "[D]\nPath=d\nType=fixed\nMaxNameLen=12\n"
                        "[E]\nType=removable\n"
                        "[Network]\nPresent=1\n\\\\SRV\\SHARE=share\n";

// Counts the presses of letter keys that reach a widget.
class KeyCounter : public QObject {
public:
    // Incremented for each press of A to Z that the filter sees on the tree.
    int Count = 0;

protected:
    // Returns false, so counted keys go on to the tree. A count of zero therefore means the key
    // never reached the tree's event stage.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key >= Qt::Key_A && key <= Qt::Key_Z)
                ++Count;
        }
        return false;
    }
};

} // namespace

// The folder choice dialog on its own: its commands and their refusals, the start on the
// current directory or C:, the jump and bookmark menus, and the form's layout rules.
class TestSelDirDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<DriveFixture> fx;
    std::unique_ptr<TDriveInfo> info;
    std::unique_ptr<TSelDirDialog> dialog;
    // The working directory at start. Tests change it, and cleanup() puts it back.
    QString startDir;

    TDriveView* tree() const { return dialog->DriveView(); }
    TDriveTreeModel* model() const { return tree()->Model(); }
    QAction* action(const char* name) const {
        return dialog->findChild<QAction*>(QString::fromLatin1(name));
    }
    QString log() const {
        QFile file(fx->path(QStringLiteral("automation.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Removing the file makes the next log() read empty, so later checks see only new entries.
    void clearLog() const { QFile::remove(fx->path(QStringLiteral("automation.log"))); }
    // Takes a path relative to the fixture in host form, such as c/T/old.
    bool onDisk(const QString& rel) const { return QFileInfo::exists(fx->path(rel)); }
    void show() const {
        dialog->show();
        // Waits until the window is exposed, so focus and geometry checks see a shown dialog.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    }
    // Fails the test unless the dialog then reports exactly the path asked for, so it suits only
    // folders that exist.
    void select(const QString& path) const {
        dialog->SetDirectory(path);
        QCOMPARE(dialog->Directory(), path);
    }
    // The editor of the name being edited (an editor that was closed may linger until it
    // is deleted).
    QLineEdit* editor() const {
        // Only the widget on the current index counts, so an editor left over from an earlier edit
        // is not taken for the open one.
        return qobject_cast<QLineEdit*>(tree()->indexWidget(tree()->currentIndex()));
    }

private slots:
    void initTestCase() {
        env = std::make_unique<TestEnvironment>();
        startDir = QDir::currentPath();
    }
    void init() {
        fx = std::make_unique<DriveFixture>(kMap);
        for (const char* dir : {"c/T/old", "c/U", "d/X"})
            QVERIFY(QDir().mkpath(fx->path(QString::fromUtf8(dir))));
        // encodeName gives the path in the form the file system expects.
        qputenv("NORVANE_AUTOMATION", QFile::encodeName(fx->path("automation.log")));
        // A working directory that no drive holds, unless a test says otherwise.
        QDir::setCurrent(env->path());
        info = std::make_unique<TDriveInfo>(DriveMap::instance());
        dialog = std::make_unique<TSelDirDialog>(*info, DriveMap::instance());
        // Delete confirmation is off, so Del deletes without asking.
        tree()->FolderOperator()->SetConfirmDelete(false);
    }
    void cleanup() {
        dialog.reset();
        info.reset();
        QDir::setCurrent(startDir);
        qunsetenv("NORVANE_AUTOMATION");
        fx.reset();
    }

    // A working directory outside every drive opens on C:\. One inside c/T/old maps to C:\T\old. A
    // folder set before showing wins over the working directory.
    void opensOnTheCurrentDirectoryElseOnC_data() {
        QTest::addColumn<QString>("workingDir");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no current directory") << ""
                                              << ""
                                              << "C:\\";
        QTest::newRow("current directory") << "c/T/old"
                                           << ""
                                           << "C:\\T\\old";
        QTest::newRow("a folder set before") << "c/T/old"
                                             << "D:\\X"
                                             << "D:\\X";
    }
    void opensOnTheCurrentDirectoryElseOnC() {
        QFETCH(QString, workingDir);
        QFETCH(QString, preset);
        QFETCH(QString, expected);
        if (!workingDir.isEmpty())
            QVERIFY(QDir::setCurrent(fx->path(workingDir)));
        // Set before the first show, when the tree has read no drives yet.
        if (!preset.isEmpty())
            dialog->SetDirectory(preset);
        // show() starts the dialog, and the start folder is chosen at that point.
        show();
        QCOMPARE(dialog->Directory(), expected);
        // The view's current index and the model's selection name the same node.
        QCOMPARE(tree()->currentIndex(), model()->IndexOf(model()->Selected()));
        // The tooltip holds the full path, whatever the label shows.
        QVERIFY(dialog->findChild<QLabel*>("CurrentDir")->toolTip() == expected);
        // The drive combo shows the drive of the chosen folder.
        QCOMPARE(dialog->DriveCombo()->Drive(), expected.at(0));
        QVERIFY(tree()->hasFocus());
    }

    // On C: the second name gets (1) after a space. D:, with MaxNameLen=12, gets the short NEU and
    // NEU(1) without the space.
    void twoNewFoldersGetFreeNames_data() {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("long names") << "C:\\T"
                                    << "Neues Verzeichnis"
                                    << "Neues Verzeichnis (1)";
        QTest::newRow("names of 12 characters") << "D:\\X"
                                                << "NEU"
                                                << "NEU(1)";
    }
    void twoNewFoldersGetFreeNames() {
        QFETCH(QString, parent);
        QFETCH(QString, first);
        QFETCH(QString, second);
        show();
        for (const QString& name : {first, second}) {
            // The parent is selected again each round, because Insert moved the selection to the
            // new folder.
            select(parent);
            QTest::keyClick(tree(), Qt::Key_Insert);
            // The new folder is selected and its name open for editing.
            QCOMPARE(dialog->Directory(), parent + u'\\' + name);
            QVERIFY(dialog->IsEditing());
            QVERIFY(editor());
            QCOMPARE(editor()->text(), name);
            // Esc keeps the default name; the folder already exists on disk.
            QTest::keyClick(editor(), Qt::Key_Escape);
            // Waits until the edit is over before the next round or the disk checks.
            QTRY_VERIFY(!dialog->IsEditing());
        }
        const QString host = parent.startsWith(u'C') ? "c/T/" : "d/X/";
        QVERIFY(onDisk(host + first));
        QVERIFY(onDisk(host + second));
        // Neither new folder beeped or showed a message.
        QVERIFY(log().isEmpty());
    }

    // Parent names that the host allows but that need mapping for a Windows path: only dots, a
    // trailing dot, a reserved character, non-ASCII, a leading mark, a line feed, and bytes that
    // are not UTF-8.
    void newFolderBelowHostileNames_data() {
        QTest::addColumn<QByteArray>("host");
        QTest::newRow("dots only") << QByteArray("...");
        QTest::newRow("trailing dot") << QByteArray("a.");
        QTest::newRow("reserved character") << QByteArray("a?b");
        QTest::newRow("emoji") << QByteArray("\xf0\x9f\x93\x81");
        QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf"
                                                       "bom");
        QTest::newRow("line feed") << QByteArray("zeile\nzwei");
        QTest::newRow("not UTF-8") << QByteArray("bad\xff");
    }
    void newFolderBelowHostileNames() {
        QFETCH(QByteArray, host);
        const QByteArray hostDir = fx->hostPath("c") + '/' + host;
        // Created through the host's mkdir, because some of these names cannot be made from a
        // QString.
        QCOMPARE(::mkdir(hostDir.constData(), 0755), 0);
        // Removes the child before the parent, because rmdir needs an empty folder; it runs even
        // when a check fails.
        const auto removeDir = qScopeGuard([&] {
            ::rmdir((hostDir + "/Neues Verzeichnis").constData());
            ::rmdir(hostDir.constData());
        });
        // The Windows path for the host name is the one hostNameToWindows gives.
        const QString path = QStringLiteral("C:\\") + hostNameToWindows(host);
        show();
        select(path);
        QCOMPARE(dialog->findChild<QLabel*>("CurrentDir")->toolTip(), path);
        QVERIFY(action("SelectDir")->isEnabled());
        QTest::keyClick(tree(), Qt::Key_Insert);
        QCOMPARE(dialog->Directory(), path + QStringLiteral("\\Neues Verzeichnis"));
        // The new folder lies below the raw host name and is checked by bytes with access().
        QCOMPARE(::access((hostDir + "/Neues Verzeichnis").constData(), F_OK), 0);
        QTest::keyClick(editor(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->IsEditing());
        QVERIFY(log().isEmpty());
    }

    void newFolderIsRefusedOrItsFailureReported() {
        show();
        // While a name is edited, a second new folder is refused.
        select("C:\\T");
        // The first NewDir creates a folder and opens its name for editing.
        action("NewDir")->trigger();
        QVERIFY(dialog->IsEditing());
        // A second NewDir during the edit is refused with a single beep and creates nothing.
        action("NewDir")->trigger();
        QCOMPARE(log(), QStringLiteral("BEEP\tError\n"));
        QVERIFY(!onDisk("c/T/Neues Verzeichnis/Neues Verzeichnis"));
        QTest::keyClick(editor(), Qt::Key_Escape);
        QTRY_VERIFY(!dialog->IsEditing());

        // A folder gone from the disk since the tree read it: the system says why.
        clearLog();
        select("C:\\U");
        // The folder is removed on disk while the tree still holds its node.
        QVERIFY(QDir(fx->path("c/U")).removeRecursively());
        action("NewDir")->trigger();
        // One MSG line with tab-separated fields. The reason at its end is the system text for
        // ENOENT, mapped through win32ErrorFromErrno.
        QCOMPARE(log(), QStringLiteral("MSG\tError\tOK\t0\tFehler beim Anlegen des Verzeichnisses: "
                                       "\"Neues Verzeichnis\".  ") +
                            systemErrorText(win32ErrorFromErrno(ENOENT)) + u'\n');
        QVERIFY(!onDisk("c/U"));
        // After the failure no name is left open for editing.
        QVERIFY(!dialog->IsEditing());
    }

    void okWhileEditingOnlyEndsTheEdit() {
        show();
        select("C:\\T\\old");
        QTest::keyClick(tree(), Qt::Key_F2);
        QVERIFY(editor());
        // The text is set directly on the editor, not typed.
        editor()->setText(QString::fromUtf8("\xf0\x9f\x93\x81 neu"));
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        // While a name is being edited, OK only commits the rename; the dialog stays open and
        // finished is not emitted.
        dialog->findChild<QPushButton*>("btnOK")->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(finished.count(), 0);
        QVERIFY(!dialog->IsEditing());
        // The folder is renamed on disk, and the selection follows it to the new name.
        QVERIFY(onDisk(QString::fromUtf8("c/T/\xf0\x9f\x93\x81 neu")));
        QCOMPARE(dialog->Directory(), QString::fromUtf8("C:\\T\\\xf0\x9f\x93\x81 neu"));
        // The second press closes the dialog with OK.
        dialog->findChild<QPushButton*>("btnOK")->click();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    void executeSaysWhetherAFolderWasChosen_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("OK") << "btnOK" << true;
        QTest::newRow("Abbrechen") << "btnCancel" << false;
    }
    void executeSaysWhetherAFolderWasChosen() {
        QFETCH(QString, button);
        QFETCH(bool, chosen);
        dialog->SetDirectory("C:\\U");
        // Execute runs a modal loop, so the click is queued with a zero timer and happens inside
        // that loop.
        QTimer::singleShot(0, dialog.get(),
                           [&] { dialog->findChild<QPushButton*>(button)->click(); });
        QCOMPARE(dialog->Execute(), chosen);
        // Either way the folder set before Execute is still the directory.
        QCOMPARE(dialog->Directory(), QStringLiteral("C:\\U"));
    }

    // Folders, drive roots and shares can be chosen. A drive without a medium and the network root
    // cannot.
    void selectDirOnlyForFoldersOfTheDisk_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("folder") << "C:\\T" << true;
        QTest::newRow("drive root") << "D:\\" << true;
        QTest::newRow("share") << "\\\\SRV\\SHARE" << true;
        QTest::newRow("drive without a medium") << "E:\\" << false;
        QTest::newRow("network root") << "\\\\" << false;
    }
    void selectDirOnlyForFoldersOfTheDisk() {
        QFETCH(QString, path);
        QFETCH(bool, enabled);
        // Network display is switched on before showing, so the network root and the share appear
        // in the tree.
        model()->SetShowNetwork(true);
        show();
        // The network root and E: are picked by their nodes instead of through SetDirectory and
        // select().
        if (path == u"\\\\")
            tree()->SelectNode(model()->DriveRoot(u'\\'));
        else if (path == u"E:\\")
            tree()->SelectNode(model()->DriveRoot(u'E'));
        else
            select(path);
        QCOMPARE(action("SelectDir")->isEnabled(), enabled);
        // The OK button is enabled exactly when the SelectDir action is.
        QCOMPARE(dialog->findChild<QPushButton*>("btnOK")->isEnabled(), enabled);
    }

    void deleteRefusalsOnlyBeep_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("kept");
        // A drive root cannot be deleted, and neither can a folder whose name is being edited;
        // each refusal is one beep and nothing else.
        QTest::newRow("drive root") << "C:\\" << false << "c/T";
        QTest::newRow("name being edited") << "C:\\T\\old" << true << "c/T/old";
    }
    void deleteRefusalsOnlyBeep() {
        QFETCH(QString, path);
        QFETCH(bool, editing);
        QFETCH(QString, kept);
        show();
        select(path);
        if (editing) {
            QTest::keyClick(tree(), Qt::Key_F2);
            QVERIFY(dialog->IsEditing());
            // Del edits the name: the command is reached only through its menu item.
            action("DeleteDir")->trigger();
        } else {
            // Del on a drive root is refused outright.
            QTest::keyClick(tree(), Qt::Key_Delete);
        }
        QCOMPARE(log(), QStringLiteral("BEEP\tError\n"));
        QVERIFY(onDisk(kept));
        // A refusal leaves the selection where it was.
        QCOMPARE(dialog->Directory(), path);
    }

    void deleteTakesTheFolderThatWasChosenOnly() {
        show();
        select("C:\\T\\old");
        // Another folder takes the name after the tree read it: it stays, and so does the
        // one put aside.
        QVERIFY(QDir().rename(fx->path("c/T/old"), fx->path("c/T/old.aside")));
        QVERIFY(QDir().mkpath(fx->path("c/T/old/newcomer")));
        // Del on the outdated node removes neither the newcomer nor the folder moved aside.
        QTest::keyClick(tree(), Qt::Key_Delete);
        QVERIFY(onDisk("c/T/old/newcomer"));
        QVERIFY(onDisk("c/T/old.aside"));

        // The folder the tree read goes, into the recycle bin or with the question first.
        QVERIFY(QDir().mkpath(fx->path("c/T/gone")));
        // The tree rereads C:\T, so it has a node for gone.
        model()->ValidateDirectory(model()->FindLoadedNode("C:\\T"));
        select("C:\\T\\gone");
        QTest::keyClick(tree(), Qt::Key_Delete);
        // Both the folder on disk and its node in the tree are gone.
        QVERIFY(!onDisk("c/T/gone"));
        QVERIFY(!model()->FindLoadedNode("C:\\T\\gone"));
        // The selection moves to a folder under C:\T; the test checks only that prefix.
        QVERIFY(dialog->Directory().startsWith("C:\\T"));
    }

    void ctrlShiftLetterSelectsADriveAndIsSwallowed_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("logged");
        // An existing drive is selected silently; a missing one beeps and leaves C:\U selected.
        QTest::newRow("existing drive") << int(Qt::Key_D) << "D:\\"
                                        << "";
        QTest::newRow("no such drive") << int(Qt::Key_Q) << "C:\\U"
                                       << "BEEP\tError\n";
    }
    void ctrlShiftLetterSelectsADriveAndIsSwallowed() {
        QFETCH(int, key);
        QFETCH(QString, expected);
        QFETCH(QString, logged);
        show();
        select("C:\\U");
        // Installed on the tree, so it sees any letter press that reaches the tree.
        KeyCounter counter;
        tree()->installEventFilter(&counter);
        QTest::keyClick(tree(), Qt::Key(key), Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(dialog->Directory(), expected);
        // The key never reaches the tree, whether the drive exists or not.
        QCOMPARE(counter.Count, 0);
        QCOMPARE(log(), logged);
    }

    void altEnterAsksForPropertiesOfAFolder() {
        show();
        select("C:\\T");
        QSignalSpy asked(dialog.get(), &TSelDirDialog::PropertiesRequested);
        // Alt+Return asks for the selected folder's properties through the signal, without any
        // beep.
        QTest::keyClick(tree(), Qt::Key_Return, Qt::AltModifier);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().at(0).toString(), QStringLiteral("C:\\T"));
        QVERIFY(log().isEmpty());
        // Not while a name is being edited.
        QTest::keyClick(tree(), Qt::Key_F2);
        QVERIFY(dialog->IsEditing());
        // F2 has opened an editor that now takes the keys, so the command is triggered through its
        // action. It beeps and emits nothing.
        action("AltEnter")->trigger();
        QCOMPARE(asked.count(), 1);
        QCOMPARE(log(), QStringLiteral("BEEP\tError\n"));
    }

    void refreshReadsDrivesAndTheSelectedBranch() {
        show();
        select("C:\\T\\old");
        // One folder appears and the selected one disappears before F5 is pressed.
        QVERIFY(QDir().mkpath(fx->path("c/T/fresh")));
        QVERIFY(QDir(fx->path("c/T/old")).removeRecursively());
        QTest::keyClick(tree(), Qt::Key_F5);
        QVERIFY(model()->FindLoadedNode("C:\\T\\fresh"));
        QVERIFY(!model()->FindLoadedNode("C:\\T\\old"));
        // With C:\T\old gone, the selection falls back to its parent.
        QCOMPARE(dialog->Directory(), QStringLiteral("C:\\T"));
    }

    void f4OpensTheDriveCombo() {
        show();
        auto* combo = dialog->findChild<QComboBox*>("DriveCombo");
        QTest::keyClick(tree(), Qt::Key_F4);
        // QTRY waits for the popup to become visible.
        QTRY_VERIFY(combo->view()->isVisible());
        // Closed again, so the popup does not outlive the test.
        combo->hidePopup();
    }

    void jumpMenuGoesToTheSystemsFolders_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("logged");
        // The start of every failure line: a beep, then a message with the buttons OK and Help and
        // the number 206.
        const QString notFound = QStringLiteral("BEEP\tError\nMSG\tError\tOK,Help\t206\t");
        // The start menu and programs both lead to the applications folder below XDG_DATA_HOME,
        // and fonts to its fonts folder.
        QTest::newRow("start menu") << "GotoStartMenu"
                                    << "C:\\data\\applications"
                                    << "";
        QTest::newRow("programs") << "GotoPrograms"
                                  << "C:\\data\\applications"
                                  << "";
        QTest::newRow("fonts") << "GotoFonts"
                               << "C:\\data\\fonts"
                               << "";
        // Templates exists on the host but outside every drive's folder, so no drive path reaches
        // it, and the message names the host path.
        QTest::newRow("outside every drive")
            << "GotoTemplates"
            << "C:\\U" << notFound + "Verzeichnis \"%1/home/Templates\" nicht gefunden.\n";
        // SendTo and Favorites have no folder here at all, so the path cannot be worked out.
        QTest::newRow("no such folder here")
            << "GotoSendTo"
            << "C:\\U" << notFound + "Der Verzeichnispfads konnte nicht ermittelt werden.\n";
        QTest::newRow("no favourites here")
            << "GotoFavorites"
            << "C:\\U" << notFound + "Der Verzeichnispfads konnte nicht ermittelt werden.\n";
    }
    void jumpMenuGoesToTheSystemsFolders() {
        QFETCH(QString, name);
        QFETCH(QString, selected);
        QFETCH(QString, logged);
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        // The variable is restored even when a check fails.
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", dataHome); });
        // XDG_DATA_HOME is pointed inside the C: folder, so those system folders map to paths on
        // C:.
        qputenv("XDG_DATA_HOME", fx->hostPath("c/data"));
        for (const char* dir : {"c/data/applications", "c/data/fonts"})
            QVERIFY(QDir().mkpath(fx->path(QString::fromLatin1(dir))));
        // Created below the environment's folder, which lies outside every drive.
        QVERIFY(QDir().mkpath(env->path() + "/home/Templates"));
        show();
        select("C:\\U");
        // Actions are looked up by object name, so the data rows name the command, not its
        // caption.
        action(name.toLatin1().constData())->trigger();
        QCOMPARE(dialog->Directory(), selected);
        // %1 is replaced by the environment's path, which appears in the Templates message.
        QCOMPARE(log(), logged.contains("%1") ? logged.arg(env->path()) : logged);
    }

    void bookmarksAreCaptionedAndOpened() {
        // The entry with an empty path and - becomes a separator and takes no number. Leading
        // blanks before C:\U are dropped from the path but do not affect the numbering.
        dialog->SetBookmarks({{"C:\\T", "T"},
                              {"", "-"},
                              {"  C:\\U", QString::fromUtf8("\xf0\x9f\x93\x81 U")},
                              {"C:\\weg", "weg"}});
        auto* menu = dialog->findChild<QMenu*>("MnBookmarks");
        QStringList captions;
        for (QAction* a : menu->actions())
            captions << (a->isSeparator() ? QStringLiteral("|") : a->text());
        QCOMPARE(captions, (QStringList{"&1  T", "|", QString::fromUtf8("&2  \xf0\x9f\x93\x81 U"),
                                        "&3  weg"}));
        show();
        select("C:\\T");
        // Leading blanks are not part of the path.
        action("Bookmark2")->trigger();
        QCOMPARE(dialog->Directory(), QStringLiteral("C:\\U"));
        QVERIFY(log().isEmpty());
        // C:\weg does not exist, so a message names it and the selection stays on C:\U.
        action("Bookmark3")->trigger();
        QCOMPARE(dialog->Directory(), QStringLiteral("C:\\U"));
        QCOMPARE(log(),
                 QStringLiteral("MSG\tError\tOK,Help\t210\tPfad nicht vorhanden:\\nC:\\weg\n"));
        // A new list replaces the menu.
        dialog->SetBookmarks({{"C:\\T", "T"}});
        // The whole menu is rebuilt from the new list, leaving one entry.
        QCOMPARE(menu->actions().size(), 1);
    }

    void bookmarkCaptionsRunOutOfAccelerators_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("caption");
        // Numbers 0 to 8 get the digits 1 to 9, then letters follow from A without B, up to Z at
        // index 32. From index 33 on, four blanks take the place of the accelerator.
        QTest::newRow("first") << 0 << "&1  x";
        QTest::newRow("ninth") << 8 << "&9  x";
        QTest::newRow("tenth") << 9 << "&A  x";
        QTest::newRow("no B") << 10 << "&C  x";
        QTest::newRow("33rd") << 32 << "&Z  x";
        QTest::newRow("34th") << 33 << "    x";
    }
    void bookmarkCaptionsRunOutOfAccelerators() {
        QFETCH(int, number);
        QFETCH(QString, caption);
        // BookmarkCaption is static, so no dialog needs to be shown.
        QCOMPARE(TSelDirDialog::BookmarkCaption(number, "x"), caption);
    }

    void customCheckBoxesAndHeightFollowTheRules() {
        auto* chk1 = dialog->findChild<QCheckBox*>("ChkCustom1");
        auto* ok = dialog->findChild<QPushButton*>("btnOK");
        // Both custom check boxes start hidden.
        QVERIFY(chk1->isHidden());
        QVERIFY(dialog->findChild<QCheckBox*>("ChkCustom2")->isHidden());
        chk1->setText("mit &Verzeichnisstruktur");
        chk1->show();
        const QRect available = dialog->screen()->availableGeometry();
        // Asks for 400 pixels more than the screen offers.
        dialog->resize(450, available.height() + 400);
        show();
        // The visible check box sits on the same row as OK; QTRY waits for the layout to settle.
        QTRY_COMPARE(chk1->geometry().center().y(), ok->geometry().center().y());
        QVERIFY(dialog->frameGeometry().height() <= available.height());
        // The clamped window is moved to the top of the available area.
        QCOMPARE(dialog->frameGeometry().top(), available.top());
        // The width is at least 400 pixels even when the height has to shrink.
        QVERIFY(dialog->width() >= 400);
    }

    void bothCheckBoxesStackAboveEachOther() {
        auto* chk1 = dialog->findChild<QCheckBox*>("ChkCustom1");
        auto* chk2 = dialog->findChild<QCheckBox*>("ChkCustom2");
        chk1->setText("eins");
        chk2->setText("zwei");
        chk1->show();
        chk2->show();
        show();
        // With both check boxes shown, the second sits wholly below the first.
        QVERIFY(chk1->geometry().bottom() < chk2->geometry().top());
    }

    void pathIsShortenedToTheLabel() {
        // Six long segments make a path far wider than the label.
        const QString deep = "c/" + QString("Ein sehr langer Ordnername/").repeated(6);
        QVERIFY(QDir().mkpath(fx->path(deep)));
        show();
        const QString path =
            "C:\\" + QString("Ein sehr langer Ordnername\\").repeated(6).chopped(1);
        select(path);
        auto* label = dialog->findChild<QLabel*>("CurrentDir");
        QCOMPARE(label->toolTip(), path);
        QVERIFY(label->text() != path);
        // The label shows a shortened path marked with an ellipsis, and it still fits the label's
        // width.
        QVERIFY(label->text().contains(QChar(0x2026)));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
        // A name that looks like markup is shown as it is.
        QVERIFY(QDir().mkpath(fx->path("c/<b>x")));
        // C: is reread, so the tree has a node for the new folder.
        model()->ValidateDirectory(model()->DriveRoot(u'C'));
        select(QStringLiteral("C:\\") + hostNameToWindows("<b>x"));
        // A name like <b>x is shown as plain text, not interpreted as markup.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void everyControlHasAGermanName_data() {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("name");
        // The accessible name of each control, looked up by object name.
        QTest::newRow("combo") << "DriveCombo"
                               << "Laufwerk";
        QTest::newRow("path") << "CurrentDir" << QString::fromUtf8("Ausgewähltes Verzeichnis");
        QTest::newRow("new") << "btnNewDir"
                             << "Verzeichnis anlegen";
        QTest::newRow("delete") << "btnDeleteDir" << QString::fromUtf8("Verzeichnis löschen");
        QTest::newRow("refresh") << "btnRefresh"
                                 << "Anzeige aktualisieren";
        QTest::newRow("tree") << "DriveView"
                              << "Verzeichnisse";
        QTest::newRow("OK") << "btnOK"
                            << "OK";
        QTest::newRow("cancel") << "btnCancel"
                                << "Abbrechen";
        QTest::newRow("menu") << "MainMenu" << QString::fromUtf8("Menü");
    }
    void everyControlHasAGermanName() {
        QFETCH(QString, object);
        QFETCH(QString, name);
        show();
        auto* widget = dialog->findChild<QWidget*>(object);
        QVERIFY(widget);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(face);
        // A combo box reads its current item as its name; its own name is the property.
        QCOMPARE(widget->accessibleName().isEmpty() ? face->text(QAccessible::Name)
                                                    : widget->accessibleName(),
                 name);
        // The window title is checked along with each control.
        QCOMPARE(dialog->windowTitle(), QString::fromUtf8("Verzeichnis auswählen"));
    }

    void driveComboAndTreeFollowEachOther() {
        show();
        select("C:\\U");
        TOxDriveComboBox* combo = dialog->DriveCombo();
        QCOMPARE(combo->Drive(), QChar(u'C'));
        // activated is emitted directly, as a user's pick would emit it, because setCurrentIndex
        // does not emit it.
        emit combo->activated(combo->IndexOfDrive(u'D'));
        QCOMPARE(dialog->Directory(), QStringLiteral("D:\\"));
        select("C:\\T");
        // The combo follows the tree back to C:.
        QCOMPARE(combo->Drive(), QChar(u'C'));
    }

    // Each setting of the source tree, its watcher and its folder operator is set to a value that
    // is checked on the dialog's tree afterwards.
    void takesOverTheOtherTreesSettingsAndNodesButNotItsMonitors() {
        TDriveView main(*info, DriveMap::instance());
        TDriveTreeModel* from = main.Model();
        from->RefreshDrives(false, dsDisplayName);
        from->SetVolDisplayStyle(doLongPrettyName);
        from->SetDimmHiddenDirs(true);
        from->SetFileNameDisplay(nndCap);
        from->SetShowNetwork(true);
        from->SetAutoExpandDir(false);
        main.Watcher()->SetChangeInterval(2500);
        main.Watcher()->SetNoCheckDrives("D");
        main.Watcher()->SetWatchDirectory(true);
        main.FolderOperator()->SetConfirmDelete(false);
        main.FolderOperator()->SetWantNukeWarning(false);
        main.FolderOperator()->SetConfirmOverwrite(false);
        main.SetCompressedColor(Qt::red);
        main.SetDDOption(2);
        main.setAutoExpandDelay(700);
        QFont font = main.font();
        font.setPointSize(font.pointSize() + 3);
        main.setFont(font);
        main.SetDirectory("C:\\T\\old");
        // The source watches C: at this point, so the check below shows that the watch is not
        // carried over.
        QVERIFY(main.Watcher()->WatchThreadActive(u'C'));

        // TakeOverTree copies settings, nodes and the selection, but not the watching.
        dialog->TakeOverTree(main);
        TDriveTreeModel* to = model();
        QCOMPARE(to->VolDisplayStyle(), doLongPrettyName);
        QVERIFY(to->DimmHiddenDirs());
        QCOMPARE(to->FileNameDisplay(), nndCap);
        QVERIFY(to->ShowNetwork());
        QVERIFY(!to->AutoExpandDir());
        QCOMPARE(tree()->Watcher()->ChangeInterval(), 2500);
        QCOMPARE(tree()->Watcher()->NoCheckDrives(), QStringLiteral("D"));
        QVERIFY(!tree()->FolderOperator()->ConfirmDelete());
        QVERIFY(!tree()->FolderOperator()->WantNukeWarning());
        QVERIFY(!tree()->FolderOperator()->ConfirmOverwrite());
        QCOMPARE(tree()->CompressedColor(), QColor(Qt::red));
        QCOMPARE(tree()->DDOption(), 2);
        QCOMPARE(tree()->autoExpandDelay(), 700);
        QCOMPARE(tree()->font(), font);
        QVERIFY(dialog->DriveCombo()->ShowNetwork());
        // The nodes and the selection are the dialog's own; nothing is watched.
        QCOMPARE(dialog->Directory(), QStringLiteral("C:\\T\\old"));
        // The dialog's nodes are its own, not pointers into the source model.
        QVERIFY(to->DriveRoot(u'C') != from->DriveRoot(u'C'));
        QVERIFY(to->FindLoadedNode("C:\\T\\old"));
        QVERIFY(!tree()->Watcher()->WatchDirectory());
        QVERIFY(!tree()->Watcher()->WatchThreadActive(u'C'));
        show();
        // Showing the dialog does not start watching either.
        QVERIFY(!tree()->Watcher()->WatchThreadActive(u'C'));
        QCOMPARE(dialog->Directory(), QStringLiteral("C:\\T\\old"));
    }

    void menusHoldTheirCommands() {
        // Collects the captions of the named menu, with | for each separator.
        auto captions = [&](const char* menu) {
            QStringList list;
            for (QAction* a : dialog->findChild<QMenu*>(menu)->actions())
                list << (a->isSeparator() ? QStringLiteral("|") : a->text());
            return list;
        };
        // The directory menu's commands in order, separators included.
        QCOMPARE(captions("MnDirectory"),
                 (QStringList{QString::fromUtf8("&Auswählen"), "|", "A&ktualisieren", "A&nlegen",
                              QString::fromUtf8("&Löschen"), "|", "A&bbrechen\tEsc"}));
        QCOMPARE(captions("MnJump"),
                 (QStringList{"&Desktop", "&Programme", "&Eigene Dateien", "Eigene &Bilder",
                              QString::fromUtf8("&Startmenü"), "&Vorlagen", "S&chriftarten",
                              "&Favoriten", "Senden &an", "&TEMP"}));
    }
};

QTEST_MAIN(TestSelDirDialog)
#include "tst_seldirdialog.moc"
