#include "fileops/TCopyMoveJob.h"

#include "platform/NameMapping.h"
#include "platform/WildcardMatch.h"
#include "platform/Win32Error.h"

#include <cerrno>
#include <utility>

using namespace platform::fsops;
using platform::FileIdentity;

namespace {

QString folded(const QByteArray& hostName) {
    return platform::caseFoldedName(platform::hostNameToWindows(hostName));
}

// Creates hostPath and the folders above it that are missing.
int makePath(const QByteArray& hostPath) {
    int error = makeDirectory(hostPath);
    if (error == ENOENT) {
        const qsizetype slash = hostPath.lastIndexOf('/');
        if (slash <= 0)
            return ENOENT;
        if ((error = makePath(hostPath.left(slash))) != 0 && error != EEXIST)
            return error;
        error = makeDirectory(hostPath);
    }
    return error;
}

} // namespace

TCopyMoveJob::TCopyMoveJob(TFileOperation operation, TFileOperationFlags flags,
                           TFileProgress& progress, Asker asker, QList<TCopyItem> items,
                           bool strict)
    : TFileJob(operation, flags, progress, std::move(asker)), FItems(std::move(items)),
      FStrict(strict) {}

void TCopyMoveJob::run() {
    if (prepareTargetFolder()) {
        expandWildcards();
        countTotals();
        for (const TCopyItem& item : std::as_const(FItems)) {
            if (stopped())
                break;
            transferTop(item);
        }
    }
    FProgress.counting = false;
    finish();
}

bool TCopyMoveJob::prepareTargetFolder() {
    if (!FCreateFolder)
        return true;
    if (!(FFlags & (foNoConfirmMkDir | foNoConfirmation))) {
        TFileQuestion question;
        question.kind = TFileQuestionKind::CreateFolder;
        question.target = FCreateFolder->win;
        if (ask(question) != TFileAnswer::Yes) {
            abortRun();
            return false;
        }
    }
    const Step step = attempt([&] { return makePath(FCreateFolder->host); },
                              [&](int e) { return systemError(e, FCreateFolder->win); });
    return step == Step::Done;
}

// A source whose Windows name holds the user's "*" or "?" stands for the entries of its
// folder that match it. The decision is made on the Windows name: a host name with "*" or
// "?" arrives as U+F02A / U+F03F and names one entry. A mask that matches nothing is an
// error, as a missing file is.
void TCopyMoveJob::expandWildcards() {
    QList<TCopyItem> expanded;
    for (const TCopyItem& item : std::as_const(FItems)) {
        const QString mask = item.source.winName();
        if (!platform::hasWildcards(mask)) {
            expanded.append(item);
            continue;
        }
        const QString folded = platform::foldedMask(mask);
        const TPlace folder{item.source.hostParent(), item.source.winParent()};
        QList<DirEntry> entries;
        listDirectoryStat(folder.host, entries);
        bool matched = false;
        for (const DirEntry& entry : std::as_const(entries)) {
            const TPlace source = folder.child(entry.name);
            if (!platform::matchFolded(folded, platform::foldedForMatch(source.winName())))
                continue;
            if ((FFlags & foFilesOnly) && entry.stat.type == EntryType::Directory)
                continue;
            matched = true;
            expanded.append(TCopyItem{source, item.target, false, {}, {}});
        }
        if (!matched && fail(systemError(ENOENT, item.source.win)) == Step::Aborted)
            break;
    }
    FItems = expanded;
}

// Totals first, so the progress dialog can show a true bar. A move on one device renames
// whole items and counts them only.
void TCopyMoveJob::countTotals() {
    for (TCopyItem& item : FItems) {
        if (stopped())
            return;
        EntryStat st, target;
        if (statEntry(item.source.host, st) != 0)
            continue;
        // An item named without an identity is the one counted here: replaced by another
        // entry before its turn, it stays and is reported as changed.
        if (!item.identity && !item.expected)
            item.identity = st.identity;
        const QByteArray folder = item.fullTarget ? item.target.hostParent() : item.target.host;
        const bool renames = isMove() && statTarget(folder, target) == 0 &&
                             target.identity.device == st.identity.device;
        if (renames)
            FProgress.totalItems += 1;
        else
            countTree(item.source.host, st);
    }
    FProgress.counting = false;
}

void TCopyMoveJob::countTree(const QByteArray& host, const EntryStat& st) {
    FProgress.totalItems += 1;
    FProgress.totalBytes += st.size;
    if (st.type != EntryType::Directory || stopped())
        return;
    QList<DirEntry> entries;
    listDirectoryStat(host, entries);
    for (const DirEntry& child : std::as_const(entries)) {
        if (!(child.stat.type == EntryType::Directory &&
              child.stat.identity.device != st.identity.device))
            countTree(host + '/' + child.name, child.stat);
    }
}

void TCopyMoveJob::transferTop(const TCopyItem& item) {
    EntryStat st;
    const Step found = attempt([&] { return statEntry(item.source.host, st); },
                               [&](int e) { return systemError(e, item.source.win); });
    if (found != Step::Done)
        return;
    // Undo of a move: an item changed since the move stays where it is now; an item the user
    // chose that was replaced by another one meanwhile stays too.
    if ((item.expected && !isUnchanged(*item.expected, st.snapshot())) ||
        (item.identity && st.identity != *item.identity)) {
        note(TFileOperationError{TFileErrorCode::TargetChanged, 0, item.source.win, {}});
        return;
    }
    const TPlace to = item.fullTarget ? item.target : item.target.child(item.source.hostName());
    // Undo of a move: a folder the move emptied and removed is made again.
    if (FStrict && FOperation == foMove)
        makePath(to.hostParent());
    if (st.type == EntryType::Directory && isSameOrInside(to.hostParent(), st.identity)) {
        TFileOperationError error{TFileErrorCode::IntoItself, 0, item.source.win, to.win};
        FStrict ? note(error) : (void)fail(error);
        return;
    }
    transfer(item.source, st, to, false);
    if (isMove())
        flushDeletes(to.hostParent());
}

TFileJob::Step TCopyMoveJob::transfer(const TPlace& from, const EntryStat& st, TPlace to,
                                      bool fresh) {
    if (stopped())
        return Step::Aborted;
    // Naming every small file would cost more than copying it: folders, top-level items and
    // every 32nd file are shown, which a display refreshed a few times a second cannot tell.
    if (!fresh || st.type == EntryType::Directory || (++FNamed & 31) == 0)
        FProgress.setCurrent(from.winName(), from.winParent(), to.winParent());
    Collision collision;
    if (!fresh) {
        const Step resolved = resolveCollision(from, st, to, collision);
        if (resolved != Step::Done || collision.kind == Collision::NothingToDo)
            return resolved;
    }
    const bool replace = collision.kind == Collision::Replace;
    const EntrySnapshot* replaces = replace ? &collision.existing : nullptr;
    Step step;
    EntrySnapshot made;
    if (isMove() && collision.kind != Collision::Merge &&
        tryRename(from, to, collision, step, made)) {
        if (step == Step::Done && !fresh)
            recordTop(from, to, replace, made);
        return step;
    }
    switch (st.type) {
    case EntryType::Directory:
        return transferDirectory(from, st, to, collision.kind == Collision::Merge, !fresh);
    case EntryType::File:
        step = transferFile(from, to, replaces, made);
        break;
    default:
        step = transferOther(from, st, to, replaces, made);
        break;
    }
    if (step != Step::Done)
        return step;
    if (!replace)
        recordCreated(to, made);
    if (!fresh)
        recordTop(from, to, replace, made);
    return step;
}

TFileJob::Step TCopyMoveJob::resolveCollision(const TPlace& from, const EntryStat& st, TPlace& to,
                                              Collision& collision) {
    const QByteArray existing = existingName(to);
    EntryStat there;
    if (existing.isEmpty() || statEntry(to.sibling(existing).host, there) != 0)
        return Step::Done;
    const TPlace current = to.sibling(existing);
    const bool renameOnCollision = (FFlags & foRenameOnCollision) && !FStrict;
    if (there.identity == st.identity && isMove()) {
        // The item itself: nothing to do, unless only the case of its name changes.
        if (existing == to.hostName() || from.host != current.host)
            collision.kind = Collision::NothingToDo;
        return Step::Done;
    }
    if (renameOnCollision) {
        const TPlace renamed = uniqueCopyName(to);
        FResult.mappings.append(TFileNameMapping{to.win, renamed.win});
        to = renamed;
        return Step::Done;
    }
    if (FStrict) {
        note(TFileOperationError{TFileErrorCode::TargetExists, 0, from.win, current.win});
        return Step::Skipped;
    }
    if (there.identity == st.identity)
        return fail(TFileOperationError{TFileErrorCode::SameFile, 0, from.win, to.win});
    const bool isDir = st.type == EntryType::Directory;
    if (isDir != (there.type == EntryType::Directory))
        return fail(TFileOperationError{TFileErrorCode::TypeMismatch, 0, from.win, current.win});
    const Step answered =
        isDir ? askReplace(TFileQuestionKind::MergeFolder, from, current, FMergeAll)
              : askReplace(TFileQuestionKind::Overwrite, from, current, FOverwriteAll);
    if (answered == Step::Done) {
        // What the user saw is what may be replaced: a file put there after the question
        // stays (the replacing step checks this version just before it acts).
        collision.kind = isDir ? Collision::Merge : Collision::Replace;
        collision.existing = there.snapshot();
        to = current;
    }
    return answered;
}

TFileJob::Step TCopyMoveJob::askReplace(TFileQuestionKind kind, const TPlace& from,
                                        const TPlace& existing, bool& forAll) {
    if (forAll || (FFlags & foNoConfirmation))
        return Step::Done;
    TFileQuestion question;
    question.kind = kind;
    question.path = existing.win;
    question.target = existing.winParent();
    question.isFolder = kind == TFileQuestionKind::MergeFolder;
    Q_UNUSED(from);
    return stepFor(ask(question), forAll);
}

// A move on one device is a rename. Returns false when the item lies on another device
// than its target, so that it must be copied.
bool TCopyMoveJob::tryRename(const TPlace& from, const TPlace& to, const Collision& collision,
                             Step& step, EntrySnapshot& made) {
    bool otherDevice = false;
    step = attempt(
        [&] {
            const int error = collision.kind == Collision::Replace
                                  ? renameReplace(from.host, to.host, collision.existing)
                                  : renameNoReplace(from.host, to.host);
            otherDevice = error == EXDEV;
            return otherDevice ? 0 : error;
        },
        [&](int e) { return failure(e, from, to); });
    if (otherDevice)
        return false;
    if (step == Step::Done) {
        FProgress.doneItems += 1;
        // After the rename: renaming changes the entry's status change time.
        EntryStat st;
        if (statEntry(to.host, st) == 0)
            made = st.snapshot();
    }
    return true;
}

// unit: the folder is created as a whole in a folder that existed before, so undo takes it
// as one item. It is recorded before its contents, so a cancelled copy can be undone too.
TFileJob::Step TCopyMoveJob::transferDirectory(const TPlace& from, const EntryStat& st,
                                               const TPlace& to, bool merge, bool unit) {
    const qsizetype errorsBefore = FResult.errors.size();
    if (!merge) {
        EntrySnapshot made;
        const Step step = attempt([&] { return makeDirectory(to.host, &made); },
                                  [&](int e) { return systemError(e, from.win, to.win); });
        if (step != Step::Done)
            return step;
        recordCreated(to, made);
        if (unit)
            recordTop(from, to, false, made);
    }
    const Step children = transferChildren(from, st, to, merge);
    if (isMove())
        flushDeletes(to.host);
    if (children == Step::Aborted)
        return children;
    if (!merge)
        copyDirectoryAttributes(from.host, to.host);
    FProgress.doneItems += 1;
    if (isMove() && children == Step::Done)
        removeMovedFolder(from, st, errorsBefore);
    return children;
}

// The source folder of a move across devices goes when everything in it went. A file kept
// because it changed has been reported already; anything else that keeps the folder (a file
// put there while the move ran) is reported here.
void TCopyMoveJob::removeMovedFolder(const TPlace& from, const EntryStat& st,
                                     qsizetype errorsBefore) {
    const int error = removeEntry(from.host, st.snapshot());
    if (error == 0 || error == ENOENT)
        return;
    if (error == ENOTEMPTY || error == ESTALE) {
        if (FResult.errors.size() == errorsBefore)
            note(TFileOperationError{TFileErrorCode::FolderNotEmpty, 0, from.win, {}});
        return;
    }
    note(systemError(error, from.win));
}

TFileJob::Step TCopyMoveJob::transferChildren(const TPlace& from, const EntryStat& st,
                                              const TPlace& to, bool merge) {
    QList<DirEntry> entries;
    Step step = attempt([&] { return entries.clear(), listDirectoryStat(from.host, entries); },
                        [&](int e) { return systemError(e, from.win); });
    if (step != Step::Done)
        return step;
    bool skipped = false;
    for (const DirEntry& entry : std::as_const(entries)) {
        const TPlace child = from.child(entry.name);
        if (entry.stat.type == EntryType::Directory &&
            entry.stat.identity.device != st.identity.device) {
            note(TFileOperationError{TFileErrorCode::MountPoint, 0, child.win, {}});
            step = Step::Skipped;
        } else {
            step = transfer(child, entry.stat, to.child(entry.name), !merge);
        }
        if (step == Step::Aborted)
            return step;
        skipped = skipped || step == Step::Skipped;
    }
    return skipped ? Step::Skipped : Step::Done;
}

TFileJob::Step TCopyMoveJob::transferFile(const TPlace& from, const TPlace& to,
                                          const EntrySnapshot* replaces, EntrySnapshot& made) {
    qint64 copied = 0;
    const auto progress = [&](qint64 bytes) {
        copied += bytes;
        FProgress.doneBytes += bytes;
        return !FProgress.isCancelled();
    };
    CopyRecord record;
    const Step step = attempt(
        [&] {
            FProgress.doneBytes -= copied; // a retry starts the file again
            copied = 0;
            return copyFile(from.host, to.host,
                            replaces ? Placement::Replace : Placement::NoReplace, progress, &record,
                            replaces);
        },
        [&](int e) { return failure(e, from, to); });
    FProgress.doneItems += 1;
    if (step != Step::Done)
        return step;
    made = record.target;
    if (isMove())
        FPendingDeletes.append(PendingDelete{from, record.source});
    return step;
}

// Links, FIFOs and devices: a link is copied as a link, a FIFO made anew, a device refused.
TFileJob::Step TCopyMoveJob::transferOther(const TPlace& from, const EntryStat& st,
                                           const TPlace& to, const EntrySnapshot* replaces,
                                           EntrySnapshot& made) {
    FProgress.doneItems += 1;
    if (st.type == EntryType::Special)
        return fail(TFileOperationError{TFileErrorCode::SpecialFile, 0, from.win, to.win});
    CopyRecord record;
    const Step step = attempt(
        [&] {
            return st.type == EntryType::SymLink
                       ? copySymlink(from.host, to.host, &record, replaces)
                       : copyFifo(from.host, to.host, &record, replaces);
        },
        [&](int e) { return failure(e, from, to); });
    if (step != Step::Done)
        return step;
    made = record.target;
    if (isMove())
        FPendingDeletes.append(PendingDelete{from, record.source});
    return step;
}

// Removes the sources of finished copies, after their data reached the target's device, and
// only while each is still the version that was copied: a file saved again while the move
// ran stays, and the target holds the version before.
void TCopyMoveJob::flushDeletes(const QByteArray& targetHost) {
    if (FPendingDeletes.isEmpty())
        return;
    const QList<PendingDelete> sources = std::exchange(FPendingDeletes, {});
    if (const int error = syncFileSystem(targetHost)) {
        for (const PendingDelete& pending : sources)
            note(systemError(error, pending.source.win));
        return;
    }
    for (const PendingDelete& pending : sources) {
        const int error = removeEntry(pending.source.host, pending.copied);
        if (error == ESTALE)
            note(TFileOperationError{TFileErrorCode::SourceChanged, 0, pending.source.win, {}});
        else if (error != 0 && error != ENOENT)
            note(systemError(error, pending.source.win));
    }
}

// A top-level item: the listing of its folder learns the name, the result names it, and a
// move records it for undo as a whole. A replaced file was there before: undoing a copy must
// not delete it, so a copy does not name it as created.
void TCopyMoveJob::recordTop(const TPlace& from, const TPlace& to, bool replaced,
                             const EntrySnapshot& made) {
    const auto listing = FListings.find(to.hostParent());
    if (listing != FListings.end())
        listing->insert(folded(to.hostName()), to.hostName());
    if (replaced && !isMove())
        return;
    FResult.created.append(to.win);
    madeTop(to);
    if (isMove() && (FFlags & foAllowUndo))
        FUndo.append(TUndoEntry{from, to, made});
}

// A copy records every entry it made, with the version it left, so that undo removes exactly
// these and nothing that was saved into or over them afterwards. A run that cannot be undone
// keeps no record. Undo removes the entries where they are; where they came from is not kept.
void TCopyMoveJob::recordCreated(const TPlace& to, const EntrySnapshot& made) {
    if (!isMove() && (FFlags & foAllowUndo))
        FUndo.append(TUndoEntry{{}, to, made});
}

TFileOperationError TCopyMoveJob::failure(int error, const TPlace& from, const TPlace& to) const {
    if (error == ESTALE)
        return TFileOperationError{TFileErrorCode::TargetChanged, 0, to.win, {}};
    return systemError(error, from.win, to.win);
}

// The host name under which the folder of `to` holds its name, exactly or with other case;
// empty when the name is free.
QByteArray TCopyMoveJob::existingName(const TPlace& to) {
    EntryStat st;
    if (statEntry(to.host, st) == 0)
        return to.hostName();
    const QByteArray folder = to.hostParent();
    auto it = FListings.find(folder);
    if (it == FListings.end()) {
        QList<QByteArray> names;
        listDirectory(folder, names);
        QHash<QString, QByteArray> listing;
        for (const QByteArray& name : std::as_const(names))
            listing.insert(folded(name), name);
        it = FListings.insert(folder, listing);
    }
    const QByteArray match = it->value(folded(to.hostName()));
    return !match.isEmpty() && statEntry(to.sibling(match).host, st) == 0 ? match : QByteArray();
}

TPlace TCopyMoveJob::uniqueCopyName(const TPlace& to) {
    const QString name = to.winName();
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? QStringLiteral("Kopie von %1").arg(name)
                                         : QStringLiteral("Kopie (%1) von %2").arg(n).arg(name);
        const TPlace place = to.sibling(platform::windowsNameToHost(candidate));
        if (existingName(place).isEmpty())
            return place;
    }
}
