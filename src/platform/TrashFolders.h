#pragma once

#include "platform/FileTime.h"

#include <QByteArray>
#include <QChar>
#include <QList>

#include <functional>

namespace platform {

// One item of a freedesktop Trash folder, as its .trashinfo file describes it.
struct TrashEntry {
    QByteArray name;         // its name in files/
    QByteArray filesPath;    // trashDir/files/name
    QByteArray originalHost; // the absolute host path it was deleted from
    FileTime deletedAt = 0;  // 0 when the description gives no valid date
};

// The trash folders that hold items deleted from the drive letter: the home trash
// ($XDG_DATA_HOME/Trash) when it lies on that drive, and at the drive's root .Trash/$uid
// (only when .Trash is a real sticky folder) and .Trash-$uid. Only folders that exist with
// files/ and info/ are given. Uses the drive map: call on the user-interface thread.
QList<QByteArray> trashFoldersOfDrive(QChar letter);

// The folder that relative places in a trash folder's descriptions start from: the parent
// of $topdir/.Trash-$uid and of $topdir/.Trash (for $topdir/.Trash/$uid); empty for the home
// trash, whose places are absolute.
QByteArray trashTopDir(const QByteArray& trashDir);

// Calls back with every item of the trash folder whose .trashinfo is readable and names an
// original place; relative places are taken from the folder the trash belongs to. Return
// false from the callback to stop. Safe on any thread. 0, ECANCELED when stopped, or the
// errno of opening info/.
int readTrashFolder(const QByteArray& trashDir,
                    const std::function<bool(const TrashEntry&)>& callback);

} // namespace platform
