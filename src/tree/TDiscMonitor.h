#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

namespace platform {
class DirectoryWatch;
}

// What counts as a change for a TDiscMonitor: the bits of the system's change filter.
enum TMonitorFilter : unsigned {
    moFilename = 0x1,
    moDirName = 0x2,
    moAttributes = 0x4,
    moSize = 0x8,
    moLastWrite = 0x10,
    moSecurity = 0x100,
};

// Watches one directory, optionally with its subtree, on a thread of its own and reports on
// the user-interface thread that something changed (OnChange) or that the directory cannot
// be watched (OnInvalid). All changes that wake the thread together make one OnChange: a
// rename is one change, not two.
//
// Stop ends the thread: it is woken and joined, never suspended or killed, and a report it
// had already sent is dropped, so nothing from before a Stop is delivered after the next
// Start. When the system runs out of watches, the monitor polls at PollInterval instead and
// says so once per Start through OnPolling; it never silently stops reporting.
//
// Used from the user-interface thread; the monitor must be destroyed there.
class TDiscMonitor : public QObject {
    Q_OBJECT

public:
    explicit TDiscMonitor(QObject* parent = nullptr);
    ~TDiscMonitor() override;

    // The Windows path of the directory; a new value re-arms a running watch.
    QString Directory() const { return FDirectory; }
    void SetDirectory(const QString& directory);
    // TMonitorFilter bits [moFilename]; a new value re-arms a running watch. The empty set
    // raises ENorvaneError "Some filter condition must be set." and keeps the filters.
    unsigned Filters() const { return FFilters; }
    void SetFilters(unsigned filters);
    // Watch the whole subtree [true]; a new value re-arms a running watch.
    bool SubTree() const { return FSubTree; }
    void SetSubTree(bool subTree);
    // Host directories left out of the subtree (mount points of other drives).
    void SetExcluded(const QList<QByteArray>& excluded);
    // Limits the subtree to these folders (host paths), each watched without its
    // subdirectories; the directory itself is always watched. Applies to a running watch at
    // once, keeping the changes it has seen. Without a call the whole subtree is watched.
    void SetFolders(const QList<QByteArray>& hostFolders);
    // The polling interval in milliseconds when watches run out [1000].
    void SetPollInterval(int milliseconds) { FPollInterval = milliseconds; }

    bool Active() const { return FThread.joinable(); }
    void SetActive(bool active) { active ? Start() : Stop(); }
    // Starts watching with the current values; restarts when already running. The watch is
    // armed on the monitor's thread, and OnStarted tells when: a change made before then
    // may go unreported.
    void Start();
    // Stops watching; returns when the thread has ended.
    void Stop();
    // Whether the running watch fell back to polling.
    bool Polling() const { return FPolling; }
    // How many reports the monitor's threads have sent so far, delivered or dropped.
    quint64 ReportsSent() const { return FReportsSent; }

signals:
    // The watch of the last Start is armed (also when it polls).
    void OnStarted();
    void OnChange();
    void OnInvalid();
    // The watches ran out: from now on the directory is polled.
    void OnPolling();

private:
    void Run(std::shared_ptr<platform::DirectoryWatch> watch, quint64 generation);
    void Deliver(quint64 generation, int what);

    QString FDirectory;
    unsigned FFilters = moFilename;
    bool FSubTree = true;
    QList<QByteArray> FExcluded;
    std::optional<QList<QByteArray>> FFolders;
    int FPollInterval = 1000;
    bool FPolling = false;
    std::thread FThread;
    std::shared_ptr<platform::DirectoryWatch> FWatch;
    // Counts the starts; a report carries the count of its thread and is dropped when the
    // monitor has been stopped or restarted since.
    std::atomic<quint64> FGeneration{0};
    std::atomic<quint64> FReportsSent{0};
};
