#pragma once

#include "tree/TDriveInfo.h"

#include <QString>

// Rules the files of the tree's model share: which drive slot a letter has, and what a
// network path looks like.
namespace treemodel {

inline constexpr QChar kNetwork = TDriveInfo::NetworkDrive;

// "A".."Z" 0..25, the network "\" 27.
inline int slotOf(QChar drive) {
    return drive.unicode() - u'A';
}

inline bool isUncPath(const QString& path) {
    return path.startsWith(QLatin1String("\\\\"));
}

} // namespace treemodel
