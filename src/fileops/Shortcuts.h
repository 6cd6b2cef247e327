#pragma once

#include <QByteArray>
#include <QString>

// Shortcuts the program makes: symbolic links named as Windows names its shortcut files,
// "<name>.lnk", pointing at the target's place on this system. A link has no room for a
// description or a working folder; the target's own folder serves as one.

// Makes linkFile (a Windows path; the target's path plus ".lnk" when empty) point at the
// Windows path target. Never replaces anything at linkFile. 0, or an errno value (EEXIST
// when linkFile is taken, ENOENT when target or the link's folder cannot be reached).
int CreateShortcut(const QString& target, const QString& linkFile = QString());
// The same for a target given as a host path (a file from another program's clipboard,
// which may lie outside every drive).
int CreateShortcutToHost(const QByteArray& hostTarget, const QString& linkFile);

// A name from outside (a volume label, a type description) as one component of a file
// name: the characters no name may hold and control characters become "_", trailing dots
// and blanks go; empty when nothing is left.
QString ShortcutNameFrom(const QString& text);
