#pragma once

#include "fileops/TFileJob.h"
#include "platform/FileSystemOps.h"

#include <QList>

#include <optional>

struct TDeleteItem {
    TPlace place;
    // Undo of a copy: the entry the copy made, removed on its own (a folder only when empty)
    // and only while it is still this version; otherwise it stays and is reported.
    std::optional<platform::fsops::EntrySnapshot> expected;
    // The entry the user chose: when another entry stands at its name now, it stays.
    std::optional<platform::FileIdentity> identity;
};

// Deletes items: into the recycle bin with foAllowUndo, else for good. Asks once before it
// starts unless foNoConfirmation. An item the recycle bin cannot take is deleted for good only
// after the nuke warning (foWantNukeWarning), and otherwise refused; never silently. A
// permanent deletion removes links as links, never enters another device, and removes an
// item only while it is the one looked at when its turn came (another file put at its name
// meanwhile stays).
class TDeleteJob : public TFileJob {
public:
    TDeleteJob(TFileOperationFlags flags, TFileProgress& progress, Asker asker,
               QList<TDeleteItem> items);

    void run() override;

private:
    bool confirm();
    void deleteItem(const TDeleteItem& item);
    void removeCreated(const TPlace& place, const platform::fsops::EntrySnapshot& expected);
    Step toRecycleBin(const TPlace& place, const platform::fsops::EntrySnapshot& seen);
    Step askNuke(const TPlace& place, bool isFolder);
    Step deleteForGood(const TPlace& place, const platform::fsops::EntrySnapshot& seen);
    TFileOperationError failure(int error, const QString& path) const;

    QList<TDeleteItem> FItems;
    bool FNukeAll = false;
};
