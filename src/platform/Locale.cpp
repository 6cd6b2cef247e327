/*
 * Works out the program's message language, list language and formatting locale from the POSIX
 * locale variables, and turns a locale into number, date and time formats. Each call reads the
 * environment again; only the German locale is kept between calls. Wherever a locale comes out as
 * C, the German (Germany) locale or its patterns take its place, so formatLocale and the format
 * functions agree. withoutTimeZone and fourDigitDateFormat work on Qt format strings alone.
 */
#include "platform/Locale.h"

namespace platform {

namespace {

// The first of the variables that is set and not empty.
QByteArray firstSetVariable(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            return value;
    }
    // Empty when every name is unset or empty; callers treat that as a neutral locale.
    return {};
}

// "de_DE.UTF-8@euro" -> "de_DE"
QByteArray withoutCodesetAndModifier(QByteArray name) {
    const qsizetype cut = name.indexOf('.');
    if (cut >= 0)
        name.truncate(cut);
    const qsizetype at = name.indexOf('@');
    if (at >= 0)
        name.truncate(at);
    return name;
}

bool isNeutralLocaleName(const QByteArray& name) {
    return name.isEmpty() || name == "C" || name == "POSIX";
}

const QLocale& germanLocale() {
    static const QLocale german(QLocale::German, QLocale::Germany);
    return german;
}

bool isCLocale(const QLocale& locale) {
    return locale.language() == QLocale::C;
}

} // namespace

ListLanguage listLanguage() {
    // Splitting an unset or empty LANGUAGE yields one empty entry, so constFirst always has an
    // element and the fallback variables are then read.
    QByteArray name = qgetenv("LANGUAGE").split(':').constFirst();
    if (name.isEmpty())
        name = firstSetVariable({"LC_ALL", "LC_MESSAGES", "LANG"});
    // A plain prefix test on the raw name: "fr_CA.UTF-8" gives French, while "C" or "es_ES" give
    // English.
    if (name.startsWith("de"))
        return ListLanguage::German;
    if (name.startsWith("fr"))
        return ListLanguage::French;
    return ListLanguage::English;
}

QLocale::Language userLanguage() {
    QByteArray name = qgetenv("LANGUAGE").split(':').constFirst();
    if (name.isEmpty())
        name = firstSetVariable({"LC_ALL", "LC_MESSAGES", "LANG"});
    name = withoutCodesetAndModifier(name);
    if (isNeutralLocaleName(name))
        return QLocale::C;
    return QLocale(QString::fromLatin1(name)).language();
}

QLocale formatLocale() {
    const QByteArray name =
        withoutCodesetAndModifier(firstSetVariable({"LC_ALL", "LC_TIME", "LANG"}));
    if (isNeutralLocaleName(name))
        return germanLocale();
    const QLocale locale(QString::fromLatin1(name));
    // A name from which Qt builds only a C locale falls back to German as well.
    return isCLocale(locale) ? germanLocale() : locale;
}

QString groupDigits(qint64 value, const QLocale& locale) {
    // Grouping is done here every three digits, and the locale supplies only the separator and the
    // minus sign. Example: 1234567 gives the seven digits "1234567"; a separator goes before index
    // 1 and before index 4, so German yields "1.234.567".
    const QLocale& effective = isCLocale(locale) ? germanLocale() : locale;
    // Through quint64, so that the most negative value has a magnitude too.
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    const QString digits = QString::number(magnitude);
    const QString separator = effective.groupSeparator();
    QString result;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += separator;
        result += digits.at(i);
    }
    return value < 0 ? effective.negativeSign() + result : result;
}

QString shortDateFormat(const QLocale& locale) {
    if (isCLocale(locale))
        return QStringLiteral("dd.MM.yyyy");
    return locale.dateFormat(QLocale::ShortFormat);
}

QString longDateFormat(const QLocale& locale) {
    return (isCLocale(locale) ? germanLocale() : locale).dateFormat(QLocale::LongFormat);
}

QString shortTimeFormat(const QLocale& locale) {
    if (isCLocale(locale))
        return QStringLiteral("HH:mm");
    return locale.timeFormat(QLocale::ShortFormat);
}

QString longTimeFormat(const QLocale& locale) {
    if (isCLocale(locale))
        return QStringLiteral("HH:mm:ss");
    return withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
}

QString withoutTimeZone(const QString& format) {
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        // The quote mark itself is always copied, and while inside quotes a 't' is literal text
        // and is kept.
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't') {
            result += c;
            continue;
        }
        while (i + 1 < format.size() && format.at(i + 1) == u't')
            ++i;
        // The blanks before the zone went into result already; drop them and the
        // ones after it, keeping one only where the zone stood between two fields.
        const bool hadBlankBefore = result.endsWith(u' ');
        while (result.endsWith(u' '))
            result.chop(1);
        bool hadBlankAfter = false;
        while (i + 1 < format.size() && format.at(i + 1) == u' ') {
            ++i;
            hadBlankAfter = true;
        }
        // A blank is put back only when the zone had blanks on both sides and fields on both
        // sides: "h:mm t AP" becomes "h:mm AP", while "HH:mm:ss t" loses its last blank.
        if (hadBlankBefore && hadBlankAfter && !result.isEmpty() && i + 1 < format.size())
            result += u' ';
    }
    return result;
}

std::optional<QString> fourDigitDateFormat(const QString& shortFormat) {
    const QString upper = shortFormat.toUpper();
    if (upper.contains(QLatin1String("YYYY")))
        return shortFormat;
    if (upper.endsWith(QLatin1String("YY")))
        return shortFormat + QLatin1String("yy");
    if (upper.startsWith(QLatin1String("YY")))
        return QLatin1String("yy") + shortFormat;
    return std::nullopt;
}

} // namespace platform
