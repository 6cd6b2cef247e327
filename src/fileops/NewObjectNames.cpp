/*
 * Picks the name of a new folder or file. It uses the long base name, or "NEU" when the drive's
 * name limit leaves fewer than five characters beyond it. It then tries numbered forms in the
 * directory until one is free.
 */
#include "fileops/NewObjectNames.h"

#include "platform/WinPath.h"

namespace {

const QString kLongDirectoryName = QStringLiteral("Neues Verzeichnis");
const QString kLongFileName = QStringLiteral("Neue Datei");
const QString kShortName = QStringLiteral("NEU");
// Room a long name needs beyond its own length for the counter.
constexpr quint32 kCounterRoom = 5;

QString joined(const QString& dir, const QString& name) {
    return dir.endsWith(QLatin1Char('\\')) ? dir + name : dir + QLatin1Char('\\') + name;
}

} // namespace

QString NewObjectBaseName(TNewObjectKind kind, quint32 maxNameLen) {
    const QString& longName =
        kind == TNewObjectKind::Directory ? kLongDirectoryName : kLongFileName;
    // "Neue Datei" has 10 characters, so a limit below 15 gives "NEU"; a limit of 0 keeps the long
    // name.
    if (maxNameLen != 0 && maxNameLen < quint32(longName.size()) + kCounterRoom)
        return kShortName;
    return longName;
}

QString UniqueNewObjectName(const QString& dir, TNewObjectKind kind, quint32 maxNameLen) {
    if (!platform::windowsPathIsDirectory(dir))
        return {};
    const QString base = NewObjectBaseName(kind, maxNameLen);
    // The short name takes its counter without a blank, as in "NEU(1)".
    const QString numbered =
        base == kShortName ? QStringLiteral("%1(%2)") : QStringLiteral("%1 (%2)");
    QString candidate = base;
    // The bare base is tried first and the counter starts at 1, so the second candidate is "base
    // (1)"; the loop only ends at a free name.
    for (quint32 counter = 1; platform::windowsPathExists(joined(dir, candidate)); ++counter)
        candidate = numbered.arg(base).arg(counter);
    return candidate;
}
