/*
 * Shows a TDirView as a five-column file list: through this tree view in the report style, or
 * through a TOxIconView laid over it in the icon, small-icon, list and thumbnail styles. Both
 * views share one model, one selection model and one TListPresentation. Each view has its own
 * TOxItemDelegate, and the list connects the delegates' hooks to its rename, drop-row and
 * thumbnail state. Selection and focus flow both ways between the selection model and the
 * TDirView, and FTakingSelection stops the echo. Column widths, order and sorting are kept here,
 * with FSettingColumns telling the list's own column changes apart from the user's. Keys, clicks
 * and context menus from either view go through shared handlers and come out as the list's
 * signals.
 */
#include "filelist/ui/TOxListView.h"

#include "filelist/TDirView.h"
#include "filelist/TDirViewModel.h"
#include "filelist/ui/TListFileOperator.h"
#include "filelist/ui/TListIconLoader.h"
#include "filelist/ui/TOxHeaderView.h"
#include "filelist/ui/TOxIconView.h"
#include "fileops/TCutMarks.h"
#include "fileops/TFileOperator.h"

#include <QActionEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// The standard widths are pixels of an 8-point system font, whose lines are 13 pixels high.
constexpr qreal kStandardLineHeight = 13.0;

// True only when the five entries are 0 to 4, each once; a -1, a 5 or a repeat makes
// SetColumnOrder ignore the whole order.
bool isPermutation(const std::array<int, 5>& order) {
    std::array<bool, 5> seen{};
    for (const int column : order) {
        if (column < 0 || column >= 5 || seen[size_t(column)])
            return false;
        seen[size_t(column)] = true;
    }
    return true;
}

// A guard that marks a change of the columns the program makes itself.
class TColumnGuard {
public:
    // The destructor restores the saved value rather than clearing it, so a guard inside another
    // leaves the flag set until the outer one ends.
    explicit TColumnGuard(bool& flag) : FFlag(flag), FOld(flag) { FFlag = true; }
    ~TColumnGuard() { FFlag = FOld; }

private:
    bool& FFlag;
    bool FOld;
};

} // namespace

TOxListView::TOxListView(QWidget* parent) : QTreeView(parent) {
    setObjectName(QStringLiteral("OxListView"));
    setAccessibleName(QStringLiteral("Dateiliste"));
    FHeader = new TOxHeaderView(this);
    setHeader(FHeader);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Rows of one height let the view skip measuring 100,000 rows.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Renaming starts with the platform's edit key or with a click on an item that is already
    // selected; the icon view copies these triggers.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    // The list sorts itself on a header click (HeaderClicked), not through Qt's sorting,
    // which would also make the sections unclickable when switched off.
    FHeader->setSectionsClickable(true);
    // The delegate holds FPresentation by reference, so a change to it shows at the next paint
    // without telling the delegate.
    FReportDelegate = new TOxItemDelegate(FPresentation, this);
    setItemDelegate(FReportDelegate);
    // Cut marks live outside the model, so when they change both viewports are repainted instead
    // of the model emitting changes.
    connect(&TCutMarks::Instance(), &TCutMarks::Changed, this, [this] {
        viewport()->update();
        if (FIconView)
            FIconView->viewport()->update();
    });
    ConnectDelegate(FReportDelegate);
    FOperator = new TFileOperator(this);
    FFileOps = new TListFileOperator(*this, this);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // No drop indicator line: the drop target row is drawn as selected through DropTargetRow
    // instead.
    setDropIndicatorShown(false);
    // The icon view is made before any model is set, because setModel, resizeEvent and event use
    // FIconView without checking it.
    CreateIconView();
    // The delegates' ThumbnailOf hooks are set before this line, and they check FIconLoader before
    // using it.
    FIconLoader = new TListIconLoader(*this);
    connect(FHeader, &QHeaderView::sectionClicked, this, &TOxListView::HeaderClicked);
    connect(FHeader, &QHeaderView::sectionResized, this, &TOxListView::SectionResized);
    connect(FHeader, &QHeaderView::sectionMoved, this, &TOxListView::SectionMoved);
    connect(this, &QAbstractItemView::doubleClicked, this, &TOxListView::DoubleClicked);
}

TOxListView::~TOxListView() {
    // An open editor loses its focus while the widgets go: that is no confirmation.
    // Neither does anything the child widgets report while they go.
    FReportDelegate->disconnect(this);
    FIconDelegate->disconnect(this);
    FHeader->disconnect(this);
    FIconView->disconnect(this);
    // Every hook captures this; they are cleared so nothing the icon view gets while it is
    // destroyed reaches the list's handlers after this destructor body has run.
    FIconView->KeyHook = {};
    FIconView->ReleaseHook = {};
    FIconView->CanEdit = {};
    FIconView->EditStarted = {};
    FIconView->StartDragHook = {};
    FIconView->DragMoveHook = {};
    FIconView->DropHook = {};
    FIconView->DragLeaveHook = {};
}

void TOxListView::CreateIconView() {
    FIconView = new TOxIconView(this);
    FIconView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The same edit triggers as the report view, so renaming starts the same way in every style.
    FIconView->setEditTriggers(editTriggers());
    FIconDelegate = new TOxItemDelegate(FPresentation, FIconView);
    FIconView->setItemDelegate(FIconDelegate);
    ConnectDelegate(FIconDelegate);
    // Keys and releases go to the same handlers the report view uses, so Enter, the menu key and
    // single-click opening work alike in both views.
    FIconView->KeyHook = [this](QKeyEvent* event) { return HandleKey(event); };
    FIconView->ReleaseHook = [this](QMouseEvent* event) { HandleRelease(event); };
    // An editor opens only when MayEdit allows the item and UserMayEdit allows the trigger.
    FIconView->CanEdit = [this](const QModelIndex& index, EditTrigger trigger) {
        return MayEdit(index) && UserMayEdit(trigger);
    };
    FIconView->EditStarted = [this](const QModelIndex& index) { EditStarted(index); };
    FIconView->setDragEnabled(true);
    FIconView->setAcceptDrops(true);
    FIconView->setDragDropMode(QAbstractItemView::DragDrop);
    FIconView->setDropIndicatorShown(false);
    FIconView->StartDragHook = [this] { StartDragFrom(FIconView); };
    FIconView->DragMoveHook = [this](QDragMoveEvent* event) { DragMoveIn(FIconView, event); };
    FIconView->DropHook = [this](QDropEvent* event) { DropIn(FIconView, event); };
    // Leaving the view sets the drop row to -1, so no row stays drawn as selected.
    FIconView->DragLeaveHook = [this] { SetDropRow(-1); };
    connect(FIconView, &QAbstractItemView::doubleClicked, this, &TOxListView::DoubleClicked);
    // Hidden until ApplyViewStyle picks a style other than report.
    FIconView->hide();
}

void TOxListView::ConnectDelegate(TOxItemDelegate* delegate) {
    // The row is ignored. The text is kept in FTypedName only while FRename is set; otherwise a
    // commit is dropped.
    delegate->Commit = [this](int, const QString& text) {
        if (FRename)
            FTypedName = text;
    };
    // std::exchange hands the reopen text over once and leaves a null string behind, so only the
    // next editor starts with it.
    delegate->TakeReopenText = [this] { return std::exchange(FReopenText, QString()); };
    // Both delegates read the same FDropRow, so the highlight shows in whichever view is visible.
    delegate->DropTargetRow = [this] { return FDropRow; };
    delegate->ThumbnailOf = [this](int row) {
        return FIconLoader ? FIconLoader->Thumbnail(row) : QPixmap();
    };
    // Connected after the view's own slot, so the editor is gone when this runs.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, &TOxListView::EditorClosed);
}

void TOxListView::SetDirView(TDirView* view) {
    // Setting the same view again does nothing, so its column widths and sort indicator are not
    // reset.
    if (view == FView)
        return;
    // Every connection from the old view to this list is cut, including the CaptionsChanged
    // lambda, because that lambda has this as its context.
    if (FView)
        disconnect(FView, nullptr, this, nullptr);
    TDirViewModel* old = FModel;
    FView = view;
    FModel = view ? new TDirViewModel(view, this) : nullptr;
    setModel(FModel);
    // The old model is deleted only after setModel has moved both views and the selection model to
    // the new one.
    delete old;
    if (FIconLoader)
        FIconLoader->Attach(view);
    // With a null view both views are left without a model; the column and signal set-up below
    // needs a view.
    if (!view)
        return;
    // Every new view resets the columns to their default widths, with the name column taking the
    // room left over.
    UseDefaultColumnWidths();
    ShowSortIndicator();
    connect(view, &TDirView::SortChanged, this, &TOxListView::ShowSortIndicator);
    connect(view, &TDirView::FocusMoved, this, &TOxListView::FollowFocus);
    connect(view, &TDirView::SelectionRestored, this, &TOxListView::TakeSelection);
    connect(view, &TDirView::OnLoaded, this, &TOxListView::ListLoaded);
    connect(view, &TDirView::CaptionsChanged, this, [this] { FHeader->viewport()->update(); });
}

void TOxListView::setModel(QAbstractItemModel* model) {
    // Changing the model resizes the header sections; the guard keeps those changes from counting
    // as the user's.
    const TColumnGuard guard(FSettingColumns);
    QTreeView::setModel(model);
    FIconView->setModel(model);
    // One selection model for both styles: what one selects, the other shows.
    QItemSelectionModel* own = FIconView->selectionModel();
    FIconView->setSelectionModel(selectionModel());
    if (own && own != selectionModel())
        own->deleteLater();
}

// ---- Focus and selection ----

void TOxListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    // The TDirView learns the focused row first. OnChange follows when the row changes or when
    // either index is invalid, so moving between columns of one row emits nothing.
    if (FView)
        FView->SetFocusedIndex(current.isValid() ? current.row() : -1);
    if (current.row() != previous.row() || !current.isValid() || !previous.isValid())
        emit OnChange(current.isValid() ? current.row() : -1);
}

void TOxListView::FollowFocus(int index) {
    // Runs when the TDirView moves its focus. The current index follows without touching the
    // selection (NoUpdate), and the overridden scrollTo then scrolls whichever style is shown.
    const QModelIndex current = FModel->index(index, 0);
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    scrollTo(current);
}

// Runs of selected records become one selection range each.
void TOxListView::TakeSelection() {
    QItemSelection selection;
    const int last = FModel->columnCount() - 1;
    // With rows 2, 3, 4 and 7 selected this builds two ranges, 2–4 and 7–7, each across all
    // columns. row jumps to the end of a run, so that run is not scanned again.
    for (int row = 0; row < FView->Count(); ++row) {
        if (!FView->Item(row).Selected)
            continue;
        int end = row;
        while (end + 1 < FView->Count() && FView->Item(end + 1).Selected)
            ++end;
        selection.select(FModel->index(row, 0), FModel->index(end, last));
        row = end;
    }
    // The flag keeps ForwardSelection from writing this selection back into the view it came from.
    // ClearAndSelect drops any model selection that the view does not hold.
    FTakingSelection = true;
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    FTakingSelection = false;
}

void TOxListView::selectionChanged(const QItemSelection& selected,
                                   const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    // Each change goes to the TDirView per range, deselections before selections.
    ForwardSelection(deselected, false);
    ForwardSelection(selected, true);
}

void TOxListView::ForwardSelection(const QItemSelection& ranges, bool selected) {
    if (!FView || FTakingSelection)
        return;
    for (const QItemSelectionRange& range : ranges)
        FView->SetSelected(range.top(), range.bottom(), selected);
}

void TOxListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // Scrolling goes to the view that is visible in the current style.
    if (FIconView && FPresentation.ViewStyle != vsxReport)
        FIconView->scrollTo(index, hint);
    else
        QTreeView::scrollTo(index, hint);
}

// ---- Columns ----

void TOxListView::ShowSortIndicator() {
    // Blocked, so setting the indicator sends no signal of the header's on to its listeners.
    const QSignalBlocker block(FHeader);
    FHeader->setSortIndicator(FView->SortColumn(),
                              FView->SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    FHeader->viewport()->update();
}

void TOxListView::HeaderClicked(int column) {
    if (!model())
        return;
    // The header may have flipped its indicator already; the list's own order decides.
    const int sortColumn = FView ? FView->SortColumn() : FSortColumn;
    const bool ascending = FView ? FView->SortAscending() : FSortAscending;
    // A click on the sort column flips its order, and any other column starts ascending: with size
    // sorted ascending, a click on size gives descending and a click on name gives ascending.
    const bool nowAscending = column == sortColumn ? !ascending : true;
    const Qt::SortOrder order = nowAscending ? Qt::AscendingOrder : Qt::DescendingOrder;
    // Without a TDirView, the list keeps the order itself in FSortColumn and FSortAscending.
    FSortColumn = column;
    FSortAscending = nowAscending;
    model()->sort(column, order);
    {
        const QSignalBlocker block(FHeader);
        FHeader->setSortIndicator(column, order);
    }
    // With a view, the indicator is read back from the view, so the view's order decides what the
    // header shows.
    if (FView)
        ShowSortIndicator();
    emit OnColumnClick(column);
}

std::array<int, 5> TOxListView::DefaultColumnWidths() const {
    const QFontMetrics metrics = fontMetrics();
    // Widths only ever scale up with the font. A 16-pixel line gives 16/13 ≈ 1.23, so a standard
    // width of 200 becomes 246; fonts under 13 pixels keep the standard widths.
    const qreal scale = qMax<qreal>(1.0, metrics.height() / kStandardLineHeight);
    // A cell's room beyond its text: the focus-frame margin plus 1 on each side, plus 8.
    const int cellMargin =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 8;
    std::array<int, 5> widths{};
    for (int column = 0; column < 5; ++column) {
        int width = qRound(kColumnWidths[column] * scale);
        // A column the model has is widened to fit its caption plus the sort indicator, and the
        // model's sample text; a column past the model's count keeps the scaled width.
        if (model() && column < model()->columnCount()) {
            width = qMax(width, FHeader->CaptionWidth(column) + TOxHeaderView::kIndicatorRoom);
            const QString sample =
                model()
                    ->headerData(column, Qt::Horizontal, TDirViewModel::WidthSampleRole)
                    .toString();
            if (!sample.isEmpty())
                width = qMax(width, metrics.horizontalAdvance(sample) + cellMargin);
        }
        widths[size_t(column)] = width;
    }
    return widths;
}

std::array<int, 5> TOxListView::ColumnWidths() const {
    std::array<int, 5> widths{};
    for (int column = 0; column < 5; ++column)
        widths[size_t(column)] = FHeader->sectionSize(column);
    return widths;
}

void TOxListView::SetColumnWidths(const std::array<int, 5>& widths) {
    const TColumnGuard guard(FSettingColumns);
    // Explicit widths stop the name column from following the list's width.
    FNameFollowsWidth = false;
    // Only existing sections are sized; a negative width becomes 0.
    for (int column = 0; column < 5 && column < FHeader->count(); ++column)
        FHeader->resizeSection(column, qMax(widths[size_t(column)], 0));
}

void TOxListView::UseDefaultColumnWidths() {
    {
        // The guard ends before FitNameColumn, which sets its own guard.
        const TColumnGuard guard(FSettingColumns);
        const std::array<int, 5> widths = DefaultColumnWidths();
        for (int column = 0; column < 5 && column < FHeader->count(); ++column)
            FHeader->resizeSection(column, widths[size_t(column)]);
    }
    // Following is switched on only after the defaults are in place; then the name column is
    // stretched to the list.
    FNameFollowsWidth = true;
    FitNameColumn();
}

std::array<int, 5> TOxListView::ColumnOrder() const {
    std::array<int, 5> order{0, 1, 2, 3, 4};
    // With fewer than five sections, for example with no model, the order reported is 0 to 4.
    if (FHeader->count() < 5)
        return order;
    for (int position = 0; position < 5; ++position)
        order[size_t(position)] = FHeader->logicalIndex(position);
    return order;
}

void TOxListView::SetColumnOrder(const std::array<int, 5>& order) {
    if (!isPermutation(order) || FHeader->count() < 5)
        return;
    const TColumnGuard guard(FSettingColumns);
    // Each position takes the wanted column from wherever it now is, and earlier positions stay
    // fixed. For {2,0,1,3,4}, column 2 moves to position 0; columns 0 and 1 are then already at
    // positions 1 and 2.
    for (int position = 0; position < 5; ++position)
        FHeader->moveSection(FHeader->visualIndex(order[size_t(position)]), position);
}

// Until the user sizes it, the name column takes what the other columns leave.
void TOxListView::FitNameColumn() {
    if (!FNameFollowsWidth || !model() || FHeader->count() < 5)
        return;
    int others = 0;
    // Only visible sections count, so hidden columns leave their room to the name.
    for (int column = 1; column < 5; ++column)
        others += FHeader->isSectionHidden(column) ? 0 : FHeader->sectionSize(column);
    const int least = DefaultColumnWidths()[0];
    // The name gets the viewport width less the other columns, but never less than its default:
    // 800 wide with 450 in the others gives 350, unless the default is larger.
    const int width = qMax(least, viewport()->width() - others);
    // Nothing is resized when nothing changes, so the header does not emit sectionResized for
    // nothing.
    if (width == FHeader->sectionSize(0))
        return;
    const TColumnGuard guard(FSettingColumns);
    FHeader->resizeSection(0, width);
}

void TOxListView::SectionResized(int column, int oldSize, int newSize) {
    Q_UNUSED(oldSize);
    Q_UNUSED(newSize);
    // Column changes the list makes itself are not reported; only the user's changes reach
    // OnHeaderEndTrack.
    if (FSettingColumns)
        return;
    // When the user sizes the name column, it stops following the width. When the user sizes any
    // other column, the name column takes up the difference; FitNameColumn's own resize runs under
    // the guard and comes back here without effect.
    if (column == 0)
        FNameFollowsWidth = false;
    else
        FitNameColumn();
    emit OnHeaderEndTrack();
}

void TOxListView::SectionMoved() {
    // Moves the list makes itself, through SetColumnOrder, are not reported.
    if (!FSettingColumns)
        emit OnHeaderEndDrag();
}

void TOxListView::resizeEvent(QResizeEvent* event) {
    QTreeView::resizeEvent(event);
    if (FIconLoader)
        FIconLoader->Schedule();
    // The icon view covers the whole list, so it follows every resize while it is shown.
    if (!FIconView->isHidden())
        FIconView->setGeometry(rect());
    FitNameColumn();
}

// A scroll area takes its own resize without resizeEvent (that comes with the viewport's,
// which is hidden in the icon styles): the icon view follows here.
bool TOxListView::event(QEvent* event) {
    const bool result = QTreeView::event(event);
    // Checked after the base class has handled the event, so rect() already has the new size.
    if (event->type() == QEvent::Resize && !FIconView->isHidden()) {
        FIconView->setGeometry(rect());
        if (FIconLoader)
            FIconLoader->Schedule();
    }
    return result;
}

// ---- Styles ----

QAbstractItemView* TOxListView::ItemView() const {
    // The view that now shows the items; the setters below repaint only its viewport.
    if (FPresentation.ViewStyle == vsxReport)
        return const_cast<TOxListView*>(this);
    return FIconView;
}

void TOxListView::SetViewStyle(int style) {
    // Values outside vsxIcon to vsxThumb are ignored.
    if (style < vsxIcon || style > vsxThumb)
        return;
    FViewStyle = style;
    // While the view loads, the wanted style is only stored; ListLoaded applies it when loading
    // ends.
    if (FView && FView->Loading())
        return;
    if (style != FPresentation.ViewStyle)
        ApplyViewStyle();
}

void TOxListView::ListLoaded() {
    if (FViewStyle != FPresentation.ViewStyle)
        ApplyViewStyle();
}

void TOxListView::ApplyViewStyle() {
    // The focus is noted before the switch, because hiding the widget that has it moves the focus
    // elsewhere.
    const bool hadFocus = hasFocus();
    const QModelIndex current = currentIndex();
    FPresentation.ViewStyle = FViewStyle;
    // One repaint for the whole change.
    setUpdatesEnabled(false);
    if (FViewStyle == vsxReport) {
        // Report style: the tree takes the focus back itself and shows its header, viewport and
        // scroll bars again.
        setFocusProxy(nullptr);
        FIconView->hide();
        setHeaderHidden(false);
        viewport()->show();
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        if (hadFocus)
            setFocus();
    } else {
        // Other styles: the icon view is configured before it is shown and covers the whole list
        // (rect(), not the viewport). The tree's scroll bars are switched off so that they do not
        // show beside the icon view's.
        ConfigureIconView();
        setHeaderHidden(true);
        viewport()->hide();
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        FIconView->setGeometry(rect());
        FIconView->show();
        FIconView->raise();
        // With the proxy set, focus given to the list lands in the icon view.
        setFocusProxy(FIconView);
        if (hadFocus)
            FIconView->setFocus();
    }
    setUpdatesEnabled(true);
    if (current.isValid())
        scrollTo(current);
    emit ViewStyleChanged(FViewStyle);
}

void TOxListView::ConfigureIconView() {
    const QFontMetrics metrics = FIconView->fontMetrics();
    const int line = metrics.height();
    const int character = metrics.averageCharWidth();
    const qreal scale = qMax<qreal>(1.0, line / kStandardLineHeight);
    // Small-style rows are the line height, at least 16 for the icon, plus 4.
    const int smallRow = qMax(line, 16) + 4;
    FIconView->setSpacing(0);
    // The large icons' spacing; the thumbnails' spacing falls back to it less 32.
    const QSize normal(qMax(qRound(75 * scale), 12 * character), 32 + 8 + 2 * line + 6);
    switch (FViewStyle) {
    case vsxIcon:
        FIconView->setFlow(QListView::LeftToRight);
        FIconView->setWrapping(true);
        FIconView->setWordWrap(true);
        FIconView->setIconSize(QSize(32, 32));
        FIconView->setGridSize(normal);
        break;
    case vsxThumb: {
        const QSize thumb = FPresentation.ThumbSize;
        // A spacing of 0 or less falls back to the normal cell less 32: with the 78-high cell
        // above, a thumbnail gets 46 pixels below it.
        const int spaceWidth = FThumbSpace.width() > 0 ? FThumbSpace.width() : normal.width() - 32;
        const int spaceHeight =
            FThumbSpace.height() > 0 ? FThumbSpace.height() : normal.height() - 32;
        FIconView->setFlow(QListView::LeftToRight);
        FIconView->setWrapping(true);
        FIconView->setWordWrap(true);
        FIconView->setIconSize(thumb);
        // 96x72 thumbnails with the fallback spacing and a 16-pixel line give a grid 118 high
        // (72+46).
        FIconView->setGridSize(QSize(thumb.width() + spaceWidth, thumb.height() + spaceHeight));
        break;
    }
    case vsxSmallIcon:
        FIconView->setFlow(QListView::LeftToRight);
        FIconView->setWrapping(true);
        FIconView->setWordWrap(false);
        FIconView->setIconSize(QSize(16, 16));
        // Small icons flow in rows and list items in columns (TopToBottom with wrapping). Both
        // keep names on one line, in a cell 22 or 26 average characters wide plus 24 for the icon.
        FIconView->setGridSize(QSize(22 * character + 24, smallRow));
        break;
    default: // vsxList
        FIconView->setFlow(QListView::TopToBottom);
        FIconView->setWrapping(true);
        FIconView->setWordWrap(false);
        FIconView->setIconSize(QSize(16, 16));
        FIconView->setGridSize(QSize(26 * character + 24, smallRow));
        break;
    }
    // Items fill their grid cell less a small gap, so neighbours never touch.
    FPresentation.ItemSize = FIconView->gridSize() - QSize(4, 2);
}

void TOxListView::SetThumbnailSize(const QSize& size, const QSize& space) {
    // An invalid size is ignored; a space of 0 selects the fallback spacing in ConfigureIconView.
    if (!size.isValid())
        return;
    FPresentation.ThumbSize = size;
    FThumbSpace = space;
    // Outside the thumbnail style the values are only stored, and applied the next time
    // ConfigureIconView runs.
    if (FPresentation.ViewStyle == vsxThumb) {
        ConfigureIconView();
        FIconView->viewport()->update();
    }
}

void TOxListView::SetDimmHiddenFiles(bool value) {
    FPresentation.DimmHiddenFiles = value;
    ItemView()->viewport()->update();
}

void TOxListView::SetCompressedColor(const QColor& color) {
    FPresentation.CompressedColor = color;
    ItemView()->viewport()->update();
}

void TOxListView::SetShowParentArrow(bool value) {
    FPresentation.ShowParentArrow = value;
    ItemView()->viewport()->update();
}

void TOxListView::SetSingleClickToExec(bool value) {
    FSingleClickToExec = value;
    // Single-click opening also turns on hot tracking; both views need mouse tracking to get
    // State_MouseOver with no button held down.
    FPresentation.HotTrack = value;
    setMouseTracking(value);
    FIconView->setMouseTracking(value);
    ItemView()->viewport()->update();
}

void TOxListView::SetGridLines(bool value) {
    FGridLines = value;
    // Only the tree's drawRow draws grid lines, so only the report viewport is repainted.
    viewport()->update();
}

void TOxListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    QTreeView::drawRow(painter, option, index);
    if (!FGridLines)
        return;
    painter->save();
    painter->setPen(palette().color(QPalette::Midlight));
    const QRect row = option.rect;
    // One line under each row, then one at the right edge of each visible column in visual order;
    // sectionViewportPosition already allows for horizontal scrolling.
    painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    for (int position = 0; position < FHeader->count(); ++position) {
        const int column = FHeader->logicalIndex(position);
        if (FHeader->isSectionHidden(column))
            continue;
        const int x = FHeader->sectionViewportPosition(column) + FHeader->sectionSize(column) - 1;
        painter->drawLine(x, row.top(), x, row.bottom());
    }
    painter->restore();
}

void TOxListView::SetShowColumnIcon(bool value) {
    FHeader->SetShowColumnIcon(value);
}

// ---- Keyboard and mouse ----

void TOxListView::actionEvent(QActionEvent* event) {
    QTreeView::actionEvent(event);
    // Actions added to the list are mirrored on the icon view, so they are there too while the
    // icon view has the focus.
    if (event->type() == QEvent::ActionAdded)
        FIconView->addAction(event->action());
    else if (event->type() == QEvent::ActionRemoved)
        FIconView->removeAction(event->action());
}

void TOxListView::keyPressEvent(QKeyEvent* event) {
    if (HandleKey(event))
        return;
    QTreeView::keyPressEvent(event);
}

bool TOxListView::HandleKey(QKeyEvent* event) {
    // The keys an open rename editor leaves to its list (Enter confirms the name there)
    // open nothing.
    if (FRename)
        return false;
    // The keypad flag is masked so that the numeric pad's Enter counts as a plain Enter.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (modifiers == Qt::NoModifier) {
            EnterPressed();
            return true;
        }
        // Alt+Enter asks for properties; Enter with any other modifier is left to the view.
        if (modifiers == Qt::AltModifier) {
            emit PropertiesRequested();
            return true;
        }
        return false;
    case Qt::Key_Menu: {
        // The menu key and Shift+F10 send a keyboard context menu event, which contextMenuEvent
        // places at the focused item instead of at the mouse.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint());
        contextMenuEvent(&menu);
        return true;
    }
    case Qt::Key_F10:
        if (modifiers == Qt::ShiftModifier) {
            QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint());
            contextMenuEvent(&menu);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TOxListView::EnterPressed() {
    const QModelIndex current = currentIndex();
    // Enter on a focused folder with nothing selected selects the folder first, so ExecFile opens
    // it. A focused file with nothing selected is not opened.
    if (FView && current.isValid() && !selectionModel()->hasSelection()) {
        const TFileRec& rec = FView->Item(current.row());
        if (rec.IsDirectory && !rec.IsParentEntry)
            selectionModel()->select(current,
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    ExecFile();
}

// The first selected item, or the focused one when that is ".." and nothing is selected.
void TOxListView::ExecFile() {
    int row = -1;
    if (FView) {
        // With a TDirView, the first selected record in the view's order; the loop stops at the
        // first hit.
        for (int i = 0; i < FView->Count() && row < 0; ++i) {
            if (FView->Item(i).Selected)
                row = i;
        }
    } else if (selectionModel()->hasSelection()) {
        // Without one, the lowest selected row in the selection model; rowCount serves as a start
        // value above every row.
        row = model()->rowCount();
        for (const QModelIndex& index : selectionModel()->selectedIndexes())
            row = qMin(row, index.row());
    }
    const QModelIndex current = currentIndex();
    // Without a TDirView the focused row counts whatever it is; with one, only the parent entry
    // counts.
    if (row < 0 && current.isValid() && (!FView || FView->Item(current.row()).IsParentEntry))
        row = current.row();
    if (row >= 0)
        emit OnExecFile(row);
}

void TOxListView::DoubleClicked(const QModelIndex& index) {
    // With single-click opening the release has already opened the item, so double clicks do
    // nothing.
    if (!FSingleClickToExec && index.isValid())
        ExecFile();
}

void TOxListView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeView::mouseReleaseEvent(event);
    // The base class handles the release first, so the selection and the current item are already
    // updated when HandleRelease reads them.
    HandleRelease(event);
}

void TOxListView::HandleRelease(QMouseEvent* event) {
    // Only a plain left click opens; Shift and Ctrl clicks only change the selection.
    if (!FSingleClickToExec || event->button() != Qt::LeftButton ||
        (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        return;
    const QModelIndex current = currentIndex();
    const bool parentFocused =
        current.isValid() && current.data(TDirViewModel::IsParentEntryRole).toBool();
    // Opens when anything is selected or when the parent entry has the focus.
    if (selectionModel()->hasSelection() || parentFocused)
        ExecFile();
}

// From the keyboard the menu of the selection opens 20 pixels right of and below the
// focused item's corner, the list's own menu at the list's corner.
void TOxListView::contextMenuEvent(QContextMenuEvent* event) {
    const bool onSelection = selectionModel() && selectionModel()->hasSelection();
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        QAbstractItemView* view = ItemView();
        // An invalid current index gives an invalid rectangle, which places the menu at the corner
        // of the visible view.
        const QRect item = view->visualRect(currentIndex());
        at = onSelection && item.isValid()
                 ? view->viewport()->mapToGlobal(item.topLeft() + QPoint(20, 20))
                 : view->mapToGlobal(QPoint(0, 0));
    }
    // onSelection tells the receiver whether to offer the selection's menu or the list's own.
    emit ContextMenuRequested(at, onSelection);
    // Accepted, so the event does not go on to the parent widget.
    event->accept();
}
