#include "filelist/TDirLoader.h"

#include "filelist/TRecordBuilder.h"
#include "platform/FindFile.h"
#include "platform/NameMapping.h"
#include "platform/TrashFolders.h"

#include <QObject>

#include <cerrno>
#include <chrono>

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

// The record of a trash item: read from disk like any entry, but named and filtered by the
// name it had before deletion; its record name is the item's own path in the trash, and its
// date the deletion date.
bool BuildRecycled(const TrashEntry& entry, const HostPathSnapshot& roots, TRecordBuilder& builder,
                   TFileRec& rec) {
    FindRecord found;
    if (statFindRecord(entry.filesPath, found) != 0)
        return false;
    const qsizetype slash = entry.originalHost.lastIndexOf('/');
    found.name = hostNameToWindows(entry.originalHost.mid(slash + 1));
    if (entry.deletedAt != 0)
        found.lastWriteTime = entry.deletedAt;
    if (!builder.Build(found, rec))
        return false;
    auto shell = std::make_shared<TShellItem>();
    shell->ParsingName = roots.toWindows(entry.filesPath);
    shell->OriginalName = found.name;
    shell->OriginalFolder =
        roots.toWindows(slash <= 0 ? QByteArray("/") : entry.originalHost.left(slash));
    shell->DeletedAt = entry.deletedAt;
    rec.Name = shell->ParsingName.isEmpty() ? found.name : shell->ParsingName;
    rec.Shell = std::move(shell);
    rec.IsRecycleBin = false;
    return true;
}

} // namespace

bool IsExtraEntry(const TLoadRequest& request, const QString& name) {
    return request.ExtraEntry && name.compare(request.ExtraEntry->name, Qt::CaseInsensitive) == 0;
}

TDirLoader::TDirLoader(QObject* receiver, TLoadRequest request, BatchHandler onBatch,
                       DoneHandler onDone)
    : FReceiver(receiver), FOnBatch(std::move(onBatch)), FOnDone(std::move(onDone)),
      FCancel(std::make_shared<std::atomic<bool>>(false)) {
    FThread =
        std::thread([this, request = std::move(request)]() mutable { Run(std::move(request)); });
}

TDirLoader::~TDirLoader() {
    Cancel();
    if (FThread.joinable())
        FThread.join();
}

void TDirLoader::Run(TLoadRequest request) {
    TRecordBuilder builder(request);
    std::vector<TFileRec> batch;
    Clock::time_point lastSent = Clock::now();
    const auto send = [&] {
        auto items = std::make_shared<std::vector<TFileRec>>(std::move(batch));
        batch = {};
        QMetaObject::invokeMethod(
            FReceiver, [handler = FOnBatch, items] { handler(*items); }, Qt::QueuedConnection);
        lastSent = Clock::now();
    };
    TLoadResult result;
    if (request.RecycleBin && request.ParentEntry)
        batch.push_back(builder.ParentEntry()); // the bin lists ".." first
    result.Error = Enumerate(request, builder, [&](TFileRec& rec) {
        batch.push_back(std::move(rec));
        if (Clock::now() - lastSent >= std::chrono::milliseconds(kBatchMilliseconds))
            send();
    });
    if (request.ParentEntry && !request.RecycleBin)
        batch.push_back(builder.ParentEntry());
    if (!batch.empty())
        send();
    result.DirectoryCount = builder.DirectoryCount();
    QMetaObject::invokeMethod(
        FReceiver, [handler = FOnDone, result] { handler(result); }, Qt::QueuedConnection);
}

int TDirLoader::Enumerate(const TLoadRequest& request, TRecordBuilder& builder,
                          const std::function<void(TFileRec&)>& take) {
    if (!request.RecycleBin) {
        bool extraOnDisk = false;
        const int error = enumerateDirectory(request.HostDir, [&](const FindRecord& found) {
            if (FCancel->load(std::memory_order_relaxed))
                return false;
            extraOnDisk = extraOnDisk || IsExtraEntry(request, found.name);
            TFileRec rec;
            if (!IsLeftOut(request, found.name) && builder.Build(found, rec))
                take(rec);
            return true;
        });
        TFileRec rec;
        if (error == 0 && request.ExtraEntry && !extraOnDisk &&
            builder.Build(*request.ExtraEntry, rec))
            take(rec);
        return error;
    }
    for (const QByteArray& folder : request.TrashFolders) {
        const int error = readTrashFolder(folder, [&](const TrashEntry& entry) {
            if (FCancel->load(std::memory_order_relaxed))
                return false;
            TFileRec rec;
            if (BuildRecycled(entry, request.Roots, builder, rec))
                take(rec);
            return true;
        });
        if (error == ECANCELED)
            return error;
    }
    return 0;
}
