/*
 * Turns a TFileOperator's public operands into a copy/move, rename or delete job and runs it on a
 * worker thread. Meanwhile a local event loop serves the job's questions on the user-interface
 * thread. Execute snapshots and clears the operands, execute builds the job through a factory,
 * runJob drives the thread, and record then decides whether UndoExecute may act. Undo sends the
 * recorded entries back through execute with a delete or copy/move job of its own. FRunning
 * refuses a second run while one is in progress.
 */
#include "fileops/TFileOperator.h"

#include "fileops/TDeleteJob.h"
#include "fileops/TFileOperationTexts.h"
#include "platform/FileSystemOps.h"

#include <QEventLoop>
#include <QHash>
#include <QThread>

#include <utility>

using platform::PathUse;

namespace {

// Serves every operator without an interface of its own; ui() prefers the instance's FUi.
TFileOperationUi* gDefaultUi = nullptr;

// A Windows path without a trailing backslash, except a bare drive ("C:\").
QString trimmedPath(const QString& path) {
    QString result = path;
    // Stops at three characters so "C:\" keeps its backslash; "D:\Ziel\\" becomes "D:\Ziel".
    while (result.size() > 3 && result.endsWith(u'\\'))
        result.chop(1);
    return result;
}

std::optional<TPlace> placeOf(const QString& windowsPath, PathUse use) {
    const QString win = trimmedPath(windowsPath);
    const std::optional<QByteArray> host = platform::toHostPath(win, use);
    // A path the platform cannot translate gives nothing, which callers report as InvalidPath.
    if (!host)
        return std::nullopt;
    return TPlace{*host, win};
}

// The places of many sources, translating each folder they stand in once: a paste of 20,000
// files would otherwise look up the folder's every component for each file.
class TSourcePlaces {
public:
    std::optional<TPlace> placeOf(const QString& windowsPath) {
        const QString win = trimmedPath(windowsPath);
        const qsizetype cut = win.lastIndexOf(u'\\');
        // Only drive paths with a name after the last backslash take the cached route.
        // "C:\Daten\a.txt" splits at 8 into the folder "C:\Daten" and the name "a.txt", while
        // "C:\a.txt" (cut 2) uses the root "C:\". Share paths and failed lookups fall back to
        // translating the whole path.
        if (cut >= 2 && cut < win.size() - 1 && win.at(1) == u':') {
            const std::optional<QByteArray>& dir = folder(cut == 2 ? win.left(3) : win.left(cut));
            if (dir) {
                if (const auto host = platform::toHostPathIn(*dir, win.mid(cut + 1)))
                    return TPlace{*host, win};
            }
        }
        return ::placeOf(windowsPath, PathUse::Existing);
    }

private:
    // The host folder of a Windows folder when it exists, else nothing (the caller then
    // translates the whole path, which knows what to do with a missing folder).
    const std::optional<QByteArray>& folder(const QString& windowsFolder) {
        auto known = FFolders.find(windowsFolder);
        if (known == FFolders.end()) {
            std::optional<QByteArray> host = platform::toHostPath(windowsFolder);
            platform::fsops::EntryStat st;
            // Misses are cached too, so a folder that is missing, or that is not a directory, is
            // translated and checked only once per batch.
            if (host && (platform::fsops::statTarget(*host, st) != 0 ||
                         st.type != platform::fsops::EntryType::Directory))
                host.reset();
            known = FFolders.insert(windowsFolder, host);
        }
        return known.value();
    }

    QHash<QString, std::optional<QByteArray>> FFolders;
};

TFileOperationError invalidPath(const QString& path) {
    return TFileOperationError{TFileErrorCode::InvalidPath, 0, path, {}};
}

bool isFolder(const TPlace& place) {
    platform::fsops::EntryStat st;
    return platform::fsops::statTarget(place.host, st) == 0 &&
           st.type == platform::fsops::EntryType::Directory;
}

// Without a user interface nobody can agree to anything: every question gets its safe answer.
TFileAnswer unattendedAnswer(const TFileQuestion& question) {
    // Confirmations get No here, unlike defaultAnswer's Yes, and errors get Abort, so nothing
    // asked about goes ahead and no error is retried.
    return question.kind == TFileQuestionKind::Error ? TFileAnswer::Abort : TFileAnswer::No;
}

} // namespace

TFileOperator::TFileOperator(QObject* owner) : QObject(owner) {}

TFileOperator::~TFileOperator() = default;

void TFileOperator::SetDefaultUi(TFileOperationUi* ui) {
    gDefaultUi = ui;
}

TFileOperationUi* TFileOperator::ui() const {
    return FUi ? FUi : gDefaultUi;
}

bool TFileOperator::Execute() {
    // This also refuses a call made from the event loop that runJob spins while a job is running.
    if (FRunning)
        return false;
    // std::exchange empties the handlers, so they apply to this run only; clearing the operand
    // lists lets the next Execute start empty.
    Run run{Operation,
            Flags,
            OperandFrom,
            OperandTo,
            OperandIdentity,
            OperandHostFrom,
            std::exchange(OnTopItemMade, {}),
            std::exchange(OnRunEnding, {})};
    OperandHostFrom.clear();
    OperandFrom.clear();
    OperandTo.clear();
    OperandIdentity.clear();
    // This is set from the target count alone, whatever the caller passed: two or more targets
    // mean one target per source.
    run.flags.setFlag(foMultiDestFiles, run.to.size() > 1);
    return execute(run, [&](TFileProgress& progress) { return makeJob(run, progress); });
}

bool TFileOperator::execute(const Run& run, const JobFactory& factory) {
    FRunning = true;
    TFileProgress progress;
    // progress is local and outlives the job, which keeps a reference to it.
    const std::unique_ptr<TFileJob> job = factory(progress);
    job->setMadeHandler(run.onMade);
    const bool completed = runJob(*job, run, progress);
    FResult = job->result();
    // A job that threw counts as failed, even when its own result says success.
    FResult.success = FResult.success && completed;
    record(run, *job);
    FRunning = false;
    return FResult.success;
}

std::unique_ptr<TFileJob> TFileOperator::makeJob(const Run& run, TFileProgress& progress) {
    switch (run.operation) {
    case foDelete:
        return makeDeleteJob(run, progress);
    case foRename:
        return makeRenameJob(run, progress);
    default:
        return makeCopyMoveJob(run, progress);
    }
}

std::unique_ptr<TFileJob> TFileOperator::makeCopyMoveJob(const Run& run, TFileProgress& progress) {
    const bool multi = run.flags & foMultiDestFiles;
    QList<TCopyItem> items;
    QList<TFileOperationError> errors;
    std::optional<TPlace> folder =
        run.to.isEmpty() ? std::nullopt : placeOf(run.to.first(), PathUse::Existing);
    // With a single target there are three cases. An existing folder takes every source inside it.
    // A missing one with several sources is created first: three files to a missing "D:\Neu" all
    // go into "D:\Neu". A missing one with one source is that source's new full path.
    const bool intoFolder = !multi && folder && isFolder(*folder);
    std::optional<TPlace> createFolder;
    if (!multi && folder && !intoFolder && run.from.size() > 1)
        createFolder = folder;
    TSourcePlaces sources;
    for (qsizetype i = 0; i < run.from.size(); ++i) {
        // A host path from the caller is used as given, without translation; when hostFrom is
        // shorter than from, value(i) gives an empty array.
        const QByteArray host = run.hostFrom.value(i);
        const std::optional<TPlace> source = host.isEmpty()
                                                 ? sources.placeOf(run.from.at(i))
                                                 : TPlace{host, trimmedPath(run.from.at(i))};
        const QString targetPath = multi ? run.to.value(i) : run.to.value(0);
        std::optional<TPlace> target =
            intoFolder || createFolder ? folder : placeOf(targetPath, PathUse::CreateLast);
        if (!source || !target) {
            // The error names the source when the source failed, otherwise the target.
            errors.append(invalidPath(source ? targetPath : run.from.at(i)));
            continue;
        }
        items.append(
            TCopyItem{*source, *target, !intoFolder && !createFolder, {}, run.identityOf(i)});
    }
    auto job = std::make_unique<TCopyMoveJob>(
        run.operation, run.flags, progress,
        [this](const TFileQuestion& q) { return askOnUiThread(q); }, items);
    if (createFolder)
        job->setFolderToCreate(*createFolder);
    // Errors found while building the items are added to the built job, so they end up in its
    // result together with the run's own.
    for (const TFileOperationError& error : std::as_const(errors))
        job->addError(error);
    return job;
}

// Renames are moves to a full path that never replace and never ask; a pair whose source
// equals its target is left alone. A target without a folder stays in the source's folder.
std::unique_ptr<TFileJob> TFileOperator::makeRenameJob(const Run& run, TFileProgress& progress) {
    QList<TCopyItem> items;
    QList<TFileOperationError> errors;
    for (qsizetype i = 0; i < run.from.size(); ++i) {
        const QString from = run.from.at(i);
        QString to = run.to.value(i);
        // The comparison is exact, so a pair that differs only in case is still renamed.
        if (from == to)
            continue;
        const std::optional<TPlace> source = placeOf(from, PathUse::Existing);
        // A bare name is joined to the source's folder: "C:\Daten\alt.txt" with "neu.txt" becomes
        // "C:\Daten\neu.txt". The backslash is left out when the folder already ends in one, as
        // "C:\" does.
        if (source && !to.isEmpty() && !to.contains(u'\\'))
            to = source->winParent() + (source->winParent().endsWith(u'\\') ? "" : "\\") + to;
        const std::optional<TPlace> target =
            to.isEmpty() ? std::nullopt : placeOf(to, PathUse::CreateLast);
        if (!source || !target) {
            errors.append(invalidPath(source ? to : from));
            continue;
        }
        items.append(TCopyItem{*source, *target, true, {}, run.identityOf(i)});
    }
    auto job = std::make_unique<TCopyMoveJob>(
        foRename, run.flags, progress, [this](const TFileQuestion& q) { return askOnUiThread(q); },
        items, true);
    for (const TFileOperationError& error : std::as_const(errors))
        job->addError(error);
    return job;
}

std::unique_ptr<TFileJob> TFileOperator::makeDeleteJob(const Run& run, TFileProgress& progress) {
    QList<TDeleteItem> items;
    QList<TFileOperationError> errors;
    for (qsizetype i = 0; i < run.from.size(); ++i) {
        const QString& path = run.from.at(i);
        // No snapshot is given, so a plain delete removes whatever stands there now.
        if (const std::optional<TPlace> place = placeOf(path, PathUse::Existing))
            items.append(TDeleteItem{*place, std::nullopt, run.identityOf(i)});
        else
            errors.append(invalidPath(path));
    }
    auto job = std::make_unique<TDeleteJob>(
        run.flags, progress, [this](const TFileQuestion& q) { return askOnUiThread(q); }, items);
    for (const TFileOperationError& error : std::as_const(errors))
        job->addError(error);
    return job;
}

// The job runs on its own thread; a local event loop keeps the window painting and serves
// the job's questions until it ends. False when the job died of an exception.
bool TFileOperator::runJob(TFileJob& job, const Run& run, TFileProgress& progress) {
    TFileOperationUi* display = ui();
    const QString title = ProgressTitle.isEmpty()
                              ? TFileOperationTexts::progressCaption(run.operation)
                              : ProgressTitle;
    // RunStarted comes before the thread starts, so the display has progress before the job writes
    // to it.
    if (display)
        display->RunStarted(progress, title, run.operation, run.flags);
    bool completed = true;
    // completed is written on the worker and read only after thread->wait(), which orders the
    // write before the read.
    QThread* thread = QThread::create([&job, &completed, &run] {
        try {
            job.run();
        } catch (...) {
            completed = false;
        }
        // onEnding runs on the worker thread, after run() has returned or thrown.
        if (run.onEnding)
            run.onEnding();
    });
    QEventLoop loop;
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    // The loop quits on finished; wait() then makes sure the thread has fully ended before it is
    // deleted.
    thread->wait();
    delete thread;
    if (display)
        display->RunFinished();
    return completed;
}

TFileAnswer TFileOperator::Ask(const TFileQuestion& question) {
    if (TFileOperationUi* display = ui())
        return display->Ask(question);
    return unattendedAnswer(question);
}

TFileAnswer TFileOperator::askOnUiThread(const TFileQuestion& question) {
    TFileAnswer answer = unattendedAnswer(question);
    // BlockingQueuedConnection holds the worker until runJob's event loop runs the lambda on this
    // object's thread, so only the job's thread may call this.
    QMetaObject::invokeMethod(
        this,
        [&] {
            if (TFileOperationUi* display = ui())
                answer = display->Ask(question);
        },
        Qt::BlockingQueuedConnection);
    return answer;
}

void TFileOperator::record(const Run& run, const TFileJob& job) {
    // Deletes are never undoable here, even to the recycle bin, and neither is a run with one
    // target per source; in every other case the undo state is cleared.
    const bool undoable =
        (run.flags & foAllowUndo) && !(run.flags & foMultiDestFiles) && run.operation != foDelete;
    if (!undoable) {
        ClearUndo();
        return;
    }
    FCanUndo = true;
    FLastFrom = run.from;
    FLastTo = run.to;
    FLastOperation = run.operation;
    FLastFlags = run.flags;
    // Only copy/move jobs, renames included, supply entries; any other job leaves FUndo empty.
    const auto* copyMove = dynamic_cast<const TCopyMoveJob*>(&job);
    FUndo = copyMove ? copyMove->undoEntries() : QList<TUndoEntry>();
}

void TFileOperator::ClearUndo() {
    FCanUndo = false;
    FLastFrom.clear();
    FLastTo.clear();
    FUndo.clear();
}

bool TFileOperator::UndoExecute() {
    if (!FCanUndo || FLastFrom.isEmpty() || FRunning)
        return false;
    switch (FLastOperation) {
    case foCopy:
        // Copy and move need a single target folder; a rename needs one target for each source.
        return FLastTo.size() == 1 && undoCopy();
    case foMove:
        return FLastTo.size() == 1 && undoMoveOrRename();
    case foRename:
        return FLastTo.size() == FLastFrom.size() && undoMoveOrRename();
    default:
        return false;
    }
}

// Deletes for good, without asking, exactly the entries the copy made, bottom-up, each only
// while it is still the version the copy left; a folder only when nothing else is in it.
// What stays is in Result().errors.
bool TFileOperator::undoCopy() {
    Run run{
        foDelete, (FLastFlags & ~TFileOperationFlags(foAllowUndo)) | foNoConfirmation, {}, {}, {}};
    QList<TDeleteItem> items;
    // The entries are walked in reverse, so later-recorded entries go first, and each carries the
    // snapshot the copy took.
    for (auto entry = FUndo.crbegin(); entry != FUndo.crend(); ++entry) {
        run.from.append(entry->to.win);
        items.append(TDeleteItem{entry->to, entry->snapshot, {}});
    }
    return execute(run, [&](TFileProgress& progress) {
        return std::make_unique<TDeleteJob>(
            run.flags, progress, [this](const TFileQuestion& q) { return askOnUiThread(q); },
            items);
    });
}

// Puts every moved or renamed item back to its own old place, never over anything, and only
// while it is still the version the run left there.
bool TFileOperator::undoMoveOrRename() {
    Run run{FLastOperation, FLastFlags | foAllowUndo | foNoConfirmation, {}, {}, {}};
    QList<TCopyItem> items;
    for (const TUndoEntry& entry : std::as_const(FUndo)) {
        run.from.append(entry.to.win);
        run.to.append(entry.from.win);
        // Each item goes from where the run left it back to its exact old path, checked against
        // its snapshot.
        items.append(TCopyItem{entry.to, entry.from, true, entry.snapshot, {}});
    }
    if (FLastOperation == foMove && !FUndo.isEmpty())
        run.to = QStringList{FUndo.first().from.winParent()};
    // Undoing a rename of several pairs is marked multi, so record clears undo afterwards; undoing
    // a single pair stays undoable.
    run.flags.setFlag(foMultiDestFiles, run.to.size() > 1);
    return execute(run, [&](TFileProgress& progress) {
        return std::make_unique<TCopyMoveJob>(
            run.operation, run.flags, progress,
            [this](const TFileQuestion& q) { return askOnUiThread(q); }, items, true);
    });
}
