// The main window's keyboard map: what the keys the window looks at first do here.
#include "shell/TActionRegistry.h"
#include "shell/TDosCommands.h"
#include "shell/TFKeyCommands.h"
#include "shell/TFileWindowBar.h"
#include "shell/TKeyboardMap.h"
#include "shell/TNVWMain.h"
#include "shell/TTextCommands.h"

#include "filelist/TDirView.h"
#include "filelist/ui/TOxListView.h"
#include "quickview/ui/TTextFileView.h"
#include "tree/ui/TDriveView.h"
#include "tree/ui/TOxDriveComboBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>

void TNVWMain::CreateKeyboardMap() {
    TKeyboardMap::THooks hooks;
    hooks.ShowFKeySet = [this](int set) { FFKeyCommands->SetShownSet(set); };
    hooks.RunFKey = [this](int set, int number) { return FFKeyCommands->RunEntry(set, number); };
    // Not from the text viewer: Ctrl+Tab stays its own key there.
    hooks.FocusCommandLine = [this] {
        QWidget* focused = QApplication::focusWidget();
        if (focused && (focused == FTextView || FTextView->isAncestorOf(focused)))
            return false;
        return FDosCommands->FocusCmdBox();
    };
    hooks.InsertIntoCommandLine = [this](bool fullPath) {
        return fullPath ? FDosCommands->InsertFullPathAtCaret() : FDosCommands->InsertNameAtCaret();
    };
    hooks.OpenDropDown = [this](QWidget* focused) { return OpenDropDownOf(focused); };
    hooks.ShowContextMenu = [this](QWidget* focused) {
        if (focused != TreeView1)
            return false;
        // The tree's menu opens at its selected node, as the menu key would open it.
        const QRect node = TreeView1->visualRect(TreeView1->currentIndex());
        const QPoint at = node.isValid() ? node.center() : QPoint(0, 0);
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at,
                               TreeView1->viewport()->mapToGlobal(at));
        QApplication::sendEvent(TreeView1->viewport(), &menu);
        return true;
    };
    hooks.FileUndo = [this] {
        QAction* undo = FActions->Action(QStringLiteral("FileUndo"));
        UpdateActions();
        if (!undo || !undo->isEnabled())
            return false;
        undo->trigger();
        return true;
    };
    hooks.FocusedKey = [this](QWidget* focused, const QKeyEvent* key, bool claim) {
        return FTextCommands->HandleViewerKey(focused, key, claim);
    };
    FKeyboardMap = new TKeyboardMap(this, std::move(hooks), this);
    qApp->installEventFilter(FKeyboardMap);
}

// F4 opens the box of the focused control: a file window's history box, the tree's drive box.
bool TNVWMain::OpenDropDownOf(QWidget* focused) {
    QComboBox* box = focused == TreeView1 ? DriveBox : nullptr;
    for (TDirView* list : {LV1, LV2}) {
        if (focused == ViewOf(list) || focused == ViewOf(list)->ItemView())
            box = BarOf(list)->Box();
    }
    if (!box || !box->isVisible())
        return false;
    box->setFocus(Qt::ShortcutFocusReason);
    box->showPopup();
    return true;
}
