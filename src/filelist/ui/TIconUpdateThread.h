#pragma once

#include <QImage>
#include <QObject>
#include <QPalette>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// One item the icon worker is to look at, in the order of the queue.
struct TIconJob {
    int Row = -1;      // where the item stood when the job was made
    QString Name;      // the item's name in the list's folder
    quint64 Stamp = 0; // its modification time: a thumbnail belongs to one version
    bool NeedIcon = false;
    bool NeedThumbnail = false;
};

// Loads the picture of a file for its thumbnail (the main window's picture provider): a null
// image when the file has none. Called on the worker; must be safe on any thread and must not
// depend on anything the window destroys (hold what it needs by shared pointer).
using TPictureProvider =
    std::function<QImage(const QByteArray& hostPath, const QString& name, const QSize& size)>;

// The background worker of a file list: resolves the type icons of the items (the theme's
// icon names by the name's type) and, in the thumbnail style, makes their thumbnails, in
// the order it is given, which is the order the user sees them from the top. Start replaces
// the queue, so a scrolled list starts again at its new top instead of finishing the old page.
// Results come back to the owner's thread as signals and carry the generation they were asked
// for. The work runs on a shared pool of low-priority threads; stopping only tells the work
// to end after the item at hand and never waits, and a worker never touches the list.
class TIconUpdateThread : public QObject {
    Q_OBJECT

public:
    explicit TIconUpdateThread(QObject* parent = nullptr);
    ~TIconUpdateThread() override;

    void SetPictureProvider(TPictureProvider provider);
    // The look of the thumbnails: size, ThumbFrameSize and the colours of the frames.
    void SetThumbnailLook(const QSize& size, int frameSize, const QPalette& palette);

    // Replaces the work with jobs for the items of folderHost (a host path; empty: no
    // thumbnails). Results of earlier generations are no longer delivered.
    void Start(quint64 generation, const QByteArray& folderHost, const QList<TIconJob>& jobs);
    // Drops the queued work; the item at hand is finished and not delivered.
    void Stop();
    // Work is queued or running.
    bool Busy() const;

    // The theme's icon names for a file name (its type's icon, then the generic one).
    static QStringList IconNamesFor(const QString& name);

signals:
    void IconResolved(quint64 generation, int row, const QString& name,
                      const QStringList& iconNames);
    void ThumbnailReady(quint64 generation, int row, const QString& name, quint64 stamp,
                        const QImage& thumbnail);

private:
    struct TState;
    static void Run(const std::shared_ptr<TState>& state);

    std::shared_ptr<TState> FState;
};
