#pragma once

#include <QObject>
#include <QPointer>

#include <array>

class QAction;
class QActionGroup;
class QMenu;
class QToolBar;
class QWidget;
class TDriveInfo;
class TDriveView;

// The drive bar: up to 27 slots, one per valid drive "A".."Z" and the network "\", each a
// button of the toolbar and a twin item of a menu that carries the shortcut Shift+Ctrl+letter.
// The buttons form one group, so at most one is down: the one of the tree's drive. Clicking a
// button or choosing its item switches the tree to the drive (SelectDrive). The slots are a
// snapshot of the drive table, taken by Rebuild.
class TDriveBar : public QObject {
    Q_OBJECT

public:
    static constexpr int kSlots = 27;

    // info, toolbar and menu must outlive the bar. The 27 menu items are created at once,
    // hidden, and added to shortcutHost (when given) so that their shortcuts work while the
    // menu itself is never shown. Buttons are created on first use.
    TDriveBar(TDriveInfo& info, QToolBar* toolbar, QMenu* menu, QWidget* shortcutHost = nullptr,
              QObject* parent = nullptr);

    // The tree the bar switches and whose drive it shows pressed; may be destroyed first.
    void SetDriveView(TDriveView* view);

    // Gives every valid drive the next slot, in letter order, the network last when its slot
    // is valid. A used slot: caption the letter ("\\" for the network), tag the letter, icon
    // the drive's (every network drive after the first takes the first one's icon, its own is
    // not read), hint LongPrettyName + " (Umsch+Strg+letter)" (the network: its DisplayName),
    // menu shortcut Shift+Ctrl+letter (the network: none). Slots left over are hidden,
    // disabled, lose their shortcut and tag. Then the tree's drive is pressed.
    void Rebuild();

    // Slots in use after the last Rebuild.
    int UsedSlots() const { return FUsed; }
    // The slot's button (nullptr until first used) and its menu item.
    QAction* Button(int slot) const { return FButtons.at(slot); }
    QAction* MenuItem(int slot) const { return FMenuItems.at(slot); }
    // The icon index a slot shows; -1 for an unused slot.
    int SlotImage(int slot) const { return FImages.at(slot); }

    // A click on a drive button or its menu item (btnDriveClick): the upper-cased letter's
    // drive, when valid, is selected in the tree; the pressed button then follows the tree.
    void DriveClicked(QChar drive);
    // Presses the button whose tag is the drive; all up when none is.
    void PressDrive(QChar drive);

private:
    QAction* ButtonOf(int slot);
    void FillSlot(int slot, QChar drive, int image);
    void ClearSlot(int slot);
    QChar TreeDrive() const;

    TDriveInfo& FInfo;
    QToolBar* FToolBar;
    QMenu* FMenu;
    QActionGroup* FGroup;
    QPointer<TDriveView> FDriveView;
    QMetaObject::Connection FTreeLink;
    std::array<QAction*, kSlots> FButtons{};
    std::array<QAction*, kSlots> FMenuItems{};
    std::array<int, kSlots> FImages{};
    int FUsed = 0;
};
