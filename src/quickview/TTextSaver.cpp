/*
 * Save resolves the path to its target and checks that the target is still the loaded version. It
 * then writes the bytes to a randomly named hidden sibling with the target's mode and attributes,
 * optionally copies the old content to a .bak, and renames the sibling over the target. Each step
 * returns an errno, and once the sibling exists a failure removes it, so the target keeps its old
 * content. Snapshot comparisons with isUnchanged guard the steps that touch the target or its
 * backup.
 */
#include "quickview/TTextSaver.h"

#include "platform/FileAttributes.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

using namespace platform::fsops;

namespace {

// The file a path names, with every link on the way resolved; empty when it is missing.
QByteArray resolvedTarget(const QString& hostPath) {
    const QString target = QFileInfo(hostPath).canonicalFilePath();
    return target.isEmpty() ? QByteArray() : QFile::encodeName(target);
}

// For example, /d/a.txt gives /d/.a.txt.~<hex tag>.tmp; only the first 100 bytes of the name are
// used.
QByteArray siblingName(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = target.left(slash + 1);
    const QByteArray name = target.mid(slash + 1);
    const QByteArray tag = QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    return folder + '.' + name.left(100) + ".~" + tag + ".tmp";
}

} // namespace

int TTextSaver::Snapshot(const QString& hostPath, EntrySnapshot& snapshot) {
    EntryStat stat;
    if (const int error = statTarget(QFile::encodeName(hostPath), stat))
        return error;
    snapshot = stat.snapshot();
    return 0;
}

QByteArray TTextSaver::BackupName(const QByteArray& fileName) {
    // Worked on as bytes: decoding would drop a byte order mark at the start of the name.
    if (fileName.right(4).toLower() == ".bak")
        return {};
    // A leading dot starts a hidden name, not an extension.
    const qsizetype dot = fileName.lastIndexOf('.');
    // For example, a.tar.gz gives a.tar.bak. In .profile the only dot is at index 0, so it gives
    // .profile.bak.
    return (dot > 0 ? fileName.left(dot) : fileName) + ".bak";
}

int TTextSaver::Save(const QString& hostPath, const QByteArray& bytes, bool makeBackup,
                     const EntrySnapshot& loaded, EntrySnapshot* saved) {
    const QByteArray target = resolvedTarget(hostPath);
    if (target.isEmpty())
        return ENOENT;
    EntryStat now;
    if (const int error = statEntry(target, now))
        return error;
    // A target that is no longer a regular file, or differs from the loaded snapshot, is refused
    // before anything is written.
    if (now.type != EntryType::File || !isUnchanged(loaded, now.snapshot()))
        return ESTALE;
    QByteArray sibling;
    if (const int error = WriteSibling(target, bytes, now.mode, sibling))
        return error;
    // The backup is made after the sibling is safely written and before the rename; an empty file
    // gets no backup.
    int error = makeBackup && now.size > 0 ? MakeBackup(target, now, loaded) : 0;
    if (!error)
        error = renameReplace(sibling, target, loaded);
    if (error) {
        RemoveSibling(sibling);
        return error;
    }
    EntryStat written;
    if (saved && statEntry(target, written) == 0)
        *saved = written.snapshot();
    return 0;
}

int TTextSaver::MakeBackup(const QByteArray& target, const EntryStat& now,
                           const EntrySnapshot& loaded) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray backupName = BackupName(target.mid(slash + 1));
    if (backupName.isEmpty())
        return 0;
    const QByteArray backup = target.left(slash + 1) + backupName;
    EntryStat old;
    // A missing backup is not an error. An existing file or link there is removed only while it
    // still matches the snapshot just taken of it.
    if (statEntry(backup, old) == 0) {
        if (old.type != EntryType::File && old.type != EntryType::SymLink)
            return EISDIR; // never a folder or a device for a backup
        if (const int error = removeEntry(backup, old.snapshot()))
            return error;
    }
    CopyRecord record;
    // NoReplace makes the copy fail rather than overwrite an entry that appeared after the
    // removal.
    if (const int error = copyFile(target, backup, Placement::NoReplace, {}, &record))
        return error;
    // The copy must hold the version that was loaded, as now saw it.
    return isUnchanged(loaded, record.source) && isUnchanged(now.snapshot(), record.source)
               ? 0
               : ESTALE;
}

int TTextSaver::WriteSibling(const QByteArray& target, const QByteArray& bytes, quint32 mode,
                             QByteArray& sibling) {
    int error = EEXIST;
    // Up to eight random names are tried while the name already exists; any other error stops the
    // loop at once.
    for (int attempt = 0; attempt < 8 && error == EEXIST; ++attempt) {
        sibling = siblingName(target);
        // Created with mode 0600, so others cannot read the content before CopyAttributes sets the
        // final mode.
        error = writeNewFile(sibling, bytes, 0600);
    }
    if (!error)
        error = CopyAttributes(target, sibling, mode);
    if (!error)
        error = syncFileSystem(sibling);
    if (error)
        RemoveSibling(sibling);
    return error;
}

int TTextSaver::CopyAttributes(const QByteArray& target, const QByteArray& sibling, quint32 mode) {
    // Masking with 01777 keeps the permission and sticky bits and drops set-user and set-group ID.
    if (const int error = setMode(sibling, mode & 01777))
        return error;
    const quint32 attributes = platform::fileAttributes(target);
    // A target whose attributes cannot be read leaves the sibling without them, which is not an
    // error.
    if (attributes == platform::kInvalidFileAttributes)
        return 0;
    // Writing a file sets its archive bit, as on the system the attributes come from.
    const quint32 kept =
        (attributes & platform::kStoredDosAttributes) | platform::FileAttributeArchive;
    return platform::setFileAttributes(sibling, kept);
}

void TTextSaver::RemoveSibling(const QByteArray& sibling) {
    EntryStat stat;
    // The sibling is removed through a fresh snapshot of itself, and a failure here is ignored,
    // since the caller reports the error that led to the removal.
    if (statEntry(sibling, stat) == 0)
        removeEntry(sibling, stat.snapshot());
}
