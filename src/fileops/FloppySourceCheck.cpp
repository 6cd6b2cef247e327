/*
 * Decides whether a copy's sources lie on a floppy and reads each source file through once before
 * the copy starts. NeedsFloppySourceCheck looks only at the first source's drive letter and drive
 * type. CheckFloppySources then walks the list backwards, reports progress, and drops each file
 * the user ignores together with its identity.
 */
#include "fileops/FloppySourceCheck.h"

#include "platform/DriveMap.h"
#include "platform/FileSystemOps.h"

#include <QFile>

#include <sys/stat.h>

namespace {

bool IsDirectory(const QByteArray& host) {
    struct stat st;
    // lstat does not follow links, so a link counts as neither a directory nor a regular file.
    return ::lstat(host.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const QByteArray& host) {
    struct stat st;
    return ::lstat(host.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool NeedsFloppySourceCheck(const QStringList& sources) {
    if (sources.isEmpty() || sources.first().isEmpty())
        return false;
    // Only the first source decides, so "A:\x" followed by sources on other drives is still
    // checked.
    const QChar drive = sources.first().at(0).toUpper();
    if (drive != u'A' && drive != u'B')
        return false;
    if (platform::DriveMap::instance().driveType(drive) != platform::DriveRemovable)
        return false;
    if (sources.size() == 1) {
        const std::optional<QByteArray> host = platform::toHostPath(sources.first());
        if (host && IsDirectory(*host))
            return false;
    }
    return true;
}

bool CheckFloppySources(QStringList& sources, QList<platform::FileIdentity>* identities,
                        const TSourceCheckUi& ui) {
    // Identities are trimmed only when they pair one-to-one with the sources; a list of another
    // length is left untouched.
    const bool withIdentities = identities && identities->size() == sources.size();
    const int total = int(sources.size());
    // Walking backwards keeps the indices of unvisited entries valid when removeAt drops the
    // current one. Progress still counts up: with 3 sources, i=2 reports 0 checked and i=0 reports
    // 2.
    for (int i = total - 1; i >= 0; --i) {
        const QString path = sources.at(i);
        if (ui.Progress)
            ui.Progress(path, total - 1 - i, total);
        const std::optional<QByteArray> host = platform::toHostPath(path);
        if (!host || !IsRegularFile(*host))
            continue;
        if (platform::fsops::readThrough(*host) == 0)
            continue;
        // With no AskOnError callback, an unreadable file ends the check with false, just as
        // Cancel does.
        if (!ui.AskOnError || ui.AskOnError(path) != TSourceCheckAnswer::Ignore)
            return false;
        sources.removeAt(i);
        if (withIdentities)
            identities->removeAt(i);
    }
    return !sources.isEmpty();
}
