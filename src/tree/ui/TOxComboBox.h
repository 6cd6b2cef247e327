#pragma once

#include <QComboBox>

// The program's combo box, base of the history combos and the drive combo. Beyond
// QComboBox it sizes its drop-down list by its own rule, completes typed text from its
// items, opens the list on arrow up and down, and tells when the list closed whether an
// item was chosen (CloseUp).
class TOxCustomComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TOxCustomComboBox(QWidget* parent = nullptr);

    // Width of the drop-down list; 0 or less [0] means as wide as the widest item.
    int DropDownFixedWidth() const { return FDropDownFixedWidth; }
    void SetDropDownFixedWidth(int value) { FDropDownFixedWidth = value; }
    // Visible rows of the drop-down list [10].
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int value) { setMaxVisibleItems(value); }
    // The width the list gets when it opens: DropDownFixedWidth when set, otherwise the
    // widest item text in the control's font plus 8 pixels, plus the width of a vertical
    // scroll bar when there are more items than DropDownCount, plus ItemIconWidth. The list
    // is never narrower than the control itself.
    int DropDownWidth() const;
    // Whether the drop-down list is open.
    bool ListOpen() const { return FListOpen; }

    void showPopup() override;
    void hidePopup() override;

signals:
    // The drop-down list closed; selectionOk when an item was chosen (Enter or a click on
    // an item), false when it was dismissed (Esc, a click elsewhere).
    void CloseUp(bool selectionOk);

protected:
    // Completion while typing in the edit field (editable combos only) [true]: the first
    // item that begins with the typed text, in any letter case, is selected and its rest
    // stands selected after the typed characters, so that typing on replaces it. Not while
    // the list is open, and not after Backspace, Delete or Enter.
    bool AutoComplete() const { return FAutoComplete; }
    void SetAutoComplete(bool value) { FAutoComplete = value; }

    // The text an item shows, as the drop-down width measures it.
    virtual QString ItemDisplayText(int index) const { return itemText(index); }
    // Room an item needs beside its text (an icon) [0].
    virtual int ItemIconWidth() const { return 0; }

    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EditTextChanged(const QString& text);
    void Complete(const QString& typed);

    int FDropDownFixedWidth = 0;
    bool FAutoComplete = true;
    bool FListOpen = false;
    bool FSelectionOk = false;
    // The key of the key press being handled, 0 outside one: only typed text completes.
    int FTypingKey = 0;
    int FLastKey = 0;
    bool FCompleting = false;
};

// The combo box with AutoComplete published (the history combos).
class TOxComboBox : public TOxCustomComboBox {
    Q_OBJECT

public:
    explicit TOxComboBox(QWidget* parent = nullptr) : TOxCustomComboBox(parent) {}

    using TOxCustomComboBox::AutoComplete;
    using TOxCustomComboBox::SetAutoComplete;
};
