// TOxListView: renaming an item in place.

#include "filelist/TDirView.h"
#include "filelist/ui/TOxListView.h"
#include "fileops/TFileOperator.h"
#include "platform/FindFile.h"
#include "platform/NameMapping.h"
#include "platform/WinPath.h"
#include "platform/ui/MessageBox.h"

#include <QTimer>

#include <sys/stat.h>

using namespace platform;

bool TOxListView::CanRename(int row) const {
    return FView && !FReadOnly && !FView->IsRecycleBinView() && FView->RenamingAllowed() &&
           !FView->Loading() && row >= 0 && row < FView->Count() && !FView->Item(row).IsParentEntry;
}

void TOxListView::StartRename() {
    const QModelIndex current = currentIndex();
    if (current.isValid() && MayEdit(current))
        ItemView()->edit(current.sibling(current.row(), 0));
}

bool TOxListView::MayEdit(const QModelIndex& index) const {
    // One rename at a time; the editor reopened after a failure belongs to the same one.
    if (!index.isValid() || (FRename && !FReopening))
        return false;
    return CanRename(index.row());
}

bool TOxListView::UserMayEdit(EditTrigger trigger) const {
    // A click renames only the one selected item; a click into a larger selection selects
    // that item alone.
    if (trigger == SelectedClicked && (!FView || FView->SelCount() != 1))
        return false;
    const bool byUser = trigger == EditKeyPressed || trigger == SelectedClicked;
    return !byUser || !FEditGate || FEditGate();
}

bool TOxListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Only the name is edited; a click on another cell of a selected row opens nothing.
    if (trigger == SelectedClicked && index.column() != 0)
        return false;
    const QModelIndex name = index.isValid() ? index.sibling(index.row(), 0) : index;
    if (trigger != NoEditTriggers && !MayEdit(name))
        return false;
    if (!UserMayEdit(trigger))
        return false;
    const bool wasEditing = state() == EditingState;
    if (!QTreeView::edit(name, trigger, event))
        return false;
    if (!wasEditing && state() == EditingState)
        EditStarted(name);
    return true;
}

QString TOxListView::FullPath(const QString& name) const {
    const QString dir = FView->Path();
    return dir.endsWith(u'\\') ? dir + name : dir + u'\\' + name;
}

// Remembers what stood on disk under the name, so the rename acts only on that entry, and
// holds the list's updates while the editor is open.
void TOxListView::EditStarted(const QModelIndex& index) {
    if (FReopening) {
        FReopening = false;
        return;
    }
    const TFileRec& rec = FView->Item(index.row());
    TRenameState state;
    state.Name = rec.Name;
    state.IsDirectory = rec.IsDirectory;
    if (const std::optional<QByteArray> host = toHostPath(FullPath(rec.Name))) {
        FindRecord facts;
        if (statFindRecord(*host, facts) == 0) {
            state.Found = true;
            state.Device = facts.device;
            state.Inode = facts.inode;
            state.Size = facts.size;
            state.Time = facts.lastWriteTime;
        }
    }
    FRename = state;
    FTypedName.reset();
    FView->SetNameEditing(true);
}

void TOxListView::EditorClosed() {
    if (!FRename)
        return;
    if (FTypedName) {
        // After the editor is gone: the rename may show message boxes and reopen it.
        QTimer::singleShot(0, this, &TOxListView::FinishRename);
        return;
    }
    EndEditing();
    emit OnCancelRename();
}

void TOxListView::EndEditing() {
    FRename.reset();
    FTypedName.reset();
    FReopening = false;
    FReopenText.clear();
    if (FView)
        FView->SetNameEditing(false);
}

void TOxListView::FinishRename() {
    if (!FRename || !FTypedName || !FView) {
        EndEditing();
        return;
    }
    const QString typed = *FTypedName;
    FTypedName.reset();
    const TRenameState state = *FRename;
    if (typed.isEmpty()) {
        EndEditing();
        emit OnCancelRename();
        return;
    }
    QString name = NameFromShown(typed, state.Name);
    QStringList invalid;
    for (const QChar c : name) {
        if (TFileNameKeyFilter::IsInvalidChar(c) && !invalid.contains(QString(c)))
            invalid << QString(c);
    }
    if (!invalid.isEmpty()) {
        EndEditing();
        showMessageBox(QStringLiteral("Dateiname enthält ungültige Zeichen:") + u' ' +
                           invalid.join(u' '),
                       MessageError, 0, ButtonOK, this);
        return;
    }
    // With hidden extensions a file keeps its extension, but never gets it twice (the
    // editor shows the name on disk, extension included).
    if (!FView->ShowExtension() && !state.IsDirectory) {
        const qsizetype dot = state.Name.lastIndexOf(u'.');
        const QString ext = dot > 0 ? state.Name.mid(dot) : QString();
        if (!ext.isEmpty() && !name.endsWith(ext, Qt::CaseInsensitive))
            name += ext;
    }
    if (name == state.Name) {
        EndEditing();
        emit OnCancelRename();
        return;
    }
    if (!StillTheSameEntry()) {
        RenameFailed(name, typed);
        return;
    }
    emit OnBeginRename(state.Name);
    if (!RenameOnDisk(name)) {
        RenameFailed(name, typed);
        return;
    }
    const int row = FView->IndexOf(state.Name);
    if (row >= 0)
        FView->RenameItem(row, name);
    EndEditing();
    emit OnEndRename(state.Name, name);
}

// The entry under the old name is still the one the editor opened on: same device and
// inode, and for a file the same size and last write time.
bool TOxListView::StillTheSameEntry() const {
    const std::optional<QByteArray> host = toHostPath(FullPath(FRename->Name));
    FindRecord facts;
    if (!FRename->Found || !host || statFindRecord(*host, facts) != 0)
        return false;
    if (facts.device != FRename->Device || facts.inode != FRename->Inode)
        return false;
    return FRename->IsDirectory ||
           (facts.size == FRename->Size && facts.lastWriteTime == FRename->Time);
}

bool TOxListView::RenameOnDisk(const QString& newName) {
    FOperator->Operation = foRename;
    FOperator->Flags = foAllowUndo | foNoConfirmation | foSilent | foNoConfirmMkDir;
    FOperator->OperandFrom = {FullPath(FRename->Name)};
    FOperator->OperandTo = {FullPath(newName)};
    // The engine checks once more, right before it acts, that the entry is the one the
    // editor opened on.
    FOperator->OperandIdentity = {FileIdentity{FRename->Device, FRename->Inode}};
    return FOperator->Execute();
}

// The caption keeps the old name; OK opens the editor again with what was typed.
void TOxListView::RenameFailed(const QString& newName, const QString& typed) {
    messageBeep(MessageError);
    bool exists = false;
    if (const std::optional<QByteArray> dir = toHostPath(FView->Path())) {
        const QByteArray target =
            *dir + (dir->endsWith('/') ? "" : "/") + windowsNameToHost(newName);
        struct stat st {};
        exists = ::lstat(target.constData(), &st) == 0;
    }
    const QString text =
        (exists ? QStringLiteral("Datei oder Verzeichnis ist bereits vorhanden: ")
                : QStringLiteral("Datei oder Verzeichnis kann nicht umbenannt werden: ")) +
        ShownName(newName);
    const int answer = showMessageBox(text, MessageError, 0, ButtonOK | ButtonAbort, this);
    const int row = FRename ? FView->IndexOf(FRename->Name) : -1;
    if (answer == ResultOK && row >= 0 && CanRename(row)) {
        FReopening = true;
        FReopenText = typed;
        const QModelIndex index = model()->index(row, 0);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        ItemView()->edit(index);
        // EditStarted clears the mark when the editor opened.
        if (!FReopening)
            return;
    }
    EndEditing();
    emit OnCancelRename();
}
