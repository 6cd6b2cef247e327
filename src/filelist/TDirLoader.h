#pragma once

#include "filelist/FileSort.h"
#include "filelist/TFileFilter.h"
#include "filelist/TFileRec.h"
#include "platform/FindFile.h"
#include "platform/HostPathSnapshot.h"

#include <QByteArray>
#include <QLocale>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QObject;

// What one load of a directory needs; everything is copied to the loader's thread.
struct TLoadRequest {
    QByteArray HostDir; // the directory on the host
    TFileFilter Filter;
    bool ShowDirectories = true;
    bool ShowExtension = true;
    TFileNameDisplay FileNameDisplay = fndStored;
    bool DriveRoot = false;  // the directory is a drive's root (recycle-bin folders live there)
    bool ParentEntry = true; // append the ".." entry
    QString ParentTypeName;  // its type name, in the list language
    QLocale CollationLocale;
    // An entry the directory lists beyond what is on disk: the recycle bin "RECYCLED" of a
    // drive root whose drive has a trash. Left out when the disk holds that name already.
    std::optional<platform::FindRecord> ExtraEntry;
    // Entries on disk that are not listed: the trash folders that RECYCLED stands for.
    QStringList LeftOut;
    // A recycle-bin view: the items of these trash folders instead of HostDir's entries
    // (HostDir then only gives the ".." entry its facts), their places shown through Roots.
    bool RecycleBin = false;
    QList<QByteArray> TrashFolders;
    platform::HostPathSnapshot Roots;
    // The order the list will show: the loader works it out on its threads, so the list
    // need not sort 100,000 items on its own thread. Not for the type column.
    std::optional<TSortSpec> Order;
};

// Whether name is the request's extra entry (the letter case aside).
bool IsExtraEntry(const TLoadRequest& request, const QString& name);
// Whether the entry of that name is left out of the list.
inline bool IsLeftOut(const TLoadRequest& request, const QString& name) {
    return !request.LeftOut.isEmpty() && request.LeftOut.contains(name);
}

// How a load ended.
struct TLoadResult {
    int Error = 0; // errno of opening or reading the directory; 0 when it was read
    int DirectoryCount = 0;
    // With an Order asked for and the directory read to its end: the records of all batches,
    // in the order they were handed over, as old indexes in the order OrderedBy asks for.
    std::vector<quint32> Order;
    TSortSpec OrderedBy;
};

// Reads one directory on worker threads: enumerates it (examining its entries on two threads
// where the machine has the cores), applies the filter, builds the records with display names
// and collation keys, and hands them to the receiver's thread in batches, at most one per
// 100 ms and thread, so that a huge directory neither freezes the window nor floods it with
// small updates. With an order asked for, each batch comes sorted and the result says how
// the batches interleave. The ".." entry, when asked for, comes in the last batch.
// After the last batch, done is called once, also after a cancel. The handlers run on the
// receiver's thread through queued calls; none runs after the receiver is destroyed.
class TDirLoader {
public:
    using BatchHandler = std::function<void(std::vector<TFileRec>& batch)>;
    using DoneHandler = std::function<void(const TLoadResult& result)>;
    // How many entries the directory holds, before the first batch (at most that many come):
    // the receiver makes room once instead of growing its list batch by batch.
    using CountHandler = std::function<void(size_t entries)>;

    // Starts reading at once.
    TDirLoader(QObject* receiver, TLoadRequest request, BatchHandler onBatch, DoneHandler onDone,
               CountHandler onCount = {});
    // Cancels and waits for the thread; it stops at its next directory entry.
    ~TDirLoader();
    TDirLoader(const TDirLoader&) = delete;
    TDirLoader& operator=(const TDirLoader&) = delete;

    // Asks the thread to stop at its next entry; the handlers still get the last batch and
    // done.
    void Cancel() { FCancel->store(true); }

    // The time one batch collects entries before it is handed over.
    static constexpr int kBatchMilliseconds = 100;

private:
    class TBatches;

    void Run(TLoadRequest request);
    int ReadDirectory(const TLoadRequest& request, TBatches& batches);
    int ReadRecycleBin(const TLoadRequest& request, TBatches& batches);

    QObject* FReceiver; // outlives the loader: it owns it
    BatchHandler FOnBatch;
    DoneHandler FOnDone;
    CountHandler FOnCount;
    std::shared_ptr<std::atomic<bool>> FCancel;
    std::thread FThread;
};
