#include "filelist/TDirLoader.h"

#include "filelist/FileSort.h"
#include "platform/FileAttributes.h"
#include "platform/FindFile.h"
#include "platform/StockIconIndex.h"

#include <QHash>
#include <QObject>

#include <cerrno>
#include <chrono>

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

// Turns find records into list records on the loader's thread.
class TRecordBuilder {
public:
    explicit TRecordBuilder(const TLoadRequest& request)
        : FRequest(request), FCollator(MakeListCollator(request.CollationLocale)) {}

    // False when the entry is not listed (filtered out, or a directory while directories
    // are hidden).
    bool Build(const FindRecord& found, TFileRec& rec) {
        const bool directory = found.attributes & FileAttributeDirectory;
        if (directory ? !FRequest.ShowDirectories
                      : !FRequest.Filter.Accepts(found.name, found.attributes, found.size,
                                                 found.lastWriteTime))
            return false;
        rec.Name = found.name;
        rec.Attributes = found.attributes;
        rec.LastWriteTime = found.lastWriteTime;
        rec.IsDirectory = directory;
        rec.Size = directory ? -1 : found.size;
        if (directory) {
            ++FDirectoryCount;
            rec.IsRecycleBin =
                FRequest.DriveRoot && (found.attributes & FileAttributeSystem) &&
                found.name.compare(QLatin1String("RECYCLED"), Qt::CaseInsensitive) == 0;
        } else {
            rec.Ext = Interned(ExtensionOf(found.name));
        }
        rec.DisplayName =
            DisplayNameOf(rec.Name, directory, FRequest.ShowExtension, FRequest.FileNameDisplay);
        if (rec.DisplayName == rec.Name)
            rec.DisplayName = rec.Name; // share the text instead of holding it twice
        ComputeNameKey(rec, FCollator);
        return true;
    }

    TFileRec ParentEntry() const {
        TFileRec rec;
        FindRecord self;
        if (statFindRecord(FRequest.HostDir, self) == 0) {
            rec.Attributes = self.attributes | FileAttributeDirectory;
            rec.LastWriteTime = self.lastWriteTime;
        } else {
            rec.Attributes = FileAttributeDirectory;
        }
        rec.Name = rec.DisplayName = QStringLiteral("..");
        rec.Size = -1;
        rec.IsDirectory = rec.IsParentEntry = true;
        rec.TypeName = FRequest.ParentTypeName;
        rec.DetailsPending = false;
        rec.IconIndex = IconFolder;
        ComputeNameKey(rec, FCollator);
        return rec;
    }

    int DirectoryCount() const { return FDirectoryCount; }

private:
    // Records of one extension share its text: a few hundred strings for 100,000 files.
    QString Interned(const QString& ext) {
        if (ext.isEmpty())
            return {};
        auto it = FExtensions.constFind(ext);
        if (it == FExtensions.constEnd())
            it = FExtensions.insert(ext, ext);
        return it.value();
    }

    const TLoadRequest& FRequest;
    QCollator FCollator;
    QHash<QString, QString> FExtensions;
    int FDirectoryCount = 0;
};

} // namespace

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
    result.Error = enumerateDirectory(request.HostDir, [&](const FindRecord& found) {
        if (FCancel->load(std::memory_order_relaxed))
            return false;
        TFileRec rec;
        if (builder.Build(found, rec))
            batch.push_back(std::move(rec));
        if (!batch.empty() &&
            Clock::now() - lastSent >= std::chrono::milliseconds(kBatchMilliseconds))
            send();
        return true;
    });
    if (request.ParentEntry)
        batch.push_back(builder.ParentEntry());
    if (!batch.empty())
        send();
    result.DirectoryCount = builder.DirectoryCount();
    QMetaObject::invokeMethod(
        FReceiver, [handler = FOnDone, result] { handler(result); }, Qt::QueuedConnection);
}
