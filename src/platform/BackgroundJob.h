#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace platform {

// What the owner of a piece of background work and the thread that runs it share: the
// cancel flag the work checks, and the lock that keeps a result from being posted to an
// owner that has cancelled (and may be gone).
class BackgroundJob {
public:
    // After this returns no result of the job is posted any more, and one already posted
    // does not run. Never waits for the work itself. Safe from any thread.
    void cancel();
    bool isCancelled() const { return FCancel.load(std::memory_order_relaxed); }
    // The flag the work checks (between entries, folders, steps).
    const std::atomic<bool>& cancelFlag() const { return FCancel; }

private:
    friend class BackgroundRunner;
    std::atomic<bool> FCancel{false};
    std::mutex FPostLock;
};

// What work hands back: it runs on the receiver's thread.
using BackgroundResult = std::function<void()>;
using BackgroundWork = std::function<BackgroundResult(const std::atomic<bool>& cancel)>;

// Runs work on a thread of a pool kept for background work, at the lowest priority; the
// thread returns to the pool by itself when the work ends. The result work returns (when not
// empty) is then queued to receiver's thread and runs there only while the job is not
// cancelled. The owner must cancel the job before receiver is destroyed; it never waits
// for the thread.
std::shared_ptr<BackgroundJob> startBackgroundJob(QObject* receiver, BackgroundWork work);

// The number of jobs started and not yet ended (posted their result or dropped it). When it
// is 0, every result there will be is queued already: a test that then runs the event loop
// has seen all of them.
int unfinishedBackgroundJobs();

} // namespace platform
