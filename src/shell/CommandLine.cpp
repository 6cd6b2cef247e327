/*
 * Turns the program's arguments into the settings file, the path arguments and the start
 * directories of the two file windows. CommandLineFirstPass runs first, and its FirstPathArg tells
 * CommandLineSecondPass where the paths begin. PathArgument converts each path to a Windows path
 * in its stored spelling. ChooseFirstDirectory and ChooseSecondDirectory fall back to "C:\" for an
 * invalid, floppy or CD-ROM drive, and NearestExistingDirectory climbs with ParentDirectory until
 * it finds a directory.
 */
#include "shell/CommandLine.h"

#include "platform/FindFile.h"
#include "platform/WinPath.h"
#include "tree/TDriveInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool isNoViewSwitch(const QString& arg) {
    return arg.compare(QLatin1String("/N"), Qt::CaseInsensitive) == 0;
}

// Only these two forms are switches; any other argument starting with "/" is read by PathArgument
// as a host path.
bool isSwitch(const QString& arg) {
    return isNoViewSwitch(arg) || arg.startsWith(QLatin1String("/I="), Qt::CaseInsensitive);
}

// A settings file given as a Windows path or a host path, as a host path; empty when
// it does not name an existing file.
QString existingSettingsFile(const QString& name) {
    QString host;
    // A leading "/" is kept as a host path; anything else goes through the drive translation, and
    // a failed translation leaves host empty, so the result is empty.
    if (name.startsWith(u'/')) {
        host = name;
    } else if (const auto translated = platform::toHostPath(name)) {
        host = QFile::decodeName(*translated);
    }
    return !host.isEmpty() && QFileInfo(host).isFile() ? host : QString();
}

// Fixed and network drives keep a remembered directory; removable media may be gone.
bool isRestorableDrive(QChar drive, TDriveInfo& drives) {
    if (!drives.IsValid(drive))
        return false;
    const qint32 type = drives.Data(drive).DriveType;
    return type != dtFloppy && type != dtCDROM;
}

// "C:\A\" gives "C:\A"; "C:\" stays as it is, being only three characters; a bare "C:" gets its
// backslash back.
QString withoutTrailingBackslash(QString path) {
    if (path.size() > 3 && path.endsWith(u'\\'))
        path.chop(1);
    if (path.size() == 2 && path.at(1) == u':')
        path += u'\\';
    return path;
}

QChar driveOf(const QString& path) {
    return path.isEmpty() ? QChar() : path.at(0).toUpper();
}

} // namespace

TCommandLineFirstPass CommandLineFirstPass(const QStringList& args, const QString& defaultIniFile) {
    TCommandLineFirstPass result;
    result.IniFile = defaultIniFile;
    const QString first = args.value(1);
    // The size check needs a name after "/I=". When no existing file is named, FirstPathArg stays
    // 1, and PathArgument turns this argument down as a switch.
    if (first.size() > 3 && first.left(3).compare(QLatin1String("/I="), Qt::CaseInsensitive) == 0) {
        // The file name is taken whole, however long it is.
        const QString ini = existingSettingsFile(first.mid(3));
        if (!ini.isEmpty()) {
            result.IniFile = ini;
            result.FirstPathArg = 2;
        }
    }
    for (int i = result.FirstPathArg; i < args.size(); ++i) {
        if (!isNoViewSwitch(args.at(i)))
            continue;
        result.AutoViewStartFile = false;
        // "prog /N D:\x" gives FirstPathArg 2; with "prog D:\x /N" the path stays at 1 and only
        // the quick view is switched off.
        if (i == result.FirstPathArg)
            ++result.FirstPathArg;
    }
    return result;
}

QString PathArgument(const QString& arg) {
    QString windows;
    if (arg.startsWith(u'/') && !isSwitch(arg)) {
        windows = platform::toWindowsPath(QFile::encodeName(QDir::cleanPath(arg)));
    } else if (arg.mid(1, 2) == QLatin1String(":\\") || arg.startsWith(QLatin1String("\\\\"))) {
        windows = arg;
    }
    if (windows.isEmpty())
        return {};
    // Shown as it is stored: the case-insensitive lookup gives the real spelling.
    if (const auto host = platform::toHostPath(windows)) {
        const QString stored = platform::toWindowsPath(*host);
        // The stored spelling is used only when fileIdentity finds the host entry; otherwise the
        // spelling given is returned.
        if (!stored.isEmpty() && platform::fileIdentity(*host, false))
            return stored;
    }
    return windows;
}

TCommandLinePaths CommandLineSecondPass(const QStringList& args, int firstPathArg) {
    TCommandLinePaths paths;
    paths.FirstPath = PathArgument(args.value(firstPathArg));
    if (!paths.FirstPath.isEmpty())
        paths.SecondPath = PathArgument(args.value(firstPathArg + 1));
    return paths;
}

TStartLocation ChooseFirstDirectory(const QString& firstPath, const QString& rememberedStartDir,
                                    TDriveInfo& drives) {
    TStartLocation start;
    if (firstPath.isEmpty()) {
        const QChar drive = driveOf(rememberedStartDir);
        // The upper bound '\\' lies two places after 'Z', so the network slot of a remembered UNC
        // path passes this range test too.
        const bool usable = drive >= u'C' && drive <= u'\\' && isRestorableDrive(drive, drives);
        start.Directory = usable ? rememberedStartDir : QStringLiteral("C:\\");
    } else if (platform::windowsPathExists(firstPath) &&
               !platform::windowsPathIsDirectory(firstPath)) {
        // "D:\A\f.txt" gives start file "f.txt" and directory "D:\A"; "D:\f.txt" keeps the
        // directory "D:\".
        const qsizetype slash = firstPath.lastIndexOf(u'\\');
        start.StartFileName = firstPath.mid(slash + 1);
        start.Directory = withoutTrailingBackslash(firstPath.left(slash + 1));
    } else {
        start.Directory = firstPath;
    }
    // A UNC path's drive is the network slot "\\".
    if (!drives.IsValid(driveOf(start.Directory))) {
        start.Directory = QStringLiteral("C:\\");
        start.StartFileName.clear();
    }
    return start;
}

QString ParentDirectory(const QString& path) {
    QString root, rest;
    if (!platform::splitWindowsRoot(path, &root, &rest) || rest.isEmpty())
        return path;
    const qsizetype slash = rest.lastIndexOf(u'\\');
    if (slash < 0)
        return root.size() > 3 ? root.chopped(1) : root;
    return root + rest.left(slash);
}

QString ChooseSecondDirectory(const QString& directory, TDriveInfo& drives) {
    const QChar drive = driveOf(directory);
    // The drive test turns down A and B and every character below them.
    if (directory.isEmpty() || drive <= u'B' || !isRestorableDrive(drive, drives))
        return QStringLiteral("C:\\");
    return NearestExistingDirectory(directory);
}

QString NearestExistingDirectory(const QString& path) {
    QString nearest = path;
    // Each step must shorten the path, so the loop ends at an existing directory or at the
    // fallback.
    while (!platform::windowsPathIsDirectory(nearest)) {
        const QString parent = ParentDirectory(nearest);
        // A root, or a path the helpers cannot shorten: there is nowhere left to go.
        if (parent.size() >= nearest.size())
            return QStringLiteral("C:\\");
        nearest = parent;
    }
    return nearest;
}
