// TDirView: bringing the list up to date with the disk after a change, and the entries the
// update adds, changes and removes.

#include "filelist/TDirUpdater.h"
#include "filelist/TDirView.h"
#include "platform/WinPath.h"

using namespace platform;

void TDirView::Update() {
    if (ServedWithoutReading())
        return;
    if (FIsRecycleBinView) {
        Reload(true);
        return;
    }
    if (FUpdater) {
        FUpdateAgain = true;
        return;
    }
    StartUpdate();
}

// The worker gets a copy of what it compares against (the names share their text).
void TDirView::StartUpdate() {
    FUpdatePending = false;
    const std::optional<QByteArray> host = toHostPath(FPath);
    if (!host) {
        ApplyVanished();
        return;
    }
    std::vector<TKnownItem> known;
    known.reserve(FItems.size());
    for (const TFileRec& rec : FItems)
        known.push_back({rec.Name, rec.Size, rec.LastWriteTime, rec.Attributes, rec.IsDirectory,
                         rec.IsParentEntry});
    FUpdateVersion = FItemsVersion;
    const quint64 generation = ++FUpdateGeneration;
    FUpdater = std::make_unique<TDirUpdater>(
        this, MakeRequest(*host), std::move(known),
        [this, generation](TUpdateResult& result) { UpdateDone(generation, result); });
}

void TDirView::UpdateDone(quint64 generation, TUpdateResult& result) {
    if (generation != FUpdateGeneration)
        return;
    FUpdater.reset();
    if (FItemsVersion != FUpdateVersion) {
        StartUpdate(); // the items changed shape meanwhile: the indexes no longer fit
        return;
    }
    if (result.Vanished)
        ApplyVanished();
    else if (result.Error == 0)
        ApplyDifference(result);
    if (FUpdateAgain) {
        FUpdateAgain = false;
        Update();
    }
}

void TDirView::ApplyVanished() {
    StopWatch();
    FPathValid = false;
    ClearItems();
    emit OnDirUpdated();
}

void TDirView::ApplyDifference(TUpdateResult& result) {
    bool changed = RemoveItems(result.Removed);
    std::vector<int> changedIndexes;
    for (TItemChange& change : result.Changed) {
        // Removals shifted the indexes: count the removed ones below.
        const auto below =
            std::lower_bound(result.Removed.begin(), result.Removed.end(), change.Index);
        const int index = change.Index - int(below - result.Removed.begin());
        ApplyChange(index, change.Now, change.NameChanged);
        changedIndexes.push_back(index);
        changed = true;
    }
    FilterByOwner(result.Added);
    if (!FSortAfterUpdate || !InsertSorted(result.Added, changedIndexes)) {
        if (!result.Added.empty()) {
            AppendItems(result.Added);
            changed = true;
        }
        if (changed && FSortAfterUpdate)
            Sort();
    } else {
        changed = changed || !result.Added.empty();
    }
    if (!changed)
        return;
    FocusTopWhenNone();
    emit OnDirUpdated();
    // New folders get their size too; the scanners that run keep running.
    RequestScanners(false);
}

// A sorted list takes a few new items each at its place, and keeps its order when the
// changed items still stand between their neighbours: a full sort of 100,000 items would
// hold the window for a noticeable time. False (nothing done) when a full sort is needed.
bool TDirView::InsertSorted(std::vector<TFileRec>& added, const std::vector<int>& changed) {
    if (!CanCompareRecords(FSort))
        return false;
    for (const int index : changed) {
        if (!InOrder(index))
            return false;
    }
    constexpr size_t kMaxPlaced = 256;
    if (added.size() > kMaxPlaced) {
        MergeSorted(added);
        return true;
    }
    if (FItems.size() + added.size() > FItems.capacity())
        FItems.reserve(FItems.size() + FItems.size() / 8 + added.size());
    for (TFileRec& rec : added) {
        if (!rec.NameKey)
            ComputeNameKey(rec, FCollator);
        // After equal items, as a stable sort of the appended item would place it.
        const auto at = std::upper_bound(FItems.begin(), FItems.end(), rec,
                                         [this](const TFileRec& a, const TFileRec& b) {
                                             return CompareRecords(a, b, FSort) < 0;
                                         });
        const int index = int(at - FItems.begin());
        ++FItemsVersion;
        FFocusHint = -1;
        emit ItemsAboutToBeInserted(index, index);
        CountItem(rec);
        FItems.insert(at, std::move(rec));
        emit ItemsInserted();
    }
    return true;
}

// Many new items: sorted among themselves, appended, and merged into the sorted list in one
// pass, which costs a fraction of sorting everything again.
void TDirView::MergeSorted(std::vector<TFileRec>& added) {
    std::vector<TFileRec> sorted;
    sorted.reserve(added.size());
    for (const quint32 index : SortOrder(added, FSort, FCollator))
        sorted.push_back(std::move(added[index]));
    const size_t old = FItems.size();
    AppendItems(sorted);
    std::vector<quint32> order;
    order.reserve(FItems.size());
    size_t i = 0;
    size_t j = old;
    while (i < old && j < FItems.size()) {
        // A new item goes after equal ones, as InsertSorted places it.
        if (CompareRecords(FItems[j], FItems[i], FSort) < 0)
            order.push_back(quint32(j++));
        else
            order.push_back(quint32(i++));
    }
    for (; i < old; ++i)
        order.push_back(quint32(i));
    for (; j < FItems.size(); ++j)
        order.push_back(quint32(j));
    ApplyOrder(order);
}

bool TDirView::InOrder(int index) const {
    const TFileRec& rec = FItems[size_t(index)];
    if (index > 0 && CompareRecords(FItems[size_t(index - 1)], rec, FSort) > 0)
        return false;
    return index + 1 >= Count() || CompareRecords(rec, FItems[size_t(index + 1)], FSort) <= 0;
}

// indexes ascending. Few runs leave as row removals, so the view keeps its place without
// work; many scattered ones leave as one reordering with the removed rows dropped.
bool TDirView::RemoveItems(const std::vector<int>& indexes) {
    if (indexes.empty())
        return false;
    std::vector<std::pair<int, int>> runs;
    for (const int index : indexes) {
        if (!runs.empty() && runs.back().second + 1 == index)
            runs.back().second = index;
        else
            runs.emplace_back(index, index);
    }
    ++FItemsVersion;
    FFocusHint = -1;
    for (const int index : indexes)
        UncountItem(FItems[size_t(index)]);
    constexpr size_t kMaxRuns = 64;
    if (runs.size() <= kMaxRuns) {
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            emit ItemsAboutToBeRemoved(run->first, run->second);
            FItems.erase(FItems.begin() + run->first, FItems.begin() + run->second + 1);
            emit ItemsRemoved();
        }
        return true;
    }
    emit OrderAboutToChange();
    std::vector<int> newIndexOfOld(FItems.size(), -1);
    std::vector<TFileRec> kept;
    kept.reserve(FItems.size() - indexes.size());
    size_t next = 0;
    for (size_t i = 0; i < FItems.size(); ++i) {
        if (next < indexes.size() && size_t(indexes[next]) == i) {
            ++next;
            continue;
        }
        newIndexOfOld[i] = int(kept.size());
        kept.push_back(std::move(FItems[i]));
    }
    FItems.swap(kept);
    emit OrderChanged(newIndexOfOld);
    return true;
}

// Also deselects, so that a view deselecting the rows it loses changes nothing twice.
void TDirView::UncountItem(TFileRec& rec) {
    const quint64 size = rec.SizeKnown() ? quint64(rec.Size) : 0;
    FTotalSize -= qMin(FTotalSize, size);
    if (rec.Selected) {
        rec.Selected = false;
        --FSelCount;
        FSelectedSize -= qMin(FSelectedSize, size);
    }
    if (rec.IsParentEntry)
        return;
    --(rec.IsDirectory ? FDirCount : FFileCount);
}

// Keeps the item (its selection, focus and icon) and takes over the facts; the totals move
// by the difference of the 64-bit sizes.
void TDirView::ApplyChange(int index, TFileRec& now, bool nameChanged) {
    TFileRec& rec = FItems[size_t(index)];
    if (nameChanged) {
        rec.Name = now.Name;
        rec.DisplayName = now.DisplayName;
        rec.NameKey = std::move(now.NameKey);
        if (rec.Ext != now.Ext) {
            rec.Ext = now.Ext;
            rec.DetailsPending = true;
        }
    }
    rec.Attributes = now.Attributes;
    rec.LastWriteTime = now.LastWriteTime;
    const bool sizeChanged = !rec.IsDirectory && rec.Size != now.Size;
    if (sizeChanged) {
        const quint64 old = rec.SizeKnown() ? quint64(rec.Size) : 0;
        const quint64 size = now.Size >= 0 ? quint64(now.Size) : 0;
        FTotalSize = FTotalSize - qMin(FTotalSize, old) + size;
        if (rec.Selected)
            FSelectedSize = FSelectedSize - qMin(FSelectedSize, old) + size;
        rec.Size = now.Size;
    }
    emit ItemsChanged(index, index);
    if (sizeChanged)
        emit OnFileSizeChanged(index);
}
