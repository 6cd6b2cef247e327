#pragma once

#include "shell/settings/TOptions.h"

#include <QIcon>
#include <QObject>

#include <array>

class QAction;
class QToolBar;
class QToolButton;

// The function keys of both sets: set 0 Shift, set 1 Ctrl, entries 1 to 12 at index 0 to 11.
using TFKeyTable = std::array<std::array<TFKeyEntry, 12>, 2>;
using TFKeyIcons = std::array<std::array<QIcon, 12>, 2>;

// An entry is defined when it has a caption or an icon, and a program or parameters.
bool FKeyDefined(const TFKeyEntry& entry);
// Button n's caption: "F" + n without a caption; else the caption without "&" when the bar
// shows program icons, or "F" + n + " " + that caption when it does not.
QString FKeyButtonCaption(const TFKeyEntry& entry, int n, bool useProgIcons);
// Button n's hint: program + " " + parameters + "  (Umsch+Fn)" or "  (Strg+Fn)".
QString FKeyButtonHint(const TFKeyEntry& entry, int set, int n);

// The function-key bar "Programme" (ToolBarFKeys): the label FkeyLabel that names the shown
// set and the buttons btnF1 ... btnF12 of that set. It shows what it is given and reports
// clicks; which set is shown and what a click runs, TFKeyCommands decides.
class TFKeyBar : public QObject {
    Q_OBJECT

public:
    // Fills toolbar, which must outlive the bar object.
    TFKeyBar(QToolBar* toolbar, QObject* parent = nullptr);

    // Labels the bar for set: the label's text, each button's caption, icon, hint and
    // state; a button is enabled when its entry of set is defined and shown when the entry
    // is defined in either set, so the buttons keep their places. Widths follow
    // LayoutButtons.
    void Show(const TFKeyTable& entries, const TFKeyIcons& icons, int set, bool useProgIcons);
    // Every button as wide as the wider of its two captions, plus room for the icon (with
    // program icons) or for the key's number, at least 40 pixels.
    void LayoutButtons();

    QToolBar* ToolBar() const { return FToolBar; }

signals:
    // The label was clicked: the other set is to be shown.
    void LabelClicked();
    // Button n (1 to 12) was clicked.
    void ButtonClicked(int n);

private:
    QToolBar* FToolBar;
    QToolButton* FLabel = nullptr;
    std::array<QToolButton*, 12> FButtons{};
    std::array<QAction*, 12> FButtonActions{};
    TFKeyTable FEntries;
    bool FUseProgIcons = true;
};
