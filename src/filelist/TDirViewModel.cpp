/*
 * Adapts a TDirView to Qt's table model: the constructor turns each of the view's change signals
 * into the matching Qt begin/end or changed notification, so the view must emit every "about to"
 * signal before its closing one. Row counts, cell texts, roles and flags are read from the view on
 * each call, and nothing is cached here. A header sort goes to the view's SetSort; the view's
 * OrderChanged then moves the persistent indexes before layoutChanged is sent.
 */
#include "filelist/TDirViewModel.h"

#include "filelist/TDirView.h"

TDirViewModel::TDirViewModel(TDirView* view, QObject* parent)
    : QAbstractTableModel(parent), FView(view) {
    connect(view, &TDirView::ItemsAboutToBeReset, this, [this] { beginResetModel(); });
    connect(view, &TDirView::ItemsReset, this, [this] { endResetModel(); });
    // Appended rows and rows inserted at their sorted place both open a Qt row insertion; only the
    // positions the view sends differ.
    connect(view, &TDirView::ItemsAboutToBeAppended, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(view, &TDirView::ItemsAppended, this, [this] { endInsertRows(); });
    connect(view, &TDirView::ItemsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(view, &TDirView::ItemsInserted, this, [this] { endInsertRows(); });
    connect(view, &TDirView::ItemsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    connect(view, &TDirView::ItemsRemoved, this, [this] { endRemoveRows(); });
    // A change covers whole rows, from column 0 through the last report column.
    connect(view, &TDirView::ItemsChanged, this, [this](int first, int last) {
        emit dataChanged(index(first, 0), index(last, TDirView::kColumnCount - 1));
    });
    connect(view, &TDirView::OrderAboutToChange, this,
            [this] { emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint); });
    // The persistent indexes move between layoutAboutToBeChanged and layoutChanged, as Qt
    // requires, so selections and the current index follow their items to their new rows.
    connect(view, &TDirView::OrderChanged, this, [this](const std::vector<int>& newIndexOfOld) {
        RemapPersistentIndexes(newIndexOfOld);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    });
    connect(view, &TDirView::CaptionsChanged, this,
            [this] { emit headerDataChanged(Qt::Horizontal, 0, TDirView::kColumnCount - 1); });
}

int TDirViewModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : FView->Count();
}

int TDirViewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : TDirView::kColumnCount;
}

QVariant TDirViewModel::data(const QModelIndex& index, int role) const {
    // The row bound guards against an index kept from before the view shrank.
    if (!index.isValid() || index.row() >= FView->Count())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return FView->CellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // Column 1 is right-aligned and every other column left-aligned; headerData aligns the
        // captions the same way, so each caption lines up with its cells.
        if (index.column() == 1)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::EditRole:
        // The same name is returned whatever column the index has.
        return ShownName(FView->Item(index.row()).Name);
    case IconIndexRole:
        return FView->ItemDetails(index.row()).IconIndex;
    case IsParentEntryRole:
        return FView->Item(index.row()).IsParentEntry;
    case AttributesRole:
        return FView->Item(index.row()).Attributes;
    case IsDirectoryRole:
        return bool(FView->Item(index.row()).IsDirectory);
    default:
        return {};
    }
}

QVariant TDirViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return FView->ColumnCaption(section);
    case Qt::TextAlignmentRole:
        if (section == 1)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::InitialSortOrderRole:
        return QVariant::fromValue(Qt::AscendingOrder);
    case WidthSampleRole:
        // Only section 3 gives a sample text; the other sections get an empty string.
        return section == 3 ? FView->SampleDateText() : QString();
    default:
        return {};
    }
}

Qt::ItemFlags TDirViewModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The ".." entry is only enabled: it is neither selectable, editable nor draggable.
    if (FView->Item(index.row()).IsParentEntry)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
}

void TDirViewModel::sort(int column, Qt::SortOrder order) {
    // Ascending maps to true and descending to false.
    FView->SetSort(column, order == Qt::AscendingOrder);
}

// newIndexOfOld maps each old row to its new row, or to -1 when the row was dropped. For example,
// removing row 1 of 3 gives {0, -1, 1}: an index on row 2 moves to row 1, and the one on row 1
// becomes invalid.
void TDirViewModel::RemapPersistentIndexes(const std::vector<int>& newIndexOfOld) {
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& old : from) {
        const size_t row = size_t(old.row());
        // A row beyond the map also turns invalid; the column stays the same.
        const int now = row < newIndexOfOld.size() ? newIndexOfOld[row] : -1;
        to.append(now >= 0 ? index(now, old.column()) : QModelIndex());
    }
    changePersistentIndexList(from, to);
}
