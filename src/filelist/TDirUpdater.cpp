/*
 * Works out on a worker thread what changed in a directory since a list last showed it. Compare
 * enumerates the host directory and passes each entry that is kept to a TComparer. The comparer
 * first matches entries against the known items by exact name, then, in Finish, by case-folded
 * name; known items that nothing matched become removals. The constructor starts the thread at
 * once and queues the finished result to the receiver's thread.
 */
#include "filelist/TDirUpdater.h"

#include "filelist/TRecordBuilder.h"
#include "platform/FileAttributes.h"
#include "platform/NameMapping.h"

#include <QHash>
#include <QObject>

#include <cerrno>

using namespace platform;

namespace {

// Collects the difference while the directory is enumerated.
class TComparer {
public:
    // ".." entries are marked seen in advance and kept out of FExact, so no entry matches them and
    // Finish never removes them. FTakeNewCase is true only when names are shown as stored; in
    // every other display mode a difference only in letter case is taken without NameChanged.
    TComparer(const TLoadRequest& request, const std::vector<TKnownItem>& known)
        : FBuilder(request), FKnown(known), FSeen(known.size(), false),
          FTakeNewCase(request.FileNameDisplay == fndStored) {
        FExact.reserve(qsizetype(known.size()));
        for (size_t i = 0; i < known.size(); ++i) {
            if (known[i].IsParentEntry)
                FSeen[i] = true; // never removed
            else
                FExact.insert(known[i].Name, int(i));
        }
    }

    // Most entries are unchanged: they are checked against the shown item without
    // building a record.
    void Found(const FindRecord& found) {
        if (!FBuilder.Passes(found))
            return;
        // An exact match whose kind, attributes, time and (for files) size are equal is only
        // marked seen; no record is built for it.
        const auto it = FExact.constFind(found.name);
        if (it != FExact.constEnd() && Unchanged(it.value(), found)) {
            FSeen[size_t(it.value())] = true;
            return;
        }
        // Reached when there is no exact match or the match differs. If Take refuses an exact
        // match because its kind changed, the record waits in FUnmatched, where it can still pair
        // with another unseen item by case or be added.
        TFileRec rec;
        FBuilder.Build(found, rec, false);
        if (it == FExact.constEnd() || !Take(it.value(), rec))
            FUnmatched.push_back(std::move(rec));
    }

    // Entries without an exact match take a shown item of another letter case that
    // nothing matched; the rest are new.
    TUpdateResult Finish() {
        // Only unseen known items go into buckets, and several can share one folded name, e.g.
        // "ReadMe" and "README" both fold into the same key.
        QHash<QString, std::vector<int>> byFolded;
        for (size_t i = 0; i < FKnown.size(); ++i) {
            if (!FSeen[i])
                byFolded[caseFoldedName(FKnown[i].Name)].push_back(int(i));
        }
        for (TFileRec& rec : FUnmatched) {
            bool taken = false;
            if (!byFolded.isEmpty()) {
                const auto it = byFolded.find(caseFoldedName(rec.Name));
                if (it != byFolded.end()) {
                    // A taken index is set to -1, so a later entry with the same folded name moves
                    // on to the next item in the bucket. With known "readme" and "ReadMe" and disk
                    // entries "README" and "Readme", each entry takes a different item.
                    for (int& index : it.value()) {
                        if (index >= 0 && !FSeen[size_t(index)] && Take(index, rec)) {
                            index = -1;
                            taken = true;
                            break;
                        }
                    }
                }
            }
            if (!taken) {
                // Records that are added go through FBuilder.Name before they leave, just as
                // renamed ones do in Take.
                FBuilder.Name(rec);
                FResult.Added.push_back(std::move(rec));
            }
        }
        // The loop runs in index order, so Removed comes out ascending.
        for (size_t i = 0; i < FKnown.size(); ++i) {
            if (!FSeen[i])
                FResult.Removed.push_back(int(i));
        }
        FResult.DirectoryCount = FBuilder.DirectoryCount();
        return std::move(FResult);
    }

private:
    bool Unchanged(int index, const FindRecord& found) const {
        const TKnownItem& old = FKnown[size_t(index)];
        const bool directory = found.attributes & FileAttributeDirectory;
        // Attributes include the directory bit; size is compared only for files.
        return old.IsDirectory == directory && old.Attributes == found.attributes &&
               old.LastWriteTime == found.lastWriteTime && (directory || old.Size == found.size);
    }

    // Marks the known item as seen by rec and notes what changed; false when the kind
    // differs (then rec is a new item and the known one goes).
    bool Take(int index, TFileRec& rec) {
        const TKnownItem& old = FKnown[size_t(index)];
        if (old.IsDirectory != rec.IsDirectory)
            return false;
        FSeen[size_t(index)] = true;
        const bool nameChanged = FTakeNewCase && old.Name != rec.Name;
        const bool factsChanged = !rec.IsDirectory && old.Size != rec.Size;
        // Nothing differs (for example, a case-only rename while FTakeNewCase is false): the item
        // counts as seen and no change is reported.
        if (!nameChanged && !factsChanged && old.Attributes == rec.Attributes &&
            old.LastWriteTime == rec.LastWriteTime)
            return true;
        if (nameChanged)
            FBuilder.Name(rec);
        TItemChange change;
        change.Index = index;
        change.NameChanged = nameChanged;
        change.Now = std::move(rec);
        FResult.Changed.push_back(std::move(change));
        return true;
    }

    TRecordBuilder FBuilder;
    const std::vector<TKnownItem>& FKnown;
    std::vector<bool> FSeen;
    bool FTakeNewCase;
    QHash<QString, int> FExact;
    std::vector<TFileRec> FUnmatched;
    TUpdateResult FResult;
};

} // namespace

TDirUpdater::TDirUpdater(QObject* receiver, TLoadRequest request, std::vector<TKnownItem> known,
                         DoneHandler onDone)
    : FReceiver(receiver), FOnDone(std::move(onDone)),
      FCancel(std::make_shared<std::atomic<bool>>(false)) {
    // The thread captures this; the destructor joins it, so the updater outlives the thread. The
    // handler is copied into the queued call, so the call does not read FOnDone of an updater that
    // has already been destroyed. The result sits behind a shared_ptr that the call carries.
    FThread = std::thread([this, request = std::move(request), known = std::move(known)]() mutable {
        auto result = std::make_shared<TUpdateResult>(Compare(request, known, *FCancel));
        QMetaObject::invokeMethod(
            FReceiver, [handler = FOnDone, result] { handler(*result); }, Qt::QueuedConnection);
    });
}

TDirUpdater::~TDirUpdater() {
    // Cancelling first makes the thread stop at its next entry instead of reading the rest of the
    // directory before the join returns.
    Cancel();
    if (FThread.joinable())
        FThread.join();
}

TUpdateResult TDirUpdater::Compare(const TLoadRequest& request,
                                   const std::vector<TKnownItem>& known,
                                   const std::atomic<bool>& cancel) {
    TComparer comparer(request, known);
    bool extraOnDisk = false;
    const int error = enumerateDirectory(request.HostDir, [&](const FindRecord& found) {
        // Returning false ends the enumeration.
        if (cancel.load(std::memory_order_relaxed))
            return false;
        // This is checked before IsLeftOut, so an entry that is on disk but left out still stops
        // the extra entry from being fed again.
        extraOnDisk = extraOnDisk || IsExtraEntry(request, found.name);
        if (!IsLeftOut(request, found.name))
            comparer.Found(found);
        return true;
    });
    // The extra entry is fed only after a read that succeeded, after all real entries, and only
    // when the disk did not already hold it.
    if (error == 0 && request.ExtraEntry && !extraOnDisk)
        comparer.Found(*request.ExtraEntry);
    if (error != 0) {
        TUpdateResult failed;
        failed.Error = error;
        // Only ENOENT and ENOTDIR mean the directory vanished; other errors keep Vanished false.
        // What the comparer gathered is discarded.
        failed.Vanished = error == ENOENT || error == ENOTDIR;
        return failed;
    }
    return comparer.Finish();
}
