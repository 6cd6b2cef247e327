#pragma once

#include "fileops/TFileOperationTypes.h"

// The questions a running job may ask, as data.
enum class TFileQuestionKind {
    Overwrite,     // a file of the name exists: Yes, No, Cancel, Yes to all
    MergeFolder,   // a folder of the name exists: Yes, No, Cancel, Yes to all
    ConfirmDelete, // before a deletion: Yes, No
    NukeWarning,   // the recycle bin cannot take an item: Yes, No, Cancel, Yes to all
    CreateFolder,  // the target folder does not exist: Yes, No
    Error,         // an item failed: Retry, Skip, Abort (Skip, Abort when retrying is pointless)
};

enum class TFileAnswer { Yes, No, Cancel, YesToAll, Retry, Skip, Abort };

struct TFileQuestion {
    TFileQuestionKind kind = TFileQuestionKind::Error;
    TFileOperation operation = foCopy;
    QString path;   // the item concerned (Windows path)
    QString target; // the target folder or path
    int count = 1;  // ConfirmDelete: the number of items
    bool isFolder = false;
    bool toRecycleBin = false;
    bool canRetry = true;
    TFileOperationError error; // Error: what failed
};

// What the engine needs of a user interface: answers and a progress display. The engine
// calls every function on the user-interface thread; Ask is called while the job waits.
class TFileOperationUi {
public:
    virtual ~TFileOperationUi() = default;
    // The answer to one question; one of the answers its kind offers.
    virtual TFileAnswer Ask(const TFileQuestion& question) = 0;
    // A run starts; progress stays valid until RunFinished returns. The display shows
    // itself only when the run takes long and flags do not say foSilent.
    virtual void RunStarted(TFileProgress& progress, const QString& title, TFileOperation operation,
                            TFileOperationFlags flags) = 0;
    virtual void RunFinished() = 0;
};
