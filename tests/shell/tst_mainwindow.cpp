/*
 * Tests the main window end to end over a DriveFixture. init builds drive C with T\DATA, an empty
 * my.ini and a map entry for CD drive D with no path, and each test starts a window from a command
 * line. The tests then check paths, item counts, status texts and the automation log. The log
 * records message boxes and beeps as tab-separated lines, so a test can compare the exact text or
 * require an empty log. The map file and the folders are changed while the window runs, and signal
 * spies or QTRY loops wait for the tree and the lists to catch up.
 */
#include "filelist/TDirMonitorWatch.h"
#include "filelist/TDirView.h"
#include "filelist/ui/TOxListView.h"
#include "platform/DriveMap.h"
#include "platform/ENorvaneError.h"
#include "platform/TempFiles.h"
#include "shell/TNVWMain.h"
#include "shell/TNorvaneApplication.h"
#include "shell/settings/TOptions.h"
#include "support/DriveFixture.h"
#include "support/MainWindowSession.h"
#include "tree/TDiscMonitor.h"
#include "tree/TDriveInfo.h"
#include "tree/TDriveTreeModel.h"
#include "tree/TTreeWatcher.h"
#include "tree/ui/TDriveView.h"

#include <QAction>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace platform;

// The main window as a person starts it: a command line, a drive map of temporary
// folders, and a scripted session that records every message box.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<DriveFixture> fx;

    QString log() const { return automationLog(*fx); }
    std::unique_ptr<TNVWMain> start(const QStringList& args) { return startMainWindow(*fx, args); }

private slots:
    // With a disc mapped, the list on D: shows two items. Rewriting the map without a path for D
    // takes the disc away while the window runs, and the list empties but keeps its path.
    void ejectedDiscEmptiesTheListOnIt() {
        fx->writeMap("[C]\nPath=c\n[D]\nPath=cd\nType=cdrom\n");
        fx->makeFile(QStringLiteral("cd/disc.txt"));
        // The map file was just rewritten, so the map is reloaded first and the drive info is
        // loaded after it, both before the window starts.
        DriveMap::instance().reload();
        TDriveInfo::Instance().Load();
        auto window = start({QStringLiteral("D:\\")});
        QTRY_COMPARE(window->LV1->Count(), 2);
        fx->writeMap("[C]\nPath=c\n[D]\nType=cdrom\n");
        QTRY_COMPARE(window->LV1->Count(), 0);
        QCOMPARE(window->LV1->Path(), QStringLiteral("D:\\"));
        QTRY_COMPARE(window->StatusText(0), QStringLiteral("Laufwerk D: nicht bereit."));
    }

    // An exception thrown from an event handler is caught by the program's application object and
    // shown as an error box with an OK button. The log line ends with the exception's message.
    void exceptionsReachTheUser() {
        auto window = start({QStringLiteral("C:\\T")});
        struct Thrower : QObject {
            bool event(QEvent*) override { throw EInvalidPath(QStringLiteral("Ungültiger Pfad")); }
        } thrower;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&thrower, &event);
        QCOMPARE(log(), QStringLiteral("MSG\tError\tOK\t0\tUngültiger Pfad\n"));
    }

    // init and cleanup run around every test, wherever they appear in the class.
    void init() {
        // README.TXT holds 5 bytes and Long Document Name.txt holds 10, which gives the byte
        // totals checked in startFileIsSelectedInItsDirectory.
        fx = std::make_unique<DriveFixture>("[C]\nPath=c\n[D]\nType=cdrom\n");
        fx->makeFile(QStringLiteral("c/T/DATA/README.TXT"), "hello");
        fx->makeFile(QStringLiteral("c/T/DATA/Long Document Name.txt"), "0123456789");
        fx->makeFile(QStringLiteral("c/T/DATA/Sub/inner.txt"));
        fx->makeFile(QStringLiteral("my.ini"));
        prepareSession(*fx);
    }
    void cleanup() {
        endSession();
        fx.reset();
    }

    void startFileIsSelectedInItsDirectory() {
        // /I= names the settings file, which IniFileName then reports. A path to a file opens its
        // folder with that file selected.
        auto window = start({QStringLiteral("/I=") + fx->path(QStringLiteral("my.ini")),
                             QStringLiteral("C:\\T\\DATA\\README.TXT")});
        QCOMPARE(window->windowTitle(), QStringLiteral("Norvane Pro/LX - C:\\T\\DATA"));
        QCOMPARE(window->IniFileName(), fx->path(QStringLiteral("my.ini")));
        TDirView* list = window->LV1;
        QCOMPARE(list->SelCount(), 1);
        const int current = window->LV1View->currentIndex().row();
        QCOMPARE(list->Item(current).Name, QStringLiteral("README.TXT"));
        // 15 bytes is README.TXT's 5 plus Long Document Name.txt's 10. The selected README.TXT
        // alone gives the 5 on the next line.
        QCOMPARE(window->StatusText(1), QStringLiteral("3 Dateien = 15 Bytes "));
        QCOMPARE(window->StatusText(2), QStringLiteral("1 Datei ausgewählt = 5 Bytes "));
        QVERIFY(window->StatusText(0).startsWith(QStringLiteral("C: ")));
        QVERIFY(log().isEmpty());
    }

    void shortNameSelectsTheLongName() {
        // Both the lower-case path and the short file name are resolved. The title shows the
        // stored case, and the current item is the long name.
        auto window = start({QStringLiteral("c:\\t\\data\\LONGDO~1.TXT")});
        QCOMPARE(window->windowTitle(), QStringLiteral("Norvane Pro/LX - C:\\T\\DATA"));
        const int current = window->LV1View->currentIndex().row();
        QCOMPARE(window->LV1->Item(current).Name, QStringLiteral("Long Document Name.txt"));
    }

    void pathThatNamesNothingOpensItsDriveRoot() {
        // A missing file in an existing folder falls back to the root of its drive, with nothing
        // selected and no message.
        auto window = start({QStringLiteral("C:\\T\\DATA\\GONE.TXT")});
        QCOMPARE(window->LV1->Path(), QStringLiteral("C:\\"));
        QCOMPARE(window->LV1->SelCount(), 0);
        QVERIFY(log().isEmpty());
    }

    // The window is built directly instead of through startMainWindow, so the file can be removed
    // after the command line is read but before the window is shown.
    void startFileVanishedBeforeListing() {
        fx->makeFile(QStringLiteral("c/T/DATA/BRIEF.TXT"));
        auto window = std::make_unique<TNVWMain>(
            QStringList{QStringLiteral("norvane"), QStringLiteral("C:\\T\\DATA\\BRIEF.TXT")},
            nullptr, fx->path(QStringLiteral("program")));
        // The file goes between the command line and the listing.
        QFile::remove(fx->path(QStringLiteral("c/T/DATA/BRIEF.TXT")));
        // Reload lists the folder again without BRIEF.TXT, so the start file can no longer be
        // found when the window shows.
        window->LV1->Reload();
        QSignalSpy shown(window.get(), &TNVWMain::StartupShown);
        window->show();
        // StartupShown may already have fired during show(), so an emission the spy caught before
        // wait() counts as well.
        QVERIFY(shown.wait(10000) || !shown.isEmpty());
        QCOMPARE(log(), QStringLiteral("MSG\tError\tOK\t0\tDatei nicht gefunden:\\nBRIEF.TXT\n"));
    }

    void secondPathOpensTheSecondWindow() {
        auto window = start(
            {QStringLiteral("/N"), QStringLiteral("C:\\T"), QStringLiteral("c:\\t\\data\\sub")});
        QTRY_COMPARE(window->LV2->Path(), QStringLiteral("C:\\T\\DATA\\Sub"));
        QCOMPARE(window->LV1->Path(), QStringLiteral("C:\\T"));
    }

    void settingsComeBackAtTheNextStart() {
        // Without the INI, the start reports it once and uses defaults. Closing the window then
        // writes a new file.
        QFile::remove(fx->path(QStringLiteral("program/NORVAXE.INI")));
        auto window = start({QStringLiteral("C:\\T")});
        QCOMPARE(log(),
                 QStringLiteral("MSG\tError\tOK\t0\tDie Initialisierungsdatei %1 ist nicht "
                                "vorhanden. Es werden die Standardeinstellungen verwendet.\n")
                     .arg(fx->path(QStringLiteral("program/NORVAXE.INI"))));
        window->setGeometry(QRect(40, 60, 700, 500));
        window->LV1->SetSort(1, false);
        window->close();
        window.reset();
        QVERIFY(QFile::exists(fx->path(QStringLiteral("program/NORVAXE.INI"))));

        // Resetting Options to defaults makes the second start depend only on what the file
        // stored.
        Options() = TOptions();
        // No path is given, so LV1's path comes from the stored settings.
        window = start({});
        QCOMPARE(window->geometry(), QRect(40, 60, 700, 500));
        QCOMPARE(window->LV1->SortColumn(), 1);
        QVERIFY(!window->LV1->SortAscending());
        // The remembered directory of the first window is where it was left.
        QCOMPARE(window->LV1->Path(), QStringLiteral("C:\\T"));
        // The one message in the log is the missing-file message of the first start, so the second
        // start found its INI.
        QCOMPARE(log().count(QStringLiteral("MSG")), 1);
    }

    void closingLeavesNoTemporaryFile() {
        auto window = start({});
        // The selection list file exists while the window is open, and closing and destroying the
        // window removes it.
        const QByteArray temp = window->SelectionListFile();
        QVERIFY(temp.endsWith("/NVW32.TMP"));
        QVERIFY(QFile::exists(QFile::decodeName(temp)));
        window->close();
        window.reset();
        QVERIFY(!QFile::exists(QFile::decodeName(temp)));
    }

    void treeSelectsTheStartDirectoryAndDrivesTheActiveList() {
        auto window = start({QStringLiteral("c:\\t")});
        auto* tree = window->findChild<TDriveView*>(QStringLiteral("TreeView1"));
        QVERIFY(tree && tree->isVisible());
        QCOMPARE(tree->Directory(), QStringLiteral("C:\\T"));
        QCOMPARE(window->LV1->Path(), QStringLiteral("C:\\T"));
        // The user picks a folder in the tree: the active list loads it, the caption follows.
        tree->setCurrentIndex(
            tree->Model()->IndexOf(tree->Model()->FindNodeToPath(QStringLiteral("C:\\T\\DATA"))));
        // Setting the tree's current index is enough: LV1 takes the new path at once, without a
        // retry, while its items arrive later.
        QCOMPARE(window->LV1->Path(), QStringLiteral("C:\\T\\DATA"));
        QTRY_COMPARE(window->LV1->Count(), 4);
        QCOMPARE(window->windowTitle(), QStringLiteral("Norvane Pro/LX - C:\\T\\DATA"));
        // A driver from outside learns of each finished load from the automation log.
        QTRY_VERIFY(loadedLines(*fx).contains(QStringLiteral("LV1\tC:\\T\\DATA\t4")));
        // LV2 is not the list the tree drives here, so it keeps its own folder.
        QVERIFY(window->LV2->Path() != QStringLiteral("C:\\T\\DATA"));
    }

    void treeHasTheFocusUnlessAStartFileIsGiven() {
        auto window = start({QStringLiteral("C:\\T")});
        // Focus goes to the tree for a folder path, but to the list when a file is to be selected.
        QCOMPARE(window->focusWidget(), window->TreeView1);
        window.reset();
        window = start({QStringLiteral("C:\\T\\DATA\\README.TXT")});
        QCOMPARE(window->focusWidget(), window->LV1View);
    }

    void ejectedDiscSelectedInTheTreeIsNotReady() {
        fx->writeMap("[C]\nPath=c\n[D]\nPath=cd\nType=cdrom\n");
        DriveMap::instance().reload();
        TDriveInfo::Instance().Load();
        auto window = start({QStringLiteral("C:\\T")});
        TDriveView* tree = window->TreeView1;
        // The spy waits for the map reload that the file change causes, so the tree selection
        // below meets a map where D has no disc.
        QSignalSpy mapChanged(&DriveMap::instance(), &DriveMap::changed);
        fx->writeMap("[C]\nPath=c\n[D]\nType=cdrom\n");
        QVERIFY(mapChanged.wait(5000));
        // Selecting D in the tree loads it into LV1, which comes up empty. This way only beeps and
        // sets the status text, with no message box, unlike setting the path directly in
        // accessErrorsAreReported.
        tree->SelectNode(tree->Model()->DriveRoot(u'D'));
        QCOMPARE(window->LV1->Path(), QStringLiteral("D:\\"));
        QCOMPARE(window->LV1->Count(), 0);
        QTRY_COMPARE(window->StatusText(0), QStringLiteral("Laufwerk D: nicht bereit."));
        QCOMPARE(log(), QStringLiteral("BEEP\tError\n"));
    }

    void driveAddedToTheMapAppearsInTheTree() {
        auto window = start({QStringLiteral("C:\\T")});
        TDriveTreeModel* model = window->TreeView1->Model();
        // R is absent at first. Adding it to the map file adds its root to the tree without moving
        // the tree's directory, and removing it again takes the root away.
        QVERIFY(!model->DriveRoot(u'R'));
        QSignalSpy mapChanged(&DriveMap::instance(), &DriveMap::changed);
        fx->writeMap("[C]\nPath=c\n[D]\nType=cdrom\n[R]\nPath=ram\nType=ramdisk\n");
        QVERIFY(mapChanged.wait(5000));
        QVERIFY(model->DriveRoot(u'R'));
        QCOMPARE(window->TreeView1->Directory(), QStringLiteral("C:\\T"));
        fx->writeMap("[C]\nPath=c\n[D]\nType=cdrom\n");
        QVERIFY(mapChanged.wait(5000));
        QVERIFY(!model->DriveRoot(u'R'));
    }

    void folderMadeOutsideAppearsInTheTree() {
        auto window = start({QStringLiteral("C:\\T")});
        TDriveTreeModel* model = window->TreeView1->Model();
        // The watch thread for C must be running and its first report sent before the folder is
        // made, so the change cannot happen before anything watches.
        QVERIFY(window->TreeView1->Watcher()->WatchThreadActive(u'C'));
        // The first report of a monitor says that its watch is armed.
        QTRY_VERIFY(window->TreeView1->Watcher()->Monitor(u'C')->ReportsSent() > 0);
        QSignalSpy detected(window->TreeView1->Watcher(), &TTreeWatcher::OnChangeDetected);
        QVERIFY(QDir().mkpath(fx->path(QStringLiteral("c/T/NEU"))));
        QVERIFY(detected.wait(5000));
        QVERIFY(model->FindLoadedNode(QStringLiteral("C:\\T\\NEU")));
    }

    // Both file windows follow their folders by themselves once start-up is done.
    void fileMadeOutsideAppearsInTheList() {
        auto window = start({QStringLiteral("C:\\T")});
        // The list's watcher is a child object of LV1. As with the tree, its first report must
        // arrive before the file is made.
        auto* watch = window->LV1->findChild<TDirMonitorWatch*>();
        QVERIFY(watch);
        QTRY_VERIFY(watch->Monitor().ReportsSent() > 0);
        QSignalSpy updated(window->LV1, &TDirView::OnDirUpdated);
        // The name has a space and a non-ASCII letter, so the update must also carry such a name
        // into the list.
        fx->makeFile(QStringLiteral("c/T/von außen.txt"));
        QVERIFY(updated.wait(10000));
        QTRY_VERIFY(window->LV1->IndexOf(QStringLiteral("von außen.txt")) >= 0);
    }

    // A folder renamed in the tree: the list the tree drives and the second window showing a
    // folder inside it both move along; nothing is left showing the old name.
    void folderRenamedInTheTreeTakesBothListsAlong() {
        auto window = start({QStringLiteral("/N"), QStringLiteral("C:\\T\\DATA"),
                             QStringLiteral("C:\\T\\DATA\\Sub")});
        QTRY_COMPARE(window->LV2->Path(), QStringLiteral("C:\\T\\DATA\\Sub"));
        TDriveView* tree = window->TreeView1;
        QCOMPARE(tree->Directory(), QStringLiteral("C:\\T\\DATA"));
        // The new name ends in a character outside the Basic Multilingual Plane, which takes a
        // surrogate pair in a QString. Renaming DATA also renames the parent of LV2's Sub folder.
        tree->EditLabel(tree->Model()->Selected(), QStringLiteral("Daten \U0001F4C1"));
        const QString renamed = QStringLiteral("C:\\T\\Daten \U0001F4C1");
        QCOMPARE(tree->Directory(), renamed);
        QTRY_COMPARE(window->LV1->Path(), renamed);
        QTRY_COMPARE(window->LV2->Path(), renamed + QStringLiteral("\\Sub"));
        // Once LV2 has finished loading, its path must be valid, so it was reloaded from the
        // renamed folder and not left on the old name.
        QTRY_VERIFY(!window->LV2->Loading());
        QVERIFY(window->LV2->PathValid());
        QVERIFY(log().isEmpty());
    }

    void refreshCommandBringsTreeAndListInLine() {
        auto window = start({QStringLiteral("C:\\T")});
        // With the tree's watch off, only the refresh command can bring in NEU and drop Sub from
        // the tree.
        window->TreeView1->Watcher()->SetWatchDirectory(false);
        TDriveTreeModel* model = window->TreeView1->Model();
        const int before = window->LV1->Count();
        QVERIFY(QDir().mkpath(fx->path(QStringLiteral("c/T/NEU"))));
        QVERIFY(QDir().rmdir(fx->path(QStringLiteral("c/T/DATA/Sub"))) ||
                QDir(fx->path(QStringLiteral("c/T/DATA/Sub"))).removeRecursively());
        // The command is found by its object name and checked for its caption and its F5 shortcut
        // before it is triggered.
        auto* refresh = window->findChild<QAction*>(QStringLiteral("Aktualisieren"));
        QVERIFY(refresh);
        QCOMPARE(refresh->text(), QStringLiteral("A&ktualisieren"));
        QCOMPARE(refresh->shortcut(), QKeySequence(Qt::Key_F5));
        refresh->trigger();
        // The tree is already up to date when trigger returns, while the list count arrives later,
        // one higher because of NEU.
        QVERIFY(model->FindLoadedNode(QStringLiteral("C:\\T\\NEU")));
        QVERIFY(!model->FindLoadedNode(QStringLiteral("C:\\T\\DATA\\Sub")));
        QTRY_COMPARE(window->LV1->Count(), before + 1);
    }

    void simpleRefreshTakesWhatHasTheFocus_data() {
        QTest::addColumn<bool>("treeFocused");
        QTest::newRow("tree") << true;
        QTest::newRow("list") << false;
    }
    void simpleRefreshTakesWhatHasTheFocus() {
        QFETCH(bool, treeFocused);
        auto window = start({QStringLiteral("C:\\T")});
        window->TreeView1->Watcher()->SetWatchDirectory(false);
        // With SimpleRefresh on, the refresh applies only to what has the focus. The window is
        // made active first, so that setFocus takes effect.
        Options().SimpleRefresh = true;
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        if (treeFocused)
            window->TreeView1->setFocus();
        else
            window->LV1View->setFocus();
        QTRY_VERIFY(treeFocused ? window->TreeView1->hasFocus() : window->LV1View->hasFocus());
        const int before = window->LV1->Count();
        QVERIFY(QDir().mkpath(fx->path(QStringLiteral("c/T/NEU"))));
        window->findChild<QAction*>(QStringLiteral("Aktualisieren"))->trigger();
        TDriveTreeModel* model = window->TreeView1->Model();
        // Only a focused tree loads NEU, and only a focused list gains an item. The other one
        // stays as it was.
        QCOMPARE(model->FindLoadedNode(QStringLiteral("C:\\T\\NEU")) != nullptr, treeFocused);
        if (!treeFocused)
            QTRY_COMPARE(window->LV1->Count(), before + 1);
        else
            QCOMPARE(window->LV1->Count(), before);
    }

    void accessErrorsAreReported() {
        auto window = start({QStringLiteral("C:\\T")});
        // D has no disc, so setting the list's path directly gives a beep and an access-error box.
        // The box's line breaks appear in the log as a backslash followed by n.
        window->LV1->SetPath(QStringLiteral("D:\\"));
        QTRY_VERIFY(!window->LV1->Loading());
        // D: has no disc: the list says so, and the status bar too.
        QTRY_COMPARE(window->StatusText(0), QStringLiteral("Laufwerk D: nicht bereit."));
        QCOMPARE(log(), QStringLiteral("BEEP\tError\nMSG\tError\tOK\t0\tAuf \"D:\\\" kann nicht "
                                       "zugegriffen werden:\\n\\nDas Gerät ist nicht bereit.\n"));
    }
};

// The program's own application object, so exceptions take the program's way.
int main(int argc, char** argv) {
    TNorvaneApplication app(argc, argv);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
