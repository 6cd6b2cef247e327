#pragma once

#include "filelist/ui/TListDragDrop.h"
#include "filelist/ui/TOxItemDelegate.h"
#include "platform/FileTime.h"
#include "platform/WinPath.h"

#include <QTreeView>

#include <array>
#include <functional>
#include <optional>

class TDirView;
class TDirViewModel;
class TFileOperator;
class TListFileOperator;
class TOxHeaderView;
class TOxIconView;
class TListIconLoader;

// The list of a file window (and the base of the archive list): shows a model of five
// columns in the report style (this QTreeView) or, in the icon, small-icon, list and
// thumbnail styles, through a TOxIconView laid over it that shares the model and the
// selection model, so selection and focus stay when the style changes. Sorts when a header
// is clicked (the same column again flips the direction, another column starts ascending)
// through the model's sort. Hands every selection change to the list so that its selected
// size stays right; the ".." entry cannot be selected. The current row is the list's focused
// item both ways.
//
// Reports intent only: opening an item (OnExecFile), the properties (PropertiesRequested)
// and the context menu (ContextMenuRequested) are the owner's. Renames in place when the list
// allows it, through its own file engine (FileOperator), as one undoable rename.
//
// Drag and drop (directory lists only): the selected items leave as files with copy, move and
// link offered, each remembered by the identity it had when the drag began; the list itself
// deletes nothing of what it dragged out. Files dropped on the list go into its folder, into
// a directory item under the cursor, or into the parent folder for the ".." item, with the
// effect ListDropEffect gives (a drop with the right mouse button asks with the drop menu).
// The drop is carried out through FileOps once the drag has ended in its source, and
// FilesDropped tells the owner.
//
// With a TDirView (SetDirView) it shows that list; other models (the archive list) work
// through setModel with the same roles, without the directory-only parts (rename).
class TOxListView : public QTreeView {
    Q_OBJECT

public:
    explicit TOxListView(QWidget* parent = nullptr);
    ~TOxListView() override;

    // Shows view (not owned; must outlive this widget or be replaced first). nullptr shows
    // nothing.
    void SetDirView(TDirView* view);
    TDirView* DirView() const { return FView; }
    TDirViewModel* DirModel() const { return FModel; }
    // Also gives the icon view the model and the shared selection model.
    void setModel(QAbstractItemModel* model) override;

    // ---- Columns ----

    // The standard column widths, in pixels of an 8-point system font.
    static constexpr int kColumnWidths[5] = {110, 80, 110, 130, 35};
    // The widths the columns start with: the standard ones scaled to the font in use, each wide
    // enough for its caption with the sort indicator, the date column for a date.
    std::array<int, 5> DefaultColumnWidths() const;
    // The five widths, by column index.
    std::array<int, 5> ColumnWidths() const;
    // Stored widths: taken as they are; the name column no longer follows the list's width.
    // Fires nothing (no OnHeaderEndTrack).
    void SetColumnWidths(const std::array<int, 5>& widths);
    // The default widths, with the name column taking what the others leave of the list's
    // width until the user sizes it.
    void UseDefaultColumnWidths();
    bool NameColumnFollowsWidth() const { return FNameFollowsWidth; }
    // The column indexes in display order, left to right ("ColOrder").
    std::array<int, 5> ColumnOrder() const;
    // Takes an order; one that is not a permutation of 0..4 is ignored. Fires nothing.
    void SetColumnOrder(const std::array<int, 5>& order);
    TOxHeaderView* Header() const { return FHeader; }

    // ---- Styles and presentation ----

    // The style asked for last (TViewStyleEx); the shown one differs while a list loads.
    int ViewStyle() const { return FViewStyle; }
    int ShownViewStyle() const { return FPresentation.ViewStyle; }
    // Sets the style; while the list loads it is only recorded and follows the load. A
    // value outside 0..4 is ignored.
    void SetViewStyle(int style);
    // The widget that shows the items now: this view in report style, else the icon view.
    QAbstractItemView* ItemView() const;
    TOxIconView* IconView() const { return FIconView; }

    const TListPresentation& Presentation() const { return FPresentation; }
    // The background work that brings the items' type icons and thumbnails.
    TListIconLoader* IconLoader() const { return FIconLoader; }
    // The thumbnails' size (96 x 72) and the room beside and below each (ThumbSpaceWidth 20,
    // ThumbSpaceHeight); a room that is not positive is the large icons' spacing less 32.
    void SetThumbnailSize(const QSize& size, const QSize& space);
    QSize ThumbSpace() const { return FThumbSpace; }
    void SetDimmHiddenFiles(bool value);
    // Invalid: compressed items are not coloured.
    void SetCompressedColor(const QColor& color);
    void SetShowParentArrow(bool value);
    void SetShowColumnIcon(bool value);
    bool SingleClickToExec() const { return FSingleClickToExec; }
    // Also underlines the name under the mouse.
    void SetSingleClickToExec(bool value);
    // Grid lines between the rows and columns of the report style.
    bool GridLines() const { return FGridLines; }
    void SetGridLines(bool value);
    // A read-only list renames nothing.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }

    // ---- Rename in place ----

    // Whether the item at row may be renamed: the list is a directory list that is not
    // read-only, not a recycle bin, allows renaming, and the item is not "..".
    bool CanRename(int row) const;
    // Opens the editor on the focused item when it may be renamed.
    void StartRename();
    // A name is being edited (in either style), a failed rename's reopened editor included.
    bool IsEditing() const { return FRename.has_value(); }
    // The engine this list renames through; its last run can be undone.
    TFileOperator* FileOperator() const { return FOperator; }
    // New files and folders, deleting and duplicating the selection, undo.
    TListFileOperator* FileOps() const { return FFileOps; }
    // Asked before a label edit that the user starts with a key or a click (not one a
    // command starts): false keeps the editor closed. Unset, every such edit may begin.
    void SetEditGate(std::function<bool()> gate) { FEditGate = std::move(gate); }

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // ---- Drag and drop ----

    // How a drop without Ctrl or Shift decides between move and copy (see ListDropEffect).
    int DDOption() const { return FDDOption; }
    void SetDDOption(int value) { FDDOption = value; }
    // Whether a drag over the list brings its window to the front (setting BringToFront).
    void SetBringToFront(bool value) { FBringToFront = value; }
    // The folder item a drag points at (drawn as the drop target), or -1.
    int DropTargetRow() const { return FDropRow; }
    // A drag out of this list runs.
    bool Dragging() const { return FDragging; }

signals:
    // A column header was clicked (after the list was sorted by it).
    void OnColumnClick(int column);
    // The user resized a column (not when widths were set).
    void OnHeaderEndTrack();
    // The user moved a column (not when an order was set).
    void OnHeaderEndDrag();
    // Open the item at row (Enter, a double click, or a single click with SingleClickToExec).
    void OnExecFile(int row);
    // Alt+Enter.
    void PropertiesRequested();
    // The focused item is another one (row -1: none).
    void OnChange(int row);
    // The context-menu key or the right button; globalPos is where the menu goes.
    // onSelection: items are selected (the selection's menu), else the list's own menu.
    void ContextMenuRequested(const QPoint& globalPos, bool onSelection);
    // The style shown changed.
    void ViewStyleChanged(int style);
    // Before the rename runs on disk: the item's name, and after a success its old and new
    // name. A cancelled editor, or a confirmed one that changes nothing, fires
    // OnCancelRename.
    void OnBeginRename(const QString& name);
    void OnEndRename(const QString& oldName, const QString& newName);
    void OnCancelRename();
    // Dropped items (Windows paths) were copied, moved, linked or deleted into a recycle bin
    // (MoveAction) with target as the folder; the list has taken what arrived in its own
    // folder. Not fired when the drop was cancelled or asked nothing of the disk.
    void FilesDropped(const QString& target, const QStringList& from, Qt::DropAction effect);

protected:
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    // Actions added to the list (keys only a file window takes) work in every style.
    void actionEvent(QActionEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;

private:
    // A drop as it is carried out after the drag has ended.
    struct TDropPlan {
        QList<QByteArray> HostPaths;
        QStringList Dragged; // Windows paths
        QList<platform::FileIdentity> Identities;
        QString TargetPath;
        bool IntoRecycleBin = false;
        bool FromThisList = false;
        TListDropSpot Spot = TListDropSpot::Background;
    };

    // What the editor started on: the name and what stood on disk under it.
    struct TRenameState {
        QString Name;
        bool IsDirectory = false;
        bool Found = false; // the entry was there when the editor opened
        quint64 Device = 0;
        quint64 Inode = 0;
        qint64 Size = 0;
        platform::FileTime Time = 0;
    };

    void CreateIconView();
    void ConnectDelegate(TOxItemDelegate* delegate);
    void FollowFocus(int index);
    void TakeSelection();
    void ShowSortIndicator();
    void ForwardSelection(const QItemSelection& ranges, bool selected);
    void HeaderClicked(int column);
    void SectionResized(int column, int oldSize, int newSize);
    void SectionMoved();
    void FitNameColumn();
    void ApplyViewStyle();
    void ConfigureIconView();
    void ListLoaded();

    bool HandleKey(QKeyEvent* event);
    // A key or click of the user may open an editor (the edit gate); a command always may.
    bool UserMayEdit(EditTrigger trigger) const;
    void HandleRelease(QMouseEvent* event);
    void EnterPressed();
    void ExecFile();
    void DoubleClicked(const QModelIndex& index);

    bool MayEdit(const QModelIndex& index) const;
    void EditStarted(const QModelIndex& index);
    void EditorClosed();
    void FinishRename();
    bool RenameOnDisk(const QString& newName);
    bool StillTheSameEntry() const;
    void RenameFailed(const QString& newName, const QString& typed);
    void EndEditing();
    QString FullPath(const QString& name) const;

    void StartDragFrom(QAbstractItemView* view);
    Qt::DropAction DropEffectAt(QAbstractItemView* view, QDropEvent* event, TDropPlan* plan) const;
    void DragMoveIn(QAbstractItemView* view, QDragMoveEvent* event);
    void SetDropRow(int row);
    void DropIn(QAbstractItemView* view, QDropEvent* event);
    void CarryOutDrop(const TDropPlan& plan, Qt::DropAction effect, bool fromMenu);

    TDirView* FView = nullptr;
    TDirViewModel* FModel = nullptr;
    TOxHeaderView* FHeader = nullptr;
    TOxIconView* FIconView = nullptr;
    TOxItemDelegate* FReportDelegate = nullptr;
    TOxItemDelegate* FIconDelegate = nullptr;
    TListIconLoader* FIconLoader = nullptr;
    TFileOperator* FOperator = nullptr;
    TListFileOperator* FFileOps = nullptr;
    std::function<bool()> FEditGate;
    TListPresentation FPresentation;
    int FViewStyle = vsxReport;
    bool FTakingSelection = false;
    bool FSettingColumns = false;
    bool FNameFollowsWidth = true;
    bool FSingleClickToExec = false;
    bool FReadOnly = false;
    bool FGridLines = false;
    // The sort of a model without a TDirView, which keeps none itself.
    int FSortColumn = -1;
    bool FSortAscending = true;
    QSize FThumbSpace{20, 0};
    int FDDOption = 1;
    bool FBringToFront = false;
    int FDropRow = -1;
    bool FDragging = false;

    std::optional<TRenameState> FRename;
    std::optional<QString> FTypedName;
    QString FReopenText;
    bool FReopening = false;
};
