#include "fileops/TFileDeleteThread.h"

#include "platform/FileSystemOps.h"
#include "platform/WinPath.h"

#include <QDateTime>
#include <QMutexLocker>

namespace {

constexpr int kPassMilliseconds = 500;

} // namespace

TFileDeleteThread::TFileDeleteThread(const QStringList& paths, Callback callback, QObject* owner,
                                     int seconds)
    : FCallback(std::move(callback)), FOwner(owner), FHasOwner(owner != nullptr),
      FDeadline(QDateTime::currentMSecsSinceEpoch() + qint64(seconds) * 1000) {
    for (const QString& path : paths) {
        const std::optional<QByteArray> host = platform::toHostPath(path);
        FWatched.append(Watched{path, host.value_or(QByteArray())});
    }
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    if (owner) {
        // The queued report then runs where the owner lives, the only thread that may ask
        // whether it still exists.
        moveToThread(owner->thread());
        connect(owner, &QObject::destroyed, this, &TFileDeleteThread::Stop, Qt::DirectConnection);
    }
    start();
}

TFileDeleteThread::~TFileDeleteThread() {
    Stop();
    wait();
}

void TFileDeleteThread::Stop() {
    QMutexLocker lock(&FMutex);
    FStop = true;
    FWake.wakeAll();
}

// Sleeps one pass; false when the watching is to end.
bool TFileDeleteThread::waitPass() {
    QMutexLocker lock(&FMutex);
    if (!FStop)
        FWake.wait(&FMutex, kPassMilliseconds);
    return !FStop && QDateTime::currentMSecsSinceEpoch() <= FDeadline;
}

void TFileDeleteThread::run() {
    while (!FWatched.isEmpty() && waitPass()) {
        QStringList gone;
        for (qsizetype i = FWatched.size() - 1; i >= 0; --i) {
            platform::fsops::EntryStat st;
            const QByteArray& host = FWatched.at(i).host;
            if (host.isEmpty() || platform::fsops::statEntry(host, st) != 0) {
                gone.prepend(FWatched.at(i).path);
                FWatched.removeAt(i);
            }
        }
        if (!gone.isEmpty())
            report(gone);
    }
}

// Hands the report to the owner's thread and waits until it was handled there. The owner
// pointer is read there too: an owner destroyed meanwhile gets no callback.
void TFileDeleteThread::report(const QStringList& gone) {
    emit PathsGone(gone);
    if (!FCallback || !FHasOwner)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, gone] {
            if (FOwner)
                FCallback(this, gone);
        },
        Qt::BlockingQueuedConnection);
}
