/*
 * Tests the main window's drive commands against a drive map fixture: each test gets a fresh
 * session and window opened at C:\start, acts through named actions or the drive command object,
 * then checks the tree model, the drive box, the drive bar, the options and the automation log.
 * The log holds one tab-separated line per message, beep or started program, so an empty log means
 * nothing was shown. init and cleanup bracket every test. PATH is saved and restored because
 * several tests replace it to control which disk tool is found. A tree-only context lets one test
 * run the commands without the window.
 */
#include "platform/ui/MessageBox.h"
#include "shell/TActionRegistry.h"
#include "shell/TCommandContext.h"
#include "shell/TDirHistory.h"
#include "shell/TDriveCommands.h"
#include "shell/TNVWMain.h"
#include "shell/settings/TOptions.h"
#include "support/DriveFixture.h"
#include "support/MainWindowSession.h"
#include "tree/TDriveTreeModel.h"
#include "tree/ui/TDriveView.h"
#include "tree/ui/TFormDriveOverView.h"
#include "tree/ui/TOxDriveComboBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <sys/stat.h>

namespace {

// Drive map in INI form: C and D point to folders in the fixture with serial, size and free space,
// while E has only a type and no path. The tests rely on it: the bar shows CDE, and the overview
// shows one drive row plus totals until removable media are switched on.
const QByteArray kMap = "[C]\nPath=c\nType=fixed\nSerial=1\nSize=4096\nFree=1024\n"
                        "[D]\nPath=cd\nType=cdrom\nSerial=2\nSize=8192\nFree=0\n"
                        "[E]\nType=removable\n";

// A window that has nothing but a tree, and shows its messages as the window does.
class TTreeOnlyContext : public TCommandContext {
public:
    // Only the tree is stored; every list getter returns null, so a command that needs a file list
    // finds none.
    explicit TTreeOnlyContext(TDriveView* tree) : FTree(tree) {}
    TDirView* ActiveList() const override { return nullptr; }
    TDirView* OtherList() const override { return nullptr; }
    TOxListView* ViewOf(TDirView*) const override { return nullptr; }
    TDriveView* Tree() const override { return FTree; }
    // One history serves every view, as there are no lists to tell apart.
    TDirHistory& HistoryOf(TDirView*) override { return FHistory; }
    QWidget* FocusedControl() const override { return nullptr; }
    bool SecondFileWinShown() const override { return false; }
    TDirView* FileWindow(int) const override { return nullptr; }
    void FocusList(TDirView*) override {}
    void ShowSecondFileWin(bool) override {}
    bool StartupFinished() const override { return true; }
    // Goes to the same platform message box the window uses, so messages end up in the automation
    // log just as they do with the full window.
    int ShowMessageDlg(const QString& text, int kind, int helpContext, int buttons) override {
        return platform::showMessageBox(text, kind, helpContext, buttons);
    }
    void RefreshStatusBar(bool) override {}
    // Choosing a folder always comes back as cancelled.
    std::optional<QString> ChooseFolder(const QString&, const QString&, int,
                                        const std::function<void(TSelDirDialog&)>&) override {
        return std::nullopt;
    }
    void StopUpdateTimer() override {}
    void StartUpdateTimer() override {}

private:
    TDriveView* FTree;
    TDirHistory FHistory;
};

} // namespace

// The drive controls of the main window: the drive box and the drive bar following the tree
// and the drives, the overview with its remembered switch, the commands this system cannot
// carry out, and reading a drive completely.
class TestDriveCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<DriveFixture> fx;
    // Created anew in init for every test and destroyed in cleanup before the session ends.
    std::unique_ptr<TNVWMain> window;
    // PATH as it was before the test, put back in cleanup.
    QByteArray savedPath;

    QAction* action(const QString& name) const { return window->Actions()->Action(name); }
    QString log() const { return automationLog(*fx); }
    TDriveTreeModel* model() const { return window->TreeView1->Model(); }
    QToolBar* driveBar() const {
        return window->findChild<QToolBar*>(QStringLiteral("ToolbarDrives"));
    }
    // Joins the texts of the visible drive bar buttons in toolbar order, e.g. CDE for the
    // fixture's map; buttons hidden for drives that left are skipped.
    QString barLetters() const {
        QString letters;
        for (QAction* button : driveBar()->actions())
            if (button->isVisible())
                letters += button->text();
        return letters;
    }
    // Text of the first checked button, or empty when none is checked; the checked button marks
    // the tree's current drive.
    QString pressed() const {
        for (QAction* button : driveBar()->actions())
            if (button->isChecked())
                return button->text();
        return {};
    }
    // Runs check on the overview once it is shown, then closes it with OK.
    void onOverview(std::function<void(TFormDriveOverView*)> check) {
        // A zero timeout queues the check so it runs inside the modal loop that trigger() starts;
        // it checks and clicks OK while the dialog is open, and trigger() returns only after it
        // closes.
        QTimer::singleShot(0, this, [check] {
            auto* form = qobject_cast<TFormDriveOverView*>(QApplication::activeModalWidget());
            QVERIFY(form);
            check(form);
            form->btnOK->click();
        });
    }

private slots:
    void init() {
        savedPath = qgetenv("PATH");
        fx = std::make_unique<DriveFixture>(kMap);
        // c/start is the start folder, c/a/b/c lies deeper than the start loads, and c/gone is
        // removed in the fallback test.
        for (const char* dir : {"c/start", "c/a/b/c", "c/gone"})
            QVERIFY(QDir().mkpath(fx->path(QString::fromLatin1(dir))));
        // The session is prepared before the window starts, and cleanup undoes both in reverse
        // order.
        prepareSession(*fx);
        window = startMainWindow(*fx, {QStringLiteral("C:\\start")});
        QCOMPARE(model()->Directory(), QStringLiteral("C:\\start"));
    }
    void cleanup() {
        // The window goes first so that it shuts down while the session still exists.
        window.reset();
        endSession();
        fx.reset();
        qputenv("PATH", savedPath);
    }

    void driveBoxAndBarFollowTheTree() {
        auto* box = window->findChild<TOxDriveComboBox*>(QStringLiteral("DriveBox"));
        QVERIFY(box);
        QCOMPARE(box->DriveView(), window->TreeView1);
        QCOMPARE(box->DropDownCount(), 18);
        QCOMPARE(box->Drive(), QChar(u'C'));
        QVERIFY(box->isVisible());
        QVERIFY(driveBar()->isVisible());
        QCOMPARE(driveBar()->windowTitle(), QStringLiteral("Laufwerke"));
        QCOMPARE(barLetters(), QStringLiteral("CDE"));
        QCOMPARE(pressed(), QStringLiteral("C"));
        window->TreeView1->SetDirectory(QStringLiteral("D:\\"));
        QCOMPARE(box->Drive(), QChar(u'D'));
        QCOMPARE(pressed(), QStringLiteral("D"));
        // The drive bar's shortcut switches the tree, and both follow.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Ctrl+Shift+C is the drive bar's shortcut for C; the tree comes back to C:\start, the
        // folder last shown on C, not to the drive root.
        QTest::keyClick(window->TreeView1, Qt::Key_C, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(model()->Directory(), QStringLiteral("C:\\start"));
        QCOMPARE(box->Drive(), QChar(u'C'));
        QCOMPARE(pressed(), QStringLiteral("C"));
        // The toolbar shows and hides through its command.
        action(QStringLiteral("ShowToolBarDrives"))->trigger();
        QVERIFY(!driveBar()->isVisible());
        action(QStringLiteral("ShowToolBarDrives"))->trigger();
        QVERIFY(driveBar()->isVisible());
    }

    void drivesComingAndGoingReachBoxAndBar() {
        auto* box = window->findChild<TOxDriveComboBox*>(QStringLiteral("DriveBox"));
        QVERIFY(QDir().mkpath(fx->path(QStringLiteral("f"))));
        // Adding a section for F and reloading the map brings a fourth button; QTRY waits because
        // box and bar pick up the change asynchronously, and F then sits at index 3 after C, D and
        // E.
        fx->writeMap(kMap + "[F]\nPath=f\nType=fixed\n");
        platform::DriveMap::instance().reload();
        QTRY_COMPARE(barLetters(), QStringLiteral("CDEF"));
        QCOMPARE(box->IndexOfDrive(u'F'), 3);
        fx->writeMap(kMap);
        platform::DriveMap::instance().reload();
        QTRY_COMPARE(barLetters(), QStringLiteral("CDE"));
        QCOMPARE(box->IndexOfDrive(u'F'), -1);
    }

    void overviewRemembersRemovableMedia() {
        QAction* overview = action(QStringLiteral("DriveOverview"));
        QCOMPARE(overview->text(), QStringLiteral("&Laufwerksübersicht ..."));
        QCOMPARE(overview->shortcut(), QKeySequence(Qt::Key_F6));
        // The switch starts off, so the first opening hides removable media.
        QVERIFY(!Options().OverviewRemovable);
        QStringList rows;
        onOverview([&rows](TFormDriveOverView* form) {
            QVERIFY(!form->ShowRemovable());
            QCOMPARE(form->DriveList->topLevelItemCount(), 2); // C: and the totals
            // Clicking the switch adds a row at once. The count is stored and compared after
            // trigger() returns, because a failed check inside the lambda only leaves the lambda.
            form->chkRemovable->click();
            rows << QString::number(form->DriveList->topLevelItemCount());
        });
        overview->trigger();
        QCOMPARE(rows, QStringList{QStringLiteral("3")});
        QVERIFY(Options().OverviewRemovable);
        // After OK the command holds no open overview.
        QVERIFY(!window->DriveCommands()->Overview());
        // Opened again, it starts with the switch on; a drive arriving meanwhile is listed.
        onOverview([this](TFormDriveOverView* form) {
            QVERIFY(form->ShowRemovable());
            QCOMPARE(form->DriveList->topLevelItemCount(), 3);
            QVERIFY(QDir().mkpath(fx->path(QStringLiteral("f"))));
            // F arrives with size and free space while the dialog is open, and the list grows to 4
            // rows without reopening.
            fx->writeMap(kMap + "[F]\nPath=f\nType=fixed\nSerial=3\nSize=10\nFree=5\n");
            platform::DriveMap::instance().reload();
            QTRY_COMPARE(form->DriveList->topLevelItemCount(), 4);
        });
        overview->trigger();
        QVERIFY(Options().OverviewRemovable);
    }

    void commandsThisSystemLacks_data() {
        // Each row gives an action name and the caption it must show.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("disc copy") << "DiscCopy"
                                   << "Diskette &kopieren";
        QTest::newRow("format without a disk tool") << "DiskFormat"
                                                    << "Diskette &formatieren";
        QTest::newRow("connect") << "NetConnect"
                                 << "Netzwerklaufwerk &verbinden ...";
        QTest::newRow("disconnect") << "NetDisconnect"
                                    << "Netzwerklaufwerk &trennen ...";
    }
    void commandsThisSystemLacks() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        // A PATH without the disk tool.
        qputenv("PATH", fx->hostPath(QStringLiteral("nothing")));
        QCOMPARE(action(name)->text(), caption);
        action(name)->trigger();
        // Each command shows the same information box, with OK only and help context 0.
        QCOMPARE(log(), QStringLiteral("MSG\tInformation\tOK\t0\tDiese Funktion steht auf diesem "
                                       "System nicht zur Verfügung.\n"));
    }

    void formatStartsTheDiskTool() {
        // An executable gnome-disks script is the only tool on PATH; DiskFormat then logs a RUN
        // line with its fixture path.
        fx->makeFile(QStringLiteral("bin/gnome-disks"), "#!/bin/sh\nexit 0\n");
        QCOMPARE(::chmod(fx->hostPath(QStringLiteral("bin/gnome-disks")).constData(), 0755), 0);
        qputenv("PATH", fx->hostPath(QStringLiteral("bin")));
        action(QStringLiteral("DiskFormat"))->trigger();
        QCOMPARE(log(),
                 QStringLiteral("RUN\t") + fx->path(QStringLiteral("bin/gnome-disks")) + u'\n');
        // A tool that cannot start says why.
        QCOMPARE(::chmod(fx->hostPath(QStringLiteral("bin/gnome-disks")).constData(), 0644), 0);
        fx->makeFile(QStringLiteral("bin2/gnome-disks"), "not a program");
        QCOMPARE(::chmod(fx->hostPath(QStringLiteral("bin2/gnome-disks")).constData(), 0755), 0);
        qputenv("PATH", fx->hostPath(QStringLiteral("bin2")));
        action(QStringLiteral("DiskFormat"))->trigger();
        QVERIFY2(log().contains(QStringLiteral("MSG\tError\tOK\t0\tFehler beim Ausführen von: "
                                               "gnome-disks\\n")),
                 qPrintable(log()));
    }

    void networkCommandsFollowThePolicy() {
        window->UpdateActions();
        QVERIFY(action(QStringLiteral("NetConnect"))->isEnabled());
        QCOMPARE(action(QStringLiteral("NetConnect"))->toolTip(),
                 QStringLiteral("Netzwerklaufwerk verbinden."));
        // With the option set, the next UpdateActions disables both network commands.
        Options().NoNetConnectDisconnect = true;
        window->UpdateActions();
        QVERIFY(!action(QStringLiteral("NetConnect"))->isEnabled());
        QVERIFY(!action(QStringLiteral("NetDisconnect"))->isEnabled());
    }

    void rescanReadsTheWholeDrive_data() {
        QTest::addColumn<bool>("fullScan");
        QTest::newRow("full scan off") << false;
        QTest::newRow("full scan on") << true;
    }
    void rescanReadsTheWholeDrive() {
        QFETCH(bool, fullScan);
        // Both settings must end alike: the rescan loads C:\a\b\c, keeps the current folder,
        // leaves FullDriveScan as it was and writes nothing to the log.
        model()->SetFullDriveScan(fullScan);
        QVERIFY(!model()->FindLoadedNode(QStringLiteral("C:\\a\\b\\c")));
        window->DriveCommands()->RescanDriveExecute();
        QVERIFY(model()->FindLoadedNode(QStringLiteral("C:\\a\\b\\c")));
        QCOMPARE(model()->Directory(), QStringLiteral("C:\\start"));
        QCOMPARE(model()->FullDriveScan(), fullScan);
        QCOMPARE(log(), QString());
    }

    void rescanWithoutASelection() {
        // A tree that never selected anything: the window's always has a selection.
        TDriveView tree(TDriveInfo::Instance(), platform::DriveMap::instance());
        tree.Model()->RefreshDrives(false, dsDisplayName);
        QVERIFY(!tree.Model()->Selected());
        TTreeOnlyContext context(&tree);
        QWidget host;
        TActionRegistry registry(&host);
        TDriveCommands commands(context, registry, &host);
        commands.RescanDriveExecute();
        // With no selection the rescan beeps, shows an error and changes neither the full-scan
        // flag nor the selection.
        QCOMPARE(log(), QStringLiteral("BEEP\tError\nMSG\tError\tOK\t0\tKein Verzeichnis "
                                       "fokusiert.\n"));
        QVERIFY(!tree.Model()->FullDriveScan());
        QVERIFY(!tree.Model()->Selected());
    }

    void rescanFallsBackToTheRoot() {
        window->TreeView1->SetDirectory(QStringLiteral("C:\\gone"));
        QCOMPARE(model()->Directory(), QStringLiteral("C:\\gone"));
        // The selected folder is deleted, so the rescan cannot come back to it and lands on the
        // drive root, with full scan off again.
        QVERIFY(QDir().rmdir(fx->path(QStringLiteral("c/gone"))));
        window->DriveCommands()->RescanDriveExecute();
        QCOMPARE(model()->Directory(), QStringLiteral("C:\\"));
        QVERIFY(!model()->FullDriveScan());
    }
};

QTEST_MAIN(TestDriveCommands)
#include "tst_drivecommands.moc"
