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
    // Undo of a move: the source must still be this version, else it stays where it is.
    std::optional<platform::fsops::EntrySnapshot> expected;
    // The entry the user chose: when another entry stands at its name now, it stays.
    std::optional<platform::FileIdentity> identity;
};

// What undo needs of one entry a run created (copy: every file, link and folder it made) or
// moved (move and rename: each item as a whole).
struct TUndoEntry {
    TPlace from;                             // where the entry came from (move, rename)
    TPlace to;                               // where it is now
    platform::fsops::EntrySnapshot snapshot; // the entry at `to` as the run left it
};

// Copies or moves items. The rules that keep data safe:
// - nothing is replaced without the overwrite answer; a replacement is written beside the
//   target and renamed over it, so a failed copy leaves the old file whole;
// - a copy onto itself gets a new name (foRenameOnCollision) or an error, a folder is never
//   copied or moved into itself;
// - a name that exists with other case counts as taken, as it does on the original platform;
// - a move on one device renames; across devices each file is copied, checked, flushed to
//   its device (one syncfs per folder) and only then removed at the source, and only while
//   it is still the version that was copied (a file saved meanwhile stays and is reported);
// - whatever is replaced or removed is checked against the version the run saw just before
//   (a target replaced after the overwrite question stays);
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

    // A copy: every entry the run created, in the order made (a folder before its
    // contents). A move or rename: the items it moved, each as a whole. Empty for a run
    // without foAllowUndo.
    const QList<TUndoEntry>& undoEntries() const { return FUndo; }

private:
    struct Collision {
        enum Kind { None, Replace, Merge, NothingToDo } kind = None;
        platform::fsops::EntrySnapshot existing; // Replace: what the user agreed to replace
    };
    struct PendingDelete {
        TPlace source;
        platform::fsops::EntrySnapshot copied; // the version that was copied
    };
    using EntrySnapshot = platform::fsops::EntrySnapshot;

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
    bool tryRename(const TPlace& from, const TPlace& to, const Collision& collision, Step& step,
                   EntrySnapshot& made);
    Step transferDirectory(const TPlace& from, const platform::fsops::EntryStat& st,
                           const TPlace& to, bool merge, bool unit);
    Step transferChildren(const TPlace& from, const platform::fsops::EntryStat& st,
                          const TPlace& to, bool merge);
    Step transferFile(const TPlace& from, const TPlace& to, const EntrySnapshot* replaces,
                      EntrySnapshot& made);
    Step transferOther(const TPlace& from, const platform::fsops::EntryStat& st, const TPlace& to,
                       const EntrySnapshot* replaces, EntrySnapshot& made);
    void flushDeletes(const QByteArray& targetHost);
    void removeMovedFolder(const TPlace& from, const platform::fsops::EntryStat& st,
                           qsizetype errorsBefore);
    void recordTop(const TPlace& from, const TPlace& to, bool replaced, const EntrySnapshot& made);
    void recordCreated(const TPlace& to, const EntrySnapshot& made);
    TFileOperationError failure(int error, const TPlace& from, const TPlace& to) const;

    QByteArray existingName(const TPlace& to);
    TPlace uniqueCopyName(const TPlace& to);

    QList<TCopyItem> FItems;
    bool FStrict;
    std::optional<TPlace> FCreateFolder;
    bool FOverwriteAll = false;
    bool FMergeAll = false;
    // Windows names (case-folded) to host names, per target folder that existed before.
    QHash<QByteArray, QHash<QString, QByteArray>> FListings;
    QList<PendingDelete> FPendingDeletes;
    quint32 FNamed = 0;
    QList<TUndoEntry> FUndo;
};
