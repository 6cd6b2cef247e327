/*
 * Runs a delete job: one question first, then each item in order until the run is stopped,
 * counting every item as done whatever became of it. Each item takes one of three paths. An item
 * with an expected snapshot removes only the entry a copy made. Otherwise foAllowUndo sends it to
 * the recycle bin, and anything else is removed as a whole tree. Every failure goes through
 * attempt, which offers retry, skip or abort; finish then settles the result.
 */
#include "fileops/TDeleteJob.h"

#include "fileops/TRecycleBin.h"
#include "platform/FileSystemOps.h"
#include "platform/NameMapping.h"

#include <cerrno>

using namespace platform::fsops;
using platform::fsops::EntrySnapshot;

namespace {

// The Windows path of a host path below place.
QString windowsPathBelow(const TPlace& place, const QByteArray& host) {
    // A host path outside place falls back to place's own Windows path. Otherwise each name below
    // is mapped and appended. For example, place "/a/b" as "C:\B" and host "/a/b/x/y" give
    // "C:\B\x\y"; the empty name from the leading slash is dropped.
    if (!host.startsWith(place.host))
        return place.win;
    QString result = place.win;
    for (const QByteArray& name : host.mid(place.host.size()).split('/')) {
        if (!name.isEmpty())
            result += u'\\' + platform::hostNameToWindows(name);
    }
    return result;
}

} // namespace

TDeleteJob::TDeleteJob(TFileOperationFlags flags, TFileProgress& progress, Asker asker,
                       QList<TDeleteItem> items)
    : TFileJob(foDelete, flags, progress, std::move(asker)), FItems(std::move(items)) {}

void TDeleteJob::run() {
    // The item count is known at once, so there is no counting phase.
    FProgress.totalItems = FItems.size();
    FProgress.counting = false;
    // A refused confirmation aborts the whole run, and finish still runs so the result shows the
    // cancel.
    if (!confirm()) {
        abortRun();
    } else {
        for (const TDeleteItem& item : std::as_const(FItems)) {
            if (stopped())
                break;
            deleteItem(item);
            // Skipped and failed items count too, so progress reaches totalItems.
            FProgress.doneItems += 1;
        }
    }
    finish();
}

bool TDeleteJob::confirm() {
    // An empty list asks nothing and simply finishes.
    if ((FFlags & foNoConfirmation) || FItems.isEmpty())
        return true;
    TFileQuestion question;
    question.kind = TFileQuestionKind::ConfirmDelete;
    // The question names only the first item and gives the count; a failed stat of that item
    // reports it as no folder.
    question.path = FItems.first().place.win;
    question.count = int(FItems.size());
    question.toRecycleBin = FFlags & foAllowUndo;
    EntryStat st;
    question.isFolder =
        statEntry(FItems.first().place.host, st) == 0 && st.type == EntryType::Directory;
    // Only Yes goes on; ask turns an answer that isn't offered into a refusal.
    return ask(question) == TFileAnswer::Yes;
}

void TDeleteJob::deleteItem(const TDeleteItem& item) {
    const TPlace& place = item.place;
    FProgress.setCurrent(place.winName(), place.winParent(), QString());
    // An undo of a copy skips the stat and the identity check; its snapshot decides.
    if (item.expected) {
        removeCreated(place, *item.expected);
        return;
    }
    EntryStat st;
    if (attempt([&] { return statEntry(place.host, st); },
                [&](int e) { return systemError(e, place.win); }) != Step::Done)
        return;
    // A different entry now stands at the name: it is reported and stays.
    if (item.identity && st.identity != *item.identity) {
        note(TFileOperationError{TFileErrorCode::TargetChanged, 0, place.win, {}});
        return;
    }
    // The snapshot taken here is what the later removal is checked against.
    if (FFlags & foAllowUndo)
        toRecycleBin(place, st.snapshot());
    else
        deleteForGood(place, st.snapshot());
}

// One entry that a copy made. A changed file and a folder that holds anything else stay and
// are reported; an entry that is gone already is no failure.
void TDeleteJob::removeCreated(const TPlace& place, const EntrySnapshot& expected) {
    // ENOENT counts as done: the entry is already gone.
    const int error = removeEntry(place.host, expected);
    if (error == 0 || error == ENOENT)
        return;
    if (error == ESTALE)
        note(TFileOperationError{TFileErrorCode::TargetChanged, 0, place.win, {}});
    else if (error == ENOTEMPTY)
        note(TFileOperationError{TFileErrorCode::FolderNotEmpty, 0, place.win, {}});
    else
        attempt([&] { return removeEntry(place.host, expected); },
                [&](int e) { return failure(e, place.win); });
}

TFileJob::Step TDeleteJob::toRecycleBin(const TPlace& place, const EntrySnapshot& seen) {
    bool noTrash = false;
    const Step step = attempt(
        [&] {
            const int error = TRecycleBin::moveToTrash(place.host, &noTrash);
            // A missing bin counts as success here, so attempt doesn't ask about it; that case is
            // handled below.
            return noTrash ? 0 : error;
        },
        [&](int e) { return systemError(e, place.win); });
    // A failure, or a move into the bin that worked, ends here.
    if (step != Step::Done || !noTrash)
        return step;
    // Without foWantNukeWarning the item is refused, never removed for good.
    if (!(FFlags & foWantNukeWarning))
        return fail(TFileOperationError{TFileErrorCode::NoRecycleBin, 0, place.win, {}});
    const Step answered = askNuke(place, seen.type == EntryType::Directory);
    // Only consent from the warning removes the item for good, checked against the snapshot seen
    // earlier.
    return answered == Step::Done ? deleteForGood(place, seen) : answered;
}

TFileJob::Step TDeleteJob::askNuke(const TPlace& place, bool isFolder) {
    // After YesToAll, every later item without a bin is removed without asking.
    if (FNukeAll)
        return Step::Done;
    TFileQuestion question;
    question.kind = TFileQuestionKind::NukeWarning;
    question.path = place.win;
    question.isFolder = isFolder;
    return stepFor(ask(question), FNukeAll);
}

TFileJob::Step TDeleteJob::deleteForGood(const TPlace& place, const EntrySnapshot& seen) {
    QByteArray failed;
    int removed = 0;
    // Returning false once progress is cancelled stops removeTree.
    const auto progress = [&](const QByteArray& path, bool) {
        // Naming every entry would cost more than removing it; every 64th is enough to see.
        if ((++removed & 63) == 0)
            FProgress.setCurrent(platform::hostNameToWindows(path.mid(path.lastIndexOf('/') + 1)),
                                 place.winParent(), QString());
        return !FProgress.isCancelled();
    };
    return attempt(
        [&] {
            // Cleared on each try, so the error names the entry of the latest attempt.
            failed.clear();
            return removeTree(place.host, progress, &failed, &seen);
        },
        [&](int e) { return failure(e == EXDEV ? EBUSY : e, windowsPathBelow(place, failed)); });
}

TFileOperationError TDeleteJob::failure(int error, const QString& path) const {
    // ESTALE means the entry differs from the snapshot, so it becomes TargetChanged rather than a
    // system error.
    if (error == ESTALE)
        return TFileOperationError{TFileErrorCode::TargetChanged, 0, path, {}};
    return systemError(error, path);
}
