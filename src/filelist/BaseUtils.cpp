/*
 * Builds the texts that file lists and dialogs show for sizes, dates and attribute bits, each from
 * its inputs and a locale alone. FormatSize hands off to the platform formatter, while the list
 * size and attribute texts are put together here. The two date functions work as a pair:
 * ListDateTimeFormat builds a format once, and FormatListDate applies it to each time.
 */
#include "filelist/BaseUtils.h"

#include "platform/FileAttributes.h"
#include "platform/Locale.h"
#include "platform/SizeText.h"

using namespace platform;

namespace {

// Clamps to INT64_MAX because groupDigits takes a signed count, so any larger size prints as that
// maximum.
QString grouped(quint64 value, const QLocale& locale) {
    return groupDigits(qint64(qMin<quint64>(value, quint64(INT64_MAX))), locale);
}

} // namespace

QString FormatSize(quint64 bytes, bool abbreviate, const QLocale& locale) {
    return formatSize(bytes, abbreviate, locale);
}

QString FormatSize(quint64 bytes, bool abbreviate) {
    return FormatSize(bytes, abbreviate, formatLocale());
}

QString FormatListSize(quint64 bytes, bool abbreviated, const QLocale& locale) {
    if (!abbreviated)
        return grouped(bytes, locale);
    // Rounds half up: 1536 bytes is 1 KB with a remainder of 512, which gives "2 KB", while 1535
    // bytes gives "1 KB".
    quint64 kilobytes = bytes / 1024 + (bytes % 1024 >= 512 ? 1 : 0);
    // Sizes from 1 to 511 bytes round to 0 KB, so this raises them to 1 KB; a size of 0 bytes
    // still gives "0 KB".
    if (bytes > 0 && kilobytes == 0)
        kilobytes = 1;
    return grouped(kilobytes, locale) + QStringLiteral(" KB");
}

QString ListDateTimeFormat(TDateTimeDisplay display, const QLocale& locale) {
    const QString shortDate = shortDateFormat(locale);
    const QString date = fourDigitDateFormat(shortDate).value_or(shortDate);
    switch (display) {
    case dtdDateTimeSec:
        return date + QStringLiteral("  ") + longTimeFormat(locale);
    case dtdDateTime:
        return date + QStringLiteral("  ") + shortTimeFormat(locale);
    case dtdDate:
        break;
    }
    return date;
}

QString FormatListDate(FileTime time, const QString& format, const QLocale& locale) {
    if (time == 0)
        return {};
    return locale.toString(dateTimeFromFileTime(time).toLocalTime(), format);
}

QString FormatAttributes(quint32 attributes, const QString& placeholder, bool upperCase) {
    static constexpr struct {
        quint32 bit;
        char letter;
    } kLetters[] = {{FileAttributeEncrypted, 'e'}, {FileAttributeCompressed, 'c'},
                    {FileAttributeArchive, 'a'},   {FileAttributeSystem, 's'},
                    {FileAttributeHidden, 'h'},    {FileAttributeReadOnly, 'r'}};
    QString result;
    // Fixed letter order e, c, a, s, h, r: with placeholder "-" and the archive and hidden bits
    // set, this gives "--a-h-", or "--A-H-" in upper case.
    for (const auto& entry : kLetters) {
        if (attributes & entry.bit)
            result += QLatin1Char(upperCase ? char(entry.letter - 'a' + 'A') : entry.letter);
        else
            result += placeholder;
    }
    return result;
}
