#include "filelist/ui/TListFileOperator.h"

#include "filelist/TDirView.h"
#include "filelist/ui/TOxListView.h"
#include "fileops/TFileOperator.h"
#include "fileops/TRecycleBin.h"
#include "platform/FileSystemOps.h"
#include "platform/FindFile.h"
#include "platform/NameMapping.h"
#include "platform/Win32Error.h"
#include "platform/WinPath.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QItemSelectionModel>

#include <cerrno>

using namespace platform;

// Holds the list's change monitor while the list changes its folder itself; the monitor
// starts again afterwards (reports from before the stop are never delivered).
class TListFileOperator::WatchHold {
public:
    explicit WatchHold(TDirView& list) : FList(list), FWasOn(list.WatchForChanges()) {
        if (FWasOn)
            FList.SetWatchForChanges(false);
    }
    ~WatchHold() {
        if (FWasOn)
            FList.SetWatchForChanges(true);
    }
    WatchHold(const WatchHold&) = delete;
    WatchHold& operator=(const WatchHold&) = delete;

private:
    TDirView& FList;
    bool FWasOn;
};

namespace {

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Many items leave the list in one go rather than one repaint each.
constexpr int kSuspendFrom = 10;

std::optional<FileIdentity> identityOf(const QString& windowsPath) {
    const std::optional<QByteArray> host = toHostPath(windowsPath);
    return host ? fileIdentity(*host, false) : std::nullopt;
}

} // namespace

TListFileOperator::TListFileOperator(TOxListView& view, QObject* parent)
    : QObject(parent), FView(view) {}

TDirView& TListFileOperator::List() const {
    return *FView.DirView();
}

QString TListFileOperator::FullPath(const QString& name) const {
    const QString dir = List().Path();
    return dir.endsWith(u'\\') ? dir + name : dir + u'\\' + name;
}

QList<int> TListFileOperator::SelectedRows() const {
    QList<int> rows;
    const TDirView& list = List();
    for (int row = 0; row < list.Count(); ++row) {
        if (list.Item(row).Selected && !list.Item(row).IsParentEntry)
            rows.append(row);
    }
    return rows;
}

bool TListFileOperator::SelectionHasDirectory() const {
    for (const int row : SelectedRows()) {
        if (List().Item(row).IsDirectory)
            return true;
    }
    return false;
}

void TListFileOperator::SelectOnly(int row) {
    if (row < 0 || row >= List().Count())
        return;
    const QModelIndex index = FView.model()->index(row, 0);
    FView.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    FView.scrollTo(index);
}

bool TListFileOperator::CreateFile(const QString& name) {
    return Create(name, false);
}

bool TListFileOperator::CreateDirectory(const QString& name) {
    return Create(name, true);
}

bool TListFileOperator::Create(const QString& name, bool directory) {
    TDirView& list = List();
    if (!FView.DirView() || list.IsVirtualFolderList() || list.IsRecycleBinView() ||
        !isValidWindowsName(name)) {
        setLastError(ERROR_INVALID_NAME);
        return false;
    }
    const std::optional<QByteArray> dir = toHostPath(list.Path());
    if (!dir) {
        setLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    const QByteArray host = *dir + (dir->endsWith('/') ? "" : "/") + windowsNameToHost(name);
    int error;
    {
        WatchHold hold(list);
        // Both refuse a name that is taken, whatever stands there: nothing is truncated or
        // taken over.
        error = directory ? fsops::makeDirectory(host) : fsops::writeNewFile(host, {}, 0666);
        if (error == 0)
            SelectOnly(list.AddEntry(name));
    }
    setLastError(error == EEXIST ? quint32(ERROR_ALREADY_EXISTS) : setLastErrorFromErrno(error));
    return error == 0;
}

bool TListFileOperator::DeleteSelection(bool allowUndo) {
    TDirView& list = List();
    const QList<int> rows = SelectedRows();
    if (list.IsVirtualFolderList() || list.Path().isEmpty() || rows.isEmpty()) {
        messageBeep(MessageError);
        return false;
    }
    WaitCursor wait;
    const int focused = list.FocusedIndex();
    QStringList names;
    for (const int row : rows)
        names.append(list.Item(row).Name);
    const bool suspend = rows.size() >= kSuspendFrom;
    if (suspend)
        list.SuspendUpdates();
    bool done;
    {
        WatchHold hold(list);
        if (list.IsRecycleBinView()) {
            done = PurgeFromRecycleBin(rows);
        } else {
            TFileOperator& engine = *FView.FileOperator();
            TFileOperationFlags flags = foNoConfirmMkDir;
            if (!FConfirmDelete)
                flags |= foNoConfirmation;
            if (allowUndo) {
                flags |= foAllowUndo;
                if (FWantNukeWarning)
                    flags |= foWantNukeWarning;
            }
            engine.Operation = foDelete;
            engine.Flags = flags;
            engine.OperandFrom.clear();
            engine.OperandIdentity.clear();
            // Each entry as it is now: whatever stands at a name by the time the engine
            // gets there is left alone unless it is this very entry.
            for (const QString& name : std::as_const(names)) {
                const QString path = FullPath(name);
                const std::optional<FileIdentity> identity = identityOf(path);
                if (!identity)
                    continue; // gone already: it only leaves the list
                engine.OperandFrom.append(path);
                engine.OperandIdentity.append(*identity);
            }
            done = engine.OperandFrom.isEmpty() ||
                   (engine.Execute() && !engine.AnyOperationsAborted());
            engine.Flags = foAllowUndo | foNoConfirmMkDir;
        }
        list.RemoveGoneEntries(names);
    }
    if (suspend)
        list.ResumeUpdates();
    if (list.Count() > 0) {
        // The item that took the deleted one's place is focused and selected, so the next
        // Del goes on from there.
        SelectOnly(qBound(0, focused, list.Count() - 1));
    }
    return done;
}

// Items of a recycle-bin view go for good, each with its description, and only while both
// are still what the bin listed.
bool TListFileOperator::PurgeFromRecycleBin(const QList<int>& rows) {
    TDirView& list = List();
    if (FConfirmDelete) {
        TFileQuestion question;
        question.kind = TFileQuestionKind::ConfirmDelete;
        question.operation = foDelete;
        question.count = int(rows.size());
        const TFileRec& first = list.Item(rows.first());
        question.path = first.Shell ? first.Shell->ParsingName : first.Name;
        question.isFolder = first.IsDirectory;
        const TFileAnswer answer = FView.FileOperator()->Ask(question);
        if (answer != TFileAnswer::Yes && answer != TFileAnswer::YesToAll)
            return false;
    }
    bool all = true;
    for (const int row : rows) {
        const TFileRec& rec = list.Item(row);
        const std::optional<QByteArray> host =
            rec.Shell ? toHostPath(rec.Shell->ParsingName) : std::nullopt;
        const qsizetype cut = host ? host->lastIndexOf("/files/") : -1;
        if (cut <= 0) {
            all = false;
            continue;
        }
        const QByteArray trashDir = host->left(cut);
        const QByteArray name = host->mid(cut + 7);
        bool purged = false;
        for (const TRecycledItem& item : TRecycleBin::list(trashDir)) {
            if (item.name == name) {
                purged = TRecycleBin::purge(item) == 0;
                break;
            }
        }
        all = all && purged;
    }
    return all;
}

int TListFileOperator::Duplicate(bool* ok) {
    TDirView& list = List();
    const QList<int> rows = SelectedRows();
    *ok = false;
    if (list.IsVirtualFolderList() || list.IsRecycleBinView() || rows.isEmpty()) {
        messageBeep(MessageError);
        return -1;
    }
    WaitCursor wait;
    TFileOperator& engine = *FView.FileOperator();
    engine.Operation = foCopy;
    engine.Flags = foAllowUndo | foNoConfirmMkDir | foRenameOnCollision;
    engine.OperandFrom.clear();
    engine.OperandIdentity.clear();
    for (const int row : rows) {
        const QString path = FullPath(list.Item(row).Name);
        if (const std::optional<FileIdentity> identity = identityOf(path)) {
            engine.OperandFrom.append(path);
            engine.OperandIdentity.append(*identity);
        }
    }
    engine.OperandTo = {list.Path()};
    {
        WatchHold hold(list);
        *ok = !engine.OperandFrom.isEmpty() && engine.Execute();
        engine.Flags = foAllowUndo | foNoConfirmMkDir;
        int added = 0;
        for (const QString& path : engine.Result().created) {
            if (list.AddEntry(path.mid(path.lastIndexOf(u'\\') + 1)) >= 0)
                ++added;
        }
        SelectCreated();
        return rows.size() == 1 && added == 1 ? list.FocusedIndex() : -1;
    }
}

void TListFileOperator::SelectCreated() {
    TDirView& list = List();
    QItemSelection selection;
    int last = -1;
    for (const QString& path : FView.FileOperator()->Result().created) {
        const int row = list.IndexOf(path.mid(path.lastIndexOf(u'\\') + 1));
        if (row < 0)
            continue;
        selection.select(FView.model()->index(row, 0),
                         FView.model()->index(row, FView.model()->columnCount() - 1));
        last = row;
    }
    if (last < 0)
        return;
    FView.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    FView.selectionModel()->setCurrentIndex(FView.model()->index(last, 0),
                                            QItemSelectionModel::NoUpdate);
    FView.scrollTo(FView.model()->index(last, 0));
}

bool TListFileOperator::PasteFiles(const QList<QByteArray>& hostPaths, bool move) {
    TDirView& list = List();
    if (list.IsVirtualFolderList() || list.IsRecycleBinView() || !list.PathValid() ||
        hostPaths.isEmpty()) {
        messageBeep(MessageError);
        return false;
    }
    WaitCursor wait;
    TFileOperator& engine = *FView.FileOperator();
    const std::optional<FileIdentity> here =
        toHostPath(list.Path()) ? fileIdentity(*toHostPath(list.Path())) : std::nullopt;
    bool sameFolder = false;
    engine.OperandFrom.clear();
    engine.OperandIdentity.clear();
    for (const QByteArray& host : hostPaths) {
        const QString path = toWindowsPath(host);
        const std::optional<FileIdentity> identity = fileIdentity(host, false);
        if (path.isEmpty() || !identity)
            continue;
        const QByteArray parent = host.left(qMax(1, int(host.lastIndexOf('/'))));
        sameFolder = sameFolder || (here && fileIdentity(parent) == here);
        engine.OperandFrom.append(path);
        engine.OperandIdentity.append(*identity);
    }
    if (engine.OperandFrom.isEmpty()) {
        messageBeep(MessageError);
        return false;
    }
    engine.Operation = move ? foMove : foCopy;
    TFileOperationFlags flags = foAllowUndo | foNoConfirmMkDir;
    // Copies into their own folder are duplicates, never copies onto themselves.
    if (!move && sameFolder)
        flags |= foRenameOnCollision;
    if (!FConfirmOverwrite)
        flags |= foNoConfirmation;
    engine.Flags = flags;
    engine.OperandTo = {list.Path()};
    bool done;
    {
        WatchHold hold(list);
        done = engine.Execute();
        engine.Flags = foAllowUndo | foNoConfirmMkDir;
        for (const QString& path : engine.Result().created)
            list.AddEntry(path.mid(path.lastIndexOf(u'\\') + 1));
        SelectCreated();
    }
    return done;
}

bool TListFileOperator::UndoCopyMove() {
    TFileOperator& engine = *FView.FileOperator();
    if (!engine.CanUndo())
        return false;
    WaitCursor wait;
    bool done;
    {
        WatchHold hold(List());
        done = engine.UndoExecute();
    }
    List().Reload();
    return done;
}
