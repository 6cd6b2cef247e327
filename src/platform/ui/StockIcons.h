#pragma once

#include "platform/StockIconIndex.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QStringList>

namespace platform {

// The process-wide icon list: the stock icons at their fixed indices (StockIconIndex.h),
// then every icon added later. Stock icons come from the freedesktop icon theme and fall
// back to built-in drawings, so every stock index has an icon even without a theme.
// Used from the user-interface thread only; needs a QGuiApplication.
class IconList {
public:
    // The list, filled with the stock icons on first use.
    static IconList& instance();

    // The icon at index; a null icon for an index outside the list.
    QIcon icon(int index) const;
    // Appends an icon and returns its index (StockIconCount or more); never reuses one.
    int add(const QIcon& icon);
    int count() const { return int(FIcons.size()); }
    // The index of the first of the theme's icons of these names, added once per name; -1
    // when the theme has none of them.
    int themeIconIndex(const QStringList& names);

private:
    IconList();
    QList<QIcon> FIcons;
    QHash<QString, int> FThemeIndexes;
};

// The built-in drawing of a stock icon at size x size pixels (16 and 32 are drawn for the
// fallback icons); a null pixmap for an index that is not a stock index.
QPixmap drawStockIcon(int index, int size);

// The icon as a cut item shows it: half transparent, at 16 and 32 pixels. Made once per icon.
QIcon ghostedIcon(const QIcon& icon);

} // namespace platform
