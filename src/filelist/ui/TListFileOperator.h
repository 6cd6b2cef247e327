#pragma once

#include "fileops/FloppySourceCheck.h"
#include "platform/WinPath.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class TDirView;
class TFileOperator;
class TOxListView;

// What a file list does to the entries of its folder on the user's command: make a new file
// or folder, delete the selection, duplicate it, and undo the list engine's last run. The
// list's change monitor is held while the list makes a change itself, and the list takes the
// change at once instead of hearing it back. Deletions and copies run through the list's
// own file engine, each entry named by the identity it had when the command started, so an
// entry put at that name meanwhile is left alone.
class TListFileOperator : public QObject {
    Q_OBJECT

public:
    // view must outlive the operator; its engine is the list's file engine.
    explicit TListFileOperator(TOxListView& view, QObject* parent = nullptr);

    // Makes an empty file (exclusively: never one that appeared meanwhile) or a folder named
    // name in the list's folder; the new item is then the only selected one, focused and in
    // view. False with the system error code in the thread's last error (183 when the name
    // is taken).
    bool CreateFile(const QString& name);
    bool CreateDirectory(const QString& name);

    // Deletes the selected items: into the recycle bin with allowUndo (what the bin cannot
    // take is asked about with WantNukeWarning, else refused, never deleted for good
    // silently), for good otherwise; in a recycle-bin view they are purged from the bin.
    // Asks first when ConfirmDelete. The items whose entries went leave the list, and the
    // focus stays at the old place. True when everything was deleted and nothing skipped.
    // A list that does not show a folder of the disk refuses with the error beep.
    bool DeleteSelection(bool allowUndo);
    // Whether a folder is among the selected items.
    bool SelectionHasDirectory() const;

    // Copies the selected items into the list's own folder under new names ("Kopie von
    // ..."); the copies become the selection. The row of the copy when one item was
    // duplicated, else -1; *ok tells whether the run succeeded.
    int Duplicate(bool* ok);

    // Copies or moves the files (host paths, from the clipboard or a drop) into the list's
    // folder through the list's engine, each named by its identity now. Copies into the folder
    // they came from get new names ("Kopie von ..."). What arrived becomes the selection.
    // Files outside every drive are left out. True when everything was done.
    bool PasteFiles(const QList<QByteArray>& hostPaths, bool move);

    // A drop to carry out.
    struct TDropRequest {
        QList<QByteArray> HostPaths; // what was dropped
        // One per host path: the entries meant; an entry that is another one by the time
        // its turn comes stays where it is. A zero identity names whatever stands there.
        QList<platform::FileIdentity> Identities;
        QString Target; // the folder (Windows path)
        Qt::DropAction Effect = Qt::CopyAction;
        bool IntoRecycleBin = false; // Target is a recycle bin: the items are deleted into it
        bool Duplicate = false;      // copies into their own folder, renamed on collision
    };
    enum class DropResult { Done, Failed, NothingDone };
    // Carries out a drop through the list's engine: copies or moves the items into Target,
    // deletes them into the recycle bin, or makes a shortcut "<name>.lnk" to each in Target
    // (a failure is reported, the remaining items are skipped). A Target that is no folder
    // any more makes the list read again and is reported. After a copy from a CD-ROM drive
    // with CdromAttr, exactly the copied items lose the read-only attribute, folders with
    // everything inside. The list takes what arrived in its folder (the new selection) and
    // loses what left it. NothingDone when the disk was not touched.
    DropResult DropFiles(const TDropRequest& request);

    // After a copy from a CD-ROM drive, the copies lose the medium's read-only attribute.
    bool CdromAttr() const { return FCdromAttr; }
    void SetCdromAttr(bool value) { FCdromAttr = value; }
    // Runs on the sources of a copy or move just before it starts (the floppy read test);
    // false leaves the operation undone.
    void SetSourceCheck(TSourceCheck check) { FSourceCheck = std::move(check); }

    // Undoes the list engine's last undoable run and reads the folder again.
    bool UndoCopyMove();

    bool ConfirmDelete() const { return FConfirmDelete; }
    void SetConfirmDelete(bool value) { FConfirmDelete = value; }
    bool WantNukeWarning() const { return FWantNukeWarning; }
    void SetWantNukeWarning(bool value) { FWantNukeWarning = value; }
    bool ConfirmOverwrite() const { return FConfirmOverwrite; }
    void SetConfirmOverwrite(bool value) { FConfirmOverwrite = value; }

    // Makes row the only selected item, focused and in view.
    void SelectOnly(int row);

private:
    class WatchHold;

    bool Create(const QString& name, bool directory);
    // Makes the entries the engine's last run created the selection, the last one focused.
    void SelectCreated();
    QStringList CreatedNames() const;
    bool PurgeFromRecycleBin(const QList<int>& rows);
    DropResult DropLinks(const TDropRequest& request);
    static bool IsFromCdrom(const QStringList& sources);
    // Clears read-only on exactly what the engine's last run created.
    void ClearCdromReadOnly();
    // Runs the engine's prepared run. intoList: its target is the list's folder; the records
    // of what it creates are read beside it, then placed in the list and selected. The number
    // of items added to the list.
    int ExecuteShowingCreated(bool intoList, bool* done);
    // Brings the list in line after a drop: what arrived in its folder, what left it.
    void TakeDropped(const QString& target, const QStringList& sources, bool left);
    QList<int> SelectedRows() const;
    QString FullPath(const QString& name) const;
    TDirView& List() const;

    TOxListView& FView;
    bool FConfirmDelete = true;
    bool FWantNukeWarning = true;
    bool FConfirmOverwrite = true;
    bool FCdromAttr = true;
    TSourceCheck FSourceCheck;
};
