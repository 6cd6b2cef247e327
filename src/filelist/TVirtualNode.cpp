/*
 * Lists the drive map's network shares as shell children, each a file-system folder whose parsing
 * and in-folder names are both its UNC path. Without a network it returns nothing.
 */
#include "filelist/TVirtualNode.h"

#include "platform/DriveMap.h"

using namespace platform;

std::optional<QList<TShellChild>> TNetworkNeighbourhood::Children() const {
    const DriveMap& map = DriveMap::instance();
    if (!map.networkPresent())
        return std::nullopt;
    QList<TShellChild> children;
    for (const NetworkShare& share : map.networkShares()) {
        TShellChild child;
        child.ParsingName = share.uncName;
        child.InFolderName = share.uncName;
        child.FileSystem = child.Folder = true;
        children.append(child);
    }
    return children;
}
