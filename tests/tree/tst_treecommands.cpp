/*
 * Tests the expand and collapse commands of a drive tree view, on a fixture drive C built from
 * temporary folders. For each test function, init builds a fresh fixture, drive info, view and
 * command set. The command set hands each action and its enable-update callback to a registration
 * callback, which stores them by object name so the tests can refresh and trigger them the way a
 * menu would. Checks read the model's loaded nodes and the view's own expansion state. cleanup
 * undoes any tmpfs mount and then drops the objects in reverse order of creation.
 */
#include "support/DriveFixture.h"
#include "support/TestEnvironment.h"
#include "tree/TDriveInfo.h"
#include "tree/TDriveTreeModel.h"
#include "tree/TTreeNode.h"
#include "tree/ui/TDriveView.h"
#include "tree/ui/TTreeCommands.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <map>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

// The tree commands on a tree over temporary folders: one level, whole subtrees (staying on
// the drive's device), levels, and when each is enabled.
class TestTreeCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<DriveFixture> fx;
    std::unique_ptr<TDriveInfo> info;
    std::unique_ptr<TDriveView> view;
    std::unique_ptr<TTreeCommands> commands;
    // Filled by the registration callback in init and keyed by QAction object name; the second
    // element recomputes the action's enabled state, and the helpers below call it before reading
    // or triggering.
    std::map<QString, std::pair<QAction*, std::function<void()>>> registered;
    // Host path of the tmpfs mounted by wholeSubtreeStaysOnTheDevice; it stays empty when nothing
    // was mounted, which tells cleanup whether to unmount.
    QByteArray mounted;

    TDriveTreeModel* model() const { return view->Model(); }
    TTreeNode* node(const QString& path) const { return model()->FindNodeToPath(path); }
    bool expanded(const QString& path) const {
        // A path with no loaded node counts as not expanded instead of being dereferenced as null.
        TTreeNode* n = model()->FindLoadedNode(path);
        return n && n->Data.Expanded;
    }
    // Refreshes the enabled state first and triggers only if enabled, so a disabled command is a
    // no-op here. at() throws std::out_of_range for an unregistered name.
    QAction* run(const QString& name) {
        auto& [action, update] = registered.at(name);
        update();
        if (action->isEnabled())
            action->trigger();
        return action;
    }
    bool enabled(const QString& name) {
        auto& [action, update] = registered.at(name);
        update();
        return action->isEnabled();
    }
    void select(const QString& path) { view->SelectNode(node(path)); }

private slots:
    // The environment lives for the whole test case; everything else is rebuilt for each test
    // function.
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }
    void init() {
        fx = std::make_unique<DriveFixture>("[C]\nPath=c\nType=fixed\n");
        // T holds a chain a/b/c/d five levels deep, a sibling b2 with no subfolders, and a folder
        // named by UTF-8 bytes; U holds v. The tests rely on these depths and leaves.
        for (const char* dir : {"c/T/a/b/c/d", "c/T/a/b2", "c/T/\xf0\x9f\x93\x81/x", "c/U/v"})
            QVERIFY(QDir().mkpath(fx->path(QString::fromUtf8(dir))));
        info = std::make_unique<TDriveInfo>(DriveMap::instance());
        view = std::make_unique<TDriveView>(*info, DriveMap::instance());
        model()->RefreshDrives(false, dsDisplayName);
        // Needed because init runs once per test function, and entries left from the previous run
        // would point at deleted actions.
        registered.clear();
        commands = std::make_unique<TTreeCommands>(
            *view, [this](QAction* action, std::function<void()> update) {
                registered[action->objectName()] = {action, std::move(update)};
            });
        view->resize(300, 200);
        view->show();
    }
    void cleanup() {
        // The mount is undone before the fixture goes away; the result of umount is ignored.
        if (!mounted.isEmpty())
            ::umount(mounted.constData());
        mounted.clear();
        // Commands go first because they were built on a reference to the view, and the view was
        // built on info.
        commands.reset();
        view.reset();
        info.reset();
        fx.reset();
    }

    void captionsAndKeys_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("key");
        // The first four captions carry the key hint only as text after a tab, with an empty
        // shortcut; the level commands have real Ctrl+digit shortcuts.
        QTest::newRow("expand") << "ActExpand"
                                << "&Erweitern \t+" << QKeySequence();
        QTest::newRow("collapse") << "ActCollapse"
                                  << "&Komprimieren \t-" << QKeySequence();
        QTest::newRow("expand all") << "ActExpandAll"
                                    << "Alles e&rweitern \t*" << QKeySequence();
        QTest::newRow("collapse all") << "ActCollapseAll"
                                      << "Alles k&omprimieren \t/" << QKeySequence();
        QTest::newRow("level 1") << "ExpandLevel1"
                                 << "&1. Ebene" << QKeySequence(Qt::CTRL | Qt::Key_1);
        QTest::newRow("level 8") << "ExpandLevel8"
                                 << "&8. Ebene" << QKeySequence(Qt::CTRL | Qt::Key_8);
    }
    void captionsAndKeys() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, key);
        QVERIFY(registered.contains(name));
        QCOMPARE(registered.at(name).first->text(), caption);
        QCOMPARE(registered.at(name).first->shortcut(), key);
        // 12 counts every registered action, not just the rows listed here.
        QCOMPARE(int(registered.size()), 12);
    }

    void withoutSelectionNothingIsEnabled() {
        // Precondition: init leaves nothing selected.
        QVERIFY(!model()->Selected());
        for (const char* name : {"ActExpand", "ActCollapse", "ActExpandAll", "ActCollapseAll",
                                 "ExpandLevel1", "ExpandLevel8"})
            QVERIFY2(!enabled(QString::fromLatin1(name)), name);
    }

    void oneLevel() {
        select(QStringLiteral("C:\\T"));
        // Collapsing first makes ActExpand start from a closed node, whatever the initial state
        // was.
        model()->Collapse(node(QStringLiteral("C:\\T")));
        run(QStringLiteral("ActExpand"));
        QVERIFY(expanded(QStringLiteral("C:\\T")));
        // Only one level opens: the child a stays closed.
        QVERIFY(!expanded(QStringLiteral("C:\\T\\a")));
        // The view's own expansion state must follow the model.
        QVERIFY(view->isExpanded(model()->IndexOf(node(QStringLiteral("C:\\T")))));
        run(QStringLiteral("ActCollapse"));
        QVERIFY(!expanded(QStringLiteral("C:\\T")));
    }

    // Expanding all opens every folder below the node, with the wait cursor and without
    // repainting while it runs; collapsing all closes them again.
    void wholeSubtree() {
        select(QStringLiteral("C:\\T"));
        QList<int> cursors;
        QList<bool> painting;
        // On each expansion change this records the override cursor shape (-1 when there is none)
        // and whether the view is painting.
        connect(model(), &TDriveTreeModel::ExpansionChanged, this, [&] {
            cursors << (QApplication::overrideCursor()
                            ? int(QApplication::overrideCursor()->shape())
                            : -1);
            painting << view->updatesEnabled();
        });
        run(QStringLiteral("ActExpandAll"));
        // Every folder with subfolders is open; a leaf has nothing to open.
        for (const char* path : {"C:\\T", "C:\\T\\a", "C:\\T\\a\\b", "C:\\T\\a\\b\\c"})
            QVERIFY2(expanded(QString::fromUtf8(path)), path);
        // b2 has no subfolders, so it is not expanded, but it must have been scanned to find that
        // out.
        QVERIFY(model()->FindLoadedNode(QStringLiteral("C:\\T\\a\\b2"))->Data.Scanned);
        QVERIFY(expanded(QString::fromUtf8("C:\\T\\\xf0\x9f\x93\x81")));
        QVERIFY(!expanded(QStringLiteral("C:\\U")));
        // Together these checks require the wait cursor to be set before the first change and
        // removed afterwards, and painting to be off throughout and back on at the end.
        QVERIFY(!cursors.isEmpty());
        QVERIFY(!cursors.contains(-1));
        QCOMPARE(cursors.first(), int(Qt::WaitCursor));
        QVERIFY(!painting.contains(true));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(view->updatesEnabled());
        QVERIFY(view->isExpanded(model()->IndexOf(node(QStringLiteral("C:\\T\\a\\b\\c")))));
        run(QStringLiteral("ActCollapseAll"));
        for (const char* path : {"C:\\T", "C:\\T\\a", "C:\\T\\a\\b", "C:\\T\\a\\b\\c"})
            QVERIFY2(!expanded(QString::fromLatin1(path)), path);
    }

    // Expanding all stays on the drive's device: a link to a folder elsewhere on the drive
    // and a mounted file system are left closed.
    void wholeSubtreeStaysOnTheDevice() {
        // The link points at U, which is on the same drive, yet it must still stay closed.
        QCOMPARE(::symlink(fx->hostPath(QStringLiteral("c/U")).constData(),
                           fx->hostPath(QStringLiteral("c/T/link")).constData()),
                 0);
        QVERIFY(QDir().mkpath(fx->path(QStringLiteral("c/T/mnt"))));
        const QByteArray mountPoint = fx->hostPath(QStringLiteral("c/T/mnt"));
        // Mounting usually needs privileges; if it fails, mounted stays empty and only the link
        // case gets checked.
        if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=1m") == 0) {
            mounted = mountPoint;
            // Folders inside the mount give mnt children, so it would open if the device rule did
            // not hold.
            QVERIFY(QDir().mkpath(fx->path(QStringLiteral("c/T/mnt/inner/deeper"))));
        }
        select(QStringLiteral("C:\\T"));
        run(QStringLiteral("ActExpandAll"));
        QVERIFY(expanded(QStringLiteral("C:\\T\\a\\b")));
        QVERIFY(!expanded(QStringLiteral("C:\\T\\link")));
        // The skip comes after the link checks so that those still count.
        if (mounted.isEmpty())
            QSKIP("no tmpfs could be mounted here: the device rule went untested");
        QVERIFY(!expanded(QStringLiteral("C:\\T\\mnt")));
    }

    // The top item of the tree stays where it was.
    void expandingAllKeepsTheTopItem() {
        // 40 folders, d00 to d39, each with child e, give enough rows to scroll in the 300x200
        // view; the padding turns 5 into "05".
        for (int i = 0; i < 40; ++i)
            QVERIFY(
                QDir().mkpath(fx->path(QStringLiteral("c/W/d%1/e").arg(i, 2, 10, QChar(u'0')))));
        select(QStringLiteral("C:\\W"));
        view->ExpandNode(node(QStringLiteral("C:\\W")));
        view->scrollTo(model()->IndexOf(node(QStringLiteral("C:\\W\\d10"))),
                       QAbstractItemView::PositionAtTop);
        // The item at (1,1) is the topmost visible row.
        const QString top = view->indexAt(QPoint(1, 1)).data(TDriveTreeModel::PathRole).toString();
        QCOMPARE(top, QStringLiteral("C:\\W\\d10"));
        // Moving the selection away and back, rescrolling each time, leaves W selected with d10 on
        // top.
        select(QStringLiteral("C:\\W\\d20"));
        view->scrollTo(model()->IndexOf(node(QStringLiteral("C:\\W\\d10"))),
                       QAbstractItemView::PositionAtTop);
        select(QStringLiteral("C:\\W"));
        view->scrollTo(model()->IndexOf(node(QStringLiteral("C:\\W\\d10"))),
                       QAbstractItemView::PositionAtTop);
        run(QStringLiteral("ActExpandAll"));
        // d39 being open shows that expanding all reached the last child.
        QVERIFY(expanded(QStringLiteral("C:\\W\\d39")));
        QCOMPARE(view->indexAt(QPoint(1, 1)).data(TDriveTreeModel::PathRole).toString(), top);
    }

    // Level n is offered for a node with children at level n or above.
    void levelCommandsEnabled_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("enabled");
        // Depth counts from the drive root at 0, so T is at level 1 and a at level 2.
        QTest::newRow("root, level 1") << "C:\\" << 1 << true;
        QTest::newRow("level 1 node, level 1") << "C:\\T" << 1 << true;
        QTest::newRow("level 2 node, level 1") << "C:\\T\\a" << 1 << false;
        QTest::newRow("level 2 node, level 2") << "C:\\T\\a" << 2 << true;
        QTest::newRow("leaf") << "C:\\T\\a\\b\\c\\d" << 8 << false;
    }
    void levelCommandsEnabled() {
        QFETCH(QString, path);
        QFETCH(int, level);
        QFETCH(bool, enabled);
        select(path);
        // A leaf is known to be one once it was read.
        model()->ReadSubDirs(node(path));
        // The name is built from the level, so level 2 gives "ExpandLevel2". this-> is needed
        // because the fetched bool shadows the member function.
        QCOMPARE(this->enabled(QStringLiteral("ExpandLevel%1").arg(level)), enabled);
    }

    // Level 2 from the drive root opens levels 0 and 1 and closes what lies deeper.
    void expandToALevel() {
        select(QStringLiteral("C:\\T\\a\\b"));
        // b is opened beforehand so the test can see the level command close a node deeper than
        // the level.
        view->ExpandNode(node(QStringLiteral("C:\\T\\a\\b")));
        select(QStringLiteral("C:\\"));
        run(QStringLiteral("ExpandLevel2"));
        QVERIFY(expanded(QStringLiteral("C:\\")));
        QVERIFY(expanded(QStringLiteral("C:\\T")));
        QVERIFY(expanded(QStringLiteral("C:\\U")));
        QVERIFY(!expanded(QStringLiteral("C:\\T\\a")));
        QVERIFY(!expanded(QStringLiteral("C:\\T\\a\\b")));
        // Once everything deeper is closed, the root is the top visible row.
        QCOMPARE(view->indexAt(QPoint(1, 1)).data(TDriveTreeModel::PathRole).toString(),
                 QStringLiteral("C:\\"));
    }
};

// QTEST_MAIN creates the application object that the view and the cursor checks need.
QTEST_MAIN(TestTreeCommands)
#include "tst_treecommands.moc"
