#include "fileops/TRecycleBin.h"

#include "platform/DriveMap.h"
#include "platform/FileSystemOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

using namespace platform::fsops;

namespace {

QByteArray uidText() {
    return QByteArray::number(currentUserId());
}

QByteArray parentOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Creates a private folder (and missing folders above it) unless it exists as a real folder.
int ensureFolder(const QByteArray& path) {
    EntryStat st;
    if (statEntry(path, st) == 0)
        return st.type == EntryType::Directory ? 0 : ENOTDIR;
    if (!QDir().mkpath(QFile::decodeName(path)))
        return EACCES;
    return setMode(path, 0700);
}

int ensureTrash(const QByteArray& trash) {
    if (const int error = ensureFolder(trash))
        return error;
    if (const int error = ensureFolder(trash + "/files"))
        return error;
    return ensureFolder(trash + "/info");
}

// The device the home trash lives on, from its nearest existing folder.
std::optional<quint64> homeTrashDevice() {
    QByteArray path = TRecycleBin::homeTrash();
    EntryStat st;
    while (statTarget(path, st) != 0) {
        if (path == "/")
            return std::nullopt;
        path = parentOf(path);
    }
    return st.identity.device;
}

// A trash at a mount point, as the freedesktop Trash specification gives it.
int topDirTrash(const QByteArray& topdir, QByteArray& trashDir) {
    EntryStat shared;
    const QByteArray admin = topdir + "/.Trash";
    if (statEntry(admin, shared) == 0 && shared.type == EntryType::Directory &&
        (shared.mode & 01000)) {
        const QByteArray candidate = admin + '/' + uidText();
        if (ensureTrash(candidate) == 0) {
            trashDir = candidate;
            return 0;
        }
    }
    const QByteArray own = topdir + "/.Trash-" + uidText();
    if (const int error = ensureTrash(own))
        return error;
    EntryStat st;
    if (statEntry(own, st) != 0 || st.type != EntryType::Directory || st.owner != currentUserId())
        return EACCES;
    trashDir = own;
    return 0;
}

// The top folder that relative paths in a trash's .trashinfo files start from; empty for
// the home trash, whose paths are absolute.
QByteArray topDirOf(const QByteArray& trashDir) {
    const QByteArray name = trashDir.mid(trashDir.lastIndexOf('/') + 1);
    if (name.startsWith(".Trash-"))
        return parentOf(trashDir);
    if (parentOf(trashDir).endsWith("/.Trash"))
        return parentOf(parentOf(trashDir));
    return {};
}

QByteArray canonicalPath(const QByteArray& hostPath) {
    const QString parent = QFileInfo(QFile::decodeName(parentOf(hostPath))).canonicalFilePath();
    return QFile::encodeName(parent) + hostPath.mid(hostPath.lastIndexOf('/'));
}

QByteArray trashInfo(const QByteArray& trashDir, const QByteArray& original) {
    const QByteArray top = topDirOf(trashDir);
    QByteArray path = original;
    if (!top.isEmpty() && original.startsWith(top + '/'))
        path = original.mid(top.size() + 1);
    return "[Trash Info]\nPath=" + path.toPercentEncoding("/") + "\nDeletionDate=" +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() +
           "\n";
}

bool parseInfo(const QByteArray& text, const QByteArray& trashDir, TRecycledItem& item) {
    bool header = false;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('['))
            header = line == "[Trash Info]";
        else if (header && line.startsWith("Path="))
            item.originalHost = QByteArray::fromPercentEncoding(line.mid(5));
        else if (header && line.startsWith("DeletionDate="))
            item.deletedAt = QDateTime::fromString(QString::fromLatin1(line.mid(13)), Qt::ISODate);
    }
    if (item.originalHost.isEmpty())
        return false;
    if (!item.originalHost.startsWith('/'))
        item.originalHost = topDirOf(trashDir) + '/' + item.originalHost;
    return true;
}

// Writes the description under a free name, then moves the item to that name.
int placeInTrash(const QByteArray& hostPath, const QByteArray& trashDir, QByteArray& name) {
    const QByteArray base = hostPath.mid(hostPath.lastIndexOf('/') + 1);
    const QByteArray info = trashInfo(trashDir, canonicalPath(hostPath));
    for (int n = 1; n < 10000; ++n) {
        name = n == 1 ? base : base + '.' + QByteArray::number(n);
        const QByteArray infoPath = trashDir + "/info/" + name + ".trashinfo";
        int error = writeNewFile(infoPath, info);
        if (error == EEXIST)
            continue;
        if (error)
            return error;
        error = renameNoReplace(hostPath, trashDir + "/files/" + name);
        if (error == 0)
            return 0;
        removeEntry(infoPath);
        if (error != EEXIST)
            return error;
    }
    return EEXIST;
}

} // namespace

QByteArray TRecycleBin::homeTrash() {
    QByteArray data = qgetenv("XDG_DATA_HOME");
    if (!data.startsWith('/'))
        data = qgetenv("HOME") + "/.local/share";
    return data + "/Trash";
}

int TRecycleBin::trashFor(const QByteArray& hostPath, QByteArray& trashDir) {
    EntryStat item;
    if (const int error = statEntry(hostPath, item))
        return error;
    if (homeTrashDevice() == item.identity.device) {
        trashDir = homeTrash();
        return ensureTrash(trashDir);
    }
    const QByteArray topdir = mountRootOf(parentOf(hostPath));
    if (topdir.isEmpty())
        return ENOENT;
    if (const int error = topDirTrash(topdir, trashDir))
        return error;
    EntryStat trash;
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
        item->originalHost = canonicalPath(hostPath);
    }
    return 0;
}

QList<QByteArray> TRecycleBin::trashDirectories() {
    QList<QByteArray> result;
    EntryStat st;
    if (statEntry(homeTrash(), st) == 0)
        result.append(homeTrash());
    const platform::DriveMap& map = platform::DriveMap::instance();
    for (const QChar letter : map.letters()) {
        const QByteArray root = map.hostRoot(letter);
        if (root.isEmpty())
            continue;
        const QByteArray top = root.endsWith('/') && root.size() > 1 ? root.chopped(1) : root;
        const QByteArray base = top == "/" ? QByteArray() : top;
        for (const QByteArray& trash :
             {base + "/.Trash/" + uidText(), base + "/.Trash-" + uidText()}) {
            if (statEntry(trash + "/info", st) == 0 && !result.contains(trash))
                result.append(trash);
        }
    }
    return result;
}

QList<TRecycledItem> TRecycleBin::list(const QByteArray& trashDir) {
    QList<TRecycledItem> items;
    QList<QByteArray> names;
    listDirectory(trashDir + "/info", names);
    for (const QByteArray& infoName : std::as_const(names)) {
        if (!infoName.endsWith(".trashinfo"))
            continue;
        TRecycledItem item;
        item.trashDir = trashDir;
        item.name = infoName.chopped(qstrlen(".trashinfo"));
        QFile file(QFile::decodeName(item.infoPath()));
        EntryStat st;
        if (!file.open(QIODevice::ReadOnly) || !parseInfo(file.read(65536), trashDir, item) ||
            statEntry(item.filesPath(), st) != 0)
            continue;
        item.isDirectory = st.type == EntryType::Directory;
        item.size = st.size;
        items.append(item);
    }
    return items;
}

int TRecycleBin::restore(const TRecycledItem& item) {
    const QByteArray parent = parentOf(item.originalHost);
    EntryStat st;
    if (statTarget(parent, st) != 0 && !QDir().mkpath(QFile::decodeName(parent)))
        return EACCES;
    if (const int error = renameNoReplace(item.filesPath(), item.originalHost))
        return error;
    removeEntry(item.infoPath());
    return 0;
}

int TRecycleBin::purge(const TRecycledItem& item) {
    if (const int error = removeTree(item.filesPath()); error != 0 && error != ENOENT)
        return error;
    const int error = removeEntry(item.infoPath());
    return error == ENOENT ? 0 : error;
}
