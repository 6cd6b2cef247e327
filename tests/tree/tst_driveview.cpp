/*
 * Builds a shown TDriveView over a drive fixture made from kMap and checks that the view and its
 * TDriveTreeModel stay in step. It covers expansion and collapse from either side, the refused
 * expansion of E:, selection in both directions with the DirectoryChanged signal, keyboard
 * commands, accessible names, label editing and renaming, cloning, and the TDirTreeLink query.
 * init() gives each test a fresh fixture, folder set, TDriveInfo and view, and cleanup() tears
 * them down in reverse order. It removes the folder whose name is not UTF-8 with rmdir before the
 * fixture goes. Beeps and messages are read back from the automation log whose path init() puts
 * into NORVANE_AUTOMATION.
 */
#include "platform/ENorvaneError.h"
#include "platform/NameMapping.h"
#include "support/DriveFixture.h"
#include "support/TestEnvironment.h"
#include "tree/TDriveInfo.h"
#include "tree/TDriveTreeModel.h"
#include "tree/TTreeWatcher.h"
#include "tree/ui/TDriveView.h"
#include "tree/ui/TTreeFolderOperator.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// C: a fixed drive with a few folders, E: a removable drive without a medium.
const QByteArray kMap = "[C]\nPath=c\nType=fixed\n"
                        "[E]\nType=removable\n";

} // namespace

// The tree widget over its model: every expansion through the model, the selection both
// ways, the beep for a drive that is not ready, keys, and what a screen reader reads.
class TestDriveView : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Recreated for each test; every host path and the automation log path are resolved through
    // it.
    std::unique_ptr<DriveFixture> fx;
    // Built after the fixture, so it sees this test's drive map; the view and any clone share it.
    std::unique_ptr<TDriveInfo> info;
    std::unique_ptr<TDriveView> view;
    // Host paths created with ::mkdir in init(). They are kept as bytes because the name is not
    // UTF-8, and cleanup() removes them by hand.
    QList<QByteArray> rawDirs;

    TDriveTreeModel* model() const { return view->Model(); }
    // Goes through FindNodeToPath rather than FindLoadedNode, so a test can ask for a folder such
    // as C:\T\old before anything has expanded it.
    QModelIndex indexOf(const QString& path) const {
        return model()->IndexOf(model()->FindNodeToPath(path));
    }
    QString log() const {
        // A missing log file reads as an empty string, which means nothing was beeped or shown.
        QFile file(fx->path(QStringLiteral("automation.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The accessible cell that reads as name, or nullptr.
    QAccessibleInterface* cell(const QString& name) const {
        // Searches only the direct accessible children of the tree interface and returns the first
        // whose name matches. A row must therefore be visible as such a child, which is why tests
        // expand its parent first.
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(view.get());
        for (int i = 0; i < tree->childCount(); ++i) {
            QAccessibleInterface* child = tree->child(i);
            if (child && child->text(QAccessible::Name) == name)
                return child;
        }
        return nullptr;
    }

private slots:
    // One environment serves the whole run; everything else is rebuilt for each test.
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }
    void init() {
        // C: gets T and U, so C: shows two rows. T gets old (with deep below it), a name with a
        // reserved character and a non-ASCII name, plus the raw name below, so T has four
        // children.
        fx = std::make_unique<DriveFixture>(kMap);
        for (const char* dir : {"c/T/old/deep", "c/T/a?b", "c/T/\xf0\x9f\x93\x81 Ordner", "c/U"})
            QVERIFY(QDir().mkpath(fx->path(QString::fromUtf8(dir))));
        // A name that is not UTF-8 passes only through the host's own mkdir.
        rawDirs = {fx->hostPath(QStringLiteral("c/T")) + "/bad\xff"};
        // mkdir returns 0 on success; the created path is removed again in cleanup().
        QCOMPARE(::mkdir(rawDirs.first().constData(), 0755), 0);
        // Beeps and messages go to a log inside this test's fixture, so each test starts with an
        // empty log.
        qputenv("NORVANE_AUTOMATION", fx->path(QStringLiteral("automation.log")).toLocal8Bit());
        info = std::make_unique<TDriveInfo>(DriveMap::instance());
        view = std::make_unique<TDriveView>(*info, DriveMap::instance());
        // Reads the drive list into the model, so DriveRoot and IndexOf find C: and E: in every
        // test.
        model()->RefreshDrives(false, dsDisplayName);
        // A fixed size gives the double click in refusedExpansionIsTakenBack a visual rect to aim
        // at.
        view->resize(300, 400);
        view->show();
    }
    void cleanup() {
        // View and info go before the raw folder and the fixture are removed, so nothing built on
        // the drive map outlives its folders.
        view.reset();
        info.reset();
        for (const QByteArray& dir : std::as_const(rawDirs))
            ::rmdir(dir.constData());
        qunsetenv("NORVANE_AUTOMATION");
        fx.reset();
    }

    void expandingInTheViewReadsThroughTheModel() {
        // Nothing is expanded yet, so the view's expansion is the only thing that can make the
        // model read C:.
        const QModelIndex c = model()->IndexOf(model()->DriveRoot(u'C'));
        view->expand(c);
        QVERIFY(view->isExpanded(c));
        QVERIFY(model()->DriveRoot(u'C')->Data.Expanded);
        // Two rows are the folders T and U read from the host folder c.
        QCOMPARE(model()->rowCount(c), 2);
        // Collapsing in the view collapses the model's node.
        view->collapse(c);
        QVERIFY(!model()->DriveRoot(u'C')->Data.Expanded);
    }

    // Every way a user can ask for an expansion, each tried on E:, which has no medium.
    void refusedExpansionIsTakenBack_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("view") << "view";
        QTest::newRow("right arrow") << "right";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("space") << "space";
        QTest::newRow("*") << "star";
        QTest::newRow("double click") << "double";
    }
    void refusedExpansionIsTakenBack() {
        QFETCH(QString, way);
        const QModelIndex e = model()->IndexOf(model()->DriveRoot(u'E'));
        // E: claims children while unread, so the view offers to expand it, and the refusal has to
        // be undone.
        QVERIFY(model()->hasChildren(e));
        view->setCurrentIndex(e);
        if (way == u"view")
            view->expand(e);
        else if (way == u"right")
            QTest::keyClick(view.get(), Qt::Key_Right);
        else if (way == u"enter")
            QTest::keyClick(view.get(), Qt::Key_Return);
        else if (way == u"space")
            QTest::keyClick(view.get(), Qt::Key_Space);
        else if (way == u"star")
            QTest::keyClick(view.get(), Qt::Key_Asterisk);
        else
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(e).center());
        // Both sides must end collapsed; a view that stayed open over a collapsed model node would
        // disagree with the model.
        QVERIFY(!view->isExpanded(e));
        QVERIFY(!model()->DriveRoot(u'E')->Data.Expanded);
    }

    void selectionFollowsBothWays() {
        QSignalSpy changed(view.get(), &TDriveView::DirectoryChanged);
        const QModelIndex t = indexOf(QStringLiteral("C:\\T"));
        view->setCurrentIndex(t);
        QCOMPARE(model()->Directory(), QStringLiteral("C:\\T"));
        // One change of current index gives exactly one signal.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().at(0).toString(), QStringLiteral("C:\\T"));
        // The second argument is true for a readable folder; the unready E: in
        // driveNotReadyBeepsAndSaysSo gives false.
        QVERIFY(changed.last().at(1).toBool());

        // The model's selection moves the view's current node, and the view tells it once.
        TTreeNode* deep = view->SetDirectory(QStringLiteral("C:\\T\\old\\deep\\gone"));
        QCOMPARE(model()->GetDirFullPath(deep), QStringLiteral("C:\\T\\old\\deep"));
        QCOMPARE(view->currentIndex(), model()->IndexOf(deep));
        // The view opened the folders on the way, and the model knows it.
        for (const char* path : {"C:\\T", "C:\\T\\old"}) {
            QVERIFY(view->isExpanded(indexOf(QString::fromUtf8(path))));
            QVERIFY(model()->FindLoadedNode(QString::fromUtf8(path))->Data.Expanded);
        }
        // Still only one new signal for the whole walk down, not one per folder opened on the way.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().at(0).toString(), QStringLiteral("C:\\T\\old\\deep"));
        QCOMPARE(view->Directory(), QStringLiteral("C:\\T\\old\\deep"));
    }

    void driveNotReadyBeepsAndSaysSo() {
        QSignalSpy changed(view.get(), &TDriveView::DirectoryChanged);
        // Selecting E: still moves the selection and emits, but with false.
        view->setCurrentIndex(model()->IndexOf(model()->DriveRoot(u'E')));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().at(0).toString(), QStringLiteral("E:\\"));
        QVERIFY(!changed.last().at(1).toBool());
        // Exactly one error beep, with no message box.
        QCOMPARE(log(), QStringLiteral("BEEP\tError\n"));
    }

    void keysExpandAndCollapse() {
        const QModelIndex t = indexOf(QStringLiteral("C:\\T"));
        view->setCurrentIndex(t);
        // Return expands the current node, Space then collapses it, and the asterisk expands it
        // again.
        QTest::keyClick(view.get(), Qt::Key_Return);
        QVERIFY(view->isExpanded(t));
        QTest::keyClick(view.get(), Qt::Key_Space);
        QVERIFY(!view->isExpanded(t));
        QTest::keyClick(view.get(), Qt::Key_Asterisk);
        QVERIFY(view->isExpanded(t));
        const QModelIndex old = indexOf(QStringLiteral("C:\\T\\old"));
        // old is opened as well, so the slash has an open node below T to close.
        view->expand(old);
        QVERIFY(view->isExpanded(old));
        // "/" closes the whole subtree, not only the node.
        QTest::keyClick(view.get(), Qt::Key_Slash);
        QVERIFY(!view->isExpanded(t));
        // The model's node for old is collapsed too, although old is no longer visible.
        QVERIFY(!model()->NodeOf(old)->Data.Expanded);
    }

    void screenReaderReadsNamesAndExpansion() {
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(view.get());
        QVERIFY(tree);
        // The tree's accessible name is fixed text, independent of the drives.
        QCOMPARE(tree->text(QAccessible::Name), QStringLiteral("Verzeichnisse"));
        const QModelIndex t = indexOf(QStringLiteral("C:\\T"));
        // C: is expanded so that T becomes a visible row with an accessible cell.
        view->expand(model()->IndexOf(model()->DriveRoot(u'C')));
        // Cells are found by the text the model displays, which can differ from the name on disk.
        QAccessibleInterface* node = cell(t.data().toString());
        QVERIFY(node);
        QVERIFY(node->state().expandable);
        QVERIFY(!node->state().expanded);
        view->expand(t);
        // Queried again so the state is read after the expansion.
        node = cell(t.data().toString());
        QVERIFY(node && node->state().expanded);
        // Every child is read by the name the user sees, hostile names included.
        const QStringList names{QStringLiteral("a?b"), QStringLiteral("\U0001F4C1 Ordner"),
                                hostNameToWindows(QByteArray("bad\xff")), QStringLiteral("old")};
        // Each displayed child name must have its own accessible cell; the failure message names
        // the missing text.
        for (int row = 0; row < model()->rowCount(t); ++row) {
            const QString text = model()->index(row, 0, t).data().toString();
            QVERIFY2(cell(text), qPrintable(text));
        }
        // The four expected names fix the number of children of T.
        QCOMPARE(model()->rowCount(t), names.size());
    }

    // Editing is allowed for a plain folder under both name displays and for a mapped hostile
    // name. It is refused for a drive root and for labels that also show a size.
    void labelsAreEditedWhereTheRulesAllow_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("display");
        QTest::addColumn<bool>("sizes");
        QTest::addColumn<bool>("editable");
        QTest::newRow("folder") << "C:\\T\\old" << int(nndStored) << false << true;
        QTest::newRow("folder in capitals") << "C:\\T\\old" << int(nndCap) << false << true;
        QTest::newRow("hostile name") << QStringLiteral("C:\\T\\") + hostNameToWindows("a?b")
                                      << int(nndStored) << false << true;
        QTest::newRow("drive root") << "C:\\" << int(nndStored) << false << false;
        QTest::newRow("text with size") << "C:\\T\\old" << int(nndStored) << true << false;
    }
    void labelsAreEditedWhereTheRulesAllow() {
        QFETCH(QString, path);
        QFETCH(int, display);
        QFETCH(bool, sizes);
        QFETCH(bool, editable);
        // The display settings are applied before the index is looked up, so the flags reflect
        // them.
        model()->SetFileNameDisplay(TNodeNameDisplay(display));
        model()->SetShowDirSize(sizes);
        const QModelIndex index = indexOf(path);
        QVERIFY(index.isValid());
        // The model's editable flag and the F2 key must agree, so an editor appears exactly when
        // the flag is set.
        QCOMPARE(bool(model()->flags(index) & Qt::ItemIsEditable), editable);
        view->setCurrentIndex(index);
        QTest::keyClick(view.get(), Qt::Key_F2);
        // Any QLineEdit child of the view counts as an open editor.
        QCOMPARE(view->findChild<QLineEdit*>() != nullptr, editable);
    }

    void typedForbiddenCharactersAreDiscardedAndTheFolderRenamed() {
        QSignalSpy renamed(view->FolderOperator(), &TTreeFolderOperator::FolderRenamed);
        view->setCurrentIndex(indexOf(QStringLiteral("C:\\T\\old")));
        QTest::keyClick(view.get(), Qt::Key_F2);
        auto* editor = view->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("old"));
        editor->selectAll();
        // Typing n<e?u drops the two forbidden characters and beeps for each, which leaves neu.
        QTest::keyClicks(editor, QStringLiteral("n<e?u"));
        QCOMPARE(editor->text(), QStringLiteral("neu"));
        QCOMPARE(log(), QStringLiteral("BEEP\tError\nBEEP\tError\n"));
        // The item view commits the edit by a queued call.
        QTest::keyClick(editor, Qt::Key_Return);
        // QTRY waits for the queued commit that the existing comment mentions.
        QTRY_COMPARE(renamed.count(), 1);
        QCOMPARE(renamed.first().at(0).toString(), QStringLiteral("C:\\T\\old"));
        QCOMPARE(renamed.first().at(1).toString(), QStringLiteral("C:\\T\\neu"));
        // The rename moves the whole folder on disk, so deep is now found under neu.
        QVERIFY(QFileInfo::exists(fx->path(QStringLiteral("c/T/neu/deep"))));
        // The tree shows the new name as a readable cell.
        QVERIFY(cell(QStringLiteral("neu")));
    }

    void nameWithForbiddenCharactersIsRefused() {
        QSignalSpy renamed(view->FolderOperator(), &TTreeFolderOperator::FolderRenamed);
        TTreeNode* node = model()->FindNodeToPath(QStringLiteral("C:\\T\\old"));
        try {
            // Called directly, EditLabel refuses a forbidden name by throwing instead of beeping.
            view->EditLabel(node, QStringLiteral("a:b"));
            QFAIL("no exception");
        } catch (const EInvalidDirName& e) {
            // The message lists every forbidden character.
            QCOMPARE(e.message(), QStringLiteral("Verzeichnisname enthält ungültige Zeichen:  \\ "
                                                 "/ : * ? \" < > |"));
        }
        // Unchanged and empty texts change nothing.
        view->EditLabel(node, QStringLiteral("old"));
        view->EditLabel(node, QString());
        // Neither call renames, so the spy stays at zero and the folder remains on disk.
        QCOMPARE(renamed.count(), 0);
        QVERIFY(QFileInfo::exists(fx->path(QStringLiteral("c/T/old"))));
    }

    void cloneTakesNodesAndStatusButNoWatching() {
        // Watching is switched on, and C: is opened, so that the source has a watch thread which
        // the clone must not copy.
        view->Watcher()->SetWatchDirectory(true);
        view->SetDirectory(QStringLiteral("C:\\T\\old"));
        view->expand(indexOf(QStringLiteral("C:\\T")));
        QVERIFY(view->Watcher()->WatchThreadActive(u'C'));

        // The clone is built on the same TDriveInfo and drive map as the source.
        TDriveView clone(*info, DriveMap::instance());
        QSignalSpy changed(&clone, &TDriveView::DirectoryChanged);
        clone.CloneFrom(*view);
        TDriveTreeModel* copy = clone.Model();
        QCOMPARE(clone.Directory(), QStringLiteral("C:\\T\\old"));
        // CloneFrom sets the clone's directory without emitting DirectoryChanged.
        QCOMPARE(changed.count(), 0);
        QVERIFY(!clone.Watcher()->WatchThreadActive(u'C'));
        // The copy's nodes are its own, the status points at them.
        TTreeNode* root = copy->DriveRoot(u'C');
        // The clone has a node of its own for C:, not the source's pointer.
        QVERIFY(root && root != model()->DriveRoot(u'C'));
        QCOMPARE(copy->DriveStatus(u'C').RootNode, root);
        QVERIFY(copy->DriveStatus(u'C').Scanned);
        // The default directory of C: is copied as a value from the source.
        QCOMPARE(copy->DriveStatus(u'C').DefaultDir, model()->DriveStatus(u'C').DefaultDir);
        TTreeNode* t = copy->FindLoadedNode(QStringLiteral("C:\\T"));
        QVERIFY(t && t->Data.Expanded);
        // T's children were copied along with T, as many as the source has loaded.
        QCOMPARE(t->Children.size(),
                 model()->FindLoadedNode(QStringLiteral("C:\\T"))->Children.size());
        QVERIFY(clone.isExpanded(copy->IndexOf(t)));
        // The clone's view has its current index on the copied selection.
        QCOMPARE(clone.currentIndex(), copy->IndexOf(copy->Selected()));
        // The two trees go their own ways afterwards.
        QVERIFY(QDir().mkpath(fx->path(QStringLiteral("c/T/fresh"))));
        // Only the source model rereads C:, so only the source learns of fresh.
        model()->ValidateDirectory(model()->DriveRoot(u'C'));
        QVERIFY(model()->FindLoadedNode(QStringLiteral("C:\\T\\fresh")));
        QVERIFY(!copy->FindLoadedNode(QStringLiteral("C:\\T\\fresh")));
        // Destroying the source must leave the clone's selection usable, because the clone keeps
        // no pointer into the source.
        view.reset();
        QCOMPARE(copy->GetDirFullPath(copy->Selected()), QStringLiteral("C:\\T\\old"));
    }

    void listAsksTheTreeThroughTheLink() {
        TDirTreeLink* link = view.get();
        // A path without a loaded node gives no answer at all, so the result is nullopt rather
        // than false.
        QCOMPARE(link->IsRecycleBin(QStringLiteral("C:\\NOWHERE")), std::nullopt);
        model()->FindNodeToPath(QStringLiteral("C:\\T"));
        // Once FindNodeToPath has loaded C:\T, the link answers definitely that it is not a
        // recycle bin.
        QCOMPARE(link->IsRecycleBin(QStringLiteral("C:\\T")), std::optional<bool>(false));
    }
};

QTEST_MAIN(TestDriveView)
#include "tst_driveview.moc"
