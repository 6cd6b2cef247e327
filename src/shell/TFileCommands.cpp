/*
 * Carries out the main window's file commands: new folder, file and link, shortcuts (also from the
 * clipboard), rename, duplicate, deletion to the recycle bin or physically, and undo. Each command
 * is registered with TActionRegistry; its execute method picks the tree or the active list by
 * focus and hands the work to the tree's folder operator or to the list view's file operations.
 * While these change the disk, MonitorHold pauses the change monitors of the tree's drive and of
 * the lists and restarts them at scope exit; EditPermit opens the label-editor gate for the
 * command's duration only. FLastFileOperator names the operator the undo command acts on: a
 * duplicate sets it, a deletion to the recycle bin clears it. An event filter maps the Insert key
 * to the new-folder and new-file commands.
 */
#include "shell/TFileCommands.h"

#include "filelist/TDirView.h"
#include "filelist/ui/TListFileOperator.h"
#include "filelist/ui/TOxListView.h"
#include "fileops/NewObjectNames.h"
#include "fileops/Shortcuts.h"
#include "fileops/TFileOperator.h"
#include "fileops/ui/TNewLinkDialog.h"
#include "platform/Win32Error.h"
#include "platform/WinPath.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "shell/ClipboardFiles.h"
#include "shell/CommandLine.h"
#include "shell/TActionRegistry.h"
#include "shell/TCommandContext.h"
#include "shell/settings/TOptions.h"
#include "tree/TDriveInfo.h"
#include "tree/TDriveTreeModel.h"
#include "tree/TTreeNode.h"
#include "tree/TTreeWatcher.h"
#include "tree/ui/TDriveView.h"
#include "tree/ui/TTreeFolderOperator.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

using namespace platform;

// Lets a command open a label editor: set for the time of the command.
class TFileCommands::EditPermit {
public:
    // Sets the flag now and clears it on destruction, so the gate closes when the command returns,
    // early returns included.
    explicit EditPermit(bool& flag) : FFlag(flag) { FFlag = true; }
    ~EditPermit() { FFlag = false; }
    EditPermit(const EditPermit&) = delete;
    EditPermit& operator=(const EditPermit&) = delete;

private:
    bool& FFlag;
};

namespace {

constexpr int kHelpDelete = 430;
constexpr int kHelpShortcut = 450;

// Null in either argument gives false; the container itself counts as inside.
bool isInside(const QWidget* widget, const QWidget* container) {
    return widget && container && (widget == container || container->isAncestorOf(widget));
}

QString joined(const QString& dir, const QString& name) {
    return dir.endsWith(u'\\') ? dir + name : dir + u'\\' + name;
}

// Cuts at the last backslash and keeps a drive root: "C:\a\b" gives "C:\a", "C:\a" gives "C:" and
// then "C:\". A path without a backslash comes back whole, because left with -1 returns the entire
// string.
QString parentOf(const QString& path) {
    QString parent = path.left(path.lastIndexOf(u'\\'));
    if (parent.size() == 2)
        parent += u'\\';
    return parent;
}

// Case-sensitive. "C:\a" contains "C:\a" and "C:\a\b" but not "C:\ab"; the appended separator
// rules out that prefix match.
bool contains(const QString& folder, const QString& path) {
    return path.compare(folder, Qt::CaseSensitive) == 0 ||
           path.startsWith(folder.endsWith(u'\\') ? folder : folder + u'\\');
}

// Holds the tree's change monitor of a drive and the lists' monitors while a command
// changes the disk; all run again when the command ends, however it ends.
class MonitorHold {
public:
    // Only monitors running on entry are stopped and recorded, so the destructor restarts exactly
    // those. A null tree, null drive or null list is skipped; the drive is upper-cased so stop and
    // start use the same key.
    MonitorHold(TDriveView* tree, QChar drive, std::initializer_list<TDirView*> lists)
        : FTree(tree), FDrive(drive.toUpper()) {
        if (FTree && !FDrive.isNull() && FTree->Watcher()->WatchThreadActive(FDrive)) {
            FTree->Watcher()->StopWatchThread(FDrive);
            FTreeHeld = true;
        }
        for (TDirView* list : lists) {
            if (list && list->WatchForChanges()) {
                list->SetWatchForChanges(false);
                FLists.append(list);
            }
        }
    }
    // Restarts the lists' monitors first, then the tree's drive monitor.
    ~MonitorHold() {
        for (TDirView* list : std::as_const(FLists))
            list->SetWatchForChanges(true);
        if (FTreeHeld)
            FTree->Watcher()->StartWatchThread(FDrive);
    }
    MonitorHold(const MonitorHold&) = delete;
    MonitorHold& operator=(const MonitorHold&) = delete;

private:
    TDriveView* FTree;
    QChar FDrive;
    bool FTreeHeld = false;
    QList<TDirView*> FLists;
};

} // namespace

// Registers the commands, then installs one edit gate on the tree and on both list views: a label
// editor opens only while a command holds EditPermit or when the ClickEdits option is set. Event
// filters on the tree, both views and their item views catch the Insert key.
TFileCommands::TFileCommands(TCommandContext& context, TActionRegistry& registry, QObject* parent)
    : QObject(parent), FContext(context), FRegistry(registry) {
    AddAction(QStringLiteral("NewDir"), QStringLiteral("&Verzeichnis"),
              QStringLiteral("Neues Verzeichnis anlegen"), {}, &TFileCommands::NewDirExecute);
    AddAction(QStringLiteral("NewFile"), QStringLiteral("&Datei"),
              QStringLiteral("Neue Datei anlegen"), {}, &TFileCommands::NewFileExecute);
    AddAction(QStringLiteral("NewLink"), QStringLiteral("Ver&knüpfung"), QString(), {},
              &TFileCommands::NewLinkExecute);
    FShortcut =
        AddAction(QStringLiteral("CreateShortCut"), QStringLiteral("&Verknüpfung erstellen"),
                  QStringLiteral("Datei- oder Verzeichnisverknüpfung erstellen"), {},
                  &TFileCommands::CreateShortCutExecute);
    FPasteShortcut = AddAction(QStringLiteral("CreateShortCutClipBoard"),
                               QStringLiteral("Verkn&üpfung einfügen"), QString(), {},
                               &TFileCommands::CreateShortCutClipBoardExecute,
                               &TFileCommands::CreateShortCutClipBoardUpdate);
    AddAction(QStringLiteral("EditObject"), QStringLiteral("&Umbenennen"),
              QStringLiteral("Datei oder Verzeichnis umbenennen"), QKeySequence(Qt::Key_F2),
              &TFileCommands::EditExecute);
    AddAction(QStringLiteral("DuplicateFile"), QStringLiteral("&Duplizieren"),
              QStringLiteral("Markierte Dateien und/oder Verzeichnisse als Kopie duplizieren"), {},
              &TFileCommands::DuplicateFileExecute);
    FDelete = AddAction(QStringLiteral("DeleteObject"), QStringLiteral("&Löschen"), QString(),
                        QKeySequence(Qt::Key_Delete), &TFileCommands::DeleteObjectExecute,
                        &TFileCommands::DeleteUpdate);
    FDeletePhysicalAction = AddAction(
        QStringLiteral("DeleteObjectPhysical"), QStringLiteral("Löschen &physisch"), QString(),
        QKeySequence(Qt::SHIFT | Qt::Key_Delete), &TFileCommands::DeleteObjectPhysicalExecute);
    FUndo = AddAction(QStringLiteral("FileUndo"), QStringLiteral("&Rückgängig"), QString(),
                      QKeySequence(Qt::CTRL | Qt::Key_Z), &TFileCommands::FileUndoExecute,
                      &TFileCommands::FileUndoUpdate);

    // Options() is read on each call, so a changed ClickEdits applies without installing the gate
    // again.
    const auto gate = [this] { return FEditAllowed || Options().ClickEdits; };
    FContext.Tree()->SetEditGate(gate);
    FContext.Tree()->installEventFilter(this);
    for (const int number : {1, 2}) {
        TOxListView* view = FContext.ViewOf(FContext.FileWindow(number));
        view->SetEditGate(gate);
        view->installEventFilter(this);
        view->ItemView()->installEventFilter(this);
    }
}

// The update handler is optional and wrapped only when given; a tooltip is set only for a
// non-empty hint.
QAction* TFileCommands::AddAction(const QString& name, const QString& caption, const QString& hint,
                                  const QKeySequence& key, void (TFileCommands::*execute)(),
                                  void (TFileCommands::*update)()) {
    QAction* action = FRegistry.AddCommand(
        this, name, caption, key, [this, execute] { (this->*execute)(); },
        update ? std::function<void()>([this, update] { (this->*update)(); })
               : std::function<void()>());
    if (!hint.isEmpty())
        action->setToolTip(hint);
    return action;
}

// Insert: a new folder in the tree, a new file in a list (not while a name is edited, not
// in a virtual folder).
bool TFileCommands::eventFilter(QObject* watched, QEvent* event) {
    // Only Insert without modifiers is handled; every other event goes to the base filter.
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Insert || key->modifiers() != Qt::NoModifier)
        return QObject::eventFilter(watched, event);
    // In the tree Insert is always consumed; a folder is made only when no label is being edited.
    if (watched == FContext.Tree()) {
        if (!FContext.Tree()->IsEditing())
            NewDirExecute();
        return true;
    }
    TDirView* list = FContext.ActiveList();
    const TOxListView* view = FContext.ViewOf(list);
    // Any other watched object is taken as the active list; while it edits a name, false passes
    // the key on to the editor.
    if (view->IsEditing())
        return false;
    if (!list->IsVirtualFolderList())
        NewFileExecute();
    return true;
}

bool TFileCommands::TreeFocused() const {
    return isInside(FContext.FocusedControl(), FContext.Tree());
}

bool TFileCommands::ListFocused() const {
    return isInside(FContext.FocusedControl(), FContext.ViewOf(FContext.ActiveList()));
}

void TFileCommands::Error(const QString& text, int helpContext, bool withHelp) {
    FContext.ShowMessageDlg(text, MessageError, helpContext,
                            withHelp ? ButtonOK | ButtonHelp : ButtonOK);
}

// 0 when the path does not start with a letter or drive data is absent; a cached length of 0 makes
// the drive status be read on demand first.
quint32 TFileCommands::MaxNameLength(const QString& path) const {
    const QChar drive = path.isEmpty() ? QChar() : path.at(0).toUpper();
    if (!drive.isLetter() || !TDriveInfo::Exists())
        return 0;
    TDriveInfo& info = TDriveInfo::Instance();
    if (info.Data(drive).MaxFileNameLen == 0)
        info.ReadDriveStatus(drive, dsSize);
    return info.Data(drive).MaxFileNameLen;
}

// Only a node the tree has already loaded is validated; other paths are left untouched.
void TFileCommands::ValidateTreeAt(const QString& path) {
    TDriveTreeModel* model = FContext.Tree()->Model();
    if (TTreeNode* node = model->FindLoadedNode(path))
        model->ValidateDirectory(node);
}

// ---- New folder, new file ----

void TFileCommands::NewDirExecute() {
    // With the tree focused the folder is made under the selected node by the tree's folder
    // operator, holding the list monitors; otherwise it is made in the list's path by the view's
    // file operations, holding the tree's monitor of that drive.
    TDriveView* tree = FContext.Tree();
    TTreeNode* node = tree->Model()->Selected();
    if (!node) {
        messageBeep(MessageError);
        Error(QStringLiteral("Kein Verzeichnis fokusiert."));
        return;
    }
    if (node->Data.IsRecycleBin) {
        messageBeep(MessageError);
        return;
    }
    const bool inTree = TreeFocused();
    TDirView* list = FContext.ActiveList();
    // The name is made free in the folder that gets the new one.
    const QString where = inTree ? tree->Directory() : list->Path();
    // An empty name means no free name was found: the base name goes into the message and the
    // error is set to path-not-found.
    QString name = UniqueNewObjectName(where, TNewObjectKind::Directory, MaxNameLength(where));
    if (name.isEmpty()) {
        name = NewObjectBaseName(TNewObjectKind::Directory, MaxNameLength(where));
        setLastError(ERROR_PATH_NOT_FOUND);
    } else if (inTree) {
        // The tree's own monitor is left running; only the active list's is held.
        MonitorHold hold(nullptr, QChar(), {list});
        if (TTreeNode* made = tree->FolderOperator()->CreateDirectory(node, name)) {
            // The lists showing the folder take the new one at once (their monitors were
            // held while the tree made it).
            for (const int number : {1, 2}) {
                TDirView* shown = FContext.FileWindow(number);
                if (shown->Path() == where)
                    shown->AddEntry(name);
            }
            // The permit wraps StartEdit so the gate lets the tree's editor open.
            EditPermit permit(FEditAllowed);
            tree->StartEdit(made);
            return;
        }
    } else {
        bool made;
        {
            // The inner block restarts the tree monitor before the tree is validated and the
            // rename starts.
            MonitorHold hold(tree, where.isEmpty() ? QChar() : where.at(0), {});
            made = FContext.ViewOf(list)->FileOps()->CreateDirectory(name);
        }
        if (made) {
            ValidateTreeAt(list->Path());
            EditPermit permit(FEditAllowed);
            FContext.ViewOf(list)->StartRename();
            FContext.RefreshStatusBar(false);
            return;
        }
    }
    // Reached on every failure; the error text comes from the failed create or from the code set
    // above.
    Error(QStringLiteral("Fehler beim Anlegen des Verzeichnisses: \"%1\".").arg(name) +
          QStringLiteral("  ") + systemErrorText(lastError()));
}

void TFileCommands::NewFileExecute() {
    TDirView* list = FContext.ActiveList();
    // Recycle bin and virtual folder lists take no new file; only a beep follows.
    if (list->IsRecycleBinView() || list->IsVirtualFolderList()) {
        messageBeep(MessageError);
        return;
    }
    const QString where = list->Path();
    QString name = UniqueNewObjectName(where, TNewObjectKind::File, MaxNameLength(where));
    if (!name.isEmpty()) {
        // The permit is open before CreateFile and stays open through StartRename.
        EditPermit permit(FEditAllowed);
        if (FContext.ViewOf(list)->FileOps()->CreateFile(name)) {
            FContext.ViewOf(list)->StartRename();
            FContext.RefreshStatusBar(false);
            return;
        }
    } else {
        name = NewObjectBaseName(TNewObjectKind::File, MaxNameLength(where));
        setLastError(ERROR_PATH_NOT_FOUND);
    }
    Error(QStringLiteral("Fehler beim Anlegen der Datei: \"%1\".").arg(name) +
          QStringLiteral("  ") + systemErrorText(lastError()));
}

// ---- Shortcuts ----

bool TFileCommands::ShortcutFailed(const QString& path, bool beep) {
    // Returns false in every case, so a caller can return its result directly.
    if (beep)
        messageBeep(MessageError);
    Error(QStringLiteral("Fehler bei Erstellung der Verküpfung für") + u'\n' + path, kHelpShortcut,
          true);
    return false;
}

void TFileCommands::NewLinkExecute() {
    TDirView* list = FContext.ActiveList();
    if (list->IsRecycleBinView() || list->IsVirtualFolderList() || !list->PathValid()) {
        messageBeep(MessageError);
        return;
    }
    TNewLinkDialog dialog(list->Path(), QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The link is the dialog's name plus ".lnk" in the list's folder; a host target from the
    // dialog is used when given, else the Windows target.
    const QString link = joined(list->Path(), dialog.LinkName() + QStringLiteral(".lnk"));
    const int error = dialog.HostTarget().isEmpty()
                          ? CreateShortcut(dialog.Target(), link)
                          : CreateShortcutToHost(dialog.HostTarget(), link);
    if (error != 0) {
        ShortcutFailed(dialog.Target(), true);
        return;
    }
    // The entry is added directly instead of reloading the list.
    list->AddEntry(dialog.LinkName() + QStringLiteral(".lnk"));
    FContext.RefreshStatusBar(false);
}

// With a focused, non-empty list, each selected row except the parent entry gets a link named by
// its display name in the tree's directory, not the list's; the first failure stops the loop. With
// the tree focused, a link to the tree's directory is made inside that same directory.
void TFileCommands::CreateShortCutExecute() {
    TDriveView* tree = FContext.Tree();
    TDirView* list = FContext.ActiveList();
    const QString treeDir = tree->Directory();
    if (ListFocused() && list->Count() > 0 && !treeDir.isEmpty()) {
        for (int row = 0; row < list->Count(); ++row) {
            const TFileRec& rec = list->Item(row);
            if (!rec.Selected || rec.IsParentEntry)
                continue;
            const QString target = joined(list->Path(), rec.Name);
            const QString link = joined(treeDir, rec.DisplayName + QStringLiteral(".lnk"));
            if (CreateShortcut(target, link) != 0) {
                ShortcutFailed(target, true);
                break;
            }
        }
        list->Reload();
        FContext.RefreshStatusBar(false);
        return;
    }
    TTreeNode* node = tree->Model()->Selected();
    if (TreeFocused() && node && !treeDir.isEmpty()) {
        QString name = node->Data.DirName;
        if (node->IsTopLevel()) {
            const QChar letter = tree->Model()->GetDrive(node);
            QString pretty = TDriveInfo::Instance().PrettyName(letter);
            // Example: pretty name "Data (D:)" becomes "Data", which passes through
            // ShortcutNameFrom and then gets " (D)" appended.
            const qsizetype bracket = pretty.lastIndexOf(QStringLiteral(" ("));
            if (bracket >= 0)
                pretty.truncate(bracket);
            name = ShortcutNameFrom(pretty) + QStringLiteral(" (") + letter + u')';
        }
        if (CreateShortcut(treeDir, joined(treeDir, name + QStringLiteral(".lnk"))) != 0)
            ShortcutFailed(treeDir, false);
        list->Reload();
        return;
    }
    messageBeep(MessageError);
    Error(QStringLiteral("Kein Shortcut-fähiges Element fokusiert."), kHelpShortcut, true);
}

namespace {

// The files another program put on the clipboard, as host paths.
QList<QByteArray> clipboardFiles() {
    // Non-local URLs are skipped; no clipboard data or no URLs gives an empty list.
    QList<QByteArray> files;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files.append(QFile::encodeName(url.toLocalFile()));
    }
    return files;
}

} // namespace

// The enabled state comes from ClipboardHoldsFiles; the execute method reads the URLs itself and
// checks again.
void TFileCommands::CreateShortCutClipBoardUpdate() {
    TDirView* list = FContext.ActiveList();
    FPasteShortcut->setEnabled(!list->IsRecycleBinView() && !list->IsVirtualFolderList() &&
                               list->PathValid() && ClipboardHoldsFiles());
}

void TFileCommands::CreateShortCutClipBoardExecute() {
    TDirView* list = FContext.ActiveList();
    const QList<QByteArray> files = clipboardFiles();
    if (list->IsRecycleBinView() || list->IsVirtualFolderList() || !list->PathValid() ||
        files.isEmpty()) {
        messageBeep(MessageInformation);
        return;
    }
    QString failed;
    {
        platform::WaitCursor wait;
        MonitorHold hold(nullptr, QChar(), {list});
        for (const QByteArray& file : files) {
            QByteArray base = file;
            // Trailing slashes are stripped except for the root, so "/home/u/dir/" yields the name
            // "dir" and "/" stays "/".
            while (base.size() > 1 && base.endsWith('/'))
                base.chop(1);
            const QString windows = toWindowsPath(file);
            const QString name = ShortcutNameFrom(
                windows.isEmpty() ? QFile::decodeName(base.mid(base.lastIndexOf('/') + 1))
                                  : windows.mid(windows.lastIndexOf(u'\\') + 1));
            const QString link = joined(list->Path(), name + QStringLiteral(".lnk"));
            // Stops at the first failure; the failed path is reported in Windows form when one
            // exists.
            if (name.isEmpty() || CreateShortcutToHost(file, link) != 0) {
                failed = windows.isEmpty() ? QFile::decodeName(file) : windows;
                break;
            }
        }
    }
    if (!failed.isEmpty())
        ShortcutFailed(failed, true);
    // Reloaded whether or not every link was made.
    list->Reload();
}

// ---- Rename, duplicate ----

void TFileCommands::EditExecute() {
    TDriveView* tree = FContext.Tree();
    TDirView* list = FContext.ActiveList();
    TOxListView* view = FContext.ViewOf(list);
    // No second editor is opened while one is already open.
    if (tree->IsEditing() || view->IsEditing())
        return;
    // Held for the whole method, since StartEdit or StartRename may run below.
    EditPermit permit(FEditAllowed);
    TTreeNode* node = tree->Model()->Selected();
    // A top-level drive node is not renamed; the command then falls through to the list.
    if (TreeFocused() && node && !node->IsTopLevel()) {
        tree->StartEdit(node);
        return;
    }
    if (list->FocusedIndex() < 0) {
        messageBeep(MessageError);
        Error(QStringLiteral("Kein editierbares Element fokusiert."), kHelpDelete, true);
        return;
    }
    // Only a single selection is renamed; with several selected nothing happens.
    if (list->SelCount() == 1)
        view->StartRename();
}

void TFileCommands::DuplicateFileExecute() {
    TDirView* list = FContext.ActiveList();
    TOxListView* view = FContext.ViewOf(list);
    if (list->SelCount() == 0)
        return;
    if (list->IsRecycleBinView() || list->IsVirtualFolderList()) {
        messageBeep(MessageError);
        return;
    }
    EditPermit permit(FEditAllowed);
    bool ok = false;
    // The returned row is that of the new copy; at or above 0 its rename starts. The undo operator
    // is recorded whether or not the duplicate succeeded.
    const int row = view->FileOps()->Duplicate(&ok);
    FLastFileOperator = view->FileOperator();
    FContext.RefreshStatusBar(false);
    if (!ok) {
        Error(QStringLiteral("Es ist ein Fehler beim Duplizieren der Dateien aufgetreten."));
        return;
    }
    if (row >= 0)
        view->StartRename();
}

// ---- Delete ----

void TFileCommands::DeleteUpdate() {
    // The buttons say what a deletion would take: a folder of the tree or files of a list.
    const bool tree = TreeFocused();
    FDelete->setToolTip(tree ? QStringLiteral("Verzeichnis löschen (Entf)")
                             : QStringLiteral("Datei löschen (Entf)"));
    FDeletePhysicalAction->setToolTip(
        tree ? QStringLiteral("Verzeichnis komplett löschen (Umsch+Entf)")
             : QStringLiteral("Datei komplett löschen (Umsch+Entf)"));
    FShortcut->setToolTip(tree ? QStringLiteral("Verknüpfung zum Verzeichnis erstellen")
                               : QStringLiteral("Verknüpfung zur Datei erstellen"));
}

void TFileCommands::DeleteObjectExecute() {
    TDriveView* tree = FContext.Tree();
    TTreeNode* node = tree->Model()->Selected();
    if (TreeFocused() && node && !node->IsTopLevel()) {
        // FDeletePhysical is true only inside DeleteObjectPhysicalExecute.
        DeleteFromTree(FDeletePhysical);
        return;
    }
    if (ListFocused() && FContext.ActiveList()->Count() > 0) {
        DeleteFromList(FDeletePhysical);
        return;
    }
    messageBeep(MessageError);
    Error(QStringLiteral("Kein löschbares Element fokusiert."), kHelpDelete, true);
}

void TFileCommands::DeleteObjectPhysicalExecute() {
    // A member flag lets the shared execute path see the mode; it is reset right after.
    FDeletePhysical = true;
    DeleteObjectExecute();
    FDeletePhysical = false;
}

void TFileCommands::DeleteFromTree(bool physical) {
    TDriveView* tree = FContext.Tree();
    TTreeNode* node = tree->Model()->Selected();
    const QString path = tree->Directory();
    // The folder's own drive decides, whatever the list shows.
    const bool fixed = tree->Model()->GetDriveTypeToNode(node) == dtFixed;
    const TOptions& o = Options();
    // Asked only for a move to the recycle bin on a fixed drive with ConfirmLogicalDel set; the
    // node is looked up again by path afterwards.
    if (!physical && o.ConfirmLogicalDel && fixed) {
        const int answer = FContext.ShowMessageDlg(
            QStringLiteral("Verzeichnis in den Papierkorb verschieben?") + u'\n' + path,
            MessageConfirmation, kHelpDelete, ButtonOK | ButtonCancel | ButtonHelp);
        if (answer != ResultOK)
            return;
        // The tree may have read the folder's parent again while the question was open.
        node = tree->Model()->FindLoadedNode(path);
        if (!node)
            return;
    }
    TTreeFolderOperator* ops = tree->FolderOperator();
    // The operator's own confirm setting is saved and restored after the deletion. Physical:
    // ConfirmPhysicalDel; recycle on a fixed drive: no second question; recycle elsewhere:
    // ConfirmPhysicalDel.
    const bool confirm = ops->ConfirmDelete();
    // On a fixed drive the question above was the one for the recycle bin.
    ops->SetConfirmDelete(physical ? o.ConfirmPhysicalDel : o.ConfirmPhysicalDel && !fixed);
    {
        MonitorHold hold(nullptr, QChar(), {FContext.ActiveList()});
        // The second argument asks for the recycle bin unless physical.
        ops->DeleteDirectory(node, !physical);
    }
    ops->SetConfirmDelete(confirm);
    if (!physical)
        FLastFileOperator = nullptr;
    if (FContext.SecondFileWinShown()) {
        TDirView* other = FContext.OtherList();
        // The other list is updated unless it shows the deleted folder or a folder beneath it.
        if (!contains(path, other->Path()))
            other->Update();
    }
    FContext.RefreshStatusBar(false);
}

void TFileCommands::DeleteFromList(bool physical) {
    TDirView* list = FContext.ActiveList();
    TOxListView* view = FContext.ViewOf(list);
    if (list->SelCount() == 0) {
        messageBeep(MessageError);
        return;
    }
    const qint32 driveType = list->DriveType();
    // A recycle bin view or a floppy drive always deletes physically.
    physical = physical || list->IsRecycleBinView() || driveType == dtFloppy;
    const TOptions& o = Options();
    // The question gives the count: "1 Datei", "3 Dateien".
    if (!physical && o.ConfirmLogicalDel && driveType == dtFixed) {
        const int count = list->SelCount();
        const int answer = FContext.ShowMessageDlg(
            QStringLiteral("%1 %2 in den Papierkorb verschieben?")
                .arg(count)
                .arg(count == 1 ? QStringLiteral("Datei") : QStringLiteral("Dateien")),
            MessageConfirmation, kHelpDelete, ButtonOK | ButtonCancel | ButtonHelp);
        if (answer != ResultOK)
            return;
    }
    TListFileOperator* ops = view->FileOps();
    // Read before the deletion, while the selection still exists.
    const bool directoryAmong = ops->SelectionHasDirectory();
    const bool confirm = ops->ConfirmDelete();
    ops->SetConfirmDelete(physical ? o.ConfirmPhysicalDel
                                   : o.ConfirmPhysicalDel && driveType != dtFixed);
    {
        const QString path = list->Path();
        // Holds the tree's monitor of the list's drive and both lists' monitors.
        MonitorHold hold(FContext.Tree(), path.isEmpty() ? QChar() : path.at(0),
                         {list, FContext.OtherList()});
        ops->DeleteSelection(!physical);
    }
    ops->SetConfirmDelete(confirm);
    if (!physical)
        FLastFileOperator = nullptr;
    // The tree is validated only when a folder was among the deleted items.
    if (directoryAmong)
        ValidateTreeAt(list->Path());
    FollowDeletion();
    FContext.RefreshStatusBar(false);
}

void TFileCommands::FollowDeletion() {
    if (!FContext.SecondFileWinShown())
        return;
    TDirView* active = FContext.ActiveList();
    TDirView* other = FContext.OtherList();
    const QString a = active->Path();
    const QString b = other->Path();
    // Acts only when one list's path contains the other's: active "C:\a" and other "C:\a\b" are
    // related, "C:\x" is not. The other list reloads when its folder still exists, else moves to
    // the nearest existing directory.
    if (a.isEmpty() || b.isEmpty() || (!contains(a, b) && !contains(b, a)))
        return;
    if (windowsPathIsDirectory(b))
        other->Reload();
    else
        other->SetPath(NearestExistingDirectory(b));
}

// ---- Undo ----

void TFileCommands::FileUndoUpdate() {
    // Other operation kinds leave the word empty; foMove gives "Rückgängig verschieben (Strg+Z)".
    const bool can = FLastFileOperator && FLastFileOperator->CanUndo();
    QString word;
    if (can) {
        switch (FLastFileOperator->LastOperation()) {
        case foCopy:
            word = QStringLiteral("kopieren");
            break;
        case foMove:
            word = QStringLiteral("verschieben");
            break;
        case foRename:
            word = QStringLiteral("umbenennen");
            break;
        default:
            break;
        }
    }
    FUndo->setEnabled(can);
    FUndo->setToolTip(QStringLiteral("Rückgängig ") + word + QStringLiteral(" (Strg+Z)"));
    FUndo->setText(QStringLiteral("R&ückgängig ") + word + QStringLiteral("\tStrg+Z"));
}

void TFileCommands::FileUndoExecute() {
    TFileOperator* engine = FLastFileOperator;
    if (!engine || !engine->CanUndo()) {
        Error(QStringLiteral("Operation kann nicht rückgängig gemacht werden."));
        return;
    }
    TDriveView* tree = FContext.Tree();
    bool done;
    // Compared by identity: the tree's folder operator or one of the two list views' operators.
    if (engine == &tree->FolderOperator()->FileOperator()) {
        // value(0) gives an empty string when there is no operand.
        const QString from = engine->LastOperandFrom().value(0);
        const QString to = engine->LastOperandTo().value(0);
        {
            MonitorHold hold(nullptr, QChar(), {FContext.FileWindow(1), FContext.FileWindow(2)});
            done = tree->FolderOperator()->UndoCopyMove();
        }
        // The lists that show a folder the undo touched read it again.
        for (const int number : {1, 2}) {
            TDirView* list = FContext.FileWindow(number);
            const QString path = list->Path();
            // Example: an undo from "C:\a\x" to "C:\b\x" updates lists showing "C:\a", "C:\b\x" or
            // "C:\b".
            if (path == parentOf(from) || path == to || path == parentOf(to))
                list->Update();
        }
    } else {
        TOxListView* owner = nullptr;
        for (const int number : {1, 2}) {
            TOxListView* view = FContext.ViewOf(FContext.FileWindow(number));
            // The view whose operator is the recorded one owns the undo; with no match the error
            // follows.
            if (view->FileOperator() == engine)
                owner = view;
        }
        if (!owner) {
            Error(QStringLiteral("Operation kann nicht rückgängig gemacht werden."));
            return;
        }
        const QString path = owner->DirView()->Path();
        // The tree's drive monitor stays held until the end of this branch, so ValidateTreeAt also
        // runs while it is held.
        MonitorHold hold(tree, path.isEmpty() ? QChar() : path.at(0), {});
        done = owner->FileOps()->UndoCopyMove();
        ValidateTreeAt(owner->DirView()->Path());
    }
    // The status bar is refreshed whether the undo succeeded or not.
    if (!done)
        Error(QStringLiteral("Fehler bei Rückgängigmachen der Dateioperation"));
    FContext.RefreshStatusBar(false);
}
