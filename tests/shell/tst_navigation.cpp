/*
 * Drives the main window's navigation commands (up, root, tidy, swap, equalize, refresh) on a
 * fixture whose drive C holds the folders T\DATA and T\OTHER, and whose network holds the share
 * \\SRV\SHARE. init builds a fresh fixture and session before every test, and start launches the
 * main window with command-line arguments. With "/N" and two paths, the tests expect the second
 * file window to show the second path. The helpers wait until a list has finished loading before
 * paths, selections, sort or criteria are compared. Commands are reached by object name, through
 * the action registry, or by keys sent to a focused widget, so both the registry and the shortcut
 * routing are covered.
 */
#include "filelist/TDirView.h"
#include "filelist/ui/TOxListView.h"
#include "platform/DriveMap.h"
#include "shell/TActionRegistry.h"
#include "shell/TNVWMain.h"
#include "shell/TNorvaneApplication.h"
#include "shell/settings/TOptions.h"
#include "support/DriveFixture.h"
#include "support/MainWindowSession.h"
#include "tree/TDriveInfo.h"
#include "tree/TDriveTreeModel.h"
#include "tree/TTreeNode.h"
#include "tree/ui/TDriveView.h"

#include <QAction>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <map>

using namespace platform;

// The navigation commands of the main window, triggered by their names as the menus and
// keys do, on a drive map of temporary folders with a network share.
class TestNavigation : public QObject {
    Q_OBJECT

    std::unique_ptr<DriveFixture> fx;

    // Text the program wrote to the fixture's automation log; a test that expects an empty log
    // shows the command produced no messages.
    QString log() const { return automationLog(*fx); }
    // Needs fx, which init sets, so it is usable only inside a test function.
    std::unique_ptr<TNVWMain> start(const QStringList& args) { return startMainWindow(*fx, args); }

    // Looks the action up by its object name, the same name the registry answers to in
    // commandsHaveTheirCaptionsAndKeys.
    static QAction* action(TNVWMain* window, const char* name) {
        return window->findChild<QAction*>(QString::fromLatin1(name));
    }

    static void waitListed(TDirView* list) {
        // Polls while processing events until the list is neither loading nor waiting for an
        // update and holds items; a folder that lists no items would time out here.
        QTRY_VERIFY(!list->Loading() && !list->UpdatePending() && list->Count() > 0);
    }

    // Both file windows, C:\T\DATA and C:\T\OTHER, each listed.
    std::unique_ptr<TNVWMain> startBothListed() {
        // The first file window is listed at once; the second is waited for by path because it can
        // still show something else when start returns.
        auto window = start(
            {QStringLiteral("/N"), QStringLiteral("C:\\T\\DATA"), QStringLiteral("C:\\T\\OTHER")});
        waitListed(window->LV1);
        // The path is awaited before the listing, since waitListed alone could pass on the listing
        // of the folder shown before.
        waitShows(window->LV2, QStringLiteral("C:\\T\\OTHER"));
        return window;
    }

    static void waitShows(TDirView* list, const QString& path) {
        QTRY_COMPARE(list->Path(), path);
        waitListed(list);
    }

    // Sorted, so two windows can be compared whatever sort order each list has; swap carries the
    // sort with it and reorders rows.
    static QStringList selectedNames(const TDirView* list) {
        QStringList names;
        for (int i = 0; i < list->Count(); ++i)
            if (list->Item(i).Selected)
                names << list->Item(i).Name;
        names.sort();
        return names;
    }

    static void select(TDirView* list, const QString& name) {
        // A missing name fails with that name as the message instead of selecting row -1.
        const int index = list->IndexOf(name);
        QVERIFY2(index >= 0, qPrintable(name));
        // A range from index to index selects exactly that one row.
        list->SetSelected(index, index, true);
    }

private slots:
    void init() {
        // Drive C is the fixture folder c, D is a CD drive, and the network holds one share backed
        // by the folder share.
        fx = std::make_unique<DriveFixture>("[C]\nPath=c\n[D]\nType=cdrom\n"
                                            "[Network]\nPresent=1\n\\\\SRV\\SHARE=share\n");
        // Only README.TXT has content; the other files are empty, and each one also creates its
        // folders.
        fx->makeFile(QStringLiteral("c/T/DATA/README.TXT"), "hello");
        fx->makeFile(QStringLiteral("c/T/DATA/Sub/inner.txt"));
        fx->makeFile(QStringLiteral("c/T/OTHER/x.txt"));
        fx->makeFile(QStringLiteral("c/T/OTHER/in/y.txt"));
        fx->makeFile(QStringLiteral("share/Docs/Deep/file.txt"));
        // Called after the files exist, so the session starts on the finished tree.
        prepareSession(*fx);
    }
    void cleanup() {
        // The session is ended before the fixture goes, in that order.
        endSession();
        fx.reset();
    }

    // Every command carries the caption and the key the user knows it by.
    void commandsHaveTheirCaptionsAndKeys_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("key");
        // Captions are the German menu texts, with & before the mnemonic letter; the empty
        // sequence for DirRoot checks that it has no key.
        QTest::newRow("up") << "DirUp"
                            << "Übergeordnetes Verzeichnis" << QKeySequence(Qt::Key_Backspace);
        QTest::newRow("root") << "DirRoot"
                              << "Root-Verzeichnis" << QKeySequence();
        QTest::newRow("tidy") << "GoHome"
                              << "Auf&räumen" << QKeySequence(Qt::CTRL | Qt::Key_Y);
        QTest::newRow("swap") << "SwapWindows"
                              << "Dateifenster &tauschen" << QKeySequence(Qt::CTRL | Qt::Key_U);
        QTest::newRow("equalize") << "EqualizeWindows"
                                  << "Datei&fenster angleichen"
                                  << QKeySequence(Qt::CTRL | Qt::Key_N);
        QTest::newRow("refresh") << "Aktualisieren"
                                 << "A&ktualisieren" << QKeySequence(Qt::Key_F5);
    }
    void commandsHaveTheirCaptionsAndKeys() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, key);
        auto window = start({QStringLiteral("C:\\T")});
        const QList<QAction*> found = window->findChildren<QAction*>(name);
        // Exactly one action may carry the name, and the registry must hand back that same object.
        QCOMPARE(found.size(), 1);
        QCOMPARE(window->Actions()->Action(name), found.first());
        QCOMPARE(found.first()->text(), caption);
        QCOMPARE(found.first()->shortcut(), key);
    }

    // A key that two enabled commands claimed would do nothing at all (Qt calls it
    // ambiguous), so every key belongs to one command of the window.
    void everyKeyBelongsToOneCommand() {
        auto window = start({QStringLiteral("C:\\T")});
        std::map<QString, QString> owners;
        // Disabled actions are skipped: only enabled shortcuts compete for a key.
        for (QAction* a : window->findChildren<QAction*>()) {
            if (!a->isEnabled())
                continue;
            for (const QKeySequence& key : a->shortcuts()) {
                // Keys are compared by their text, so "Ctrl+U" from two actions counts as one key.
                const QString text = key.toString();
                QVERIFY2(!owners.contains(text),
                         qPrintable(text + ": " + owners[text] + ", " + a->objectName()));
                owners[text] = a->objectName();
            }
        }
        // Shows the loop really collected the window's keys and did not pass because nothing was
        // found.
        QVERIFY(owners.contains(QStringLiteral("Ctrl+U")));
        QVERIFY(owners.contains(QStringLiteral("F5")));
    }

    void upGoesToTheParentInTreeAndList() {
        auto window = start({QStringLiteral("C:\\T\\DATA\\Sub")});
        action(window.get(), "DirUp")->trigger();
        // Tree and list follow at once; only the title is polled, because it is updated later, and
        // it ends with the new path.
        QCOMPARE(window->TreeView1->Directory(), QStringLiteral("C:\\T\\DATA"));
        QCOMPARE(window->LV1->Path(), QStringLiteral("C:\\T\\DATA"));
        QTRY_COMPARE(window->windowTitle(), QStringLiteral("Norvane Pro/LX - C:\\T\\DATA"));
    }

    // Backspace goes up in a file window, and only there: in the tree it does nothing.
    void backspaceGoesUpInAFileWindow() {
        auto window = start({QStringLiteral("C:\\T\\DATA")});
        // Key events reach shortcuts only in the active window, so the test waits for activation
        // first.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        waitListed(window->LV1);
        window->TreeView1->setFocus();
        QTRY_VERIFY(window->TreeView1->hasFocus());
        // With the tree focused, Backspace must leave the list at C:\T\DATA.
        QTest::keyClick(window->TreeView1, Qt::Key_Backspace);
        QCOMPARE(window->LV1->Path(), QStringLiteral("C:\\T\\DATA"));
        window->LV1View->setFocus();
        QTRY_VERIFY(window->LV1View->hasFocus());
        // DirUp is enabled by the active list, so it is awaited after the focus moves, before the
        // key is sent.
        QTRY_VERIFY(action(window.get(), "DirUp")->isEnabled());
        QTest::keyClick(window->LV1View, Qt::Key_Backspace);
        // Going up from the list also moves the tree.
        QCOMPARE(window->LV1->Path(), QStringLiteral("C:\\T"));
        QCOMPARE(window->TreeView1->Directory(), QStringLiteral("C:\\T"));
    }

    // Up is offered where there is a parent, and follows the active window: at a drive
    // root, and on the network node, there is none.
    void upIsOfferedWhereThereIsAParent_data() {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<bool>("enabled");
        // A share's parent is the network node, so up stays enabled on \\SRV\SHARE; the drive root
        // is the only row without a parent.
        QTest::newRow("folder") << "C:\\T" << true;
        QTest::newRow("drive root") << "C:\\" << false;
        QTest::newRow("share") << "\\\\SRV\\SHARE" << true;
        QTest::newRow("share folder") << "\\\\SRV\\SHARE\\Docs" << true;
    }
    void upIsOfferedWhereThereIsAParent() {
        QFETCH(QString, directory);
        QFETCH(bool, enabled);
        auto window = start({QStringLiteral("C:\\T\\DATA")});
        waitListed(window->LV1);
        QAction* up = action(window.get(), "DirUp");
        // Up is enabled at C:\T\DATA first, so a change in the last check comes from the new
        // directory.
        QVERIFY(up->isEnabled());
        QVERIFY(window->TreeView1->SetDirectory(directory));
        waitListed(window->LV1);
        // The list follows the tree's directory once it has been listed.
        QCOMPARE(window->LV1->Path(), directory);
        QTRY_COMPARE(up->isEnabled(), enabled);
    }

    void upFollowsTheActiveWindow() {
        // The first window shows C:\T, which has a parent; the second shows C:\, which has none.
        auto window =
            start({QStringLiteral("/N"), QStringLiteral("C:\\T"), QStringLiteral("C:\\")});
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        waitListed(window->LV1);
        QTRY_COMPARE(window->LV2->Path(), QStringLiteral("C:\\"));
        QAction* up = action(window.get(), "DirUp");
        QTRY_VERIFY(up->isEnabled());
        window->LV2View->setFocus();
        // Focusing a list's view makes it the active list, and DirUp is recomputed for that list.
        QTRY_COMPARE(window->ActiveList(), window->LV2);
        QTRY_VERIFY(!up->isEnabled());
        window->LV1View->setFocus();
        QTRY_COMPARE(window->ActiveList(), window->LV1);
        QTRY_VERIFY(up->isEnabled());
    }

    // Root goes to the drive's root; on the network to the share the folder lies in, not to
    // the first three characters of the path.
    void rootGoesToTheRootOfTheDriveOrShare_data() {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("root");
        QTest::newRow("folder") << "C:\\T\\DATA\\Sub"
                                << "C:\\";
        // Root on a root stays where it is, for a drive as for a share.
        QTest::newRow("drive root") << "C:\\"
                                    << "C:\\";
        // "\\SRV\SHARE\Docs\Deep" goes to "\\SRV\SHARE", the share the folder lies in.
        QTest::newRow("share folder") << "\\\\SRV\\SHARE\\Docs\\Deep"
                                      << "\\\\SRV\\SHARE";
        QTest::newRow("share") << "\\\\SRV\\SHARE"
                               << "\\\\SRV\\SHARE";
    }
    void rootGoesToTheRootOfTheDriveOrShare() {
        QFETCH(QString, directory);
        QFETCH(QString, root);
        auto window = start({QStringLiteral("C:\\T")});
        // The list follows the tree at once, so no wait is needed before the trigger.
        QVERIFY(window->TreeView1->SetDirectory(directory));
        QCOMPARE(window->LV1->Path(), directory);
        action(window.get(), "DirRoot")->trigger();
        QCOMPARE(window->TreeView1->Directory(), root);
        QCOMPARE(window->LV1->Path(), root);
        // None of the four cases may write to the log.
        QVERIFY(log().isEmpty());
    }

    // Tidying collapses what does not lead to the selected folder and keeps that way open.
    void tidyCollapsesTheTreeToTheCurrentPath() {
        auto window = start({QStringLiteral("C:\\T\\DATA")});
        TDriveTreeModel* model = window->TreeView1->Model();
        // Collapsing OTHER and the network root shows tidying closes branches that are off the way
        // to C:\T\DATA.
        TTreeNode* other = model->FindNodeToPath(QStringLiteral("C:\\T\\OTHER"));
        TTreeNode* network = model->DriveRoot(TDriveInfo::NetworkDrive);
        QVERIFY(other && network);
        QVERIFY(model->Expand(other));
        QVERIFY(model->Expand(network));
        QVERIFY(model->Expand(model->FindNodeToPath(QStringLiteral("C:\\T\\DATA"))));
        action(window.get(), "GoHome")->trigger();
        // Nodes are looked up again among the loaded nodes: tidying leaves them loaded and only
        // collapses them.
        QVERIFY(!model->FindLoadedNode(QStringLiteral("C:\\T\\OTHER"))->Data.Expanded);
        QVERIFY(!model->DriveRoot(TDriveInfo::NetworkDrive)->Data.Expanded);
        for (const char* open : {"C:\\", "C:\\T", "C:\\T\\DATA"})
            QVERIFY2(model->FindLoadedNode(QString::fromLatin1(open))->Data.Expanded, open);
        // Tidying leaves the selected folder as it was.
        QCOMPARE(window->TreeView1->Directory(), QStringLiteral("C:\\T\\DATA"));
    }

    // Swapping exchanges directory, mask, the criteria and sort with the selection and the
    // focused row; the time limits stay with their window. Names that are hard to carry
    // over keep their selection.
    void swapExchangesTheFileWindows() {
        // These files make C:\T\DATA hold README.TXT, Sub and four names that are hard to carry
        // over, six entries in all.
        const QStringList hostile{QStringLiteral("..."), QStringLiteral("a."),
                                  QStringLiteral("a\u00e9\U0001F600.txt"),
                                  QStringLiteral("\uFEFFbom.txt")};
        for (const QString& name : hostile)
            fx->makeFile(QStringLiteral("c/T/DATA/") + name);
        auto window = startBothListed();
        TDirView* lv1 = window->LV1;
        TDirView* lv2 = window->LV2;
        TFilterCriteria criteria = lv1->Criteria();
        // SelFileTimeFrom is a time limit and must stay in the first window; SelFileSizeTo must
        // move with the swap.
        criteria.SelFileTimeFrom = 100;
        criteria.SelFileSizeTo = 1000;
        lv1->SetCriteria(criteria);
        lv2->SetSort(1, false);
        // A new mask makes the list read its folder again, hence the wait below.
        lv2->SetMask(QStringLiteral("*.txt"));
        waitListed(lv2);
        // Every entry of the first window, whatever names the hostile ones got.
        lv1->SetSelected(0, lv1->Count() - 1, true);
        select(lv2, QStringLiteral("x.txt"));
        const QStringList lv1Selected = selectedNames(lv1);
        QCOMPARE(lv1Selected.size(), 6);
        const QStringList lv2Selected = selectedNames(lv2);

        // The spies are made before the trigger so the loads the swap starts are caught.
        QSignalSpy loaded1(lv1, &TDirView::OnLoaded);
        QSignalSpy loaded2(lv2, &TDirView::OnLoaded);
        action(window.get(), "SwapWindows")->trigger();
        // Paths change at once; selection, mask and sort are checked only after both windows have
        // loaded again.
        QCOMPARE(lv1->Path(), QStringLiteral("C:\\T\\OTHER"));
        QCOMPARE(lv2->Path(), QStringLiteral("C:\\T\\DATA"));
        QTRY_VERIFY(!loaded1.isEmpty() && !loaded2.isEmpty());
        waitListed(lv1);
        waitListed(lv2);
        QCOMPARE(selectedNames(lv1), lv2Selected);
        QCOMPARE(selectedNames(lv2), lv1Selected);
        QCOMPARE(lv1->Mask(), QStringLiteral("*.txt"));
        QVERIFY(lv2->Mask() != QStringLiteral("*.txt"));
        QCOMPARE(lv1->SortColumn(), 1);
        QVERIFY(!lv1->SortAscending());
        // The first window's sort was column 0, and that now sits in the second.
        QCOMPARE(lv2->SortColumn(), 0);
        QCOMPARE(lv2->Criteria().SelFileSizeTo, 1000);
        QVERIFY(lv1->Criteria().SelFileSizeTo != 1000);
        // The time limits stayed put: 100 in the first window, 0 in the second.
        QCOMPARE(lv1->Criteria().SelFileTimeFrom, quint16(100));
        QCOMPARE(lv2->Criteria().SelFileTimeFrom, quint16(0));
        // The tree follows the active window.
        QCOMPARE(window->TreeView1->Directory(), QStringLiteral("C:\\T\\OTHER"));
        // The title shows the active window's mask in parentheses after the path.
        QTRY_COMPARE(window->windowTitle(),
                     QStringLiteral("Norvane Pro/LX - C:\\T\\OTHER  (*.txt)"));
    }

    void swapKeepsTheFocusedRowOfTheOtherWindow() {
        // Both windows show the same folder, so the row numbers mean the same entries in each.
        auto window = start(
            {QStringLiteral("/N"), QStringLiteral("C:\\T\\DATA"), QStringLiteral("C:\\T\\DATA")});
        waitListed(window->LV1);
        QTRY_COMPARE(window->LV2->Path(), QStringLiteral("C:\\T\\DATA"));
        waitListed(window->LV2);
        auto focus = [](TOxListView* view, int row) {
            // NoUpdate moves only the current row and leaves the selection alone.
            view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                                    QItemSelectionModel::NoUpdate);
        };
        focus(window->LV1View, 1);
        focus(window->LV2View, 2);
        action(window.get(), "SwapWindows")->trigger();
        // After the swap the first view has the second's focused row, 2, and the second has row 1.
        QTRY_COMPARE(window->LV1View->currentIndex().row(), 2);
        QTRY_COMPARE(window->LV2View->currentIndex().row(), 1);
    }

    // A folder chosen before the swapped list was read keeps its own selection: the names
    // of the swap belong to the other folder.
    void folderChosenDuringASwapSelectsNothing() {
        // THIRD also holds x.txt, the name selected in the second window, so a swapped selection
        // landing in the wrong folder would show up as a selected x.txt.
        fx->makeFile(QStringLiteral("c/T/THIRD/x.txt"));
        auto window = startBothListed();
        TDirView* lv1 = window->LV1;
        TDirView* lv2 = window->LV2;
        select(lv2, QStringLiteral("x.txt"));
        action(window.get(), "SwapWindows")->trigger();
        // The tree chooses THIRD right after the trigger, before the swapped listing has been
        // read.
        QVERIFY(window->TreeView1->SetDirectory(QStringLiteral("C:\\T\\THIRD")));
        QCOMPARE(lv1->Path(), QStringLiteral("C:\\T\\THIRD"));
        QSignalSpy loaded(lv1, &TDirView::OnLoaded);
        // Waits up to 5000 ms for the listing of THIRD.
        QVERIFY(loaded.wait(5000));
        waitListed(lv1);
        QCOMPARE(selectedNames(lv1), QStringList());
    }

    // The keys reach their commands wherever the focus is in the window.
    void keysReachTheirCommands_data() {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<bool>("treeFocused");
        QTest::addColumn<QString>("lv1Path");
        QTest::addColumn<QString>("lv2Path");
        // Swap is tried from the tree and from the list; each row gives the paths expected
        // afterwards.
        QTest::newRow("swap, tree") << QKeySequence(Qt::CTRL | Qt::Key_U) << true << "C:\\T\\OTHER"
                                    << "C:\\T\\DATA";
        QTest::newRow("swap, list") << QKeySequence(Qt::CTRL | Qt::Key_U) << false << "C:\\T\\OTHER"
                                    << "C:\\T\\DATA";
        QTest::newRow("equalize") << QKeySequence(Qt::CTRL | Qt::Key_N) << false << "C:\\T\\DATA"
                                  << "C:\\T\\DATA";
    }
    void keysReachTheirCommands() {
        QFETCH(QKeySequence, key);
        QFETCH(bool, treeFocused);
        QFETCH(QString, lv1Path);
        QFETCH(QString, lv2Path);
        auto window = start(
            {QStringLiteral("/N"), QStringLiteral("C:\\T\\DATA"), QStringLiteral("C:\\T\\OTHER")});
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        waitListed(window->LV1);
        QTRY_COMPARE(window->LV2->Path(), QStringLiteral("C:\\T\\OTHER"));
        waitListed(window->LV2);
        // Both branches are cast to QWidget because the two operands of ?: need a common type.
        QWidget* target = treeFocused ? static_cast<QWidget*>(window->TreeView1)
                                      : static_cast<QWidget*>(window->LV1View);
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        // The key goes to the focused widget and must reach the window's command from there.
        QTest::keySequence(target, key);
        QCOMPARE(window->LV1->Path(), lv1Path);
        QCOMPARE(window->LV2->Path(), lv2Path);
    }

    void equalizeMakesTheOtherWindowLikeTheActiveOne() {
        auto window = start(
            {QStringLiteral("/N"), QStringLiteral("C:\\T\\DATA"), QStringLiteral("C:\\T\\OTHER")});
        TDirView* lv1 = window->LV1;
        TDirView* lv2 = window->LV2;
        waitListed(lv1);
        QTRY_COMPARE(lv2->Path(), QStringLiteral("C:\\T\\OTHER"));
        // Sort column 2, descending, and the selection on the first window are what equalize must
        // copy.
        lv1->SetSort(2, false);
        select(lv1, QStringLiteral("README.TXT"));
        // Made before the trigger so the second window's reload is caught.
        QSignalSpy loaded2(lv2, &TDirView::OnLoaded);
        action(window.get(), "EqualizeWindows")->trigger();
        QCOMPARE(lv2->Path(), QStringLiteral("C:\\T\\DATA"));
        QTRY_VERIFY(!loaded2.isEmpty());
        waitListed(lv2);
        QCOMPARE(selectedNames(lv2), QStringList{QStringLiteral("README.TXT")});
        QCOMPARE(lv2->SortColumn(), 2);
        QVERIFY(!lv2->SortAscending());
        // The active window keeps its path and its selection.
        QCOMPARE(lv1->Path(), QStringLiteral("C:\\T\\DATA"));
        QCOMPARE(selectedNames(lv1), QStringList{QStringLiteral("README.TXT")});
    }

    // Without the second window, swap and equalize are not offered and do nothing.
    void swapAndEqualizeNeedTheSecondWindow_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("swap") << "SwapWindows";
        QTest::newRow("equalize") << "EqualizeWindows";
    }
    void swapAndEqualizeNeedTheSecondWindow() {
        QFETCH(QString, name);
        auto window = start(
            {QStringLiteral("/N"), QStringLiteral("C:\\T\\DATA"), QStringLiteral("C:\\T\\OTHER")});
        QTRY_COMPARE(window->LV2->Path(), QStringLiteral("C:\\T\\OTHER"));
        QAction* command = window->Actions()->Action(name);
        QVERIFY(command->isEnabled());
        // Changing the option alone does not disable anything; UpdateActions recomputes the
        // enabled states.
        Options().SecondFileWin = false;
        window->UpdateActions();
        QVERIFY(!command->isEnabled());
        // A trigger that reaches the slot anyway, as a menu of a later step might send it.
        QMetaObject::invokeMethod(command, "triggered", Q_ARG(bool, false));
        // Both paths unchanged shows the slot itself declines without the second window.
        QCOMPARE(window->LV1->Path(), QStringLiteral("C:\\T\\DATA"));
        QCOMPARE(window->LV2->Path(), QStringLiteral("C:\\T\\OTHER"));
    }
};

// The program's own application object, so exceptions take the program's way.
int main(int argc, char** argv) {
    // Made before the test object so widgets can be built, and used in place of QTEST_MAIN; qExec
    // gets argc and argv so test functions can be chosen on the command line.
    TNorvaneApplication app(argc, argv);
    TestNavigation test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_navigation.moc"
