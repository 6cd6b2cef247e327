/*
 * Fills the toolbar's drive buttons and their hidden menu twins from the drive table, and keeps
 * the pressed button in line with the tree's selected drive. Rebuild assigns slots in letter
 * order, FillSlot and ClearSlot set or reset a slot's button and menu item together, and every
 * action's trigger passes its stored letter to DriveClicked. The tree's DiskChanged signal,
 * Rebuild and each click all end in PressDrive, which reads the tree's drive through TreeDrive.
 */
#include "tree/ui/TDriveBar.h"

#include "platform/ui/StockIcons.h"
#include "tree/TDriveInfo.h"
#include "tree/TDriveTreeModel.h"
#include "tree/ui/TDriveView.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QToolBar>

TDriveBar::TDriveBar(TDriveInfo& info, QToolBar* toolbar, QMenu* menu, QWidget* shortcutHost,
                     QObject* parent)
    : QObject(parent), FInfo(info), FToolBar(toolbar), FMenu(menu), FGroup(new QActionGroup(this)) {
    // Exactly one button down, or all up when the tree's drive has none.
    FGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    FImages.fill(-1);
    for (int slot = 0; slot < kSlots; ++slot) {
        QAction* item = FMenu->addAction(QString::number(slot + 1));
        item->setObjectName(QStringLiteral("DriveShortCut%1").arg(slot + 1));
        item->setVisible(false);
        item->setEnabled(false);
        // The letter is read from the item's data at trigger time, so one item serves whatever
        // drive the latest Rebuild put in its slot; a cleared slot's null data makes DriveClicked
        // return early.
        connect(item, &QAction::triggered, this,
                [this, item] { DriveClicked(item->data().toChar()); });
        if (shortcutHost)
            shortcutHost->addAction(item);
        FMenuItems[slot] = item;
    }
}

void TDriveBar::SetDriveView(TDriveView* view) {
    // Drops the link to the previous view's model before linking the new one, so only one model's
    // DiskChanged moves the buttons.
    disconnect(FTreeLink);
    FDriveView = view;
    if (view)
        FTreeLink = connect(view->Model(), &TDriveTreeModel::DiskChanged, this,
                            [this](QChar drive) { PressDrive(drive); });
    PressDrive(TreeDrive());
}

QChar TDriveBar::TreeDrive() const {
    // FDriveView is a QPointer, so a destroyed view reads as none and no button stays pressed.
    if (!FDriveView)
        return {};
    const TDriveTreeModel* model = FDriveView->Model();
    return model->Selected() ? model->GetDrive(model->Selected()) : QChar();
}

QAction* TDriveBar::ButtonOf(int slot) {
    // Buttons are added at the toolbar's end on first use; Rebuild fills slots upward from 0, so
    // toolbar order matches slot order.
    if (!FButtons[slot]) {
        QAction* button = FToolBar->addAction(QString());
        button->setObjectName(QStringLiteral("btnDrive%1").arg(slot + 1));
        button->setCheckable(true);
        FGroup->addAction(button);
        connect(button, &QAction::triggered, this,
                [this, button] { DriveClicked(button->data().toChar()); });
        FButtons[slot] = button;
    }
    return FButtons[slot];
}

void TDriveBar::Rebuild() {
    FToolBar->setUpdatesEnabled(false);
    int slot = 0;
    int networkImage = -1;
    // The range runs 'A'..'\\' and so includes '[', which the test below skips; only the network
    // passes beyond 'Z'.
    for (char16_t c = u'A'; c <= u'\\' && slot < kSlots; ++c) {
        const QChar drive(c);
        if ((c > u'Z' && drive != TDriveInfo::NetworkDrive) || !FInfo.IsValid(drive))
            continue;
        int image;
        const bool remoteLetter =
            drive != TDriveInfo::NetworkDrive && FInfo.Data(drive).DriveType == dtRemote;
        // If D: and F: are both remote, D: reads its own icon index and F: reuses it. The network
        // slot itself is not a remote letter and reads its own.
        if (remoteLetter && networkImage >= 0) {
            // Every further network drive looks like the first; its own icon is not read.
            image = networkImage;
        } else {
            image = FInfo.ImageIndex(drive);
            if (remoteLetter)
                networkImage = image;
        }
        FillSlot(slot++, drive, image);
    }
    // FUsed is set before the leftover slots are cleared, so PressDrive looks only at filled
    // slots.
    FUsed = slot;
    for (; slot < kSlots; ++slot)
        ClearSlot(slot);
    FToolBar->setUpdatesEnabled(true);
    PressDrive(TreeDrive());
}

void TDriveBar::FillSlot(int slot, QChar drive, int image) {
    const bool network = drive == TDriveInfo::NetworkDrive;
    const QString caption = network ? QStringLiteral("\\\\") : QString(drive);
    const QString hint =
        network ? FInfo.DisplayName(drive)
                : FInfo.LongPrettyName(drive) + QStringLiteral(" (Umsch+Strg+") + drive + u')';
    QAction* button = ButtonOf(slot);
    button->setText(caption);
    button->setData(drive);
    button->setIcon(platform::IconList::instance().icon(image));
    button->setToolTip(hint);
    button->setStatusTip(hint);
    button->setVisible(true);
    button->setEnabled(true);
    QAction* item = FMenuItems[slot];
    item->setText(caption);
    item->setData(drive);
    // For a letter, its code equals Qt's key code (C is 67, Qt::Key_C), so the shortcut is
    // Shift+Ctrl+C.
    item->setShortcut(network ? QKeySequence()
                              : QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key(drive.unicode())));
    item->setVisible(true);
    item->setEnabled(true);
    FImages[slot] = image;
}

void TDriveBar::ClearSlot(int slot) {
    if (QAction* button = FButtons[slot]) {
        button->setVisible(false);
        button->setEnabled(false);
        // Unchecked as well as hidden, so a button that drops out of the bar does not remain the
        // group's checked action.
        button->setChecked(false);
        button->setData(QVariant());
    }
    QAction* item = FMenuItems[slot];
    item->setVisible(false);
    item->setEnabled(false);
    item->setShortcut(QKeySequence());
    item->setData(QVariant());
    FImages[slot] = -1;
}

void TDriveBar::DriveClicked(QChar drive) {
    drive = drive.toUpper();
    if (drive.isNull() || drive < TDriveInfo::FirstDrive || drive > TDriveInfo::LastDrive)
        return;
    if (FDriveView && FInfo.IsValid(drive))
        FDriveView->Model()->SelectDrive(drive);
    // The group pressed the clicked button; the tree decides which stays down.
    PressDrive(TreeDrive());
}

void TDriveBar::PressDrive(QChar drive) {
    for (int slot = 0; slot < FUsed; ++slot) {
        QAction* button = FButtons[slot];
        if (button && button->data().toChar() == drive) {
            button->setChecked(true);
            return;
        }
    }
    // With no matching button, whichever is down is released; the ExclusiveOptional group allows
    // none down.
    if (QAction* down = FGroup->checkedAction())
        down->setChecked(false);
}
