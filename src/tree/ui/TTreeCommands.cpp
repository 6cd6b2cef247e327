/*
 * Builds the tree menu's expand and collapse commands as actions and hands each one to the
 * window's registry with a function that sets whether it is enabled. Every command works on the
 * model's selected node and does nothing without one. Expanding a whole subtree walks children
 * recursively through the model's Expand. It keeps to nodes whose host path has the same device
 * identity as the selected node's. Collapsing walks only branches that are already open. Busy
 * wraps the long walks so that the wait cursor and repainting are always restored afterwards.
 */
#include "tree/ui/TTreeCommands.h"

#include "platform/DriveMap.h"
#include "platform/FileAttributes.h"
#include "platform/WinPath.h"
#include "tree/TDriveTreeModel.h"
#include "tree/TTreeNode.h"
#include "tree/TTreeReader.h"
#include "tree/ui/TDriveView.h"

#include <QAction>
#include <QApplication>
#include <QScopeGuard>

TTreeCommands::TTreeCommands(TDriveView& tree, const TRegister& add, QObject* parent)
    : QObject(parent), FTree(tree), FAdd(add) {
    // Shared by the four one-node actions: each is enabled exactly while a node is selected.
    const auto selection = [this](QAction* action) { SelectionUpdate(action); };
    AddAction(
        QStringLiteral("ActExpand"), QStringLiteral("&Erweitern \t+"), {},
        [this] { ActExpandExecute(); }, selection);
    AddAction(
        QStringLiteral("ActCollapse"), QStringLiteral("&Komprimieren \t-"), {},
        [this] { ActCollapseExecute(); }, selection);
    AddAction(
        QStringLiteral("ActExpandAll"), QStringLiteral("Alles e&rweitern \t*"), {},
        [this] { ActExpandAllExecute(); }, selection);
    AddAction(
        QStringLiteral("ActCollapseAll"), QStringLiteral("Alles k&omprimieren \t/"), {},
        [this] { ActCollapseAllExecute(); }, selection);
    // Key_0 + level yields the digit keys, so ExpandLevel3 gets Ctrl+3.
    for (int level = 1; level <= 8; ++level)
        AddAction(
            QStringLiteral("ExpandLevel%1").arg(level), QStringLiteral("&%1. Ebene").arg(level),
            QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + level)),
            [this, level] { ExpandLevelExecute(level); },
            [this, level](QAction* action) {
                const TTreeNode* node = FTree.Model()->Selected();
                // A node at level 2 disables ExpandLevel1 because it lies deeper than that level.
                // A node with neither a button nor children disables every level.
                action->setEnabled(node && (node->HasButton || !node->Children.empty()) &&
                                   node->Level() <= level);
            });
}

QAction* TTreeCommands::AddAction(const QString& name, const QString& caption,
                                  const QKeySequence& key, const std::function<void()>& execute,
                                  const std::function<void(QAction*)>& update) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setShortcut(key);
    // The command object is the connection context, so triggering stops once the commands are
    // destroyed.
    connect(action, &QAction::triggered, this, execute);
    // The registry receives a closure that binds update to this very action, because the
    // registry's update function takes no argument.
    FAdd(action, [action, update] { update(action); });
    return action;
}

void TTreeCommands::SelectionUpdate(QAction* action) {
    action->setEnabled(FTree.Model()->Selected() != nullptr);
}

void TTreeCommands::ActExpandExecute() {
    TTreeNode* node = FTree.Model()->Selected();
    if (!node)
        return;
    FTree.ExpandNode(node);
    // The selection is looked up again after ExpandNode rather than reusing node, so the scroll
    // targets whatever the model holds as selected once expanding is done.
    FTree.scrollTo(FTree.Model()->IndexOf(FTree.Model()->Selected()));
}

void TTreeCommands::ActCollapseExecute() {
    TTreeNode* node = FTree.Model()->Selected();
    if (!node)
        return;
    FTree.Model()->Collapse(node);
    FTree.scrollTo(FTree.Model()->IndexOf(node));
}

void TTreeCommands::ActCollapseAllExecute() {
    TTreeNode* node = FTree.Model()->Selected();
    if (!node)
        return;
    CollapseSubtree(node);
    FTree.scrollTo(FTree.Model()->IndexOf(node));
}

// Post-order: deeper open levels are closed before the node itself. A later one-level expand then
// shows only the direct children, not the old open branches.
void TTreeCommands::CollapseSubtree(TTreeNode* node) {
    // Only expanded branches are walked: closing reads nothing.
    for (const auto& child : node->Children)
        if (child->Data.Expanded)
            CollapseSubtree(child.get());
    if (node->Data.Expanded)
        FTree.Model()->Collapse(node);
}

void TTreeCommands::ActExpandAllExecute() {
    TDriveTreeModel* model = FTree.Model();
    TTreeNode* node = model->Selected();
    if (!node)
        return;
    // Taken before any reading: the path of the item at the viewport's top-left, empty when there
    // is none.
    const QString top = FTree.indexAt(QPoint(0, 0)).data(TDriveTreeModel::PathRole).toString();
    Busy([&] {
        const auto host = model->HostPathOf(node);
        const auto identity = host ? platform::fileIdentity(*host) : std::nullopt;
        if (!identity) {
            // The network root and a drive without a medium open one level.
            FTree.ExpandNode(node);
            return;
        }
        // The host roots of every other mapped drive letter, skipping the selected drive and
        // letters without a root. A child whose host path equals one of them is not entered, even
        // when it is on the same device.
        QByteArrayList otherRoots;
        const QChar drive = model->GetDrive(node);
        const platform::DriveMap& map = platform::DriveMap::instance();
        for (const QChar letter : map.letters()) {
            const QByteArray root = map.hostRoot(letter);
            if (letter != drive && !root.isEmpty())
                otherRoots.append(root);
        }
        // The device of the selected node's host path limits the entire walk.
        ExpandSubtree(node, identity->device, otherRoots);
    });
    // The top item stays where it was; reading may have replaced nodes, so it is found by
    // its path.
    if (TTreeNode* topNode = top.isEmpty() ? nullptr : model->FindLoadedNode(top))
        FTree.scrollTo(model->IndexOf(topNode), QAbstractItemView::PositionAtTop);
}

void TTreeCommands::ExpandSubtree(TTreeNode* node, quint64 device,
                                  const QByteArrayList& otherRoots) {
    // A node the model refuses to open is not walked, so its subtree stays closed.
    if (!FTree.Model()->Expand(node))
        return;
    // Reading a child changes only the child's own children: the list of node's children
    // stays as it is while they are walked.
    for (size_t i = 0; i < node->Children.size(); ++i) {
        TTreeNode* child = node->Children[i].get();
        if (StaysOnDevice(child, device, otherRoots))
            ExpandSubtree(child, device, otherRoots);
    }
}

bool TTreeCommands::StaysOnDevice(const TTreeNode* node, quint64 device,
                                  const QByteArrayList& otherRoots) const {
    // Nodes carrying the reparse-point attribute, such as links, are never followed.
    if (node->Data.Attr & platform::FileAttributeReparsePoint)
        return false;
    const auto host = FTree.Model()->HostPathOf(node);
    if (!host || otherRoots.contains(*host) || IsExcludedFromScan(*host))
        return false;
    // A child whose identity cannot be read is not entered.
    const auto identity = platform::fileIdentity(*host, false);
    return identity && identity->device == device;
}

void TTreeCommands::ExpandLevelExecute(int level) {
    TDriveTreeModel* model = FTree.Model();
    TTreeNode* node = model->Selected();
    if (!node)
        return;
    Busy([&] { model->ExpandLevel(node, level); });
    // The selection is fetched again after ExpandLevel, and the scroll happens only if a node is
    // still selected.
    if (TTreeNode* selected = model->Selected())
        FTree.scrollTo(model->IndexOf(selected), QAbstractItemView::PositionAtTop);
}

void TTreeCommands::Busy(const std::function<void()>& work) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FTree.setUpdatesEnabled(false);
    // The guard runs when Busy returns, and also if work throws. It turns repainting back on first
    // and then restores the cursor.
    const auto done = qScopeGuard([this] {
        FTree.setUpdatesEnabled(true);
        QApplication::restoreOverrideCursor();
    });
    work();
}
