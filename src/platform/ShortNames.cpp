#include "platform/ShortNames.h"

#include "platform/NameMapping.h"
#include "platform/WinPath.h"

#include <QMutex>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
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
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    const quint16 hash = nameHash(longName);
    QString stem = parts.base.left(2);
    for (int shift = 12; shift >= 0; shift -= 4)
        stem.append(QChar(kHex[(hash >> shift) & 0xF]));
    return stem;
}

// "XX####~n.EXT", the stem shortened as the number grows.
QString hashedCandidate(const QString& stem, const QString& extension, int n) {
    const QString number = QString::number(n);
    return stem.left(7 - number.size()) + u'~' + number + extension;
}

// The two forms of alias a name can take.
struct AliasForms {
    explicit AliasForms(const QString& name) {
        const AliasParts parts = aliasParts(name);
        familiar = familiarAlias(parts);
        group = hashedStem(parts, name) + parts.extension;
    }

    // "XX####~n.EXT"; the extension starts with its dot, and the stem has none.
    QString hashed(int n) const {
        const qsizetype dot = group.indexOf(u'.');
        return dot < 0 ? hashedCandidate(group, QString(), n)
                       : hashedCandidate(group.left(dot), group.mid(dot), n);
    }

    QString familiar; // empty when the name has no characters for one
    QString group;    // the hashed stem and the extension, shared by the names of one group
};

// Works out the aliases of one directory's names as ShortNames.h describes, and hands each
// to give.
class AliasAllocator {
public:
    using Give = std::function<void(const QString& name, const QString& alias, bool resolvable)>;

    AliasAllocator(const QHash<QString, QString>& handedOut, Give give)
        : m_handedOut(handedOut), m_give(std::move(give)) {}

    void run(QList<QString> names) {
        std::sort(names.begin(), names.end());
        selectNamesNeedingAliases(names);
        keepHandedOut();
        countClaims();
        giveFamiliarAliases();
        giveHashedAliases();
    }

private:
    // How many names lay claim to a "~1" form, and whether it is someone's familiar alias.
    struct Claim {
        int count = 0;
        bool familiar = false;
    };
    // The names that share a hashed stem and extension.
    struct Group {
        int size = 0;
        int next = 1; // the number to try next
    };

    // A name that is its own 8.3 name needs no alias; of names that differ only in case, the
    // first keeps its own.
    void selectNamesNeedingAliases(const QList<QString>& sorted) {
        for (const QString& name : sorted) {
            if (isValid83Name(name)) {
                const QString upper = name.toUpper();
                if (!m_taken.contains(upper)) {
                    m_taken.insert(upper);
                    continue;
                }
            }
            m_names.append(name);
            m_given.append(false);
        }
    }

    // A name keeps the alias handed out for it (the first, when there were more).
    void keepHandedOut() {
        if (m_handedOut.isEmpty())
            return;
        QHash<QString, QString> aliasOf;
        aliasOf.reserve(m_handedOut.size());
        for (auto it = m_handedOut.cbegin(); it != m_handedOut.cend(); ++it) {
            QString& alias = aliasOf[it.value()];
            if (alias.isEmpty() || it.key() < alias)
                alias = it.key();
        }
        for (qsizetype i = 0; i < m_names.size(); ++i) {
            const QString alias = aliasOf.value(m_names.at(i));
            if (!alias.isEmpty() && !m_taken.contains(alias))
                take(i, alias, true);
        }
    }

    void countClaims() {
        m_forms.reserve(m_names.size());
        m_claims.reserve(2 * m_names.size());
        for (const QString& name : std::as_const(m_names)) {
            const AliasForms& form = m_forms.emplace_back(name);
            if (!form.familiar.isEmpty()) {
                Claim& claim = m_claims[form.familiar];
                ++claim.count;
                claim.familiar = true;
            }
            if (const QString hashedFirst = form.hashed(1); hashedFirst != form.familiar)
                ++m_claims[hashedFirst].count;
        }
    }

    // The familiar alias goes to a name that alone claims it; the others wait for a hashed one.
    void giveFamiliarAliases() {
        for (qsizetype i = 0; i < m_names.size(); ++i) {
            if (m_given.at(i))
                continue;
            const QString& familiar = m_forms.at(i).familiar;
            if (!familiar.isEmpty() && m_claims.value(familiar).count == 1 && !isTaken(familiar)) {
                take(i, familiar, true);
            } else {
                m_waiting.append(i);
                ++m_groups[m_forms.at(i).group].size;
            }
        }
    }

    // A candidate once taken stays taken, so each group's search resumes where its last one
    // ended; 100,000 names sharing one stem would otherwise each retry all before theirs.
    void giveHashedAliases() {
        for (const qsizetype i : std::as_const(m_waiting)) {
            const AliasForms& form = m_forms.at(i);
            Group& group = m_groups[form.group];
            QString alias;
            for (;; ++group.next) {
                alias = form.hashed(group.next);
                if (!isTaken(alias) && !m_claims.value(alias).familiar)
                    break;
            }
            // Only a stem of its own, with a one-digit number, keeps its alias whatever else
            // comes: longer numbers are cut from shorter stems, which other groups share.
            take(i, alias, group.size == 1 && group.next < 10);
            ++group.next;
        }
    }

    // Aliases handed out for names that are gone, or have others now, stay reserved.
    bool isTaken(const QString& alias) const {
        return m_taken.contains(alias) || m_handedOut.contains(alias);
    }

    void take(qsizetype i, const QString& alias, bool resolvable) {
        m_taken.insert(alias);
        m_given[i] = true;
        m_give(m_names.at(i), alias, resolvable);
    }

    const QHash<QString, QString>& m_handedOut;
    Give m_give;
    QSet<QString> m_taken;  // upper-case 8.3 names of entries and aliases given
    QList<QString> m_names; // the names that need an alias, in code-unit order
    QList<bool> m_given;
    QList<AliasForms> m_forms;
    QHash<QString, Claim> m_claims;
    QList<qsizetype> m_waiting; // indices of names that get a hashed alias
    QHash<QString, Group> m_groups;
};

// Records the aliases handed out, per directory. Its size is bounded: past kCapacity
// aliases, the directories used least recently are forgotten, each as a whole.
class AliasRecord {
public:
    static AliasRecord& instance() {
        static AliasRecord record;
        return record;
    }

    // The aliases handed out in dir, with their names.
    QHash<QString, QString> inDirectory(const DirectoryKey& dir) {
        QMutexLocker lock(&m_mutex);
        const auto it = m_directories.find(dir);
        if (it == m_directories.end())
            return {};
        it->lastUse = ++m_clock;
        return it->aliases;
    }

    // Records aliases with the names they are handed out for; false, recording nothing,
    // when one of them was handed out for another name meanwhile.
    bool note(const DirectoryKey& dir, const QList<std::pair<QString, QString>>& handed) {
        if (handed.isEmpty())
            return true;
        QMutexLocker lock(&m_mutex);
        Directory& directory = m_directories[dir];
        directory.lastUse = ++m_clock;
        for (const auto& [alias, name] : handed) {
            const QString known = std::as_const(directory.aliases).value(alias);
            if (!known.isEmpty() && known != name)
                return false;
        }
        for (const auto& [alias, name] : handed) {
            if (!std::as_const(directory.aliases).contains(alias)) {
                directory.aliases.insert(alias, name);
                ++m_count;
            }
        }
        forgetBeyondCapacity();
        return true;
    }

private:
    static constexpr qsizetype kCapacity = 262144;

    struct Directory {
        QHash<QString, QString> aliases;
        quint64 lastUse = 0;
    };

    void forgetBeyondCapacity() {
        while (m_count > kCapacity && m_directories.size() > 1) {
            auto oldest = m_directories.begin();
            for (auto it = m_directories.begin(); it != m_directories.end(); ++it) {
                if (it->lastUse < oldest->lastUse)
                    oldest = it;
            }
            m_count -= oldest->aliases.size();
            m_directories.erase(oldest);
        }
    }

    QMutex m_mutex;
    QHash<DirectoryKey, Directory> m_directories;
    qsizetype m_count = 0;
    quint64 m_clock = 0;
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
    AliasAllocator(handedOut, [this](const QString& name, const QString& alias, bool resolvable) {
        give(name, alias, resolvable);
    }).run(std::move(names));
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

QString shortPathName(const QString& windowsPath) {
    QString root;
    QString rest;
    if (!splitWindowsRoot(windowsPath, &root, &rest) || !toHostPath(root))
        return {};
    QString shortPath = root;
    QString longPath = root;
    for (const QString& part : rest.split(u'\\', Qt::SkipEmptyParts)) {
        const std::optional<QByteArray> parent = toHostPath(longPath);
        longPath += (longPath.endsWith(u'\\') ? QString() : QStringLiteral("\\")) + part;
        const std::optional<QByteArray> host = toHostPath(longPath);
        struct stat st;
        if (!parent || !host || ::lstat(host->constData(), &st) != 0)
            return {};
        // The name as stored, whatever letter case or alias the caller typed.
        const QString stored = hostNameToWindows(host->mid(host->lastIndexOf('/') + 1));
        const QString alias = shortNameAlias(*parent, stored);
        if (!shortPath.endsWith(u'\\'))
            shortPath += u'\\';
        shortPath += alias.isEmpty() ? stored : alias;
    }
    return shortPath;
}

} // namespace platform
