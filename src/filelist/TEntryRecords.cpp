/*
 * Builds file records for entries named one at a time. TEntryRecordMaker stats one entry in its
 * request's host folder and hands the result to a TRecordBuilder, using a request widened to let
 * every name and directory through. TBackgroundRecordMaker runs one such maker on a thread of its
 * own: Add queues entries under the mutex and wakes the worker, Work takes the queue in batches
 * and builds them with the lock released, and Take waits for the queue and the current batch
 * before moving the records out. The destructor raises the stop flag and joins the thread.
 */
#include "filelist/TEntryRecords.h"

#include "platform/FindFile.h"
#include "platform/TreeCount.h"

namespace {

TLoadRequest showingEverything(TLoadRequest request) {
    // The mask "*" with empty criteria passes every name, and ShowDirectories keeps made folders
    // from being left out.
    request.Filter = TFileFilter::Make(QStringLiteral("*"), TFilterCriteria{}, false);
    request.ShowDirectories = true;
    return request;
}

} // namespace

TEntryRecordMaker::TEntryRecordMaker(TLoadRequest request)
    : FRequest(showingEverything(std::move(request))), FBuilder(FRequest) {}

bool TEntryRecordMaker::Make(const QByteArray& hostName, const QString& name, TFileRec& rec) {
    const QByteArray& dir = FRequest.HostDir;
    platform::FindRecord found;
    // An empty name is refused before the disk is touched; any non-zero result from
    // statFindRecord, such as an entry gone meanwhile, also gives false.
    if (name.isEmpty() ||
        platform::statFindRecord(dir + (dir.endsWith('/') ? "" : "/") + hostName, found) != 0)
        return false;
    // The record carries the name the list shows, not the host name that was statted.
    found.name = name;
    return FBuilder.Build(found, rec);
}

TBackgroundRecordMaker::TBackgroundRecordMaker(TLoadRequest request)
    : FMaker(std::move(request)), FThread([this] { Work(); }) {}

TBackgroundRecordMaker::~TBackgroundRecordMaker() {
    {
        std::lock_guard lock(FMutex);
        // The flag is set under the lock so the worker's wait predicate sees it; entries still
        // queued are never built.
        FStop = true;
    }
    FWake.notify_one();
    FThread.join();
}

void TBackgroundRecordMaker::Add(const QByteArray& hostName, const QString& name) {
    {
        std::lock_guard lock(FMutex);
        FQueue.emplace_back(hostName, name);
    }
    FWake.notify_one();
}

void TBackgroundRecordMaker::WaitIdle() {
    std::unique_lock lock(FMutex);
    // Waiting for both conditions matters: a batch already taken out of the queue but not yet
    // stored still counts as work.
    FIdle.wait(lock, [this] { return FQueue.empty() && !FBusy; });
}

std::vector<TFileRec> TBackgroundRecordMaker::Take() {
    WaitIdle();
    std::lock_guard lock(FMutex);
    // Exchanging empties FRecords, so a later Take returns only records built after this one.
    return std::exchange(FRecords, {});
}

void TBackgroundRecordMaker::Work() {
    platform::lowerThreadPriority();
    std::unique_lock lock(FMutex);
    for (;;) {
        FWake.wait(lock, [this] { return FStop || !FQueue.empty(); });
        // Stop is checked before any queued work, so a pending batch is dropped.
        if (FStop)
            return;
        // Everything queued so far in one go: the lock is taken once per batch, not per entry.
        std::deque<std::pair<QByteArray, QString>> batch = std::exchange(FQueue, {});
        FBusy = true;
        // The lock is released while building, so Add on other threads never waits for disk reads.
        lock.unlock();
        std::vector<TFileRec> made;
        made.reserve(batch.size());
        for (const auto& [hostName, name] : batch) {
            made.emplace_back();
            if (!FMaker.Make(hostName, name, made.back()))
                made.pop_back();
        }
        lock.lock();
        FRecords.insert(FRecords.end(), std::make_move_iterator(made.begin()),
                        std::make_move_iterator(made.end()));
        FBusy = false;
        // Idle waiters are woken only when nothing new was queued meanwhile; otherwise the loop's
        // predicate holds and the next batch starts at once.
        if (FQueue.empty())
            FIdle.notify_all();
    }
}
