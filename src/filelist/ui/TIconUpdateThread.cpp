#include "filelist/ui/TIconUpdateThread.h"

#include "filelist/ui/TThumbnailRender.h"
#include "platform/WinPath.h"

#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <QThread>
#include <QThreadPool>

// Shared between the list's side and the work on the pool; the mutex guards all of it.
struct TIconUpdateThread::TState {
    QMutex Mutex;
    TIconUpdateThread* Receiver = nullptr; // null once the owner is gone
    quint64 Generation = 0;
    QByteArray FolderHost;
    QList<TIconJob> Queue;
    // What was taken from the queue in this generation: a list that asks again for an item
    // whose result is on its way (or already arrived) does not get it made twice.
    QHash<QString, TIconJob> Taken;
    quint64 TakenGeneration = 0;
    int Runners = 0; // tasks on the pool working through the queue
    TPictureProvider Provider;
    QSize ThumbSize{96, 72};
    int FrameSize = 3;
    QPalette Palette;
};

namespace {

constexpr int kRunnersPerList = 2;

// The pool the icon work of every list runs on: two threads on a machine of any size, so
// icons never crowd out the rest. Its destruction at exit waits for work already told to stop.
QThreadPool& IconPool() {
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(2);
        pool.setThreadPriority(QThread::LowPriority);
        return true;
    }();
    Q_UNUSED(configured);
    return pool;
}

} // namespace

TIconUpdateThread::TIconUpdateThread(QObject* parent)
    : QObject(parent), FState(std::make_shared<TState>()) {
    FState->Receiver = this;
}

TIconUpdateThread::~TIconUpdateThread() {
    QMutexLocker lock(&FState->Mutex);
    FState->Receiver = nullptr;
    FState->Queue.clear();
}

void TIconUpdateThread::SetPictureProvider(TPictureProvider provider) {
    QMutexLocker lock(&FState->Mutex);
    FState->Provider = std::move(provider);
}

void TIconUpdateThread::SetThumbnailLook(const QSize& size, int frameSize,
                                         const QPalette& palette) {
    QMutexLocker lock(&FState->Mutex);
    FState->ThumbSize = size;
    FState->FrameSize = frameSize;
    FState->Palette = palette;
}

void TIconUpdateThread::Start(quint64 generation, const QByteArray& folderHost,
                              const QList<TIconJob>& jobs) {
    QMutexLocker lock(&FState->Mutex);
    FState->Generation = generation;
    FState->FolderHost = folderHost;
    if (FState->TakenGeneration != generation) {
        FState->Taken.clear();
        FState->TakenGeneration = generation;
    }
    FState->Queue.clear();
    for (const TIconJob& job : jobs) {
        const auto taken = FState->Taken.constFind(job.Name);
        const bool covered = taken != FState->Taken.constEnd() && taken->Stamp == job.Stamp &&
                             (taken->NeedIcon || !job.NeedIcon) &&
                             (taken->NeedThumbnail || !job.NeedThumbnail);
        if (!covered)
            FState->Queue << job;
    }
    // Two runners share the queue, so decoding thumbnails keeps both cores busy.
    const std::shared_ptr<TState> state = FState;
    while (FState->Runners < kRunnersPerList && FState->Runners < FState->Queue.size()) {
        ++FState->Runners;
        IconPool().start([state] { Run(state); });
    }
}

void TIconUpdateThread::Stop() {
    QMutexLocker lock(&FState->Mutex);
    ++FState->Generation;
    FState->Queue.clear();
}

bool TIconUpdateThread::Busy() const {
    QMutexLocker lock(&FState->Mutex);
    return FState->Runners > 0;
}

QStringList TIconUpdateThread::IconNamesFor(const QString& name) {
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    QStringList names{type.iconName()};
    if (type.genericIconName() != type.iconName())
        names << type.genericIconName();
    return names;
}

void TIconUpdateThread::Run(const std::shared_ptr<TState>& state) {
    // The type icons repeat with every file of a type: each is looked up once per run.
    QHash<QString, QStringList> namesByExtension;
    for (;;) {
        QMutexLocker lock(&state->Mutex);
        if (state->Queue.isEmpty() || !state->Receiver) {
            --state->Runners;
            return;
        }
        const TIconJob job = state->Queue.takeFirst();
        const quint64 generation = state->Generation;
        if (state->TakenGeneration == generation)
            state->Taken.insert(job.Name, job);
        const QByteArray folder = state->FolderHost;
        const TPictureProvider provider = state->Provider;
        const QSize size = state->ThumbSize;
        const int frameSize = state->FrameSize;
        const QPalette palette = state->Palette;
        lock.unlock();

        QStringList iconNames;
        if (job.NeedIcon) {
            const QString extension = job.Name.section(u'.', -1).toLower();
            auto found = namesByExtension.find(extension);
            if (found == namesByExtension.end())
                found = namesByExtension.insert(extension, IconNamesFor(job.Name));
            iconNames = *found;
        }
        QImage thumbnail;
        if (job.NeedThumbnail && provider && !folder.isEmpty()) {
            if (const auto host = platform::toHostPathIn(folder, job.Name)) {
                const QImage picture = provider(*host, job.Name, size);
                if (!picture.isNull())
                    thumbnail = RenderThumbnail(picture, size, frameSize, palette);
            }
        }

        lock.relock();
        if (!state->Receiver || state->Generation != generation)
            continue;
        TIconUpdateThread* receiver = state->Receiver;
        // Posted while the mutex is held: the owner cannot be destroyed in between.
        if (job.NeedIcon)
            QMetaObject::invokeMethod(
                receiver,
                [receiver, generation, row = job.Row, name = job.Name, iconNames] {
                    emit receiver->IconResolved(generation, row, name, iconNames);
                },
                Qt::QueuedConnection);
        if (job.NeedThumbnail)
            QMetaObject::invokeMethod(
                receiver,
                [receiver, generation, row = job.Row, name = job.Name, stamp = job.Stamp,
                 thumbnail] {
                    emit receiver->ThumbnailReady(generation, row, name, stamp, thumbnail);
                },
                Qt::QueuedConnection);
    }
}
