#include "fileops/ShellLinks.h"

#include "fileops/DesktopEntries.h"
#include "platform/WinPath.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kMaxDesktopFileSize = 256 * 1024;

// path with "." and ".." components and doubled slashes taken out, byte for byte (names
// that are not UTF-8 stay as they are).
QByteArray CleanHostPath(const QByteArray& path) {
    QList<QByteArray> parts;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << part;
    }
    return '/' + parts.join('/');
}

QByteArray SymlinkTarget(const QByteArray& link) {
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(link.constData(), buffer.data(), size_t(buffer.size()));
    if (n <= 0 || n >= buffer.size())
        return {};
    buffer.truncate(n);
    if (buffer.startsWith('/'))
        return CleanHostPath(buffer);
    return CleanHostPath(link.left(link.lastIndexOf('/') + 1) + buffer);
}

// The local file a desktop link names: "file://" and an absolute path, percent-encoded,
// on this host ("file:///x" or "file://localhost/x").
QByteArray DesktopLinkTarget(const QByteArray& file) {
    QFile desktop(QFile::decodeName(file));
    if (!desktop.open(QIODevice::ReadOnly))
        return {};
    const std::optional<TDesktopEntry> entry =
        ParseDesktopEntry(desktop.read(kMaxDesktopFileSize), DesktopLanguage());
    if (!entry || entry->Type != QLatin1String("Link"))
        return {};
    QByteArray url = entry->Url.toUtf8();
    if (!url.startsWith("file://"))
        return {};
    url = url.mid(7);
    if (url.startsWith("localhost/"))
        url = url.mid(9);
    const QByteArray path = QByteArray::fromPercentEncoding(url);
    return path.startsWith('/') && !path.contains('\0') ? CleanHostPath(path) : QByteArray();
}

} // namespace

bool IsShortcutName(const QString& name) {
    return name.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive);
}

QString ResolveShortcut(const QString& linkPath) {
    const std::optional<QByteArray> host = platform::toHostPath(linkPath);
    struct stat st;
    if (!host || ::lstat(host->constData(), &st) != 0)
        return {};
    QByteArray target;
    if (S_ISLNK(st.st_mode))
        target = SymlinkTarget(*host);
    else if (S_ISREG(st.st_mode) && st.st_size <= kMaxDesktopFileSize &&
             linkPath.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        target = DesktopLinkTarget(*host);
    if (target.isEmpty() || ::stat(target.constData(), &st) != 0)
        return {};
    return platform::toWindowsPath(target);
}
