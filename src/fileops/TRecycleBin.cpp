/*
 * Moves host paths into the freedesktop trash, and lists, restores and purges what the trashes
 * hold. trashFor picks the home trash when the item is on the same device as the home trash;
 * otherwise it picks a per-user trash at the item's mount point, creating folders as needed and
 * requiring them to be private. placeInTrash then writes the .trashinfo under a free name and
 * renames the item beside it. list reads each description back into a TRecycledItem with snapshots
 * of both entries. restore and purge pass those snapshots on, so only the listed versions are
 * removed.
 */
#include "fileops/TRecycleBin.h"

#include "platform/DriveMap.h"
#include "platform/FileSystemOps.h"
#include "platform/TrashFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

using namespace platform::fsops;

namespace {

// The current user id as decimal text, as used in ".Trash/<uid>" and ".Trash-<uid>".
QByteArray uidText() {
    return QByteArray::number(currentUserId());
}

// "/a/b" gives "/a"; "/a" gives "/" (its slash is at 0); a path with no slash also gives "/".
QByteArray parentOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Creates a private folder (and missing folders above it) unless it exists as a real folder.
int ensureFolder(const QByteArray& path) {
    EntryStat st;
    if (statEntry(path, st) != 0) {
        QDir().mkpath(QFile::decodeName(parentOf(path)));
        // Missing parents are made by mkpath with the process's default mode; only the folder
        // itself gets 0700.
        const int error = makeDirectory(path, nullptr, 0700);
        // A new folder returns 0 here at once. Only EEXIST, meaning something appeared in between,
        // goes on to check what now stands there.
        if (error != EEXIST)
            return error;
        if (const int gone = statEntry(path, st))
            return gone;
    }
    return st.type == EntryType::Directory ? 0 : ENOTDIR;
}

// The home trash: its folders are real folders, made private when they are made.
int ensureTrash(const QByteArray& trash) {
    // The trash folder is made before its files and info folders, and the first failure stops the
    // sequence.
    if (const int error = ensureFolder(trash))
        return error;
    if (const int error = ensureFolder(trash + "/files"))
        return error;
    return ensureFolder(trash + "/info");
}

// A real folder (not a link) of the user that nobody else can enter, read or write.
bool isPrivateFolder(const QByteArray& path) {
    EntryStat st;
    // Mask 077 covers every group and other permission bit, so any access for them fails the test.
    return statEntry(path, st) == 0 && st.type == EntryType::Directory &&
           st.owner == currentUserId() && (st.mode & 077) == 0;
}

bool isPrivateTrash(const QByteArray& trash) {
    return isPrivateFolder(trash) && isPrivateFolder(trash + "/files") &&
           isPrivateFolder(trash + "/info");
}

// A trash at a mount point: made private where missing, and used only when every one of its
// folders is private (EACCES otherwise; nothing of a folder that fails is changed).
int ensurePrivateTrash(const QByteArray& trash) {
    // The trash folder is checked before anything is made inside it. An existing folder that fails
    // the test is left unchanged and the trash is refused with EACCES.
    for (const QByteArray& folder : {trash, trash + "/files", trash + "/info"}) {
        const int error = makeDirectory(folder, nullptr, 0700);
        if (error != 0 && error != EEXIST)
            return error;
        if (!isPrivateFolder(folder))
            return EACCES;
    }
    return 0;
}

// $topdir/.Trash, the folder an administrator made for the trashes of all users: a real
// folder (not a link) with the sticky bit, so no user can remove or rename another's trash.
bool isSharedTrashFolder(const QByteArray& admin) {
    EntryStat st;
    // Mode bit 01000 is the sticky bit.
    return statEntry(admin, st) == 0 && st.type == EntryType::Directory && (st.mode & 01000);
}

// The device the home trash lives on, from its nearest existing folder.
std::optional<quint64> homeTrashDevice() {
    QByteArray path = TRecycleBin::homeTrash();
    EntryStat st;
    // The walk climbs until some ancestor exists, so a home trash not created yet still has a
    // device, that of the nearest existing folder above it. The result is nullopt only when even
    // "/" fails, and that result never matches an item's device.
    while (statTarget(path, st) != 0) {
        if (path == "/")
            return std::nullopt;
        path = parentOf(path);
    }
    return st.identity.device;
}

// A trash at a mount point, as the freedesktop Trash specification gives it.
int topDirTrash(const QByteArray& topdir, QByteArray& trashDir) {
    const QByteArray admin = topdir + "/.Trash";
    // The shared $topdir/.Trash/<uid> is preferred. If it is unusable, the error is dropped and
    // the user's own .Trash-<uid> is tried, and that trash's error is the one returned.
    if (isSharedTrashFolder(admin)) {
        const QByteArray candidate = admin + '/' + uidText();
        if (ensurePrivateTrash(candidate) == 0) {
            trashDir = candidate;
            return 0;
        }
    }
    const QByteArray own = topdir + "/.Trash-" + uidText();
    if (const int error = ensurePrivateTrash(own))
        return error;
    trashDir = own;
    return 0;
}

// top + "/" + relative, without doubling the slash of the root.
QByteArray below(const QByteArray& top, const QByteArray& relative) {
    // below("/", "x") gives "/x"; below("/mnt", "x") gives "/mnt/x".
    return top.endsWith('/') ? top + relative : top + '/' + relative;
}

QByteArray canonicalPath(const QByteArray& hostPath) {
    // Only the parent folder is resolved, so a link being trashed keeps its own last name rather
    // than its target's.
    const QString parent = QFileInfo(QFile::decodeName(parentOf(hostPath))).canonicalFilePath();
    return QFile::encodeName(parent) + hostPath.mid(hostPath.lastIndexOf('/'));
}

QByteArray trashInfo(const QByteArray& trashDir, const QByteArray& original) {
    const QByteArray top = platform::trashTopDir(trashDir);
    QByteArray path = original;
    // With a trash at mount point /mnt/usb, the original path /mnt/usb/docs/a.txt is written as
    // Path=docs/a.txt. For the home trash (empty top) or a top of "/", the path stays absolute.
    // Slashes stay unencoded.
    if (!top.isEmpty() && top != "/" && original.startsWith(top + '/'))
        path = original.mid(top.size() + 1);
    return "[Trash Info]\nPath=" + path.toPercentEncoding("/") + "\nDeletionDate=" +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() +
           "\n";
}

bool parseInfo(const QByteArray& text, const QByteArray& trashDir, TRecycledItem& item) {
    bool header = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        // Keys count only inside a "[Trash Info]" group; any other group header switches reading
        // off. A later Path= or DeletionDate= line overrides an earlier one.
        if (line.startsWith('['))
            header = line == "[Trash Info]";
        else if (header && line.startsWith("Path="))
            item.originalHost = QByteArray::fromPercentEncoding(line.mid(5));
        else if (header && line.startsWith("DeletionDate="))
            item.deletedAt = QDateTime::fromString(QString::fromLatin1(line.mid(13)), Qt::ISODate);
    }
    if (item.originalHost.isEmpty())
        return false;
    // A relative path starts at the mount point; the home trash has none, and such an item
    // stays relative, which isRestorable refuses.
    const QByteArray top = platform::trashTopDir(trashDir);
    if (!item.originalHost.startsWith('/') && !top.isEmpty())
        item.originalHost = below(top, item.originalHost);
    return true;
}

// Writes the description under a free name, then moves the item to that name.
int placeInTrash(const QByteArray& hostPath, const QByteArray& trashDir, QByteArray& name) {
    const QByteArray base = hostPath.mid(hostPath.lastIndexOf('/') + 1);
    const QByteArray info = trashInfo(trashDir, canonicalPath(hostPath));
    // Names tried are "a.txt", then "a.txt.2", "a.txt.3", and so on, up to 9999 tries. The
    // exclusively created description reserves the name; EEXIST on it moves on to the next number.
    for (int n = 1; n < 10000; ++n) {
        name = n == 1 ? base : base + '.' + QByteArray::number(n);
        const QByteArray infoPath = trashDir + "/info/" + name + ".trashinfo";
        EntrySnapshot written;
        int error = writeNewFile(infoPath, info, 0600, &written);
        if (error == EEXIST)
            continue;
        if (error)
            return error;
        error = renameNoReplace(hostPath, trashDir + "/files/" + name);
        if (error == 0)
            return 0;
        // The description just written is removed only while it is still the version written. A
        // rename that fails with EEXIST (an entry in files/ without a description) goes on to the
        // next number.
        removeEntry(infoPath, written);
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

} // namespace

QByteArray TRecycleBin::homeTrash() {
    QByteArray data = qgetenv("XDG_DATA_HOME");
    // XDG_DATA_HOME is used only when it is absolute; when it is unset or relative,
    // $HOME/.local/share is used.
    if (!data.startsWith('/'))
        data = qgetenv("HOME") + "/.local/share";
    return data + "/Trash";
}

int TRecycleBin::trashFor(const QByteArray& hostPath, QByteArray& trashDir) {
    EntryStat item;
    // A missing item returns ENOENT here.
    if (const int error = statEntry(hostPath, item))
        return error;
    if (homeTrashDevice() == item.identity.device) {
        trashDir = homeTrash();
        return ensureTrash(trashDir);
    }
    // The mount root is taken from the item's parent folder; when none is found the result is
    // ENOENT.
    const QByteArray topdir = mountRootOf(parentOf(hostPath));
    if (topdir.isEmpty())
        return ENOENT;
    if (const int error = topDirTrash(topdir, trashDir))
        return error;
    EntryStat trash;
    // Even a usable trash is refused with EXDEV when it is not on the item's device, because the
    // rename could not move the item there.
    if (statEntry(trashDir, trash) != 0 || trash.identity.device != item.identity.device)
        return EXDEV;
    return 0;
}

int TRecycleBin::moveToTrash(const QByteArray& hostPath, bool* noTrash, TRecycledItem* item) {
    QByteArray trashDir;
    const int unusable = trashFor(hostPath, trashDir);
    if (noTrash)
        *noTrash = unusable != 0 && unusable != ENOENT;
    if (unusable)
        return unusable;
    QByteArray name;
    if (const int error = placeInTrash(hostPath, trashDir, name))
        return error;
    if (item) {
        item->trashDir = trashDir;
        item->name = name;
        // The recorded original path is canonical and absolute, even where the description stores
        // it relative to the mount point.
        item->originalHost = canonicalPath(hostPath);
    }
    return 0;
}

QList<QByteArray> TRecycleBin::trashDirectories() {
    QList<QByteArray> result;
    EntryStat st;
    // The home trash is listed only when it already exists; nothing is created here.
    if (statEntry(homeTrash(), st) == 0)
        result.append(homeTrash());
    const platform::DriveMap& map = platform::DriveMap::instance();
    for (const QChar letter : map.letters()) {
        const QByteArray root = map.hostRoot(letter);
        if (root.isEmpty())
            continue;
        // A root of "/mnt/usb/" becomes "/mnt/usb", while "/" stays. For "/" the base is empty,
        // giving "/.Trash/<uid>" and "/.Trash-<uid>".
        const QByteArray top = root.endsWith('/') && root.size() > 1 ? root.chopped(1) : root;
        const QByteArray base = top == "/" ? QByteArray() : top;
        const QByteArray shared = base + "/.Trash/" + uidText();
        const QByteArray own = base + "/.Trash-" + uidText();
        // The contains checks keep one entry per folder when several drive letters map to the same
        // root.
        if (isSharedTrashFolder(base + "/.Trash") && isPrivateTrash(shared) &&
            !result.contains(shared))
            result.append(shared);
        if (isPrivateTrash(own) && !result.contains(own))
            result.append(own);
    }
    return result;
}

QList<TRecycledItem> TRecycleBin::list(const QByteArray& trashDir) {
    QList<TRecycledItem> items;
    QList<QByteArray> names;
    listDirectory(trashDir + "/info", names);
    for (const QByteArray& infoName : std::as_const(names)) {
        // Entries in info/ without the .trashinfo suffix are passed over.
        if (!infoName.endsWith(".trashinfo"))
            continue;
        TRecycledItem item;
        item.trashDir = trashDir;
        item.name = infoName.chopped(qstrlen(".trashinfo"));
        QFile file(QFile::decodeName(item.infoPath()));
        EntryStat st, info;
        // An item is left out when its description cannot be found, opened or parsed (only its
        // first 64 KiB are read), or when its entry in files/ is gone.
        if (statEntry(item.infoPath(), info) != 0 || !file.open(QIODevice::ReadOnly) ||
            !parseInfo(file.read(65536), trashDir, item) || statEntry(item.filesPath(), st) != 0)
            continue;
        item.isDirectory = st.type == EntryType::Directory;
        item.size = st.size;
        // Both snapshots are taken at listing time. A later restore or purge acts only on these
        // versions.
        item.snapshot = st.snapshot();
        item.infoSnapshot = info.snapshot();
        items.append(item);
    }
    return items;
}

bool TRecycleBin::isRestorable(const TRecycledItem& item) {
    const QByteArray& path = item.originalHost;
    // The path must be absolute, with no NUL byte and no ".." component.
    if (!path.startsWith('/') || path.contains('\0'))
        return false;
    for (const QByteArray& part : path.split('/')) {
        if (part == "..")
            return false;
    }
    const QByteArray top = platform::trashTopDir(item.trashDir);
    // For a trash at /mnt/usb the path must begin with "/mnt/usb/", so "/mnt/usbx/a" is refused.
    // The home trash has an empty top and accepts any absolute path that passes the checks above.
    return top.isEmpty() || path.startsWith(below(top, QByteArray()));
}

int TRecycleBin::restore(const TRecycledItem& item) {
    if (!isRestorable(item))
        return EINVAL;
    const QByteArray parent = parentOf(item.originalHost);
    EntryStat st;
    // A missing parent is created; any failure of that is reported as EACCES.
    if (statTarget(parent, st) != 0 && !QDir().mkpath(QFile::decodeName(parent)))
        return EACCES;
    // On failure the description stays, so the item is still listed.
    if (const int error = renameNoReplace(item.filesPath(), item.originalHost))
        return error;
    // A description rewritten meanwhile is left; without its item the list passes over it.
    removeEntry(item.infoPath(), item.infoSnapshot);
    return 0;
}

int TRecycleBin::purge(const TRecycledItem& item) {
    // ENOENT from the item is tolerated, so a description whose item is already gone is still
    // removed.
    const int error = removeTree(item.filesPath(), {}, nullptr, &item.snapshot);
    if (error != 0 && error != ENOENT)
        return error;
    const int infoError = removeEntry(item.infoPath(), item.infoSnapshot);
    // A description that is already gone counts as success.
    return infoError == ENOENT ? 0 : infoError;
}
