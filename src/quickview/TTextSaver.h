#pragma once

#include "platform/FileSystemOps.h"

#include <QByteArray>
#include <QString>

// Writes the text viewer's file back.
//
// The file written is the one hostPath names, through a symbolic link to its target. It must
// still be the version that was loaded (loaded, taken by Snapshot() when the file was read):
// a file that another program changed or replaced meanwhile is left alone (ESTALE), so its
// changes are not lost without a word.
//
// With makeBackup, a file with content first keeps its old content under its name with the
// extension replaced by ".bak" ("a.txt" -> "a.bak", "a" -> "a.bak", ".profile" ->
// ".profile.bak"); a ".bak" file there before is removed, only while it is still the file
// that was looked at. A file whose own name ends in ".bak" gets no backup: it would be its
// own backup and be deleted for it.
//
// The new content goes to a new sibling file with the file's mode bits (without set-user and
// set-group ID) and DOS attributes, is flushed to the device, and then replaces the file in
// one rename, so a failure leaves the old content in place.
class TTextSaver {
public:
    // The version of the file hostPath names (its target, for a link); 0 or an errno.
    static int Snapshot(const QString& hostPath, platform::fsops::EntrySnapshot& snapshot);

    // The backup name of a file name (host bytes), or empty when the file gets no backup.
    static QByteArray BackupName(const QByteArray& fileName);

    // Saves bytes; 0 or the errno of the step that failed. saved (when given) receives the
    // version written.
    static int Save(const QString& hostPath, const QByteArray& bytes, bool makeBackup,
                    const platform::fsops::EntrySnapshot& loaded,
                    platform::fsops::EntrySnapshot* saved = nullptr);

private:
    static int MakeBackup(const QByteArray& target, const platform::fsops::EntryStat& now,
                          const platform::fsops::EntrySnapshot& loaded);
    static int WriteSibling(const QByteArray& target, const QByteArray& bytes, quint32 mode,
                            QByteArray& sibling);
    static int CopyAttributes(const QByteArray& target, const QByteArray& sibling, quint32 mode);
    static void RemoveSibling(const QByteArray& sibling);
};
