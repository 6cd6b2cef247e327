#pragma once

#include "platform/FileTime.h"

#include <QLocale>
#include <QString>

// Size, attribute and date texts shared by the file lists, the status bar and dialogs.
// Pure functions; the locale decides the thousands separator and the date formats.

// A byte count as the status bar and dialogs show it. Abbreviated: from 8 GiB on in " GB"
// (units of 2^30), above 16777215 bytes in " MB" (2^20), above 16383 bytes in " KB" (2^10),
// else in " Bytes"; the division rounds to the nearest integer, exact halves down. Not
// abbreviated: the exact count. Thousands separators every three digits either way.
QString FormatSize(quint64 bytes, bool abbreviate, const QLocale& locale);
QString FormatSize(quint64 bytes, bool abbreviate);

// A byte count as a file list's size column shows it. Abbreviated: kilobytes (size / 1024,
// one more when the remainder is 512 or more; 1 for any size from 1 to 1023) followed by
// " KB"; otherwise the exact count. Thousands separators either way.
QString FormatListSize(quint64 bytes, bool abbreviated, const QLocale& locale);

// How a list shows the last write time.
enum TDateTimeDisplay { dtdDateTimeSec, dtdDateTime, dtdDate };

// The list's date-and-time format for a locale: the short date format made four-digit
// (kept as it is when the four-digit rule does not apply), then two blanks and the long
// time format (dtdDateTimeSec) or the short one (dtdDateTime), or the date alone (dtdDate).
QString ListDateTimeFormat(TDateTimeDisplay display, const QLocale& locale);

// A file time in local time with a list's format; empty for time 0.
QString FormatListDate(platform::FileTime time, const QString& format, const QLocale& locale);

// The attribute letters of a list cell. With a placeholder: a fixed field "e", "c", "a",
// "s", "h", "r", each letter or the placeholder. Without one: only the letters of the set
// attributes, in that order. upperCase gives capitals (the fndCap name display).
QString FormatAttributes(quint32 attributes, const QString& placeholder, bool upperCase);
