#pragma once

#include "tree/TDriveInfo.h"
#include "tree/ui/TOxComboBox.h"

#include <QPointer>

class TDriveView;

// A set of drive types: bit 1 << t for each TDriveType t.
using TDriveTypes = quint32;
constexpr TDriveTypes DriveTypeBit(qint32 type) {
    return type >= 0 && type < 32 ? TDriveTypes(1) << type : 0;
}
// Every type but dtUnknown, the drive combo's default.
constexpr TDriveTypes kDriveTypesKnown = 0x7E;

// The drive combo box (the main window's DriveBox, the folder dialog's DriveCombo): one item
// per drive of the drive table, drawn with the drive's icon and the name DisplayStyle
// chooses, both looked up afresh whenever the item is drawn. Linked to a tree (DriveView) it
// follows the tree's drive, and a drive the user chooses switches the tree to it.
//
// A choice counts when the list is closed (Enter or a click in the list, typing, the wheel):
// it becomes the committed drive and the tree selects it (SelectDrive); when the tree did not
// enter it (no root there), the combo returns to the tree's drive. Moving through the open
// list changes only Drive; Esc restores the committed drive.
class TOxDriveComboBox : public TOxCustomComboBox {
    Q_OBJECT

public:
    // info must outlive the combo. The item list is built at once; DropDownCount is 8.
    explicit TOxDriveComboBox(TDriveInfo& info, QWidget* parent = nullptr);

    // The selected drive letter ['C', or the first item when C is not listed].
    QChar Drive() const { return FDrive; }
    // Upper-cases the letter; nothing for the current drive. Refreshes the drive's validity;
    // a drive that is not valid, whose type is not in DriveTypes, or that is not listed
    // (the network without ShowNetwork) is ignored. Otherwise it becomes Drive and the
    // committed drive and its item is selected. The tree is not switched.
    void SetDrive(QChar drive);

    // Which name of the drive is shown [doPrettyName]. Rebuilds the list.
    TVolumeDisplayStyle DisplayStyle() const { return FDisplayStyle; }
    void SetDisplayStyle(TVolumeDisplayStyle value);
    // Which drive types are listed [kDriveTypesKnown]. Rebuilds the list.
    TDriveTypes DriveTypes() const { return FDriveTypes; }
    void SetDriveTypes(TDriveTypes value);
    // List the network neighbourhood "\" after the letters [false]; stays off when the drive
    // table has no network. Rebuilds the list.
    bool ShowNetwork() const { return FShowNetwork; }
    void SetShowNetwork(bool value);

    // The linked tree, or nullptr. Linking takes over the tree's drive and follows its
    // DirectoryChanged; the combo switches the tree on a user's choice. The tree may be
    // destroyed first.
    TDriveView* DriveView() const { return FDriveView; }
    void SetDriveView(TDriveView* view);

    // Builds the item list from the drive table: the valid drives "A".."Z" (and "\" with
    // ShowNetwork) whose type is in DriveTypes. Then Drive's item is selected, or the first
    // item, whose drive becomes Drive, when Drive is not listed.
    void BuildList();
    // The drive of an item; a null character outside the list.
    QChar DriveAt(int index) const;
    // The item of a drive, or -1.
    int IndexOfDrive(QChar drive) const;

    // What an item draws: the name of DisplayStyle and the drive's icon.
    QString DriveName(QChar drive) const;
    QIcon DriveIcon(QChar drive) const;
    // Height of an item: the font's text height (at least 10) plus 2.
    int ItemHeight() const;

signals:
    // Drive changed, by the user or the tree; not by SetDrive's refusals.
    void DriveChanged(QChar drive);

protected:
    QString ItemDisplayText(int index) const override;
    int ItemIconWidth() const override { return 22; }
    void paintEvent(QPaintEvent* event) override;
    QSize minimumSizeHint() const override;

private:
    void ItemActivated(int index);
    void ItemHighlighted(int index);
    void ListClosed(bool selectionOk);
    void TreeDirectoryChanged(const QString& path);
    QChar TreeDrive() const;
    void TakeDrive(QChar drive);
    bool Lists(QChar drive) const;

    TDriveInfo& FInfo;
    QChar FDrive = u'C';
    // The drive chosen last with the list closed (Esc returns to it).
    QChar FCommitted = u'C';
    TVolumeDisplayStyle FDisplayStyle = doPrettyName;
    TDriveTypes FDriveTypes = kDriveTypesKnown;
    bool FShowNetwork = false;
    QPointer<TDriveView> FDriveView;
    QMetaObject::Connection FTreeLink;
};
