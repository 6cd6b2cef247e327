/*
 * Tests the file windows of the main window through its members and its registered actions. Each
 * test builds a fresh fixture whose drive C maps to folder c, starts a main window on C:\T or
 * below, and waits until the list has finished loading before it checks anything. View-style
 * commands are looked up by name and triggered. Stored list settings come from an INI file in the
 * fixture's program folder and are checked again in Options() after the window closes. Renaming
 * and opening folders go through the view's selection, its rename editor and its keys.
 */
#include "filelist/TDirView.h"
#include "filelist/ui/TOxListView.h"
#include "shell/TActionRegistry.h"
#include "shell/TNVWMain.h"
#include "shell/TNorvaneApplication.h"
#include "shell/settings/TOptions.h"
#include "support/DriveFixture.h"
#include "support/MainWindowSession.h"
#include "tree/TDriveTreeModel.h"
#include "tree/ui/TDriveView.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// The look and handling of the file windows in the main window: the view-style commands,
// the list settings as they are applied and collected, and opening folders from a list.
class TestListStyle : public QObject {
    Q_OBJECT

    std::unique_ptr<DriveFixture> fx;

    // Each call builds a new main window over the fixture's drive map with the given command-line
    // arguments. The caller owns the window, and it is destroyed when the pointer goes.
    std::unique_ptr<TNVWMain> start(const QStringList& args) { return startMainWindow(*fx, args); }

    // Looks up a command by the name it is registered under. A null result means there is no such
    // action, which viewStyleCommands checks before using it.
    static QAction* action(TNVWMain* window, const QString& name) {
        return window->Actions()->Action(name);
    }

    // Waits, within the QTRY timeout, until no load or update is pending and the list holds at
    // least one item. Each folder these tests open has entries, so the count check fails only
    // while the listing has not arrived.
    static void waitListed(TDirView* list) {
        QTRY_VERIFY(!list->Loading() && !list->UpdatePending() && list->Count() > 0);
    }

private slots:
    void init() {
        // Drive C has no type line. T holds one folder and two files whose names differ only in
        // letter case, which namesShowAsStoredByDefault relies on.
        fx = std::make_unique<DriveFixture>("[C]\nPath=c\n");
        fx->makeFile(QStringLiteral("c/T/DATA/inner.txt"), "x");
        fx->makeFile(QStringLiteral("c/T/readme"), "1");
        fx->makeFile(QStringLiteral("c/T/README"), "22");
        prepareSession(*fx);
    }
    // There is no window to reset here, because each test keeps its window in a local that is
    // destroyed when the test returns, before endSession runs.
    void cleanup() {
        endSession();
        fx.reset();
    }

    // Each row pairs a registered action name with its menu caption and the view style it selects.
    void viewStyleCommands_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("style");
        QTest::newRow("report") << "IconReport"
                                << "&Detaillliste" << int(vsxReport);
        QTest::newRow("list") << "IconListe"
                              << "&Liste" << int(vsxList);
        QTest::newRow("small") << "SmallIcons"
                               << "&Kleine Symbole" << int(vsxSmallIcon);
        QTest::newRow("large") << "LargeIcons"
                               << "&Große Symbole" << int(vsxIcon);
        QTest::newRow("thumbnails") << "IconThumb"
                                    << "M&iniaturansicht" << int(vsxThumb);
    }
    void viewStyleCommands() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, style);
        auto window = start({QStringLiteral("C:\\T")});
        waitListed(window->LV1);
        waitListed(window->LV2);
        QAction* command = action(window.get(), name);
        QVERIFY(command);
        QCOMPARE(command->text(), caption);
        QVERIFY(command->isCheckable());
        // Start from another style, so each command really changes it.
        const int other = style == vsxList ? vsxIcon : vsxList;
        window->LV1View->SetViewStyle(other);
        window->LV2View->SetViewStyle(other);

        // With SyncDisplay both windows follow; the command carries the check mark.
        Options().SyncDisplay = true;
        command->trigger();
        QCOMPARE(window->LV1View->ShownViewStyle(), style);
        QCOMPARE(window->LV2View->ShownViewStyle(), style);
        // The check mark is read only after UpdateActions has run over the actions.
        window->UpdateActions();
        QVERIFY(command->isChecked());

        // Without it only the active one; nothing at all while a list loads.
        Options().SyncDisplay = false;
        window->LV1View->SetViewStyle(other);
        window->LV2View->SetViewStyle(other);
        // Reload puts LV1 back into loading, as the next line confirms, so the trigger that
        // follows meets a list that is still loading.
        window->LV1->Reload();
        QVERIFY(window->LV1->Loading());
        command->trigger();
        // ViewStyle still reports the other style, so the command changed nothing during the load,
        // and its check mark stays off.
        QCOMPARE(window->LV1View->ViewStyle(), other);
        QVERIFY(!command->isChecked());
        // Once the load is done, the same command applies, but to LV1 alone. LV2 keeps the other
        // style because SyncDisplay is now off.
        waitListed(window->LV1);
        command->trigger();
        QCOMPARE(window->LV1View->ShownViewStyle(), style);
        QCOMPARE(window->LV2View->ShownViewStyle(), other);
    }

    // Where letter case matters, "readme" and "README" are two files and show as stored.
    void namesShowAsStoredByDefault() {
        // A default-constructed TOptions has FileNameDisplay 0, the setting under which both case
        // variants must appear.
        QCOMPARE(TOptions().FileNameDisplay, 0);
        auto window = start({QStringLiteral("C:\\T")});
        waitListed(window->LV1);
        QStringList shown;
        // Collects the DisplayName of every row, so the check covers the names as they are shown.
        for (int row = 0; row < window->LV1->Count(); ++row)
            shown << window->LV1->Item(row).DisplayName;
        QVERIFY(shown.contains(QStringLiteral("readme")));
        QVERIFY(shown.contains(QStringLiteral("README")));
    }

    // Stored widths, order and style reach the window and come back when it closes; widths
    // at their standard values mean "never sized": the name column fills the window.
    void listSettingsAreAppliedAndCollected() {
        // ViewStyle 2 shows as vsxList, and ColOrder moves the fifth column to the front. Because
        // these widths differ from the standard 110, 80, 110, 130, 35, the name column keeps its
        // stored width instead of filling the window.
        fx->makeFile(QStringLiteral("program/NORVAXE.INI"),
                     "[Window]\r\nViewStyle=2\r\n[List]\r\nColWidth0=150\r\nColWidth1=61\r\n"
                     "ColWidth2=62\r\nColWidth3=163\r\nColWidth4=44\r\nColOrder0=4\r\n"
                     "ColOrder1=0\r\nColOrder2=1\r\nColOrder3=2\r\nColOrder4=3\r\n");
        auto window = start({QStringLiteral("C:\\T")});
        waitListed(window->LV1);
        QCOMPARE(window->LV1View->ShownViewStyle(), int(vsxList));
        QCOMPARE(window->LV1View->ColumnOrder(), (std::array<int, 5>{4, 0, 1, 2, 3}));
        QCOMPARE(window->LV1View->ColumnWidths(), (std::array<int, 5>{150, 61, 62, 163, 44}));
        QVERIFY(!window->LV1View->NameColumnFollowsWidth());
        // These changes are made after start-up, so the values collected on close must come from
        // the window, not from the file. The widths are left alone and come back unchanged.
        window->LV1View->SetViewStyle(vsxSmallIcon);
        window->LV1View->SetColumnOrder({1, 0, 2, 3, 4});
        // Closing the window writes its list settings into Options().Lists[0], which holds LV1's
        // values.
        window->close();
        QCOMPARE(Options().Lists[0].ViewStyle, int(vsxSmallIcon));
        QCOMPARE(Options().Lists[0].ColOrder, (std::array<int, 5>{1, 0, 2, 3, 4}));
        QCOMPARE(Options().Lists[0].ColWidths, (std::array<int, 5>{150, 61, 62, 163, 44}));
    }

    // With no INI entries the widths stay at their standard values, so the name column is
    // stretched until the five sections together span exactly the viewport's width.
    void standardWidthsLetTheNameColumnFill() {
        auto window = start({QStringLiteral("C:\\T")});
        waitListed(window->LV1);
        TOxListView* view = window->LV1View;
        QVERIFY(view->NameColumnFollowsWidth());
        int total = 0;
        for (int column = 0; column < 5; ++column)
            total += view->header()->sectionSize(column);
        QCOMPARE(total, view->viewport()->width());
        window->close();
        // Closing stores the standard widths, not the stretched width shown on screen, so the next
        // start again finds them unsized.
        QCOMPARE(Options().Lists[0].ColWidths, (std::array<int, 5>{110, 80, 110, 130, 35}));
    }

    // A folder renamed in a list is renamed in the tree too.
    void renamedFolderReachesTheTree() {
        auto window = start({QStringLiteral("C:\\T")});
        waitListed(window->LV1);
        TDriveTreeModel* model = window->TreeView1->Model();
        // The tree must already hold DATA, so the checks at the end show the rename replacing that
        // node rather than adding another.
        QVERIFY(model->FindLoadedNode(QStringLiteral("C:\\T\\DATA")));
        TOxListView* view = window->LV1View;
        view->setFocus();
        const int data = window->LV1->IndexOf(QStringLiteral("DATA"));
        // StartRename works on the current row, so DATA is made current and selected first.
        view->selectionModel()->setCurrentIndex(view->model()->index(data, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
        QSignalSpy ended(view, &TOxListView::OnEndRename);
        view->StartRename();
        // The inline editor is found by its object name. Return in it confirms the name and ends
        // the rename, which the spy counts exactly once.
        QLineEdit* editor = view->findChild<QLineEdit*>(QStringLiteral("RenameEditor"));
        QVERIFY(editor);
        editor->setText(QStringLiteral("NEU"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(ended.count(), 1);
        // Enter confirmed the name and opened nothing.
        QCOMPARE(window->LV1->Path(), QStringLiteral("C:\\T"));
        // The tree learns of the new name later, hence the retry. The old node is checked only
        // after the new one has appeared.
        QTRY_VERIFY(model->FindLoadedNode(QStringLiteral("C:\\T\\NEU")));
        QVERIFY(!model->FindLoadedNode(QStringLiteral("C:\\T\\DATA")));
    }

    // Enter on a folder goes into it through the tree; Enter on ".." goes back up.
    void enterOpensFoldersAndTheParent() {
        auto window = start({QStringLiteral("C:\\T")});
        waitListed(window->LV1);
        TOxListView* view = window->LV1View;
        view->setFocus();
        const int data = window->LV1->IndexOf(QStringLiteral("DATA"));
        QVERIFY(data >= 0);
        view->selectionModel()->setCurrentIndex(view->model()->index(data, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
        // Return on the current folder row opens it, and the tree's directory is checked to follow
        // in the same step.
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(window->LV1->Path(), QStringLiteral("C:\\T\\DATA"));
        QCOMPARE(window->TreeView1->Directory(), QStringLiteral("C:\\T\\DATA"));
        waitListed(window->LV1);
        // Row 0 becomes current while the selection is cleared. Return there leads back up to
        // C:\T.
        view->selectionModel()->setCurrentIndex(view->model()->index(0, 0),
                                                QItemSelectionModel::Clear);
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_COMPARE(window->LV1->Path(), QStringLiteral("C:\\T"));
    }

    // The keys only a file window takes (Backspace goes up) work in every style.
    void windowKeysWorkInTheIconStyles() {
        auto window = start({QStringLiteral("C:\\T\\DATA")});
        waitListed(window->LV1);
        TOxListView* view = window->LV1View;
        // In icon style the keys go to a separate item view, not to the list view itself, as the
        // inequality check shows. Focus set on the list view is passed on to that inner view.
        view->SetViewStyle(vsxIcon);
        view->setFocus();
        QTRY_VERIFY(view->ItemView()->hasFocus());
        QVERIFY(view->ItemView() != view);
        // Backspace goes straight to the inner view. The path moving from DATA up to T shows the
        // file window still handles the key.
        QTest::keyClick(view->ItemView(), Qt::Key_Backspace);
        QTRY_COMPARE(window->LV1->Path(), QStringLiteral("C:\\T"));
    }
};

// The program's own application object, so exceptions take the program's way.
int main(int argc, char** argv) {
    TNorvaneApplication app(argc, argv);
    TestListStyle test;
    // qExec runs each private slot, and each row of a _data slot, between init and cleanup.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_liststyle.moc"
