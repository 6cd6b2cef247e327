#pragma once

#include "filelist/TDirLoader.h"
#include "filelist/TFileRec.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// What the update knows of one shown item: enough to tell whether the disk entry changed.
struct TKnownItem {
    QString Name;
    qint64 Size = 0;
    platform::FileTime LastWriteTime = 0;
    quint32 Attributes = 0;
    bool IsDirectory = false;
    bool IsParentEntry = false;
};

// A shown item whose disk entry changed: its index among the known items and the record
// built from the entry now (name, display name, key, size, attributes, time).
struct TItemChange {
    int Index = 0;
    TFileRec Now;
    bool NameChanged = false; // only in letter case
};

// The difference between the shown items and the directory now.
struct TUpdateResult {
    int Error = 0;            // errno of reading the directory; 0 when it was read
    bool Vanished = false;    // the directory no longer exists
    std::vector<int> Removed; // indexes of known items, ascending
    std::vector<TItemChange> Changed;
    std::vector<TFileRec> Added;
    int DirectoryCount = 0;
};

// Compares a fresh enumeration of a directory with the items a list shows, on a worker
// thread. Names match exactly first; an entry without an exact match takes a shown item
// that differs only in letter case and matched nothing itself, so two files whose names
// differ only in case stay two items. An entry whose kind (file or directory) changed is
// removed and added again. done runs once on the receiver's thread through a queued call,
// also after a cancel (then with Error ECANCELED); never after the receiver is destroyed.
class TDirUpdater {
public:
    using DoneHandler = std::function<void(TUpdateResult& result)>;

    // Starts at once. known[i] describes the item at index i.
    TDirUpdater(QObject* receiver, TLoadRequest request, std::vector<TKnownItem> known,
                DoneHandler onDone);
    // Cancels and waits for the thread; it stops at its next directory entry.
    ~TDirUpdater();
    TDirUpdater(const TDirUpdater&) = delete;
    TDirUpdater& operator=(const TDirUpdater&) = delete;

    void Cancel() { FCancel->store(true); }

    // The difference itself, on the calling thread (the worker runs this).
    static TUpdateResult Compare(const TLoadRequest& request, const std::vector<TKnownItem>& known,
                                 const std::atomic<bool>& cancel);

private:
    QObject* FReceiver;
    DoneHandler FOnDone;
    std::shared_ptr<std::atomic<bool>> FCancel;
    std::thread FThread;
};
