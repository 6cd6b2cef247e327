/*
 * Recognises and resolves shortcuts, which are symbolic links or desktop entries of Type Link.
 * IsShortcutFile and ResolveShortcut both turn the Windows path into a host path and take the
 * entry's type from statEntry. Desktop files are read up to kMaxDesktopFileSize bytes and parsed,
 * never run. ResolveShortcut returns a target only when statTarget finds it, converted back to a
 * Windows path.
 */
#include "fileops/ShellLinks.h"

#include "fileops/DesktopEntries.h"
#include "platform/FileSystemOps.h"
#include "platform/WinPath.h"

#include <QFile>

namespace {

// Bounds how much of a desktop file is read; larger files are not taken as links at all.
constexpr qint64 kMaxDesktopFileSize = 256 * 1024;

QByteArray SymlinkTarget(const QByteArray& link) {
    QByteArray buffer;
    if (platform::fsops::readSymlink(link, buffer) != 0 || buffer.isEmpty())
        return {};
    if (buffer.startsWith('/'))
        return platform::normalizedHostPath(buffer);
    // A relative target is joined to the link's folder: link "/d/x.lnk" with target "../y" gives
    // "/d/../y" before normalising.
    return platform::normalizedHostPath(link.left(link.lastIndexOf('/') + 1) + buffer);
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
    // Any other host name leaves a path without a leading slash, e.g. "host/x", which is rejected.
    return path.startsWith('/') && !path.contains('\0') ? platform::normalizedHostPath(path)
                                                        : QByteArray();
}

} // namespace

bool IsShortcutName(const QString& name) {
    return name.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive);
}

bool IsShortcutFile(const QString& path) {
    using namespace platform::fsops;
    if (!IsShortcutName(path.mid(path.lastIndexOf(u'\\') + 1)))
        return false;
    const std::optional<QByteArray> host = platform::toHostPath(path);
    EntryStat entry;
    if (!host || statEntry(*host, entry) != 0)
        return false;
    // A symbolic link with a shortcut name counts without its target being examined.
    if (entry.type == EntryType::SymLink)
        return true;
    // A file of such a name is read only within the size limit, and must then parse as Type=Link.
    if (entry.type != EntryType::File || entry.size > kMaxDesktopFileSize)
        return false;
    QFile desktop(QFile::decodeName(*host));
    if (!desktop.open(QIODevice::ReadOnly))
        return false;
    const std::optional<TDesktopEntry> parsed =
        ParseDesktopEntry(desktop.read(kMaxDesktopFileSize), DesktopLanguage());
    return parsed && parsed->Type == QLatin1String("Link");
}

QString ResolveShortcut(const QString& linkPath) {
    using namespace platform::fsops;
    const std::optional<QByteArray> host = platform::toHostPath(linkPath);
    EntryStat entry;
    if (!host || statEntry(*host, entry) != 0)
        return {};
    QByteArray target;
    if (entry.type == EntryType::SymLink)
        target = SymlinkTarget(*host);
    else if (entry.type == EntryType::File && entry.size <= kMaxDesktopFileSize &&
             linkPath.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        target = DesktopLinkTarget(*host);
    // The target must exist; its type does not matter.
    if (target.isEmpty() || statTarget(target, entry) != 0)
        return {};
    return platform::toWindowsPath(target);
}
