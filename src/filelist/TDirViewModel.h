#pragma once

#include <QAbstractTableModel>

#include <vector>

class TDirView;

// The Qt model over a TDirView: one row per item, the five report columns, texts produced
// on demand. Thin: every question goes to the TDirView, and its batches of changes become
// the model's signals (rows appended, reset, layout change on sorting, data changed).
// Sorting through sort() sets the list's SortColumn and SortAscending.
class TDirViewModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Data roles beyond Qt's.
    enum Role {
        IconIndexRole = Qt::UserRole + 1, // int: the item's index in the process-wide icon list
        IsParentEntryRole,                // bool
        AttributesRole,                   // quint32: the item's Win32 attributes
        IsDirectoryRole,                  // bool
        // Header data: a text the column must show whole besides its caption (the date
        // column: a date in the list's format); none for the other columns.
        WidthSampleRole,
    };

    // view must outlive the model.
    explicit TDirViewModel(TDirView* view, QObject* parent = nullptr);

    TDirView* DirView() const { return FView; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Qt::EditRole of column 0 is the name on disk as the user reads it (ShownName), which a
    // rename editor starts with; the display name may differ (hidden extension, case).
    // The ".." entry is neither selectable, so it never stays in a selection, nor editable;
    // the others are editable (whether the list allows renaming is the view's question).
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void RemapPersistentIndexes(const std::vector<int>& newIndexOfOld);

    TDirView* FView;
};
