#pragma once

#include <QByteArrayList>
#include <QObject>

#include <functional>
#include <optional>

class QAction;
class TDriveView;
struct TTreeNode;

// The tree commands of the main window's "Verzeichnisbaum" menu: expand and collapse the
// selected node by one level (ActExpand, ActCollapse), its whole subtree (ActExpandAll,
// ActCollapseAll) and down to an absolute level (ExpandLevel1 ... ExpandLevel8, Ctrl+1 ...
// Ctrl+8). Every expansion goes through the tree model's Expand, so a node the model
// refuses stays closed. The keys "+", "-", "*" and "/" belong to the tree itself; the
// captions only name them.
class TTreeCommands : public QObject {
    Q_OBJECT

public:
    // How the commands reach the window's list of commands: each action with its update
    // function (none: always enabled). The registry lives above the tree's library.
    using TRegister = std::function<void(QAction*, std::function<void()>)>;

    // tree must outlive the commands.
    TTreeCommands(TDriveView& tree, const TRegister& add, QObject* parent = nullptr);

    // One level open or closed, the node scrolled into view; nothing without a selection.
    void ActExpandExecute();
    void ActCollapseExecute();
    // The whole subtree open: with the wait cursor and without repainting, keeping the
    // tree's top item. Like the full scan of a drive it stays on the selected node's device:
    // links, other devices, other drives' roots and the kernel's virtual trees are left
    // closed, to be opened by hand.
    void ActExpandAllExecute();
    // The whole subtree closed, the node scrolled into view.
    void ActCollapseAllExecute();
    // Opens the subtree down to the absolute level (roots are level 0) and closes deeper
    // levels, then makes the selected node the top item. Enabled when the selected node has
    // children (or a button) and lies at most at that level.
    void ExpandLevelExecute(int level);
    void ExpandLevelUpdate(int level);
    // Enabled with a selected node.
    void SelectionUpdate(QAction* action);

private:
    // Creates and registers the action; update gets the action.
    QAction* AddAction(const QString& name, const QString& caption, const QKeySequence& key,
                       const std::function<void()>& execute,
                       const std::function<void(QAction*)>& update);
    void ExpandSubtree(TTreeNode* node, quint64 device, const QByteArrayList& otherRoots);
    bool StaysOnDevice(const TTreeNode* node, quint64 device,
                       const QByteArrayList& otherRoots) const;
    void CollapseSubtree(TTreeNode* node);
    // Runs work with the wait cursor and the tree's repainting suspended.
    void Busy(const std::function<void()>& work);

    TDriveView& FTree;
    const TRegister FAdd;
};
