#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class TDriveInfo;

// The program's command line: ["/I=" settings file] ["/N"] [first path [second path]].

// What the first pass finds: the settings file, where the path arguments begin and
// whether a start file is shown in the quick view.
struct TCommandLineFirstPass {
    QString IniFile;      // host path of the settings file
    int FirstPathArg = 1; // index into the arguments (0 is the program)
    bool AutoViewStartFile = true;
};

// args[0] is the program. "/I=" + an existing file (a Windows path, or a host path
// beginning with "/") names the settings file, and the path arguments begin after it;
// otherwise the settings file is defaultIniFile. Every "/N" from the first path
// argument on switches the quick view of the start file off; one standing exactly at
// the first path position moves that position on.
TCommandLineFirstPass CommandLineFirstPass(const QStringList& args, const QString& defaultIniFile);

// A path argument as a Windows path in its stored spelling, or empty when the argument
// is no path argument. Path arguments are "X:\..." and "\\SERVER\SHARE..."; a host path
// beginning with "/" (other than the switches "/N" and "/I=") is translated first. Existing
// components are found exact first, then case-insensitively.
QString PathArgument(const QString& arg);

// The second pass: the first path argument and, only when that is one, the next.
struct TCommandLinePaths {
    QString FirstPath;
    QString SecondPath;
};
TCommandLinePaths CommandLineSecondPass(const QStringList& args, int firstPathArg);

// Where the first file window starts, and the file to select there.
struct TStartLocation {
    QString Directory;
    QString StartFileName; // empty when the first path names a directory
};

// The first directory: with no first path the remembered start directory when its
// drive is a fixed or network drive (or "C:\"); a file argument gives its directory
// and its name as start file; a directory argument is used as it is. A directory whose
// drive is not valid becomes "C:\".
TStartLocation ChooseFirstDirectory(const QString& firstPath, const QString& rememberedStartDir,
                                    TDriveInfo& drives);

// The second file window's start directory: the nearest existing directory of the
// remembered or given one when its drive is a fixed or network drive, else "C:\".
QString ChooseSecondDirectory(const QString& directory, TDriveInfo& drives);

// "C:\A\B" -> "C:\A"; "C:\A" -> "C:\"; a root stays itself.
QString ParentDirectory(const QString& path);

// The path itself when it is a directory, else the nearest of its parents that is one;
// "C:\" when none is (a share that is gone, a path without a root such as "D:foo").
QString NearestExistingDirectory(const QString& path);
