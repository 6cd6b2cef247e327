/*
 * Tests TDriveBar against a fixture drive map. Each test gets a fresh drive info, main window,
 * toolbar and menu from init, then calls Rebuild to fill one slot per drive plus the network
 * neighbourhood, each slot with a button and a menu item. The helpers pressed and treeDrive report
 * the checked button and the tree's selected drive. With them the tests check that clicks, button
 * triggers and shortcuts move a linked TDriveView, and that the tree's own moves press the
 * matching button. The window owns the bar, menu, toolbar and tree, and cleanup destroys it before
 * the info and fixture they were built from.
 */
#include "support/DriveFixture.h"
#include "support/TestEnvironment.h"
#include "tree/TDriveInfo.h"
#include "tree/TDriveTreeModel.h"
#include "tree/ui/TDriveBar.h"
#include "tree/ui/TDriveView.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QToolBar>

using namespace platform;

namespace {

// A: a floppy drive without a disk, C: fixed, D: a CD-ROM whose label needs care, M: and N:
// two network drives, and the network neighbourhood.
const QByteArray kMap = "[A]\nType=removable\n"
                        "[C]\nPath=c\nType=fixed\n"
                        "[D]\nPath=cd\nType=cdrom\nLabel=\xEF\xBB\xBF"
                        "a?b \xF0\x9F\x93\x80...\n"
                        "[M]\nPath=share\nType=remote\nRemote=\\\\SRV\\SHARE\n"
                        "[N]\nPath=share\nType=remote\nRemote=\\\\SRV\\SHARE\n"
                        "[Network]\nPresent=1\n\\\\SRV\\SHARE=share\n";

} // namespace

// The drive bar: its slots, hints, shortcuts and icons, and the switching of the tree.
class TestDriveBar : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Recreated in init for every test, so each test starts from kMap even after
    // leftOverSlotsAreCleared rewrites the map.
    std::unique_ptr<DriveFixture> fx;
    std::unique_ptr<TDriveInfo> info;
    std::unique_ptr<QMainWindow> window;
    QToolBar* toolbar = nullptr;
    TDriveView* tree = nullptr;
    TDriveBar* bar = nullptr;

    // Letter of the tree's selected node, or a null QChar when nothing is selected; the tests
    // compare it with pressed to see that tree and bar agree.
    QChar treeDrive() const {
        const TDriveTreeModel* model = tree->Model();
        return model->Selected() ? model->GetDrive(model->Selected()) : QChar();
    }
    // The letter of the button that is down, or a null character.
    QChar pressed() const {
        // Only the used slots are scanned, and the first checked button wins.
        for (int slot = 0; slot < bar->UsedSlots(); ++slot)
            if (bar->Button(slot)->isChecked())
                return bar->Button(slot)->data().toChar();
        return {};
    }
    // Called only after Rebuild, so the buttons exist when the bar is linked.
    void linkTree() {
        tree = new TDriveView(*info, DriveMap::instance(), window.get());
        // The tree needs its drive roots before SetDirectory can select C:.
        tree->Model()->RefreshDrives(false, dsDisplayName);
        tree->SetDirectory(QStringLiteral("C:\\"));
        window->setCentralWidget(tree);
        // Linking last lets the bar press C:'s button at once, which clickSwitchesTheTree checks
        // before any click.
        bar->SetDriveView(tree);
    }

private slots:
    // Created once for the whole run, unlike the objects that init builds for each test.
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }
    void init() {
        fx = std::make_unique<DriveFixture>(kMap);
        info = std::make_unique<TDriveInfo>(DriveMap::instance());
        info->Load();
        window = std::make_unique<QMainWindow>();
        // The toolbar belongs to the window; leftOverSlotsAreCleared counts its actions.
        toolbar = window->addToolBar(QStringLiteral("Laufwerke"));
        auto* menu = new QMenu(QStringLiteral("ShortCuts"), window.get());
        // Parented to the window, so window.reset() in cleanup destroys the bar too.
        bar = new TDriveBar(*info, toolbar, menu, window.get(), window.get());
    }
    void cleanup() {
        // The window goes first because the bar and tree it owns were built from *info; tree is
        // then nulled because it points into the destroyed window.
        window.reset();
        tree = nullptr;
        info.reset();
        fx.reset();
    }

    // The six slots are A:, C:, D:, M:, N: and the neighbourhood, in letter order with the network
    // last, as the string below spells out.
    void slotsFollowTheDrives() {
        bar->Rebuild();
        QCOMPARE(bar->UsedSlots(), 6);
        const QString letters = QStringLiteral("ACDMN\\");
        for (int slot = 0; slot < 6; ++slot) {
            const QChar drive = letters.at(slot);
            QAction* button = bar->Button(slot);
            QAction* item = bar->MenuItem(slot);
            QCOMPARE(button->data().toChar(), drive);
            QCOMPARE(item->data().toChar(), drive);
            QVERIFY(button->isVisible() && button->isEnabled());
            QVERIFY(item->isVisible() && item->isEnabled());
            // The neighbourhood button shows two backslashes, its tooltip carries no shortcut
            // hint, and its menu item has no shortcut.
            if (drive == TDriveInfo::NetworkDrive) {
                QCOMPARE(button->text(), QStringLiteral("\\\\"));
                QCOMPARE(button->toolTip(), QStringLiteral("Netzwerkumgebung"));
                QVERIFY(item->shortcut().isEmpty());
                continue;
            }
            QCOMPARE(button->text(), QString(drive));
            QCOMPARE(item->text(), QString(drive));
            // The hint uses the German key names while the real shortcut uses Qt's; for C: the
            // tooltip ends in " (Umsch+Strg+C)" and the shortcut is Shift+Ctrl+C.
            QCOMPARE(button->toolTip(),
                     info->LongPrettyName(drive) + QStringLiteral(" (Umsch+Strg+%1)").arg(drive));
            QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Shift+Ctrl+%1").arg(drive)));
        }
        // Slot 2 is D:; the end of its label must reach the tooltip unchanged.
        QVERIFY(bar->Button(2)->toolTip().contains(QString::fromUtf8("\xF0\x9F\x93\x80")));
        // Slots never used have no button yet, and their menu items stay hidden.
        QVERIFY(!bar->Button(6));
        // Slot 6 has a menu item but no button, so MenuItem(6) may be dereferenced here and
        // Button(6) may not.
        QVERIFY(!bar->MenuItem(6)->isVisible());
    }

    // Slots 3 and 4 are M: and N:; N: reuses M:'s icon index without reading its own, so N:'s
    // ImageIndex stays -1.
    void furtherNetworkDrivesTakeTheFirstIcon() {
        bar->Rebuild();
        QVERIFY(bar->SlotImage(3) >= 0);
        QCOMPARE(bar->SlotImage(4), bar->SlotImage(3));
        // N:'s own icon was never read.
        QCOMPARE(info->Data(u'N').ImageIndex, -1);
        QCOMPARE(info->Data(u'M').ImageIndex, bar->SlotImage(3));
        // The neighbourhood keeps its own icon.
        QCOMPARE(bar->SlotImage(5), info->Data(u'\\').ImageIndex);
    }

    void leftOverSlotsAreCleared() {
        bar->Rebuild();
        QCOMPARE(bar->UsedSlots(), 6);
        // Drives go away: C: moves to the first slot, the rest are left over.
        fx->writeMap("[C]\nPath=c\nType=fixed\n[N]\nPath=share\nType=remote\n"
                     "[Network]\nPresent=1\n");
        // The shared DriveMap must reread the file before info->Load can see the new drives.
        DriveMap::instance().reload();
        info->Load();
        bar->Rebuild();
        QCOMPARE(bar->UsedSlots(), 3);
        QCOMPARE(bar->Button(0)->data().toChar(), QChar(u'C'));
        QCOMPARE(bar->Button(1)->data().toChar(), QChar(u'N'));
        QCOMPARE(bar->MenuItem(1)->shortcut(), QKeySequence(QStringLiteral("Shift+Ctrl+N")));
        QCOMPARE(bar->Button(2)->data().toChar(), QChar(u'\\'));
        // Each left-over slot is hidden, disabled, without data or shortcut, and has image -1.
        for (int slot = 3; slot < 6; ++slot) {
            QAction* button = bar->Button(slot);
            QVERIFY(!button->isVisible());
            QVERIFY(!button->isEnabled());
            QVERIFY(!button->data().isValid());
            QVERIFY(!bar->MenuItem(slot)->isVisible());
            QVERIFY(!bar->MenuItem(slot)->isEnabled());
            QVERIFY(bar->MenuItem(slot)->shortcut().isEmpty());
            QCOMPARE(bar->SlotImage(slot), -1);
        }
        // The buttons are reused, not added again.
        QCOMPARE(toolbar->actions().size(), 6);
    }

    // Each row gives the letter clicked and the drive that tree and bar show afterwards.
    void clickSwitchesTheTree_data() {
        QTest::addColumn<QChar>("drive");
        QTest::addColumn<QChar>("expected");
        QTest::newRow("CD-ROM") << QChar(u'D') << QChar(u'D');
        QTest::newRow("lower case") << QChar(u'm') << QChar(u'M');
        // The tree has no root for A: (floppies left out): it stays, and so does the button.
        QTest::newRow("no root in the tree") << QChar(u'A') << QChar(u'C');
        // Q: is not in the map, so the click changes nothing and C: stays.
        QTest::newRow("not a drive") << QChar(u'Q') << QChar(u'C');
    }
    // Every row starts with C:'s button down.
    void clickSwitchesTheTree() {
        QFETCH(QChar, drive);
        QFETCH(QChar, expected);
        bar->Rebuild();
        linkTree();
        QCOMPARE(pressed(), QChar(u'C'));
        bar->DriveClicked(drive);
        QCOMPARE(treeDrive(), expected);
        QCOMPARE(pressed(), expected);
    }

    // The window must be shown and active, or the key click below never reaches the shortcut.
    void buttonsAndShortcutsSwitchTheTree() {
        bar->Rebuild();
        linkTree();
        window->show();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // Button 2 is D:.
        bar->Button(2)->trigger();
        QCOMPARE(treeDrive(), QChar(u'D'));
        QCOMPARE(pressed(), QChar(u'D'));
        // A button of a drive the tree lacks pops up again.
        bar->Button(0)->trigger();
        QCOMPARE(treeDrive(), QChar(u'D'));
        QCOMPARE(pressed(), QChar(u'D'));
        // Shift+Ctrl+M sent to the tree fires M:'s menu shortcut.
        QTest::keyClick(tree, Qt::Key_M, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(treeDrive(), QChar(u'M'));
        QCOMPARE(pressed(), QChar(u'M'));
        // The tree moving by itself presses its drive's button.
        tree->SetDirectory(QStringLiteral("C:\\"));
        QCOMPARE(pressed(), QChar(u'C'));
        // The tree has a network node only after SetShowNetwork and a refresh; then the UNC path
        // selects it and presses the neighbourhood's button.
        tree->Model()->SetShowNetwork(true);
        tree->Model()->RefreshDrives(false, dsDisplayName);
        tree->SetDirectory(QStringLiteral("\\\\SRV\\SHARE"));
        QCOMPARE(pressed(), QChar(u'\\'));
    }
};

// A full application object is needed because the tests build widgets.
QTEST_MAIN(TestDriveBar)
#include "tst_drivebar.moc"
