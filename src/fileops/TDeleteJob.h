#pragma once

#include "fileops/TFileJob.h"
#include "platform/WinPath.h"

#include <QList>

#include <optional>

struct TDeleteItem {
    TPlace place;
    // When set, the item is deleted only while it is still this file (undo of a copy).
    std::optional<platform::FileIdentity> expected;
};

// Deletes items: into the recycle bin with foAllowUndo, else for good. Asks once before it
// starts unless foNoConfirmation. An item the recycle bin cannot take is deleted for good only
// after the nuke warning (foWantNukeWarning), and otherwise refused; never silently. A
// permanent deletion removes links as links and never enters another device.
class TDeleteJob : public TFileJob {
public:
    TDeleteJob(TFileOperationFlags flags, TFileProgress& progress, Asker asker,
               QList<TDeleteItem> items);

    void run() override;

private:
    bool confirm();
    void deleteItem(const TDeleteItem& item);
    Step toRecycleBin(const TPlace& place, bool isFolder);
    Step askNuke(const TPlace& place, bool isFolder);
    Step deleteForGood(const TPlace& place);

    QList<TDeleteItem> FItems;
    bool FNukeAll = false;
};
