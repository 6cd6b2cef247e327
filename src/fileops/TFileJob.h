#pragma once

#include "fileops/TFileOperationUi.h"

#include <QByteArray>
#include <QString>

#include <functional>

// One place of a run: the host path the work uses and the Windows path the user reads,
// kept side by side so that no path is translated on the worker thread.
struct TPlace {
    QByteArray host;
    QString win;

    // The entry hostName inside this folder.
    TPlace child(const QByteArray& hostName) const;
    // The entry of the same folder with another host name.
    TPlace sibling(const QByteArray& hostName) const;
    QByteArray hostName() const { return host.mid(host.lastIndexOf('/') + 1); }
    QString winName() const { return win.mid(win.lastIndexOf(u'\\') + 1); }
    QByteArray hostParent() const { return host.left(qMax<qsizetype>(1, host.lastIndexOf('/'))); }
    QString winParent() const;
};

// The common part of the engine's jobs: progress, cancel, questions with their "for all"
// answers, and the retry / skip / abort loop around every step that can fail. A job runs
// once, on a worker thread; the asker brings each question to the user-interface thread and
// waits for the answer.
class TFileJob {
public:
    using Asker = std::function<TFileAnswer(const TFileQuestion&)>;

    TFileJob(TFileOperation operation, TFileOperationFlags flags, TFileProgress& progress,
             Asker asker);
    virtual ~TFileJob();
    TFileJob(const TFileJob&) = delete;
    TFileJob& operator=(const TFileJob&) = delete;

    // Does the work; call once.
    virtual void run() = 0;
    // What the run did; complete after run() returned.
    const TFileOperationResult& result() const { return FResult; }
    // Records a failure found before the run (an operand that names no drive).
    void addError(const TFileOperationError& error);
    // Called on the worker thread with every item the run creates at the top of its target
    // (each that result().created will name), as soon as it is there.
    using MadeHandler = std::function<void(const TPlace&)>;
    void setMadeHandler(MadeHandler handler) { FMade = std::move(handler); }

protected:
    enum class Step { Done, Skipped, Aborted };

    bool stopped() const { return FAborted || FProgress.isCancelled(); }
    TFileAnswer ask(TFileQuestion question);
    // Runs op until it returns 0, asking after each failure; an error for which retrying
    // is pointless (makeError gives canRetry false) offers Skip and Abort only.
    Step attempt(const std::function<int()>& op,
                 const std::function<TFileOperationError(int)>& makeError, bool canRetry = true);
    // Asks about a failure that cannot be retried; records it. Done is never returned.
    Step fail(const TFileOperationError& error, bool canRetry = false);
    // Records a failure without asking (undo runs, items passed over).
    void note(const TFileOperationError& error);
    void markSkipped() { FResult.anyAborted = true; }
    // What a Yes / Yes to all / No / other answer to a confirmation means for the item:
    // go on (Yes to all also sets forAll), skip it, or abort the run.
    Step stepFor(TFileAnswer answer, bool& forAll);
    void abortRun();
    void madeTop(const TPlace& place) {
        if (FMade)
            FMade(place);
    }
    // Finishes the result: success unless an error, a skip or a cancel happened.
    void finish();

    static TFileOperationError systemError(int error, const QString& path,
                                           const QString& target = QString());

    TFileOperation FOperation;
    TFileOperationFlags FFlags;
    TFileProgress& FProgress;
    TFileOperationResult FResult;

private:
    Asker FAsker;
    MadeHandler FMade;
    bool FAborted = false;
};
