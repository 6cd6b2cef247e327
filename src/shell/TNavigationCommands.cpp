/*
 * The navigation commands work through a command context and an action registry. The constructor
 * registers each QAction through AddAction, which wraps the member-function pointers in lambdas.
 * Up and root move the tree's selection, and tidy collapses the tree off the selected path and
 * scrolls the lists. Swap and equalize take a TListState from one list and apply it to the other
 * inside Rearrange, with selection and focus coming back through a one-shot OnLoaded connection.
 * The refresh re-reads drive facts, validates the tree, reloads the lists and restarts the tree's
 * watching, with FRefreshing blocking a nested run.
 */
#include "shell/TNavigationCommands.h"

#include "filelist/TDirView.h"
#include "filelist/ui/TOxListView.h"
#include "platform/ui/MessageBox.h"
#include "shell/TActionRegistry.h"
#include "shell/TCommandContext.h"
#include "shell/settings/TOptions.h"
#include "tree/TDriveInfo.h"
#include "tree/TDriveTreeModel.h"
#include "tree/TTreeNode.h"
#include "tree/TTreeWatcher.h"
#include "tree/ui/TDriveView.h"

#include <QAction>
#include <QScopeGuard>

namespace {

// An empty list gives false without touching Item(0).
bool hasParentEntry(const TDirView* list) {
    return list->Count() > 0 && list->Item(0).IsParentEntry;
}

// The criteria a file window hands to the other one; the time limits and the compressed and
// encrypted criteria belong to the window.
void takeCriteria(TFilterCriteria& target, const TFilterCriteria& source) {
    // Only these fields are written, so the target keeps its own values for every other criterion.
    target.SelArchive = source.SelArchive;
    target.SelHidden = source.SelHidden;
    target.SelSysFile = source.SelSysFile;
    target.SelReadOnly = source.SelReadOnly;
    target.SelFileSizeFrom = source.SelFileSizeFrom;
    target.SelFileSizeTo = source.SelFileSizeTo;
    target.SelFileDateFrom = source.SelFileDateFrom;
    target.SelFileDateTo = source.SelFileDateTo;
}

// Collapses every expanded node among nodes except keep, and what lies below them.
void collapseAllBut(TDriveTreeModel* model, const std::vector<TTreeNode*>& nodes,
                    const TTreeNode* keep) {
    // Only the given level is walked; the caller descends the kept node's path level by level
    // itself.
    for (TTreeNode* node : nodes)
        if (node != keep && node->Data.Expanded)
            model->Collapse(node);
}

// Pointers to the node's children in their order; the node keeps holding the children themselves.
std::vector<TTreeNode*> childrenOf(TTreeNode* node) {
    std::vector<TTreeNode*> children;
    for (const auto& child : node->Children)
        children.push_back(child.get());
    return children;
}

// One node per row of the model's top level, looked up at column 0.
std::vector<TTreeNode*> topLevelNodes(TDriveTreeModel* model) {
    std::vector<TTreeNode*> nodes;
    for (int row = 0; row < model->rowCount(); ++row)
        nodes.push_back(model->NodeOf(model->index(row, 0)));
    return nodes;
}

} // namespace

TNavigationCommands::TNavigationCommands(TCommandContext& context, TActionRegistry& registry,
                                         QObject* parent)
    : QObject(parent), FContext(context), FRegistry(registry) {
    // Backspace goes up only in a file window: elsewhere it edits text.
    FDirUp = AddAction(QStringLiteral("DirUp"), QStringLiteral("Übergeordnetes Verzeichnis"),
                       QKeySequence(Qt::Key_Backspace), &TNavigationCommands::DirUpExecute,
                       &TNavigationCommands::DirUpUpdate);
    // With WidgetShortcut, Backspace fires only while a widget the action was added to has the
    // focus, so text fields elsewhere keep their Backspace.
    FDirUp->setShortcutContext(Qt::WidgetShortcut);
    // The action goes on the views of both the active and the other list, so Backspace works in
    // either file window.
    for (TDirView* list : {FContext.ActiveList(), FContext.OtherList()})
        FContext.ViewOf(list)->addAction(FDirUp);
    AddAction(QStringLiteral("DirRoot"), QStringLiteral("Root-Verzeichnis"), {},
              &TNavigationCommands::DirRootExecute);
    AddAction(QStringLiteral("Aktualisieren"), QStringLiteral("A&ktualisieren"),
              QKeySequence(Qt::Key_F5), &TNavigationCommands::AktualisierenExecute);
    AddAction(QStringLiteral("GoHome"), QStringLiteral("Auf&räumen"),
              QKeySequence(Qt::CTRL | Qt::Key_Y), &TNavigationCommands::GoHomeExecute);
    FSwapWindows =
        AddAction(QStringLiteral("SwapWindows"), QStringLiteral("Dateifenster &tauschen"),
                  QKeySequence(Qt::CTRL | Qt::Key_U), &TNavigationCommands::SwapWindowsExecute,
                  &TNavigationCommands::SwapWindowsUpdate);
    FEqualizeWindows =
        AddAction(QStringLiteral("EqualizeWindows"), QStringLiteral("Datei&fenster angleichen"),
                  QKeySequence(Qt::CTRL | Qt::Key_N), &TNavigationCommands::EqualizeWindowsExecute,
                  &TNavigationCommands::EqualizeWindowsUpdate);
}

QAction* TNavigationCommands::AddAction(const QString& name, const QString& caption,
                                        const QKeySequence& key,
                                        void (TNavigationCommands::*execute)(),
                                        void (TNavigationCommands::*update)()) {
    // A null update pointer passes an empty std::function, so DirRoot, Aktualisieren and GoHome
    // register without an update function.
    return FRegistry.AddCommand(
        this, name, caption, key, [this, execute] { (this->*execute)(); },
        update ? std::function<void()>([this, update] { (this->*update)(); })
               : std::function<void()>());
}

// ---- Up and root ----

void TNavigationCommands::DirUpExecute() {
    TDriveView* tree = FContext.Tree();
    TTreeNode* selected = tree->Model()->Selected();
    // A top-level node (a drive or the network node) has no parent, so there is nowhere to go up
    // to.
    if (!selected || !selected->Parent) {
        platform::messageBeep(-1);
        return;
    }
    tree->SelectNode(selected->Parent);
}

void TNavigationCommands::DirUpUpdate() {
    const TTreeNode* selected = FContext.Tree()->Model()->Selected();
    // The active list must also show a parent entry; a listing without one leaves the command
    // disabled.
    FDirUp->setEnabled(selected && selected->Parent && hasParentEntry(FContext.ActiveList()));
}

void TNavigationCommands::DirRootExecute() {
    TDriveView* tree = FContext.Tree();
    TDriveTreeModel* model = tree->Model();
    TTreeNode* node = model->Selected();
    if (!node) {
        platform::messageBeep(platform::MessageError);
        FContext.ShowMessageDlg(QStringLiteral("Kein Verzeichnis fokusiert."),
                                platform::MessageError, 0, platform::ButtonOK);
        return;
    }
    // A drive's root is its top node; on the network the root is the share, one below the
    // network node ("\\SRV\SHARE", not the first three characters "\\S").
    const TTreeNode* network = model->DriveRoot(TDriveInfo::NetworkDrive);
    // For a node under share S, which sits under the network node, the loop stops at S because S's
    // parent is the network node. For a node in C:\A\B it climbs to the drive node, whose Parent
    // is null.
    while (node->Parent && node->Parent != network)
        node = node->Parent;
    tree->SelectNode(node);
}

// ---- Tidy ----

void TNavigationCommands::GoHomeExecute() {
    TDriveView* tree = FContext.Tree();
    TDriveTreeModel* model = tree->Model();
    if (TTreeNode* selected = model->Selected()) {
        // The path runs from the top-level node at the front to the selected node at the back.
        std::vector<TTreeNode*> path;
        for (TTreeNode* node = selected; node; node = node->Parent)
            path.insert(path.begin(), node);
        collapseAllBut(model, topLevelNodes(model), path.front());
        // At each level the node's other expanded children are collapsed, keeping the next node on
        // the path; the selected node's own children stay as they are.
        for (size_t i = 0; i + 1 < path.size(); ++i)
            collapseAllBut(model, childrenOf(path[i]), path[i + 1]);
        // Scrolled after collapsing, so the row's final position is used.
        tree->scrollTo(model->IndexOf(selected));
    }
    for (TDirView* list : {FContext.ActiveList(), FContext.OtherList()}) {
        // The other list is skipped while the second window is hidden.
        if (list == FContext.OtherList() && !FContext.SecondFileWinShown())
            continue;
        TOxListView* view = FContext.ViewOf(list);
        if (view->currentIndex().isValid())
            view->scrollTo(view->currentIndex());
    }
}

// ---- Swap and equalize ----

bool TNavigationCommands::CanRearrangeLists() const {
    // FRearranging keeps a swap or equalize from starting while another one runs.
    return !FRearranging && FContext.StartupFinished() && FContext.SecondFileWinShown();
}

void TNavigationCommands::SwapWindowsUpdate() {
    FSwapWindows->setEnabled(FContext.SecondFileWinShown());
}

void TNavigationCommands::EqualizeWindowsUpdate() {
    FEqualizeWindows->setEnabled(FContext.SecondFileWinShown());
}

TNavigationCommands::TListState TNavigationCommands::StateOf(TDirView* list) const {
    TListState state;
    state.Path = list->Path();
    state.Mask = list->Mask();
    state.Criteria = list->Criteria();
    state.SortColumn = list->SortColumn();
    state.SortAscending = list->SortAscending();
    // Names rather than rows are kept, because the other window may sort differently; the parent
    // entry is left out.
    for (int i = 0; i < list->Count(); ++i)
        if (list->Item(i).Selected && !list->Item(i).IsParentEntry)
            state.SelectedNames << list->Item(i).Name;
    // Row -1 when the view has no current index; the focus is restored by row number, not by name.
    state.FocusRow = FContext.ViewOf(list)->currentIndex().row();
    return state;
}

void TNavigationCommands::ApplyState(TDirView* list, const TListState& state) {
    // Starting from the list's own criteria keeps the fields takeCriteria does not copy.
    TFilterCriteria criteria = list->Criteria();
    takeCriteria(criteria, state.Criteria);
    list->SetCriteria(criteria);
    list->SetSort(state.SortColumn, state.SortAscending);
    // A new mask starts an update of the old folder; the load below stops it. The list is
    // read whole, so nothing of the old folder's focus or selection stays.
    list->SetMask(state.Mask);
    // Connected first: a folder that cannot be read is listed (empty) at once.
    connect(
        list, &TDirView::OnLoaded, this, [this, list, state] { RestoreSelection(list, state); },
        Qt::SingleShotConnection);
    // Same directory: Load reads it again; otherwise SetPath moves the list there.
    if (list->Path() == state.Path)
        list->Load(state.Path);
    else
        list->SetPath(state.Path);
}

void TNavigationCommands::RestoreSelection(TDirView* list, const TListState& state) {
    // The user went elsewhere before the list was read: the names belong to another folder.
    if (list->Path() != state.Path)
        return;
    // Names that the new listing lacks give index -1 and are skipped.
    for (const QString& name : state.SelectedNames)
        if (const int index = list->IndexOf(name); index >= 0)
            list->SetSelected(index, index, true);
    TOxListView* view = FContext.ViewOf(list);
    // A row beyond the new count is skipped; NoUpdate moves the current index without changing the
    // selection just set.
    if (state.FocusRow >= 0 && state.FocusRow < list->Count())
        view->selectionModel()->setCurrentIndex(view->model()->index(state.FocusRow, 0),
                                                QItemSelectionModel::NoUpdate);
}

void TNavigationCommands::SwapWindowsExecute() {
    TDirView* active = FContext.ActiveList();
    TDirView* other = FContext.OtherList();
    // The command does nothing while either list is still loading.
    if (!CanRearrangeLists() || active->Loading() || other->Loading())
        return;
    Rearrange([&] {
        // Both states are read before either list is changed, since ApplyState alters the list it
        // is given.
        const TListState activeState = StateOf(active);
        const TListState otherState = StateOf(other);
        ApplyState(active, otherState);
        ApplyState(other, activeState);
        // The tree follows the active list's new directory.
        FContext.Tree()->SetDirectory(active->Path());
    });
}

void TNavigationCommands::EqualizeWindowsExecute() {
    if (!CanRearrangeLists())
        return;
    // Only the other list changes; the active list stays as it is.
    Rearrange([&] { ApplyState(FContext.OtherList(), StateOf(FContext.ActiveList())); });
}

void TNavigationCommands::Rearrange(const std::function<void()>& work) {
    FRearranging = true;
    FContext.StopUpdateTimer();
    // The guard restarts the timer and clears the flag when work returns or throws.
    const auto done = qScopeGuard([this] {
        FContext.StartUpdateTimer();
        FRearranging = false;
    });
    work();
}

// ---- Refresh ----

void TNavigationCommands::AktualisierenExecute() {
    // A refresh started from inside a running refresh returns at once.
    if (FRefreshing)
        return;
    FRefreshing = true;
    const auto done = qScopeGuard([this] { FRefreshing = false; });
    TDriveView* tree = FContext.Tree();
    TDriveTreeModel* model = tree->Model();
    TDirView* active = FContext.ActiveList();
    if (Options().SimpleRefresh) {
        if (FContext.FocusedControl() == tree && model->Selected())
            model->ValidateDirectory(model->Selected());
        else
            active->Reload();
        FContext.RefreshStatusBar();
        return;
    }
    TDriveInfo& drives = TDriveInfo::Instance();
    const QString listPath = active->Path();
    // Only a path beginning with a letter names a drive whose status is read.
    if (!listPath.isEmpty() && listPath.at(0).isLetter())
        drives.ReadDriveStatus(listPath.at(0).toUpper(), dsSize | dsDisplayName);
    bool remote = false;
    if (TTreeNode* selected = model->Selected()) {
        const QChar drive = model->GetDrive(selected);
        // On a remote drive only the selected node is validated and watching is not restarted.
        remote = drive == TDriveInfo::NetworkDrive || drives.Data(drive).DriveType == dtRemote;
        drives.ReadDriveStatus(drive, dsSize | dsDisplayName);
        if (drives.Data(drive).DriveReady || drive == TDriveInfo::NetworkDrive) {
            // With C:\A\B selected on a ready local drive, the whole drive from its root node is
            // validated; on the network only the selected node is.
            model->ValidateDirectory(remote ? selected : model->RootNode(selected));
        } else if (TTreeNode* root = model->DriveRoot(drive)) {
            // ScanDrive takes the folders off a drive that is not ready.
            model->ScanDrive(drive);
            // The drive's root after the scan is preferred; the root found before the scan is
            // selected only when none remains.
            tree->SelectNode(model->DriveRoot(drive) ? model->DriveRoot(drive) : root);
        }
    }
    const QString treeDir = tree->Directory();
    // The active list moves when the tree shows another directory, otherwise it is read again.
    if (!treeDir.isEmpty() && treeDir != active->Path())
        active->SetPath(treeDir);
    else
        active->Reload();
    TDirView* other = FContext.OtherList();
    if (FContext.SecondFileWinShown() && !other->Path().isEmpty())
        other->Reload();
    TTreeWatcher* watcher = tree->Watcher();
    // Watch threads are restarted only for a drive that is not remote, and only when directory
    // watching is on.
    if (!remote && watcher->WatchDirectory()) {
        watcher->StopAllWatchThreads();
        watcher->StartAllWatchThreads();
    }
    FContext.RefreshStatusBar();
}
