#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <memory>

class QTimer;
class TDiscMonitor;
class TDriveTreeModel;

namespace platform {
class DriveMap;
}

// The directory tree's change watching: one monitor per drive on the drive's root with its
// subtree, for directory names only, and one settling timer per drive. A report starts the
// timer at ChangeInterval; a second report while it runs moves it to the larger of
// ChangeInterval and 2000 ms once, and further reports of the same burst move it no more.
// When the timer fires, the drive's root is validated (ValidateDirectory) and
// OnChangeDetected follows. This timer is the tree's own and shares nothing with the
// update rules of the file lists.
//
// A monitor watches the drive's root and the folders the tree has read, not the whole
// drive: only they are compared with the disk when the drive is validated, and a watch per
// directory of a whole drive would use up the user's inotify watches.
//
// A drive gets a monitor only while WatchDirectory is on, when it is not the network and
// its letter is not in NoCheckDrives. The monitors follow the model: a drive whose root
// was expanded or whose directory was selected is watched; leaving a removable drive frees
// its monitor. Used from the user-interface thread.
class TTreeWatcher : public QObject {
    Q_OBJECT

public:
    // model and map must outlive the watcher.
    TTreeWatcher(TDriveTreeModel& model, platform::DriveMap& map, QObject* parent = nullptr);
    ~TTreeWatcher() override;

    // [false] Switching on starts the monitors of every scanned drive (StartAllWatchThreads),
    // switching off stops them all.
    bool WatchDirectory() const { return FWatchDirectory; }
    void SetWatchDirectory(bool value);
    // Milliseconds from a report to the validation [1000]; 0 is ignored. A new value applies
    // to the timers at once.
    int ChangeInterval() const { return FChangeInterval; }
    void SetChangeInterval(int milliseconds);
    // Drive letters never watched; kept upper-cased.
    QString NoCheckDrives() const { return FNoCheckDrives; }
    void SetNoCheckDrives(const QString& letters);
    // The monitors' polling interval when the system's watches run out [1000].
    void SetPollInterval(int milliseconds) { FPollInterval = milliseconds; }

    // Starts the drive's monitor, creating it when needed; nothing for a drive that may not
    // be watched.
    void StartWatchThread(QChar drive);
    void StopWatchThread(QChar drive);
    // Stops the monitor and frees it with its timer.
    void FreeWatchThread(QChar drive);
    // Starts the monitors of every drive from C: whose root was scanned, and of A: or B:
    // when the selection is there.
    void StartAllWatchThreads();
    void StopAllWatchThreads();
    bool WatchThreadActive(QChar drive) const;
    // The drive's monitor, or nullptr.
    TDiscMonitor* Monitor(QChar drive) const;
    // Whether the drive's monitor polls because the system's watches ran out.
    bool WatchThreadPolling(QChar drive) const;
    // A change was reported for the drive: starts or moves its settling timer.
    void ChangeReported(QChar drive);
    // The settling timer of the drive, or nullptr before the first report.
    const QTimer* ChangeTimer(QChar drive) const;

signals:
    // The drive's tree was validated after a change.
    void OnChangeDetected(QChar drive);
    // The drive's root cannot be watched; its monitor was stopped.
    void OnChangeInvalid(QChar drive);
    // The drive's monitor ran out of watches and polls from now on.
    void OnChangePolling(QChar drive);

private:
    struct TDriveWatch {
        std::unique_ptr<TDiscMonitor> Monitor;
        QTimer* Timer = nullptr;
    };
    TDriveWatch* WatchOf(QChar drive);
    const TDriveWatch* WatchOf(QChar drive) const;
    bool MayWatch(QChar drive) const;
    void TimerFired(QChar drive);
    void Invalid(QChar drive);
    void DirectoryChanged(const QString& path, bool driveReady);
    QList<QByteArray> OtherRoots(QChar drive) const;
    QList<QByteArray> ReadFolders(QChar drive) const;
    void UpdateFolders();

    TDriveTreeModel& FModel;
    platform::DriveMap& FMap;
    std::array<TDriveWatch, 28> FWatches;
    bool FWatchDirectory = false;
    int FChangeInterval = 1000;
    int FPollInterval = 1000;
    QString FNoCheckDrives;
    QChar FLastDrive;
    // Collects the changes of the tree's folders into one update of the monitors.
    QTimer* FFoldersTimer = nullptr;
};
