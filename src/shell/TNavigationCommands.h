#pragma once

#include "filelist/TFileFilter.h"

#include <QObject>
#include <QString>

#include <QStringList>
#include <functional>

class QAction;
class TActionRegistry;
class TCommandContext;
class TDirView;

// The navigation commands of the main window: up, root, tidy, swap and equalize the file
// windows, and the refresh. Each is a QAction named as the program's commands are (DirUp,
// DirRoot, GoHome, SwapWindows, EqualizeWindows, Aktualisieren) with its German caption and
// key, registered in the window's action registry with its update function.
class TNavigationCommands : public QObject {
    Q_OBJECT

public:
    // context and registry must outlive the commands.
    TNavigationCommands(TCommandContext& context, TActionRegistry& registry,
                        QObject* parent = nullptr);

    // "Übergeordnetes Verzeichnis" (Backspace in a file window): selects the parent of the
    // tree's selected node; beeps without one. Enabled with a selected node that has a
    // parent while the active list has a parent entry.
    void DirUpExecute();
    void DirUpUpdate();
    // "Root-Verzeichnis": selects the root of the selected node's drive, on the network the
    // share the node lies in; without a selected node an error beep and "Kein Verzeichnis
    // fokusiert.".
    void DirRootExecute();
    // "Aufräumen" (Ctrl+Y): collapses every folder of the tree that is not on the way to the
    // selected node and scrolls the focused item of each shown file window into view.
    void GoHomeExecute();
    // "Dateifenster tauschen" (Ctrl+U): the two file windows exchange directory, mask,
    // filter criteria (the time limits and the compressed and encrypted criteria stay),
    // sort column and direction; each then selects the names the other had selected and
    // focuses the row the other had focused. Only after start-up, with the second window
    // shown and neither list loading; never nested. The tree follows the active list.
    void SwapWindowsExecute();
    // "Dateifenster angleichen" (Ctrl+N): the other file window takes the active one's
    // directory, mask, criteria as for swapping, sort, selection and focused row.
    void EqualizeWindowsExecute();
    // Each enabled while the second file window is shown.
    void SwapWindowsUpdate();
    void EqualizeWindowsUpdate();
    // "Aktualisieren" (F5): with SimpleRefresh, validates the tree's selection when the tree
    // has the focus, else reloads the active list; otherwise re-reads the drive facts,
    // validates the selected drive in the tree (only the selection on a network drive; a
    // drive that is not ready loses its folders), points the active list at the tree's
    // directory or reloads it, reloads the other list when shown and restarts the tree's
    // watching. Ignored while a refresh runs.
    void AktualisierenExecute();

private:
    // What a file window shows, as swap and equalize move it to the other window.
    struct TListState {
        QString Path;
        QString Mask;
        TFilterCriteria Criteria;
        int SortColumn = 0;
        bool SortAscending = true;
        QStringList SelectedNames;
        int FocusRow = -1;
    };
    QAction* AddAction(const QString& name, const QString& caption, const QKeySequence& key,
                       void (TNavigationCommands::*execute)(),
                       void (TNavigationCommands::*update)() = nullptr);
    bool CanRearrangeLists() const;
    // Runs work with the update timer stopped and the command marked as running, so
    // neither the update pass nor a second rearrangement sees the lists half done.
    void Rearrange(const std::function<void()>& work);
    TListState StateOf(TDirView* list) const;
    // Moves state into list; list reads its directory at once and selects and focuses as
    // state says when it is listed, unless it went to another directory meanwhile.
    void ApplyState(TDirView* list, const TListState& state);
    void RestoreSelection(TDirView* list, const TListState& state);

    TCommandContext& FContext;
    TActionRegistry& FRegistry;
    QAction* FDirUp = nullptr;
    QAction* FSwapWindows = nullptr;
    QAction* FEqualizeWindows = nullptr;
    bool FRearranging = false;
    bool FRefreshing = false;
};
