#include "fileops/TCopyMoveJob.h"

#include "platform/NameMapping.h"
#include "platform/WildcardMatch.h"
#include "platform/Win32Error.h"

#include <cerrno>

using namespace platform::fsops;
using platform::FileIdentity;

namespace {

QString folded(const QByteArray& hostName) {
    return platform::hostNameToWindows(hostName).toCaseFolded();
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
        const QString folded = mask.toLower();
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
            expanded.append(TCopyItem{source, item.target, false});
        }
        if (!matched && fail(systemError(ENOENT, item.source.win)) == Step::Aborted)
            break;
    }
    FItems = expanded;
}

// Totals first, so the progress dialog can show a true bar. A move on one device renames
// whole items and counts them only.
void TCopyMoveJob::countTotals() {
    for (const TCopyItem& item : std::as_const(FItems)) {
        if (stopped())
            return;
        EntryStat st, target;
        if (statEntry(item.source.host, st) != 0)
            continue;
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
    Collision collision = Collision::None;
    if (!fresh) {
        const Step resolved = resolveCollision(from, st, to, collision);
        if (resolved != Step::Done || collision == Collision::NothingToDo)
            return resolved;
    }
    Step step;
    if (isMove() && collision != Collision::Merge && tryRename(from, to, collision, step)) {
        if (step == Step::Done && !fresh)
            record(from, to, collision == Collision::Replace);
        return step;
    }
    const bool replace = collision == Collision::Replace;
    switch (st.type) {
    case EntryType::Directory:
        return transferDirectory(from, st, to, collision == Collision::Merge, !fresh);
    case EntryType::File:
        step = transferFile(from, to, replace);
        break;
    default:
        step = transferOther(from, st, to, replace);
        break;
    }
    if (step == Step::Done && !fresh)
        record(from, to, replace);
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
            collision = Collision::NothingToDo;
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
        collision = isDir ? Collision::Merge : Collision::Replace;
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
bool TCopyMoveJob::tryRename(const TPlace& from, TPlace& to, Collision collision, Step& step) {
    bool otherDevice = false;
    step = attempt(
        [&] {
            const int error = collision == Collision::Replace ? renameReplace(from.host, to.host)
                                                              : renameNoReplace(from.host, to.host);
            otherDevice = error == EXDEV;
            return otherDevice ? 0 : error;
        },
        [&](int e) { return systemError(e, from.win, to.win); });
    if (otherDevice)
        return false;
    if (step == Step::Done)
        FProgress.doneItems += 1;
    return true;
}

// unit: the folder is created as a whole in a folder that existed before, so undo takes it
// as one item. It is recorded before its contents, so a cancelled copy can be undone too.
TFileJob::Step TCopyMoveJob::transferDirectory(const TPlace& from, const EntryStat& st,
                                               const TPlace& to, bool merge, bool unit) {
    if (!merge) {
        const Step made = attempt([&] { return makeDirectory(to.host); },
                                  [&](int e) { return systemError(e, from.win, to.win); });
        if (made != Step::Done)
            return made;
        if (unit)
            record(from, to, false);
    }
    const Step children = transferChildren(from, st, to, merge);
    if (isMove())
        flushDeletes(to.host);
    if (children == Step::Aborted)
        return children;
    if (!merge)
        copyDirectoryAttributes(from.host, to.host);
    FProgress.doneItems += 1;
    if (isMove() && children == Step::Done) {
        const int error = removeEntry(from.host);
        if (error != 0 && error != ENOTEMPTY)
            note(systemError(error, from.win));
    }
    return children;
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

TFileJob::Step TCopyMoveJob::transferFile(const TPlace& from, const TPlace& to, bool replace) {
    qint64 copied = 0;
    const auto progress = [&](qint64 bytes) {
        copied += bytes;
        FProgress.doneBytes += bytes;
        return !FProgress.isCancelled();
    };
    const Step step = attempt(
        [&] {
            FProgress.doneBytes -= copied; // a retry starts the file again
            copied = 0;
            return copyFile(from.host, to.host, replace ? Placement::Replace : Placement::NoReplace,
                            progress);
        },
        [&](int e) { return systemError(e, from.win, to.win); });
    FProgress.doneItems += 1;
    if (step == Step::Done && isMove())
        FPendingDeletes.append(from);
    return step;
}

// Links, FIFOs and devices: a link is copied as a link, a FIFO made anew, a device refused.
TFileJob::Step TCopyMoveJob::transferOther(const TPlace& from, const EntryStat& st,
                                           const TPlace& to, bool replace) {
    FProgress.doneItems += 1;
    if (st.type == EntryType::Special)
        return fail(TFileOperationError{TFileErrorCode::SpecialFile, 0, from.win, to.win});
    const auto make = [&](const QByteArray& path) {
        return st.type == EntryType::SymLink ? copySymlink(from.host, path)
                                             : copyFifo(from.host, path);
    };
    const Step step = attempt(
        [&] {
            if (!replace)
                return make(to.host);
            const TPlace temp = to.sibling(".~nvw" + to.hostName() + ".tmp");
            removeEntry(temp.host);
            int error = make(temp.host);
            if (error == 0 && (error = renameReplace(temp.host, to.host)) != 0)
                removeEntry(temp.host);
            return error;
        },
        [&](int e) { return systemError(e, from.win, to.win); });
    if (step == Step::Done && isMove())
        FPendingDeletes.append(from);
    return step;
}

// Removes the sources of finished copies, after their data reached the target's device.
void TCopyMoveJob::flushDeletes(const QByteArray& targetHost) {
    if (FPendingDeletes.isEmpty())
        return;
    const QList<TPlace> sources = std::exchange(FPendingDeletes, {});
    if (const int error = syncFileSystem(targetHost)) {
        for (const TPlace& source : sources)
            note(systemError(error, source.win));
        return;
    }
    for (const TPlace& source : sources) {
        if (const int error = removeEntry(source.host); error != 0 && error != ENOENT)
            note(systemError(error, source.win));
    }
}

void TCopyMoveJob::record(const TPlace& from, const TPlace& to, bool replaced) {
    const auto listing = FListings.find(to.hostParent());
    if (listing != FListings.end())
        listing->insert(folded(to.hostName()), to.hostName());
    // A replaced file was there before: undoing a copy must not delete it.
    if (replaced && !isMove())
        return;
    EntryStat st;
    if (statEntry(to.host, st) != 0)
        return;
    FUndo.append(TUndoEntry{from, to, st.identity});
    FResult.created.append(to.win);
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
