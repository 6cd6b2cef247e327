#pragma once

#include <QString>

// Shortcuts as the lists meet them: symbolic links (the program's own are "<name>.lnk")
// and desktop files of Type=Link pointing at a local file (URL=file://...). Resolving one
// reads it as data; a desktop file is never run, whatever its type.

// Whether a file name says the file is a shortcut: it ends in ".lnk" or ".desktop"
// (letter case ignored).
bool IsShortcutName(const QString& name);

// Whether the file at path (a Windows path) is a shortcut: a symbolic link, or a desktop
// file of Type=Link, named as IsShortcutName says. Any other file of such a name (a desktop
// application, a Windows shortcut file copied here) is a document.
bool IsShortcutFile(const QString& path);

// The target of the shortcut linkPath (a Windows path) as a Windows path: a symbolic
// link's target (a relative one taken from the link's folder), or a desktop link's local
// file. Empty when linkPath is neither, the target does not exist, or no drive holds it.
// The link itself is never changed.
QString ResolveShortcut(const QString& linkPath);
