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
    };

    // view must outlive the model.
    explicit TDirViewModel(TDirView* view, QObject* parent = nullptr);

    TDirView* DirView() const { return FView; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // The ".." entry is not selectable, so it never stays in a selection.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void RemapPersistentIndexes(const std::vector<int>& newIndexOfOld);

    TDirView* FView;
};
