#pragma once

#include "fileops/TCopyMoveJob.h"
#include "fileops/TFileOperationUi.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class TFileJob;

// The engine through which every copy, move, delete and rename of the program runs.
// Callers fill OperandFrom and OperandTo with Windows paths, set Operation and Flags and call
// Execute, which runs the work on a worker thread while the caller's event loop keeps the
// window alive, and returns when it is done. The last undoable run can be undone once.
//
// Undo works from what the run really did, never from guessed names: undoing a copy deletes
// exactly the entries the copy created, each only while it is still the version the copy
// left (never a file that was there before, never one saved into or over a copy since, never
// a folder that holds anything else); undoing a move returns every item to the folder it came
// from, unless it changed since; an undo never replaces what now stands at an old name, it
// fails for that item instead. What an undo leaves is in Result().errors.
class TFileOperator : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString ProgressTitle MEMBER ProgressTitle)

public:
    explicit TFileOperator(QObject* owner = nullptr);
    ~TFileOperator() override;

    TFileOperation Operation = foCopy;
    // Default: foAllowUndo and foNoConfirmMkDir. Execute sets foMultiDestFiles itself.
    TFileOperationFlags Flags = foAllowUndo | foNoConfirmMkDir;
    // Ask for the names changed on collision; they are in Result().mappings either way.
    bool WantMappingHandle = false;
    QStringList OperandFrom; // sources of the next run
    QStringList OperandTo;   // one folder, one new path, or one path per source
    // Optional, one per source: the entry the caller means (its device and inode when it was
    // chosen). A source that is another entry by the time its turn comes stays where it is and
    // is reported as changed. Copy, move, rename and delete.
    QList<platform::FileIdentity> OperandIdentity;
    // Optional, one per source: its host path where the caller has it (files another program
    // named by their host paths), taken as it is instead of translating the Windows path
    // back. Copy and move.
    QList<QByteArray> OperandHostFrom;
    // Optional: told on the worker thread of every item the next run creates at the top of
    // its target, as soon as it is there, so a list can read the new entries while the run
    // goes on. Execute clears it, as it clears the operands.
    TFileJob::MadeHandler OnTopItemMade;
    // Optional: run on the worker thread when the next run's work is done, before Execute
    // returns (the progress display still up, the window still answering). Cleared by Execute.
    std::function<void()> OnRunEnding;
    QString ProgressTitle; // caption of the progress dialog; a default per operation if empty

    // Runs Operation on OperandFrom and OperandTo; true when every item was done without
    // error and nothing was cancelled. Empties both lists. False at once while a run of this
    // engine is going on (the event loop turns while Execute waits).
    bool Execute();
    // Undoes the last undoable run; false when there is none or an item could not be put
    // back (Result() tells which).
    bool UndoExecute();
    // Forgets the last run: CanUndo false, the last lists empty.
    void ClearUndo();

    // Asks the engine's user interface a question of the caller's own (on the user-interface
    // thread), as the engine asks its own; without an interface the unattended answer.
    TFileAnswer Ask(const TFileQuestion& question);

    bool CanUndo() const { return FCanUndo; }
    const QStringList& LastOperandFrom() const { return FLastFrom; }
    const QStringList& LastOperandTo() const { return FLastTo; }
    TFileOperation LastOperation() const { return FLastOperation; }
    TFileOperationFlags LastFlags() const { return FLastFlags; }

    // What the last run (Execute or UndoExecute) did.
    const TFileOperationResult& Result() const { return FResult; }
    // An item was skipped or the run cancelled (fAnyOperationsAborted).
    bool AnyOperationsAborted() const { return FResult.anyAborted; }
    bool IsRunning() const { return FRunning; }

    // The questions and progress display of this engine; without one, every question gets
    // its default answer and no progress is shown. Not owned.
    void SetUi(TFileOperationUi* ui) { FUi = ui; }
    // The interface engines use when none was set: the application's dialogs.
    static void SetDefaultUi(TFileOperationUi* ui);

private:
    struct Run {
        TFileOperation operation;
        TFileOperationFlags flags;
        QStringList from;
        QStringList to;
        QList<platform::FileIdentity> identity;
        QList<QByteArray> hostFrom = {};
        TFileJob::MadeHandler onMade = {};
        std::function<void()> onEnding = {};

        std::optional<platform::FileIdentity> identityOf(qsizetype i) const {
            return i < identity.size() ? std::optional(identity.at(i)) : std::nullopt;
        }
    };

    std::unique_ptr<TFileJob> makeJob(const Run& run, TFileProgress& progress);
    std::unique_ptr<TFileJob> makeCopyMoveJob(const Run& run, TFileProgress& progress);
    std::unique_ptr<TFileJob> makeRenameJob(const Run& run, TFileProgress& progress);
    std::unique_ptr<TFileJob> makeDeleteJob(const Run& run, TFileProgress& progress);
    bool runJob(TFileJob& job, const Run& run, TFileProgress& progress);
    using JobFactory = std::function<std::unique_ptr<TFileJob>(TFileProgress&)>;
    bool execute(const Run& run, const JobFactory& makeJob);
    void record(const Run& run, const TFileJob& job);
    TFileAnswer askOnUiThread(const TFileQuestion& question);
    TFileOperationUi* ui() const;

    bool undoCopy();
    bool undoMoveOrRename();

    TFileOperationUi* FUi = nullptr;
    bool FRunning = false;
    TFileOperationResult FResult;

    bool FCanUndo = false;
    QStringList FLastFrom;
    QStringList FLastTo;
    TFileOperation FLastOperation = foCopy;
    TFileOperationFlags FLastFlags;
    QList<TUndoEntry> FUndo;
};
