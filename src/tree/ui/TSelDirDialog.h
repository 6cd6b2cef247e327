#pragma once

#include "platform/KnownFolders.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class QAction;
class QCheckBox;
class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class TDriveInfo;
class TDriveView;
class TOxDriveComboBox;
struct TTreeNode;

namespace platform {
class DriveMap;
}

// The folder choice dialog ("Verzeichnis auswählen"): a small directory browser of its own
// with a drive combo, the selected folder's path (CurrentDir), a tree of its own (DriveView)
// and the folder commands, created for one use and shown modally by Execute.
//
// Commands (actions named as below, found by objectName):
// - SelectDir (the OK button, "&Auswählen" in the menu): enabled only while the selection is
//   a folder of the disk. While a name is being edited it only ends the editing; otherwise
//   the dialog closes with OK, or with Cancel when nothing is selected.
// - NewDir (Ins): a folder with a free new name ("Neues Verzeichnis", "NEU" on drives of
//   short names) below the selection; its node is selected and its name opened for editing.
//   A failure is reported with the system's text.
// - DeleteDir (Del in the tree): the selection through the tree's folder operator, into the
//   recycle bin; nothing selected, a name being edited, a node that is no folder of the
//   disk and a drive root only beep.
// - RefreshDisplay (F5): the drives and the selected branch read anew.
// - ChangeDrive (F4): opens the drive combo.
// - AltEnter (Alt+Enter): PropertiesRequested for the selection; beeps without one or while
//   a name is being edited.
// - Ctrl+Shift+letter selects that drive when the tree has it, else beeps; the key goes no
//   further.
// - The jump menu ("&Springen") selects the system's special folders, the bookmark menu
//   ("&Lesezeichen") the bookmarks given by SetBookmarks.
//
// On the first show the drives are read; without a selection the current directory is
// selected, failing that the root of C:. ChkCustom1 alone sits level with the OK button, and
// the form is never taller than the screen's available height.
class TSelDirDialog : public QDialog {
    Q_OBJECT

public:
    // info and map must outlive the dialog.
    TSelDirDialog(TDriveInfo& info, platform::DriveMap& map, QWidget* parent = nullptr);
    ~TSelDirDialog() override;

    // The selected folder as a path (GetDirFullPath); empty when nothing is selected.
    QString Directory() const;
    // Selects the folder's node, or that of its deepest existing ancestor; reads the drives
    // first when the tree has none yet.
    void SetDirectory(const QString& path);
    // Shows the dialog modally; true when it closed with OK and a folder selected.
    bool Execute();

    TDriveView* DriveView() const { return FDriveView; }
    // Linked to DriveView: it follows the tree's drive and switches the tree.
    TOxDriveComboBox* DriveCombo() const { return FDriveCombo; }
    // Hidden by default; callers caption, set and show them.
    QCheckBox* ChkCustom1() const { return FChkCustom1; }
    QCheckBox* ChkCustom2() const { return FChkCustom2; }
    // The help topic of the dialog [0].
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int context) { FHelpContext = context; }

    // Takes over the other tree's display settings (font, change interval, drives not to
    // check, volume names, confirmations, dimming, letter case, compressed colour, network,
    // the message box on drive checks, auto-expansion, the drop effect and the hover delay)
    // and then its nodes, drive status and selection (CloneFrom); the drive combo lists the
    // network when the tree shows it. The other tree's change monitors are not taken over:
    // this tree watches nothing.
    void TakeOverTree(const TDriveView& other);

    // The bookmarks as pairs of directory and caption, in their order; a caption "-" is a
    // separator. Rebuilds the bookmark menu.
    void SetBookmarks(const QList<QPair<QString, QString>>& bookmarks);
    // A bookmark's menu caption: "&" + the accelerator of the number-th bookmark entry
    // (counted from 0 over the entries that are not separators, taken from
    // "123456789ACDEFGIJKLMNOPQRSTUVWXYZ") + two blanks + caption; from the 34th entry on
    // four blanks stand for the accelerator.
    static QString BookmarkCaption(int number, const QString& caption);

    // Whether a name in the tree is being edited.
    bool IsEditing() const;

    void SelectDirExecute();
    void NewDirExecute();
    void DeleteDirExecute();
    void RefreshDisplayExecute();
    void ChangeDriveExecute();
    void AltEnterExecute();
    // Selects the drive's current folder (its root the first time); an error beep when the
    // tree has no such drive.
    void SelectDriveByKey(QChar drive);
    // Selects the special folder. No folder on this system: an error beep and "Der
    // Verzeichnispfads konnte nicht ermittelt werden."; a folder the tree does not reach (no
    // drive holds it): an error beep and "Verzeichnis "%s" nicht gefunden." (help 206).
    TTreeNode* NodeOf(const QString& path) const;
    void GotoFolder(platform::SpecialFolder folder);
    // Selects the bookmark's folder (leading blanks ignored), or says "Pfad nicht
    // vorhanden:" and the path (help 210).
    void OpenBookmark(int index);

signals:
    // Alt+Enter on a folder: the owner shows its properties.
    void PropertiesRequested(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QAction* AddAction(const QString& name, const QString& caption, const QKeySequence& key,
                       void (TSelDirDialog::*execute)());
    void CreateActions();
    void CreateMenus();
    void CreateControls();
    void PrepareFirstShow();
    void SelectionChanged();
    void EndEditing();
    // The node a folder command works on, or nullptr (with the error beep) when it is
    // missing or being edited.
    TTreeNode* CommandNode();
    bool IsRealFolder(const TTreeNode* node) const;
    void ReportNewDirFailure(const QString& name, quint32 code);
    int ShowMessage(const QString& text, int helpContext);

    TDriveInfo& FInfo;
    TDriveView* FDriveView = nullptr;
    TOxDriveComboBox* FDriveCombo = nullptr;
    QLabel* FCurrentDir = nullptr;
    QToolButton* FBtnNewDir = nullptr;
    QToolButton* FBtnDeleteDir = nullptr;
    QToolButton* FBtnRefresh = nullptr;
    QCheckBox* FChkCustom1 = nullptr;
    QCheckBox* FChkCustom2 = nullptr;
    QPushButton* FBtnOK = nullptr;
    QPushButton* FBtnCancel = nullptr;
    QGridLayout* FBottom = nullptr;
    QMenu* FBookmarkMenu = nullptr;
    QAction* FSelectDir = nullptr;
    QAction* FNewDir = nullptr;
    QAction* FDeleteDir = nullptr;
    QAction* FRefreshDisplay = nullptr;
    QAction* FChangeDrive = nullptr;
    QAction* FAltEnter = nullptr;
    QAction* FCancel = nullptr;
    QList<QPair<QString, QString>> FBookmarks;
    int FHelpContext = 0;
    bool FShownBefore = false;
};
