#include "filelist/ui/TListColumnSync.h"

#include "filelist/TDirView.h"
#include "filelist/ui/TOxListView.h"

#include <QPointer>

TListColumnSync::TListColumnSync(TOxListView* first, TOxListView* second,
                                 std::function<bool()> enabled, QObject* parent)
    : QObject(parent), FEnabled(std::move(enabled)) {
    Connect(first, second);
    Connect(second, first);
}

void TListColumnSync::Connect(TOxListView* from, TOxListView* to) {
    connect(from, &TOxListView::OnColumnClick, this, [=, this] { ColumnClicked(from, to); });
    connect(from, &TOxListView::OnHeaderEndTrack, this, [=, this] { ColumnResized(from, to); });
    connect(from, &TOxListView::OnHeaderEndDrag, this, [=, this] { ColumnMoved(from, to); });
}

void TListColumnSync::ColumnClicked(TOxListView* from, TOxListView* to) {
    from->setFocus();
    if (!FEnabled())
        return;
    TDirView* source = from->DirView();
    TDirView* target = to->DirView();
    if (source && target)
        target->SetSort(source->SortColumn(), source->SortAscending());
}

void TListColumnSync::ColumnResized(TOxListView* from, TOxListView* to) {
    if (FEnabled() && from->ShownViewStyle() == vsxReport)
        to->SetColumnWidths(from->ColumnWidths());
}

void TListColumnSync::ColumnMoved(TOxListView* from, TOxListView* to) {
    from->setFocus();
    if (!FEnabled())
        return;
    // The header is still in the middle of its move: the order is taken once it settled.
    QMetaObject::invokeMethod(
        this,
        [from = QPointer<TOxListView>(from), to = QPointer<TOxListView>(to)] {
            if (from && to)
                SyncColumnOrder(from, to);
        },
        Qt::QueuedConnection);
}

void TListColumnSync::SyncColumnOrder(TOxListView* from, TOxListView* to) {
    to->SetColumnOrder(from->ColumnOrder());
}
