/*
 * Holds the shared core of the file jobs. TPlace pairs a host path with its Windows path and
 * derives children, siblings and parents in both forms. TFileJob holds the progress, the asker and
 * the result. Every question goes through ask, which fills in the operation and keeps only offered
 * answers. attempt repeats an operation until it succeeds or the user skips or aborts; the helpers
 * set the result flags the same way, and finish settles success.
 */
#include "fileops/TFileJob.h"

#include "fileops/TFileOperationTexts.h"
#include "platform/NameMapping.h"
#include "platform/Win32Error.h"

#include <cerrno>

TPlace TPlace::child(const QByteArray& hostName) const {
    TPlace place;
    // For example, "/a" with "b" gives "/a/b", and "/" gives "/b"; the Windows side joins likewise
    // with a backslash.
    place.host = host.endsWith('/') ? host + hostName : host + '/' + hostName;
    const QString name = platform::hostNameToWindows(hostName);
    place.win = win.endsWith(u'\\') ? win + name : win + u'\\' + name;
    return place;
}

TPlace TPlace::sibling(const QByteArray& hostName) const {
    // The sibling is the parent's child with the new name.
    return TPlace{hostParent(), winParent()}.child(hostName);
}

QString TPlace::winParent() const {
    const qsizetype slash = win.lastIndexOf(u'\\');
    // "C:\x" has the parent "C:\", which keeps its backslash.
    return slash == 2 && win.size() > 1 && win.at(1) == u':' ? win.left(3) : win.left(slash);
}

TFileJob::TFileJob(TFileOperation operation, TFileOperationFlags flags, TFileProgress& progress,
                   Asker asker)
    : FOperation(operation), FFlags(flags), FProgress(progress), FAsker(std::move(asker)) {}

TFileJob::~TFileJob() = default;

void TFileJob::addError(const TFileOperationError& error) {
    FResult.errors.append(error);
}

TFileAnswer TFileJob::ask(TFileQuestion question) {
    question.operation = FOperation;
    const TFileAnswer answer =
        FAsker ? FAsker(question) : TFileOperationTexts::defaultAnswer(question);
    const QList<TFileAnswer> offered = TFileOperationTexts::answersFor(question);
    if (offered.contains(answer))
        return answer;
    // An answer the question does not offer never counts as consent.
    for (const TFileAnswer refusal : {TFileAnswer::Cancel, TFileAnswer::No})
        if (offered.contains(refusal))
            return refusal;
    return TFileAnswer::Abort;
}

TFileJob::Step TFileJob::attempt(const std::function<int()>& op,
                                 const std::function<TFileOperationError(int)>& makeError,
                                 bool canRetry) {
    for (;;) {
        // stopped() is checked before each try, so a Retry after a stop aborts instead of running
        // again.
        if (stopped())
            return Step::Aborted;
        const int error = op();
        if (error == 0)
            return Step::Done;
        // ECANCELED aborts at once, without a question or a recorded error.
        if (error == ECANCELED) {
            abortRun();
            return Step::Aborted;
        }
        TFileQuestion question;
        question.kind = TFileQuestionKind::Error;
        question.error = makeError(error);
        question.path = question.error.path;
        question.canRetry = canRetry;
        const TFileAnswer answer = ask(question);
        if (answer == TFileAnswer::Retry)
            continue;
        // The error is recorded for Skip and for abort, never for Retry.
        FResult.errors.append(question.error);
        if (answer == TFileAnswer::Skip) {
            markSkipped();
            return Step::Skipped;
        }
        abortRun();
        return Step::Aborted;
    }
}

TFileJob::Step TFileJob::fail(const TFileOperationError& error, bool canRetry) {
    // The operation always fails with EAGAIN, so the given error is always shown; Retry only asks
    // again.
    return attempt([] { return EAGAIN; }, [&](int) { return error; }, canRetry);
}

void TFileJob::note(const TFileOperationError& error) {
    // Records the error and skips without a question.
    FResult.errors.append(error);
    markSkipped();
}

void TFileJob::abortRun() {
    FAborted = true;
    FResult.cancelled = true;
    FResult.anyAborted = true;
}

void TFileJob::finish() {
    // A cancel through the progress counts even when no step noticed it.
    if (FProgress.isCancelled()) {
        FResult.cancelled = true;
        FResult.anyAborted = true;
    }
    // Any recorded error, even from a skipped item, makes the run unsuccessful.
    FResult.success = FResult.errors.isEmpty() && !FResult.cancelled;
}

TFileOperationError TFileJob::systemError(int error, const QString& path, const QString& target) {
    TFileOperationError result;
    result.code = TFileErrorCode::System;
    // The errno value becomes a Win32 error code.
    result.systemError = platform::win32ErrorFromErrno(error);
    result.path = path;
    result.target = target;
    return result;
}

TFileJob::Step TFileJob::stepFor(TFileAnswer answer, bool& forAll) {
    switch (answer) {
    case TFileAnswer::YesToAll:
        // forAll stays set for the caller, which checks it before asking again, as FNukeAll does
        // in the delete job.
        forAll = true;
        return Step::Done;
    case TFileAnswer::Yes:
        return Step::Done;
    case TFileAnswer::No:
        markSkipped();
        return Step::Skipped;
    // Every other answer, including Cancel and Abort, aborts the run.
    default:
        abortRun();
        return Step::Aborted;
    }
}
