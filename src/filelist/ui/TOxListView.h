#pragma once

#include <QTreeView>

class TDirView;
class TDirViewModel;

// The report-style list of a file window: shows a TDirView through a TDirViewModel in five
// columns, sorts through the list's SortColumn and SortAscending when a header is clicked
// (the same column again flips the direction, another column starts ascending), and hands
// every selection change to the list so that its selected size stays right. The ".." entry
// cannot be selected. Reports intent only; opening items and the context menu are the
// owner's. The current row is the list's focused item both ways: the list learns it, and
// follows the list when it moves the focus or selects again after a reload.
class TOxListView : public QTreeView {
    Q_OBJECT

public:
    explicit TOxListView(QWidget* parent = nullptr);

    // Shows view (not owned; must outlive this widget or be replaced first). nullptr shows
    // nothing.
    void SetDirView(TDirView* view);
    TDirView* DirView() const { return FView; }
    TDirViewModel* DirModel() const { return FModel; }

    // The column widths both file windows start with.
    static constexpr int kColumnWidths[5] = {110, 80, 110, 130, 35};

signals:
    // A column header was clicked (after the list was sorted by it).
    void OnColumnClick(int column);

protected:
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void FollowFocus(int index);
    void TakeSelection();
    void ShowSortIndicator();
    void ForwardSelection(const QItemSelection& ranges, bool selected);

    TDirView* FView = nullptr;
    TDirViewModel* FModel = nullptr;
    bool FTakingSelection = false;
};
