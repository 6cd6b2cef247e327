#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

// The keys the main window looks at before the focused control does: the function-key sets
// (Shift+F1 ... F12, Ctrl+F1 ... F12, and which set the bar shows while Ctrl is held), the
// command line's keys (Ctrl+Tab, Ctrl+Enter, Shift+Ctrl+Enter), F4 for the drop-down of the
// focused control's box, Shift+F10 for a context menu and Alt+Backspace for undo. The
// commands with a shortcut of their own (F2, Ctrl+K, ...) are actions in the registry; this
// map handles only what no single action can, because it depends on the focus or may pass
// the key on.
//
// Installed as an application event filter, it sees key events of widgets inside its window
// only (dialogs have keys of their own), each event once, at the focused widget.
class TKeyboardMap : public QObject {
    Q_OBJECT

public:
    // What the keys do; a hook that is not set lets its key pass on.
    struct THooks {
        // The bar shows set 0 ("Umsch") or set 1 ("Strg").
        std::function<void(int set)> ShowFKeySet;
        // Runs entry number (1 ... 12) of a set; false when the entry is not defined, so the
        // key goes on to the focused control (an undefined Shift+F5 is still F5 there).
        std::function<bool(int set, int number)> RunFKey;
        // Ctrl+Tab; false when the command line is not shown.
        std::function<bool()> FocusCommandLine;
        // Ctrl+Enter (the name) and Shift+Ctrl+Enter (the full path) of the active window's
        // selected item into the command line; false when there is nothing to insert.
        std::function<bool(bool fullPath)> InsertIntoCommandLine;
        // F4: opens the box that belongs to the focused control (a file window's history,
        // the tree's drive box); false when there is none.
        std::function<bool(QWidget* focused)> OpenDropDown;
        // Shift+F10 where the focused control has no key for its menu itself (the tree).
        std::function<bool(QWidget* focused)> ShowContextMenu;
        // The undo of the last file operation when it is available; false when it is not.
        std::function<bool()> FileUndo;
        // A key that the focused control's own command takes instead of the window's command
        // with the same key (the viewers' clipboard, delete and search keys). With claim set
        // it only answers whether it takes the key; otherwise it runs the command and answers
        // whether the key was used.
        std::function<bool(QWidget* focused, const QKeyEvent* key, bool claim)> FocusedKey;
    };

    TKeyboardMap(QWidget* window, THooks hooks, QObject* parent = nullptr);

    // Alt+Backspace: the focused text field's undo when it has one to undo, otherwise the
    // file undo. False when neither was there.
    bool Undo(QWidget* focused);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool KeyPressed(QWidget* focused, QKeyEvent* key);
    void ShowSet(int set);

    QWidget* FWindow;
    THooks FHooks;
};
