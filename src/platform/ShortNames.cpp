#include "platform/ShortNames.h"

#include "platform/NameMapping.h"

#include <QSet>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <memory>

namespace platform {

namespace {

bool isValid83Char(char16_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '-':
    case '@':
    case '^':
    case '_':
    case '`':
    case '{':
    case '}':
    case '~':
        return true;
    default:
        return false;
    }
}

bool isValid83Part(QStringView part, qsizetype maxLength) {
    if (part.isEmpty() || part.size() > maxLength)
        return false;
    return std::all_of(part.begin(), part.end(),
                       [](QChar c) { return isValid83Char(c.unicode()); });
}

// 16 bits of FNV-1a over the name: stable across runs, unlike qHash, which is seeded.
quint16 nameHash(const QString& name) {
    quint32 hash = 2166136261u;
    for (const QChar c : name) {
        hash = (hash ^ (c.unicode() & 0xFF)) * 16777619u;
        hash = (hash ^ (c.unicode() >> 8)) * 16777619u;
    }
    return quint16(hash ^ (hash >> 16));
}

// The characters of part that may appear in an alias, upper-cased, invalid ones as "_".
QString aliasCharacters(QStringView part) {
    QString result;
    result.reserve(part.size());
    for (const QChar c : part) {
        if (c == u' ' || c == u'.')
            continue;
        const QChar upper = c.unicode() < 0x80 ? c.toUpper() : QChar(u'_');
        result.append(isValid83Char(upper.unicode()) ? upper : QChar(u'_'));
    }
    return result;
}

struct AliasParts {
    QString base;      // without the numeric tail, upper-case
    QString extension; // with its leading dot, or empty
};

AliasParts aliasParts(const QString& name) {
    qsizetype start = 0;
    while (start < name.size() && name.at(start) == u'.')
        ++start;
    const QStringView rest = QStringView(name).mid(start);
    const qsizetype dot = rest.lastIndexOf(u'.');
    AliasParts parts;
    parts.base = aliasCharacters(dot < 0 ? rest : rest.left(dot));
    if (dot >= 0) {
        const QString extension = aliasCharacters(rest.mid(dot + 1)).left(3);
        if (!extension.isEmpty())
            parts.extension = u'.' + extension;
    }
    return parts;
}

constexpr int kSimpleForms = 4;

// "BASE6~n.EXT", for n from 1 to kSimpleForms.
QString simpleCandidate(const AliasParts& parts, int n) {
    return parts.base.left(6) + u'~' + QString::number(n) + parts.extension;
}

// The first two characters and four hex digits of the long name's hash.
QString hashedStem(const AliasParts& parts, const QString& longName) {
    return parts.base.left(2) +
           QStringLiteral("%1").arg(nameHash(longName), 4, 16, QChar(u'0')).toUpper();
}

// "XX####~n.EXT", the stem shortened as the number grows.
QString hashedCandidate(const QString& stem, const QString& extension, int n) {
    const QString number = QString::number(n);
    return stem.left(7 - number.size()) + u'~' + number + extension;
}

// Hands out aliases. A candidate once taken stays taken, so for every stem the search can
// resume where the last one ended; without that, 100,000 names sharing one stem would each
// retry all the candidates before theirs.
class AliasAllocator {
public:
    explicit AliasAllocator(QSet<QString> taken) : m_taken(std::move(taken)) {}

    QString allocate(const QString& longName) {
        const AliasParts parts = aliasParts(longName);
        if (!parts.base.isEmpty()) {
            const QString key = parts.base.left(6) + u'|' + parts.extension;
            int& next = m_nextSimple[key];
            for (next = qMax(next, 1); next <= kSimpleForms; ++next) {
                const QString alias = simpleCandidate(parts, next);
                if (take(alias))
                    return alias;
            }
        }
        const QString stem = hashedStem(parts, longName);
        int& next = m_nextHashed[stem + u'|' + parts.extension];
        for (next = qMax(next, 1);; ++next) {
            const QString alias = hashedCandidate(stem, parts.extension, next);
            if (take(alias))
                return alias;
        }
    }

private:
    bool take(const QString& alias) {
        if (m_taken.contains(alias))
            return false;
        m_taken.insert(alias);
        return true;
    }

    QSet<QString> m_taken;
    QHash<QString, int> m_nextSimple;
    QHash<QString, int> m_nextHashed;
};

// The Windows names of a directory's entries; empty when it cannot be read.
QList<QString> directoryNames(const QByteArray& hostDir) {
    QList<QString> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(hostDir.constData()), closedir);
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir.get())) {
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        names.append(hostNameToWindows(n, qsizetype(strlen(n))));
    }
    return names;
}

} // namespace

bool isValid83Name(const QString& name) {
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0)
        return isValid83Part(name, 8);
    return isValid83Part(QStringView(name).left(dot), 8) &&
           isValid83Part(QStringView(name).mid(dot + 1), 3);
}

ShortNameTable::ShortNameTable(QList<QString> names) {
    std::sort(names.begin(), names.end());
    QSet<QString> taken; // upper-case 8.3 names in use
    QList<QString> needAlias;
    for (const QString& name : names) {
        if (isValid83Name(name)) {
            const QString upper = name.toUpper();
            if (!taken.contains(upper)) {
                taken.insert(upper);
                continue;
            }
        }
        needAlias.append(name);
    }
    AliasAllocator allocator(std::move(taken));
    for (const QString& name : needAlias) {
        const QString alias = allocator.allocate(name);
        m_aliasByName.insert(name, alias);
        m_nameByAlias.insert(alias, name);
    }
}

QString ShortNameTable::alias(const QString& name) const {
    return m_aliasByName.value(name);
}

QString ShortNameTable::longName(const QString& alias) const {
    return m_nameByAlias.value(alias.toUpper());
}

QString shortNameAlias(const QByteArray& hostDir, const QString& name) {
    return ShortNameTable(directoryNames(hostDir)).alias(name);
}

QByteArray findByShortAlias(const QByteArray& hostDir, const QString& alias) {
    // Every generated alias has a "~"; anything else cannot be one, and costs no listing.
    if (!alias.contains(u'~') || !isValid83Name(alias))
        return {};
    const QString longName = ShortNameTable(directoryNames(hostDir)).longName(alias);
    return longName.isEmpty() ? QByteArray() : windowsNameToHost(longName);
}

} // namespace platform
