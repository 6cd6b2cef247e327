/*
 * Makes the selection list file by creating an exclusive temp file and trying numbered names until
 * one is free. Also reads the quick view's exclusion names from a text file in the given program
 * directory.
 */
#include "shell/StartupFiles.h"

#include "platform/Codepage.h"
#include "platform/TempFiles.h"
#include "platform/Win32Error.h"

#include <QDir>
#include <QFile>

QByteArray CreateSelectionListFile() {
    // At most 1000 names are tried. Only an already existing name moves on to the next one; any
    // other failure stops at once with an empty path.
    for (int n = 0; n < 1000; ++n) {
        const QString name =
            n == 0 ? QStringLiteral("NVW32.TMP") : QStringLiteral("NVW32(%1).TMP").arg(n);
        const QByteArray path = platform::createNamedTempFile(name);
        if (!path.isEmpty())
            return path;
        if (platform::lastError() != platform::ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}

QStringList LoadExcludeList(const QString& programDir) {
    QStringList names;
    QFile file(QDir(programDir).filePath(QStringLiteral("EXCLUDE.TXT")));
    if (file.open(QIODevice::ReadOnly)) {
        // Trimming each '\n'-separated line also drops a trailing '\r' and surrounding blanks, and
        // blank lines are skipped.
        for (QByteArray line : file.readAll().split('\n')) {
            line = line.trimmed();
            if (!line.isEmpty())
                names.append(platform::decodeUtf8OrCp1252(line).toUpper());
        }
    }
    names.sort();
    return names;
}
