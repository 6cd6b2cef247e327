/*
 * Loads one directory on a worker thread started by the constructor. Run reads the directory or
 * the recycle bin through TBatches, which keeps one record builder and one pending batch per
 * reading part. Records enter a part through Take and leave through Send. Send sorts the batch
 * when an order was asked for, notes its sort refs and run end under a lock, and queues the batch
 * to the receiver. After each part's final Send, Finish merges the runs into the result's order,
 * and Run then queues done.
 */
#include "filelist/TDirLoader.h"

#include "filelist/TRecordBuilder.h"
#include "platform/FindFile.h"
#include "platform/NameMapping.h"
#include "platform/TrashFolders.h"

#include <QObject>

#include <cerrno>
#include <chrono>
#include <mutex>

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

// The record of a trash item: read from disk like any entry, but named and filtered by the
// name it had before deletion; its record name is the item's own path in the trash, and its
// date the deletion date.
bool BuildRecycled(const TrashEntry& entry, const HostPathSnapshot& roots, TRecordBuilder& builder,
                   TFileRec& rec) {
    // The item's facts come from the file in the trash; when that file cannot be examined, the
    // item is left out.
    FindRecord found;
    if (statFindRecord(entry.filesPath, found) != 0)
        return false;
    const qsizetype slash = entry.originalHost.lastIndexOf('/');
    found.name = hostNameToWindows(entry.originalHost.mid(slash + 1));
    if (entry.deletedAt != 0)
        found.lastWriteTime = entry.deletedAt;
    if (!builder.Build(found, rec))
        return false;
    auto shell = std::make_shared<TShellItem>();
    shell->ParsingName = roots.toWindows(entry.filesPath);
    shell->OriginalName = found.name;
    // When the slash is at position 0 (as in "/name") or there is no slash at all, the original
    // folder becomes "/".
    shell->OriginalFolder =
        roots.toWindows(slash <= 0 ? QByteArray("/") : entry.originalHost.left(slash));
    shell->DeletedAt = entry.deletedAt;
    // Falls back to the original name when the trash path maps to an empty text.
    rec.Name = shell->ParsingName.isEmpty() ? found.name : shell->ParsingName;
    rec.Shell = std::move(shell);
    rec.IsRecycleBin = false;
    return true;
}

} // namespace

bool IsExtraEntry(const TLoadRequest& request, const QString& name) {
    return request.ExtraEntry && name.compare(request.ExtraEntry->name, Qt::CaseInsensitive) == 0;
}

TDirLoader::TDirLoader(QObject* receiver, TLoadRequest request, BatchHandler onBatch,
                       DoneHandler onDone, CountHandler onCount)
    : FReceiver(receiver), FOnBatch(std::move(onBatch)), FOnDone(std::move(onDone)),
      FOnCount(std::move(onCount)), FCancel(std::make_shared<std::atomic<bool>>(false)) {
    // The thread starts in the body, after every member is initialised, because it uses them
    // through this at once.
    FThread =
        std::thread([this, request = std::move(request)]() mutable { Run(std::move(request)); });
}

TDirLoader::~TDirLoader() {
    // Cancelling first means the join waits only until the thread's next entry, not for the whole
    // directory.
    Cancel();
    if (FThread.joinable())
        FThread.join();
}

// The batches of one load: each thread that reads collects its own and hands it over when
// it is due; handing over is serialised, so the order the receiver gets them in is the order
// their sort runs are noted in.
class TDirLoader::TBatches {
public:
    struct Part {
        explicit Part(const TLoadRequest& request) : Builder(request) {}
        TRecordBuilder Builder;
        std::vector<TFileRec> Batch;
        // The clock starts when the part is created, so a part's first batch is due 100 ms after
        // the load starts.
        Clock::time_point LastSent = Clock::now();
    };

    TBatches(TDirLoader& loader, const TLoadRequest& request, int parts)
        : FLoader(loader),
          FOrder(request.Order && CanCompareRecords(*request.Order) ? request.Order
                                                                    : std::nullopt) {
        for (int i = 0; i < parts; ++i)
            FParts.push_back(std::make_unique<Part>(request));
    }

    int Count() const { return int(FParts.size()); }
    Part& operator[](int i) { return *FParts[size_t(i)]; }

    void Take(Part& part, TFileRec& rec) {
        part.Batch.push_back(std::move(rec));
        // The check runs only when an entry arrives, so a batch that is due waits for the next
        // entry or for the final Send.
        if (Clock::now() - part.LastSent >= std::chrono::milliseconds(kBatchMilliseconds))
            Send(part);
    }

    void Send(Part& part) {
        part.LastSent = Clock::now();
        if (part.Batch.empty())
            return;
        std::vector<TSortRef> refs;
        // Sorting happens before the lock is taken; only the bookkeeping and the queued call are
        // serialised.
        if (FOrder) {
            std::vector<TFileRec> sorted;
            sorted.reserve(part.Batch.size());
            for (const quint32 index : SortOrder(part.Batch, *FOrder, part.Builder.Collator()))
                sorted.push_back(std::move(part.Batch[index]));
            part.Batch.swap(sorted);
            refs.reserve(part.Batch.size());
            for (const TFileRec& rec : part.Batch)
                refs.push_back(SortRefOf(rec, *FOrder));
        }
        // A shared pointer lets the queued call carry the records without copying the vector; the
        // handler gets them as a non-const reference.
        auto items = std::make_shared<std::vector<TFileRec>>(std::move(part.Batch));
        part.Batch = {};
        const std::lock_guard lock(FSendLock);
        FRefs.insert(FRefs.end(), std::make_move_iterator(refs.begin()),
                     std::make_move_iterator(refs.end()));
        FRunEnds.push_back(FRefs.size());
        // The call is queued while the lock is held, so batches reach the receiver in the same
        // order as their runs in FRunEnds; the merged order's indexes depend on that.
        QMetaObject::invokeMethod(
            FLoader.FReceiver, [handler = FLoader.FOnBatch, items] { handler(*items); },
            Qt::QueuedConnection);
    }

    // After the last Send: the order of everything handed over, when one was asked for.
    void Finish(TLoadResult& result) {
        for (const auto& part : FParts)
            result.DirectoryCount += part->Builder.DirectoryCount();
        if (FOrder && result.Error == 0) {
            result.Order = MergeSortedRuns(FRefs, FRunEnds, *FOrder);
            result.OrderedBy = *FOrder;
        }
    }

private:
    TDirLoader& FLoader;
    std::optional<TSortSpec> FOrder;
    std::vector<std::unique_ptr<Part>> FParts;
    std::mutex FSendLock;
    std::vector<TSortRef> FRefs;
    std::vector<size_t> FRunEnds;
};

void TDirLoader::Run(TLoadRequest request) {
    // Two readers where there are two cores: examining the entries (a system call each) and
    // building their records then take about half the time.
    const int parts = !request.RecycleBin && std::thread::hardware_concurrency() >= 2 ? 2 : 1;
    // A recycle-bin load always uses one part, because ReadRecycleBin fills only part 0.
    TBatches batches(*this, request, parts);
    TLoadResult result;
    if (request.RecycleBin && request.ParentEntry)
        batches[0].Batch.push_back(batches[0].Builder.ParentEntry()); // the bin lists ".." first
    result.Error =
        request.RecycleBin ? ReadRecycleBin(request, batches) : ReadDirectory(request, batches);
    // Appended after reading, so ".." goes out with part 0's final Send.
    if (request.ParentEntry && !request.RecycleBin)
        batches[0].Batch.push_back(batches[0].Builder.ParentEntry());
    for (int i = 0; i < batches.Count(); ++i)
        batches.Send(batches[i]);
    batches.Finish(result);
    auto done = std::make_shared<TLoadResult>(std::move(result));
    // Queued from this same thread after every batch, so done reaches the receiver after the last
    // batch.
    QMetaObject::invokeMethod(
        FReceiver, [handler = FOnDone, done] { handler(*done); }, Qt::QueuedConnection);
}

int TDirLoader::ReadDirectory(const TLoadRequest& request, TBatches& batches) {
    std::atomic<bool> extraOnDisk = false;
    std::vector<FindCallback> callbacks;
    for (int i = 0; i < batches.Count(); ++i) {
        TBatches::Part& part = batches[i];
        // Callback i captures part i, so each callback touches only its own builder and batch.
        callbacks.push_back([&](const FindRecord& found) {
            if (FCancel->load(std::memory_order_relaxed))
                return false;
            if (IsExtraEntry(request, found.name))
                extraOnDisk = true;
            TFileRec rec;
            if (!IsLeftOut(request, found.name) && part.Builder.Build(found, rec))
                batches.Take(part, rec);
            return true;
        });
    }
    const auto counted = [this](size_t entries) {
        if (FOnCount)
            QMetaObject::invokeMethod(
                FReceiver, [handler = FOnCount, entries] { handler(entries); },
                Qt::QueuedConnection);
    };
    const int error = enumerateDirectoryInParts(request.HostDir, callbacks, {}, counted);
    TFileRec rec;
    // The extra entry is added only after a successful read that did not find that name on disk.
    // It goes straight into part 0's batch, so it leaves with the final Send.
    if (error == 0 && request.ExtraEntry && !extraOnDisk &&
        batches[0].Builder.Build(*request.ExtraEntry, rec))
        batches[0].Batch.push_back(std::move(rec));
    return error;
}

int TDirLoader::ReadRecycleBin(const TLoadRequest& request, TBatches& batches) {
    TBatches::Part& part = batches[0];
    for (const QByteArray& folder : request.TrashFolders) {
        const int error = readTrashFolder(folder, [&](const TrashEntry& entry) {
            if (FCancel->load(std::memory_order_relaxed))
                return false;
            TFileRec rec;
            if (BuildRecycled(entry, request.Roots, part.Builder, rec))
                batches.Take(part, rec);
            return true;
        });
        // Only a cancel ends the loop; an error in another folder skips that folder, and the bin
        // still loads with error 0.
        if (error == ECANCELED)
            return error;
    }
    return 0;
}
