#pragma once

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

    QByteArray filesPath() const { return trashDir + "/files/" + name; }
    QByteArray infoPath() const { return trashDir + "/info/" + name + ".trashinfo"; }
};

// The recycle bin: the freedesktop Trash. Items on the device of the home trash
// ($XDG_DATA_HOME/Trash) go there; items on other devices go to the trash of their mount
// point, $topdir/.Trash/$uid when $topdir/.Trash is a real sticky folder, else
// $topdir/.Trash-$uid. The .trashinfo file is written before the item moves and removed
// again when the move fails, so the bin never holds an item it cannot describe, and never
// describes an item it does not hold. Safe from any thread, except trashDirectories().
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

    // Puts an item back where it was deleted from, creating missing folders above it. EEXIST
    // when something stands at that name now; nothing is replaced.
    static int restore(const TRecycledItem& item);

    // Deletes an item for good: first the item, then its description.
    static int purge(const TRecycledItem& item);
};
