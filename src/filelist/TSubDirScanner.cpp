/*
 * Runs each scanner's tree count as a background job and reports the total through the caller's
 * callback. Process-wide atomics track how many counts run now and the most at once, for tests.
 * The worker counts under cancellation and returns a closure that the job runs on receiver's
 * thread. Terminate cancels the job, and the destructor calls it.
 */
#include "filelist/TSubDirScanner.h"

#include "platform/BackgroundJob.h"
#include "platform/TreeCount.h"

#include <atomic>

namespace {

std::atomic<int> gRunning{0};
std::atomic<int> gMostAtOnce{0};
std::function<void(const QByteArray&)> gTestGate;

// Counted as running for as long as it lives.
class TRunningCount {
public:
    TRunningCount() {
        const int now = gRunning.fetch_add(1) + 1;
        int most = gMostAtOnce.load();
        // This raises the maximum only when now exceeds it. A failed exchange reloads most, so a
        // larger value stored at the same moment wins; with most 3 and now 4, it stores 4.
        while (now > most && !gMostAtOnce.compare_exchange_weak(most, now)) {
        }
    }
    ~TRunningCount() { gRunning.fetch_sub(1); }
};

} // namespace

TSubDirScanner::TSubDirScanner(const QString& name, const QByteArray& hostPath)
    : FName(name), FHostPath(hostPath) {}

TSubDirScanner::~TSubDirScanner() {
    Terminate();
}

void TSubDirScanner::Start(QObject* receiver, TEnded ended) {
    FJob = platform::startBackgroundJob(
        receiver,
        [this, path = FHostPath,
         ended = std::move(ended)](const std::atomic<bool>& cancel) -> platform::BackgroundResult {
            std::optional<quint64> bytes;
            {
                // The inner scope ends the running count before the result closure is built.
                TRunningCount running;
                if (gTestGate)
                    gTestGate(path);
                const platform::TreeCount count = platform::countTree(path, cancel);
                // An incomplete count, cancelled or failed partway, leaves bytes empty.
                if (count.complete)
                    bytes = count.bytes;
            }
            // Runs only while the job is not cancelled, which the destructor does first: the
            // scanner is alive then.
            return [this, ended, bytes] { ended(this, bytes); };
        });
}

void TSubDirScanner::Terminate() {
    if (FJob)
        FJob->cancel();
}

int TSubDirScanner::RunningNow() {
    return gRunning.load();
}

int TSubDirScanner::MostAtOnce() {
    return gMostAtOnce.load();
}

void TSubDirScanner::ResetMostAtOnce() {
    // This resets to the current count, not 0, so counts already running still show.
    gMostAtOnce.store(gRunning.load());
}

void TSubDirScanner::SetTestGate(std::function<void(const QByteArray&)> gate) {
    gTestGate = std::move(gate);
}
