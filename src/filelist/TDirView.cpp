/*
 * Holds the items of one directory view and the machinery that fills and refreshes them. Loads run
 * through a TDirLoader whose batches, size hints and completion are tagged with FGeneration, so
 * callbacks from a loader that was cancelled or replaced are dropped; such loaders wait in
 * FStopped until their own completion reaps them. When a load finishes, the list sorts (or takes
 * the loader's order), restores focus, selection and icons after a Reload, then starts the change
 * watch and the scanners. FChangeTimer merges watch reports into one Update. A recycle-bin view
 * reads the drive's trash folders instead of a directory.
 */
#include "filelist/TDirView.h"

#include "filelist/TDirLoader.h"
#include "filelist/TDirTreeLink.h"
#include "filelist/TDirUpdater.h"
#include "filelist/TDirWatch.h"
#include "filelist/TSubDirScanner.h"
#include "filelist/TVirtualNode.h"
#include "platform/DriveMap.h"
#include "platform/ENorvaneError.h"
#include "platform/FileAttributes.h"
#include "platform/FindFile.h"
#include "platform/HostPathSnapshot.h"
#include "platform/Locale.h"
#include "platform/NameMapping.h"
#include "platform/StockIconIndex.h"
#include "platform/TrashFolders.h"
#include "platform/Win32Error.h"
#include "platform/WinPath.h"
#include "tree/TDriveInfo.h"

#include <QMetaMethod>
#include <QTimer>

using namespace platform;

namespace {

// "C:\" -> "C:", "C:\DIR\" -> "C:\DIR"; one backslash only.
QString withoutTrailingBackslash(const QString& path) {
    return path.endsWith(u'\\') ? path.chopped(1) : path;
}

bool isBareDrive(const QString& path) {
    // The stored form of a drive root, e.g. "C:"; Path() adds the backslash back.
    return path.size() == 2 && path.at(1) == u':';
}

QChar driveLetterOf(const QString& path) {
    return path.size() >= 2 && path.at(1) == u':' ? path.at(0).toUpper() : QChar();
}

// The path is "X:\RECYCLED" or below it, in any letter case.
bool isRecycleBinPath(const QString& path) {
    // E.g. "D:\Recycled" and "d:\recycled\x" match; "D:\RECYCLEDX" does not, because the character
    // after the prefix must be a backslash.
    return path.mid(1, 10).toUpper() == QLatin1String(":\\RECYCLED") &&
           (path.size() == 11 || path.at(11) == u'\\');
}

qint32 driveTypeOf(const QString& path, bool hasTree) {
    // A path with no drive letter counts as remote when it starts with a backslash (a UNC path)
    // and as unknown otherwise. Without a tree link, the drive status is read here before its type
    // is taken; without TDriveInfo, DriveMap decides.
    const QChar letter = driveLetterOf(path);
    if (letter.isNull())
        return path.startsWith(u'\\') ? dtRemote : dtUnknown;
    if (TDriveInfo::Exists()) {
        if (!hasTree)
            TDriveInfo::Instance().ReadDriveStatus(letter, dsSize);
        return TDriveInfo::Instance().Data(letter).DriveType;
    }
    return DriveMap::instance().driveType(letter);
}

// The Win32 code for a path whose drive gives no host directory.
quint32 unreachableCode(const QString& path) {
    const QChar letter = driveLetterOf(path);
    // A letter the map knows but that gives no host directory reports "not ready"; an unknown
    // letter or a path with no letter reports "path not found".
    if (!letter.isNull() && DriveMap::instance().entry(letter))
        return ERROR_NOT_READY;
    return ERROR_PATH_NOT_FOUND;
}

// The hidden system folder "RECYCLED" that stands for the drive's trash in its root, dated
// by its newest trash folder; nothing when the drive has no trash.
std::optional<FindRecord> RecycleBinEntry(QChar letter) {
    const QList<QByteArray> folders = trashFoldersOfDrive(letter);
    if (folders.isEmpty())
        return std::nullopt;
    FindRecord entry;
    entry.name = QStringLiteral("RECYCLED");
    entry.attributes = FileAttributeDirectory | FileAttributeHidden | FileAttributeSystem;
    for (const QByteArray& folder : folders) {
        FindRecord facts;
        // Folders whose stat fails are skipped; when all of them fail, lastWriteTime stays at its
        // default.
        if (statFindRecord(folder, facts) == 0)
            entry.lastWriteTime = qMax(entry.lastWriteTime, facts.lastWriteTime);
    }
    return entry;
}

// The names of the trash folders in the drive's root (".Trash-1000", ".Trash"): RECYCLED
// stands for them.
QStringList TrashFolderNames(QChar letter, const QByteArray& hostRoot) {
    QByteArray root = hostRoot;
    if (!root.endsWith('/'))
        root += '/';
    QStringList names;
    for (const QByteArray& folder : trashFoldersOfDrive(letter)) {
        // Only folders below this root count, and only their first path part after it: with root
        // "/r/" and folder "/r/.Trash/files", the name is ".Trash".
        if (!folder.startsWith(root))
            continue;
        const QByteArray inRoot = folder.mid(root.size());
        const qsizetype slash = inRoot.indexOf('/');
        names.append(hostNameToWindows(slash < 0 ? inRoot : inRoot.left(slash)));
    }
    return names;
}

// The extensions of files that carry their own icon; a reload keeps their resolved icons.
bool hasOwnIcon(const QString& ext) {
    // Matches upper-case extensions only, as Ext is compared elsewhere ("EXE", "COM").
    static const QSet<QString> own = {"EXE", "LNK", "ICO", "ANI", "PIF",
                                      "JOB", "CUR", "CPL", "MSG"};
    return own.contains(ext);
}

} // namespace

TDirView::TDirView(QObject* parent)
    : QObject(parent), FTexts(TListTexts::For(listLanguage())), FLocale(formatLocale()),
      FDateFormat(ListDateTimeFormat(FDateTimeDisplay, FLocale)),
      FCollator(MakeListCollator(FLocale)), FTypes(FTexts.TypeNameFallback) {
    connect(&FChangeTimer, &QTimer::timeout, this, &TDirView::ChangeTimerFired);
}

TDirView::~TDirView() {
    StopScanners();
    StopWatch();
}

// ---- Path and loading ----

QString TDirView::Path() const {
    // "C:" becomes "C:\"; "C:\DIR" and "" are returned as stored.
    return isBareDrive(FPath) ? FPath + u'\\' : FPath;
}

void TDirView::SetPath(const QString& path) {
    const QString stored = withoutTrailingBackslash(path);
    // Setting the same path again neither reloads nor changes FPreviousPath.
    if (stored == FPath)
        return;
    FPreviousPath = Path();
    Load(stored);
}

void TDirView::Load(const QString& path) {
    const QString stored = withoutTrailingBackslash(path);
    // State saved by Reload survives only a load of the same path; Reload installs it after this
    // call returns.
    if (stored != FPath)
        FRestore.reset();
    FPath = stored;
    FVirtualNode.reset();
    // While suspended, the request only waits. During a load the new path is stored and the
    // running load restarts, so the last path of a burst wins.
    if (!FUpdatesEnabled || FLoading) {
        FUpdatePending = true;
        if (FLoading)
            ScheduleRestart();
        return;
    }
    StartLoad();
}

// What Reload and Update do when the list cannot take them as such. During a load the
// load starts again: it may have read the directory before the change that asks (and a new
// mask or filter reaches it this way). While suspended the request waits; a virtual folder
// lists its node again; a list whose path is not valid loads plainly. True when the request
// was served so.
bool TDirView::ServedWithoutReading() {
    if (FLoading)
        Load(FPath);
    else if (!FUpdatesEnabled)
        FUpdatePending = true;
    else if (FVirtualNode)
        LoadVirtualNode(FVirtualNode);
    else if (!FPathValid)
        Load(FPath);
    else
        return false;
    return true;
}

void TDirView::Reload(bool keepIcons) {
    if (ServedWithoutReading())
        return;
    // The state is taken before Load clears the items and installed after it, so RestoreState
    // applies it once the load finishes.
    TRestoreState state;
    for (const TFileRec& rec : FItems) {
        if (rec.Focused)
            state.Focused = rec.Name;
        if (rec.Selected)
            state.Selected.insert(rec.Name);
        // Only resolved icons of files that carry their own icon are kept; a pending icon is
        // resolved again anyway.
        if (keepIcons && !rec.IconPending && !rec.IsDirectory && hasOwnIcon(rec.Ext))
            state.Icons.insert(rec.Name, rec.IconIndex);
    }
    Load(FPath);
    FRestore = std::move(state);
}

void TDirView::SetPathNoLoad(const QString& path) {
    // Empties the list without reading it. FPathValid false keeps the watch off, and StopWork has
    // cleared FRestartScheduled, so a queued Restart does nothing.
    StopWork();
    FRestore.reset();
    FVirtualNode.reset();
    FPath = withoutTrailingBackslash(path);
    FPathValid = false;
    emit OnStartLoading();
    ClearItems();
    emit OnDirUpdated();
    emit OnLoaded();
}

// Stops the running load and update and the change timer; what they still send is dropped
// by generation, and a scheduled restart does not run.
void TDirView::StopWork() {
    StopWatch();
    FChangeTimer.stop();
    if (FLoader) {
        FLoader->Cancel();
        // Cancel does not destroy the loader. It is parked with its generation until its LoadDone
        // comes in under that generation and ReapLoader erases it.
        FStopped.emplace_back(FGeneration, std::move(FLoader));
    }
    // Both counters move on, so late batches, size hints and update results carry an old number
    // and are ignored.
    ++FGeneration;
    FUpdater.reset();
    ++FUpdateGeneration;
    FUpdateAgain = false;
    FRestartScheduled = false;
    FLoading = false;
    FAbort = false;
    FUpdatePending = false;
}

bool TDirView::WorkersRunning() const {
    return FLoader || FUpdater || !FStopped.empty();
}

void TDirView::LoadVirtualNode(std::shared_ptr<const TVirtualNode> node) {
    if (!node)
        throw EInternalError(QStringLiteral("Interner Fehler 001 in \"LoadVirtualNode\""));
    StopWork();
    FRestore.reset();
    FVirtualNode.reset();
    FPath = node->TreePath();
    FPathValid = false;
    FIsRecycleBinView = false;
    // Renaming is allowed for real folders and for virtual folders that are also file-system
    // folders.
    FRenamingAllowed = !node->IsVirtual() || node->IsFileSystemFolder();
    FLoading = true;
    emit OnStartLoading();
    ClearItems();
    FLoadTime = QDateTime::currentDateTimeUtc();
    std::vector<TFileRec> batch;
    if (const std::optional<QList<TShellChild>> children = node->Children()) {
        // FVirtualNode is set only when the node yields children; otherwise the list ends up empty
        // with no virtual node, so later reloads go through Load.
        FVirtualNode = std::move(node);
        for (const TShellChild& child : *children) {
            // Drive paths are left out; network paths such as \\SERVER\SHARE stay.
            if (!(child.FileSystem && child.Folder) && !child.FileSystemAncestor)
                continue;
            if (child.ParsingName.size() > 1 && child.ParsingName.at(1) == u':')
                continue;
            QString name = child.InFolderName;
            if (name.isEmpty())
                name = child.ParsingName.mid(child.ParsingName.lastIndexOf(u'\\') + 1);
            TFileRec rec;
            rec.Name = rec.DisplayName = name;
            rec.Attributes = FileAttributeDirectory;
            rec.Size = -1;
            rec.IsDirectory = true;
            rec.DetailsPending = rec.IconPending = false;
            rec.IconIndex =
                child.ParsingName.startsWith(QLatin1String("\\\\")) ? IconNetworkDrive : IconFolder;
            auto shell = std::make_shared<TShellItem>();
            shell->ParsingName = child.ParsingName;
            rec.Shell = std::move(shell);
            ComputeNameKey(rec, FCollator);
            batch.push_back(std::move(rec));
        }
    }
    // A virtual folder is listed synchronously: owner filtering, sorting and the load signals all
    // happen within this call.
    FilterByOwner(batch);
    AppendItems(batch);
    FLoading = false;
    Sort();
    emit OnDirUpdated();
    emit OnLoaded();
}

void TDirView::SuspendUpdates() {
    FUpdatesEnabled = false;
}

void TDirView::ResumeUpdates() {
    FUpdatesEnabled = true;
    // Nothing happens while a load runs; that load finishes or restarts fresh. Otherwise a valid
    // path gets an incremental Update and any other path gets a full Load.
    if (!FUpdatePending || FLoading)
        return;
    FUpdatePending = false;
    if (FPathValid)
        Update();
    else
        Load(FPath);
}

// The running load stops at its next entry; its late batches are dropped by generation.
// The reload waits for the event loop, so that a burst of requests costs one reload of
// the last path.
void TDirView::ScheduleRestart() {
    FAbort = true;
    if (FLoader) {
        FLoader->Cancel();
        FStopped.emplace_back(FGeneration, std::move(FLoader));
    }
    ++FGeneration;
    // Only the first request of a burst queues Restart; later ones just cancel the loader that is
    // running and move the generation on.
    if (FRestartScheduled)
        return;
    FRestartScheduled = true;
    QTimer::singleShot(0, this, &TDirView::Restart);
}

void TDirView::Restart() {
    if (!FRestartScheduled)
        return; // the list was emptied without reading in between
    FRestartScheduled = false;
    FAbort = false;
    FLoading = false;
    FUpdatePending = false;
    Load(FPath);
}

void TDirView::StartLoad() {
    // A pending update result is dropped by FUpdateGeneration, and the watch stays off until
    // FinishLoad starts it again.
    FUpdater.reset();
    ++FUpdateGeneration;
    FUpdateAgain = false;
    StopWatch();
    FChangeTimer.stop();
    FRenamingAllowed = true;
    FLoading = true;
    FUpdatePending = false;
    emit OnStartLoading();
    ClearItems();
    FLoadTime = QDateTime::currentDateTimeUtc();
    FDriveType = driveTypeOf(FPath, FTreeLink != nullptr);
    const std::optional<bool> treeSays = FTreeLink ? FTreeLink->IsRecycleBin(Path()) : std::nullopt;
    // The tree's answer wins; when the tree does not hold the path, the "X:\RECYCLED" form of the
    // path decides.
    FIsRecycleBinView = treeSays.value_or(isRecycleBinPath(FPath));
    if (FIsRecycleBinView) {
        StartRecycleBinLoad();
        return;
    }

    // An empty path is never mapped; it goes straight to LoadUnreadable.
    const std::optional<QByteArray> host = FPath.isEmpty() ? std::nullopt : toHostPath(FPath);
    if (!host) {
        LoadUnreadable(unreachableCode(FPath));
        return;
    }
    StartLoader(MakeRequest(*host));
}

// The bin lists the items of the drive's trash folders; its ".." entry stands for the root.
void TDirView::StartRecycleBinLoad() {
    const QChar letter = driveLetterOf(FPath);
    const QByteArray root = letter.isNull() ? QByteArray() : DriveMap::instance().hostRoot(letter);
    if (root.isEmpty()) {
        LoadUnreadable(unreachableCode(FPath));
        return;
    }
    TLoadRequest request = MakeRequest(root);
    // The bin reads from the drive's host root. DriveRoot is off, so the bin itself gets no
    // RECYCLED extra entry and hides no trash folders; RecycleBin, the trash folders and the drive
    // map snapshot tell the loader what to list.
    request.DriveRoot = false;
    request.RecycleBin = true;
    request.TrashFolders = trashFoldersOfDrive(letter);
    request.Roots = HostPathSnapshot::fromDriveMap();
    StartLoader(std::move(request));
}

TLoadRequest TDirView::MakeRequest(const QByteArray& hostDir) const {
    TLoadRequest request;
    request.HostDir = hostDir;
    request.Filter = TFileFilter::Make(FMask, FCriteria, WithCompressionFilter());
    request.ShowDirectories = FShowDirectories;
    request.ShowExtension = FShowExtension;
    request.FileNameDisplay = FFileNameDisplay;
    request.DriveRoot = isBareDrive(FPath);
    // ".." is asked for whenever Path() is longer than two characters, e.g. "C:\DIR"; an empty
    // path gets none.
    request.ParentEntry = Path().size() > 2;
    if (request.DriveRoot) {
        const QChar letter = driveLetterOf(FPath);
        // In a drive root the real trash folders are left out and the single RECYCLED entry stands
        // for them.
        request.ExtraEntry = RecycleBinEntry(letter);
        request.LeftOut = TrashFolderNames(letter, hostDir);
    }
    request.ParentTypeName = FTexts.ParentFolderType;
    request.CollationLocale = FLocale;
    request.Order = FSort;
    return request;
}

void TDirView::StartLoader(TLoadRequest request) {
    // Each callback captures the generation it was started under; that is the tag ReceiveBatch,
    // LoadDone and ExpectItems test.
    const quint64 generation = ++FGeneration;
    FLoader = std::make_unique<TDirLoader>(
        this, std::move(request),
        [this, generation](std::vector<TFileRec>& batch) { ReceiveBatch(generation, batch); },
        [this, generation](const TLoadResult& result) { LoadDone(generation, result); },
        [this, generation](size_t entries) { ExpectItems(generation, entries); });
}

// No host directory (empty path, unknown drive, no medium): only the ".." entry.
void TDirView::LoadUnreadable(quint32 code) {
    FPathValid = false;
    if (!FPath.isEmpty())
        emit OnError(Path(), code);
    // The same length rule as ParentEntry in MakeRequest, so an unreadable path still offers "..".
    if (Path().size() > 2) {
        TFileRec parent;
        parent.Name = parent.DisplayName = QStringLiteral("..");
        parent.Attributes = FileAttributeDirectory;
        parent.Size = -1;
        parent.IsDirectory = parent.IsParentEntry = true;
        parent.TypeName = FTexts.ParentFolderType;
        parent.DetailsPending = false;
        parent.IconIndex = IconFolder;
        std::vector<TFileRec> batch;
        batch.push_back(std::move(parent));
        AppendItems(batch);
    }
    FinishLoad();
}

// Room for the whole directory at once: growing a list of 100,000 records batch by batch
// moves them again and again, on the window's thread, while the readers want the cores.
void TDirView::ExpectItems(quint64 generation, size_t entries) {
    // Grows only for the current load and only when the room is short; the one extra slot goes
    // beyond the announced entries.
    if (generation == FGeneration && FItems.capacity() < FItems.size() + entries + 1)
        FItems.reserve(FItems.size() + entries + 1);
}

void TDirView::ReceiveBatch(quint64 generation, std::vector<TFileRec>& batch) {
    if (generation != FGeneration)
        return;
    const size_t received = batch.size();
    FilterByOwner(batch);
    // Sticky for the whole load: once any batch loses items, the loader's Order no longer indexes
    // FItems and LoadDone sorts itself.
    FOwnerRefusedItems = FOwnerRefusedItems || batch.size() != received;
    AppendItems(batch);
}

void TDirView::LoadDone(quint64 generation, const TLoadResult& result) {
    if (generation != FGeneration) {
        // A stale completion only reaps its parked loader; the current FLoader is not touched.
        ReapLoader(generation);
        return;
    }
    FLoader.reset();
    FPathValid = result.Error == 0;
    if (!FPathValid) {
        const quint32 code = win32ErrorFromErrno(result.Error);
        // "File not found" is not reported when Path() has two characters or fewer; every other
        // error is.
        if (Path().size() > 2 || code != ERROR_FILE_NOT_FOUND)
            emit OnError(Path(), code);
    } else if (FShowDirectories && result.DirectoryCount == 0 && FDriveType == dtRemote &&
               FTreeLink) {
        FTreeLink->SetHasNoChildren(Path());
    }
    // The loader's order fits while the items are the batches as they came, and the list
    // still sorts the way it did when the load began.
    const bool ordered = FPathValid && !result.Order.empty() && result.OrderedBy == FSort &&
                         !FOwnerRefusedItems && result.Order.size() == FItems.size();
    if (ordered)
        ApplyOrder(result.Order);
    FinishLoad(ordered);
}

void TDirView::ReapLoader(quint64 generation) {
    std::erase_if(FStopped,
                  [generation](const auto& stopped) { return stopped.first == generation; });
}

void TDirView::FinishLoad(bool sorted) {
    FLoading = false;
    // A filter that let few of many entries through leaves no room unused for long.
    if (FItems.capacity() > 2 * FItems.size() + 4096)
        FItems.shrink_to_fit();
    if (FPathValid && !sorted)
        Sort();
    FUpdatePending = false;
    if (FRestore)
        RestoreState();
    if (FPathValid)
        emit OnDirUpdated();
    emit OnLoaded();
    StartWatch();
    // A slot on OnLoaded may start another load; then the scanners are not started for this list,
    // which is about to be cleared.
    if (!FLoading)
        StartScanners();
}

void TDirView::RestoreState() {
    const TRestoreState state = std::move(*FRestore);
    FRestore.reset();
    bool selected = false;
    for (TFileRec& rec : FItems) {
        // Saved icons go only to items whose icon is still pending.
        if (rec.IconPending && !state.Icons.isEmpty()) {
            const auto icon = state.Icons.constFind(rec.Name);
            if (icon != state.Icons.constEnd()) {
                rec.IconIndex = icon.value();
                rec.IconPending = false;
            }
        }
        if (rec.IsParentEntry || !state.Selected.contains(rec.Name))
            continue;
        rec.Selected = true;
        selected = true;
        // The counters are kept as SetSelected keeps them, but one OnSelectItemNew is sent at the
        // end instead of one per range.
        ++FSelCount;
        if (rec.SizeKnown())
            FSelectedSize += quint64(rec.Size);
    }
    const int focused = state.Focused.isEmpty() ? -1 : IndexOf(state.Focused);
    if (focused >= 0) {
        SetFocusedIndex(focused);
        emit FocusMoved(focused);
    } else {
        // When the focused name is gone, focus falls to the first item.
        FocusTopWhenNone();
    }
    if (selected) {
        emit SelectionRestored();
        emit OnSelectItemNew();
    }
}

void TDirView::FocusTopWhenNone() {
    if (Count() == 0)
        return;
    int focused = FocusedIndex();
    if (focused < 0) {
        focused = 0;
        SetFocusedIndex(0);
    }
    // FocusMoved goes out even when the focus was already set.
    emit FocusMoved(focused);
}

// ---- Change watching ----

void TDirView::SetDirWatch(TDirWatch* watch) {
    // The old watch is stopped before the swap. During a load the new one waits, and FinishLoad
    // starts it.
    StopWatch();
    FDirWatch = watch;
    if (!FLoading)
        StartWatch();
}

void TDirView::SetWatchForChanges(bool value) {
    FWatchForChanges = value;
    if (value && !FLoading)
        StartWatch();
    else if (!value)
        StopWatch();
}

void TDirView::SetNoCheckDrives(const QString& letters) {
    FNoCheckDrives = letters.toUpper();
    // The backslash is always added, so paths without a drive letter, such as UNC paths, are never
    // watched.
    if (!FNoCheckDrives.contains(u'\\'))
        FNoCheckDrives += u'\\';
}

void TDirView::SetChangeInterval(int milliseconds) {
    // Zero and negative values are ignored, so the last valid interval stays.
    if (milliseconds > 0)
        FChangeInterval = milliseconds;
}

void TDirView::StartWatch() {
    // Only a readable, real (not virtual) directory that has both a watch and change watching
    // turned on is watched.
    if (!FDirWatch || !FWatchForChanges || !FPathValid || FVirtualNode || FPath.isEmpty())
        return;
    const QChar letter = driveLetterOf(FPath);
    if (FNoCheckDrives.contains(letter.isNull() ? QChar(u'\\') : letter))
        return;
    if (FIsRecycleBinView) {
        // The bin changes where its trash folders keep their items and descriptions.
        QList<QByteArray> folders;
        for (const QByteArray& trash : trashFoldersOfDrive(letter))
            folders << trash + "/files" << trash + "/info";
        FDirWatch->WatchFolders(QString(letter) + QStringLiteral(":\\"), folders);
        return;
    }
    FDirWatch->WatchDirectory(Path());
}

void TDirView::StopWatch() {
    if (FDirWatch)
        FDirWatch->StopWatching();
}

void TDirView::WatchFailed() {
    StopWatch();
    emit OnChangeInvalid();
}

// A burst keeps restarting the timer, from its fourth report on with at least
// kBurstInterval; but never past FMaxChangeDelay after the first report it holds back.
void TDirView::DirectoryChanged() {
    FUpdatePending = true;
    if (!FChangeTimer.isActive()) {
        FBurstCount = 0;
        FPendingSince.start();
        FChangeTimer.start(FChangeInterval);
        return;
    }
    ++FBurstCount;
    // The first report starts the timer. The second and third restart it with FChangeInterval;
    // from the fourth on, the interval is at least kBurstInterval. The remaining share of
    // FMaxChangeDelay caps it: with a cap of 1000 ms and 900 ms gone, the timer gets at most 100
    // ms.
    const int interval = FBurstCount >= 3 ? qMax(FChangeInterval, kBurstInterval) : FChangeInterval;
    const qint64 left = qMax<qint64>(0, FMaxChangeDelay - FPendingSince.elapsed());
    FChangeTimer.start(int(qMin<qint64>(interval, left)));
}

void TDirView::ChangeTimerFired() {
    if (FLoading || FUpdater || FNameEditing) {
        // FUpdatePending stays set, so the update follows once the load, update or name edit is
        // over.
        FChangeTimer.start(FChangeInterval); // try again; a capped interval may be 0
        return;
    }
    FChangeTimer.stop();
    emit OnChangeDetected();
    Update();
}

bool TDirView::WithCompressionFilter() const {
    // The compression and encryption criteria are passed on only when one of them matters and the
    // drive's volume reports NTFS.
    if (FCriteria.SelCompressed == SelDontCare && FCriteria.SelEncrypted == SelDontCare)
        return false;
    const QChar letter = driveLetterOf(FPath);
    if (letter.isNull())
        return false;
    const std::optional<VolumeInfo> volume = DriveMap::instance().volumeInfo(letter);
    return volume && volume->fileSystemName == QLatin1String("NTFS");
}

// ---- Items ----

void TDirView::ClearItems() {
    StopScanners();
    FScannersPending = false;
    // The version bump and the cleared focus hint make cached indexes stale before the reset
    // signals go out.
    ++FItemsVersion;
    FFocusHint = -1;
    emit ItemsAboutToBeReset();
    FItems.clear();
    // Releases the room of a large earlier list, which clear alone would keep.
    FItems.shrink_to_fit();
    FOwnerRefusedItems = false;
    FTotalSize = FSelectedSize = 0;
    FSelCount = FFileCount = FDirCount = 0;
    emit ItemsReset();
}

// Asks OnAddFile about every item, only when someone listens: 100,000 emits are not free.
void TDirView::FilterByOwner(std::vector<TFileRec>& batch) {
    if (!isSignalConnected(QMetaMethod::fromSignal(&TDirView::OnAddFile)))
        return;
    std::erase_if(batch, [this](const TFileRec& rec) {
        // ".." is never offered to the owner and is always kept.
        if (rec.IsParentEntry)
            return false;
        bool accept = true;
        emit OnAddFile(rec, &accept);
        return !accept;
    });
}

void TDirView::AppendItems(std::vector<TFileRec>& batch) {
    if (batch.empty())
        return;
    ++FItemsVersion;
    const int first = Count();
    // The range is inclusive: appending 3 items to 10 announces 10 to 12.
    emit ItemsAboutToBeAppended(first, first + int(batch.size()) - 1);
    for (TFileRec& rec : batch) {
        CountItem(rec);
        FItems.push_back(std::move(rec));
    }
    emit ItemsAppended();
}

void TDirView::CountItem(const TFileRec& rec) {
    // The total counts every item whose size is known, whatever its kind; only the file and
    // directory counts skip "..".
    if (rec.SizeKnown())
        FTotalSize += quint64(rec.Size);
    if (rec.IsParentEntry)
        return;
    if (rec.IsDirectory)
        ++FDirCount;
    else
        ++FFileCount;
}

const TFileRec& TDirView::ItemDetails(int index) {
    TFileRec& rec = FItems[size_t(index)];
    if (!rec.DetailsPending)
        return rec;
    // Shell items take their type from OriginalName rather than the shown name.
    const QString& name = rec.Shell ? rec.Shell->OriginalName : rec.Name;
    rec.TypeName =
        rec.IsDirectory ? FTypes.FolderTypeName() : FTypes.TypeName(FullExtensionOf(name));
    // An item with no icon yet gets a stock one: folder, program for EXE or COM, or file.
    if (rec.IconIndex < 0) {
        const bool program = rec.Ext == QLatin1String("EXE") || rec.Ext == QLatin1String("COM");
        rec.IconIndex = rec.IsDirectory ? IconFolder : program ? IconProgram : IconFile;
    }
    rec.DetailsPending = false;
    return rec;
}

void TDirView::SetItemIcon(int index, qint32 iconIndex) {
    if (index < 0 || index >= Count())
        return;
    TFileRec& rec = FItems[size_t(index)];
    rec.IconPending = false;
    // A negative index or the same icon clears IconPending without a change signal.
    if (iconIndex < 0 || iconIndex == rec.IconIndex)
        return;
    rec.IconIndex = iconIndex;
    emit ItemsChanged(index, index);
}

void TDirView::RenameItem(int index, const QString& newName) {
    TFileRec& rec = FItems[size_t(index)];
    rec.Name = newName;
    rec.DisplayName = DisplayNameOf(newName, rec.IsDirectory, FShowExtension, FFileNameDisplay);
    rec.Ext = rec.IsDirectory ? QString() : ExtensionOf(newName);
    rec.TypeName.clear();
    rec.DetailsPending = true;
    rec.IconPending = true;
    // Type and icon are cleared so ItemDetails and the icon resolver fill them again; the Sort
    // that follows can move the item.
    rec.IconIndex = -1;
    ComputeNameKey(rec, FCollator);
    ++FItemsVersion;
    emit ItemsChanged(index, index);
    Sort();
}

int TDirView::FocusedIndex() const {
    // The hint is a cache: it is trusted only while it is in range and the item there is still
    // focused; otherwise a scan finds the focus.
    if (FFocusHint >= 0 && FFocusHint < Count() && FItems[size_t(FFocusHint)].Focused)
        return FFocusHint;
    FFocusHint = -1;
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (FItems[i].Focused) {
            FFocusHint = int(i);
            break;
        }
    }
    return FFocusHint;
}

void TDirView::SetFocusedIndex(int index) {
    const int old = FocusedIndex();
    if (old == index)
        return;
    if (old >= 0)
        FItems[size_t(old)].Focused = false;
    // An index out of range clears the focus.
    if (index >= 0 && index < Count()) {
        FItems[size_t(index)].Focused = true;
        FFocusHint = index;
    } else {
        FFocusHint = -1;
    }
}

int TDirView::IndexOf(const QString& name) const {
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (FItems[i].Name == name)
            return int(i);
    }
    return -1;
}

void TDirView::SetSelected(int first, int last, bool selected) {
    bool changed = false;
    // The range is clamped to the items that exist; ".." is never selected.
    for (int i = qMax(first, 0); i <= last && i < Count(); ++i) {
        TFileRec& rec = FItems[size_t(i)];
        if (rec.IsParentEntry || rec.Selected == selected)
            continue;
        rec.Selected = selected;
        changed = true;
        FSelCount += selected ? 1 : -1;
        if (!rec.SizeKnown())
            continue;
        if (selected)
            FSelectedSize += quint64(rec.Size);
        else
            FSelectedSize -= qMin(FSelectedSize, quint64(rec.Size));
    }
    if (changed)
        emit OnSelectItemNew();
}

void TDirView::SetItemSize(int index, qint64 size) {
    TFileRec& rec = FItems[size_t(index)];
    const quint64 old = rec.SizeKnown() ? quint64(rec.Size) : 0;
    const quint64 now = size >= 0 ? quint64(size) : 0;
    // Clamped the same way: with a total of 100 and an old size of 150, the total becomes 0 plus
    // the new size.
    FTotalSize = FTotalSize - qMin(FTotalSize, old) + now;
    if (rec.Selected)
        FSelectedSize = FSelectedSize - qMin(FSelectedSize, old) + now;
    rec.Size = size;
    if (rec.IsDirectory)
        rec.SubDirSizeKnown = size >= 0;
    emit ItemsChanged(index, index);
    emit OnFileSizeChanged(index);
}

// ---- Cell texts ----

QString TDirView::CellText(int index, int column) {
    const TFileRec& rec = Item(index);
    // The folders of a virtual folder have nothing to show beyond their names.
    if (FVirtualNode && column != scName)
        return {};
    switch (column) {
    case scName:
        return rec.DisplayName;
    case scSize:
        return SizeText(rec);
    case scType:
        return TypeText(index);
    case scDate:
        return FormatListDate(rec.LastWriteTime, FDateFormat, FLocale);
    case scAttributes:
        return FormatAttributes(rec.Attributes, FAttrSpace, FFileNameDisplay == fndCap);
    default:
        return {};
    }
}

QString TDirView::SizeText(const TFileRec& rec) const {
    // A directory shows a size only when subdirectory sizes are on and its size is known.
    if (rec.IsDirectory && !(FShowSubDirSize && rec.SizeKnown()))
        return {};
    return FormatListSize(quint64(qMax<qint64>(rec.Size, 0)), FAbbreviatedSize, FLocale);
}

QString TDirView::TypeText(int index) {
    const TFileRec& rec = Item(index);
    // While sorting by extension, the type column shows the extension, in lower case for the
    // no-capitals and nice displays.
    if (FSort.SortByExtension && !rec.IsDirectory) {
        const bool lower = FFileNameDisplay == fndNoCap || FFileNameDisplay == fndNice;
        return lower ? rec.Ext.toLower() : rec.Ext;
    }
    return ItemDetails(index).TypeName;
}

QString TDirView::SampleDateText() const {
    const QDateTime sample(QDate(2025, 6, 24), QTime(14, 37, 0));
    return FormatListDate(fileTimeFromDateTime(sample), FDateFormat, FLocale);
}

QString TDirView::ColumnCaption(int column) const {
    if (column < 0 || column >= kColumnCount)
        return {};
    QString caption = FTexts.ColumnCaptions[column];
    // E.g. "Name (*.txt)"; no mask is added when it is empty or "*.*".
    if (column == scName && FShowMaskInHeader && !FMask.isEmpty() && FMask != QLatin1String("*.*"))
        caption += QStringLiteral(" (") + FMask + u')';
    return caption;
}

// ---- Sorting ----

void TDirView::Sort() {
    if (FItems.empty())
        return;
    // TypeName is filled lazily by ItemDetails, so a sort by type fills it for every item first.
    if (FSort.Column == scType) {
        for (int i = 0; i < Count(); ++i)
            ItemDetails(i);
    }
    ApplyOrder(SortOrder(FItems, FSort, FCollator));
}

void TDirView::ApplyOrder(const std::vector<quint32>& order) {
    ++FItemsVersion;
    FFocusHint = -1;
    emit OrderAboutToChange();
    std::vector<int> newIndexOfOld(FItems.size());
    // order[i] is the old index of the item that ends at i, and newIndexOfOld is its inverse:
    // order {2,0,1} gives newIndexOfOld {1,2,0}.
    for (size_t i = 0; i < order.size(); ++i)
        newIndexOfOld[order[i]] = int(i);
    // In place, one cycle of the permutation at a time: every record moves once, and no
    // second list of 100,000 records is allocated (and its fresh pages touched) per sort.
    std::vector<bool> placed(FItems.size(), false);
    for (size_t start = 0; start < FItems.size(); ++start) {
        if (placed[start])
            continue;
        placed[start] = true;
        if (order[start] == start)
            continue;
        // With order {2,0,1}, cycle 0 holds item 0, moves item 2 to 0 and item 1 to 2, then puts
        // the held item at 1, giving old items 2, 0, 1.
        TFileRec held = std::move(FItems[start]);
        size_t to = start;
        for (size_t from = order[to]; from != start; from = order[to]) {
            FItems[to] = std::move(FItems[from]);
            to = from;
            placed[to] = true;
        }
        FItems[to] = std::move(held);
    }
    // Room for the items an update inserts, so that the first one does not move them all.
    if (FItems.capacity() < FItems.size() + FItems.size() / 32 + 16)
        FItems.reserve(FItems.size() + FItems.size() / 16 + 16);
    emit OrderChanged(newIndexOfOld);
}

void TDirView::SetSortColumn(int column) {
    SetSort(column, FSort.Ascending);
}

void TDirView::SetSortAscending(bool ascending) {
    SetSort(FSort.Column, ascending);
}

void TDirView::SetSort(int column, bool ascending) {
    if (column == FSort.Column && ascending == FSort.Ascending)
        return;
    FSort.Column = column;
    FSort.Ascending = ascending;
    // SortChanged goes out even for an empty list, so headers follow the new column.
    if (!FItems.empty())
        Sort();
    emit SortChanged();
}

void TDirView::SetSortByExtension(bool value) {
    // Only the type cells change, so the order is not computed again here.
    FSort.SortByExtension = value;
    NotifyCellsChanged();
}

// ---- Filters and names ----

void TDirView::SetMask(const QString& mask) {
    const QString normalized = TMaskList::Normalize(mask);
    // Masks are compared after normalizing, so different spellings of the same mask cause no
    // update.
    if (normalized == FMask)
        return;
    FMask = normalized;
    emit CaptionsChanged();
    // An empty path gets no Update; the new mask reaches the next load through MakeRequest.
    if (!FPath.isEmpty())
        Update();
}

void TDirView::SetShowExtension(bool value) {
    if (value == FShowExtension)
        return;
    FShowExtension = value;
    RecomputeDisplayNames();
}

void TDirView::SetFileNameDisplay(TFileNameDisplay value) {
    if (value == FFileNameDisplay)
        return;
    FFileNameDisplay = value;
    RecomputeDisplayNames();
}

void TDirView::RecomputeDisplayNames() {
    for (TFileRec& rec : FItems) {
        // ".." keeps its name and key.
        if (rec.IsParentEntry)
            continue;
        rec.DisplayName =
            DisplayNameOf(rec.Name, rec.IsDirectory, FShowExtension, FFileNameDisplay);
        ComputeNameKey(rec, FCollator);
    }
    NotifyCellsChanged();
    // Display names feed the name key, so the order can change.
    Sort();
}

void TDirView::NotifyCellsChanged() {
    if (!FItems.empty())
        emit ItemsChanged(0, Count() - 1);
}

// ---- Presentation of cells ----

void TDirView::SetAbbreviatedSize(bool value) {
    FAbbreviatedSize = value;
    NotifyCellsChanged();
}

void TDirView::SetAttrSpace(const QString& value) {
    FAttrSpace = value;
    NotifyCellsChanged();
}

void TDirView::SetDateTimeDisplay(TDateTimeDisplay value) {
    FDateTimeDisplay = value;
    FDateFormat = ListDateTimeFormat(value, FLocale);
    NotifyCellsChanged();
}

void TDirView::SetShowMaskInHeader(bool value) {
    FShowMaskInHeader = value;
    emit CaptionsChanged();
}

void TDirView::SetShowSubDirSize(bool value) {
    if (value == FShowSubDirSize)
        return;
    FShowSubDirSize = value;
    // Turning the option on shows sizes already known and starts the scanners. Turning it off
    // stops them, forgets the sizes and signals OnDirUpdated, as a load does.
    if (value) {
        NotifyCellsChanged();
        StartScanners();
        return;
    }
    StopScanners();
    FScannersPending = false;
    ForgetSubDirSizes();
    NotifyCellsChanged();
    emit OnDirUpdated();
}
