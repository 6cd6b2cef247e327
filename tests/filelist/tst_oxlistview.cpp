#include "DirViewChecks.h"
#include "filelist/TDirView.h"
#include "filelist/TDirViewModel.h"
#include "filelist/ui/TOxListView.h"
#include "support/DriveFixture.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>

class TestOxListView : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<DriveFixture> fx;
    std::unique_ptr<TDirView> dir;
    std::unique_ptr<TOxListView> list;

    void clickHeader(int column) {
        QHeaderView* header = list->header();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    void clickRow(int row, Qt::KeyboardModifiers modifiers) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
    }

    // The widget shows what the list holds, in the list's order.
    void checkShownOrder() {
        QAbstractItemModel* model = list->model();
        QCOMPARE(model->rowCount(), dir->Count());
        for (int row = 0; row < dir->Count(); ++row)
            QCOMPARE(model->index(row, 0).data().toString(), dir->Item(row).DisplayName);
    }

private slots:
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }
    void init() {
        fx = std::make_unique<DriveFixture>();
        fx->makeFile(QStringLiteral("c/a.txt"), QByteArray(300, 'a'));
        fx->makeFile(QStringLiteral("c/b.doc"), QByteArray(20, 'b'));
        fx->makeFile(QStringLiteral("c/c.log"), QByteArray(1000, 'c'));
        QVERIFY(QDir().mkpath(fx->path(QStringLiteral("c/Sub"))));
        dir = std::make_unique<TDirView>();
        list = std::make_unique<TOxListView>();
        list->SetDirView(dir.get());
        list->resize(600, 400);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        QSignalSpy loaded(dir.get(), &TDirView::OnLoaded);
        dir->SetPath(QStringLiteral("C:\\"));
        QVERIFY(waitForSignals(loaded));
    }
    void cleanup() {
        list.reset();
        dir.reset();
        fx.reset();
    }

    void showsFiveColumnsWithCaptions() {
        QStringList captions;
        for (int column = 0; column < list->model()->columnCount(); ++column)
            captions << list->model()->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(captions, (QStringList{"Name", "Größe", "Typ", "Geändert am", "Attr"}));
        checkShownOrder();
        list->setObjectName(QStringLiteral("LV1"));
        list->setAccessibleName(QStringLiteral("Linkes Dateifenster"));
        QCOMPARE(list->accessibleName(), QStringLiteral("Linkes Dateifenster"));
    }

    void headerClickSorts() {
        QSignalSpy clicked(list.get(), &TOxListView::OnColumnClick);
        clickHeader(1);
        QCOMPARE(dir->SortColumn(), 1);
        QVERIFY(dir->SortAscending());
        checkInvariants(*dir);
        checkShownOrder();
        QCOMPARE(dir->Item(dir->Count() - 1).Name, QStringLiteral("c.log"));

        clickHeader(1);
        QCOMPARE(dir->SortColumn(), 1);
        QVERIFY(!dir->SortAscending());
        checkInvariants(*dir);
        checkShownOrder();
        QVERIFY(dir->Item(0).IsParentEntry);
        QCOMPARE(dir->Item(1).Name, QStringLiteral("c.log"));
        QCOMPARE(list->header()->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(clicked.count(), 2);

        // The owner sorts: the header follows.
        dir->SetSort(3, true);
        QCOMPARE(list->header()->sortIndicatorSection(), 3);
        QCOMPARE(list->header()->sortIndicatorOrder(), Qt::AscendingOrder);
        checkShownOrder();
    }

    void selectionKeepsTheSelectedSize() {
        list->selectAll();
        checkInvariants(*dir);
        QCOMPARE(dir->SelCount(), dir->Count() - 1);
        QCOMPARE(dir->SelectedSize(), quint64(1320));
        QVERIFY(!list->selectionModel()->isSelected(list->model()->index(0, 0)));

        const int b = dir->IndexOf(QStringLiteral("b.doc"));
        clickRow(b, Qt::ControlModifier);
        checkInvariants(*dir);
        QCOMPARE(dir->SelectedSize(), quint64(1300));

        // Selection and size survive a sort by a header click.
        clickHeader(1);
        checkInvariants(*dir);
        QCOMPARE(dir->SelectedSize(), quint64(1300));
        const int bAfter = dir->IndexOf(QStringLiteral("b.doc"));
        QVERIFY(!list->selectionModel()->isSelected(list->model()->index(bAfter, 0)));
        const int c = dir->IndexOf(QStringLiteral("c.log"));
        QVERIFY(list->selectionModel()->isSelected(list->model()->index(c, 0)));

        // A click, then a shift-click from the ".." entry: it drops out of the range.
        clickRow(0, Qt::NoModifier);
        clickRow(dir->Count() - 1, Qt::ShiftModifier);
        checkInvariants(*dir);
        QCOMPARE(dir->SelCount(), dir->Count() - 1);
        QCOMPARE(dir->SelectedSize(), quint64(1320));

        clickRow(c, Qt::NoModifier);
        checkInvariants(*dir);
        QCOMPARE(dir->SelCount(), 1);
        QCOMPARE(dir->SelectedSize(), quint64(1000));

        QSignalSpy loaded(dir.get(), &TDirView::OnLoaded);
        dir->Reload();
        QVERIFY(waitForSignals(loaded));
        checkInvariants(*dir);
        checkShownOrder();
        // The reload keeps the selection and the focus by name, in the list and the view.
        QCOMPARE(dir->SelCount(), 1);
        QCOMPARE(dir->SelectedSize(), quint64(1000));
        QVERIFY(list->selectionModel()->isSelected(list->model()->index(c, 0)));
        QCOMPARE(list->currentIndex().row(), c);
        QCOMPARE(dir->FocusedIndex(), c);
    }

    // A file created next to the shown list appears in its sorted place; the selected and
    // the focused row stay on their items.
    void updateShowsANewFileInPlaceKeepingSelectionAndFocus() {
        const int c = dir->IndexOf(QStringLiteral("c.log"));
        const int b = dir->IndexOf(QStringLiteral("b.doc"));
        clickRow(c, Qt::NoModifier);
        clickRow(b, Qt::ControlModifier);
        QCOMPARE(dir->SelCount(), 2);
        QCOMPARE(dir->FocusedIndex(), b);

        fx->makeFile(QStringLiteral("c/b0.txt"), "12");
        QSignalSpy updated(dir.get(), &TDirView::OnDirUpdated);
        QSignalSpy loaded(dir.get(), &TDirView::OnLoaded);
        dir->Update();
        QVERIFY(waitForSignals(updated));
        QCOMPARE(loaded.count(), 0);
        checkInvariants(*dir);
        checkShownOrder();
        const int added = dir->IndexOf(QStringLiteral("b0.txt"));
        QCOMPARE(added, dir->IndexOf(QStringLiteral("b.doc")) + 1);
        const QModelIndexList rows = list->selectionModel()->selectedRows();
        QStringList shownSelected;
        for (const QModelIndex& row : rows)
            shownSelected << row.data().toString();
        shownSelected.sort();
        QCOMPARE(shownSelected, (QStringList{"b.doc", "c.log"}));
        QCOMPARE(dir->SelCount(), 2);
        QCOMPARE(dir->SelectedSize(), quint64(1020));
        QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("b.doc"));
        QCOMPARE(dir->FocusedIndex(), dir->IndexOf(QStringLiteral("b.doc")));

        // A removed selected file leaves the selection of both the view and the list.
        QFile::remove(fx->path(QStringLiteral("c/c.log")));
        dir->Update();
        QVERIFY(waitForSignals(updated, 2));
        checkInvariants(*dir);
        checkShownOrder();
        QCOMPARE(dir->SelCount(), 1);
        QCOMPARE(dir->SelectedSize(), quint64(20));
        QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
    }
};

QTEST_MAIN(TestOxListView)
#include "tst_oxlistview.moc"
