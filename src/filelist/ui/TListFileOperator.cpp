/*
 * Carries out a list's file actions (create, delete, duplicate, paste, drop, undo) through the
 * view's shared TFileOperator engine, then adds or removes the list's entries and sets its
 * selection itself. Each action fills the engine's Operation, Flags and operand lists and then
 * executes it. The delete path and ExecuteShowingCreated put Flags back to foAllowUndo |
 * foNoConfirmMkDir afterwards. A WatchHold pauses the list's change monitor for the span in which
 * the list is changed, so the list does not also react to its own changes. Operands usually carry
 * the identity each item had beforehand, so the engine acts only on entries that are still the
 * same.
 */
#include "filelist/ui/TListFileOperator.h"

#include "filelist/TDirView.h"
#include "filelist/TEntryRecords.h"
#include "filelist/ui/TOxListView.h"
#include "fileops/Shortcuts.h"
#include "fileops/TFileOperator.h"
#include "fileops/TRecycleBin.h"
#include "platform/DriveMap.h"
#include "platform/FileAttributes.h"
#include "platform/FileSystemOps.h"
#include "platform/FindFile.h"
#include "platform/NameMapping.h"
#include "platform/Win32Error.h"
#include "platform/WinPath.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <memory>

using namespace platform;

// Holds the list's change monitor while the list changes its folder itself; the monitor
// starts again afterwards (reports from before the stop are never delivered).
class TListFileOperator::WatchHold {
public:
    // The former state is remembered, so a nested hold finds the monitor off and leaves it off,
    // and only the outermost hold switches it back on. Copying is deleted because two copies would
    // both restore the monitor.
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

// Many items leave the list in one go rather than one repaint each.
constexpr int kSuspendFrom = 10;

// Empty when the path has no host form or its identity cannot be read; callers treat that as an
// item that is already gone.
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

// "C:\" and "a" give "C:\a"; "C:\D" and "a" give "C:\D\a".
QString TListFileOperator::FullPath(const QString& name) const {
    const QString dir = List().Path();
    return dir.endsWith(u'\\') ? dir + name : dir + u'\\' + name;
}

// The ".." entry is left out, so no action below ever deletes, duplicates or counts it.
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

// A row out of range, such as -1, is ignored. Otherwise the whole row becomes the only selection
// and the current one, and it is scrolled into view.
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
    // The host folder and the converted name are joined with '/', which is added only when the
    // folder does not already end in one.
    const QByteArray host = *dir + (dir->endsWith('/') ? "" : "/") + windowsNameToHost(name);
    int error;
    {
        WatchHold hold(list);
        // Both refuse a name that is taken, whatever stands there: nothing is truncated or
        // taken over.
        error = directory ? fsops::makeDirectory(host) : fsops::writeNewFile(host, {}, 0666);
        // The entry is added and selected while the monitor is still paused, so the list has the
        // new item before monitoring resumes.
        if (error == 0)
            SelectOnly(list.AddEntry(name));
    }
    // EEXIST is reported as ERROR_ALREADY_EXISTS; other errno values go through the generic
    // mapping.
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
    platform::WaitCursor wait;
    const int focused = list.FocusedIndex();
    // Names are collected before anything changes, because rows shift as entries leave the list.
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
            // With no operands left, every selected item had already vanished, and that counts as
            // done.
            done = engine.OperandFrom.isEmpty() ||
                   (engine.Execute() && !engine.AnyOperationsAborted());
            // Confirmation and nuke flags set for this delete do not carry over to the engine's
            // next use.
            engine.Flags = foAllowUndo | foNoConfirmMkDir;
        }
        // All the names are handed over whether or not the engine succeeded.
        list.RemoveGoneEntries(names);
    }
    if (suspend)
        list.ResumeUpdates();
    // For example, with 5 items, the focus on row 4 and rows 3 and 4 deleted, 3 rows remain and
    // qBound picks row 2, the new last item.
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
    // One question covers the whole purge: it names the first selected item and gives the count of
    // all of them.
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
        // The bin's folder and the item's name are split at the last "/files/": "X/files/a.txt"
        // gives the folder "X" and the name "a.txt", 7 characters past the cut. A path without
        // that part, or one that starts with it, counts as a failure.
        const qsizetype cut = host ? host->lastIndexOf("/files/") : -1;
        if (cut <= 0) {
            all = false;
            continue;
        }
        const QByteArray trashDir = host->left(cut);
        const QByteArray name = host->mid(cut + 7);
        bool purged = false;
        // The bin is listed again and the item is matched by name, so an item no longer listed is
        // not purged.
        for (const TRecycledItem& item : TRecycleBin::list(trashDir)) {
            if (item.name == name) {
                purged = TRecycleBin::purge(item) == 0;
                break;
            }
        }
        // A failed item does not stop the others from being purged; it only makes the result
        // false.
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
    platform::WaitCursor wait;
    TFileOperator& engine = *FView.FileOperator();
    engine.Operation = foCopy;
    // With foRenameOnCollision, a copy into its own folder gets a new name instead of meeting its
    // source.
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
    if (engine.OperandFrom.isEmpty())
        return -1;
    WatchHold hold(list);
    const int added = ExecuteShowingCreated(true, ok);
    // Returns a row only when exactly one item was duplicated and exactly one entry was added.
    // That row is the list's focused index, read after SelectCreated has moved the current row to
    // the created item; otherwise it returns -1.
    return rows.size() == 1 && added == 1 ? list.FocusedIndex() : -1;
}

int TListFileOperator::ExecuteShowingCreated(bool intoList, bool* done) {
    TDirView& list = List();
    TFileOperator& engine = *FView.FileOperator();
    std::unique_ptr<TBackgroundRecordMaker> records;
    // A record maker is built only when the created items are to be shown and the list can give a
    // load request. It reads records beside the engine's run, so they are ready as soon as the run
    // ends.
    if (std::optional<TLoadRequest> request = intoList ? list.EntryRequest() : std::nullopt) {
        records = std::make_unique<TBackgroundRecordMaker>(std::move(*request));
        // Only items made directly in the maker's folder are read; items made inside a copied
        // folder are not.
        engine.OnTopItemMade = [maker = records.get()](const TPlace& made) {
            if (made.hostParent() == maker->HostDir())
                maker->Add(made.hostName(), made.winName());
        };
        // The last records are made while the progress display is still up.
        engine.OnRunEnding = [maker = records.get()] { maker->WaitIdle(); };
    }
    *done = engine.Execute();
    // The callbacks hold a raw pointer to the maker, which is destroyed when this method returns,
    // so they are cleared before the engine runs again.
    engine.OnTopItemMade = {};
    engine.OnRunEnding = {};
    engine.Flags = foAllowUndo | foNoConfirmMkDir;
    if (!intoList)
        return 0;
    std::vector<TFileRec> made = records ? records->Take() : std::vector<TFileRec>{};
    // Whatever the reader beside the run did not get is read now.
    QSet<QString> have;
    for (const TFileRec& rec : made)
        have.insert(rec.Name);
    QStringList rest;
    // If the engine created a, b and c and the maker read only a and b, c is read now by name
    // through AddEntries.
    for (const QString& name : CreatedNames()) {
        if (!have.contains(name))
            rest.append(name);
    }
    const int added = list.AddRecords(std::move(made)) + list.AddEntries(rest);
    SelectCreated();
    return added;
}

// The names of the engine's created items in the list's folder.
QStringList TListFileOperator::CreatedNames() const {
    QStringList names;
    // The name is the text after the last backslash: "C:\D\x.txt" gives "x.txt".
    for (const QString& path : FView.FileOperator()->Result().created)
        names.append(path.mid(path.lastIndexOf(u'\\') + 1));
    return names;
}

void TListFileOperator::SelectCreated() {
    TDirView& list = List();
    QList<int> rows = list.IndexesOf(CreatedNames());
    // The focus goes to the row of the last created name as the engine listed it. If that name is
    // not in the list (-1), it goes to the highest row found.
    const int last = rows.isEmpty() ? -1 : rows.constLast();
    rows.removeAll(-1);
    if (rows.isEmpty())
        return;
    // Neighbouring rows go in as one range: a selection of 20,000 single rows is slow to make
    // and to read.
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    const int lastColumn = FView.model()->columnCount() - 1;
    for (qsizetype first = 0; first < rows.size();) {
        qsizetype end = first + 1;
        // Rows are merged while each is at most one past the previous one, which also merges
        // repeated rows. The sorted rows 3, 4, 5, 9 give the ranges 3–5 and 9–9, each spanning
        // every column.
        while (end < rows.size() && rows.at(end) <= rows.at(end - 1) + 1)
            ++end;
        selection.select(FView.model()->index(rows.at(first), 0),
                         FView.model()->index(rows.at(end - 1), lastColumn));
        first = end;
    }
    const int focus = last >= 0 ? last : rows.constLast();
    FView.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current row without changing the selection just made.
    FView.selectionModel()->setCurrentIndex(FView.model()->index(focus, 0),
                                            QItemSelectionModel::NoUpdate);
    FView.scrollTo(FView.model()->index(focus, 0));
}

bool TListFileOperator::PasteFiles(const QList<QByteArray>& hostPaths, bool move) {
    TDirView& list = List();
    if (list.IsVirtualFolderList() || list.IsRecycleBinView() || !list.PathValid() ||
        hostPaths.isEmpty()) {
        messageBeep(MessageError);
        return false;
    }
    platform::WaitCursor wait;
    TFileOperator& engine = *FView.FileOperator();
    // The list folder is compared by identity, not by path, so the same folder reached under
    // another path still counts as this folder.
    const std::optional<FileIdentity> here =
        toHostPath(list.Path()) ? fileIdentity(*toHostPath(list.Path())) : std::nullopt;
    bool sameFolder = false;
    QByteArray lastParent;
    engine.OperandFrom.clear();
    engine.OperandIdentity.clear();
    engine.OperandHostFrom.clear();
    // The files are taken by the host paths the clipboard names; the engine notes what each
    // one is when it counts them and leaves one that is another entry by its turn.
    for (const QByteArray& host : hostPaths) {
        const QString path = toWindowsPath(host);
        if (path.isEmpty())
            continue;
        // Files from one folder come together: its identity is looked at once.
        const QByteArray parent = host.left(qMax(1, int(host.lastIndexOf('/'))));
        // Once true, sameFolder stays true: a single source from this folder is enough to make the
        // copy rename on collision.
        if (parent != lastParent)
            sameFolder = sameFolder || (here && fileIdentity(parent) == here);
        lastParent = parent;
        engine.OperandFrom.append(path);
        engine.OperandHostFrom.append(host);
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
    WatchHold hold(list);
    ExecuteShowingCreated(true, &done);
    return done;
}

namespace {

QString parentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'\\');
    return slash <= 2 ? path.left(3) : path.left(slash);
}

QString nameOf(const QString& path) {
    return path.mid(path.lastIndexOf(u'\\') + 1);
}

// The name of the shortcut to a dropped item: its name with the extension replaced by
// ".lnk"; for a drive root the drive's label and letter. Characters a created name may not
// hold become "_".
QString linkNameFor(const QString& windowsPath, const QByteArray& host) {
    // A path with no Windows form takes its name from the last part of the host path instead.
    QString name = windowsPath.isEmpty() ? QFile::decodeName(host.mid(host.lastIndexOf('/') + 1))
                                         : nameOf(windowsPath);
    // A drive root such as "D:\" has an empty name. Its name comes from the drive's display name,
    // cut before its last " (": a display name "Data (D:)" would give "Data (D).lnk".
    if (name.isEmpty() && windowsPath.size() >= 2) {
        const QChar drive = windowsPath.at(0).toUpper();
        QString label = DriveMap::instance().displayName(drive);
        label = ShortcutNameFrom(label.left(label.lastIndexOf(QStringLiteral(" ("))));
        return (label.isEmpty() ? QStringLiteral("Laufwerk") : label) +
               QStringLiteral(" (%1).lnk").arg(drive);
    }
    // The dot must come after the first character, so ".profile" keeps its whole name while
    // "report.txt" becomes "report".
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0)
        name.truncate(dot);
    for (QChar& c : name) {
        const char16_t code = c.unicode();
        if ((code >= 0xF000 && code <= 0xF0FF) || (code >= 0xDC80 && code <= 0xDCFF))
            c = u'_';
    }
    name = ShortcutNameFrom(name);
    return (name.isEmpty() ? QStringLiteral("Verknüpfung") : name) + QStringLiteral(".lnk");
}

} // namespace

TListFileOperator::DropResult TListFileOperator::DropFiles(const TDropRequest& request) {
    TDirView& list = List();
    if (request.HostPaths.isEmpty() || request.Effect == Qt::IgnoreAction)
        return DropResult::NothingDone;
    // A target that is missing may also mean the list is out of date, so it is reloaded before the
    // error is shown.
    if (!request.IntoRecycleBin && !windowsPathIsDirectory(request.Target)) {
        list.Reload();
        messageBeep(MessageError);
        showMessageBox(QStringLiteral("Ausgewählter Pfad nicht vorhanden:") + u'\n' +
                           request.Target,
                       MessageError, 0, ButtonOK, &FView);
        return DropResult::NothingDone;
    }
    if (request.Effect == Qt::LinkAction)
        return DropLinks(request);
    platform::WaitCursor wait;
    TFileOperator& engine = *FView.FileOperator();
    engine.OperandFrom.clear();
    engine.OperandIdentity.clear();
    // The request's identities are used only when there is one per host path. A missing or
    // all-default identity is read from the disk now; if that fails, it stays default.
    bool identified = request.Identities.size() == request.HostPaths.size();
    QList<FileIdentity> identities;
    for (qsizetype i = 0; i < request.HostPaths.size(); ++i) {
        const QString path = toWindowsPath(request.HostPaths.at(i));
        if (path.isEmpty())
            continue; // outside every drive
        engine.OperandFrom.append(path);
        FileIdentity identity = identified ? request.Identities.at(i) : FileIdentity{};
        if (identity == FileIdentity{})
            identity = fileIdentity(request.HostPaths.at(i), false).value_or(FileIdentity{});
        // Identities are appended together with the operands, so skipped paths do not break the
        // pairing of the two lists.
        identities.append(identity);
    }
    if (engine.OperandFrom.isEmpty())
        return DropResult::NothingDone;
    // The check may refuse the whole drop, and it receives the identities by pointer.
    if (!request.IntoRecycleBin && FSourceCheck && !FSourceCheck(engine.OperandFrom, &identities))
        return DropResult::NothingDone;
    const QStringList sources = engine.OperandFrom;
    engine.OperandIdentity = identities;
    TFileOperationFlags flags = foAllowUndo | foNoConfirmMkDir;
    if (request.IntoRecycleBin) {
        engine.Operation = foDelete;
        // The nuke warning is asked for only when the delete is not already confirmed.
        if (!FConfirmDelete) {
            flags |= foNoConfirmation;
            if (FWantNukeWarning)
                flags |= foWantNukeWarning;
        }
        engine.OperandTo.clear();
    } else {
        engine.Operation = request.Effect == Qt::MoveAction ? foMove : foCopy;
        if (request.Duplicate)
            flags |= foRenameOnCollision;
        if (!FConfirmOverwrite)
            flags |= foNoConfirmation;
        engine.OperandTo = {request.Target};
    }
    engine.Flags = flags;
    const TFileOperation operation = engine.Operation;
    // A copy from a CD-ROM changes the copies' attributes after the run: their records are
    // read after that.
    const bool fromCdrom = operation == foCopy && FCdromAttr && IsFromCdrom(sources);
    // Created items are read into the list during the run only when the drop goes into the list's
    // own folder and no attributes will change afterwards.
    const bool intoList = !request.IntoRecycleBin && !fromCdrom &&
                          request.Target.compare(list.Path(), Qt::CaseInsensitive) == 0;
    bool done;
    {
        WatchHold hold(list);
        ExecuteShowingCreated(intoList, &done);
        if (fromCdrom)
            ClearCdromReadOnly();
        // An empty target stops TakeDropped from adding entries, either because the run already
        // showed them or because a delete made none. Moves and deletes still remove the sources
        // that stood in this folder.
        TakeDropped(request.IntoRecycleBin || intoList ? QString() : request.Target, sources,
                    operation != foCopy);
    }
    return done ? DropResult::Done : DropResult::Failed;
}

TListFileOperator::DropResult TListFileOperator::DropLinks(const TDropRequest& request) {
    TDirView& list = List();
    // A trailing backslash is added unless there is one already, so a root such as "C:\" does not
    // get a second one.
    const QString folder = request.Target.endsWith(u'\\') ? request.Target : request.Target + u'\\';
    QStringList made;
    DropResult result = DropResult::NothingDone;
    {
        WatchHold hold(list);
        for (const QByteArray& host : request.HostPaths) {
            const QString path = toWindowsPath(host);
            const QString link = folder + linkNameFor(path, host);
            if (CreateShortcutToHost(host, link) != 0) {
                messageBeep(MessageError);
                showMessageBox(QStringLiteral("Fehler bei Erstellung der Verküpfung für") + u'\n' +
                                   (path.isEmpty() ? QFile::decodeName(host) : path),
                               MessageError, 450, ButtonOK | ButtonHelp, &FView);
                // The first failure ends the loop. The result is NothingDone if no link exists
                // yet, otherwise Failed, and the links already made stay.
                result = made.isEmpty() ? DropResult::NothingDone : DropResult::Failed;
                break;
            }
            made.append(link);
            result = DropResult::Done;
        }
        // The folder of the first link decides whether the list gets entries. With no link made,
        // value(0) is empty, parentOf gives an empty string, and nothing is added while the list
        // has a path.
        if (parentOf(made.value(0)).compare(list.Path(), Qt::CaseInsensitive) == 0) {
            QStringList names;
            for (const QString& link : std::as_const(made))
                names.append(nameOf(link));
            list.AddEntries(names);
        }
    }
    return result;
}

// Only what this run created, found by the engine's record: a read-only file that stood in
// the target before keeps its attribute.
bool TListFileOperator::IsFromCdrom(const QStringList& sources) {
    // Only the first source's drive letter is looked at.
    return !sources.isEmpty() &&
           DriveMap::instance().driveType(sources.first().at(0).toUpper()) == DriveCdRom;
}

void TListFileOperator::ClearCdromReadOnly() {
    for (const QString& created : FView.FileOperator()->Result().created) {
        if (const std::optional<QByteArray> host = toHostPath(created))
            clearReadOnlyTree(*host);
    }
}

// The target is compared with the list's folder to decide whether created items are added and
// selected. left is true for a move or a delete; then each source whose parent is the list's
// folder leaves the list by name.
void TListFileOperator::TakeDropped(const QString& target, const QStringList& sources, bool left) {
    TDirView& list = List();
    const QString here = list.Path();
    if (!target.isEmpty() && target.compare(here, Qt::CaseInsensitive) == 0) {
        list.AddEntries(CreatedNames());
        SelectCreated();
    }
    if (!left)
        return;
    QStringList gone;
    // A move of "C:\A\x" from a list showing "C:\A" removes the entry "x".
    for (const QString& path : sources) {
        if (parentOf(path).compare(here, Qt::CaseInsensitive) == 0)
            gone.append(nameOf(path));
    }
    if (!gone.isEmpty())
        list.RemoveGoneEntries(gone);
}

bool TListFileOperator::UndoCopyMove() {
    TFileOperator& engine = *FView.FileOperator();
    // Nothing is touched when the engine has no undo step.
    if (!engine.CanUndo())
        return false;
    platform::WaitCursor wait;
    bool done;
    {
        WatchHold hold(List());
        done = engine.UndoExecute();
    }
    // The undo may change items in any folder, so the list is reloaded in full instead of having
    // entries added or removed.
    List().Reload();
    return done;
}
