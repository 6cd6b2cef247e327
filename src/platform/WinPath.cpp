#include "platform/WinPath.h"

#include "platform/DriveMap.h"
#include "platform/NameMapping.h"
#include "platform/ShortNames.h"

#include <QStringList>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace platform {

namespace {

bool exists(const QByteArray& hostPath) {
    struct stat st {};
    return ::lstat(hostPath.constData(), &st) == 0;
}

QByteArray joinHost(const QByteArray& dir, const QByteArray& name) {
    if (dir.endsWith('/'))
        return dir + name;
    return dir + '/' + name;
}

// The entry of hostDir whose Windows name equals name case-insensitively, or empty.
QByteArray findCaseInsensitive(const QByteArray& hostDir, const QString& name) {
    DIR* dir = ::opendir(hostDir.isEmpty() ? "/" : hostDir.constData());
    if (!dir)
        return {};
    QByteArray match;
    while (const dirent* entry = ::readdir(dir)) {
        const qsizetype length = qstrlen(entry->d_name);
        if (hostNameToWindows(entry->d_name, length).compare(name, Qt::CaseInsensitive) == 0) {
            match = QByteArray(entry->d_name, length);
            break;
        }
    }
    ::closedir(dir);
    return match;
}

// The host root of a Windows root ("C:\" or "\\SRV\SHARE\"), or empty.
QByteArray hostRootOf(const QString& root) {
    const DriveMap& map = DriveMap::instance();
    if (root.startsWith(QLatin1String("\\\\"))) {
        QString unc = root;
        if (unc.endsWith(u'\\'))
            unc.chop(1);
        return map.shareHostDir(unc);
    }
    const QChar letter = root.at(0).toUpper();
    return map.isReady(letter) || !map.hostRoot(letter).isEmpty() ? map.hostRoot(letter)
                                                                  : QByteArray();
}

// The components of the path below its root, split at "\\" and "/" (by hand: Qt's regular
// expressions match nothing in a string that holds a lone surrogate, and mapped names do),
// with "." and ".." applied; ".." never climbs above the root. Only a whole "." or ".." is
// navigation; "..." or ". " is a name.
QStringList normalizedNames(const QString& rest) {
    QStringList names;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && rest.at(i) != u'\\' && rest.at(i) != u'/')
            continue;
        const QString part = rest.mid(start, i - start);
        start = i + 1;
        if (part.isEmpty() || part == u'.')
            continue;
        if (part == QLatin1String("..")) {
            if (!names.isEmpty())
                names.removeLast();
            continue;
        }
        names.append(part);
    }
    return names;
}

// The host bytes of a typed name, or nothing when it has none or they would navigate.
std::optional<QByteArray> hostBytes(const QString& name) {
    QByteArray host = windowsNameToHost(name);
    if (host.isEmpty() || host == "." || host == "..")
        return std::nullopt;
    return host;
}

struct ResolvedName {
    QByteArray host; // the entry's host name
    bool exists = false;
};

// One typed name of a path, below the host directory dir. The name as typed comes first;
// Windows drops trailing dots and blanks, so then the name without them, looked up exactly,
// case-insensitively and as an 8.3 alias. A name made only of dots and blanks that does not
// exist as typed names nothing; it must never become its folder. With literal (the last
// name of something to create), neither case nor aliases are looked at.
std::optional<ResolvedName> resolveName(const QByteArray& dir, const QString& typed,
                                        bool parentExists, bool literal) {
    const std::optional<QByteArray> asTyped = hostBytes(typed);
    if (!asTyped)
        return std::nullopt;
    if (parentExists && exists(joinHost(dir, *asTyped)))
        return ResolvedName{*asTyped, true};
    const QString name = trimTrailingDotsAndBlanks(typed);
    const std::optional<QByteArray> trimmed = hostBytes(name);
    if (!trimmed)
        return std::nullopt;
    if (!parentExists || literal)
        return ResolvedName{*trimmed, false};
    if (name.size() != typed.size() && exists(joinHost(dir, *trimmed)))
        return ResolvedName{*trimmed, true};
    QByteArray match = findCaseInsensitive(dir, name);
    // Windows also finds a file by its generated 8.3 alias ("README~1.TXT").
    if (match.isEmpty() && name.contains(u'~'))
        match = findByShortAlias(dir, name);
    if (!match.isEmpty())
        return ResolvedName{match, true};
    // Nothing below a missing name can exist; the rest is taken as given.
    return ResolvedName{*trimmed, false};
}

} // namespace

bool splitWindowsRoot(const QString& windowsPath, QString* root, QString* rest) {
    if (windowsPath.size() >= 2 && windowsPath.at(1) == u':' && windowsPath.at(0).isLetter() &&
        windowsPath.at(0).unicode() < 128) {
        if (windowsPath.size() > 2 && windowsPath.at(2) != u'\\' && windowsPath.at(2) != u'/')
            return false;
        *root = windowsPath.left(1).toUpper() + QStringLiteral(":\\");
        *rest = windowsPath.mid(3);
        return true;
    }
    if (windowsPath.startsWith(QLatin1String("\\\\"))) {
        const QStringList parts = windowsPath.mid(2).split(u'\\');
        if (parts.size() < 2 || parts.at(0).isEmpty() || parts.at(1).isEmpty())
            return false;
        *root = QStringLiteral("\\\\%1\\%2\\").arg(parts.at(0), parts.at(1));
        *rest = parts.mid(2).join(u'\\');
        return true;
    }
    return false;
}

std::optional<QByteArray> toHostPath(const QString& windowsPath, PathUse use) {
    // Host names carry control characters only in their mapped form; a raw one, NUL above
    // all, would cut the path short once it reaches the C library.
    if (std::any_of(windowsPath.begin(), windowsPath.end(), [](QChar c) { return c < u' '; }))
        return std::nullopt;
    QString root;
    QString rest;
    if (!splitWindowsRoot(windowsPath, &root, &rest))
        return std::nullopt;
    const QByteArray hostRoot = hostRootOf(root);
    if (hostRoot.isEmpty())
        return std::nullopt;

    QByteArray host = hostRoot;
    bool parentExists = true;
    const QStringList names = normalizedNames(rest);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const bool literal = use == PathUse::CreateLast && i == names.size() - 1;
        const std::optional<ResolvedName> name =
            resolveName(host, names.at(i), parentExists, literal);
        if (!name)
            return std::nullopt;
        host = joinHost(host, name->host);
        parentExists = name->exists;
    }
    return host;
}

std::optional<QByteArray> toHostPathIn(const QByteArray& hostDir, const QString& name,
                                       PathUse use) {
    if (name.isEmpty() || std::any_of(name.begin(), name.end(), [](QChar c) { return c < u' '; }))
        return std::nullopt;
    const QStringList names = normalizedNames(name);
    if (names.size() != 1 || names.first() != name)
        return std::nullopt;
    const std::optional<ResolvedName> resolved =
        resolveName(hostDir, name, true, use == PathUse::CreateLast);
    if (!resolved)
        return std::nullopt;
    return joinHost(hostDir, resolved->host);
}

QByteArray normalizedHostPath(const QByteArray& hostPath) {
    QList<QByteArray> parts;
    for (const QByteArray& part : hostPath.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return '/' + parts.join('/');
}

QString toWindowsPath(const QByteArray& hostPath) {
    if (!hostPath.startsWith('/'))
        return {};
    const QByteArray normalized = normalizedHostPath(hostPath);
    const auto location = DriveMap::instance().locate(normalized);
    if (!location)
        return {};
    QString result = location->share.isEmpty() ? QString(location->letter) + QStringLiteral(":\\")
                                               : location->share + u'\\';
    QStringList names;
    for (const QByteArray& part : location->rest.split('/')) {
        if (!part.isEmpty())
            names.append(hostNameToWindows(part));
    }
    result += names.join(u'\\');
    if (!location->share.isEmpty() && names.isEmpty())
        result.chop(1);
    return result;
}

std::optional<FileIdentity> fileIdentity(const QByteArray& hostPath, bool followLinks) {
    struct stat st {};
    const int rc =
        followLinks ? ::stat(hostPath.constData(), &st) : ::lstat(hostPath.constData(), &st);
    if (rc != 0)
        return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

bool windowsPathExists(const QString& windowsPath) {
    const auto host = toHostPath(windowsPath);
    return host && exists(*host);
}

bool windowsPathIsDirectory(const QString& windowsPath) {
    const auto host = toHostPath(windowsPath);
    struct stat st {};
    return host && ::stat(host->constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isListableDirectory(const QByteArray& hostDir) {
    DIR* dir = ::opendir(hostDir.constData());
    if (!dir)
        return false;
    ::closedir(dir);
    return true;
}

bool isSameFile(const QByteArray& hostPathA, const QByteArray& hostPathB) {
    const auto a = fileIdentity(hostPathA);
    const auto b = fileIdentity(hostPathB);
    return a && b && *a == *b;
}

} // namespace platform
