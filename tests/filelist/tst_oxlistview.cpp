/*
 * These tests drive a TOxListView over a TDirView listing of a prepared drive fixture and check,
 * through real mouse and key events, what the user gets: columns and their widths, sorting by
 * header clicks, selection and its summed size, incremental updates, view styles, opening items
 * and renaming in place. init builds a fresh fixture with three files of different sizes and one
 * folder, shows the list, waits until the window is active and loads "C:\\"; cleanup tears
 * everything down again. The automation log, whose path init places in an environment variable,
 * collects message texts and beeps that tests read back. answerWith names a file of answers
 * through another variable. After each step, checkShownOrder and checkInvariants tie the widget's
 * model to the directory view.
 */
#include "DirViewChecks.h"
#include "filelist/TDirView.h"
#include "filelist/TDirViewModel.h"
#include "filelist/ui/TListColumnSync.h"
#include "filelist/ui/TOxHeaderView.h"
#include "filelist/ui/TOxIconView.h"
#include "filelist/ui/TOxListView.h"
#include "fileops/TFileOperator.h"
#include "support/DriveFixture.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QTextDocument>

namespace {

// Counts the focus events a widget receives, as the main window's filter sees them.
class TFocusCounter : public QObject {
public:
    // Number of FocusIn events seen since the filter was installed.
    int Count = 0;
    // Only counts: it returns the base result, so the event still reaches the widget.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            ++Count;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestOxListView : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Recreated by init for each test, so files made or renamed by one test do not leak into the
    // next.
    std::unique_ptr<DriveFixture> fx;
    // The list gets this object as a raw pointer via SetDirView, which is why cleanup destroys
    // list before dir.
    std::unique_ptr<TDirView> dir;
    std::unique_ptr<TOxListView> list;

    // Clicks the middle of the section in header viewport coordinates; sectionViewportPosition
    // takes the logical index, so this still hits the right column after columns are moved or
    // resized.
    void clickHeader(int column) {
        QHeaderView* header = list->header();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // Clicks the centre of the row's name cell, with the given modifiers deciding between replace,
    // toggle and range selection.
    void clickRow(int row, Qt::KeyboardModifiers modifiers) {
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, rect.center());
    }

    // An empty string means the log file does not exist yet, i.e. nothing has been logged.
    QString automationLog() const {
        QFile file(fx->path(QStringLiteral("automation.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The static counter gives every call its own file name, and the environment variable points
    // at the newest one.
    void answerWith(const QByteArray& answers) {
        static int n = 0;
        const QString path = fx->path(QStringLiteral("answers%1.txt").arg(++n));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(answers);
        qputenv("NORVANE_ANSWERS", QFile::encodeName(path));
    }

    // Makes the row current and the only selected row, so StartRename acts on it.
    void focusRow(int row) {
        list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    }

    // The open rename editor, or nullptr.
    QLineEdit* editor() const {
        // Only a visible line edit counts, so a hidden child line edit does not read as an open
        // editor.
        for (QLineEdit* edit : list->findChildren<QLineEdit*>())
            if (edit->isVisible())
                return edit;
        return nullptr;
    }

    // Returns nullptr when StartRename opens no editor, as on the ".." entry or in a read-only
    // list.
    QLineEdit* openEditor(const QString& name) {
        focusRow(dir->IndexOf(name));
        list->StartRename();
        return editor();
    }

    // The widget shows what the list holds, in the list's order.
    void checkShownOrder() {
        // Compares the row count and every column 0 display text with the directory view's items,
        // in order.
        QAbstractItemModel* model = list->model();
        QCOMPARE(model->rowCount(), dir->Count());
        for (int row = 0; row < dir->Count(); ++row)
            QCOMPARE(model->index(row, 0).data().toString(), dir->Item(row).DisplayName);
    }

private slots:
    // One environment for the whole run; the per-test state lives in init.
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }
    // The sizes 300, 20 and 1000 bytes make each selection sum distinct: all files give 1320, all
    // but b.doc give 1300, c.log alone gives 1000; the folder adds nothing.
    void init() {
        fx = std::make_unique<DriveFixture>();
        // The log path is set before anything can show a message, so every message lands in this
        // test's fixture.
        qputenv("NORVANE_AUTOMATION",
                QFile::encodeName(fx->path(QStringLiteral("automation.log"))));
        // Clears answers left over from a previous test.
        qunsetenv("NORVANE_ANSWERS");
        fx->makeFile(QStringLiteral("c/a.txt"), QByteArray(300, 'a'));
        fx->makeFile(QStringLiteral("c/b.doc"), QByteArray(20, 'b'));
        fx->makeFile(QStringLiteral("c/c.log"), QByteArray(1000, 'c'));
        QVERIFY(QDir().mkpath(fx->path(QStringLiteral("c/Sub"))));
        dir = std::make_unique<TDirView>();
        list = std::make_unique<TOxListView>();
        list->SetDirView(dir.get());
        list->resize(600, 400);
        list->show();
        // Waiting for exposure and activation makes the later clicks and key presses reach the
        // widget.
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        list->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(list.get()));
        // The spy exists before SetPath so that an early OnLoaded is not missed.
        QSignalSpy loaded(dir.get(), &TDirView::OnLoaded);
        dir->SetPath(QStringLiteral("C:\\"));
        QVERIFY(waitForSignals(loaded));
    }
    // Unsets the variables first so nothing logs into a fixture that is about to go away, then
    // destroys in dependency order.
    void cleanup() {
        qunsetenv("NORVANE_AUTOMATION");
        qunsetenv("NORVANE_ANSWERS");
        list.reset();
        dir.reset();
        fx.reset();
    }

    // Captions are fixed German texts in logical column order.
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

    // Column 1 is the size column: ascending puts c.log, the largest at 1000 bytes, last.
    void headerClickSorts() {
        QSignalSpy clicked(list.get(), &TOxListView::OnColumnClick);
        clickHeader(1);
        QCOMPARE(dir->SortColumn(), 1);
        QVERIFY(dir->SortAscending());
        checkInvariants(*dir);
        checkShownOrder();
        QCOMPARE(dir->Item(dir->Count() - 1).Name, QStringLiteral("c.log"));

        // A second click on the same header flips the order; ".." stays at row 0 and c.log follows
        // it.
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

    // selectAll leaves out ".." at row 0, so the count is Count() - 1 and the size is 300 + 20 +
    // 1000.
    void selectionKeepsTheSelectedSize() {
        list->selectAll();
        checkInvariants(*dir);
        QCOMPARE(dir->SelCount(), dir->Count() - 1);
        QCOMPARE(dir->SelectedSize(), quint64(1320));
        QVERIFY(!list->selectionModel()->isSelected(list->model()->index(0, 0)));

        // A Ctrl-click toggles b.doc off, so 1320 - 20 = 1300.
        const int b = dir->IndexOf(QStringLiteral("b.doc"));
        clickRow(b, Qt::ControlModifier);
        checkInvariants(*dir);
        QCOMPARE(dir->SelectedSize(), quint64(1300));

        // Selection and size survive a sort by a header click.
        clickHeader(1);
        checkInvariants(*dir);
        QCOMPARE(dir->SelectedSize(), quint64(1300));
        // The rows moved with the sort, so the indices are looked up again by name.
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

        // A plain click replaces the selection with c.log alone: 1000 bytes.
        clickRow(c, Qt::NoModifier);
        checkInvariants(*dir);
        QCOMPARE(dir->SelCount(), 1);
        QCOMPARE(dir->SelectedSize(), quint64(1000));

        // Reload is asynchronous; the spy waits for its OnLoaded.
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
        // The new file is not selected: b.doc and c.log give 20 + 1000 = 1020.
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

    // ---- Columns ----

    // The standard widths are for an 8-point font: at any size a date and every caption
    // (with the sort indicator) show whole.
    void defaultWidthsShowADateAndEveryCaption_data() {
        // Font sizes at and above the 8-point base.
        QTest::addColumn<int>("points");
        QTest::newRow("8 points") << 8;
        QTest::newRow("11 points") << 11;
        QTest::newRow("20 points") << 20;
    }
    // Widths come from UseDefaultColumnWidths after the font change, then are checked against
    // metrics of that font.
    void defaultWidthsShowADateAndEveryCaption() {
        QFETCH(int, points);
        QFont font = list->font();
        font.setPointSize(points);
        list->setFont(font);
        list->UseDefaultColumnWidths();
        QHeaderView* header = list->header();
        const QFontMetrics cells(list->font());
        const QFontMetrics captions(header->font());
        // The sample date has a fixed text, so the width check measures the same string at every
        // size.
        QCOMPARE(dir->SampleDateText(), QStringLiteral("24.06.2025  14:37:00"));
        QVERIFY2(header->sectionSize(3) > cells.horizontalAdvance(dir->SampleDateText()),
                 qPrintable(QString::number(header->sectionSize(3))));
        // Each caption needs its text width plus kIndicatorRoom, so the sort indicator never
        // covers it.
        for (int column = 0; column < 5; ++column) {
            const QString caption = list->model()->headerData(column, Qt::Horizontal).toString();
            QVERIFY2(header->sectionSize(column) >=
                         captions.horizontalAdvance(caption) + TOxHeaderView::kIndicatorRoom,
                     qPrintable(caption));
        }
        // The sort indicator stands inside its section, right of the caption.
        const QRect indicator = list->Header()->IndicatorRect(0);
        QVERIFY(!indicator.isEmpty());
        QVERIFY(indicator.left() > header->sectionViewportPosition(0) +
                                       captions.horizontalAdvance(QStringLiteral("Name")));
        QVERIFY(indicator.right() < header->sectionViewportPosition(0) + header->sectionSize(0));
    }

    // While NameColumnFollowsWidth holds, column 0 absorbs whatever the five columns leave of the
    // viewport width.
    void nameColumnTakesTheRestUntilTheUserSizesIt() {
        QSignalSpy tracked(list.get(), &TOxListView::OnHeaderEndTrack);
        QHeaderView* header = list->header();
        const auto total = [&] {
            int sum = 0;
            for (int column = 0; column < 5; ++column)
                sum += header->sectionSize(column);
            return sum;
        };
        QVERIFY(list->NameColumnFollowsWidth());
        QCOMPARE(total(), list->viewport()->width());
        list->resize(900, 400);
        // The width is checked with a retry because the header adjusts after the resize, not
        // during it.
        QTRY_COMPARE(total(), list->viewport()->width());
        // Another column sized by the user: the name column still fills the rest.
        header->resizeSection(2, header->sectionSize(2) + 40);
        QCOMPARE(total(), list->viewport()->width());
        QCOMPARE(tracked.count(), 1);
        // The name column sized by the user stays as it is.
        header->resizeSection(0, 150);
        QVERIFY(!list->NameColumnFollowsWidth());
        list->resize(700, 400);
        // Lets any pending resize handling run before the width is read.
        QTest::qWait(1);
        QCOMPARE(header->sectionSize(0), 150);
        // Widths set by the program fire nothing.
        list->SetColumnWidths({100, 60, 70, 140, 40});
        QCOMPARE(list->ColumnWidths(), (std::array<int, 5>{100, 60, 70, 140, 40}));
        QCOMPARE(tracked.count(), 2);
    }

    // Order is given as logical indices in visual order.
    void columnOrderReadsAndWritesFiveIndexes() {
        QSignalSpy dragged(list.get(), &TOxListView::OnHeaderEndDrag);
        QCOMPARE(list->ColumnOrder(), (std::array<int, 5>{0, 1, 2, 3, 4}));
        list->SetColumnOrder({4, 0, 3, 1, 2});
        QCOMPARE(list->ColumnOrder(), (std::array<int, 5>{4, 0, 3, 1, 2}));
        QCOMPARE(list->header()->logicalIndex(0), 4);
        // A duplicated index is refused and the previous order stays; program-set orders fire no
        // drag signal.
        list->SetColumnOrder({0, 0, 1, 2, 3});
        QCOMPARE(list->ColumnOrder(), (std::array<int, 5>{4, 0, 3, 1, 2}));
        QCOMPARE(dragged.count(), 0);
        // Visual position 0 holds logical 4; moving it to the end gives {0, 3, 1, 2, 4} and one
        // drag signal.
        list->header()->moveSection(0, 4);
        QCOMPARE(dragged.count(), 1);
        QCOMPARE(list->ColumnOrder(), (std::array<int, 5>{0, 3, 1, 2, 4}));
    }

    // Sort, widths and order travel to the other list and never come back.
    void columnSyncCopiesWithoutEcho() {
        // A second list over its own directory view is the sync target.
        TDirView otherDir;
        TOxListView other;
        other.SetDirView(&otherDir);
        other.resize(600, 400);
        other.show();
        QSignalSpy loaded(&otherDir, &TDirView::OnLoaded);
        otherDir.SetPath(QStringLiteral("C:\\"));
        QVERIFY(waitForSignals(loaded));
        bool on = true;
        // The lambda plays the SyncDisplay switch; flipping on later turns copying off.
        TListColumnSync sync(list.get(), &other, [&] { return on; });
        QSignalSpy otherClicks(&other, &TOxListView::OnColumnClick);
        QSignalSpy otherTracks(&other, &TOxListView::OnHeaderEndTrack);
        QSignalSpy otherDrags(&other, &TOxListView::OnHeaderEndDrag);
        QSignalSpy tracks(list.get(), &TOxListView::OnHeaderEndTrack);

        // Two clicks leave column 1 descending, and the target's view and header take the same
        // sort.
        clickHeader(1);
        clickHeader(1);
        QCOMPARE(otherDir.SortColumn(), 1);
        QVERIFY(!otherDir.SortAscending());
        QCOMPARE(other.header()->sortIndicatorSection(), 1);

        list->header()->resizeSection(2, 170);
        QCOMPARE(other.ColumnWidths(), list->ColumnWidths());
        QCOMPARE(tracks.count(), 1);

        // Logical 3 moves to visual 0, giving {3, 0, 1, 2, 4}; the copy is awaited with a retry.
        list->header()->moveSection(3, 0);
        QTRY_COMPARE(other.ColumnOrder(), list->ColumnOrder());
        QCOMPARE(list->ColumnOrder(), (std::array<int, 5>{3, 0, 1, 2, 4}));
        // The target fires none of its own header signals, so nothing echoes back, and the
        // source's sort stays as it was.
        QCOMPARE(otherClicks.count(), 0);
        QCOMPARE(otherTracks.count(), 0);
        QCOMPARE(otherDrags.count(), 0);
        QCOMPARE(dir->SortColumn(), 1);
        QVERIFY(!dir->SortAscending());

        // Widths travel only from the report style; nothing travels with SyncDisplay off.
        list->SetViewStyle(vsxList);
        list->header()->resizeSection(4, 90);
        QVERIFY(other.ColumnWidths()[4] != 90);
        // With the switch off, a new sort by column 2 leaves the target on column 1.
        on = false;
        list->SetViewStyle(vsxReport);
        clickHeader(2);
        QCOMPARE(otherDir.SortColumn(), 1);
    }

    void gridLinesSeparateRowsAndColumns() {
        // Samples the bottom pixel row of a cell and the pixel just left of column 2's start,
        // where a horizontal and a vertical line would fall.
        const QRect row = list->visualRect(list->model()->index(2, 1));
        const QPoint bottom(row.center().x(), row.bottom());
        const QPoint side(list->header()->sectionViewportPosition(2) - 1, row.center().y());
        const QImage plain = list->viewport()->grab().toImage();
        list->SetGridLines(true);
        const QImage grid = list->viewport()->grab().toImage();
        const QColor line = list->palette().color(QPalette::Midlight);
        // The plain grab shows the line colour is not there before SetGridLines.
        QVERIFY(plain.pixel(bottom) != line.rgb());
        QCOMPARE(grid.pixel(bottom), line.rgb());
        QCOMPARE(grid.pixel(side), line.rgb());
    }

    // A name in a tooltip is never read as markup and keeps its blanks.
    void labelTipsShowNamesAsPlainText_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("markup") << "<b>fett</b> & <i>so</i>.txt";
        QTest::newRow("blanks") << "a  b   c";
        QTest::newRow("entity") << "&amp;.txt";
        QTest::newRow("emoji and bom") << QString::fromUtf16(u"\uFEFFx\U0001F600");
    }
    // PlainTextTip's output is parsed as HTML; its plain text must give back the exact name.
    void labelTipsShowNamesAsPlainText() {
        QFETCH(QString, name);
        QTextDocument document;
        document.setHtml(TOxItemDelegate::PlainTextTip(name));
        QCOMPARE(document.toPlainText(), name);
    }

    // Any model with the list's roles works (the archive list's too): colours for compressed
    // and hidden items, sorting by a header click through the model.
    void anotherModelShowsColoursAndSorts() {
        // Five columns with the AttributesRole set on column 0; the leading W's make each name
        // cover many pixels.
        QStandardItemModel model(0, 5);
        const auto addRow = [&](const QString& name, quint32 attributes) {
            QList<QStandardItem*> row;
            for (int column = 0; column < 5; ++column)
                row << new QStandardItem(column == 0 ? name : QStringLiteral("x"));
            row[0]->setData(attributes, TDirViewModel::AttributesRole);
            model.appendRow(row);
        };
        addRow(QStringLiteral("WWWWWWWW gepackt"), 0x800);
        addRow(QStringLiteral("WWWWWWWW versteckt"), 0x2);
        addRow(QStringLiteral("WWWWWWWW normal"), 0x20);
        TOxListView other;
        other.setModel(&model);
        other.UseDefaultColumnWidths();
        other.resize(600, 300);
        // Blue as the compressed colour makes the scan below easy to tell apart.
        other.SetCompressedColor(QColor(0, 0, 255));
        other.SetDimmHiddenFiles(true);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        const QImage image = other.viewport()->grab().toImage();
        // The darkest pixel of a row's name, and whether a clearly blue one is among them.
        const auto scan = [&](int row, int* darkest, bool* blue) {
            *darkest = 255;
            *blue = false;
            // Only the name cell of the row is scanned, clipped to the grabbed image.
            const QRect rect = other.visualRect(model.index(row, 0)).intersected(image.rect());
            for (int y = rect.top(); y <= rect.bottom(); ++y)
                for (int x = rect.left(); x <= rect.right(); ++x) {
                    // Darkest grey and a rough "clearly blue" test with fixed thresholds per
                    // channel.
                    const QColor c = image.pixelColor(x, y);
                    *darkest = qMin(*darkest, qGray(c.rgb()));
                    *blue = *blue || (c.blue() > 180 && c.red() < 90 && c.green() < 90);
                }
        };
        int darkest[3];
        bool blue[3];
        for (int row = 0; row < 3; ++row)
            scan(row, &darkest[row], &blue[row]);
        // Only the first row draws blue; the second is dimmed, so its darkest pixel stays light,
        // while the third draws at normal darkness.
        QVERIFY(blue[0]);
        QVERIFY(!blue[1] && !blue[2]);
        QVERIFY2(darkest[1] > 100, qPrintable(QString::number(darkest[1])));
        QVERIFY2(darkest[2] < 60, qPrintable(QString::number(darkest[2])));

        QSignalSpy clicked(&other, &TOxListView::OnColumnClick);
        QHeaderView* header = other.header();
        // Clicks 10 pixels into the name section, inside it whatever its width.
        const QPoint at(header->sectionViewportPosition(0) + 10, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        // Ascending by name puts "gepackt" first; the second click sorts descending, which puts
        // "versteckt" first in the model itself.
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("WWWWWWWW gepackt"));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("WWWWWWWW versteckt"));
    }

    // ---- Styles ----

    void viewStylesKeepSelectionAndFocus() {
        // The filter sits on the list, not on the icon view, so it shows what an outside observer
        // of the list sees.
        TFocusCounter focusIns;
        list->installEventFilter(&focusIns);
        const int b = dir->IndexOf(QStringLiteral("b.doc"));
        const int c = dir->IndexOf(QStringLiteral("c.log"));
        clickRow(b, Qt::NoModifier);
        clickRow(c, Qt::ControlModifier);
        list->activateWindow();
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        int previous = vsxReport;
        // The sequence leaves report, returns to it and leaves again, so both directions are
        // checked.
        for (const int style : {vsxList, vsxIcon, vsxSmallIcon, vsxThumb, vsxReport, vsxIcon}) {
            const int before = focusIns.Count;
            list->SetViewStyle(style);
            QCOMPARE(list->ShownViewStyle(), style);
            QCOMPARE(list->ViewStyle(), style);
            QVERIFY(list->ItemView()->isVisible());
            // Only the report style shows the list itself; all other styles show the icon view.
            QCOMPARE(list->ItemView() == list.get(), style == vsxReport);
            QCOMPARE(dir->SelCount(), 2);
            QVERIFY(list->ItemView()->selectionModel()->isSelected(list->model()->index(b, 0)));
            QVERIFY(list->ItemView()->selectionModel()->isSelected(list->model()->index(c, 0)));
            QCOMPARE(list->ItemView()->currentIndex().row(), c);
            // Focus goes to the shown view while the list still reports having focus.
            QTRY_VERIFY(list->ItemView()->hasFocus());
            QVERIFY(list->hasFocus());
            // Whoever watches the list sees the icon view's focus as the list's.
            if (previous == vsxReport && style != vsxReport)
                QTRY_VERIFY2(focusIns.Count > before, qPrintable(QString::number(style)));
            previous = style;
        }
        // The icon view covers the whole list whenever the list changes its size.
        list->resize(720, 510);
        QTRY_COMPARE(list->IconView()->geometry(), list->rect());
        // Selecting in the icon view reaches the list; ".." never stays selected.
        list->IconView()->selectAll();
        checkInvariants(*dir);
        QCOMPARE(dir->SelCount(), dir->Count() - 1);
        QVERIFY(!list->selectionModel()->isSelected(list->model()->index(0, 0)));
        const QRect rect = list->IconView()->visualRect(list->model()->index(b, 0));
        QTest::mouseClick(list->IconView()->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(dir->SelCount(), 1);
        QCOMPARE(dir->FocusedIndex(), b);
    }

    // The thumbnail grid is the thumbnail plus its room; a room that is not positive falls
    // back to the large icons' spacing less 32.
    void thumbnailSizeAndSpacing() {
        // Reads the large-icon grid first, since the thumbnail grid falls back to it.
        list->SetViewStyle(vsxIcon);
        const QSize normal = list->IconView()->gridSize();
        list->SetViewStyle(vsxThumb);
        // The default room is 20 wide and not positive in height: 72 + normal height - 32.
        QCOMPARE(list->IconView()->iconSize(), QSize(96, 72));
        QCOMPARE(list->IconView()->gridSize().width(), 96 + 20);
        QCOMPARE(list->IconView()->gridSize().height(), 72 + normal.height() - 32);
        // A room of 0 × 30 gives width 160 + normal width - 32 and height 120 + 30.
        list->SetThumbnailSize(QSize(160, 120), QSize(0, 30));
        QCOMPARE(list->IconView()->iconSize(), QSize(160, 120));
        QCOMPARE(list->IconView()->gridSize(), QSize(160 + normal.width() - 32, 120 + 30));
    }

    void styleChangeWhileLoadingWaitsForTheLoad() {
        QSignalSpy loaded(dir.get(), &TDirView::OnLoaded);
        dir->Reload();
        // While loading, the requested style is stored in ViewStyle but the shown style stays
        // report until OnLoaded.
        QVERIFY(dir->Loading());
        list->SetViewStyle(vsxSmallIcon);
        QCOMPARE(list->ViewStyle(), int(vsxSmallIcon));
        QCOMPARE(list->ShownViewStyle(), int(vsxReport));
        QVERIFY(waitForSignals(loaded));
        QCOMPARE(list->ShownViewStyle(), int(vsxSmallIcon));
        // Value 7 is outside the styles and is ignored.
        list->SetViewStyle(7);
        QCOMPARE(list->ViewStyle(), int(vsxSmallIcon));
    }

    // ---- Keyboard and mouse ----

    void enterAndDoubleClickOpenItems_data() {
        QTest::addColumn<int>("style");
        QTest::newRow("report") << int(vsxReport);
        QTest::newRow("list") << int(vsxList);
    }
    void enterAndDoubleClickOpenItems() {
        QFETCH(int, style);
        list->SetViewStyle(style);
        QAbstractItemView* view = list->ItemView();
        QSignalSpy exec(list.get(), &TOxListView::OnExecFile);
        QSignalSpy properties(list.get(), &TOxListView::PropertiesRequested);
        QSignalSpy menu(list.get(), &TOxListView::ContextMenuRequested);
        const int sub = dir->IndexOf(QStringLiteral("Sub"));
        const int a = dir->IndexOf(QStringLiteral("a.txt"));

        // A focused folder with nothing selected is selected first, then opened.
        list->selectionModel()->setCurrentIndex(list->model()->index(sub, 0),
                                                QItemSelectionModel::Clear);
        // Return on the folder selects it and then emits OnExecFile with its row.
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(dir->SelCount(), 1);
        QVERIFY(dir->Item(sub).Selected);
        QCOMPARE(exec.count(), 1);
        QCOMPARE(exec.last().at(0).toInt(), sub);

        // The focused ".." opens with nothing selected; a focused file alone does not.
        list->selectionModel()->setCurrentIndex(list->model()->index(0, 0),
                                                QItemSelectionModel::Clear);
        // Keypad Enter on ".." opens it at row 0 even though nothing is selected.
        QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(exec.count(), 2);
        QCOMPARE(exec.last().at(0).toInt(), 0);
        list->selectionModel()->setCurrentIndex(list->model()->index(a, 0),
                                                QItemSelectionModel::Clear);
        // A focused file with nothing selected does not open on Return: the count stays 2.
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(exec.count(), 2);

        // Alt+Return asks for properties; the Menu key asks for a context menu with false as its
        // second argument.
        QTest::keyClick(view, Qt::Key_Return, Qt::AltModifier);
        QCOMPARE(properties.count(), 1);
        QTest::keyClick(view, Qt::Key_Menu);
        QCOMPARE(menu.count(), 1);
        QCOMPARE(menu.last().at(1).toBool(), false);

        const QRect rect = view->visualRect(list->model()->index(a, 0));
        // A widget double click arrives after the press of its first click.
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, rect.center());
        // The whole press, release and double-click sequence opens a.txt once.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(exec.count(), 3);
        QCOMPARE(exec.last().at(0).toInt(), a);
        // Shift+F10 asks for the menu again, with true as its second argument.
        QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(menu.count(), 2);
        QCOMPARE(menu.last().at(1).toBool(), true);

        // With SingleClickToExec one click opens, a double click adds nothing.
        list->SetSingleClickToExec(true);
        const int b = dir->IndexOf(QStringLiteral("b.doc"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(list->model()->index(b, 0)).center());
        QCOMPARE(exec.count(), 4);
        QCOMPARE(exec.last().at(0).toInt(), b);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          view->visualRect(list->model()->index(a, 0)).center());
        QCOMPARE(exec.count(), 4);
    }

    // ---- Rename in place ----

    void renameInPlace_data() {
        // A row gives the item to rename, the text put into the editor, the show-extension
        // setting, the expected new name and the expected log message.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("showExtension");
        QTest::addColumn<QString>("renamedTo"); // empty: nothing renamed
        QTest::addColumn<QString>("message");   // expected in the automation log
        QTest::newRow("file") << "a.txt"
                              << "x.txt" << true << "x.txt" << QString();
        QTest::newRow("folder") << "Sub"
                                << "Neu" << true << "Neu" << QString();
        // With extensions hidden, typed "x" gets ".txt" appended, typed "x.txt" stays as it is,
        // and typed "a" counts as unchanged.
        QTest::newRow("hidden extension kept") << "a.txt"
                                               << "x" << false << "x.txt" << QString();
        QTest::newRow("hidden extension never twice") << "a.txt"
                                                      << "x.txt" << false << "x.txt" << QString();
        QTest::newRow("unchanged") << "a.txt"
                                   << "a.txt" << true << QString() << QString();
        QTest::newRow("unchanged, hidden extension") << "a.txt"
                                                     << "a" << false << QString() << QString();
        QTest::newRow("case only") << "a.txt"
                                   << "A.txt" << true << "A.txt" << QString();
        QTest::newRow("target exists") << "a.txt"
                                       << "b.doc" << true << QString()
                                       << "Datei oder Verzeichnis ist bereits vorhanden: b.doc";
        // The message lists each invalid character once, in the order typed: "x?y*|?" gives "? *
        // |".
        QTest::newRow("invalid characters")
            << "a.txt"
            << "x?y*|?" << true << QString() << "Dateiname enthält ungültige Zeichen: ? * |";
        QTest::newRow("emoji and bom")
            << "a.txt" << QString::fromUtf16(u"\uFEFF\U0001F600.txt") << true
            << QString::fromUtf16(u"\uFEFF\U0001F600.txt") << QString();
    }
    void renameInPlace() {
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(bool, showExtension);
        QFETCH(QString, renamedTo);
        QFETCH(QString, message);
        // The failure message is answered with Abort, so the rename ends instead of reopening the
        // editor.
        answerWith("Abort\n");
        dir->SetShowExtension(showExtension);
        QSignalSpy begun(list.get(), &TOxListView::OnBeginRename);
        QSignalSpy ended(list.get(), &TOxListView::OnEndRename);
        QSignalSpy cancelled(list.get(), &TOxListView::OnCancelRename);
        QSignalSpy opened(list.get(), &TOxListView::OnExecFile);
        QLineEdit* edit = openEditor(start);
        QVERIFY(edit);
        // The editor shows the name on disk, extension included.
        QCOMPARE(edit->text(), start);
        // Typed text passes the editor's own check; set text reaches the confirmation.
        edit->setText(typed);
        // Either the rename ends or is cancelled, or the failure message reaches the log.
        QTest::keyClick(edit, Qt::Key_Return);
        if (message.isEmpty())
            QTRY_COMPARE(ended.count() + cancelled.count(), 1);
        else
            QTRY_VERIFY2(automationLog().contains(message), qPrintable(automationLog()));
        QTRY_VERIFY(!editor());
        // Enter confirmed the name; it opened nothing.
        QCOMPARE(opened.count(), 0);
        checkInvariants(*dir);
        checkShownOrder();
        const QString log = automationLog();
        if (!message.isEmpty())
            QVERIFY2(log.contains(message), qPrintable(log));
        if (renamedTo.isEmpty()) {
            // OnBeginRename fires only for the existing-target case, i.e. after the unchanged and
            // character checks but before the target check.
            QCOMPARE(begun.count(), message.startsWith(QStringLiteral("Datei oder")) ? 1 : 0);
            QVERIFY(QFileInfo::exists(fx->path(QStringLiteral("c/") + start)));
            QVERIFY(dir->IndexOf(start) >= 0);
            QCOMPARE(ended.count(), 0);
            return;
        }
        QCOMPARE(begun.count(), 1);
        QCOMPARE(ended.count(), 1);
        // OnEndRename carries the old name and then the new name.
        QCOMPARE(ended.last().at(0).toString(), start);
        QCOMPARE(ended.last().at(1).toString(), renamedTo);
        QVERIFY(QFileInfo::exists(fx->path(QStringLiteral("c/") + renamedTo)));
        QVERIFY(!QDir(fx->path(QStringLiteral("c"))).entryList().contains(start));
        const int row = dir->IndexOf(renamedTo);
        QVERIFY(row >= 0);
        QCOMPARE(dir->IndexOf(start), -1);
        // The renamed item keeps the focus at its new place in the sort.
        QCOMPARE(list->currentIndex().row(), row);
        // One undoable rename.
        QVERIFY(list->FileOperator()->CanUndo());
        // Undoing restores the old name on disk.
        QVERIFY(list->FileOperator()->UndoExecute());
        QVERIFY(QFileInfo::exists(fx->path(QStringLiteral("c/") + start)));
        QVERIFY(!QDir(fx->path(QStringLiteral("c"))).entryList().contains(renamedTo));
    }

    void renameEditorRefusesInvalidCharactersWithABeep() {
        QLineEdit* edit = openEditor(QStringLiteral("a.txt"));
        QVERIFY(edit);
        edit->selectAll();
        // The colon and question mark are dropped as typed and a BEEP is logged, so "x:y?z" leaves
        // "xyz".
        QTest::keyClicks(edit, QStringLiteral("x:y?z"));
        QCOMPARE(edit->text(), QStringLiteral("xyz"));
        QVERIFY(automationLog().contains(QStringLiteral("BEEP")));
        QSignalSpy cancelled(list.get(), &TOxListView::OnCancelRename);
        // Escape cancels without touching the file.
        QTest::keyClick(edit, Qt::Key_Escape);
        QTRY_COMPARE(cancelled.count(), 1);
        QVERIFY(QFileInfo::exists(fx->path(QStringLiteral("c/a.txt"))));
    }

    void renameNeverStartsOnTheParentEntryOrReadOnlyList() {
        // Row 0 is "..", which cannot be renamed.
        focusRow(0);
        list->StartRename();
        QVERIFY(!editor());
        list->SetReadOnly(true);
        QVERIFY(!openEditor(QStringLiteral("a.txt")));
        list->SetReadOnly(false);
        QVERIFY(openEditor(QStringLiteral("a.txt")));
    }

    // The entry under the name changed between the editor's start and the confirmation:
    // nothing is renamed, and what stands there now stays as it is.
    void renameOfAnEntryChangedUnderneath_data() {
        // The entry is either swapped for a new file of the same name or moved to another name.
        QTest::addColumn<bool>("replaced");
        QTest::newRow("replaced") << true;
        QTest::newRow("renamed away") << false;
    }
    void renameOfAnEntryChangedUnderneath() {
        QFETCH(bool, replaced);
        answerWith("Abort\n");
        QLineEdit* edit = openEditor(QStringLiteral("a.txt"));
        QVERIFY(edit);
        const QString a = fx->path(QStringLiteral("c/a.txt"));
        // The change happens on disk after the editor opened, without a reload.
        if (replaced) {
            QVERIFY(QFile::remove(a));
            fx->makeFile(QStringLiteral("c/a.txt"), "new content");
        } else {
            QVERIFY(QFile::rename(a, fx->path(QStringLiteral("c/q.txt"))));
        }
        QSignalSpy cancelled(list.get(), &TOxListView::OnCancelRename);
        edit->setText(QStringLiteral("z.txt"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(cancelled.count(), 1);
        // The rename is refused with a message, no undo entry is made, and the entry on disk keeps
        // its new content or its new name.
        QVERIFY(automationLog().contains(
            QStringLiteral("Datei oder Verzeichnis kann nicht umbenannt werden: z.txt")));
        QVERIFY(!QFileInfo::exists(fx->path(QStringLiteral("c/z.txt"))));
        QVERIFY(!list->FileOperator()->CanUndo());
        if (replaced) {
            QFile file(a);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("new content"));
        } else {
            QVERIFY(QFileInfo::exists(fx->path(QStringLiteral("c/q.txt"))));
        }
    }

    // OK on the failure message opens the editor again with what was typed.
    void failedRenameReopensTheEditorWithTheTypedText() {
        // Answering OK makes the list reopen an editor after the failure.
        answerWith("OK\n");
        QLineEdit* edit = openEditor(QStringLiteral("a.txt"));
        QVERIFY(edit);
        edit->setText(QStringLiteral("b.doc"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_VERIFY(automationLog().contains(QStringLiteral("bereits vorhanden: b.doc")));
        // The reopened editor is a new widget holding the rejected text.
        QTRY_VERIFY(editor() && editor() != edit);
        QCOMPARE(editor()->text(), QStringLiteral("b.doc"));
        QSignalSpy ended(list.get(), &TOxListView::OnEndRename);
        // The second attempt succeeds and leaves b.doc untouched.
        editor()->setText(QStringLiteral("d.doc"));
        QTest::keyClick(editor(), Qt::Key_Return);
        QTRY_COMPARE(ended.count(), 1);
        QVERIFY(QFileInfo::exists(fx->path(QStringLiteral("c/d.doc"))));
        QVERIFY(QFileInfo::exists(fx->path(QStringLiteral("c/b.doc"))));
    }

    // A name the platform maps is shown and edited as its characters; on disk and in the
    // record it stays as it is, and the renamed file gets the typed characters.
    void mappedNamesShowTheirCharacters() {
        // The names are created on the fixture's drive and read back through a reload.
        fx->makeFile(QStringLiteral("c/a?b"), "x");
        fx->makeFile(QStringLiteral("c/end."), "y");
        QSignalSpy loaded(dir.get(), &TDirView::OnLoaded);
        dir->Reload();
        QVERIFY(waitForSignals(loaded));
        // The directory view holds the mapped form, while the display and edit roles give the
        // typed characters.
        const int row = dir->IndexOf(QString::fromUtf16(u"a\uF03Fb"));
        QVERIFY(row >= 0);
        QCOMPARE(list->model()->index(row, 0).data().toString(), QStringLiteral("a?b"));
        QCOMPARE(list->model()->index(row, 0).data(Qt::EditRole).toString(), QStringLiteral("a?b"));
        const int end = dir->IndexOf(QString::fromUtf16(u"end\uF02E"));
        QVERIFY(end >= 0);
        QCOMPARE(list->model()->index(end, 0).data().toString(), QStringLiteral("end."));

        QSignalSpy ended(list.get(), &TOxListView::OnEndRename);
        QLineEdit* edit = openEditor(dir->Item(row).Name);
        QVERIFY(edit);
        QCOMPARE(edit->text(), QStringLiteral("a?b"));
        // The cursor moves to the end without selecting, so the typed "c" is appended.
        edit->end(false);
        QTest::keyClicks(edit, QStringLiteral("c"));
        QCOMPARE(edit->text(), QStringLiteral("a?bc"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(ended.count(), 1);
        // The renamed file carries the typed characters on disk, and the view stores the mapped
        // form.
        QVERIFY(QFileInfo::exists(fx->path(QStringLiteral("c/a?bc"))));
        QVERIFY(dir->IndexOf(QString::fromUtf16(u"a\uF03Fbc")) >= 0);
    }
};

// A full application object, since these tests create and show widgets.
QTEST_MAIN(TestOxListView)
#include "tst_oxlistview.moc"
