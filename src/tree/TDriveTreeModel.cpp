/*
 * Presents the drives, the network and their directories as a one-column Qt item model. Nodes are
 * owned through unique_ptr in FTop or in their parent's Children, and each index carries the raw
 * node pointer, so every insertion or removal renumbers Row between the matching begin and end
 * calls. FDrives holds one TDriveStatus per drive slot with its root node, scan and verification
 * flags, last serial and default directory. Directories are read lazily: fetchMore and Expand go
 * through CanExpand, which scans a drive or reads a node's subdirectories through FReader, and
 * remote queries run through RunGuarded with the drive's busy flag. Select, SetDirectory and
 * SelectDrive move FSelected, FLastPath and FLastReady and emit the directory and drive signals.
 */
#include "tree/TDriveTreeModel.h"

#include "platform/DriveMap.h"
#include "platform/FileAttributes.h"
#include "platform/NameMapping.h"
#include "platform/ShortNames.h"
#include "platform/StockIconIndex.h"
#include "platform/Win32Error.h"
#include "platform/WinPath.h"
#include "tree/TreeModelSlots.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cerrno>

using treemodel::isUncPath;
using treemodel::kNetwork;
using treemodel::slotOf;

namespace {

bool inDriveRange(QChar drive) {
    return drive >= TDriveInfo::FirstDrive && drive <= TDriveInfo::LastDrive;
}

// "C:\A\B" -> "C:\A", "C:\A" -> "C:", "\\SRV\SHARE" -> "\\SRV"; unchanged when nothing is
// left to cut.
QString parentPath(const QString& path) {
    // Trace: "C:\A" cuts at 2 and gives "C:"; "C:" has no backslash and comes back unchanged;
    // "\\SRV" and "\\" cut at 1 and give "\\", which SetDirectory's loop recognises as unchanged.
    const qsizetype cut = path.lastIndexOf(u'\\');
    if (cut < 0)
        return path;
    if (cut <= 1) // the "\\" of a UNC path
        return path.left(2);
    return path.left(cut);
}

} // namespace

TDriveTreeModel::TDriveTreeModel(TDriveInfo& info, platform::DriveMap& map, QObject* parent)
    : QAbstractItemModel(parent), FInfo(info), FMap(map), FReader(std::make_shared<TDirReader>()) {
    FCollator.setCaseSensitivity(Qt::CaseInsensitive);
    // One busy flag per drive slot; each is shared with the guarded remote queries of that drive.
    for (auto& busy : FRemoteBusy)
        busy = std::make_shared<std::atomic<bool>>(false);
}

void TDriveTreeModel::SetDirReader(std::shared_ptr<TDirReader> reader) {
    // A null reader is replaced by the default one, so FReader is never null.
    FReader = reader ? std::move(reader) : std::make_shared<TDirReader>();
}

TDriveTreeModel::~TDriveTreeModel() = default;

// ---- QAbstractItemModel ----

std::vector<std::unique_ptr<TTreeNode>>& TDriveTreeModel::ChildrenOf(TTreeNode* parent) {
    // A null parent stands for the invisible root, whose children are the drive and network nodes.
    return parent ? parent->Children : FTop;
}

const std::vector<std::unique_ptr<TTreeNode>>&
TDriveTreeModel::ChildrenOf(const TTreeNode* parent) const {
    return parent ? parent->Children : FTop;
}

TTreeNode* TDriveTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TDriveTreeModel::IndexOf(const TTreeNode* node) const {
    // The index uses the stored Row, so Row must be current whenever an index is made.
    return node ? createIndex(node->Row, 0, const_cast<TTreeNode*>(node)) : QModelIndex();
}

QModelIndex TDriveTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const auto& children = ChildrenOf(NodeOf(parent));
    if (column != 0 || row < 0 || size_t(row) >= children.size())
        return {};
    return createIndex(row, 0, children[size_t(row)].get());
}

QModelIndex TDriveTreeModel::parent(const QModelIndex& child) const {
    const TTreeNode* node = NodeOf(child);
    return node ? IndexOf(node->Parent) : QModelIndex();
}

int TDriveTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    return int(ChildrenOf(NodeOf(parent)).size());
}

int TDriveTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool TDriveTreeModel::hasChildren(const QModelIndex& parent) const {
    const TTreeNode* node = NodeOf(parent);
    if (!node)
        return !FTop.empty();
    // HasButton promises children before they are read, so a view shows an expander and
    // canFetchMore triggers the read.
    return node->HasButton || !node->Children.empty();
}

QVariant TDriveTreeModel::data(const QModelIndex& index, int role) const {
    TTreeNode* node = NodeOf(index);
    if (!node)
        return {};
    const TNodeData& d = node->Data;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return GetDisplayName(node);
    case Qt::EditRole:
    case DirNameRole:
        return d.DirName;
    case PathRole:
        return GetDirFullPath(node);
    case ShortNameRole:
        return d.ShortName;
    case ImageIndexRole:
        if (node->IsTopLevel())
            return d.ShellItem ? int(platform::IconNetworkNeighbourhood)
                               : FInfo.ImageIndex(DriveOfRoot(node));
        return d.ShellItem ? int(platform::IconNetworkDrive) : int(platform::IconFolder);
    case BoldRole:
        return d.Bold;
    case DimmedRole:
        // Hidden folders are dimmed only while that option is on.
        return FDimmHiddenDirs && (d.Attr & platform::FileAttributeHidden);
    case CompressedRole:
        return bool(d.Attr & platform::FileAttributeCompressed);
    case IsRecycleBinRole:
        return d.IsRecycleBin;
    case ScannedRole:
        return d.Scanned;
    case ExpandedRole:
        return d.Expanded;
    default:
        return {};
    }
}

Qt::ItemFlags TDriveTreeModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    const TTreeNode* node = NodeOf(index);
    if (CanEditLabel(node))
        result |= Qt::ItemIsEditable;
    // A folder of the disk can be dragged; drives, the network and recycle bins cannot.
    if (node && !node->IsTopLevel() && !node->Data.ShellItem && !node->Data.IsRecycleBin)
        result |= Qt::ItemIsDragEnabled;
    return result;
}

bool TDriveTreeModel::CanEditLabel(const TTreeNode* node) const {
    if (!node || node->IsTopLevel() || node->Data.IsRecycleBin || node->Data.ShellItem ||
        (node->Data.Attr & platform::FileAttributeSystem))
        return false;
    // Editing is offered only when the shown text equals the name apart from case; with the size
    // appended as " = ..." the texts differ and editing is refused.
    return GetDisplayName(node).toUpper() == node->Data.DirName.toUpper();
}

bool TDriveTreeModel::canFetchMore(const QModelIndex& parent) const {
    const TTreeNode* node = NodeOf(parent);
    // Once a node has been read, further fetches are not offered, even if its button remains.
    return node && node->HasButton && !node->Data.Scanned;
}

void TDriveTreeModel::fetchMore(const QModelIndex& parent) {
    if (TTreeNode* node = NodeOf(parent))
        Expand(node);
}

// ---- Helpers ----

void TDriveTreeModel::CheckNode(const TTreeNode* node, const char* operation) const {
    if (!node)
        throw ENodeNotAssigned(
            QStringLiteral("%1: Node not assigned").arg(QLatin1String(operation)));
}

TDriveStatus& TDriveTreeModel::StatusOf(QChar drive) {
    CheckDriveChar(drive);
    // Does not upper-case; DriveStatus below does before the same check.
    return FDrives[size_t(slotOf(drive))];
}

const TDriveStatus& TDriveTreeModel::DriveStatus(QChar drive) const {
    drive = drive.toUpper();
    CheckDriveChar(drive);
    return FDrives[size_t(slotOf(drive))];
}

QChar TDriveTreeModel::DriveOfRoot(const TTreeNode* root) const {
    // A drive root's DirName is "C:\", so its first character is the letter.
    return root->Data.ShellItem ? kNetwork : root->Data.DirName.at(0);
}

bool TDriveTreeModel::IsDriveRoot(const TTreeNode* node) const {
    return node->IsTopLevel() && !node->Data.ShellItem;
}

bool TDriveTreeModel::IsRemote(const TTreeNode* node) const {
    const QChar drive = GetDrive(node);
    // The network and its shares count as remote; for them GetDrive returns the first character of
    // a "\\" path.
    return drive == kNetwork || FInfo.Data(drive).DriveType == dtRemote;
}

bool TDriveTreeModel::MayScan(const TTreeNode* node) const {
    bool doScan = MayScanDirectory(node->Data.DirName, node->Data.IsRecycleBin);
    // The filter receives the default decision and may overturn it.
    if (FScanDirFilter)
        FScanDirFilter(node, doScan);
    return doScan;
}

void TDriveTreeModel::Renumber(TTreeNode* parent) {
    auto& children = ChildrenOf(parent);
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->Row = int(i);
}

bool TDriveTreeModel::NameLess(const QString& a, const QString& b) const {
    const int order = FCollator.compare(a, b);
    // Collation ignores case, so "abc" and "ABC" tie; the exact compare then orders them, keeping
    // the order total and stable between sorts.
    return order != 0 ? order < 0 : a < b;
}

void TDriveTreeModel::SetButton(TTreeNode* node, bool button) {
    // Emits only on a real change, so views are not repainted needlessly.
    if (node->HasButton == button)
        return;
    node->HasButton = button;
    const QModelIndex index = IndexOf(node);
    emit dataChanged(index, index);
}

// ---- Paths and texts ----

QString TDriveTreeModel::GetDirPath(const TTreeNode* node) const {
    CheckNode(node, "GetDirPath");
    // Trace: a share with ParsingName "SRV\SHARE" gives "\\SRV\SHARE"; a root "C:\" gives "C:",
    // and its child "Windows" gives "C:\Windows".
    if (node->Data.ShellItem)
        return isUncPath(node->Data.ParsingName) ? node->Data.ParsingName
                                                 : QStringLiteral("\\\\") + node->Data.ParsingName;
    if (node->IsTopLevel())
        return node->Data.DirName.left(2);
    return GetDirPath(node->Parent) + u'\\' + node->Data.DirName;
}

QString TDriveTreeModel::GetDirFullPath(const TTreeNode* node) const {
    CheckNode(node, "GetDirFullPath");
    // A drive root keeps its trailing backslash here ("C:\"), unlike GetDirPath.
    return IsDriveRoot(node) ? node->Data.DirName : GetDirPath(node);
}

QChar TDriveTreeModel::GetDrive(const TTreeNode* node) const {
    CheckNode(node, "GetDrive");
    return GetDirPath(node).at(0).toUpper();
}

TTreeNode* TDriveTreeModel::RootNode(const TTreeNode* node) const {
    CheckNode(node, "RootNode");
    while (node->Parent)
        node = node->Parent;
    return const_cast<TTreeNode*>(node);
}

qint32 TDriveTreeModel::GetDriveTypeToNode(const TTreeNode* node) const {
    CheckNode(node, "GetDriveTypeToNode");
    return FInfo.Data(GetDrive(node)).DriveType;
}

QString TDriveTreeModel::GetDisplayName(const TTreeNode* node) const {
    CheckNode(node, "GetDisplayName");
    QString text = node->Data.DisplayText;
    if (IsDriveRoot(node)) {
        const QChar drive = DriveOfRoot(node);
        // The volume name is used only when a pretty name has been read; otherwise the root shows
        // just its letter and colon.
        text = FShowVolLabel && !FInfo.Data(drive).PrettyName.isEmpty()
                   ? FInfo.VolumeName(drive, FVolDisplayStyle)
                   : QString(drive) + u':';
    }
    // The leading "\\" of the network and its shares goes first, so that the nice case
    // capitalises "Netzwerkumgebung" and a server's name as words.
    if (text.startsWith(QLatin1String("\\\\")))
        text.remove(0, 2);
    // Applied after the "\\" is removed and before the size is appended, so only the name itself
    // is restyled.
    text = ApplyNameDisplay(text, FFileNameDisplay);
    // The size is a cache of the node's, filled on first display.
    if (FShowDirSize && !node->Data.ShellItem)
        text += QStringLiteral(" = ") + DirSizeText(ReadDirSize(const_cast<TTreeNode*>(node)));
    return text;
}

QString TDriveTreeModel::GetDisplayDirPath(const TTreeNode* node) const {
    CheckNode(node, "GetDisplayDirPath");
    QStringList parts;
    for (; node; node = node->Parent)
        parts.prepend(GetDisplayName(node));
    return parts.join(u'\\');
}

std::optional<QByteArray> TDriveTreeModel::HostPathOf(const TTreeNode* node) const {
    CheckNode(node, "HostPathOf");
    QByteArray host;
    if (node->Data.ShellItem) {
        // The network root has no host directory; shares are resolved by the drive map from their
        // ParsingName.
        if (node->IsTopLevel())
            return std::nullopt;
        host = FMap.shareHostDir(node->Data.ParsingName);
    } else if (node->IsTopLevel()) {
        host = FMap.hostRoot(DriveOfRoot(node));
    } else {
        const auto parent = HostPathOf(node->Parent);
        if (!parent)
            return std::nullopt;
        // The node keeps the Windows name, whose mapping back to the host name is exact; a
        // name like "a." or "a?b" therefore reaches its own directory.
        return JoinHostPath(*parent, platform::windowsNameToHost(node->Data.DirName));
    }
    if (host.isEmpty())
        return std::nullopt;
    return host;
}

bool TDriveTreeModel::DirectoryExists(const TTreeNode* node) const {
    // The network root always exists.
    if (node->Data.ShellItem && node->IsTopLevel())
        return true;
    const auto host = HostPathOf(node);
    if (!host)
        return false;
    if (!IsRemote(node))
        return FReader->IsDirectory(*host);
    // A share that does not answer is not taken for one whose folder is gone: its nodes stay.
    // Atomic: a query that timed out may still write it.
    auto exists = std::make_shared<std::atomic<bool>>(true);
    // The flag starts true, so a share that does not answer keeps its nodes instead of having them
    // removed.
    RunGuarded(
        [exists, path = *host, reader = FReader] { exists->store(reader->IsDirectory(path)); },
        FRemoteBusy[size_t(slotOf(GetDrive(node)))]);
    return exists->load();
}

// ---- Properties ----

void TDriveTreeModel::NotifyTexts(TTreeNode* parent) {
    auto& children = ChildrenOf(parent);
    if (children.empty())
        return;
    // One dataChanged per list of siblings, covering the first to the last child, then the same
    // for each child's children.
    emit dataChanged(IndexOf(children.front().get()), IndexOf(children.back().get()),
                     {Qt::DisplayRole, Qt::AccessibleTextRole, DimmedRole});
    for (auto& child : children)
        NotifyTexts(child.get());
}

void TDriveTreeModel::NotifyAllTexts() {
    NotifyTexts(nullptr);
}

void TDriveTreeModel::SetShowVolLabel(bool value) {
    FShowVolLabel = value;
    NotifyAllTexts();
}

void TDriveTreeModel::SetVolDisplayStyle(TVolumeDisplayStyle value) {
    FVolDisplayStyle = value;
    NotifyAllTexts();
}

void TDriveTreeModel::SetFileNameDisplay(TNodeNameDisplay value) {
    FFileNameDisplay = value;
    NotifyAllTexts();
}

void TDriveTreeModel::SetShowDirSize(bool value) {
    FShowDirSize = value;
    NotifyAllTexts();
}

void TDriveTreeModel::SetDimmHiddenDirs(bool value) {
    FDimmHiddenDirs = value;
    NotifyAllTexts();
}

void TDriveTreeModel::SetShowNetwork(bool value) {
    TTreeNode* root = DriveRoot(kNetwork);
    // Already in the wanted state: only the flag is updated. When the network cannot be shown
    // below, the flag keeps its old value.
    if (value == (root != nullptr)) {
        FShowNetwork = value;
        return;
    }
    if (!value) {
        MoveSelectionOffDrive(kNetwork);
        RemoveNode(root);
        FShowNetwork = false;
        return;
    }
    if (!FMap.networkPresent() || !FInfo.IsValid(kNetwork))
        return;
    auto node = std::make_unique<TTreeNode>();
    node->Data.DirName = node->Data.DisplayText =
        QStringLiteral("\\\\") + platform::DriveMap::networkDisplayName();
    // The network root is a shell item with a button, so it is read on first expansion like a
    // drive.
    node->Data.ShortName = QStringLiteral("\\\\NETZWERK");
    node->Data.ParsingName = QStringLiteral("\\\\");
    node->Data.ShellItem = true;
    node->HasButton = true;
    InsertRoot(std::move(node));
    FShowNetwork = true;
}

// ---- Building and removing nodes ----

void TDriveTreeModel::InsertRoot(std::unique_ptr<TTreeNode> root) {
    const QChar drive = DriveOfRoot(root.get());
    size_t pos = 0;
    // Roots are kept ordered by drive character; '\' sorts after 'Z', so the network root comes
    // last.
    while (pos < FTop.size() && DriveOfRoot(FTop[pos].get()) < drive)
        ++pos;
    StatusOf(drive).RootNode = root.get();
    beginInsertRows({}, int(pos), int(pos));
    FTop.insert(FTop.begin() + qsizetype(pos), std::move(root));
    Renumber(nullptr);
    endInsertRows();
}

void TDriveTreeModel::RemoveNode(TTreeNode* node) {
    if (node->IsTopLevel()) {
        // The drive's status forgets its root and its scan, so a later insertion starts unread.
        TDriveStatus& status = StatusOf(DriveOfRoot(node));
        status.RootNode = nullptr;
        status.Scanned = status.Verified = false;
    }
    TTreeNode* parent = node->Parent;
    RemoveChildRange(parent, node->Row, node->Row);
    // A read parent left without children loses its expander.
    if (parent && parent->Children.empty() && parent->Data.Scanned)
        SetButton(parent, false);
}

void TDriveTreeModel::RemoveChildRange(TTreeNode* parent, int first, int last) {
    auto& children = ChildrenOf(parent);
    // Checks each removed row against the selection's ancestors, so removing a branch that holds
    // the selection moves it to the parent before the nodes are freed.
    for (int row = first; row <= last && FSelected; ++row) {
        for (const TTreeNode* n = FSelected; n; n = n->Parent) {
            if (n == children[size_t(row)].get()) {
                // The selection goes to the parent; a root's removal leaves none here and
                // the caller picks another drive.
                FSelected = parent;
                break;
            }
        }
    }
    beginRemoveRows(IndexOf(parent), first, last);
    // The erase frees the subtrees; Renumber before endRemoveRows keeps the remaining indexes
    // valid.
    children.erase(children.begin() + first, children.begin() + last + 1);
    Renumber(parent);
    endRemoveRows();
}

void TDriveTreeModel::ResetRoot(TTreeNode* root) {
    if (!root->Children.empty())
        RemoveChildRange(root, 0, int(root->Children.size()) - 1);
    // The root becomes unread with a button again, so the next expansion or scan reads the drive
    // from scratch.
    root->Data.Scanned = false;
    root->Data.IconEmpty = true;
    TDriveStatus& status = StatusOf(DriveOfRoot(root));
    status.Scanned = status.Verified = false;
    SetButton(root, true);
    if (root->Data.Expanded) {
        root->Data.Expanded = false;
        emit ExpansionChanged(IndexOf(root), false);
    }
}

std::unique_ptr<TTreeNode> TDriveTreeModel::MakeChild(const TTreeNode* parent,
                                                      const TSubDirEntry& entry) {
    auto node = std::make_unique<TTreeNode>();
    TNodeData& d = node->Data;
    d.DirName = d.DisplayText = entry.Name;
    d.ShortName = entry.ShortName;
    d.Attr = entry.Attributes;
    d.Identity = {entry.Device, entry.Inode};
    // Whether a folder is a recycle bin depends on its name, its attributes and whether it sits
    // directly under a drive root.
    d.IsRecycleBin = IsRecycleBinEntry(entry.Name, entry.Attributes, IsDriveRoot(parent));
    node->Parent = const_cast<TTreeNode*>(parent);
    if (MayScan(node.get())) {
        // A directory found to hold none counts as read; one not probed keeps its button
        // until it is read.
        node->HasButton = !entry.Probed || entry.HasSubDirs;
        d.Scanned = entry.Probed && !entry.HasSubDirs;
    } else {
        // A folder that may not be scanned is treated as read and empty, so it never offers
        // expansion.
        node->HasButton = false;
        d.Scanned = true;
    }
    return node;
}

void TDriveTreeModel::InsertSorted(TTreeNode* parent,
                                   std::vector<std::unique_ptr<TTreeNode>> nodes) {
    if (nodes.empty())
        return;
    // Sort keys: one collation per name instead of one per comparison.
    std::vector<std::pair<QCollatorSortKey, size_t>> keys;
    keys.reserve(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        keys.emplace_back(FCollator.sortKey(nodes[i]->Data.DirName), i);
    std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        const int order = a.first.compare(b.first);
        return order != 0 ? order < 0
                          : nodes[a.second]->Data.DirName < nodes[b.second]->Data.DirName;
    });
    // Appended in one step and then put in order by one layout change, so that many new
    // directories cost one sort rather than one insertion each.
    auto& children = parent->Children;
    // A first fill is already sorted; only appending to existing children can break the order.
    const bool merge = !children.empty();
    const int first = int(children.size());
    beginInsertRows(IndexOf(parent), first, first + int(nodes.size()) - 1);
    for (const auto& key : keys)
        children.push_back(std::move(nodes[key.second]));
    Renumber(parent);
    endInsertRows();
    if (merge)
        EnsureSorted(parent);
}

void TDriveTreeModel::EnsureSorted(TTreeNode* parent) {
    auto& children = parent->Children;
    const auto less = [&](const auto& a, const auto& b) {
        return NameLess(a->Data.DirName, b->Data.DirName);
    };
    // Skips the layout change when the merge kept the order, as appending names after all existing
    // ones does.
    if (std::is_sorted(children.begin(), children.end(), less))
        return;
    const QModelIndex parentIndex = IndexOf(parent);
    emit layoutAboutToBeChanged({QPersistentModelIndex(parentIndex)},
                                QAbstractItemModel::VerticalSortHint);
    std::stable_sort(children.begin(), children.end(), less);
    Renumber(parent);
    QModelIndexList from;
    QModelIndexList to;
    // Persistent indexes of the moved children are remapped to their new rows so that views keep
    // selection and expansion.
    for (const QModelIndex& old : persistentIndexList()) {
        const TTreeNode* node = NodeOf(old);
        if (node && node->Parent == parent) {
            from.append(old);
            to.append(IndexOf(node));
        }
    }
    changePersistentIndexList(from, to);
    emit layoutChanged({QPersistentModelIndex(parentIndex)}, QAbstractItemModel::VerticalSortHint);
}

// ---- Drives ----

TTreeNode* TDriveTreeModel::DriveRoot(QChar drive) const {
    drive = drive.toUpper();
    // Upper-cases first, and answers null instead of raising for characters out of range.
    if (!inDriveRange(drive))
        return nullptr;
    return FDrives[size_t(slotOf(drive))].RootNode;
}

void TDriveTreeModel::RefreshDrives(bool rescanChanged, int flags) {
    // Load resets letters that vanished, so IsValid below sees the current set of drives.
    FInfo.Load();
    const char16_t first = (flags & kIncludeFloppies) ? u'A' : u'C';
    for (char16_t c = first; c <= u'Z'; ++c) {
        const QChar drive(c);
        try {
            TTreeNode* root = DriveRoot(drive);
            if (!FInfo.IsValid(drive)) {
                if (root) {
                    MoveSelectionOffDrive(drive);
                    RemoveNode(root);
                }
                continue;
            }
            // Taken before the re-read so that a medium swapped in since the last read can be
            // noticed.
            const quint32 serialBefore = FInfo.Data(drive).DriveSerial;
            if (FReadDrives)
                FInfo.ReadDriveStatus(drive, flags);
            if (root) {
                const bool serialChanged = FInfo.Data(drive).DriveSerial != serialBefore;
                // A: and B: are never rescanned here; other drives only when they were scanned,
                // rescanning was asked for and the serial changed.
                if (c > u'B' && StatusOf(drive).Scanned && rescanChanged && serialChanged)
                    ScanDrive(drive);
                const QModelIndex index = IndexOf(root);
                emit dataChanged(index, index);
                continue;
            }
            auto node = std::make_unique<TTreeNode>();
            // A new root is named "C:\" for its DirName, ShortName and shown text, and starts
            // unread with a button.
            node->Data.DirName = node->Data.ShortName = node->Data.DisplayText =
                QString(drive) + QStringLiteral(":\\");
            node->HasButton = true;
            StatusOf(drive).Scanned = StatusOf(drive).Verified = false;
            InsertRoot(std::move(node));
        } catch (const ENorvaneError&) {
            // One drive's failure leaves the others and the tree usable.
        }
    }
}

void TDriveTreeModel::MoveSelectionOffDrive(QChar drive) {
    if (!FSelected || GetDrive(FSelected) != drive)
        return;
    FSelected = nullptr;
    // Search downward from the letter before the removed one to C:, or from Z: for the network:
    // removing E: tries D:, then C:, and takes the first root that is valid and ready.
    for (char16_t c = drive == kNetwork ? u'Z' : drive.unicode() - 1; c >= u'C'; --c) {
        TTreeNode* root = DriveRoot(QChar(c));
        if (root && FInfo.IsValid(QChar(c)) && DriveReadyNow(QChar(c))) {
            Select(root);
            return;
        }
    }
    // Falls back to C: even when it is not ready, unless C: is the drive being removed.
    if (TTreeNode* c = DriveRoot(u'C'); c && c != DriveRoot(drive))
        Select(c);
}

bool TDriveTreeModel::DriveReadyNow(QChar drive) {
    if (drive == kNetwork)
        return FInfo.Data(kNetwork).DriveReady;
    // These cases decide readiness by listing the root; otherwise the size query decides.
    if (FShowMessageBox || FInfo.Data(drive).DriveType == dtNoRootDir)
        return FInfo.GetDriveReadyViaShell(drive);
    FInfo.ReadDriveStatus(drive, dsSize);
    return FInfo.Data(drive).DriveReady;
}

void TDriveTreeModel::ScanDrive(QChar drive) {
    drive = drive.toUpper();
    TTreeNode* root = DriveRoot(drive);
    if (!root)
        return;
    if (drive == kNetwork) {
        ReadShares(root);
        return;
    }
    // Reading sizes refreshes readiness and the serial before anything is scanned.
    FInfo.ReadDriveStatus(drive, dsSize);
    if (!FInfo.Data(drive).DriveReady) {
        ResetRoot(root);
        return;
    }
    // The medium read now; selecting the drive later rescans it only when another is in.
    StatusOf(drive).LastSerial = FInfo.Data(drive).DriveSerial;
    // A whole remote drive would keep the caller waiting for every directory of it.
    if (FFullDriveScan && FInfo.Data(drive).DriveType != dtRemote) {
        FullScan(root);
        return;
    }
    // A read root is checked against the disk instead of being read again from nothing.
    if (root->Data.Scanned)
        ValidateDirectory(root);
    else
        ReadSubDirs(root);
    TDriveStatus& status = StatusOf(drive);
    status.Scanned = root->Data.Scanned; // not when the read failed and reset the root
    status.Verified = false;
}

// ---- Expanding ----

bool TDriveTreeModel::CanExpand(TTreeNode* node) {
    CheckNode(node, "CanExpand");
    const QChar drive = GetDrive(node);
    const bool hasChildren = node->HasButton || !node->Children.empty();
    const bool floppy = drive == u'A' || drive == u'B';
    // First expansion of an unread drive root other than A: or B:: readiness is checked, the whole
    // drive is scanned, and the button follows what was found.
    if (node->IsTopLevel() && !floppy && !StatusOf(drive).Scanned && node->Children.empty()) {
        if (!DriveReadyNow(drive)) {
            ResetRoot(node);
            return false;
        }
        // Cleared so that only errors from this scan are reported.
        FLastReadError = 0;
        ScanDrive(drive);
        if (FLastReadError != 0)
            ReportReadError(node, FLastReadError);
        if (!StatusOf(drive).Scanned || !node->Data.Scanned)
            return false;
        SetButton(node, !node->Children.empty());
        return !node->Children.empty();
    }
    if (!hasChildren)
        return false;
    // Nodes that may not be scanned keep whatever children they have without a read.
    if (!node->Data.Scanned && MayScan(node)) {
        // A remote folder opens at once; its folders come when the drive answers.
        if (IsRemote(node) && !node->IsTopLevel() && !node->Data.ShellItem) {
            StartRemoteRead(node);
            return true;
        }
        if (!ReadSubDirs(node)) {
            ReportReadError(node, FLastReadError);
            if (node->IsTopLevel()) // no medium: the root was reset
                return false;
        }
    }
    return !node->Children.empty();
}

bool TDriveTreeModel::Expand(TTreeNode* node) {
    CheckNode(node, "Expand");
    if (!CanExpand(node))
        return false;
    if (!node->Data.Expanded) {
        node->Data.Expanded = true;
        emit ExpansionChanged(IndexOf(node), true);
    }
    return true;
}

void TDriveTreeModel::Collapse(TTreeNode* node) {
    CheckNode(node, "Collapse");
    if (!node->Data.Expanded)
        return;
    node->Data.Expanded = false;
    emit ExpansionChanged(IndexOf(node), false);
}

void TDriveTreeModel::ExpandLevel(TTreeNode* node, int level) {
    CheckNode(node, "ExpandLevel");
    // Nodes above the level are expanded and nodes at or below it are collapsed; a node that
    // cannot expand stops its branch.
    if (node->Level() < level) {
        if (!Expand(node))
            return;
    } else {
        Collapse(node);
    }
    // Only expanded branches are walked: collapsing never reads a directory.
    for (size_t i = 0; i < node->Children.size(); ++i) {
        TTreeNode* child = node->Children[i].get();
        if (child->Data.Expanded || child->Level() < level)
            ExpandLevel(child, level);
    }
}

// ---- Finding ----

TTreeNode* TDriveTreeModel::WalkPath(TTreeNode* node, const QString& rest) {
    for (const QString& component : rest.split(u'\\', Qt::SkipEmptyParts)) {
        // One read per directory: an unread node is read, a read node without children is
        // read again in case a directory appeared since.
        if (!node->Data.Scanned || node->Children.empty()) {
            if (!MayScan(node))
                return nullptr;
            ReadSubDirs(node);
        }
        int row = FindChildByName(node->Children, component);
        // A component with trailing dots or blanks is tried again without them, as in "Data."
        // matching "Data".
        const QString trimmed = platform::trimTrailingDotsAndBlanks(component);
        if (row < 0 && trimmed != component)
            row = FindChildByName(node->Children, trimmed);
        // Only a component containing "~" can be an 8.3 alias, so only then is the disk asked.
        if (row < 0 && component.contains(u'~'))
            row = FindAliasChild(node, component);
        if (row < 0)
            return nullptr;
        node = node->Children[size_t(row)].get();
    }
    return node;
}

// A listing does not read the 8.3 aliases (they depend on every name of the directory,
// files included): an alias is looked up on disk when a path names one, and the child keeps
// it from then on.
int TDriveTreeModel::FindAliasChild(TTreeNode* node, const QString& alias) {
    const std::optional<QByteArray> host = HostPathOf(node);
    // Remote drives are never asked for aliases.
    if (!host || IsRemote(node))
        return -1;
    const QByteArray name = platform::findByShortAlias(*host, alias);
    if (name.isEmpty())
        return -1;
    const int row = FindChildByName(node->Children, platform::hostNameToWindows(name));
    // Stored upper-cased, so the alias is found in the tree on later lookups.
    if (row >= 0)
        node->Children[size_t(row)]->Data.ShortName = alias.toUpper();
    return row;
}

TTreeNode* TDriveTreeModel::ShareNode(const QString& server, const QString& share) const {
    const TTreeNode* network = DriveRoot(kNetwork);
    if (!network)
        return nullptr;
    const QString unc = QStringLiteral("\\\\") + server + u'\\' + share;
    // An exact-case match is preferred; only when none exists does a case-insensitive one count.
    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (const auto& child : network->Children) {
            if (child->Data.ParsingName.compare(unc, cs) == 0)
                return child.get();
        }
    }
    return nullptr;
}

TTreeNode* TDriveTreeModel::FindNetworkNode(const QString& path) {
    TTreeNode* network = DriveRoot(kNetwork);
    if (!network)
        return nullptr;
    if (!network->Data.Scanned)
        ReadShares(network);
    // "\\SRV\SHARE\A" gives the parts SRV, SHARE and A; fewer than two parts, or an unknown share,
    // yield the network root itself.
    const QStringList parts = path.mid(2).split(u'\\', Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return network;
    TTreeNode* share = ShareNode(parts.at(0), parts.at(1));
    if (!share)
        return network;
    return WalkPath(share, parts.mid(2).join(u'\\'));
}

TTreeNode* TDriveTreeModel::FindNodeToPath(const QString& path) {
    if (path.size() < 2)
        return nullptr;
    if (isUncPath(path))
        return FindNetworkNode(path);
    const QChar drive = path.at(0).toUpper();
    // The network character and anything not of the form "X:" are refused here; UNC paths were
    // handled above.
    if (!inDriveRange(drive) || drive == kNetwork || path.at(1) != u':')
        return nullptr;
    TTreeNode* root = DriveRoot(drive);
    if (!root)
        return nullptr;
    // Skips "C:\"; "C:" and "C:\" both leave nothing and yield the root.
    const QString rest = path.mid(3);
    if (rest.isEmpty())
        return root;
    if (!StatusOf(drive).Scanned) {
        ScanDrive(drive);
        // A drive that is not ready has an unread root after ScanDrive, so no path below it can be
        // found.
        if (!root->Data.Scanned) // not ready: nothing below the root
            return nullptr;
    }
    return WalkPath(root, rest);
}

// Looks only at nodes already read and never touches the disk, so it can run on a const model.
TTreeNode* TDriveTreeModel::FindLoadedNode(const QString& path) const {
    TTreeNode* node = nullptr;
    QString rest;
    if (isUncPath(path)) {
        const QStringList parts = path.mid(2).split(u'\\', Qt::SkipEmptyParts);
        if (parts.size() < 2)
            return parts.isEmpty() ? DriveRoot(kNetwork) : nullptr;
        node = ShareNode(parts.at(0), parts.at(1));
        rest = parts.mid(2).join(u'\\');
    } else if (path.size() >= 2 && path.at(1) == u':') {
        node = DriveRoot(path.at(0));
        rest = path.mid(3);
    }
    for (const QString& component : rest.split(u'\\', Qt::SkipEmptyParts)) {
        if (!node)
            return nullptr;
        const int row = FindChildByName(node->Children, component);
        node = row < 0 ? nullptr : node->Children[size_t(row)].get();
    }
    return node;
}

std::optional<bool> TDriveTreeModel::IsRecycleBin(const QString& path) const {
    const TTreeNode* node = FindLoadedNode(path);
    if (!node)
        return std::nullopt;
    return node->Data.IsRecycleBin;
}

void TDriveTreeModel::SetHasNoChildren(const QString& path) {
    TTreeNode* node = FindLoadedNode(path);
    // Drive and network roots are never marked empty this way, nor is a node that already has
    // children.
    if (!node || !node->Children.empty() || node->IsTopLevel())
        return;
    node->Data.Scanned = true;
    SetButton(node, false);
}

// ---- Selection ----

QString TDriveTreeModel::Directory() const {
    return FSelected ? GetDirFullPath(FSelected) : QString();
}

void TDriveTreeModel::Select(TTreeNode* node) {
    CheckNode(node, "Select");
    const QString path = GetDirFullPath(node);
    // Selecting the current node again only repeats the notification.
    if (node == FSelected && path == FLastPath) {
        emit DirectoryChanged(path, FLastReady);
        return;
    }
    const QChar previous = FLastPath.isEmpty() ? QChar() : FLastPath.at(0).toUpper();
    const QChar drive = GetDrive(node);
    FLastPath = path;
    FSelected = node;
    // Readiness is checked after the selection has moved, so the signals below see the new node.
    const bool ready = DriveReadyNow(drive);
    FLastReady = ready;
    if (ready) {
        if (!DirectoryExists(node)) {
            // Gone meanwhile: the validation removes its node and selects what is left. A
            // root cannot go; its owner still hears of the selection.
            ValidateDirectory(RootNode(node));
            if (Directory() == path)
                emit DirectoryChanged(path, ready);
            return;
        }
        // Stored with a trailing backslash, as the default path SelectDrive builds is.
        StatusOf(drive).DefaultDir = path.endsWith(u'\\') ? path : path + u'\\';
        if (drive != previous)
            ChangeDrive(drive);
    } else {
        emit DriveNotReady(drive);
        if (IsDriveRoot(RootNode(node)))
            ResetRoot(RootNode(node)); // the selection moves to the root
        StatusOf(drive).DefaultDir.clear();
        if (drive != previous) {
            emit InsertedDiskChanged(drive);
            emit DiskChanged(drive);
        }
    }
    // Read again because validation or a root reset may have moved the selection.
    FLastPath = GetDirFullPath(FSelected);
    emit DirectoryChanged(FLastPath, ready);
}

void TDriveTreeModel::ChangeDrive(QChar drive) {
    if (drive != kNetwork) {
        TDriveStatus& status = StatusOf(drive);
        const quint32 before = status.LastSerial;
        FInfo.ReadDriveStatus(drive, dsSize);
        const quint32 now = FInfo.Data(drive).DriveSerial;
        status.LastSerial = now;
        // A serial of 0 always counts as a new medium, since it cannot tell one medium from
        // another.
        if (now != before || now == 0) {
            // Another medium (or one without a serial): fresh facts and a fresh read.
            FInfo.ReadDriveStatus(drive, dsImageIndex | dsDisplayName);
            if (status.Scanned) {
                // The path is kept before the rescan, which may free the selected node; it is then
                // looked up again.
                const QString path = FLastPath;
                ScanDrive(drive);
                if (TTreeNode* again = FindNodeToPath(path))
                    FSelected = again;
            }
            if (TTreeNode* root = DriveRoot(drive)) {
                const QModelIndex index = IndexOf(root);
                emit dataChanged(index, index);
            }
            emit InsertedDiskChanged(drive);
        }
    }
    emit DiskChanged(drive);
}

TTreeNode* TDriveTreeModel::SetDirectory(const QString& path) {
    QString p = path;
    // A UNC path loses its trailing backslash so that its last part is not empty, while "\\"
    // itself stays.
    if (isUncPath(p) && p.size() > 2 && p.endsWith(u'\\'))
        p.chop(1);
    TTreeNode* node = FindNodeToPath(p);
    // Climbs until a node is found: "D:\A\B" tries "D:\A" and then "D:", which yields the root;
    // the loop also ends when parentPath changes nothing.
    while (!node && p.size() > 2) {
        const QString up = parentPath(p);
        if (up == p)
            break;
        p = up;
        node = FindNodeToPath(p);
    }
    if (!node)
        return nullptr;
    Select(node);
    return FSelected;
}

void TDriveTreeModel::SelectDrive(QChar drive) {
    drive = drive.toUpper();
    if (FSelected && GetDrive(FSelected) == drive)
        return;
    if (!DriveRoot(drive))
        return;
    QString& dir = StatusOf(drive).DefaultDir;
    // With no remembered directory the drive's root is used, "\\" for the network.
    if (dir.isEmpty())
        dir = drive == kNetwork ? QStringLiteral("\\\\") : QString(drive) + QStringLiteral(":\\");
    SetDirectory(QString(dir));
    // Auto-expansion happens only when the drive turned out ready during the selection.
    if (FLastReady && FAutoExpandDir)
        if (TTreeNode* root = DriveRoot(drive))
            Expand(root);
}

// ---- Decoration ----

void TDriveTreeModel::SetBoldDraw(TTreeNode* node, bool bold) {
    CheckNode(node, "SetBoldDraw");
    if (node->Data.Bold == bold)
        return;
    node->Data.Bold = bold;
    const QModelIndex index = IndexOf(node);
    emit dataChanged(index, index, {BoldRole});
}

qint64 TDriveTreeModel::GetDirSize(TTreeNode* node) {
    CheckNode(node, "GetDirSize");
    return ReadDirSize(node);
}

qint64 TDriveTreeModel::ReadDirSize(TTreeNode* node) const {
    // A cached value of 0 or more is returned without asking the disk; -1 means not yet read.
    if (node->Data.DirSize >= 0)
        return node->Data.DirSize;
    const auto host = HostPathOf(node);
    if (!host)
        return 0;
    // Atomic: a sum that timed out may still be written.
    auto sum = std::make_shared<std::atomic<qint64>>(-1);
    if (IsRemote(node)) {
        // Remote sums run guarded by the drive's busy flag; the reader and the sum are captured by
        // value so that a late answer still has them.
        RunGuarded([sum, dir = *host, reader = FReader] { sum->store(reader->SumFileSizes(dir)); },
                   FRemoteBusy[size_t(slotOf(GetDrive(node)))]);
    } else {
        sum->store(FReader->SumFileSizes(*host));
    }
    // An unreadable directory, or one that did not answer, shows 0 and is asked again.
    const qint64 bytes = sum->load();
    if (bytes >= 0)
        node->Data.DirSize = bytes;
    return qMax<qint64>(bytes, 0);
}

// ---- Copying ----

std::unique_ptr<TTreeNode> TDriveTreeModel::CloneNode(const TTreeNode& source, TTreeNode* parent) {
    auto node = std::make_unique<TTreeNode>();
    node->Data = source.Data;
    node->Parent = parent;
    // The clone keeps the source's Row, which is valid because it keeps the same sibling order.
    node->Row = source.Row;
    node->HasButton = source.HasButton;
    node->Children.reserve(source.Children.size());
    for (const auto& child : source.Children)
        node->Children.push_back(CloneNode(*child, node.get()));
    return node;
}

void TDriveTreeModel::CloneFrom(const TDriveTreeModel& other) {
    if (&other == this)
        return;
    beginResetModel();
    FSelected = nullptr;
    FTop.clear();
    for (size_t slot = 0; slot < FDrives.size(); ++slot) {
        FDrives[slot] = other.FDrives[slot];
        // Status pointers would still lead to the other model's nodes, so they are cleared and
        // re-pointed to the clones below.
        FDrives[slot].RootNode = nullptr;
    }
    for (const auto& root : other.FTop) {
        FTop.push_back(CloneNode(*root, nullptr));
        StatusOf(DriveOfRoot(FTop.back().get())).RootNode = FTop.back().get();
    }
    FLastPath = other.FLastPath;
    FLastReady = other.FLastReady;
    if (other.FSelected)
        FSelected = FindLoadedNode(other.GetDirFullPath(other.FSelected));
    endResetModel();
}
