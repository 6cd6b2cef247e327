/*
 * Sorts lines case-insensitively in the default locale's collation and joins them again with CR
 * LF.
 */
#include "quickview/TextSort.h"

#include "quickview/TTextCodec.h"

#include <QCollator>
#include <QStringList>

#include <algorithm>

QString SortTextLines(const QString& text) {
    QStringList lines = TTextCodec::splitLines(text).text.split(u'\n');
    // A final line end leaves an empty last piece. Dropping it makes "a\nb\n" two lines, while an
    // empty text stays one empty line and becomes "\r\n".
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so lines that compare equal keep their order.
    std::stable_sort(lines.begin(), lines.end(), [&](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    QString sorted;
    for (const QString& line : lines)
        sorted += line + QLatin1StringView("\r\n");
    return sorted;
}
