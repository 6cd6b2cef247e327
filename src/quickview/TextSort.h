#pragma once

#include <QString>

// Sorts the lines of text in the locale's order, ignoring case, and joins them with CR LF
// after every line, the last one included. Lines end at CR LF, LF or a lone CR; a line end
// at the very end of text ends the last line and starts no empty one.
QString SortTextLines(const QString& text);
