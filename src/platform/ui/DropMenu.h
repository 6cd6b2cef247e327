#pragma once

#include <QLocale>
#include <QPoint>
#include <QString>
#include <Qt>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace platform {

// The menu a drop made with the right mouse button shows: move here, copy here, make
// shortcuts here, and cancel, in the user's language.

struct DropMenuTexts {
    QString Move;
    QString Copy;
    QString Link;
    QString Cancel;
};

// The texts for a primary language: German, Spanish, French, Italian, Polish and
// Portuguese have their own; every other language gets the English ones.
DropMenuTexts dropMenuTexts(QLocale::Language language);

// Shows the filled menu at globalPos and returns the chosen action, or nullptr when the menu
// was closed without a choice. Tests put their own in place with setDropMenuHook.
using DropMenuHook = std::function<QAction*(QMenu& menu, const QPoint& globalPos)>;
// Replaces how the menu is shown; an empty hook restores QMenu::exec.
void setDropMenuHook(DropMenuHook hook);

// Asks with the menu which effect a drop is to have. possible: the effects both the source
// offers and the target can carry out; only their items appear (move, copy, link, then a
// separator and cancel), the proposed one as the default item. Qt::IgnoreAction when nothing
// is possible, or the user cancels or closes the menu. The language is userLanguage().
Qt::DropAction chooseDropEffect(Qt::DropActions possible, Qt::DropAction proposed,
                                const QPoint& globalPos, QWidget* parent = nullptr);

} // namespace platform
