#include "filelist/TDirView.h"
#include "filelist/ui/TOxIconView.h"
#include "filelist/ui/TOxListView.h"
#include "fileops/FileMimeData.h"
#include "platform/FileSystemOps.h"
#include "shell/TActionRegistry.h"
#include "shell/TNVWMain.h"
#include "shell/settings/TOptions.h"
#include "support/DriveFixture.h"
#include "support/MainWindowSession.h"
#include "tree/TDriveInfo.h"
#include "tree/TDriveTreeModel.h"
#include "tree/ui/TDriveView.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

// Files dropped on a file list of the main window: the other list and the tree follow, and
// the undo takes the list's engine.
class TestListDrops : public QObject {
    Q_OBJECT

    std::unique_ptr<DriveFixture> fx;
    std::unique_ptr<TNVWMain> window;

    static void waitListed(TDirView* list) {
        QTRY_VERIFY(!list->Loading() && !list->UpdatePending() && !list->Updating());
    }
    void run(const char* name) {
        QAction* action = window->Actions()->Action(QString::fromLatin1(name));
        QVERIFY2(action, name);
        window->UpdateActions();
        action->trigger();
    }
    QString host(const QString& relative) const {
        return fx->path(QStringLiteral("c/") + relative);
    }

    // Drops data on the background of a list, through the drop handler of its icon styles.
    Qt::DropAction dropOn(TOxListView* view, QMimeData* data, Qt::KeyboardModifiers keys = {}) {
        view->SetViewStyle(vsxIcon);
        QWidget* viewport = view->IconView()->viewport();
        QDropEvent event(QPoint(viewport->width() - 3, viewport->height() - 3),
                         Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton,
                         keys);
        view->IconView()->DropHook(&event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }

private slots:
    void init() {
        fx = std::make_unique<DriveFixture>("[C]\nPath=c\nType=fixed\n");
        fx->makeFile(QStringLiteral("c/T/a.txt"), "alpha");
        fx->makeFile(QStringLiteral("c/U/Moved/inner.txt"), "inner");
        fx->makeFile(QStringLiteral("c/U/x.txt"), "ex");
        prepareSession(*fx);
    }
    void cleanup() {
        window.reset();
        endSession();
        fx.reset();
    }

    // A move from the folder the second window shows: that window loses the items, the tree
    // shows the moved folder at its new place, and the undo puts everything back.
    void moveFromTheOtherWindow() {
        Options().SecondFileWin = true;
        Options().DDOption = 2; // always copy: Shift asks for the move
        window = startMainWindow(
            *fx, {QStringLiteral("/N"), QStringLiteral("C:\\T"), QStringLiteral("C:\\U")});
        QTRY_COMPARE(window->LV2->Path(), QStringLiteral("C:\\U"));
        waitListed(window->LV1);
        waitListed(window->LV2);
        QCOMPARE(window->LV1View->DDOption(), 2);
        QVERIFY(window->LV2->IndexOf(QStringLiteral("Moved")) >= 0);
        window->TreeView1->SetDirectory(QStringLiteral("C:\\U\\Moved"));
        window->TreeView1->SetDirectory(QStringLiteral("C:\\T"));
        const std::unique_ptr<QMimeData> data(MakeFileDragData(
            {QFile::encodeName(host("U/Moved")), QFile::encodeName(host("U/x.txt"))}));
        // Passing over the list without a key, the setting copies.
        window->LV1View->SetViewStyle(vsxIcon);
        QDragMoveEvent over(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data.get(),
                            Qt::LeftButton, {});
        window->LV1View->IconView()->DragMoveHook(&over);
        QVERIFY(over.isAccepted());
        QCOMPARE(over.dropAction(), Qt::CopyAction);
        QSignalSpy dropped(window->LV1View, &TOxListView::FilesDropped);
        QCOMPARE(dropOn(window->LV1View, data.get(), Qt::ShiftModifier), Qt::MoveAction);
        QVERIFY(dropped.wait(5000));
        QVERIFY(QFileInfo::exists(host("T/Moved/inner.txt")));
        QVERIFY(!QFileInfo::exists(host("U/x.txt")));
        QTRY_COMPARE(window->LV2->IndexOf(QStringLiteral("Moved")), -1);
        QTRY_COMPARE(window->LV2->IndexOf(QStringLiteral("x.txt")), -1);
        QVERIFY(window->LV1->IndexOf(QStringLiteral("Moved")) >= 0);
        TDriveTreeModel* tree = window->TreeView1->Model();
        QVERIFY(!tree->FindLoadedNode(QStringLiteral("C:\\U\\Moved")));
        QVERIFY(tree->FindNodeToPath(QStringLiteral("C:\\T\\Moved")));
        // The copy that came first stays; the move's undo returns what it moved.
        run("FileUndo");
        QVERIFY(QFileInfo::exists(host("U/Moved/inner.txt")));
        QVERIFY(QFileInfo::exists(host("U/x.txt")));
    }

    // A drag over a folder item shows that item as where the drop goes; over the background,
    // or after the drag left, no item does. With BringToFront the window comes to the front.
    void dragOverAFolderMarksItAndBringsTheWindowToTheFront() {
        Options().BringToFront = true;
        fx->makeFile(QStringLiteral("c/T/Sub/keep.txt"), "k");
        window = startMainWindow(*fx, {QStringLiteral("/N"), QStringLiteral("C:\\T")});
        waitListed(window->LV1);
        TOxListView* view = window->LV1View;
        view->SetViewStyle(vsxIcon);
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_VERIFY(!window->isActiveWindow());
        const std::unique_ptr<QMimeData> data(
            MakeFileDragData({QFile::encodeName(host("U/x.txt"))}));
        const auto moveTo = [&](QPoint at) {
            QDragMoveEvent over(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                                {});
            view->IconView()->DragMoveHook(&over);
            return over.isAccepted();
        };
        const int sub = window->LV1->IndexOf(QStringLiteral("Sub"));
        const int file = window->LV1->IndexOf(QStringLiteral("a.txt"));
        QVERIFY(sub >= 0 && file >= 0);
        const auto centre = [&](int row) {
            return view->IconView()->visualRect(view->IconView()->model()->index(row, 0)).center();
        };
        QVERIFY(moveTo(centre(sub)));
        QCOMPARE(view->DropTargetRow(), sub);
        QTRY_VERIFY(window->isActiveWindow());
        QVERIFY(moveTo(centre(file)));
        QCOMPARE(view->DropTargetRow(), -1);
        QVERIFY(moveTo(centre(sub)));
        view->IconView()->DragLeaveHook();
        QCOMPARE(view->DropTargetRow(), -1);
    }

    // Files dropped from a floppy disk are read through first: an unreadable one is asked
    // about, and left out (Ignore) or nothing is copied at all (Cancel).
    void filesFromAFloppyAreReadFirst_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("goodCopied");
        QTest::newRow("ignore") << QByteArray("Ignore") << true;
        QTest::newRow("cancel") << QByteArray("Cancel") << false;
    }
    void filesFromAFloppyAreReadFirst() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, goodCopied);
        fx->writeMap("[A]\nPath=floppy\nType=removable\n[C]\nPath=c\nType=fixed\n");
        platform::DriveMap::setInstance(platform::DriveMap::fromMapFile(fx->mapPath()));
        TDriveInfo::Create(platform::DriveMap::instance()).Load();
        fx->makeFile(QStringLiteral("floppy/good.txt"), "good");
        fx->makeFile(QStringLiteral("floppy/bad.txt"), "bad");
        fx->makeFile(QStringLiteral("answers.txt"), answer + '\n');
        qputenv("NORVANE_ANSWERS", fx->hostPath(QStringLiteral("answers.txt")));
        platform::fsops::setFaultInjector([](platform::fsops::FaultPoint point,
                                             const QByteArray& path) {
            return point == platform::fsops::FaultPoint::ReadData && path.endsWith("/bad.txt") ? EIO
                                                                                               : 0;
        });
        window = startMainWindow(*fx, {QStringLiteral("C:\\T")});
        waitListed(window->LV1);
        const std::unique_ptr<QMimeData> data(
            MakeFileDragData({fx->hostPath(QStringLiteral("floppy/good.txt")),
                              fx->hostPath(QStringLiteral("floppy/bad.txt"))}));
        dropOn(window->LV1View, data.get());
        QTRY_VERIFY(automationLog(*fx).contains(
            QStringLiteral("Fehler beim Prüfen der Datei \"A:\\bad.txt\"")));
        QTRY_COMPARE(QFileInfo::exists(host("T/good.txt")), goodCopied);
        QTest::qWait(50);
        QCOMPARE(QFileInfo::exists(host("T/good.txt")), goodCopied);
        QVERIFY(!QFileInfo::exists(host("T/bad.txt")));
        QVERIFY(QFileInfo::exists(fx->path(QStringLiteral("floppy/bad.txt"))));
        platform::fsops::setFaultInjector({});
        qunsetenv("NORVANE_ANSWERS");
    }
};

QTEST_MAIN(TestListDrops)
#include "tst_listdrops.moc"
