/*
 * Connects a list to a TDiscMonitor of its own. The constructor fixes which changes count and
 * sends the monitor's change and invalid reports to the list's slots. Each watch call sets the
 * directory, the subtree flag and the folder set, then starts the monitor.
 */
#include "filelist/TDirMonitorWatch.h"

#include "filelist/TDirView.h"

TDirMonitorWatch::TDirMonitorWatch(TDirView* view) : QObject(view), FView(view) {
    FMonitor.SetFilters(moFilename | moDirName | moAttributes | moLastWrite);
    FMonitor.SetSubTree(false);
    connect(&FMonitor, &TDiscMonitor::OnChange, view, &TDirView::DirectoryChanged);
    connect(&FMonitor, &TDiscMonitor::OnInvalid, view, &TDirView::WatchFailed);
    view->SetDirWatch(this);
}

TDirMonitorWatch::~TDirMonitorWatch() {
    FMonitor.Stop();
}

void TDirMonitorWatch::WatchDirectory(const QString& path) {
    FMonitor.SetDirectory(path);
    // WatchFolders turns the subtree on and sets folders, so a plain directory watch must turn the
    // subtree off and clear the folders that an earlier recycle-bin watch left behind.
    FMonitor.SetSubTree(false);
    FMonitor.SetFolders({});
    FMonitor.Start();
}

void TDirMonitorWatch::WatchFolders(const QString& anchor, const QList<QByteArray>& hostFolders) {
    FMonitor.SetDirectory(anchor);
    FMonitor.SetSubTree(true);
    FMonitor.SetFolders(hostFolders);
    FMonitor.Start();
}

void TDirMonitorWatch::StopWatching() {
    FMonitor.Stop();
}
