#pragma once

#include "fileops/TFileJob.h"
#include "platform/FileSystemOps.h"

#include <QHash>
#include <QList>

#include <optional>

// One source of a copy or move and where it goes.
struct TCopyItem {
    TPlace source;
    TPlace target; // the folder to put it in, or its full new path (fullTarget)
    bool fullTarget = false;
};

// One item a run created (copy) or moved (move), as a whole: everything undo needs.
struct TUndoEntry {
    TPlace from;                     // where the item came from
    TPlace to;                       // where it is now
    platform::FileIdentity identity; // the item at `to`, so undo touches only that item
};

// Copies or moves items. The rules that keep data safe:
// - nothing is replaced without the overwrite answer; a replacement is written beside the
//   target and renamed over it, so a failed copy leaves the old file whole;
// - a copy onto itself gets a new name (foRenameOnCollision) or an error, a folder is never
//   copied or moved into itself;
// - a name that exists with other case counts as taken, as it does on the original platform;
// - a move on one device renames; across devices each file is copied, checked, flushed to
//   its device (one syncfs per folder) and only then removed at the source;
// - links are copied as links, special files never read, folders of other devices passed
//   over; times, mode bits and DOS attributes travel with the copy.
// Strict mode is for undo: no questions, a taken name fails the item.
class TCopyMoveJob : public TFileJob {
public:
    TCopyMoveJob(TFileOperation operation, TFileOperationFlags flags, TFileProgress& progress,
                 Asker asker, QList<TCopyItem> items, bool strict = false);

    // A missing target folder to create first (asking unless foNoConfirmMkDir).
    void setFolderToCreate(const TPlace& folder) { FCreateFolder = folder; }

    void run() override;

    // The items the run created or moved as a whole, in order.
    const QList<TUndoEntry>& undoEntries() const { return FUndo; }

private:
    enum class Collision { None, Replace, Merge, NothingToDo };

    bool isMove() const { return FOperation == foMove || FOperation == foRename; }
    bool prepareTargetFolder();
    void expandWildcards();
    void countTotals();
    void countTree(const QByteArray& host, const platform::fsops::EntryStat& st);
    void transferTop(const TCopyItem& item);

    Step transfer(const TPlace& from, const platform::fsops::EntryStat& st, TPlace to, bool fresh);
    Step resolveCollision(const TPlace& from, const platform::fsops::EntryStat& st, TPlace& to,
                          Collision& collision);
    Step askReplace(TFileQuestionKind kind, const TPlace& from, const TPlace& existing,
                    bool& forAll);
    bool tryRename(const TPlace& from, TPlace& to, Collision collision, Step& step);
    Step transferDirectory(const TPlace& from, const platform::fsops::EntryStat& st,
                           const TPlace& to, bool merge, bool unit);
    Step transferChildren(const TPlace& from, const platform::fsops::EntryStat& st,
                          const TPlace& to, bool merge);
    Step transferFile(const TPlace& from, const TPlace& to, bool replace);
    Step transferOther(const TPlace& from, const platform::fsops::EntryStat& st, const TPlace& to,
                       bool replace);
    void flushDeletes(const QByteArray& targetHost);
    void record(const TPlace& from, const TPlace& to, bool replaced);

    QByteArray existingName(const TPlace& to);
    TPlace uniqueCopyName(const TPlace& to);

    QList<TCopyItem> FItems;
    bool FStrict;
    std::optional<TPlace> FCreateFolder;
    bool FOverwriteAll = false;
    bool FMergeAll = false;
    // Windows names (case-folded) to host names, per target folder that existed before.
    QHash<QByteArray, QHash<QString, QByteArray>> FListings;
    QList<TPlace> FPendingDeletes;
    quint32 FNamed = 0;
    QList<TUndoEntry> FUndo;
};
