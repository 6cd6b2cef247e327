#include "platform/BackgroundJob.h"

#include "platform/TreeCount.h"

#include <QThreadPool>

namespace platform {

namespace {

std::atomic<int> gUnfinished{0};

} // namespace

void BackgroundJob::cancel() {
    // Taken so that a worker that is posting its result right now finishes posting first;
    // the result then sees the flag when it runs.
    std::lock_guard lock(FPostLock);
    FCancel.store(true, std::memory_order_relaxed);
}

class BackgroundRunner {
public:
    static void run(QObject* receiver, const std::shared_ptr<BackgroundJob>& job,
                    const BackgroundWork& work) {
        lowerThreadPriority();
        post(receiver, job, work(job->FCancel));
        gUnfinished.fetch_sub(1, std::memory_order_acq_rel);
    }

private:
    static void post(QObject* receiver, const std::shared_ptr<BackgroundJob>& job,
                     BackgroundResult result) {
        std::lock_guard lock(job->FPostLock);
        if (!result || job->isCancelled())
            return;
        QMetaObject::invokeMethod(
            receiver,
            [job, result = std::move(result)] {
                if (!job->isCancelled())
                    result();
            },
            Qt::QueuedConnection);
    }
};

namespace {

// Scanners of two lists and the directory panel may all run at once; none of them may wait
// behind another's long walk, so the pool is not limited to the number of cores.
QThreadPool& backgroundPool() {
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(64);
        return true;
    }();
    Q_UNUSED(configured);
    return pool;
}

} // namespace

std::shared_ptr<BackgroundJob> startBackgroundJob(QObject* receiver, BackgroundWork work) {
    auto job = std::make_shared<BackgroundJob>();
    gUnfinished.fetch_add(1, std::memory_order_acq_rel);
    backgroundPool().start(
        [receiver, job, work = std::move(work)] { BackgroundRunner::run(receiver, job, work); });
    return job;
}

int unfinishedBackgroundJobs() {
    return gUnfinished.load(std::memory_order_acquire);
}

} // namespace platform
