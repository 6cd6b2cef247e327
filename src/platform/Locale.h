#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace platform {

// The language of the list texts (type names and the like).
enum class ListLanguage { German, French, English };

// The list language from the system language: the first of LANGUAGE (its first entry),
// LC_ALL, LC_MESSAGES and LANG that is set; German for "de...", French for "fr...",
// English for everything else, "C" and an empty environment included. Read anew on
// every call.
ListLanguage listLanguage();

// The primary language of the user's messages, from the same variables as listLanguage:
// QLocale::C when none of them names a language.
QLocale::Language userLanguage();

// The locale whose number, date and time formats the program shows: the one named by
// LC_ALL, else LC_TIME, else LANG. German (Germany) when that is C, POSIX or unset,
// since those carry no formats a person would choose. Read anew on every call.
QLocale formatLocale();

// value in ASCII digits with the locale's thousands separator every three digits from
// the right ("1.234.567" in German), whatever grouping the locale itself would use.
QString groupDigits(qint64 value, const QLocale& locale = formatLocale());

// Qt date and time format strings of the locale. For the C locale these are the German
// ones: "dd.MM.yyyy", "dddd, d. MMMM yyyy", "HH:mm" and "HH:mm:ss".
QString shortDateFormat(const QLocale& locale = formatLocale());
QString longDateFormat(const QLocale& locale = formatLocale());
QString shortTimeFormat(const QLocale& locale = formatLocale());
// The locale's long time format without the time zone ("HH:mm:ss t" gives "HH:mm:ss").
QString longTimeFormat(const QLocale& locale = formatLocale());

// A format without its time-zone fields: every unquoted run of 't' goes, with the
// blanks around it, so that no double or trailing blank is left.
QString withoutTimeZone(const QString& format);

// A short date format made four-digit for the file lists: kept when it already holds
// "yyyy"; one more "yy" appended when it ends with "yy" or put in front when it starts
// with "yy" (all compared without case). Nothing when none of these applies.
std::optional<QString> fourDigitDateFormat(const QString& shortFormat);

} // namespace platform
