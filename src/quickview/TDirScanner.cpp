#include "quickview/TDirScanner.h"

#include "platform/BackgroundJob.h"
#include "platform/TreeCount.h"

TDirScanner::TDirScanner(const QByteArray& hostFolder, QObject* parent)
    : QObject(parent), FHostFolder(hostFolder) {
    FJob = platform::startBackgroundJob(
        this, [this, hostFolder](const std::atomic<bool>& cancel) -> platform::BackgroundResult {
            const platform::TreeCount count = platform::countTree(hostFolder, cancel);
            // Runs on this object's thread, and only while the job is not cancelled, which
            // the destructor does first: this is alive then.
            return [this, count] {
                if (count.complete)
                    emit Reported(count.files, count.folders, count.bytes);
                emit Finished();
            };
        });
}

TDirScanner::~TDirScanner() {
    Terminate();
}

void TDirScanner::Terminate() {
    FJob->cancel();
}

bool TDirScanner::Terminated() const {
    return FJob->isCancelled();
}
