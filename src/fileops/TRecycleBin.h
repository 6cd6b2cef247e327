#pragma once

#include "platform/FileSystemOps.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

// One item in a recycle bin.
struct TRecycledItem {
    QByteArray trashDir;     // the trash folder that holds files/ and info/
    QByteArray name;         // its name in files/ (info/<name>.trashinfo describes it)
    QByteArray originalHost; // where it was deleted from
    QDateTime deletedAt;     // local time
    bool isDirectory = false;
    qint64 size = 0; // of a file; 0 for folders
    // The item in files/ and its description as they were listed: purge and restore remove
    // only these versions.
    platform::fsops::EntrySnapshot snapshot;
    platform::fsops::EntrySnapshot infoSnapshot;

    QByteArray filesPath() const { return trashDir + "/files/" + name; }
    QByteArray infoPath() const { return trashDir + "/info/" + name + ".trashinfo"; }
};

// The recycle bin: the freedesktop Trash. Items on the device of the home trash
// ($XDG_DATA_HOME/Trash) go there; items on other devices go to the trash of their mount
// point, $topdir/.Trash/$uid when $topdir/.Trash is a real sticky folder, else
// $topdir/.Trash-$uid. A trash at a mount point, its files and its info are used only when
// they are real folders (no links) of the user, closed to everybody else (no access for
// group and others); a folder that somebody else made or can reach could hand deleted files
// to that person. When neither trash of a device passes, the device has no recycle bin.
// The .trashinfo file is written before the item moves and removed again when the move
// fails, so the bin never holds an item it cannot describe, and never describes an item it
// does not hold. Safe from any thread, except trashDirectories().
class TRecycleBin {
public:
    // $XDG_DATA_HOME/Trash, else $HOME/.local/share/Trash.
    static QByteArray homeTrash();

    // The trash folder for an item at hostPath, created when missing. 0, or the errno of
    // what made every trash unusable (EXDEV when none lies on the item's device).
    static int trashFor(const QByteArray& hostPath, QByteArray& trashDir);

    // Moves the item at hostPath into its trash. noTrash tells whether the failure was that
    // no trash can take the item (then the caller may ask to delete it for good).
    static int moveToTrash(const QByteArray& hostPath, bool* noTrash = nullptr,
                           TRecycledItem* item = nullptr);

    // The trash folders that exist: the home trash and those at the roots of the mapped
    // drives. Uses the drive map: call it on the user-interface thread.
    static QList<QByteArray> trashDirectories();

    // The items of one trash folder. Entries whose .trashinfo is unreadable are left out.
    static QList<TRecycledItem> list(const QByteArray& trashDir);

    // Whether the item's original place is one it may go back to: the Path= of a trash at a
    // mount point lies below that mount point, and no Path= holds a ".." (or a NUL byte), so
    // a crafted description cannot send a file anywhere else.
    static bool isRestorable(const TRecycledItem& item);

    // Puts an item (as list() gave it) back where it was deleted from, creating missing
    // folders above it, and removes its description while it is still the one listed.
    // EEXIST when something stands at that name now; nothing is replaced. EINVAL when the
    // item is not isRestorable.
    static int restore(const TRecycledItem& item);

    // Deletes an item (as list() gave it) for good: first the item, then its description,
    // each only while it is still the version listed (ESTALE otherwise; nothing is removed
    // then).
    static int purge(const TRecycledItem& item);
};
