#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What a file list asks of the change monitor that watches its directory. The monitor
// implements it and reports back through TDirView::DirectoryChanged (something changed in
// the directory) and TDirView::WatchFailed (it can no longer watch). A list works without
// one (TDirView::SetDirWatch(nullptr), the default).
class TDirWatch {
public:
    virtual ~TDirWatch() = default;

    // Watch path (a Windows path, the directory only, not its subtree) for changes of file
    // and directory names, attributes and last write times; replaces an earlier watch.
    virtual void WatchDirectory(const QString& path) = 0;
    // Watch these host folders (each without its subfolders) for the same changes, carried
    // by the monitor of anchor (a drive root); replaces an earlier watch. A recycle-bin view
    // follows its trash folders so.
    virtual void WatchFolders(const QString& anchor, const QList<QByteArray>& hostFolders) = 0;
    // Stop watching; reports of the stopped watch are never delivered afterwards.
    virtual void StopWatching() = 0;
};
