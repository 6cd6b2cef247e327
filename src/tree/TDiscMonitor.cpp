/*
 * Watches a directory on a worker thread and turns what the watch reports into Qt signals on the
 * owner's thread. The setters store a setting and, when the monitor is active, restart it. Start
 * first stops any earlier thread, then takes a new generation number and runs Run on a fresh
 * shared DirectoryWatch. Run posts queued reports tagged with that generation, and Deliver drops
 * any tag that is no longer current, so a stopped thread's reports never become signals.
 */
#include "tree/TDiscMonitor.h"

#include "platform/DirectoryWatch.h"
#include "platform/ENorvaneError.h"
#include "platform/WinPath.h"

namespace {

// Kinds of report the worker posts; Deliver turns each into one signal.
enum TReport { rpStarted, rpChange, rpInvalid, rpPolling };

} // namespace

TDiscMonitor::TDiscMonitor(QObject* parent) : QObject(parent) {}

TDiscMonitor::~TDiscMonitor() {
    Stop();
}

void TDiscMonitor::SetDirectory(const QString& directory) {
    if (directory == FDirectory)
        return;
    FDirectory = directory;
    if (Active())
        Start();
}

void TDiscMonitor::SetFilters(unsigned filters) {
    // Zero is refused with an error even while the monitor is idle.
    if (filters == 0)
        throw ENorvaneError(QStringLiteral("Some filter condition must be set."));
    if (filters == FFilters)
        return;
    FFilters = filters;
    if (Active())
        Start();
}

void TDiscMonitor::SetSubTree(bool subTree) {
    if (subTree == FSubTree)
        return;
    FSubTree = subTree;
    if (Active())
        Start();
}

void TDiscMonitor::SetExcluded(const QList<QByteArray>& excluded) {
    // No restart here: the list only reaches a watch at the next Start.
    FExcluded = excluded;
}

void TDiscMonitor::SetFolders(const QList<QByteArray>& hostFolders) {
    // Kept so a later Start applies it, and also handed to a running watch without restarting it.
    FFolders = hostFolders;
    if (FWatch)
        FWatch->setFolders(hostFolders);
}

void TDiscMonitor::Start() {
    Stop();
    FPolling = false;
    // Taken after Stop's own increment, so only this thread's reports match FGeneration.
    const quint64 generation = ++FGeneration;
    const auto host = platform::toHostPath(FDirectory);
    // A directory with no host path gives the watch an empty path.
    auto watch = std::make_shared<platform::DirectoryWatch>(host.value_or(QByteArray()), FFilters,
                                                            FSubTree, FExcluded, FPollInterval);
    if (FFolders)
        watch->setFolders(*FFolders);
    FWatch = watch;
    // The thread holds its own copy of the watch pointer.
    FThread = std::thread([this, watch, generation] { Run(watch, generation); });
}

void TDiscMonitor::Stop() {
    // A new generation first: whatever the old thread queued is dropped on arrival.
    ++FGeneration;
    // Wakes a blocked wait so Run sees Woken and returns, letting join finish.
    if (FWatch)
        FWatch->wake();
    if (FThread.joinable())
        FThread.join();
    FWatch.reset();
}

void TDiscMonitor::Run(std::shared_ptr<platform::DirectoryWatch> watch, quint64 generation) {
    auto report = [this, generation](int what) {
        ++FReportsSent;
        QMetaObject::invokeMethod(
            this, [this, generation, what] { Deliver(generation, what); }, Qt::QueuedConnection);
    };
    // A directory that cannot be watched is reported once; the thread then waits to be
    // stopped, as a new directory means a new start.
    if (!watch->open()) {
        report(rpInvalid);
        while (watch->wait() != platform::DirectoryWatch::Woken) {
        }
        return;
    }
    // A watch that polls from the start says so before it counts as started.
    bool toldPolling = watch->polling();
    if (toldPolling)
        report(rpPolling);
    report(rpStarted);
    for (;;) {
        if (watch->polling() && !toldPolling) {
            toldPolling = true;
            report(rpPolling);
        }
        const auto result = watch->wait();
        if (result == platform::DirectoryWatch::Woken)
            return;
        // Loops back so the check at the top posts rpPolling once.
        if (result == platform::DirectoryWatch::Polling)
            continue;
        if (result == platform::DirectoryWatch::Invalid) {
            report(rpInvalid);
            while (watch->wait() != platform::DirectoryWatch::Woken) {
            }
            return;
        }
        report(rpChange);
    }
}

void TDiscMonitor::Deliver(quint64 generation, int what) {
    // Reports from an earlier generation are ignored.
    if (generation != FGeneration)
        return;
    switch (what) {
    case rpStarted:
        emit OnStarted();
        break;
    case rpChange:
        emit OnChange();
        break;
    case rpInvalid:
        emit OnInvalid();
        break;
    case rpPolling:
        // Set before the signal so its handlers already see polling.
        FPolling = true;
        emit OnPolling();
        break;
    }
}
