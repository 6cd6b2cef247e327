/*
 * Reads a node's subdirectories and brings its children in line with the result. ReadListing
 * fetches a listing, through the drive's busy guard for remote drives, and records its error.
 * TakeListing either handles a failed read or merges the listing. MergeListing keeps every child
 * that still matches an entry, so its subtree survives, drops the rest and inserts nodes for new
 * entries. ReadShares does the same for the network root from the share list. FullScan reads a
 * whole drive recursively without leaving its device, and ValidateDirectory re-reads only the
 * already scanned nodes below a start node.
 */
#include "tree/TDriveTreeModel.h"

#include "platform/FileAttributes.h"
#include "platform/NameMapping.h"
#include "platform/Win32Error.h"
#include "tree/TreeModelSlots.h"

#include <QHash>

#include <algorithm>
#include <cerrno>

// Reading a node's folders from the disk and bringing read nodes in line with it.

using treemodel::isUncPath;
using treemodel::kNetwork;
using treemodel::slotOf;

namespace {

// For each child, the index of the listing entry it stands for, or -1; marks the entries
// taken in used. Exact names first: "Abc" and "abc" are two directories and keep their own
// nodes. Then a child left over takes an entry left over whose name differs only in letter
// case: the directory was renamed that way.
std::vector<int> matchChildren(const std::vector<std::unique_ptr<TTreeNode>>& children,
                               const std::vector<TSubDirEntry>& dirs, std::vector<bool>& used) {
    std::vector<int> match(children.size(), -1);
    // If a name occurred twice in the listing, the later index would replace the earlier one here.
    QHash<QString, int> exact;
    exact.reserve(qsizetype(dirs.size()));
    for (size_t i = 0; i < dirs.size(); ++i)
        exact.insert(dirs[i].Name, int(i));
    bool leftOver = false;
    for (size_t c = 0; c < children.size(); ++c) {
        const auto hit = exact.constFind(children[c]->Data.DirName);
        // The used check means two children can never take the same entry; a second child with the
        // same name is left over for the case-folded pass.
        if (hit != exact.constEnd() && !used[size_t(*hit)]) {
            match[c] = *hit;
            used[size_t(*hit)] = true;
        } else {
            leftOver = true;
        }
    }
    // When every child matched exactly, there is nothing left to pair by letter case.
    if (!leftOver)
        return match;
    // Only unused entries go in, and several may share one folded key, hence the multi-hash.
    // Example: children "Abc" and "abc", entries "ABC" and "abc". "abc" matches exactly. "Abc" is
    // left over, folds to the same key as "ABC", and takes it.
    QMultiHash<QString, int> folded;
    for (size_t i = 0; i < dirs.size(); ++i) {
        if (!used[i])
            folded.insert(NameFoldKey(dirs[i].Name), int(i));
    }
    for (size_t c = 0; c < children.size(); ++c) {
        if (match[c] >= 0)
            continue;
        const QString key = NameFoldKey(children[c]->Data.DirName);
        // All values stored under one key are visited until one that is still unused is found.
        for (auto it = folded.constFind(key); it != folded.constEnd() && it.key() == key; ++it) {
            if (!used[size_t(*it)]) {
                match[c] = *it;
                used[size_t(*it)] = true;
                break;
            }
        }
    }
    return match;
}

} // namespace

// ---- Reading ----

std::vector<TTreeNode*> TDriveTreeModel::MergeListing(TTreeNode* node,
                                                      const TSubDirListing& listing) {
    // Shared with matchChildren. Entries still false afterwards become new child nodes below.
    std::vector<bool> used(listing.Dirs.size(), false);
    const std::vector<int> match = matchChildren(node->Children, listing.Dirs, used);
    std::vector<TTreeNode*> kept;
    bool respelled = false;
    // Kept children are gathered in row order before any removal. They are pointers to nodes that
    // are not removed, so they stay valid.
    for (size_t c = 0; c < match.size(); ++c) {
        if (match[c] < 0)
            continue;
        kept.push_back(node->Children[c].get());
        // TakeEntry reports whether the name's spelling changed, which may move the child within
        // the sorted order.
        respelled |= TakeEntry(kept.back(), listing.Dirs[size_t(match[c])]);
    }
    // Removed from the back in runs, so rows before a run keep their numbers.
    for (int last = int(match.size()) - 1; last >= 0;) {
        // Example: match [0,-1,-1,2,-1] removes row 4, then rows 1..2, and never touches rows 0
        // and 3.
        if (match[size_t(last)] >= 0) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && match[size_t(first - 1)] < 0)
            --first;
        RemoveChildRange(node, first, last);
        last = first - 1;
    }
    std::vector<std::unique_ptr<TTreeNode>> added;
    for (size_t i = 0; i < listing.Dirs.size(); ++i) {
        if (!used[i])
            added.push_back(MakeChild(node, listing.Dirs[i]));
    }
    InsertSorted(node, std::move(added));
    // Sorting again is needed only after a respelling; inserted nodes are already placed in order
    // by InsertSorted.
    if (respelled)
        EnsureSorted(node);
    // The caller recurses only into these matched children. Newly added ones have not been read
    // yet.
    return kept;
}

// Attributes and identity are always refreshed. Name, alias and display text, and the dataChanged
// signal, change only when the stored name differs. The return value is true exactly in that case.
bool TDriveTreeModel::TakeEntry(TTreeNode* child, const TSubDirEntry& entry) {
    TNodeData& d = child->Data;
    d.Attr = entry.Attributes;
    d.Identity = {entry.Device, entry.Inode};
    if (d.DirName == entry.Name)
        return false;
    d.DirName = d.DisplayText = entry.Name;
    d.ShortName = entry.ShortName;
    const QModelIndex index = IndexOf(child);
    emit dataChanged(index, index);
    return true;
}

// Entry point that checks the node and discards the list of kept children.
void TDriveTreeModel::ApplyListing(TTreeNode* node, const TSubDirListing& listing) {
    CheckNode(node, "ApplyListing");
    TakeListing(node, listing);
}

std::vector<TTreeNode*> TDriveTreeModel::TakeListing(TTreeNode* node,
                                                     const TSubDirListing& listing) {
    // A drive root that cannot be read is reset as a whole instead of being emptied.
    if (listing.Error != 0 && IsDriveRoot(node)) {
        ResetRoot(node);
        return {};
    }
    if (listing.Error != 0) {
        if (!node->Children.empty())
            RemoveChildRange(node, 0, int(node->Children.size()) - 1);
        // A drive that did not answer is asked again on the next expansion.
        const bool timedOut = listing.Error == ETIMEDOUT;
        node->Data.Scanned = !timedOut;
        SetButton(node, timedOut);
        return {};
    }
    std::vector<TTreeNode*> kept = MergeListing(node, listing);
    node->Data.Scanned = true;
    if (IsDriveRoot(node))
        StatusOf(DriveOfRoot(node)).Scanned = true;
    // The button shows only if children remain after the merge.
    SetButton(node, !node->Children.empty());
    return kept;
}

TSubDirListing TDriveTreeModel::ReadListing(const TTreeNode* node) {
    TSubDirListing listing;
    const auto host = HostPathOf(node);
    if (!host) {
        // A node without a host path reads as a missing directory.
        listing.Error = ENOENT;
    } else {
        TSubDirReadOptions options;
        options.ParentIsRoot = IsDriveRoot(node);
        // A remote drive is never asked whether a directory has subdirectories: each of
        // them would be one more round trip.
        options.ProbeChildren = !IsRemote(node);
        for (const auto& child : node->Children)
            options.KnownNames.insert(child->Data.DirName);
        // Remote reads go through the drive slot's busy flag, which is shared with the background
        // remote reads.
        listing = IsRemote(node) ? ReadSubDirsGuarded(FReader, *host, options,
                                                      FRemoteBusy[size_t(slotOf(GetDrive(node)))])
                                 : FReader->ReadSubDirectories(*host, options);
    }
    // Kept for ReadSubDirs and also set as the platform's last error, so callers can use either.
    FLastReadError = listing.Error;
    platform::setLastErrorFromErrno(listing.Error);
    return listing;
}

bool TDriveTreeModel::ReadSubDirs(TTreeNode* node) {
    CheckNode(node, "ReadSubDirs");
    // The network root reads its shares instead of a directory and always counts as successful.
    if (node->Data.ShellItem && node->IsTopLevel()) {
        ReadShares(node);
        return true;
    }
    ApplyListing(node, ReadListing(node));
    return FLastReadError == 0;
}

void TDriveTreeModel::ReportReadError(TTreeNode* node, int error) {
    const quint32 code = platform::win32ErrorFromErrno(error);
    // A missing top-level node, such as a drive without a medium, is passed over silently; every
    // other error is reported with the node's full path as a Win32 code.
    if (node->IsTopLevel() && code == platform::ERROR_FILE_NOT_FOUND)
        return;
    emit Error(GetDirFullPath(node), code);
}

void TDriveTreeModel::ReadShares(TTreeNode* networkRoot) {
    const QList<platform::NetworkShare> shares = FMap.networkShares();
    auto& children = networkRoot->Children;
    // Going backwards keeps the rows still to be visited valid after each single-row removal.
    // Shares are compared without regard to letter case.
    for (int row = int(children.size()) - 1; row >= 0; --row) {
        const QString name = children[size_t(row)]->Data.ParsingName;
        const bool listed = std::any_of(shares.begin(), shares.end(), [&](const auto& share) {
            return share.uncName.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!listed)
            RemoveChildRange(networkRoot, row, row);
    }
    std::vector<std::unique_ptr<TTreeNode>> added;
    for (const platform::NetworkShare& share : shares) {
        const bool known = std::any_of(children.begin(), children.end(), [&](const auto& child) {
            return child->Data.ParsingName.compare(share.uncName, Qt::CaseInsensitive) == 0;
        });
        if (known)
            continue;
        auto node = std::make_unique<TTreeNode>();
        node->Parent = networkRoot;
        node->Data.ParsingName = share.uncName;
        node->Data.DisplayText = share.uncName;
        // The last non-empty part of the UNC name, e.g. "\\SRV\SHARE" gives "SHARE", with alias
        // "SHARE".
        node->Data.DirName = share.uncName.section(u'\\', -1, -1, QString::SectionSkipEmpty);
        node->Data.ShortName = node->Data.DirName.toUpper();
        node->Data.ShellItem = true;
        // Shares show a button before they are read.
        node->HasButton = true;
        added.push_back(std::move(node));
    }
    InsertSorted(networkRoot, std::move(added));
    networkRoot->Data.Scanned = true;
    TDriveStatus& status = StatusOf(kNetwork);
    status.Scanned = true;
    // Share lists are never marked as fully verified.
    status.Verified = false;
    SetButton(networkRoot, !children.empty());
}

void TDriveTreeModel::FullScan(TTreeNode* root) {
    emit StartScan();
    if (!root->Children.empty())
        RemoveChildRange(root, 0, int(root->Children.size()) - 1);
    const auto host = HostPathOf(root);
    const auto identity = host ? platform::fileIdentity(*host) : std::nullopt;
    QList<QByteArray> otherRoots;
    // Host roots of the other drive letters are collected so that the recursion does not walk into
    // another drive mounted below this one.
    for (const QChar letter : FMap.letters()) {
        const QByteArray other = FMap.hostRoot(letter);
        if (letter != DriveOfRoot(root) && !other.isEmpty() && other != host)
            otherRoots.append(other);
    }
    // Without an identity nothing is read, yet the root is still marked scanned and verified
    // below.
    if (identity)
        FullScanNode(root, identity->device, otherRoots);
    root->Data.Scanned = true;
    TDriveStatus& status = StatusOf(DriveOfRoot(root));
    status.Scanned = status.Verified = true;
    SetButton(root, !root->Children.empty());
    root->Data.Expanded = true;
    emit ExpansionChanged(IndexOf(root), true);
    emit EndScan();
}

void TDriveTreeModel::FullScanNode(TTreeNode* node, quint64 device,
                                   const QList<QByteArray>& otherRoots) {
    const auto host = HostPathOf(node);
    if (!host)
        return;
    TSubDirReadOptions options;
    options.ProbeChildren = false; // every directory on the drive is read anyway
    options.ParentIsRoot = IsDriveRoot(node);
    ApplyListing(node, FReader->ReadSubDirectories(*host, options));
    for (const auto& child : node->Children) {
        TTreeNode* c = child.get();
        if (c->Data.Scanned) // may not be scanned (recycle bins)
            continue;
        const QByteArray childHost =
            JoinHostPath(*host, platform::windowsNameToHost(c->Data.DirName));
        const auto identity = platform::fileIdentity(childHost, false);
        // The scan stays on the drive: no links, no other device, no other drive's root,
        // none of the kernel's virtual trees. Such a directory is read when it is opened.
        const bool stay = !(c->Data.Attr & platform::FileAttributeReparsePoint) && identity &&
                          identity->device == device && !otherRoots.contains(childHost) &&
                          !IsExcludedFromScan(childHost);
        if (stay)
            FullScanNode(c, device, otherRoots);
    }
}

// ---- Validating ----

void TDriveTreeModel::ValidateDirectory(TTreeNode* node) {
    CheckNode(node, "ValidateDirectory");
    // FValidating blocks a nested validation started while one is running.
    if (FValidating || !MayScan(node))
        return;
    FValidating = true;
    // If validation removed the selected node, the selection falls back to "\\" for a UNC path or
    // to the drive root, e.g. "D:\Work\Old" gives "D:\". If the node survived but its path
    // changed, for example because a parent was respelled, it is selected again.
    const QString remembered = Directory();
    ValidateNode(node, true);
    FValidating = false;
    if (!FSelected && !remembered.isEmpty()) {
        SetDirectory(isUncPath(remembered) ? QStringLiteral("\\\\") : remembered.left(3));
    } else if (FSelected && Directory() != remembered) {
        Select(FSelected);
    }
}

bool TDriveTreeModel::ValidateNode(TTreeNode* node, bool isStart) {
    // The network root re-reads its share list and then validates only the shares that were
    // already read.
    if (node->Data.ShellItem && node->IsTopLevel()) {
        ReadShares(node);
        for (const auto& share : node->Children) {
            if (share->Data.Scanned)
                ValidateNode(share.get(), false);
        }
        return true;
    }
    // Only the start node is checked for existence; a missing one is removed, which the caller
    // sees as false.
    if (isStart && !node->IsTopLevel() && !DirectoryExists(node)) {
        RemoveNode(node);
        return false;
    }
    // A node never read stays unread; the start node is read in any case.
    if ((!node->Data.Scanned && !isStart) || !MayScan(node))
        return true;
    for (TTreeNode* child : TakeListing(node, ReadListing(node))) {
        if (child->Data.Scanned && MayScan(child))
            ValidateNode(child, false);
    }
    return true;
}
