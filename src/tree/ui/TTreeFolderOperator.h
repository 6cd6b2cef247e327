#pragma once

#include "fileops/FloppySourceCheck.h"
#include "platform/WinPath.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class TDriveTreeModel;
class TFileOperator;
class TTreeWatcher;
struct TTreeNode;

// What the directory tree does to folders on disk: rename, create and delete, each with the
// tree's change monitor of that drive held while the tree's own change happens, so the tree
// takes the change itself instead of hearing it back as a change from outside. Renames and
// deletions run through the tree's own file engine and name the folder by the identity the
// tree read (a folder put at that name meanwhile is left alone); the engine is the one the
// main window's undo uses after a tree rename or drop.
class TTreeFolderOperator : public QObject {
    Q_OBJECT

public:
    // model and watcher must outlive the operator.
    TTreeFolderOperator(TDriveTreeModel& model, TTreeWatcher& watcher, QObject* parent = nullptr);
    ~TTreeFolderOperator() override;

    // The tree's engine ("Filesystem Operation", undo allowed, folders made without asking).
    TFileOperator& FileOperator() const { return *FOperator; }

    enum class RenameResult { Done, TargetExists, Failed };
    // Renames node's folder to newName as one undoable rename without questions. On
    // success the node takes the new name (FolderRenamed follows).
    RenameResult RenameDirectory(TTreeNode* node, const QString& newName);
    // Makes the folder name in parent (never taking over one that exists) and its node,
    // and expands the parent. nullptr on failure, with the system error code left in the
    // thread's last error (0 on success).
    TTreeNode* CreateDirectory(TTreeNode* parent, const QString& name);
    // Deletes node's folder: into the recycle bin with allowUndo (never silently for good:
    // what the bin cannot take is asked about with WantNukeWarning, else refused), for good
    // otherwise; asks first when ConfirmDelete. Only below a drive root and only for folders
    // of the file system; otherwise the error beep and false. True when the folder is gone
    // (a folder already gone just loses its node).
    bool DeleteDirectory(TTreeNode* node, bool allowUndo);
    // Copies or moves the dropped items (Windows paths) into target's folder, or deletes
    // them into the recycle bin when target is one; identities, when given, one per item,
    // name the entries that were dragged. Source and target folders are brought in line
    // with the disk; FilesDropped follows a run that did anything.
    bool DropFiles(const QStringList& from, TTreeNode* target, bool move,
                   const QList<platform::FileIdentity>& identities = {});
    // Undoes the engine's last undoable run (a tree rename or drop) and brings the tree in
    // line with the disk.
    bool UndoCopyMove();

    bool ConfirmDelete() const { return FConfirmDelete; }
    void SetConfirmDelete(bool value) { FConfirmDelete = value; }
    bool WantNukeWarning() const { return FWantNukeWarning; }
    void SetWantNukeWarning(bool value) { FWantNukeWarning = value; }
    bool ConfirmOverwrite() const { return FConfirmOverwrite; }
    void SetConfirmOverwrite(bool value) { FConfirmOverwrite = value; }
    // After a copy from a CD-ROM drive, the copies (exactly what the run created, folders with
    // everything inside) lose the medium's read-only attribute.
    bool CdromAttr() const { return FCdromAttr; }
    void SetCdromAttr(bool value) { FCdromAttr = value; }
    // Runs on the sources of a copy or move just before it starts (the floppy read test);
    // false leaves the operation undone.
    void SetSourceCheck(TSourceCheck check) { FSourceCheck = std::move(check); }

signals:
    // Paths are Windows paths (GetDirFullPath).
    void FolderRenamed(const QString& oldPath, const QString& newPath);
    void FolderCreated(const QString& path);
    void FolderDeleted(const QString& path);
    // Items were copied or moved into target (or deleted into a recycle bin).
    void FilesDropped(const QString& target, const QStringList& from, bool moved);

private:
    class MonitorHold;

    TDriveTreeModel& FModel;
    TTreeWatcher& FWatcher;
    TFileOperator* FOperator;
    bool FConfirmDelete = true;
    bool FWantNukeWarning = true;
    bool FConfirmOverwrite = true;
    bool FCdromAttr = true;
    TSourceCheck FSourceCheck;
};
