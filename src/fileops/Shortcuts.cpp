/*
 * Creates the program's shortcuts as symbolic links and turns text from outside into one name
 * component. CreateShortcut converts the Windows target to a host path and hands it to
 * CreateShortcutToHost, which creates the link through makeSymlink.
 */
#include "fileops/Shortcuts.h"

#include "platform/FileSystemOps.h"
#include "platform/WinPath.h"

#include <cerrno>

int CreateShortcut(const QString& target, const QString& linkFile) {
    const std::optional<QByteArray> host = platform::toHostPath(target);
    if (!host)
        return ENOENT;
    return CreateShortcutToHost(*host,
                                linkFile.isEmpty() ? target + QStringLiteral(".lnk") : linkFile);
}

int CreateShortcutToHost(const QByteArray& hostTarget, const QString& linkFile) {
    // A relative link target would be resolved from the link's own folder, so only absolute host
    // paths are accepted.
    if (!hostTarget.startsWith('/'))
        return EINVAL;
    const std::optional<QByteArray> link =
        platform::toHostPath(linkFile, platform::PathUse::CreateLast);
    if (!link)
        return ENOENT;
    return platform::fsops::makeSymlink(hostTarget, *link);
}

QString ShortcutNameFrom(const QString& text) {
    QString name;
    name.reserve(text.size());
    for (const QChar c : text) {
        const bool bad = c.unicode() < 0x20 || QStringLiteral("\\/:*?\"<>|").contains(c);
        name += bad ? QChar(u'_') : c;
    }
    // "Disk: A/B." becomes "Disk_ A_B." in the loop, and the trailing dot is then dropped, giving
    // "Disk_ A_B".
    while (name.endsWith(u'.') || name.endsWith(u' '))
        name.chop(1);
    return name;
}
