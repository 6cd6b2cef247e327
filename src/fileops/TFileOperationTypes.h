#pragma once

#include "platform/WinPath.h"

#include <QFlags>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>

// The four operations of the file engine.
enum TFileOperation { foCopy, foDelete, foMove, foRename };

// The engine's options, bit by bit as the program stores them.
enum TFileOperationFlag : quint32 {
    foAllowUndo = 1u << 0,           // deletions go to the recycle bin; the run can be undone
    foConfirmMouse = 1u << 1,        // accepted and without effect, as on the original platform
    foFilesOnly = 1u << 2,           // a wildcard source matches files only
    foMultiDestFiles = 1u << 3,      // one target per source (set by Execute itself)
    foNoConfirmation = 1u << 4,      // answer every question with "Yes to all"
    foNoConfirmMkDir = 1u << 5,      // create a missing target folder without asking
    foRenameOnCollision = 1u << 6,   // a taken target name gets "Kopie von X" instead
    foSilent = 1u << 7,              // no progress dialog
    foSimpleProgress = 1u << 8,      // progress without file names
    foNoConnectedElements = 1u << 9, // the engine moves no connected files anyway
    foWantNukeWarning = 1u << 10,    // ask before deleting for good what the bin cannot take
};
Q_DECLARE_FLAGS(TFileOperationFlags, TFileOperationFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFileOperationFlags)

// The flag word of the original platform's shell operation (FOF_*), kept for settings and
// callers that store it, and the function numbers (FO_*).
quint32 shellFlagsFromOptions(TFileOperationFlags flags);
TFileOperationFlags optionsFromShellFlags(quint32 shellFlags);
quint32 shellFunctionFromOperation(TFileOperation operation);
// Any function number other than move, delete and rename reads back as foCopy.
TFileOperation operationFromShellFunction(quint32 function);

// Why one item of a run failed. The user-interface turns it into German text.
enum class TFileErrorCode {
    System,         // systemError holds the Win32 code
    SameFile,       // copy onto itself without foRenameOnCollision
    IntoItself,     // a folder into itself or into one of its subfolders
    TypeMismatch,   // a file where a folder of that name stands, or the reverse
    SpecialFile,    // a device or socket, which is never opened
    NoRecycleBin,   // no recycle bin can take the item
    TargetExists,   // undo or restore: something stands at the old name now
    MountPoint,     // a folder of another drive inside the tree, passed over
    TargetChanged,  // the entry to replace or remove changed since it was seen, so it stays
    SourceChanged,  // move: the source changed after it was copied, so it stays
    FolderNotEmpty, // a folder to remove holds entries nobody asked to remove, so it stays
    InvalidPath,    // the Windows path names no drive or share
    Cancelled,      // the user cancelled; never shown
};

struct TFileOperationError {
    TFileErrorCode code = TFileErrorCode::System;
    quint32 systemError = 0;
    QString path;   // the item (Windows path)
    QString target; // where it was going, when that matters
};

// A name the engine chose because the target name was taken.
struct TFileNameMapping {
    QString oldPath; // where the item would have gone
    QString newPath; // where it went
};

// What one run did: data, never text.
struct TFileOperationResult {
    bool success = true;     // every item done, no error, not cancelled
    bool anyAborted = false; // an item was skipped or the run cancelled
    bool cancelled = false;  // the user cancelled the run
    QList<TFileNameMapping> mappings;
    QStringList created; // top-level targets the run really created (Windows paths)
    QList<TFileOperationError> errors;
};

// Live progress of a run. The job writes, the progress dialog reads on a timer.
class TFileProgress {
public:
    std::atomic<qint64> totalBytes{0};
    std::atomic<qint64> doneBytes{0};
    std::atomic<qint64> totalItems{0};
    std::atomic<qint64> doneItems{0};
    std::atomic<bool> counting{true}; // totals are still being counted

    void cancel() { FCancelled.store(true); }
    bool isCancelled() const { return FCancelled.load(std::memory_order_relaxed); }

    void setCurrent(const QString& name, const QString& from, const QString& to) {
        QMutexLocker lock(&FMutex);
        FName = name;
        FFrom = from;
        FTo = to;
    }
    void current(QString* name, QString* from, QString* to) const {
        QMutexLocker lock(&FMutex);
        *name = FName;
        *from = FFrom;
        *to = FTo;
    }

private:
    std::atomic<bool> FCancelled{false};
    mutable QMutex FMutex;
    QString FName, FFrom, FTo;
};
