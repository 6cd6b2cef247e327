#pragma once

#include "tree/TDriveInfo.h"
#include "tree/TTreeNode.h"
#include "tree/TTreeReader.h"

#include <QAbstractItemModel>
#include <QCollator>
#include <QSet>

#include <array>
#include <functional>
#include <optional>

namespace platform {
class DriveMap;
}

// The directory tree's model: one root per drive in letter order, optionally the network
// root after them with the shares of the drive map, and below each root the directories of
// its drive, read lazily. It keeps the selected node, the per-drive status and default
// directory, and the rules for expanding, finding, selecting and validating nodes; the tree
// widget presents it and forwards the user's intents, so every rule here works and is tested
// without a widget.
//
// Paths are Windows paths. A drive root's path is "C:" (GetDirPath) or "C:\" (GetDirFullPath);
// the network root's is "\\", a share's "\\SRV\SHARE". Node pointers stay valid until the
// node is removed (rowsAboutToBeRemoved); a caller that keeps one across a call that reads
// the disk looks it up again by path.
//
// Used from the user-interface thread. Reads of local drives run synchronously. Expanding a
// remote folder never waits: the node opens at once, its folders are read on a thread of
// their own and arrive through ApplyListing by a queued call that finds the node again by
// its path (a node that turns out empty closes again). At most one read per remote drive
// runs; a folder asked for meanwhile is read after it. Path lookups, existence tests, drive
// roots and size sums on remote drives run through RunGuarded: the caller waits at most the
// platform's remote timeout, and while one query of a drive hangs, further ones answer
// "timed out" at once instead of starting another thread. A read that timed out leaves the
// node without children and unscanned, so the next expansion asks again. A read still
// hanging in the system when the program ends holds nothing but its own data.
class TDriveTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    // Data roles beyond Qt's.
    enum Role {
        PathRole = Qt::UserRole + 1, // QString: GetDirFullPath
        DirNameRole,                 // QString: the name on disk
        ShortNameRole,               // QString
        ImageIndexRole,              // int: index in the process-wide icon list
        BoldRole,                    // bool: drawn bold (SetBoldDraw)
        DimmedRole,                  // bool: hidden directory drawn dimmed (DimmHiddenDirs)
        CompressedRole,              // bool: drawn in the compressed colour
        IsRecycleBinRole,            // bool
        ScannedRole,                 // bool: the subdirectories have been read
        ExpandedRole,                // bool: the model's expansion state
    };

    // Asked before a directory's subdirectories are read; may change doScan (OnScanDir).
    using ScanDirFilter = std::function<void(const TTreeNode* node, bool& doScan)>;

    // info and map must outlive the model. No roots exist until RefreshDrives.
    TDriveTreeModel(TDriveInfo& info, platform::DriveMap& map, QObject* parent = nullptr);
    ~TDriveTreeModel() override;

    // ---- QAbstractItemModel: one column; rows are never read by asking for them ----

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    // True when the node shows an expand button or has children.
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Editable exactly where CanEditLabel allows it; folders of the disk can be dragged.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A node that shows a button but was not read yet.
    bool canFetchMore(const QModelIndex& parent) const override;
    // A view expanding a node: goes through Expand like every other way of expanding.
    void fetchMore(const QModelIndex& parent) override;

    TTreeNode* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const TTreeNode* node) const;

    // ---- Drives ----

    // Builds, refreshes and removes drive roots from the drive table (flags: the groups of
    // TDriveStatusFlag, plus kIncludeFloppies to include A: and B:). With rescanChanged, a
    // scanned drive whose volume serial changed is read again. Errors of one drive are
    // swallowed.
    void RefreshDrives(bool rescanChanged, int flags);
    static constexpr int kIncludeFloppies = 8;
    // The drive's root node, or nullptr; "\" gives the network root.
    TTreeNode* DriveRoot(QChar drive) const;
    const TDriveStatus& DriveStatus(QChar drive) const;
    // Reads or re-reads a drive: the shares for the network root; the whole drive with
    // FullDriveScan (local drives only); otherwise the root, when the drive is ready. A drive
    // that is not ready has its root reset.
    void ScanDrive(QChar drive);
    // Switches to the drive's remembered directory (its root the first time).
    void SelectDrive(QChar drive);

    // ---- Nodes ----

    // Reads the node's subdirectories (the shares for the network root) and marks it
    // scanned. False when the directory could not be read; Error is emitted by the callers
    // that report it.
    bool ReadSubDirs(TTreeNode* node);
    // Whether the node may be expanded, reading it first when it was not read yet. A drive
    // root that was never scanned is expanded only when the drive is ready; a drive that is
    // not ready has its root reset and the answer is false.
    bool CanExpand(TTreeNode* node);
    // The one way to expand a node: asks CanExpand, marks the node expanded and emits
    // ExpansionChanged. Returns CanExpand's answer.
    bool Expand(TTreeNode* node);
    void Collapse(TTreeNode* node);
    // Expands every node of the subtree above the absolute level (roots are level 0) and
    // collapses the deeper ones.
    void ExpandLevel(TTreeNode* node, int level);
    // The node of a path, reading directories on the way; nullptr when it does not exist.
    // Each component matches the exact name first; only when no child has exactly that
    // name, a name or 8.3 alias equal regardless of letter case.
    TTreeNode* FindNodeToPath(const QString& path);
    // The node of a path among the nodes already read, matched like FindNodeToPath; reads
    // nothing. nullptr when the tree does not hold it.
    TTreeNode* FindLoadedNode(const QString& path) const;
    // For the linked file list (TDirTreeLink): whether the tree holds path and knows it to be
    // a recycle bin (nothing when it does not hold it), and that the list found no
    // subdirectory in path, which takes the button off its node.
    std::optional<bool> IsRecycleBin(const QString& path) const;
    void SetHasNoChildren(const QString& path);
    // Brings a subtree in line with the disk: removed directories lose their nodes, new
    // ones are added, a name found again in another letter case takes the new spelling; each
    // folder read before is listed once more, folders never read stay unread. Does nothing
    // for a node that may not be scanned or while a validation runs. When the selection was
    // inside a removed folder, the nearest remaining ancestor is selected (Select).
    void ValidateDirectory(TTreeNode* node);
    // Takes a listing read for node (by ReadSubDirectories) into the tree: the one place
    // where read results are merged, whichever thread read them.
    void ApplyListing(TTreeNode* node, const TSubDirListing& listing);
    // Whether the node's label may be edited (renamed): not a drive or network root, not a
    // recycle bin, not a system directory, and only while its text is its name (letter case
    // aside): a text decorated with a size is not edited.
    bool CanEditLabel(const TTreeNode* node) const;
    // Sets Bold and tells the views through BoldRole.
    void SetBoldDraw(TTreeNode* node, bool bold);
    // Sum of the sizes of the files in the node's directory, read on first use.
    qint64 GetDirSize(TTreeNode* node);

    // ---- Changes the program made on disk itself ----

    // The folder of node was renamed to newName: the node takes the name, alias, attributes
    // and identity found on disk and moves to its place among its siblings, keeping its
    // subtree and expansion. A selection inside it is announced again with its new path
    // (DirectoryChanged). False when the parent cannot be read or holds no newName.
    bool TakeRenamed(TTreeNode* node, const QString& newName);
    // The folder newName was made in parent: the parent is read (merging what else changed)
    // and expanded. Returns the new node, or nullptr when it is not found.
    TTreeNode* TakeCreated(TTreeNode* parent, const QString& newName);

    // ---- Selection ----

    // The selected node, or nullptr.
    TTreeNode* Selected() const { return FSelected; }
    // Selects a node: decides the drive's readiness, remembers the drive's default
    // directory and emits DirectoryChanged; selecting the selected node again only emits
    // DirectoryChanged. On a change of drive, DiskChanged follows, and when the medium's
    // serial differs from the one read last (or is 0) the drive is read afresh and
    // InsertedDiskChanged comes first. A drive that is not ready has its root reset (the
    // root takes the selection), emits DriveNotReady and forgets its default directory. A
    // folder gone from the disk is removed by validating its drive, and what is left of its
    // path is selected.
    void Select(TTreeNode* node);
    // GetDirFullPath of the selection; empty without one.
    QString Directory() const;
    // Selects the node of path or, when it does not exist, of its deepest existing
    // ancestor. Returns the node selected, or nullptr.
    TTreeNode* SetDirectory(const QString& path);

    // ---- Copying ----

    // Takes over another model's nodes with their data, the drive status and the selection,
    // as the folder dialog starts from the main tree. Every node pointer of the copy is its
    // own (the status' RootNode included); the other model's reader, remote queries and
    // properties stay where they are, and no signal of a selection change is emitted.
    void CloneFrom(const TDriveTreeModel& other);

    // ---- Paths and texts; each raises ENodeNotAssigned for no node ----

    QString GetDirPath(const TTreeNode* node) const;
    QString GetDirFullPath(const TTreeNode* node) const;
    QChar GetDrive(const TTreeNode* node) const;
    TTreeNode* RootNode(const TTreeNode* node) const;
    qint32 GetDriveTypeToNode(const TTreeNode* node) const;
    // The text the node shows: volume name or "C:" for roots, then letter case, without a
    // leading "\\", with " = " and the size when ShowDirSize is on.
    QString GetDisplayName(const TTreeNode* node) const;
    // Display texts from the root down, joined with "\".
    QString GetDisplayDirPath(const TTreeNode* node) const;
    // The node's directory on the host; nothing for the network root or a drive without a
    // medium.
    std::optional<QByteArray> HostPathOf(const TTreeNode* node) const;

    // ---- Properties ----

    bool ShowVolLabel() const { return FShowVolLabel; }
    void SetShowVolLabel(bool value);
    TVolumeDisplayStyle VolDisplayStyle() const { return FVolDisplayStyle; }
    void SetVolDisplayStyle(TVolumeDisplayStyle value);
    TNodeNameDisplay FileNameDisplay() const { return FFileNameDisplay; }
    void SetFileNameDisplay(TNodeNameDisplay value);
    bool ShowDirSize() const { return FShowDirSize; }
    void SetShowDirSize(bool value);
    bool DimmHiddenDirs() const { return FDimmHiddenDirs; }
    void SetDimmHiddenDirs(bool value);
    bool FullDriveScan() const { return FFullDriveScan; }
    void SetFullDriveScan(bool value) { FFullDriveScan = value; }
    // Needs a network in the drive map; switching off moves a selection inside it to the
    // nearest lower ready drive.
    bool ShowNetwork() const { return FShowNetwork; }
    void SetShowNetwork(bool value);
    bool ShowMessageBox() const { return FShowMessageBox; }
    void SetShowMessageBox(bool value) { FShowMessageBox = value; }
    bool AutoExpandDir() const { return FAutoExpandDir; }
    void SetAutoExpandDir(bool value) { FAutoExpandDir = value; }
    bool ReadDrives() const { return FReadDrives; }
    void SetReadDrives(bool value) { FReadDrives = value; }
    void SetScanDirFilter(ScanDirFilter filter) { FScanDirFilter = std::move(filter); }
    // Every read of the disk goes through the reader (the default reads through the platform
    // layer); nullptr restores the default.
    void SetDirReader(std::shared_ptr<TDirReader> reader);

signals:
    // The selection changed (or was selected again): the path and whether its drive is
    // ready. The owner points the linked file list at it.
    void DirectoryChanged(const QString& path, bool driveReady);
    // A directory could not be read: the node's path and the Win32 error code (OnError).
    void Error(const QString& path, quint32 code);
    // A drive that is not ready was selected (the widget beeps).
    void DriveNotReady(QChar drive);
    void DiskChanged(QChar drive);
    void InsertedDiskChanged(QChar drive);
    void ExpansionChanged(const QModelIndex& index, bool expanded);
    void StartScan();
    void EndScan();

private:
    std::vector<std::unique_ptr<TTreeNode>>& ChildrenOf(TTreeNode* parent);
    const std::vector<std::unique_ptr<TTreeNode>>& ChildrenOf(const TTreeNode* parent) const;
    TDriveStatus& StatusOf(QChar drive);
    QChar DriveOfRoot(const TTreeNode* root) const;
    bool IsDriveRoot(const TTreeNode* node) const;
    bool IsRemote(const TTreeNode* node) const;
    bool MayScan(const TTreeNode* node) const;
    bool DriveReadyNow(QChar drive);
    bool DirectoryExists(const TTreeNode* node) const;
    void Renumber(TTreeNode* parent);
    void CheckNode(const TTreeNode* node, const char* operation) const;

    std::unique_ptr<TTreeNode> MakeChild(const TTreeNode* parent, const TSubDirEntry& entry);
    void InsertRoot(std::unique_ptr<TTreeNode> root);
    void RemoveNode(TTreeNode* node);
    void RemoveChildRange(TTreeNode* parent, int first, int last);
    void ResetRoot(TTreeNode* root);
    void MoveSelectionOffDrive(QChar drive);
    std::vector<TTreeNode*> MergeListing(TTreeNode* node, const TSubDirListing& listing);
    bool TakeEntry(TTreeNode* child, const TSubDirEntry& entry);
    void InsertSorted(TTreeNode* parent, std::vector<std::unique_ptr<TTreeNode>> nodes);
    void EnsureSorted(TTreeNode* parent);
    bool NameLess(const QString& a, const QString& b) const;
    void SetButton(TTreeNode* node, bool button);

    void ReadShares(TTreeNode* networkRoot);
    void FullScan(TTreeNode* root);
    void FullScanNode(TTreeNode* node, quint64 device, const QList<QByteArray>& otherRoots);
    bool ValidateNode(TTreeNode* node, bool isStart);
    void ChangeDrive(QChar drive);
    TSubDirListing ReadListing(const TTreeNode* node);
    std::vector<TTreeNode*> TakeListing(TTreeNode* node, const TSubDirListing& listing);
    TTreeNode* WalkPath(TTreeNode* node, const QString& rest);
    int FindAliasChild(TTreeNode* node, const QString& alias);
    TTreeNode* FindNetworkNode(const QString& path);
    // The share "\\server\share" under the network root (exact name first), or nullptr.
    TTreeNode* ShareNode(const QString& server, const QString& share) const;
    void ReportReadError(TTreeNode* node, int error);
    void StartRemoteRead(TTreeNode* node);
    void RemoteReadDone(const QString& path, size_t slot, const TSubDirListing& listing);
    qint64 ReadDirSize(TTreeNode* node) const;
    static std::unique_ptr<TTreeNode> CloneNode(const TTreeNode& source, TTreeNode* parent);
    void NotifyAllTexts();
    void NotifyTexts(TTreeNode* parent);

    TDriveInfo& FInfo;
    platform::DriveMap& FMap;
    std::vector<std::unique_ptr<TTreeNode>> FTop;
    std::array<TDriveStatus, 28> FDrives;
    TTreeNode* FSelected = nullptr;
    QString FLastPath;
    bool FLastReady = false;
    bool FValidating = false;
    int FLastReadError = 0; // errno of the last ReadSubDirs
    QCollator FCollator;
    std::shared_ptr<TDirReader> FReader;
    // Per drive slot: a read of the remote drive is still running (ReadSubDirsGuarded).
    std::array<std::shared_ptr<std::atomic<bool>>, 28> FRemoteBusy;
    // Remote folders read in the background, by path; per drive the folder asked for while
    // another read of the drive ran (the latest), read when that one is done.
    QSet<QString> FRemoteReading;
    std::array<QString, 28> FRemoteQueued;
    ScanDirFilter FScanDirFilter;

    bool FShowVolLabel = true;
    TVolumeDisplayStyle FVolDisplayStyle = doPrettyName;
    TNodeNameDisplay FFileNameDisplay = nndStored;
    bool FShowDirSize = false;
    bool FDimmHiddenDirs = false;
    bool FFullDriveScan = false;
    bool FShowNetwork = false;
    bool FShowMessageBox = true;
    bool FAutoExpandDir = true;
    bool FReadDrives = true;
};
