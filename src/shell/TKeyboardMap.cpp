#include "shell/TKeyboardMap.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// The line edit of a focused text field: a line edit itself or an editable combo box's.
QLineEdit* LineEditOf(QWidget* focused) {
    if (auto* edit = qobject_cast<QLineEdit*>(focused))
        return edit;
    if (auto* box = qobject_cast<QComboBox*>(focused))
        return box->lineEdit();
    return nullptr;
}

// Undoes the last change of a focused text field; false when it has none to undo.
bool UndoText(QWidget* focused) {
    if (QLineEdit* edit = LineEditOf(focused)) {
        if (edit->isReadOnly() || !edit->isUndoAvailable())
            return false;
        edit->undo();
        return true;
    }
    if (auto* text = qobject_cast<QPlainTextEdit*>(focused)) {
        if (text->isReadOnly() || !text->document()->isUndoAvailable())
            return false;
        text->undo();
        return true;
    }
    if (auto* text = qobject_cast<QTextEdit*>(focused)) {
        if (text->isReadOnly() || !text->document()->isUndoAvailable())
            return false;
        text->undo();
        return true;
    }
    return false;
}

int FunctionKeyNumber(int key) {
    return key >= Qt::Key_F1 && key <= Qt::Key_F12 ? key - Qt::Key_F1 + 1 : 0;
}

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

TKeyboardMap::TKeyboardMap(QWidget* window, THooks hooks, QObject* parent)
    : QObject(parent), FWindow(window), FHooks(std::move(hooks)) {}

bool TKeyboardMap::Undo(QWidget* focused) {
    if (UndoText(focused))
        return true;
    return FHooks.FileUndo && FHooks.FileUndo();
}

void TKeyboardMap::ShowSet(int set) {
    if (FHooks.ShowFKeySet)
        FHooks.ShowFKeySet(set);
}

bool TKeyboardMap::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != FWindow)
        return false;
    // A key event travels from the focused widget up to the window when nobody takes it;
    // the map looks at it once, where it starts.
    QWidget* focused = QApplication::focusWidget();
    if (widget != (focused ? focused : FWindow))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // Taking the override keeps the window's action of the same key from firing; the
        // key then arrives here as a key press.
        if (FHooks.FocusedKey && FHooks.FocusedKey(focused, key, true)) {
            key->accept();
            return true;
        }
        return false;
    }
    if (type == QEvent::KeyRelease) {
        // Which set the bar shows follows the Ctrl key as it is after the release.
        if (!key->isAutoRepeat())
            ShowSet(key->key() == Qt::Key_Control || !(key->modifiers() & Qt::ControlModifier) ? 0
                                                                                               : 1);
        return false;
    }
    return KeyPressed(focused, key);
}

bool TKeyboardMap::KeyPressed(QWidget* focused, QKeyEvent* key) {
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int code = key->key();
    const int number = FunctionKeyNumber(code);
    if (FHooks.FocusedKey && FHooks.FocusedKey(focused, key, false))
        return true;
    if (modifiers == Qt::NoModifier) {
        ShowSet(0);
        if (code == Qt::Key_F4)
            return FHooks.OpenDropDown && FHooks.OpenDropDown(focused);
        return false;
    }
    if (modifiers == Qt::ShiftModifier) {
        if (number && FHooks.RunFKey && FHooks.RunFKey(0, number))
            return true;
        if (code == Qt::Key_F10)
            return FHooks.ShowContextMenu && FHooks.ShowContextMenu(focused);
        return false;
    }
    if (modifiers == Qt::AltModifier) {
        if (code == Qt::Key_Backspace) {
            if (!Undo(focused))
                QApplication::beep();
            return true;
        }
        return false;
    }
    if (modifiers == Qt::ControlModifier) {
        ShowSet(1);
        if (number)
            return FHooks.RunFKey && FHooks.RunFKey(1, number);
        if (code == Qt::Key_Tab)
            return FHooks.FocusCommandLine && FHooks.FocusCommandLine();
        if (IsEnter(code))
            return FHooks.InsertIntoCommandLine && FHooks.InsertIntoCommandLine(false);
        return false;
    }
    if (modifiers == (Qt::ShiftModifier | Qt::ControlModifier) && IsEnter(code))
        return FHooks.InsertIntoCommandLine && FHooks.InsertIntoCommandLine(true);
    return false;
}
