#pragma once

#include "filelist/TDirTreeLink.h"
#include "platform/WinPath.h"

#include <QColor>
#include <QTreeView>

#include <functional>

class TDriveInfo;
class TDriveTreeModel;
class TTreeFolderOperator;
class TTreeWatcher;
struct TTreeNode;

namespace platform {
class DriveMap;
}

// The directory tree widget (TreeView1 of the main window): a tree view over its own
// TDriveTreeModel with the tree's change watching (TTreeWatcher). Every way of expanding a
// node (click, keys, double click, a view fetching rows) goes through the model's Expand,
// and a node the model refuses is collapsed again. The view's current node and the model's
// selection follow each other; selecting a drive that is not ready beeps. Nodes are drawn
// bold, dimmed or in CompressedColor as the model says, with icons from the process-wide
// icon list, and read through the accessibility tree by their texts and expanded state.
//
// Keys: Enter and space toggle the current node, "*" expands it and "/" collapses its
// subtree, both keeping it in view; F2 edits the label where the model allows it
// (CanEditLabel). The edit starts with the name on disk; typing one of \ / : * ? " < > |
// beeps and is discarded. A changed name is renamed through the tree's folder operator
// (its file engine); a failed rename says why and offers the editor again with the text.
//
// As the linked file list's TDirTreeLink it answers from the model's nodes.
class TDriveView : public QTreeView, public TDirTreeLink {
    Q_OBJECT

public:
    // info and map must outlive the view. The drive roots are built by RefreshDrives.
    TDriveView(TDriveInfo& info, platform::DriveMap& map, QWidget* parent = nullptr);
    ~TDriveView() override;

    TDriveTreeModel* Model() const { return FModel; }
    TTreeWatcher* Watcher() const { return FWatcher; }
    // Renames, creates and deletes folders; owns the tree's file engine.
    TTreeFolderOperator* FolderOperator() const { return FFolderOperator; }

    // The selected directory (GetDirFullPath), empty without a selection.
    QString Directory() const;
    // Selects the node of path or of its deepest existing ancestor and scrolls it into
    // view. Returns the node selected, or nullptr.
    TTreeNode* SetDirectory(const QString& path);
    // Selects node (the model's Select) and scrolls it into view.
    void SelectNode(TTreeNode* node);
    // Expands node through the model; false when the model refuses.
    bool ExpandNode(TTreeNode* node);

    // Takes over the other tree's nodes, drive status and selection (the folder dialog's
    // start), with the nodes expanded as there. The change watching is not copied: this
    // tree's own stays as it is, off unless switched on.
    void CloneFrom(const TDriveView& other);

    // The end of a label edit with text: nothing for an empty or unchanged text; a text with
    // a character no name may hold raises EInvalidDirName ("Verzeichnisname enthält
    // ungültige Zeichen:" and the nine characters); otherwise the folder is renamed. A
    // failed rename beeps and shows "Datei oder Verzeichnis ist bereits vorhanden: " or
    // "... kann nicht umbenannt werden: " with the name (OK and Abbrechen); OK opens the
    // editor again with the text.
    void EditLabel(TTreeNode* node, const QString& text);
    // Opens the label editor on node where it stands, without selecting it (a command's
    // edit: the edit gate is not asked); false when the model allows no edit there.
    bool StartEdit(TTreeNode* node);
    // A label editor is open.
    bool IsEditing() const { return state() == EditingState; }
    // Asked before a label edit that the user starts with a key or a click: false keeps the
    // editor closed. Unset, every such edit may begin.
    void SetEditGate(std::function<bool()> gate) { FEditGate = std::move(gate); }
    // The text the next label editor starts with instead of the name on disk (once).
    QString TakePendingEditText();

    // The drop effect when no key says it: 0 always move, 1 move on the same drive [1],
    // 2 always copy.
    int DDOption() const { return FDDOption; }
    void SetDDOption(int value) { FDDOption = value; }
    // Whether a drag over the tree brings its window to the front (setting BringToFront).
    void SetBringToFront(bool value) { FBringToFront = value; }

    // Text colour of compressed directories [blue].
    QColor CompressedColor() const { return FCompressedColor; }
    void SetCompressedColor(const QColor& color);

    // TDirTreeLink
    std::optional<bool> IsRecycleBin(const QString& path) const override;
    void SetHasNoChildren(const QString& path) override;

signals:
    // The selection changed or was selected again: the owner points the linked list at
    // path, reading it only when driveReady.
    void DirectoryChanged(const QString& path, bool driveReady);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Drags: a folder of the disk leaves as a file URL; files and folders dropped on a node
    // are copied or moved there through the tree's engine (or deleted into a recycle bin),
    // after the drag has ended. Hovering expands a node after the auto-expand delay.
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    using QTreeView::edit;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    void ModelExpansionChanged(const QModelIndex& index, bool expanded);
    void ViewExpanded(const QModelIndex& index);
    void ViewCollapsed(const QModelIndex& index);
    void ModelDirectoryChanged(const QString& path, bool driveReady);
    void ShowSelection();
    void CollapseSubtree(TTreeNode* node);
    Qt::DropAction DropEffectAt(QDropEvent* event, QStringList* from = nullptr) const;
    void ShowExpansion(const QModelIndex& parent);

    TDriveTreeModel* FModel;
    TTreeWatcher* FWatcher;
    TTreeFolderOperator* FFolderOperator;
    QString FPendingEditText;
    std::function<bool()> FEditGate;
    // A command's editor is open on a node that is not the selected one.
    bool FEditingUnselected = false;
    int FDDOption = 1;
    bool FBringToFront = false;
    // While a drag of this tree runs: the folder dragged and its identity.
    QStringList FDragged;
    QList<platform::FileIdentity> FDraggedIdentity;
    QColor FCompressedColor = Qt::blue;
    // Set while the view is brought in line with the model, so that the view's own signals
    // are not taken as the user's intent.
    int FSyncing = 0;
};
