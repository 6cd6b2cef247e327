/*
 * Builds and relabels the function-key toolbar. The constructor adds a set label and twelve
 * buttons once; their clicks come out as LabelClicked and ButtonClicked(n). Show copies the
 * two-set entry table and writes each button's caption, icon, hint and state for the chosen set,
 * then calls LayoutButtons. LayoutButtons sizes each button from the captions of both sets held in
 * FEntries, so a button keeps its width when the shown set toggles.
 */
#include "shell/TFKeyBar.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

namespace {

// Drops every '&' so a mnemonic marker neither shows nor counts in a width: "&Editor" becomes
// "Editor".
QString WithoutAmpersands(QString text) {
    return text.remove(u'&');
}

} // namespace

// Both halves are needed: a caption alone has nothing to run, and a program alone has nothing to
// show on the bar.
bool FKeyDefined(const TFKeyEntry& entry) {
    return (!entry.Caption.isEmpty() || entry.IconIndex >= 0) &&
           (!entry.Program.isEmpty() || !entry.Params.isEmpty());
}

// Example for n = 3 and caption "&Edit": "Edit" with program icons, "F3 Edit" without; an empty
// caption gives "F3" either way.
QString FKeyButtonCaption(const TFKeyEntry& entry, int n, bool useProgIcons) {
    if (entry.Caption.isEmpty())
        return QStringLiteral("F%1").arg(n);
    if (useProgIcons)
        return WithoutAmpersands(entry.Caption);
    return QStringLiteral("F%1 %2").arg(n).arg(WithoutAmpersands(entry.Caption));
}

// Set 0 gives the Shift text and any other set the Ctrl text; program "ed", parameters "x.txt",
// set 1 and n 5 give "ed x.txt  (Strg+F5)".
QString FKeyButtonHint(const TFKeyEntry& entry, int set, int n) {
    const QString key = set == 0 ? QStringLiteral("  (Umsch+F%1)") : QStringLiteral("  (Strg+F%1)");
    return entry.Program + u' ' + entry.Params + key.arg(n);
}

// The naming loop runs before the label and the F buttons are added, so it reaches only tool
// buttons the toolbar already holds.
TFKeyBar::TFKeyBar(QToolBar* toolbar, QObject* parent) : QObject(parent), FToolBar(toolbar) {
    // The button that shows the keys a short toolbar has no room for.
    for (QToolButton* more : toolbar->findChildren<QToolButton*>())
        more->setAccessibleName(QStringLiteral("Weitere Programme"));
    FLabel = new QToolButton(toolbar);
    FLabel->setObjectName(QStringLiteral("FkeyLabel"));
    FLabel->setAutoRaise(true);
    FLabel->setText(QStringLiteral("Umsch"));
    FLabel->setToolTip(QStringLiteral("Anklicken zeigt die nächste Tastenbelegung an."));
    FLabel->setAccessibleName(QStringLiteral("Tastenbelegung"));
    FLabel->setAccessibleDescription(FLabel->toolTip());
    toolbar->addWidget(FLabel);
    connect(FLabel, &QToolButton::clicked, this, &TFKeyBar::LabelClicked);
    for (int n = 1; n <= 12; ++n) {
        auto* button = new QToolButton(toolbar);
        button->setObjectName(QStringLiteral("btnF%1").arg(n));
        button->setProperty("tag", n);
        button->setAccessibleName(QStringLiteral("Programmtaste F%1").arg(n));
        button->setText(QStringLiteral("F%1").arg(n));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        FButtons[size_t(n - 1)] = button;
        // The action that addWidget returns is kept because Show enables and hides each button
        // through it; in a toolbar a widget's visibility is governed by its action.
        FButtonActions[size_t(n - 1)] = toolbar->addWidget(button);
        // n is captured by value, so each button reports its own number from 1 to 12.
        connect(button, &QToolButton::clicked, this, [this, n] { emit ButtonClicked(n); });
    }
    // Docked elsewhere, the buttons take their widths anew.
    connect(toolbar, &QToolBar::orientationChanged, this, &TFKeyBar::LayoutButtons);
    connect(toolbar, &QToolBar::topLevelChanged, this, &TFKeyBar::LayoutButtons);
}

void TFKeyBar::Show(const TFKeyTable& entries, const TFKeyIcons& icons, int set,
                    bool useProgIcons) {
    FEntries = entries;
    FUseProgIcons = useProgIcons;
    FLabel->setText(set == 0 ? QStringLiteral("Umsch") : QStringLiteral("Strg      "));
    for (int i = 0; i < 12; ++i) {
        const TFKeyEntry& entry = entries[size_t(set)][size_t(i)];
        QToolButton* button = FButtons[size_t(i)];
        // The icon table is read only when IconIndex marks an icon; otherwise the button gets a
        // null icon and shows text only.
        const QIcon icon = entry.IconIndex >= 0 ? icons[size_t(set)][size_t(i)] : QIcon();
        button->setText(FKeyButtonCaption(entry, i + 1, useProgIcons));
        button->setIcon(icon);
        button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly
                                                 : Qt::ToolButtonTextBesideIcon);
        button->setToolTip(FKeyButtonHint(entry, set, i + 1));
        button->setAccessibleDescription(button->toolTip());
        // Through the toolbar's action: a change of the action sets its widget's state anew.
        FButtonActions[size_t(i)]->setEnabled(FKeyDefined(entry));
        // Visibility looks at both sets, so a key defined in one set only stays in place,
        // disabled, while the other set is shown.
        FButtonActions[size_t(i)]->setVisible(FKeyDefined(entries[0][size_t(i)]) ||
                                              FKeyDefined(entries[1][size_t(i)]));
    }
    LayoutButtons();
}

// Example: key 7 with captions "Edit" (30 px) and an empty one and no program icons gives 30 + the
// width of "7   " + 10, raised to 40 when smaller.
void TFKeyBar::LayoutButtons() {
    for (int i = 0; i < 12; ++i) {
        QToolButton* button = FButtons[size_t(i)];
        const QFontMetrics metrics = button->fontMetrics();
        int width = 0;
        for (const auto& set : FEntries) {
            const QString caption = WithoutAmpersands(set[size_t(i)].Caption);
            width = qMax(width, metrics.horizontalAdvance(caption));
        }
        // With program icons the caption carries no "Fn" prefix, so the extra room is the icon
        // width plus 22 pixels instead of the key's number.
        if (FUseProgIcons)
            width += FToolBar->iconSize().width() + 22;
        else
            width += metrics.horizontalAdvance(QString::number(i + 1) + QStringLiteral("   ")) + 10;
        button->setFixedWidth(qMax(width, 40));
    }
}
