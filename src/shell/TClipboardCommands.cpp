/*
 * Implements the clipboard and transfer commands of the main window. It reads the focus, the tree
 * and the active list through the command context and leaves the actual copying or moving to file
 * operators. Copy and cut turn the current sources into host paths on the clipboard, and paste
 * hands them back to the active list's operator. CopyTo and MoveTo send the sources through the
 * tree's folder operator into a chosen folder or the second window's folder. The clipboard's
 * dataChanged signal keeps the cut marks current, and copy's update function also sets cut, paste
 * and clear.
 */
#include "shell/TClipboardCommands.h"

#include "filelist/TDirView.h"
#include "filelist/ui/TListFileOperator.h"
#include "filelist/ui/TOxListView.h"
#include "fileops/FileMimeData.h"
#include "fileops/TCutMarks.h"
#include "fileops/TFileOperator.h"
#include "platform/WinPath.h"
#include "platform/ui/MessageBox.h"
#include "shell/ClipboardFiles.h"
#include "shell/TActionRegistry.h"
#include "shell/TCommandContext.h"
#include "shell/TFileCommands.h"
#include "shell/settings/TOptions.h"
#include "tree/TDriveTreeModel.h"
#include "tree/TTreeNode.h"
#include "tree/ui/TDriveView.h"
#include "tree/ui/TTreeFolderOperator.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

using namespace platform;

namespace {

// Help context passed to the folder dialog of CopyTo and MoveTo.
constexpr int kHelpCopyTo = 350;

// True when widget is container itself or lies anywhere inside it. A null on either side gives
// false, so without a focused control neither the tree nor the list counts as focused.
bool isInside(const QWidget* widget, const QWidget* container) {
    return widget && container && (widget == container || container->isAncestorOf(widget));
}

// Returns the text after the last backslash, e.g. "C:\a\b.txt" gives "b.txt". Without a backslash
// lastIndexOf gives -1, and the whole path comes back.
QString nameOf(const QString& path) {
    return path.mid(path.lastIndexOf(u'\\') + 1);
}

} // namespace

TClipboardCommands::TClipboardCommands(TCommandContext& context, TActionRegistry& registry,
                                       TFileCommands& files, QObject* parent)
    : QObject(parent), FContext(context), FRegistry(registry), FFiles(files) {
    // The tree and the lists show what the clipboard holds as cut, whoever put it there.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            &TClipboardCommands::ShowCutMarks);
    // Runs once here so that a clipboard already holding cut files shows its marks at once, not
    // only after the next change.
    ShowCutMarks();
    // Only copy gets an update function, and it also sets cut, paste and clear. Those four actions
    // are therefore kept in members, while the others need no handle.
    FCopy = AddAction(QStringLiteral("ClipBoardCopy"), QStringLiteral("&Kopieren"),
                      QKeySequence(Qt::CTRL | Qt::Key_C), &TClipboardCommands::CopyExecute,
                      &TClipboardCommands::Update);
    FCut = AddAction(QStringLiteral("ClipBoardCut"), QStringLiteral("&Ausschneiden"),
                     QKeySequence(Qt::CTRL | Qt::Key_X), &TClipboardCommands::CutExecute);
    FPaste = AddAction(QStringLiteral("ClipBoardPaste"), QStringLiteral("&Einfügen"),
                       QKeySequence(Qt::CTRL | Qt::Key_V), &TClipboardCommands::PasteExecute);
    FClear = AddAction(QStringLiteral("ClipBoardDelete"), QStringLiteral("Z&wischenablage löschen"),
                       {}, &TClipboardCommands::ClearExecute);
    AddAction(QStringLiteral("CopyTo"), QStringLiteral("Ko&pieren nach..."),
              QKeySequence(Qt::CTRL | Qt::Key_K), &TClipboardCommands::CopyToExecute);
    AddAction(QStringLiteral("MoveTo"), QStringLiteral("&Verschieben nach..."),
              QKeySequence(Qt::CTRL | Qt::Key_M), &TClipboardCommands::MoveToExecute);
    AddAction(QStringLiteral("CopyTo2FW"), QStringLiteral("Kopiere nach Verz. 2"),
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K), &TClipboardCommands::CopyTo2FWExecute);
    AddAction(QStringLiteral("MoveTo2FW"), QStringLiteral("Verschieben in Verz. 2"),
              QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M), &TClipboardCommands::MoveTo2FWExecute);
    AddAction(QStringLiteral("TestAction"), QStringLiteral("Zwischenablage-Formate"),
              QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::Key_T),
              &TClipboardCommands::TestActionExecute);
}

QAction* TClipboardCommands::AddAction(const QString& name, const QString& caption,
                                       const QKeySequence& key,
                                       void (TClipboardCommands::*execute)(),
                                       void (TClipboardCommands::*update)()) {
    // Binds the member pointers to this. A null update becomes an empty function, which RunUpdates
    // skips.
    return FRegistry.AddCommand(
        this, name, caption, key, [this, execute] { (this->*execute)(); },
        update ? std::function<void()>([this, update] { (this->*update)(); })
               : std::function<void()>());
}

bool TClipboardCommands::TreeFocused() const {
    return isInside(FContext.FocusedControl(), FContext.Tree());
}

bool TClipboardCommands::ListFocused() const {
    return isInside(FContext.FocusedControl(), FContext.ViewOf(FContext.ActiveList()));
}

// Copy needs something to copy; paste and clear need files on the clipboard and a place
// that takes them.
void TClipboardCommands::Update() {
    TDirView* list = FContext.ActiveList();
    const bool tree = TreeFocused();
    const bool listed = ListFocused();
    // Copying from the tree needs a selected node. Copying from the list needs at least one
    // selected item in a list that is not a virtual folder list.
    const bool canCopy = (tree && FContext.Tree()->Model()->Selected()) ||
                         (listed && list->SelCount() > 0 && !list->IsVirtualFolderList());
    FCopy->setEnabled(canCopy);
    // The recycle-bin check reads the active list even when the tree has the focus.
    FCut->setEnabled(canCopy && !list->IsRecycleBinView());
    const bool files = ClipboardHoldsFiles();
    // Paste always targets the active list's folder, so that folder must be valid and must not be
    // a virtual or recycle-bin view, whichever of tree or list has the focus.
    const bool place = (tree || listed) && list->PathValid() && !list->IsVirtualFolderList() &&
                       !list->IsRecycleBinView();
    FPaste->setEnabled(files && place);
    // Clearing needs only files on the clipboard; the focus plays no part.
    FClear->setEnabled(files);
}

QStringList TClipboardCommands::Sources(bool* fromTree) const {
    *fromTree = false;
    TDriveView* tree = FContext.Tree();
    if (TreeFocused()) {
        TTreeNode* node = tree->Model()->Selected();
        // A node backed by a shell item gives no sources, and fromTree stays false.
        if (!node || node->Data.ShellItem)
            return {};
        *fromTree = true;
        return {tree->Directory()};
    }
    TDirView* list = FContext.ActiveList();
    // Items of the recycle bin go back through restoring, which keeps their descriptions;
    // copying or moving them as files would leave the descriptions behind.
    if (list->IsRecycleBinView())
        return {};
    QStringList paths;
    for (int row = 0; row < list->Count(); ++row) {
        const TFileRec& rec = list->Item(row);
        // Only selected rows count, and the parent entry is never a source.
        if (!rec.Selected || rec.IsParentEntry)
            continue;
        // A shell item's parsing name wins. Without one, a virtual folder list gives nothing for
        // the item. Otherwise the name is joined to the list path, with a backslash added only
        // when missing: "C:\" + "a.txt" gives "C:\a.txt".
        if (rec.Shell && !rec.Shell->ParsingName.isEmpty())
            paths.append(rec.Shell->ParsingName);
        else if (!list->IsVirtualFolderList())
            paths.append(list->Path().endsWith(u'\\') ? list->Path() + rec.Name
                                                      : list->Path() + u'\\' + rec.Name);
    }
    return paths;
}

void TClipboardCommands::PutOnClipboard(bool cut) {
    bool fromTree = false;
    const QStringList sources = Sources(&fromTree);
    // Nothing to put, cutting a top-level tree node and cutting from the recycle bin are all
    // refused with an error beep.
    if (sources.isEmpty() ||
        (cut && fromTree && FContext.Tree()->Model()->Selected()->IsTopLevel()) ||
        (cut && FContext.ActiveList()->IsRecycleBinView())) {
        messageBeep(MessageError);
        return;
    }
    QList<QByteArray> hosts;
    for (const QString& path : sources) {
        // Paths without a host form are dropped silently; the command beeps only when none remain.
        if (const std::optional<QByteArray> host = toHostPath(path))
            hosts.append(*host);
    }
    if (hosts.isEmpty()) {
        messageBeep(MessageError);
        return;
    }
    // The cut flag travels in the mime data, where IsCutData finds it again for paste and for the
    // cut marks.
    QApplication::clipboard()->setMimeData(MakeFileClipboardData(hosts, cut));
}

void TClipboardCommands::ShowCutMarks() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QStringList cut;
    // Without data, or without the cut marker, the list stays empty, and SetPaths then clears
    // every mark.
    if (data && IsCutData(data)) {
        for (const QByteArray& host : DroppedHostPaths(data)) {
            const QString path = toWindowsPath(host);
            // Host paths that have no Windows form get no mark.
            if (!path.isEmpty())
                cut.append(path);
        }
    }
    TCutMarks::Instance().SetPaths(cut);
}

void TClipboardCommands::CopyExecute() {
    PutOnClipboard(false);
}

void TClipboardCommands::CutExecute() {
    PutOnClipboard(true);
}

void TClipboardCommands::PasteExecute() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    const QList<QByteArray> files = DroppedHostPaths(data);
    TDirView* list = FContext.ActiveList();
    // The target is the active list's folder, also when the tree has the focus, so either of the
    // two must hold the focus.
    if (files.isEmpty() || !(TreeFocused() || ListFocused())) {
        messageBeep(MessageError);
        return;
    }
    const bool move = IsCutData(data);
    TListFileOperator* ops = FContext.ViewOf(list)->FileOps();
    // The overwrite confirmation is read from the options at each paste, so a changed option
    // applies to the next one.
    ops->SetConfirmOverwrite(Options().ConfirmOverWrite);
    ops->PasteFiles(files, move);
    // Records this list's operator as the one that ran last, so the file commands' undo refers to
    // it.
    FFiles.SetLastFileOperator(FContext.ViewOf(list)->FileOperator());
    // Cut files are where they belong now: the clipboard no longer offers them.
    if (move)
        QApplication::clipboard()->clear();
    // Only a loaded tree node for the list's folder is revalidated. The second list is refreshed
    // as well, since its folder may be affected.
    if (TTreeNode* node = FContext.Tree()->Model()->FindLoadedNode(list->Path()))
        FContext.Tree()->Model()->ValidateDirectory(node);
    if (FContext.SecondFileWinShown())
        FContext.OtherList()->Update();
    FContext.RefreshStatusBar(false);
}

// A look at what the clipboard holds: the name of every format, one message each.
void TClipboardCommands::TestActionExecute() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    // Shows one message box per format, each waiting for OK.
    for (const QString& format : data->formats())
        FContext.ShowMessageDlg(format, MessageInformation, 0, ButtonOK);
}

void TClipboardCommands::ClearExecute() {
    QApplication::clipboard()->clear();
}

void TClipboardCommands::CopyToExecute() {
    Transfer(false);
}

void TClipboardCommands::MoveToExecute() {
    Transfer(true);
}

void TClipboardCommands::Transfer(bool move) {
    bool fromTree = false;
    const QStringList sources = Sources(&fromTree);
    TDirView* list = FContext.ActiveList();
    if (sources.isEmpty()) {
        messageBeep(MessageError);
        return;
    }
    const QString verb = move ? QStringLiteral("verschieben") : QStringLiteral("kopieren");
    QString caption;
    // The caption names the tree folder, the single file or the number of files, e.g. "3 Dateien
    // kopieren nach" for three selected files.
    if (fromTree) {
        caption =
            QStringLiteral("Verzeichnis \"%1\" %2 nach")
                .arg(FContext.Tree()->Model()->GetDisplayName(FContext.Tree()->Model()->Selected()),
                     verb);
    } else if (sources.size() == 1) {
        caption = QStringLiteral("Datei \"%1\" %2 nach").arg(nameOf(sources.first()), verb);
    } else {
        caption = QStringLiteral("%1 Dateien %2 nach").arg(sources.size()).arg(verb);
    }
    // The dialog starts at the last chosen target while it is still a directory. Otherwise it
    // starts in the second window's folder when that window is shown, else in the active list's
    // folder.
    QString start = FLastTarget;
    if (start.isEmpty() || !windowsPathIsDirectory(start))
        start = FContext.SecondFileWinShown() ? FContext.OtherList()->Path() : list->Path();
    const std::optional<QString> target = FContext.ChooseFolder(caption, start, kHelpCopyTo);
    // A cancelled dialog does nothing and keeps the remembered target.
    if (!target)
        return;
    // Choosing the other list's folder leaves FLastTarget unchanged, so the next dialog still
    // starts at the earlier target.
    if (*target != FContext.OtherList()->Path())
        FLastTarget = *target;
    TransferTo(*target, move, sources);
}

void TClipboardCommands::CopyTo2FWExecute() {
    Transfer2FW(false);
}

void TClipboardCommands::MoveTo2FWExecute() {
    Transfer2FW(true);
}

void TClipboardCommands::Transfer2FW(bool move) {
    TDirView* list = FContext.ActiveList();
    TDirView* other = FContext.OtherList();
    // Refused unless the second window is shown, shows a different folder and the active list has
    // a focused item.
    if (!FContext.SecondFileWinShown() || other->Path() == list->Path() ||
        list->FocusedIndex() < 0) {
        messageBeep(MessageError);
        return;
    }
    // Giving the list the focus makes Sources take the list's selection rather than the tree's
    // folder.
    FContext.FocusList(list);
    bool fromTree = false;
    const QStringList sources = Sources(&fromTree);
    if (sources.isEmpty()) {
        messageBeep(MessageError);
        return;
    }
    TransferTo(other->Path(), move, sources);
}

void TClipboardCommands::TransferTo(const QString& target, bool move, const QStringList& sources) {
    TDriveView* tree = FContext.Tree();
    TTreeNode* node = tree->Model()->FindNodeToPath(target);
    // The target must be a tree node whose full path equals it exactly; otherwise a message names
    // the path and nothing is transferred.
    if (!node || tree->Model()->GetDirFullPath(node) != target) {
        FContext.ShowMessageDlg(QStringLiteral("Ausgewählter Pfad nicht vorhanden:") + u'\n' +
                                    target,
                                MessageError, 0, ButtonOK);
        return;
    }
    QList<FileIdentity> identities;
    // Builds one identity per source, in the same order. A path without a host form or identity
    // gets a default FileIdentity, so both lists stay aligned.
    for (const QString& path : sources) {
        const std::optional<QByteArray> host = toHostPath(path);
        const std::optional<FileIdentity> identity =
            host ? fileIdentity(*host, false) : std::nullopt;
        identities.append(identity.value_or(FileIdentity{}));
    }
    TDirView* list = FContext.ActiveList();
    // Watching is off during the drop and restored to its earlier state afterwards, so the watcher
    // does not update the list while files change; the list is refreshed below instead.
    const bool watched = list->WatchForChanges();
    list->SetWatchForChanges(false);
    tree->FolderOperator()->DropFiles(sources, node, move, identities);
    list->SetWatchForChanges(watched);
    // Records the tree's operator as the one that ran last, for the undo.
    FFiles.SetLastFileOperator(&tree->FolderOperator()->FileOperator());
    // A move changes the source list, and a target equal to the list's own folder changes it too;
    // a copy elsewhere leaves it untouched.
    if (move || list->Path() == target)
        list->Update();
    if (FContext.SecondFileWinShown() && FContext.OtherList()->Path() == target)
        FContext.OtherList()->Update();
    FContext.RefreshStatusBar(false);
}
