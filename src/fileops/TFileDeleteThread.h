#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <functional>

// Watches paths in the background and reports, on the owner's thread, those that have
// disappeared; the tree uses it after a drag moved one of its folders elsewhere. It starts
// at once and frees itself when it ends: at the deadline, when no path is left, when told to
// stop, or when its owner is destroyed. The worker never looks at the owner: the object
// lives on the owner's thread, and whether the owner still exists is asked there, in the
// queued call that runs the callback.
class TFileDeleteThread : public QThread {
    Q_OBJECT

public:
    // Called with the thread and the Windows paths found gone in one pass.
    using Callback = std::function<void(TFileDeleteThread*, const QStringList&)>;

    // paths are Windows paths, translated now (on the caller's thread); seconds is how long
    // to watch. owner receives the callback on its thread and its end stops the watching;
    // create the watcher on the owner's thread.
    TFileDeleteThread(const QStringList& paths, Callback callback, QObject* owner, int seconds);
    ~TFileDeleteThread() override;

    // Ends the watching soon; safe from any thread.
    void Stop();

signals:
    // The same report as the callback, for those who prefer a signal.
    void PathsGone(const QStringList& paths);

protected:
    void run() override;

private:
    bool waitPass();
    void report(const QStringList& gone);

    struct Watched {
        QString path;
        QByteArray host;
    };
    QList<Watched> FWatched;
    Callback FCallback;
    QPointer<QObject> FOwner; // read on the owner's thread only
    const bool FHasOwner;
    qint64 FDeadline; // milliseconds since the epoch
    QMutex FMutex;
    QWaitCondition FWake;
    bool FStop = false;
};
