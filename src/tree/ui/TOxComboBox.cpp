/*
 * Implements the program's combo box. The constructor forces a list popup and installs the combo
 * as event filter on the popup view and its viewport, so that Enter and clicks in the open list
 * can be recorded as a choice in FSelectionOk. showPopup and hidePopup bracket each opening with
 * FListOpen, and hidePopup reports CloseUp once per opening. keyPressEvent records the key in
 * FLastKey, and in FTypingKey only while the base handler runs. The editTextChanged that follows
 * reaches EditTextChanged, which completes only typed text, through Complete, guarded by
 * FCompleting against its own setText.
 */
#include "tree/ui/TOxComboBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>

TOxCustomComboBox::TOxCustomComboBox(QWidget* parent) : QComboBox(parent) {
    // A list, never a menu-like popup over the control, so that DropDownCount and the
    // list width hold in every style.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    // Installed after the popup's own filter, so it sees Enter and clicks first.
    view()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);
    connect(this, &QComboBox::editTextChanged, this, &TOxCustomComboBox::EditTextChanged);
}

// Example: items 100 and 140 pixels wide, 12 items with DropDownCount 10, a 17-pixel scroll bar
// extent and no icon give 140 + 8 + 0 + 17 = 165, raised to the control's width when that is
// larger.
int TOxCustomComboBox::DropDownWidth() const {
    int width = FDropDownFixedWidth;
    if (width <= 0) {
        const QFontMetrics metrics = fontMetrics();
        int widest = 0;
        for (int i = 0; i < count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(ItemDisplayText(i)));
        width = widest + 8 + ItemIconWidth();
        if (count() > DropDownCount())
            width += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view());
    }
    return std::max(width, this->width());
}

void TOxCustomComboBox::showPopup() {
    // Reset before each opening: only an Enter or a click on an item during this opening sets it
    // true again.
    FSelectionOk = false;
    FListOpen = true;
    const int width = DropDownWidth();
    // Set before the base call so the popup frame can take this width as it is laid out.
    view()->setMinimumWidth(width);
    QComboBox::showPopup();
    // The popup frame takes the view's minimum width in most styles; make sure of it.
    QWidget* popup = view()->window();
    // Only when the view sits in a popup window of its own and that window came out narrower; the
    // popup is only ever widened here, never narrowed.
    if (popup != window() && popup->width() < width)
        popup->resize(width, popup->height());
}

void TOxCustomComboBox::hidePopup() {
    QComboBox::hidePopup();
    // hidePopup can run while no list is open; the flag makes CloseUp fire once per opening.
    if (!FListOpen)
        return;
    FListOpen = false;
    emit CloseUp(FSelectionOk);
}

void TOxCustomComboBox::keyPressEvent(QKeyEvent* event) {
    // Qt's own inline completion would compete with ours.
    if (lineEdit() && lineEdit()->completer())
        setCompleter(nullptr);
    FLastKey = event->key();
    const bool arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    // Alt with Up or Down is left to the base class; plain arrows open the list instead of
    // stepping through the items.
    if (arrow && !(event->modifiers() & Qt::AltModifier) && !FListOpen) {
        showPopup();
        event->accept();
        return;
    }
    // Non-zero only while the base handler runs, so an editTextChanged caused by this key press
    // can be told from text set by code; the rollback restores the old value afterwards.
    QScopedValueRollback typing(FTypingKey, event->key());
    QComboBox::keyPressEvent(event);
}

bool TOxCustomComboBox::eventFilter(QObject* watched, QEvent* event) {
    // The popup takes Enter already as a shortcut override.
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (FListOpen && key) {
        const int code = static_cast<QKeyEvent*>(event)->key();
        // A confirming key counts as a choice only when the list has a current item.
        if (code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Select)
            FSelectionOk = view()->currentIndex().isValid();
    } else if (FListOpen && event->type() == QEvent::MouseButtonRelease &&
               watched == view()->viewport()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A release over empty space below the items finds no index and stays a dismissal.
        FSelectionOk = view()->indexAt(mouse->position().toPoint()).isValid();
    }
    // The filter only records and never consumes an event: the base filter still handles each one.
    return QComboBox::eventFilter(watched, event);
}

void TOxCustomComboBox::EditTextChanged(const QString& text) {
    // FCompleting stops the recursion from Complete's own setText; FTypingKey 0 means the text was
    // set by code, not typed.
    if (FCompleting || !FAutoComplete || FListOpen || !FTypingKey || !lineEdit())
        return;
    // Completing after a deletion would put back the characters just removed.
    if (FLastKey == Qt::Key_Backspace || FLastKey == Qt::Key_Delete || FLastKey == Qt::Key_Return ||
        FLastKey == Qt::Key_Enter)
        return;
    Complete(text);
}

void TOxCustomComboBox::Complete(const QString& typed) {
    if (typed.isEmpty())
        return;
    // MatchStartsWith without MatchCaseSensitive ignores letter case, so typing "win" finds
    // "Windows".
    const int index = findText(typed, Qt::MatchStartsWith);
    if (index < 0)
        return;
    QScopedValueRollback guard(FCompleting, true);
    const QString full = itemText(index);
    setCurrentIndex(index);
    lineEdit()->setText(full);
    // Example: typed "win", item "Windows": the text becomes "Windows" with the 4 characters from
    // position 3 selected, so the next keystroke replaces "dows".
    lineEdit()->setSelection(int(typed.size()), int(full.size() - typed.size()));
}
