#include "platform/ShortNames.h"

#include "platform/NameMapping.h"

#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {

size_t qHash(const DirectoryKey& key, size_t seed) {
    return qHashMulti(seed, key.device, key.inode, key.birth);
}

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
    for (qsizetype i = 0; i < part.size(); ++i) {
        const QChar c = part.at(i);
        if (c == u' ' || c == u'.')
            continue;
        if (c.isHighSurrogate() && i + 1 < part.size() && part.at(i + 1).isLowSurrogate())
            ++i; // one character, one "_"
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

// "BASE6~1.EXT".
QString familiarAlias(const AliasParts& parts) {
    return parts.base.isEmpty() ? QString()
                                : parts.base.left(6) + QStringLiteral("~1") + parts.extension;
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

// The two forms of alias a name can take.
struct AliasForms {
    QString familiar;
    QString stem;
    QString extension;
    QString hashedFirst() const { return hashedCandidate(stem, extension, 1); }
    QString group() const { return stem + u'|' + extension; }
};

// Records the aliases handed out, per directory. Two generations bound its size: when the
// current one is full it becomes the previous one, and the one before is dropped.
class AliasRecord {
public:
    static AliasRecord& instance() {
        static AliasRecord record;
        return record;
    }

    // The aliases handed out in dir, with their names.
    QHash<QString, QString> inDirectory(const DirectoryKey& dir) const {
        QMutexLocker lock(&m_mutex);
        QHash<QString, QString> result = m_previous.value(dir);
        result.insert(m_current.value(dir));
        return result;
    }

    // Records aliases with the names they are handed out for; false, recording nothing,
    // when one of them was handed out for another name meanwhile.
    bool note(const DirectoryKey& dir, const QList<std::pair<QString, QString>>& handed) {
        if (handed.isEmpty())
            return true;
        QMutexLocker lock(&m_mutex);
        const QHash<QString, QString> previous = m_previous.value(dir);
        QHash<QString, QString>& current = m_current[dir];
        for (const auto& [alias, name] : handed) {
            const QString known = current.value(alias, previous.value(alias));
            if (!known.isEmpty() && known != name)
                return false;
        }
        for (const auto& [alias, name] : handed) {
            if (!current.contains(alias)) {
                current.insert(alias, name);
                ++m_count;
            }
        }
        if (m_count >= kGeneration) {
            m_previous = std::move(m_current);
            m_current.clear();
            m_count = 0;
        }
        return true;
    }

private:
    static constexpr qsizetype kGeneration = 65536;

    mutable QMutex m_mutex;
    QHash<DirectoryKey, QHash<QString, QString>> m_current;
    QHash<DirectoryKey, QHash<QString, QString>> m_previous;
    qsizetype m_count = 0;
};

// The table for names of dir with the aliases handed out there kept; records the alias of
// only, or every alias when only is null.
ShortNameTable handOut(const DirectoryKey& dir, const QList<QString>& names, const QString* only) {
    AliasRecord& record = AliasRecord::instance();
    for (;;) {
        ShortNameTable table(names, record.inDirectory(dir));
        QList<std::pair<QString, QString>> handed;
        if (only) {
            if (const QString alias = table.alias(*only); !alias.isEmpty())
                handed.append({alias, *only});
        } else {
            for (auto it = table.aliases().cbegin(); it != table.aliases().cend(); ++it)
                handed.append({it.value(), it.key()});
        }
        // Another thread handed out one of these aliases meanwhile: build again with it.
        if (record.note(dir, handed))
            return table;
    }
}

struct Listing {
    DirectoryKey key;
    QList<QString> names; // Windows names, without "." and ".."
};

// The key and the Windows names of a directory; nothing when it cannot be read.
std::optional<Listing> readDirectory(const QByteArray& hostDir) {
    const int fd = open(hostDir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const std::optional<DirectoryKey> key = directoryKey(fd);
    DIR* dir = key ? fdopendir(fd) : nullptr;
    if (!dir) {
        close(fd);
        return std::nullopt;
    }
    Listing listing{*key, {}};
    while (const dirent* entry = readdir(dir)) {
        const char* n = entry->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        listing.names.append(hostNameToWindows(n, qsizetype(strlen(n))));
    }
    closedir(dir);
    return listing;
}

} // namespace

bool isValid83Name(const QString& name) {
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0)
        return isValid83Part(name, 8);
    return isValid83Part(QStringView(name).left(dot), 8) &&
           isValid83Part(QStringView(name).mid(dot + 1), 3);
}

ShortNameTable::ShortNameTable(QList<QString> names, const QHash<QString, QString>& handedOut) {
    std::sort(names.begin(), names.end());
    QSet<QString> taken; // upper-case: 8.3 names of entries, aliases handed out or given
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
    keepHandedOut(needAlias, handedOut, taken);

    // Claims on the "~1" forms decide which familiar aliases are unambiguous.
    QList<AliasForms> forms;
    forms.reserve(needAlias.size());
    QHash<QString, int> claims;
    QSet<QString> familiars;
    for (const QString& name : std::as_const(needAlias)) {
        const AliasParts parts = aliasParts(name);
        forms.append({familiarAlias(parts), hashedStem(parts, name), parts.extension});
        const AliasForms& form = forms.last();
        if (!form.familiar.isEmpty()) {
            ++claims[form.familiar];
            familiars.insert(form.familiar);
        }
        if (form.hashedFirst() != form.familiar)
            ++claims[form.hashedFirst()];
    }
    QList<qsizetype> hashed;
    QHash<QString, int> groupSizes;
    for (qsizetype i = 0; i < needAlias.size(); ++i) {
        if (m_aliasByName.contains(needAlias.at(i)))
            continue;
        const QString& familiar = forms.at(i).familiar;
        if (!familiar.isEmpty() && claims.value(familiar) == 1 && !taken.contains(familiar)) {
            give(needAlias.at(i), familiar, true);
            taken.insert(familiar);
        } else {
            hashed.append(i);
            ++groupSizes[forms.at(i).group()];
        }
    }
    // A candidate once taken stays taken, so each group's search resumes where its last one
    // ended; 100,000 names sharing one stem would otherwise each retry all before theirs.
    QHash<QString, int> nextNumber;
    for (const qsizetype i : std::as_const(hashed)) {
        const AliasForms& form = forms.at(i);
        int& n = nextNumber[form.group()];
        QString alias;
        for (n = qMax(n, 1);; ++n) {
            alias = hashedCandidate(form.stem, form.extension, n);
            if (!taken.contains(alias) && !familiars.contains(alias))
                break;
        }
        // Only a stem of its own, with a one-digit number, keeps its alias whatever else
        // comes: longer numbers are cut from shorter stems, which other groups share.
        give(needAlias.at(i), alias, groupSizes.value(form.group()) == 1 && n < 10);
        taken.insert(alias);
    }
}

void ShortNameTable::keepHandedOut(const QList<QString>& needAlias,
                                   const QHash<QString, QString>& handedOut, QSet<QString>& taken) {
    if (handedOut.isEmpty())
        return;
    const QSet<QString> needing(needAlias.cbegin(), needAlias.cend());
    QList<QString> aliases = handedOut.keys();
    std::sort(aliases.begin(), aliases.end());
    for (const QString& alias : std::as_const(aliases)) {
        const QString& name = handedOut[alias];
        if (!taken.contains(alias) && needing.contains(name) && !m_aliasByName.contains(name))
            give(name, alias, true);
    }
    taken.unite(QSet<QString>(aliases.cbegin(), aliases.cend()));
}

void ShortNameTable::give(const QString& name, const QString& alias, bool resolvable) {
    m_aliasByName.insert(name, alias);
    if (resolvable)
        m_nameByAlias.insert(alias, name);
}

QString ShortNameTable::alias(const QString& name) const {
    return m_aliasByName.value(name);
}

QString ShortNameTable::longName(const QString& alias) const {
    return m_nameByAlias.value(alias.toUpper());
}

std::optional<DirectoryKey> directoryKey(int dirFd) {
    struct statx sx;
    if (statx(dirFd, "", AT_EMPTY_PATH, STATX_INO | STATX_BTIME, &sx) != 0)
        return std::nullopt;
    DirectoryKey key{makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino, 0};
    if (sx.stx_mask & STATX_BTIME)
        key.birth = qint64(sx.stx_btime.tv_sec) * 1000000000 + sx.stx_btime.tv_nsec;
    return key;
}

ShortNameTable handOutAliases(const DirectoryKey& dir, const QList<QString>& names) {
    return handOut(dir, names, nullptr);
}

QString shortNameAlias(const QByteArray& hostDir, const QString& name) {
    const std::optional<Listing> listing = readDirectory(hostDir);
    return listing ? handOut(listing->key, listing->names, &name).alias(name) : QString();
}

QByteArray findByShortAlias(const QByteArray& hostDir, const QString& alias) {
    // Every generated alias has a "~"; anything else cannot be one, and costs no listing.
    if (!alias.contains(u'~') || !isValid83Name(alias))
        return {};
    const std::optional<Listing> listing = readDirectory(hostDir);
    if (!listing)
        return {};
    const QString upper = alias.toUpper();
    AliasRecord& record = AliasRecord::instance();
    for (;;) {
        const QHash<QString, QString> handedOut = record.inDirectory(listing->key);
        QString name = handedOut.value(upper);
        if (name.isEmpty()) {
            name = ShortNameTable(listing->names, handedOut).longName(upper);
            // Found: from now on it is handed out, unless another thread just gave it away.
            if (!name.isEmpty() && !record.note(listing->key, {{upper, name}}))
                continue;
        }
        return listing->names.contains(name) ? windowsNameToHost(name) : QByteArray();
    }
}

} // namespace platform
