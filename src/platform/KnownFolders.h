#pragma once

#include "platform/WinPath.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace platform {

// The shell's special folders, numbered as the Windows CSIDL values the program was
// written against. Temp has no CSIDL; it takes a number of its own above them.
enum class SpecialFolder : int {
    Personal = 5,   // documents
    Favorites = 6,  // none on this platform
    SendTo = 9,     // none on this platform
    StartMenu = 11, // the desktop's application entries
    Desktop = 16,
    Fonts = 20,
    Templates = 21,
    ProgramFiles = 38, // /usr: installed programs keep their files in its bin, lib and share
    MyPictures = 39,
    Profile = 40, // the home directory
    Temp = 0xF0,  // the program's private temporary directory
};

// The XDG_*_DIR entries of a user-dirs.dirs file, read as data, never through a shell:
// comments and blank lines are skipped, the value may be in double quotes (where a
// backslash escapes the next character), "$HOME" and "${HOME}" at its start become home,
// and any other '$' stays as it is. Only absolute results are kept.
QHash<QByteArray, QByteArray> parseUserDirs(const QByteArray& content, const QByteArray& home);

// Host path of a special folder; empty when it does not exist or the platform has none.
// Desktop, documents, pictures and templates come from $XDG_CONFIG_HOME/user-dirs.dirs
// (default ~/.config), falling back to ~/Desktop, ~/Documents (then home itself),
// ~/Pictures and ~/Templates. The start menu is $XDG_DATA_HOME/applications and fonts
// $XDG_DATA_HOME/fonts, else /usr/share/fonts ($XDG_DATA_HOME defaults to
// ~/.local/share). Temp is created on first use (TempFiles.h).
QByteArray specialFolderHostPath(SpecialFolder folder);

// The same folder as a Windows path; empty when it does not exist or no drive holds it.
inline QString specialFolderPath(SpecialFolder folder) {
    const QByteArray host = specialFolderHostPath(folder);
    return host.isEmpty() ? QString() : toWindowsPath(host);
}

} // namespace platform
