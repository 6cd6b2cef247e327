/*
 * Tests drag and drop on the drive tree: how a drop's effect is chosen, how file lists are packed
 * into drag data and read back as raw host bytes, and drops that really move or copy folders on
 * disk. Each drop test builds a drive fixture, loads and selects a target node, and scrolls to it
 * so the drop point lands on that node. It then calls dropEvent directly, checks the result
 * reported at once, and waits for FilesDropped, because the file work runs later through the
 * tree's folder operator. A right-button drop goes through a hook that stands in for the drop
 * menu, and the hook is removed after every drop.
 */
#include "platform/NameMapping.h"
#include "platform/ui/DropMenu.h"
#include "support/DriveFixture.h"
#include "support/TestEnvironment.h"
#include "tree/TDriveInfo.h"
#include "tree/TDriveTreeModel.h"
#include "tree/ui/TDriveView.h"
#include "tree/ui/TTreeDragDrop.h"
#include "tree/ui/TTreeFolderOperator.h"

#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// Qt hands a drop only to the widget its drag manager saw accept the drag; the test drops
// directly.
struct TDroppableDriveView : TDriveView {
    using TDriveView::dropEvent;
    using TDriveView::TDriveView;
};

} // namespace

// Dragging and dropping on the tree: the effect rules, the data that carries host names of
// any bytes, and a drop that runs through the tree's engine once the drag has ended.
class TestTreeDragDrop : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;

private slots:
    // One test environment serves every slot; it is built here once and freed with the object.
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }

    void effect_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<int>("offered");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("fromTree");
        QTest::addColumn<int>("effect");
        // The Qt action flags are stored as ints so they fit the int columns; "both" is the usual
        // offer from a source that allows copy and move.
        const int both = int(Qt::CopyAction | Qt::MoveAction);
        const int copy = int(Qt::CopyAction);
        const int move = int(Qt::MoveAction);
        const int none = int(Qt::IgnoreAction);
        // Option 1 chooses by drive: C: onto C: is the same drive, so the drop moves.
        QTest::newRow("same drive moves") << "C:\\T"
                                          << ""
                                          << "C:\\U\\a" << both << "" << 1 << false << move;
        // With option 1 a drop onto another drive letter copies instead.
        QTest::newRow("other drive copies") << "D:\\T"
                                            << ""
                                            << "C:\\U\\a" << both << "" << 1 << false << copy;
        QTest::newRow("drive letters in any case")
            << "c:\\T"
            << ""
            << "C:\\U\\a" << both << "" << 1 << false << move;
        // Option 0 moves even across drives, and option 2 in the next row copies even on the same
        // drive.
        QTest::newRow("always move") << "D:\\T"
                                     << ""
                                     << "C:\\U\\a" << both << "" << 0 << false << move;
        QTest::newRow("always copy") << "C:\\T"
                                     << ""
                                     << "C:\\U\\a" << both << "" << 2 << false << copy;
        // Ctrl forces a copy and Shift forces a move, whatever the drive rule would pick.
        QTest::newRow("Ctrl copies") << "C:\\T"
                                     << ""
                                     << "C:\\U\\a" << both << "ctrl" << 1 << false << copy;
        QTest::newRow("Shift moves") << "D:\\T"
                                     << ""
                                     << "C:\\U\\a" << both << "shift" << 1 << false << move;
        // Ctrl and Shift together ask for a link, and the tree offers none, so nothing may be
        // dropped.
        QTest::newRow("Ctrl and Shift would link")
            << "C:\\T"
            << ""
            << "C:\\U\\a" << both << "ctrl shift" << 1 << false << none;
        // Shift asks for a move, but a source that offers only copy cannot move, so the drop is
        // refused rather than turned into a copy.
        QTest::newRow("Shift, source copies only")
            << "C:\\T"
            << ""
            << "C:\\U\\a" << copy << "shift" << 1 << false << none;
        QTest::newRow("source copies only") << "C:\\T"
                                            << ""
                                            << "C:\\U\\a" << copy << "" << 1 << false << copy;
        // A recycle bin target always moves: option 2 would copy anywhere else. When the source
        // only copies, the next row gets no effect.
        QTest::newRow("recycle bin") << "C:\\RECYCLED"
                                     << "bin"
                                     << "C:\\U\\a" << both << "" << 2 << false << move;
        QTest::newRow("recycle bin, source copies only")
            << "C:\\RECYCLED"
            << "bin"
            << "C:\\U\\a" << copy << "" << 1 << false << none;
        // A shell item such as a network share takes no drop, even with both actions offered.
        QTest::newRow("network") << "\\\\SRV\\SHARE"
                                 << "shell"
                                 << "C:\\U\\a" << both << "" << 1 << false << none;
        QTest::newRow("no target") << ""
                                   << ""
                                   << "C:\\U\\a" << both << "" << 1 << false << none;
        // When the drag started in this tree, a node cannot go onto itself, into its own subtree,
        // or onto the parent it already sits in.
        QTest::newRow("own node onto itself") << "C:\\U\\a"
                                              << ""
                                              << "C:\\U\\a" << both << "" << 1 << true << none;
        QTest::newRow("own node into its child") << "C:\\U\\a\\b"
                                                 << ""
                                                 << "C:\\U\\a" << both << "" << 1 << true << none;
        QTest::newRow("own node onto its parent") << "C:\\U"
                                                  << ""
                                                  << "C:\\U\\a" << both << "" << 1 << true << none;
        // "C:\U\ab" only shares a text prefix with "C:\U\a" and is not inside it, so the move is
        // allowed; this row guards against a plain string-prefix test.
        QTest::newRow("own node onto a sibling named alike")
            << "C:\\U\\ab"
            << ""
            << "C:\\U\\a" << both << "" << 1 << true << move;
        // The parent rule holds only for drags from this tree: files from outside dropped on their
        // own folder still move.
        QTest::newRow("files from elsewhere onto their folder")
            << "C:\\U"
            << ""
            << "C:\\U\\a" << both << "" << 1 << false << move;
    }
    // Builds the facts of each row and compares the effect TreeDropEffect picks with the expected
    // one. The kind column sets at most one of the two target flags.
    void effect() {
        QFETCH(QString, target);
        QFETCH(QString, kind);
        QFETCH(QString, dragged);
        QFETCH(int, offered);
        QFETCH(QString, keys);
        QFETCH(int, option);
        QFETCH(bool, fromTree);
        QFETCH(int, effect);
        TTreeDropFacts facts;
        facts.TargetPath = target;
        facts.TargetIsRecycleBin = kind == "bin";
        facts.TargetIsShellItem = kind == "shell";
        facts.Dragged = {dragged};
        facts.Offered = Qt::DropActions(offered);
        facts.Control = keys.contains("ctrl");
        facts.Shift = keys.contains("shift");
        facts.DDOption = option;
        facts.FromThisTree = fromTree;
        QCOMPARE(int(TreeDropEffect(facts)), effect);
    }

    void dragDataCarriesEveryHostName() {
        // The paths are raw bytes: spaces, characters that URLs treat specially, bytes that are
        // not ASCII, and a line feed. Each must come back byte for byte.
        const QList<QByteArray> paths = {"/tmp/plain",
                                         "/tmp/a b/c%20d#e?f",
                                         "/tmp/bad\xff\xfe",
                                         "/tmp/\xf0\x9f\x93\x81 Ordner",
                                         "/tmp/\xef\xbb\xbf"
                                         "bom",
                                         "/tmp/line\nfeed"};
        // MakeFileDragData hands back a new object, which the unique_ptr owns. Comparing the whole
        // list also checks that order and count are kept.
        const std::unique_ptr<QMimeData> data(MakeFileDragData(paths));
        QCOMPARE(DroppedHostPaths(data.get()), paths);
        // Anything but local files is not taken.
        QMimeData web;
        // One non-file URL makes the whole list unusable, even though the other URL is a local
        // file.
        web.setUrls({QUrl("file:///tmp/x"), QUrl("https://example.org/y")});
        QVERIFY(DroppedHostPaths(&web).isEmpty());
        QMimeData text;
        // A path sent only as text is not taken as a file either.
        text.setText("/tmp/x");
        QVERIFY(DroppedHostPaths(&text).isEmpty());
    }

    // A drop on a node runs after the drop event returns, through the tree's engine, and
    // the tree shows the result on both sides.
    void droppedFolderMovesIntoTheNode() {
        // A fixture whose drive C is the fixed drive backed by the folder "c".
        DriveFixture fx("[C]\nPath=c\nType=fixed\n");
        for (const char* dir : {"c/T/target", "c/U/moved/inner"})
            QVERIFY(QDir().mkpath(fx.path(QString::fromUtf8(dir))));
        TDriveInfo info(DriveMap::instance());
        TDroppableDriveView view(info, DriveMap::instance());
        view.Model()->RefreshDrives(false, dsDisplayName);
        // With overwrite confirmation off, no dialog can block the drop while the test waits.
        view.FolderOperator()->SetConfirmOverwrite(false);
        view.resize(300, 400);
        view.show();
        // Opening the source first loads its node so the check below can find it. Opening the
        // target second leaves it selected and loaded.
        view.SetDirectory("C:\\U\\moved");
        view.SetDirectory("C:\\T\\target");
        QVERIFY(view.Model()->FindLoadedNode("C:\\U\\moved"));
        const QModelIndex target =
            view.Model()->IndexOf(view.Model()->FindLoadedNode("C:\\T\\target"));
        // Scrolling makes sure the node's visual rect is on screen, so the drop point at its
        // center hits that node.
        view.scrollTo(target);
        const std::unique_ptr<QMimeData> data(
            MakeFileDragData({fx.hostPath(QStringLiteral("c/U/moved"))}));
        QSignalSpy dropped(view.FolderOperator(), &TTreeFolderOperator::FilesDropped);
        QDropEvent drop(view.visualRect(target).center(), Qt::CopyAction | Qt::MoveAction,
                        data.get(), Qt::LeftButton, Qt::NoModifier);
        view.dropEvent(&drop);
        QVERIFY(drop.isAccepted());
        // Source and target are both on C:, so with no keys the move rule of the effect table
        // applies.
        QCOMPARE(drop.dropAction(), Qt::MoveAction);
        // Nothing has happened yet: the drag's source still runs its loop.
        QVERIFY(QFileInfo::exists(fx.path("c/U/moved")));
        // Waits up to five seconds for the queued operation to finish and report.
        QVERIFY(dropped.wait(5000));
        QVERIFY(QFileInfo::exists(fx.path("c/T/target/moved/inner")));
        QVERIFY(!QFileInfo::exists(fx.path("c/U/moved")));
        // The node of the old place is gone and the new subtree can be found, without a reread of
        // the drive.
        QVERIFY(!view.Model()->FindLoadedNode("C:\\U\\moved"));
        QVERIFY(view.Model()->FindNodeToPath("C:\\T\\target\\moved\\inner"));
        // The tree's engine undoes the drop.
        QVERIFY(view.FolderOperator()->UndoCopyMove());
        QVERIFY(QFileInfo::exists(fx.path("c/U/moved/inner")));
    }

    // A drop with the right mouse button, or of a drag of this program begun with it, asks
    // with the drop menu (the tree offers no links); the choice decides, cancel drops nothing.
    void rightButtonDropAsks_data() {
        QTest::addColumn<bool>("buttonHeld");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<int>("effect");
        QTest::newRow("button held, copy") << true << "Hierher &kopieren" << int(Qt::CopyAction);
        QTest::newRow("drag begun with it, default")
            << false << "Hierher &verschieben" << int(Qt::MoveAction);
        QTest::newRow("cancel") << true << "&Abbrechen" << int(Qt::IgnoreAction);
    }
    void rightButtonDropAsks() {
        QFETCH(bool, buttonHeld);
        QFETCH(QString, pick);
        QFETCH(int, effect);
        DriveFixture fx("[C]\nPath=c\nType=fixed\n");
        for (const char* dir : {"c/T/target", "c/U/moved"})
            QVERIFY(QDir().mkpath(fx.path(QString::fromUtf8(dir))));
        TDriveInfo info(DriveMap::instance());
        TDroppableDriveView view(info, DriveMap::instance());
        view.Model()->RefreshDrives(false, dsDisplayName);
        view.resize(300, 400);
        view.show();
        view.SetDirectory("C:\\T\\target");
        const QModelIndex target =
            view.Model()->IndexOf(view.Model()->FindLoadedNode("C:\\T\\target"));
        view.scrollTo(target);
        QStringList items;
        QString preset;
        // The hook stands in for showing the menu. It records every entry text in order, notes the
        // default entry, and returns the entry whose text matches the row's pick, or null if none
        // matches.
        setDropMenuHook([&](QMenu& menu, const QPoint&) -> QAction* {
            QAction* chosen = nullptr;
            for (QAction* action : menu.actions()) {
                items.append(action->text());
                if (action->text() == pick)
                    chosen = action;
            }
            // The move entry must be the default even when the pick is another entry.
            preset = menu.defaultAction()->text();
            return chosen;
        });
        const QByteArray host = fx.hostPath(QStringLiteral("c/U/moved"));
        // The third argument is true exactly when the button is not held at the drop, so each row
        // supplies one of the two conditions that bring up the menu.
        TFileDragData data({host}, {*fileIdentity(host, false)}, !buttonHeld, nullptr);
        QSignalSpy dropped(view.FolderOperator(), &TTreeFolderOperator::FilesDropped);
        QDropEvent drop(view.visualRect(target).center(), Qt::CopyAction | Qt::MoveAction, &data,
                        buttonHeld ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
        view.dropEvent(&drop);
        // Clearing the hook at once keeps it from catching a later drop or test.
        setDropMenuHook({});
        QCOMPARE(items,
                 (QStringList{"Hierher &verschieben", "Hierher &kopieren", "", "&Abbrechen"}));
        QCOMPARE(preset, QStringLiteral("Hierher &verschieben"));
        // A cancel refuses the drop, and nothing is queued, so the row ends here.
        QCOMPARE(drop.isAccepted(), effect != Qt::IgnoreAction);
        if (effect == Qt::IgnoreAction)
            return;
        QCOMPARE(int(drop.dropAction()), effect);
        QVERIFY(dropped.wait(5000));
        QVERIFY(QFileInfo::exists(fx.path("c/T/target/moved")));
        // After a copy the source stays; after a move it is gone.
        QCOMPARE(QFileInfo::exists(fx.path("c/U/moved")), effect == Qt::CopyAction);
    }

    // A folder copied from a CD-ROM onto a node loses the read-only attribute with all its
    // contents; a read-only file that was in the target before keeps it.
    void cdromCopyLosesReadOnly() {
        // The default fixture supplies the disc folder under "cd" next to drive C's folder.
        DriveFixture fx;
        fx.makeFile(QStringLiteral("cd/Disc/inner.txt"), "inner");
        fx.makeFile(QStringLiteral("c/T/old.txt"), "old");
        // Mode 0555 clears every write bit: on the disc folder, on its file, and on a file that
        // was already in the target.
        for (const char* path : {"cd/Disc/inner.txt", "cd/Disc", "c/T/old.txt"})
            QVERIFY(chmod(fx.hostPath(QString::fromLatin1(path)).constData(), 0555) == 0);
        TDriveInfo info(DriveMap::instance());
        TDroppableDriveView view(info, DriveMap::instance());
        view.Model()->RefreshDrives(false, dsDisplayName);
        view.resize(300, 400);
        view.show();
        view.SetDirectory("C:\\T");
        const QModelIndex target = view.Model()->IndexOf(view.Model()->FindLoadedNode("C:\\T"));
        view.scrollTo(target);
        const std::unique_ptr<QMimeData> data(
            MakeFileDragData({fx.hostPath(QStringLiteral("cd/Disc"))}));
        QSignalSpy dropped(view.FolderOperator(), &TTreeFolderOperator::FilesDropped);
        QDropEvent drop(view.visualRect(target).center(), Qt::CopyAction | Qt::MoveAction,
                        data.get(), Qt::LeftButton, Qt::NoModifier);
        view.dropEvent(&drop);
        // The drop from the disc onto C: is expected to copy.
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        QVERIFY(dropped.wait(5000));
        // Checks only the owner's write bit, which the copy must give back to everything it wrote.
        const auto writable = [&](const char* path) {
            return QFileInfo(fx.path(QString::fromLatin1(path))).permissions() &
                   QFileDevice::WriteOwner;
        };
        QVERIFY(writable("c/T/Disc"));
        QVERIFY(writable("c/T/Disc/inner.txt"));
        QVERIFY(!writable("c/T/old.txt"));
        // The source on the disc stays read-only; only the copy loses the attribute.
        QVERIFY(!writable("cd/Disc/inner.txt"));
        // The disc folder gets its write bit back so the fixture can delete its contents when it
        // is torn down.
        chmod(fx.hostPath(QStringLiteral("cd/Disc")).constData(), 0755);
    }
};

// QTEST_MAIN makes the application object the views need and runs every private slot, with each
// data table.
QTEST_MAIN(TestTreeDragDrop)
#include "tst_treedragdrop.moc"
