#include "platform/WinPath.h"

#include "platform/DriveMap.h"
#include "platform/NameMapping.h"
#include "platform/ShortNames.h"

#include <QRegularExpression>
#include <QStringList>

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
    QString root;
    QString rest;
    if (!splitWindowsRoot(windowsPath, &root, &rest))
        return std::nullopt;
    const QByteArray hostRoot = hostRootOf(root);
    if (hostRoot.isEmpty())
        return std::nullopt;

    QStringList components;
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    for (const QString& part : rest.split(separators, Qt::SkipEmptyParts)) {
        const QString name = trimTrailingDotsAndBlanks(part);
        if (name.isEmpty() || name == u'.')
            continue;
        if (name == QLatin1String("..")) {
            if (!components.isEmpty())
                components.removeLast();
            continue;
        }
        components.append(name);
    }

    QByteArray host = hostRoot;
    bool parentExists = true;
    for (qsizetype i = 0; i < components.size(); ++i) {
        const QByteArray literal = windowsNameToHost(components.at(i));
        const bool takeLiterally = use == PathUse::CreateLast && i == components.size() - 1;
        if (parentExists && !takeLiterally && !exists(joinHost(host, literal))) {
            QByteArray match = findCaseInsensitive(host, components.at(i));
            // Windows also finds a file by its generated 8.3 alias ("README~1.TXT").
            if (match.isEmpty() && components.at(i).contains(u'~'))
                match = findByShortAlias(host, components.at(i));
            if (!match.isEmpty()) {
                host = joinHost(host, match);
                continue;
            }
            // Nothing below a missing component can exist; the rest is taken as given.
            parentExists = false;
        }
        host = joinHost(host, literal);
    }
    return host;
}

QString toWindowsPath(const QByteArray& hostPath) {
    if (!hostPath.startsWith('/'))
        return {};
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
    const QByteArray normalized = '/' + parts.join('/');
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
