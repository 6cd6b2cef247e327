#pragma once

#include "filelist/BaseUtils.h"
#include "filelist/FileSort.h"
#include "filelist/TFileFilter.h"
#include "filelist/TFileRec.h"
#include "filelist/TListTexts.h"
#include "filelist/TTypeNameCache.h"

#include <QCollator>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class TDirLoader;
class TDirTreeLink;
class TDirUpdater;
class TDirWatch;
class TSubDirScanner;
class TVirtualNode;
struct TLoadResult;
struct TLoadRequest;
struct TUpdateResult;

// The contents of one directory as a list of file records: loads them on a worker thread
// with the mask, attribute, size and date filters, keeps them sorted, keeps the 64-bit
// totals and the selected size, and tells its owner through the On... signals. It knows no
// widget; TDirViewModel presents it to a view.
//
// Paths are Windows paths. The path is stored without a trailing backslash ("C:" for a
// drive root) and read back with one for a bare drive ("C:\"). Used from the thread that
// created it; the loader hands its results over through queued calls.
class TDirView : public QObject {
    Q_OBJECT

public:
    explicit TDirView(QObject* parent = nullptr);
    ~TDirView() override;

    // ---- Path and loading ----

    // The current directory; "C:\" for a drive root, empty before the first path.
    QString Path() const;
    // The path before the last change made through SetPath.
    QString PreviousPath() const { return FPreviousPath; }
    // Removes one trailing backslash; when the result differs from the current path,
    // remembers the current one as previous path, stores the new one and loads it.
    void SetPath(const QString& path);
    // Stores path and loads it: OnStartLoading at once, then the items in batches, then
    // sorted, OnDirUpdated (when the directory was read) and OnLoaded. While updates are
    // suspended this only marks an update as pending. While a load runs, that load stops
    // and one reload of the last requested path follows; the stopped load fires no
    // OnLoaded. A missing directory or drive fires OnError(path, Win32 code); the list
    // then holds only the ".." entry.
    void Load(const QString& path);
    // Loads the current path again and then focuses the item of the focused name (else the
    // top item, FocusMoved), selects again the items whose names were selected
    // (SelectionRestored) and, with keepIcons, gives files with their own icon the icon
    // they had. A running load starts again instead; while updates are suspended it marks
    // an update as pending. A list whose path is not valid loads plainly; a virtual-folder list
    // lists its node again.
    void Reload(bool keepIcons = true);
    // Brings the list up to date with the disk after a change (also run by a new Mask and
    // by resuming with a valid path): a fresh enumeration on a worker thread is compared
    // with the items (exact names first), and only the difference reaches the list: removed
    // items, changed sizes, attributes, times and letter case (fndStored), items whose kind
    // changed removed and added again, new items appended; then sorted (SortAfterUpdate),
    // with focus, selection and the 64-bit totals kept, and OnDirUpdated when anything
    // changed. When the directory vanished the list empties, its path is no longer valid
    // and OnDirUpdated fires, so the owner can move to the nearest existing parent. A
    // running load starts again instead; an update asked for while one runs follows it. A
    // recycle-bin view reloads keeping icons; a list whose path is not valid loads plainly.
    void Update();
    // Stops a running load or update (its late results never reach the list), empties the
    // list and stores path without reading it (a drive that is not ready); fires
    // OnStartLoading, OnDirUpdated and OnLoaded.
    void SetPathNoLoad(const QString& path);
    // Lists the child folders of a node whose folder is not a file-system folder: the path
    // becomes the node's tree path (not valid), no parent entry, renaming allowed only for
    // file-system folders; network paths are listed, drive paths never. Throws
    // EInternalError without a node. Update and Reload list the node again.
    void LoadVirtualNode(std::shared_ptr<const TVirtualNode> node);
    bool IsVirtualFolderList() const { return FVirtualNode != nullptr; }
    bool RenamingAllowed() const { return FRenamingAllowed; }
    // An update's enumeration runs.
    bool Updating() const { return FUpdater != nullptr; }
    // A worker thread of this list still runs: a load, an update, or a stopped load whose
    // thread has not ended yet.
    bool WorkersRunning() const;
    // While suspended, every load request only marks an update as pending. Resuming runs
    // the one pending request: Update when the last load found the directory, else Load.
    void SuspendUpdates();
    void ResumeUpdates();
    bool UpdatesEnabled() const { return FUpdatesEnabled; }
    bool UpdatePending() const { return FUpdatePending; }
    bool Loading() const { return FLoading; }
    // Whether the last load found the directory.
    bool PathValid() const { return FPathValid; }
    // The Win32 drive type of the path's drive (TDriveType values).
    qint32 DriveType() const { return FDriveType; }
    // Whether the path is a recycle bin (its own view comes with the shell folders).
    bool IsRecycleBinView() const { return FIsRecycleBinView; }
    // When the last load started (UTC).
    QDateTime LoadTime() const { return FLoadTime; }
    // The tree that drives this list, or nullptr (the default). Not owned.
    void SetTreeLink(TDirTreeLink* link) { FTreeLink = link; }

    // ---- Items and totals ----

    int Count() const { return int(FItems.size()); }
    // The record at index (0 <= index < Count()), details possibly pending.
    const TFileRec& Item(int index) const { return FItems[size_t(index)]; }
    // The record at index with its type name and icon resolved.
    const TFileRec& ItemDetails(int index);
    // The icon loader resolved the item's icon (an index into the process-wide icon list; -1
    // keeps the one it has). Fires ItemsChanged for the item when the icon changed.
    void SetItemIcon(int index, qint32 iconIndex);
    // After a rename on disk: the item takes the new name (stored form), its display name
    // and extension; type name and icon are resolved again, and the list sorts again, so
    // the item moves to its place (OrderChanged keeps selection and focus on it).
    void RenameItem(int index, const QString& newName);
    // Index of the item with exactly this name, or -1.
    int IndexOf(const QString& name) const;
    // After the program made an entry in the list's directory itself (a new file or folder,
    // a copy): the entry is read from disk and takes its place in the list, whatever the
    // mask says, so the user sees what was made. Fires OnDirUpdated. The item's index, or -1
    // when the entry cannot be read (or the list is not a directory of the disk).
    int AddEntry(const QString& name);
    // The same for many entries at once (a paste of 20,000 files): the records are built and
    // placed in one pass and OnDirUpdated fires once. The number of entries added.
    int AddEntries(const QStringList& names);
    // What the records of entries made in the list's folder are built from (see
    // TEntryRecordMaker); nothing when the list is not a directory of the disk.
    std::optional<TLoadRequest> EntryRequest() const;
    // Records of entries made in the list's folder, built elsewhere (TBackgroundRecordMaker),
    // placed as AddEntries places them. The number of entries added.
    int AddRecords(std::vector<TFileRec> records);
    // The index of each name (exactly as IndexOf), -1 for a name not listed; one pass over the
    // list for all of them.
    QList<int> IndexesOf(const QStringList& names) const;
    // After the program removed entries itself: the items of these names whose entries are
    // gone from disk leave the list (those still there stay). Fires OnDirUpdated when any
    // left. The number of items removed.
    int RemoveGoneEntries(const QStringList& names);
    // Files and directories listed (the ".." entry not counted).
    int FileCount() const { return FFileCount; }
    int DirCount() const { return FDirCount; }
    // 64-bit sum of the sizes of the items whose size is known.
    quint64 TotalSize() const { return FTotalSize; }
    // 64-bit sum of the known sizes of the selected items, and their number.
    quint64 SelectedSize() const { return FSelectedSize; }
    int SelCount() const { return FSelCount; }
    // Selects or deselects the items first..last; the ".." entry is never selected. Keeps
    // the selected size and fires OnSelectItemNew once when anything changed.
    void SetSelected(int first, int last, bool selected);
    // Sets the size of an item (a directory whose size was scanned): the totals change by
    // the difference; fires OnFileSizeChanged.
    void SetItemSize(int index, qint64 size);

    // The focused item (the view's current row), or -1.
    int FocusedIndex() const;
    // Called by the view when its current row changes; -1 for none. Fires nothing.
    void SetFocusedIndex(int index);

    // ---- Change watching ----

    // The change monitor that watches the directory between loads, or nullptr. Not owned:
    // it must outlive the list or be replaced first.
    void SetDirWatch(TDirWatch* watch);
    bool WatchForChanges() const { return FWatchForChanges; }
    void SetWatchForChanges(bool value);
    // Upper-case drive letters whose directories are not watched; always holds "\", so
    // network paths are never watched.
    QString NoCheckDrives() const { return FNoCheckDrives; }
    void SetNoCheckDrives(const QString& letters);
    // The delay between a reported change and the update (1000 ms); from the fourth report
    // of a burst on at least kBurstInterval.
    int ChangeInterval() const { return FChangeInterval; }
    void SetChangeInterval(int milliseconds);
    // The longest a reported change waits while reports keep coming (10 s): a folder that
    // changes all the time (a download, a log) is still shown as it is.
    int MaxChangeDelay() const { return FMaxChangeDelay; }
    void SetMaxChangeDelay(int milliseconds) { FMaxChangeDelay = milliseconds; }
    static constexpr int kBurstInterval = 2000;
    // While an item name is edited the update waits; it runs when the timer fires after.
    void SetNameEditing(bool editing) { FNameEditing = editing; }

    // ---- Cell texts ----

    // The text of a report cell: 0 name, 1 size, 2 type, 3 date, 4 attributes. Resolves
    // the item's details when the type is asked for.
    QString CellText(int index, int column);
    // A date as the date column shows it with the list's format (24 June 2025, 14:37:00):
    // what the column must show whole.
    QString SampleDateText() const;
    // The caption of a column, in the list language; the name column shows the mask when
    // ShowMaskInHeader is on and the mask is not "*.*".
    QString ColumnCaption(int column) const;
    static constexpr int kColumnCount = 5;

    // ---- Sorting ----

    // Sorts by SortColumn and SortAscending with the tie-breaks of SortOrder.
    void Sort();
    int SortColumn() const { return FSort.Column; }
    bool SortAscending() const { return FSort.Ascending; }
    // A new value sorts at once when the list has items.
    void SetSortColumn(int column);
    void SetSortAscending(bool ascending);
    // Both at once, with one sort.
    void SetSort(int column, bool ascending);
    bool DirsOnTop() const { return FSort.DirsOnTop; }
    void SetDirsOnTop(bool value) { FSort.DirsOnTop = value; }
    bool SortByExtension() const { return FSort.SortByExtension; }
    void SetSortByExtension(bool value);
    bool SortDirTime() const { return FSort.SortDirTime; }
    void SetSortDirTime(bool value) { FSort.SortDirTime = value; }
    bool SortAfterUpdate() const { return FSortAfterUpdate; }
    void SetSortAfterUpdate(bool value) { FSortAfterUpdate = value; }

    // ---- Filters and names ----

    // The normalised mask ("" until set: all files).
    QString Mask() const { return FMask; }
    // Normalises mask (TMaskList::Normalize); a changed mask runs Update and changes the
    // name column's caption.
    void SetMask(const QString& mask);
    bool ShowDirectories() const { return FShowDirectories; }
    void SetShowDirectories(bool value) { FShowDirectories = value; }
    // The attribute, size and date criteria (SelArchive ... SelFileTimeTo). They take effect
    // with the next load.
    const TFilterCriteria& Criteria() const { return FCriteria; }
    void SetCriteria(const TFilterCriteria& criteria) { FCriteria = criteria; }
    // A change recomputes the display names and sorts again.
    bool ShowExtension() const { return FShowExtension; }
    void SetShowExtension(bool value);
    TFileNameDisplay FileNameDisplay() const { return FFileNameDisplay; }
    void SetFileNameDisplay(TFileNameDisplay value);

    // ---- Presentation of cells ----

    bool AbbreviatedSize() const { return FAbbreviatedSize; }
    void SetAbbreviatedSize(bool value);
    // The placeholder of unset attributes: "" or "_".
    QString AttrSpace() const { return FAttrSpace; }
    void SetAttrSpace(const QString& value);
    TDateTimeDisplay DateTimeDisplay() const { return FDateTimeDisplay; }
    void SetDateTimeDisplay(TDateTimeDisplay value);
    bool ShowMaskInHeader() const { return FShowMaskInHeader; }
    void SetShowMaskInHeader(bool value);
    // Directories show their size once it is known. On: the scanners start. Off: the
    // scanners stop, every directory's size is unknown again (the totals lose it) and
    // OnDirUpdated fires.
    bool ShowSubDirSize() const { return FShowSubDirSize; }
    void SetShowSubDirSize(bool value);

    // ---- Folder sizes ----

    // At most this many directories are counted at once (3; at least 1).
    int MaxSubDirScanner() const { return FMaxSubDirScanner; }
    void SetMaxSubDirScanner(int value);
    // Off (the default): a start of the scanners only marks them as pending and fires
    // ScannersRequested; the owner calls StartPendingScanners when its event loop is idle.
    bool AutoStartThreads() const { return FAutoStartThreads; }
    void SetAutoStartThreads(bool value) { FAutoStartThreads = value; }
    // With a valid path of the disk, ShowDirectories and ShowSubDirSize on and no load
    // running: stops the running scanners and counts, in the background, every directory
    // item whose size is not known (not the parent entry). Each size found is set like
    // SetItemSize (totals, selected size, OnFileSizeChanged); a directory that cannot be
    // read gets 0, one whose listing fails partway stays unknown. When the last scanner has
    // ended and the list is sorted by size, it sorts once more. Every load stops them; so
    // does leaving the folder. Called by the list at the end of each load.
    void StartScanners();
    // The start the owner runs at idle time: starts the scanners when they are pending.
    void StartPendingScanners();
    // Terminates every scanner; their results never reach the list. Never waits.
    void StopScanners();
    bool ScannersPending() const { return FScannersPending; }
    // Scanners running or waiting for a place.
    int ScannerCount() const { return int(FScanners.size()); }

public slots:
    // The monitor saw a change in the directory: marks an update as pending and (re)starts
    // the change timer by the burst rule; when it fires with no load running and no name
    // being edited, OnChangeDetected and Update follow.
    void DirectoryChanged();
    // The monitor can no longer watch: stops it and fires OnChangeInvalid.
    void WatchFailed();

signals:
    void OnChangeDetected();
    void OnChangeInvalid();
    // The list moved the focus itself (after a reload or update); the view follows.
    void FocusMoved(int index);
    // A reload selected items again; the view takes the selection from the records.
    void SelectionRestored();
    void OnStartLoading();
    void OnLoaded();
    // The directory was read and the list is sorted.
    void OnDirUpdated();
    // Before an item is added; a handler may set *accept to false to leave it out.
    void OnAddFile(const TFileRec& rec, bool* accept);
    // The directory could not be read: its path and the Win32 error code.
    void OnError(const QString& path, quint32 code);
    // The selection changed; SelectedSize and SelCount are current.
    void OnSelectItemNew();
    void OnFileSizeChanged(int index);
    // Scanners are pending (AutoStartThreads is off): the owner calls StartPendingScanners
    // at idle time.
    void ScannersRequested();

    // For the presentation adapter: the changes of the item list, in batches.
    void ItemsAboutToBeReset();
    void ItemsReset();
    void ItemsAboutToBeAppended(int first, int last);
    void ItemsAppended();
    void ItemsAboutToBeInserted(int first, int last);
    void ItemsInserted();
    void ItemsAboutToBeRemoved(int first, int last);
    void ItemsRemoved();
    void ItemsChanged(int first, int last);
    void OrderAboutToChange();
    // newIndexOfOld[i] is the new index of the item that was at i.
    void OrderChanged(const std::vector<int>& newIndexOfOld);
    void CaptionsChanged();
    // SortColumn or SortAscending changed.
    void SortChanged();

private:
    // What a reload gives back to the items it loads again.
    struct TRestoreState {
        QString Focused;
        QSet<QString> Selected;
        QHash<QString, qint32> Icons;
    };

    TLoadRequest MakeRequest(const QByteArray& hostDir) const;
    void StartRecycleBinLoad();
    void StartLoader(TLoadRequest request);
    void StopWork();
    void StartUpdate();
    void UpdateDone(quint64 generation, TUpdateResult& result);
    void ApplyVanished();
    void ApplyDifference(TUpdateResult& result);
    bool RemoveItems(const std::vector<int>& indexes);
    bool InsertSorted(std::vector<TFileRec>& added, const std::vector<int>& changed);
    void MergeSorted(std::vector<TFileRec>& added);
    bool InOrder(int index) const;
    void ApplyChange(int index, TFileRec& now, bool nameChanged);
    void UncountItem(TFileRec& rec);
    void RestoreState();
    void ChangeTimerFired();
    void StartWatch();
    void StopWatch();
    void FocusTopWhenNone();
    void StartLoad();
    void ScheduleRestart();
    void Restart();
    void LoadUnreadable(quint32 code);
    void ReceiveBatch(quint64 generation, std::vector<TFileRec>& batch);
    void LoadDone(quint64 generation, const TLoadResult& result);
    // sorted: the items are in order already (the loader's).
    void FinishLoad(bool sorted = false);
    void ExpectItems(quint64 generation, size_t entries);
    bool ServedWithoutReading();
    bool TakesMadeEntries() const;
    void ClearItems();
    void AppendItems(std::vector<TFileRec>& batch);
    void CountItem(const TFileRec& rec);
    void FilterByOwner(std::vector<TFileRec>& batch);
    void ReapLoader(quint64 generation);
    bool WithCompressionFilter() const;
    void RecomputeDisplayNames();
    void ApplyOrder(const std::vector<quint32>& order);
    void NotifyCellsChanged();
    QString SizeText(const TFileRec& rec) const;
    bool ScanningAllowed() const;
    void RequestScanners(bool restart);
    void CreateScanners();
    void StartWaitingScanners();
    void ScannerEnded(TSubDirScanner* scanner, std::optional<quint64> bytes);
    void ForgetSubDirSizes();
    QString TypeText(int index);

    std::vector<TFileRec> FItems;
    QString FPath; // without trailing backslash
    QString FPreviousPath;
    bool FPathValid = false;
    bool FIsRecycleBinView = false;
    qint32 FDriveType = 0;
    bool FLoading = false;
    bool FAbort = false;
    bool FRestartScheduled = false;
    bool FUpdatePending = false;
    bool FUpdatesEnabled = true;
    QDateTime FLoadTime;
    quint64 FTotalSize = 0;
    quint64 FSelectedSize = 0;
    int FSelCount = 0;
    int FFileCount = 0;
    int FDirCount = 0;

    TSortSpec FSort;
    bool FSortAfterUpdate = true;
    // The owner refused items of the running load (OnAddFile), so its batches are not whole.
    bool FOwnerRefusedItems = false;
    QString FMask;
    bool FShowDirectories = true;
    TFilterCriteria FCriteria;
    bool FShowExtension = true;
    TFileNameDisplay FFileNameDisplay = fndStored;
    bool FAbbreviatedSize = false;
    QString FAttrSpace;
    TDateTimeDisplay FDateTimeDisplay = dtdDateTimeSec;
    bool FShowMaskInHeader = false;
    bool FShowSubDirSize = false;

    const TListTexts& FTexts;
    QLocale FLocale;
    QString FDateFormat;
    QCollator FCollator;
    TTypeNameCache FTypes;
    TDirTreeLink* FTreeLink = nullptr;

    // The item the view's current row shows; checked before use, searched when stale.
    mutable int FFocusHint = -1;
    std::optional<TRestoreState> FRestore;
    std::shared_ptr<const TVirtualNode> FVirtualNode;
    bool FRenamingAllowed = true;

    TDirWatch* FDirWatch = nullptr;
    bool FWatchForChanges = false;
    QString FNoCheckDrives = QStringLiteral("\\");
    int FChangeInterval = 1000;
    int FMaxChangeDelay = 10000;
    int FBurstCount = 0;
    bool FNameEditing = false;
    QTimer FChangeTimer;
    QElapsedTimer FPendingSince;

    // The running update; its results count only for its generation and when the items
    // have not changed shape (version) since its snapshot.
    std::unique_ptr<TDirUpdater> FUpdater;
    quint64 FUpdateGeneration = 0;
    quint64 FItemsVersion = 0;
    quint64 FUpdateVersion = 0;
    bool FUpdateAgain = false;

    // The running load, and loads that were stopped but whose thread has not yet ended.
    quint64 FGeneration = 0;
    std::unique_ptr<TDirLoader> FLoader;
    std::vector<std::pair<quint64, std::unique_ptr<TDirLoader>>> FStopped;

    // The folder-size scanners, running or waiting, in creation order.
    std::vector<std::unique_ptr<TSubDirScanner>> FScanners;
    bool FScannersPending = false;
    int FMaxSubDirScanner = 3;
    bool FAutoStartThreads = false;
};
