#include "fileops/TDeleteJob.h"

#include "fileops/TRecycleBin.h"
#include "platform/FileSystemOps.h"
#include "platform/NameMapping.h"

#include <cerrno>

using namespace platform::fsops;

namespace {

// The Windows path of a host path below place.
QString windowsPathBelow(const TPlace& place, const QByteArray& host) {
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
    FProgress.totalItems = FItems.size();
    FProgress.counting = false;
    if (!confirm()) {
        abortRun();
    } else {
        for (const TDeleteItem& item : std::as_const(FItems)) {
            if (stopped())
                break;
            deleteItem(item);
            FProgress.doneItems += 1;
        }
    }
    finish();
}

bool TDeleteJob::confirm() {
    if ((FFlags & foNoConfirmation) || FItems.isEmpty())
        return true;
    TFileQuestion question;
    question.kind = TFileQuestionKind::ConfirmDelete;
    question.path = FItems.first().place.win;
    question.count = int(FItems.size());
    question.toRecycleBin = FFlags & foAllowUndo;
    EntryStat st;
    question.isFolder =
        statEntry(FItems.first().place.host, st) == 0 && st.type == EntryType::Directory;
    return ask(question) == TFileAnswer::Yes;
}

void TDeleteJob::deleteItem(const TDeleteItem& item) {
    const TPlace& place = item.place;
    FProgress.setCurrent(place.winName(), place.winParent(), QString());
    EntryStat st;
    if (attempt([&] { return statEntry(place.host, st); },
                [&](int e) { return systemError(e, place.win); }) != Step::Done)
        return;
    if (item.expected && st.identity != *item.expected) {
        note(TFileOperationError{TFileErrorCode::TargetChanged, 0, place.win, {}});
        return;
    }
    const bool isFolder = st.type == EntryType::Directory;
    if (FFlags & foAllowUndo)
        toRecycleBin(place, isFolder);
    else
        deleteForGood(place);
}

TFileJob::Step TDeleteJob::toRecycleBin(const TPlace& place, bool isFolder) {
    bool noTrash = false;
    const Step step = attempt(
        [&] {
            const int error = TRecycleBin::moveToTrash(place.host, &noTrash);
            return noTrash ? 0 : error;
        },
        [&](int e) { return systemError(e, place.win); });
    if (step != Step::Done || !noTrash)
        return step;
    if (!(FFlags & foWantNukeWarning))
        return fail(TFileOperationError{TFileErrorCode::NoRecycleBin, 0, place.win, {}});
    const Step answered = askNuke(place, isFolder);
    return answered == Step::Done ? deleteForGood(place) : answered;
}

TFileJob::Step TDeleteJob::askNuke(const TPlace& place, bool isFolder) {
    if (FNukeAll)
        return Step::Done;
    TFileQuestion question;
    question.kind = TFileQuestionKind::NukeWarning;
    question.path = place.win;
    question.isFolder = isFolder;
    return stepFor(ask(question), FNukeAll);
}

TFileJob::Step TDeleteJob::deleteForGood(const TPlace& place) {
    QByteArray failed;
    int removed = 0;
    const auto progress = [&](const QByteArray& path, bool) {
        // Naming every entry would cost more than removing it; every 64th is enough to see.
        if ((++removed & 63) == 0)
            FProgress.setCurrent(platform::hostNameToWindows(path.mid(path.lastIndexOf('/') + 1)),
                                 place.winParent(), QString());
        return !FProgress.isCancelled();
    };
    return attempt(
        [&] {
            failed.clear();
            return removeTree(place.host, progress, &failed);
        },
        [&](int e) {
            return systemError(e == EXDEV ? EBUSY : e, windowsPathBelow(place, failed));
        });
}
