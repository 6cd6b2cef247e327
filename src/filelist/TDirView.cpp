#include "filelist/TDirView.h"

#include "filelist/TDirLoader.h"
#include "filelist/TDirTreeLink.h"
#include "platform/DriveMap.h"
#include "platform/FileAttributes.h"
#include "platform/Locale.h"
#include "platform/StockIconIndex.h"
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
    return path.size() == 2 && path.at(1) == u':';
}

QChar driveLetterOf(const QString& path) {
    return path.size() >= 2 && path.at(1) == u':' ? path.at(0).toUpper() : QChar();
}

// Characters 2..10 of the path, upper-cased, are ":\RECYCLED".
bool isRecycleBinPath(const QString& path) {
    return path.mid(1, 9).toUpper() == QLatin1String(":\\RECYCLED");
}

qint32 driveTypeOf(const QString& path, bool hasTree) {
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
    if (!letter.isNull() && DriveMap::instance().entry(letter))
        return ERROR_NOT_READY;
    return ERROR_PATH_NOT_FOUND;
}

} // namespace

TDirView::TDirView(QObject* parent)
    : QObject(parent), FTexts(TListTexts::For(listLanguage())), FLocale(formatLocale()),
      FDateFormat(ListDateTimeFormat(FDateTimeDisplay, FLocale)),
      FCollator(MakeListCollator(FLocale)), FTypes(FTexts.TypeNameFallback) {}

TDirView::~TDirView() = default;

// ---- Path and loading ----

QString TDirView::Path() const {
    return isBareDrive(FPath) ? FPath + u'\\' : FPath;
}

void TDirView::SetPath(const QString& path) {
    const QString stored = withoutTrailingBackslash(path);
    if (stored == FPath)
        return;
    FPreviousPath = Path();
    Load(stored);
}

void TDirView::Load(const QString& path) {
    FPath = withoutTrailingBackslash(path);
    if (!FUpdatesEnabled || FLoading) {
        FUpdatePending = true;
        if (FLoading)
            ScheduleRestart();
        return;
    }
    StartLoad();
}

void TDirView::Reload() {
    Load(FPath);
}

void TDirView::Update() {
    Load(FPath);
}

void TDirView::SetPathNoLoad(const QString& path) {
    FPath = withoutTrailingBackslash(path);
    FPathValid = false;
    emit OnStartLoading();
    ClearItems();
    emit OnDirUpdated();
    emit OnLoaded();
}

void TDirView::SuspendUpdates() {
    FUpdatesEnabled = false;
}

void TDirView::ResumeUpdates() {
    FUpdatesEnabled = true;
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
    if (FRestartScheduled)
        return;
    FRestartScheduled = true;
    QTimer::singleShot(0, this, &TDirView::Restart);
}

void TDirView::Restart() {
    FRestartScheduled = false;
    FAbort = false;
    FLoading = false;
    FUpdatePending = false;
    Load(FPath);
}

void TDirView::StartLoad() {
    FLoading = true;
    FUpdatePending = false;
    emit OnStartLoading();
    ClearItems();
    FLoadTime = QDateTime::currentDateTimeUtc();
    FDriveType = driveTypeOf(FPath, FTreeLink != nullptr);
    const std::optional<bool> treeSays = FTreeLink ? FTreeLink->IsRecycleBin(Path()) : std::nullopt;
    FIsRecycleBinView = treeSays.value_or(isRecycleBinPath(FPath));

    const std::optional<QByteArray> host = FPath.isEmpty() ? std::nullopt : toHostPath(FPath);
    if (!host) {
        LoadUnreadable(unreachableCode(FPath));
        return;
    }
    TLoadRequest request;
    request.HostDir = *host;
    request.Filter = TFileFilter::Make(FMask, FCriteria, WithCompressionFilter());
    request.ShowDirectories = FShowDirectories;
    request.ShowExtension = FShowExtension;
    request.FileNameDisplay = FFileNameDisplay;
    request.DriveRoot = isBareDrive(FPath);
    request.ParentEntry = Path().size() > 2;
    request.ParentTypeName = FTexts.ParentFolderType;
    request.CollationLocale = FLocale;
    const quint64 generation = ++FGeneration;
    FLoader = std::make_unique<TDirLoader>(
        this, std::move(request),
        [this, generation](std::vector<TFileRec>& batch) { ReceiveBatch(generation, batch); },
        [this, generation](const TLoadResult& result) { LoadDone(generation, result); });
}

// No host directory (empty path, unknown drive, no medium): only the ".." entry.
void TDirView::LoadUnreadable(quint32 code) {
    FPathValid = false;
    if (!FPath.isEmpty())
        emit OnError(Path(), code);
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

void TDirView::ReceiveBatch(quint64 generation, std::vector<TFileRec>& batch) {
    if (generation != FGeneration)
        return;
    FilterByOwner(batch);
    AppendItems(batch);
}

void TDirView::LoadDone(quint64 generation, const TLoadResult& result) {
    if (generation != FGeneration) {
        ReapLoader(generation);
        return;
    }
    FLoader.reset();
    FPathValid = result.Error == 0;
    if (!FPathValid) {
        const quint32 code = win32ErrorFromErrno(result.Error);
        if (Path().size() > 2 || code != ERROR_FILE_NOT_FOUND)
            emit OnError(Path(), code);
    } else if (FShowDirectories && result.DirectoryCount == 0 && FDriveType == dtRemote &&
               FTreeLink) {
        FTreeLink->SetHasNoChildren(Path());
    }
    FinishLoad();
}

void TDirView::ReapLoader(quint64 generation) {
    std::erase_if(FStopped,
                  [generation](const auto& stopped) { return stopped.first == generation; });
}

void TDirView::FinishLoad() {
    FLoading = false;
    if (FPathValid)
        Sort();
    FUpdatePending = false;
    if (FPathValid)
        emit OnDirUpdated();
    emit OnLoaded();
}

bool TDirView::WithCompressionFilter() const {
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
    emit ItemsAboutToBeReset();
    FItems.clear();
    FItems.shrink_to_fit();
    FTotalSize = FSelectedSize = 0;
    FSelCount = FFileCount = FDirCount = 0;
    emit ItemsReset();
}

// Asks OnAddFile about every item, only when someone listens: 100,000 emits are not free.
void TDirView::FilterByOwner(std::vector<TFileRec>& batch) {
    if (!isSignalConnected(QMetaMethod::fromSignal(&TDirView::OnAddFile)))
        return;
    std::erase_if(batch, [this](const TFileRec& rec) {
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
    const int first = Count();
    emit ItemsAboutToBeAppended(first, first + int(batch.size()) - 1);
    for (TFileRec& rec : batch) {
        CountItem(rec);
        FItems.push_back(std::move(rec));
    }
    emit ItemsAppended();
}

void TDirView::CountItem(const TFileRec& rec) {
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
    rec.TypeName =
        rec.IsDirectory ? FTypes.FolderTypeName() : FTypes.TypeName(FullExtensionOf(rec.Name));
    if (rec.IconIndex < 0) {
        const bool program = rec.Ext == QLatin1String("EXE") || rec.Ext == QLatin1String("COM");
        rec.IconIndex = rec.IsDirectory ? IconFolder : program ? IconProgram : IconFile;
    }
    rec.DetailsPending = false;
    return rec;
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
    if (rec.IsDirectory && !(FShowSubDirSize && rec.SizeKnown()))
        return {};
    return FormatListSize(quint64(qMax<qint64>(rec.Size, 0)), FAbbreviatedSize, FLocale);
}

QString TDirView::TypeText(int index) {
    const TFileRec& rec = Item(index);
    if (FSort.SortByExtension && !rec.IsDirectory) {
        const bool lower = FFileNameDisplay == fndNoCap || FFileNameDisplay == fndNice;
        return lower ? rec.Ext.toLower() : rec.Ext;
    }
    return ItemDetails(index).TypeName;
}

QString TDirView::ColumnCaption(int column) const {
    if (column < 0 || column >= kColumnCount)
        return {};
    QString caption = FTexts.ColumnCaptions[column];
    if (column == scName && FShowMaskInHeader && !FMask.isEmpty() && FMask != QLatin1String("*.*"))
        caption += QStringLiteral(" (") + FMask + u')';
    return caption;
}

// ---- Sorting ----

void TDirView::Sort() {
    if (FItems.empty())
        return;
    if (FSort.Column == scType) {
        for (int i = 0; i < Count(); ++i)
            ItemDetails(i);
    }
    ApplyOrder(SortOrder(FItems, FSort, FCollator));
}

void TDirView::ApplyOrder(const std::vector<quint32>& order) {
    emit OrderAboutToChange();
    std::vector<TFileRec> sorted;
    sorted.reserve(FItems.size());
    std::vector<int> newIndexOfOld(FItems.size());
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(FItems[order[i]]));
        newIndexOfOld[order[i]] = int(i);
    }
    FItems.swap(sorted);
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
    if (!FItems.empty())
        Sort();
    emit SortChanged();
}

void TDirView::SetSortByExtension(bool value) {
    FSort.SortByExtension = value;
    NotifyCellsChanged();
}

// ---- Filters and names ----

void TDirView::SetMask(const QString& mask) {
    const QString normalized = TMaskList::Normalize(mask);
    if (normalized == FMask)
        return;
    FMask = normalized;
    emit CaptionsChanged();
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
        if (rec.IsParentEntry)
            continue;
        rec.DisplayName =
            DisplayNameOf(rec.Name, rec.IsDirectory, FShowExtension, FFileNameDisplay);
        ComputeNameKey(rec, FCollator);
    }
    NotifyCellsChanged();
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
    FShowSubDirSize = value;
    NotifyCellsChanged();
}
