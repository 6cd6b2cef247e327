#include "tree/TDriveTreeModel.h"

#include <algorithm>

// Folders the program renamed or made itself are taken into the tree from one listing of
// their parent, so the renamed node keeps its subtree, its expansion and the selection
// instead of being dropped and read anew as a change from outside would be.

namespace {

bool isSameOrBelow(const TTreeNode* node, const TTreeNode* ancestor) {
    for (; node; node = node->Parent) {
        if (node == ancestor)
            return true;
    }
    return false;
}

} // namespace

bool TDriveTreeModel::TakeRenamed(TTreeNode* node, const QString& newName) {
    CheckNode(node, "TakeRenamed");
    TTreeNode* parent = node->Parent;
    if (!parent)
        return false;
    const TSubDirListing listing = ReadListing(parent);
    const auto entry = std::find_if(listing.Dirs.begin(), listing.Dirs.end(),
                                    [&](const TSubDirEntry& e) { return e.Name == newName; });
    if (listing.Error != 0 || entry == listing.Dirs.end())
        return false;
    TNodeData& d = node->Data;
    d.DirName = d.DisplayText = entry->Name;
    d.ShortName = entry->ShortName;
    d.Attr = entry->Attributes;
    d.Identity = {entry->Device, entry->Inode};
    const QModelIndex index = IndexOf(node);
    emit dataChanged(index, index);
    EnsureSorted(parent);
    if (FSelected && isSameOrBelow(FSelected, node))
        Select(FSelected);
    return true;
}

TTreeNode* TDriveTreeModel::TakeCreated(TTreeNode* parent, const QString& newName) {
    CheckNode(parent, "TakeCreated");
    if (!ReadSubDirs(parent))
        return nullptr;
    const int row = FindChildByName(parent->Children, newName);
    if (row < 0)
        return nullptr;
    Expand(parent);
    return parent->Children[size_t(row)].get();
}
