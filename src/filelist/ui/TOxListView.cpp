#include "filelist/ui/TOxListView.h"

#include "filelist/TDirView.h"
#include "filelist/TDirViewModel.h"

#include <QHeaderView>

TOxListView::TOxListView(QWidget* parent) : QTreeView(parent) {
    setObjectName(QStringLiteral("OxListView"));
    setAccessibleName(QStringLiteral("Dateiliste"));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Rows of one height let the view skip measuring 100,000 rows.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    connect(header(), &QHeaderView::sectionClicked, this, &TOxListView::OnColumnClick);
}

void TOxListView::SetDirView(TDirView* view) {
    if (view == FView)
        return;
    if (FView)
        disconnect(FView, nullptr, this, nullptr);
    TDirViewModel* old = FModel;
    FView = view;
    FModel = view ? new TDirViewModel(view, this) : nullptr;
    setSortingEnabled(false);
    setModel(FModel);
    delete old;
    if (!view)
        return;
    for (int column = 0; column < TDirView::kColumnCount; ++column)
        setColumnWidth(column, kColumnWidths[column]);
    ShowSortIndicator();
    // Enabling sorting sorts by the indicator at once, which is the list's own order.
    setSortingEnabled(true);
    connect(view, &TDirView::SortChanged, this, &TOxListView::ShowSortIndicator);
    connect(view, &TDirView::FocusMoved, this, &TOxListView::FollowFocus);
    connect(view, &TDirView::SelectionRestored, this, &TOxListView::TakeSelection);
}

void TOxListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    if (FView)
        FView->SetFocusedIndex(current.isValid() ? current.row() : -1);
}

void TOxListView::FollowFocus(int index) {
    const QModelIndex current = FModel->index(index, 0);
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    scrollTo(current);
}

// Runs of selected records become one selection range each.
void TOxListView::TakeSelection() {
    QItemSelection selection;
    const int last = FModel->columnCount() - 1;
    for (int row = 0; row < FView->Count(); ++row) {
        if (!FView->Item(row).Selected)
            continue;
        int end = row;
        while (end + 1 < FView->Count() && FView->Item(end + 1).Selected)
            ++end;
        selection.select(FModel->index(row, 0), FModel->index(end, last));
        row = end;
    }
    FTakingSelection = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    FTakingSelection = false;
}

void TOxListView::ShowSortIndicator() {
    const QSignalBlocker block(header());
    header()->setSortIndicator(FView->SortColumn(),
                               FView->SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TOxListView::selectionChanged(const QItemSelection& selected,
                                   const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    ForwardSelection(deselected, false);
    ForwardSelection(selected, true);
}

void TOxListView::ForwardSelection(const QItemSelection& ranges, bool selected) {
    if (!FView || FTakingSelection)
        return;
    for (const QItemSelectionRange& range : ranges)
        FView->SetSelected(range.top(), range.bottom(), selected);
}
