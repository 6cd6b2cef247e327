/*
 * Carries out the directory tree's own folder changes on disk (rename, create, delete, drops and
 * undo), then brings the tree model in line with the disk and emits a signal with the Windows
 * paths involved. Each change keeps the affected drive's watcher thread stopped through a
 * MonitorHold for its span, so the tree's own change is not reported back to it as an outside one.
 * Rename, delete and drop share one TFileOperator: each run sets Flags for itself and afterwards
 * puts back foAllowUndo | foNoConfirmMkDir, the standing flags set in the constructor. After a
 * run, nodes are found again by path rather than reused, since reading a folder may replace nodes.
 */
#include "tree/ui/TTreeFolderOperator.h"

#include "fileops/TFileOperator.h"
#include "platform/DriveMap.h"
#include "platform/FileAttributes.h"
#include "platform/FileSystemOps.h"
#include "platform/NameMapping.h"
#include "platform/Win32Error.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "tree/TDriveTreeModel.h"
#include "tree/TTreeWatcher.h"

#include <QApplication>
#include <QCursor>

#include <cerrno>

// Stops the drive's monitor for the time of a change the tree makes itself and starts it
// again after, when it ran before. Reports from before the stop are never delivered later.
class TTreeFolderOperator::MonitorHold {
public:
    // Reads whether the thread runs before stopping it, so a drive that was not watched stays
    // unwatched when the hold ends.
    MonitorHold(TTreeWatcher& watcher, QChar drive)
        : FWatcher(watcher), FDrive(drive), FWasActive(watcher.WatchThreadActive(drive)) {
        if (FWasActive)
            FWatcher.StopWatchThread(FDrive);
    }
    // Restarts only a thread this hold stopped. Two holds on one drive, as in DropFiles, end well:
    // the first stops the thread, the second finds it stopped and does nothing, and the first,
    // destroyed last, restarts it.
    ~MonitorHold() {
        if (FWasActive)
            FWatcher.StartWatchThread(FDrive);
    }
    // Not copyable: a copy would start the thread again a second time on destruction.
    MonitorHold(const MonitorHold&) = delete;
    MonitorHold& operator=(const MonitorHold&) = delete;

private:
    TTreeWatcher& FWatcher;
    QChar FDrive;
    bool FWasActive;
};

namespace {

// Device and inode both 0 count as an identity the tree never read; then the callers do not set
// OperandIdentity.
bool identityKnown(const TTreeNode* node) {
    return node->Data.Identity.device != 0 || node->Data.Identity.inode != 0;
}

} // namespace

// The engine is a child QObject of this operator and is deleted with it; the flags set here are
// the standing ones every run restores.
TTreeFolderOperator::TTreeFolderOperator(TDriveTreeModel& model, TTreeWatcher& watcher,
                                         QObject* parent)
    : QObject(parent), FModel(model), FWatcher(watcher), FOperator(new TFileOperator(this)) {
    FOperator->ProgressTitle = QStringLiteral("Filesystem Operation");
    FOperator->Flags = foAllowUndo | foNoConfirmMkDir;
}

TTreeFolderOperator::~TTreeFolderOperator() = default;

// Builds the new path by replacing what follows the last backslash: C:\Docs\Old with New gives
// C:\Docs\New. A null node, a drive root and an empty name fail before anything touches the disk.
TTreeFolderOperator::RenameResult TTreeFolderOperator::RenameDirectory(TTreeNode* node,
                                                                       const QString& newName) {
    if (!node || node->IsTopLevel() || newName.isEmpty())
        return RenameResult::Failed;
    const QString oldPath = FModel.GetDirFullPath(node);
    const QString newPath = oldPath.left(oldPath.lastIndexOf(u'\\') + 1) + newName;
    // Held from here to the return, across Execute and the node update.
    MonitorHold hold(FWatcher, FModel.GetDrive(node));
    FOperator->Operation = foRename;
    // No questions for this rename; the standing flags are put back right after Execute, whether
    // or not it worked.
    FOperator->Flags = foAllowUndo | foNoConfirmation;
    FOperator->OperandFrom = {oldPath};
    FOperator->OperandTo = {newPath};
    if (identityKnown(node))
        FOperator->OperandIdentity = {node->Data.Identity};
    const bool done = FOperator->Execute();
    FOperator->Flags = foAllowUndo | foNoConfirmMkDir;
    // Only the first reported error decides: TargetExists there gives TargetExists, any other
    // failure gives Failed.
    if (!done) {
        const auto& errors = FOperator->Result().errors;
        const bool exists =
            !errors.isEmpty() && errors.first().code == TFileErrorCode::TargetExists;
        return exists ? RenameResult::TargetExists : RenameResult::Failed;
    }
    // Looked up again: reading the parent may have replaced nodes.
    TTreeNode* renamed = FModel.FindLoadedNode(oldPath);
    // When the node is still loaded and takes the new name, the signal carries the model's path
    // for it; otherwise the path built above.
    if (renamed && FModel.TakeRenamed(renamed, newName))
        emit FolderRenamed(oldPath, FModel.GetDirFullPath(renamed));
    else
        emit FolderRenamed(oldPath, newPath);
    return RenameResult::Done;
}

// Makes the folder through the host file system calls, not through the engine, and reports errors
// only through the thread's last error.
TTreeNode* TTreeFolderOperator::CreateDirectory(TTreeNode* parent, const QString& name) {
    if (!parent) {
        platform::setLastError(platform::ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // An unscanned parent's subfolders are read here, while the new name is still absent on disk.
    if (!parent->Data.Scanned)
        FModel.ReadSubDirs(parent);
    const std::optional<QByteArray> parentHost = FModel.HostPathOf(parent);
    // A parent without a host path reports ERROR_PATH_NOT_FOUND, which wins over a bad name.
    if (!parentHost || !platform::isValidWindowsName(name)) {
        platform::setLastError(parentHost ? platform::ERROR_INVALID_NAME
                                          : platform::ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    const QString parentPath = FModel.GetDirFullPath(parent);
    MonitorHold hold(FWatcher, FModel.GetDrive(parent));
    // A slash is added only when the host path lacks one at its end, so the joined path never
    // holds two in a row.
    QByteArray host = *parentHost;
    if (!host.endsWith('/'))
        host += '/';
    host += platform::windowsNameToHost(name);
    const int error = platform::fsops::makeDirectory(host);
    // The errno result becomes the last error before the check, so a failed make leaves its code
    // for the caller.
    platform::setLastErrorFromErrno(error);
    if (error != 0)
        return nullptr;
    // The parent is looked up again by its path, as reading may have replaced its node; the last
    // error is then set to 0 even when no node comes back.
    TTreeNode* made = FModel.TakeCreated(FModel.FindLoadedNode(parentPath), name);
    platform::setLastError(0);
    if (made)
        emit FolderCreated(FModel.GetDirFullPath(made));
    return made;
}

// Null, drive roots, shell items and the recycle bin only get the error beep.
bool TTreeFolderOperator::DeleteDirectory(TTreeNode* node, bool allowUndo) {
    if (!node || node->IsTopLevel() || node->Data.ShellItem || node->Data.IsRecycleBin) {
        platform::messageBeep(platform::MessageError);
        return false;
    }
    platform::WaitCursor wait;
    const QString path = FModel.GetDirFullPath(node);
    TTreeNode* parent = node->Parent;
    // Both paths are taken before the delete, while the node still exists.
    const QString parentPath = FModel.GetDirFullPath(parent);
    const std::optional<QByteArray> host = FModel.HostPathOf(node);
    platform::fsops::EntryStat seen;
    // No host path or ENOENT counts as already gone: the parent is validated so the stale node
    // drops, and true returns without running the engine.
    if (!host || platform::fsops::statEntry(*host, seen) == ENOENT) {
        // Gone already: the node goes with it.
        FModel.ValidateDirectory(parent);
        emit FolderDeleted(path);
        return true;
    }
    {
        MonitorHold hold(FWatcher, FModel.GetDrive(node));
        TFileOperationFlags flags =
            allowUndo ? TFileOperationFlags(foAllowUndo) : TFileOperationFlags();
        // The nuke warning is only ever added to recycle-bin deletes.
        if (allowUndo && FWantNukeWarning)
            flags |= foWantNukeWarning;
        if (!FConfirmDelete)
            flags |= foNoConfirmation;
        FOperator->Operation = foDelete;
        FOperator->Flags = flags;
        FOperator->OperandFrom = {path};
        if (identityKnown(node))
            FOperator->OperandIdentity = {node->Data.Identity};
        const bool done = FOperator->Execute();
        FOperator->Flags = foAllowUndo | foNoConfirmMkDir;
        // The parent is found again by path and compared with the disk whether the run worked or
        // not.
        if (TTreeNode* again = FModel.FindLoadedNode(parentPath))
            FModel.ValidateDirectory(again);
        // Success is judged by the disk as well: the run must report done, nothing may be aborted,
        // and the entry must now be missing.
        const bool gone = platform::fsops::statEntry(*host, seen) == ENOENT;
        // Returning here ends the hold; on success the block closes first, so the watcher runs
        // again before FolderDeleted is emitted.
        if (!done || FOperator->AnyOperationsAborted() || !gone)
            return false;
    }
    emit FolderDeleted(path);
    return true;
}

bool TTreeFolderOperator::DropFiles(const QStringList& from, TTreeNode* target, bool move,
                                    const QList<platform::FileIdentity>& identities) {
    if (from.isEmpty() || !target || target->Data.ShellItem)
        return false;
    platform::WaitCursor wait;
    const QString targetPath = FModel.GetDirFullPath(target);
    const bool intoBin = target->Data.IsRecycleBin;
    QStringList sources = from;
    QList<platform::FileIdentity> sourceIdentities = identities;
    // The check runs for copies and moves only, not for drops into the recycle bin; false returns
    // before any hold or run.
    if (!intoBin && FSourceCheck && !FSourceCheck(sources, &sourceIdentities))
        return false;
    bool done;
    {
        MonitorHold holdTarget(FWatcher, FModel.GetDrive(target));
        // Only the first source's drive is held: its first character, upper-cased.
        MonitorHold holdSource(FWatcher, sources.first().at(0).toUpper());
        TFileOperationFlags flags = foAllowUndo | foNoConfirmMkDir;
        // Into the bin, ConfirmDelete off drops the questions and adds the nuke warning when
        // wanted; elsewhere ConfirmOverwrite off drops them. With either setting on, the engine
        // asks as usual.
        if (intoBin && !FConfirmDelete) {
            flags |= foNoConfirmation;
            if (FWantNukeWarning)
                flags |= foWantNukeWarning;
        } else if (!intoBin && !FConfirmOverwrite) {
            flags |= foNoConfirmation;
        }
        // A drop on the recycle bin is a delete with no target; otherwise a copy or move into
        // targetPath.
        FOperator->Operation = intoBin ? foDelete : move ? foMove : foCopy;
        FOperator->Flags = flags;
        FOperator->OperandFrom = sources;
        FOperator->OperandTo = intoBin ? QStringList() : QStringList{targetPath};
        FOperator->OperandIdentity = sourceIdentities;
        done = FOperator->Execute();
        FOperator->Flags = foAllowUndo | foNoConfirmMkDir;
        // Only copies from a CD-ROM source with CdromAttr on get read-only cleared, and only on
        // the created paths that map to a host path.
        if (!move && !intoBin && FCdromAttr &&
            platform::DriveMap::instance().driveType(sources.first().at(0).toUpper()) ==
                platform::DriveCdRom) {
            for (const QString& created : FOperator->Result().created) {
                if (const std::optional<QByteArray> host = platform::toHostPath(created))
                    platform::clearReadOnlyTree(*host);
            }
        }
    }
    // The folders the items left and the one they came to, where the tree holds them.
    QStringList touched{targetPath};
    if (move || intoBin) {
        for (const QString& path : std::as_const(sources)) {
            QString parent = path.left(path.lastIndexOf(u'\\'));
            if (parent.size() == 2)
                parent += u'\\';
            if (!touched.contains(parent))
                touched.append(parent);
        }
    }
    // Only folders the tree has loaded are validated; the list holds each path once.
    for (const QString& path : std::as_const(touched)) {
        if (TTreeNode* node = FModel.FindLoadedNode(path))
            FModel.ValidateDirectory(node);
    }
    // moved is true for moves and bin drops, where the items left their folders.
    emit FilesDropped(targetPath, sources, move || intoBin);
    return done;
}

// Returns false without running when the engine has nothing to undo.
bool TTreeFolderOperator::UndoCopyMove() {
    if (!FOperator->CanUndo())
        return false;
    // Operation and operands are read before UndoExecute runs.
    const TFileOperation operation = FOperator->LastOperation();
    const QStringList from = FOperator->LastOperandFrom();
    const QStringList to = FOperator->LastOperandTo();
    const bool done = FOperator->UndoExecute();
    // A folder renamed back keeps its node, its subtree and the selection.
    if (operation == foRename && from.size() == 1 && to.size() == 1) {
        // The rename put the node at to; it goes back to the last part of from. With from
        // C:\Docs\Old and to C:\Docs\New, the node at New takes Old.
        TTreeNode* node = FModel.FindLoadedNode(to.first());
        const QString oldName = from.first().mid(from.first().lastIndexOf(u'\\') + 1);
        if (node && FModel.TakeRenamed(node, oldName)) {
            emit FolderRenamed(to.first(), from.first());
            return done;
        }
    }
    // Otherwise every folder the undo touched is compared with the disk where the tree
    // holds it.
    for (const QString& path : from + to) {
        QString parent = path.left(path.lastIndexOf(u'\\'));
        if (parent.size() == 2)
            parent += u'\\';
        if (TTreeNode* node = FModel.FindLoadedNode(parent))
            FModel.ValidateDirectory(node);
    }
    return done;
}
