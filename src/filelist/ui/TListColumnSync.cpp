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
    // The lists may go before this object (they are destroyed in their own order): a list
    // that is gone is neither read nor written.
    const QPointer<TOxListView> target(to);
    const auto guarded = [this, from,
                          target](void (TListColumnSync::*step)(TOxListView*, TOxListView*)) {
        return [this, from, target, step] {
            if (target)
                (this->*step)(from, target);
        };
    };
    connect(from, &TOxListView::OnColumnClick, this, guarded(&TListColumnSync::ColumnClicked));
    connect(from, &TOxListView::OnHeaderEndTrack, this, guarded(&TListColumnSync::ColumnResized));
    connect(from, &TOxListView::OnHeaderEndDrag, this, guarded(&TListColumnSync::ColumnMoved));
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
