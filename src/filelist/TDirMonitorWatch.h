#pragma once

#include "filelist/TDirWatch.h"
#include "tree/TDiscMonitor.h"

#include <QObject>

class TDirView;

// A list's change watching through a TDiscMonitor of its own: it watches the list's
// directory without its subtree (or a recycle bin's trash folders) for changes of file and
// directory names, attributes and last write times, and reports to the list
// (DirectoryChanged, WatchFailed). Made a child
// of the list and installed as its watch (SetDirWatch); the list switches it on with
// WatchForChanges.
class TDirMonitorWatch : public QObject, public TDirWatch {
    Q_OBJECT

public:
    explicit TDirMonitorWatch(TDirView* view);
    ~TDirMonitorWatch() override;

    void WatchDirectory(const QString& path) override;
    void WatchFolders(const QString& anchor, const QList<QByteArray>& hostFolders) override;
    void StopWatching() override;

    TDiscMonitor& Monitor() { return FMonitor; }

private:
    TDirView* FView;
    TDiscMonitor FMonitor;
};
