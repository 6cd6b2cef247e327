#pragma once

#include "filelist/ui/TIconUpdateThread.h"

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QTimer>

class TDirView;
class TOxListView;

// Keeps a file window's icons and thumbnails coming without ever holding up the window: after
// every load, sort, scroll, resize and change of style it hands the worker the items from the
// first visible one to one page beyond the last visible one that still need their type icon
// or (in the thumbnail style) their thumbnail, and puts what comes back into the list. A load
// stops the work first; thumbnails stay while the folder stays and belong to one version of
// their file.
class TListIconLoader : public QObject {
    Q_OBJECT

public:
    explicit TListIconLoader(TOxListView& list);

    void SetPictureProvider(TPictureProvider provider);
    // "ThumbFrameSize": the room between a scaled picture and the thumbnail's edge.
    void SetThumbFrameSize(int frameSize);

    // The thumbnail made for the item at row; a null pixmap while there is none (not yet
    // made, or the file has no picture).
    QPixmap Thumbnail(int row) const;
    // Whether the worker has looked at the item's thumbnail (made one or found no picture).
    bool ThumbnailDone(int row) const;

    // Looks at what is visible again once the events of the moment are handled.
    void Schedule();
    // Stops the work (before a load or a sort); Schedule starts it again.
    void Stop();
    // Work is queued or running (tests wait for the end of it).
    bool Busy() const;

    // Follows the list's directory list: stops for its loads, goes on after them.
    void Attach(TDirView* view);

private:
    struct TThumb {
        quint64 Stamp = 0;
        QPixmap Picture; // null: the file has no picture
    };

    void StartNow();
    QList<TIconJob> VisibleJobs() const;
    void LoadStarted();
    void IconResolved(quint64 generation, int row, const QString& name,
                      const QStringList& iconNames);
    void ThumbnailReady(quint64 generation, int row, const QString& name, quint64 stamp,
                        const QImage& thumbnail);
    int RowOf(int row, const QString& name) const;

    TOxListView& FList;
    TDirView* FView = nullptr;
    TIconUpdateThread* FWorker;
    QTimer FTimer;
    quint64 FGeneration = 0;
    int FFrameSize = 3;
    QString FThumbFolder; // the folder the thumbnails are of, and its host path
    QByteArray FThumbHost;
    QSize FThumbSize;
    QHash<QString, TThumb> FThumbs;
};
