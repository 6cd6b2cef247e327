#pragma once

#include "platform/NameMapping.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <initializer_list>

// Builds a string from UTF-16 code units; lone surrogates cannot be written as literals.
inline QString units(std::initializer_list<char16_t> codes) {
    QString s;
    for (char16_t c : codes)
        s.append(QChar(c));
    return s;
}

// Host names a listing can meet that a Windows path cannot carry as they are.
inline QList<QByteArray> hostileHostNames() {
    return {"...",
            " ",
            ". .",
            "a.",
            "a ",
            "a",
            "a?b",
            "a*b",
            "a\nb",
            "a\rb",
            "\x01",
            "\xf0\x9f\x93\x81 Projekt", // U+1F4C1, its low surrogate is U+DCC1
            "\xf0\x9f\x92\x80",         // U+1F480, its low surrogate is U+DC80
            "a\xef\xbb\xbf"
            "b",
            "ab",
            "\xef\xbb\xbf",
            "caf\xe9",
            "caf\xc3\xa9",
            "\xef\x80\xae", // U+F02E, the mapped form of a dot, as UTF-8 on disk
            "a\xef\x80\xae",
            "\xef\x80\x81", // U+F001
            "\xed\xb3\xa9", // U+DCE9 encoded as if it were a character
            QByteArray(200, 'x') + "\xe9" + QByteArray(53, 'y') + ".",
            ".bashrc",
            "\x7f"};
}

// What the name mapping guarantees for one host name (a byte string without '/' and NUL,
// "." and ".." excepted): an empty text when it holds, else what broke. A plain function, so
// a table test and a fuzzer can both feed it.
inline QString nameMappingViolation(const QByteArray& host) {
    using namespace platform;
    const QString windows = hostNameToWindows(host);
    if (windowsNameToHost(windows) != host)
        return QStringLiteral("does not map back to itself");
    if (host == "." || host == "..")
        return {};
    if (!isValidWindowsName(windows))
        return QStringLiteral("its Windows name is taken for invalid");
    if (trimTrailingDotsAndBlanks(windows) != windows)
        return QStringLiteral("its Windows name loses trailing dots or blanks when typed");
    // A name is mapped exactly when its Windows name is not the plain UTF-8 reading of it.
    if (hasMappedCharacters(windows) != (windows.toUtf8() != host))
        return QStringLiteral("hasMappedCharacters disagrees with the mapping");
    return {};
}

// The mapped code units of a Windows name with their positions: two host names whose Windows
// names are equal when case is ignored must agree in these, so they differ in case only.
inline QList<qsizetype> mappedUnits(const QString& windows) {
    QList<qsizetype> units;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        const QChar c = windows.at(i);
        if (c.isHighSurrogate() && i + 1 < windows.size() && windows.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (platform::hasMappedCharacters(QString(c)))
            units << i << c.unicode();
    }
    return units;
}
