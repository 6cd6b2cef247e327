#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Host file names may hold characters a Windows path cannot carry. They are mapped
// one-to-one into the Unicode private use area, as SMB servers do: the characters
// \ : * ? " < > | become U+F000 plus the character, and bytes that are not valid
// UTF-8 become U+DC80 plus (byte - 0x80). The mapping is undone at the boundary, so
// such files can still be listed, renamed and deleted.

// The Windows name for one host name component (no '/' inside).
QString hostNameToWindows(const char* name, qsizetype length);
inline QString hostNameToWindows(const QByteArray& name) {
    return hostNameToWindows(name.constData(), name.size());
}

// The host bytes for one Windows name component; exact inverse of hostNameToWindows.
QByteArray windowsNameToHost(const QString& name);

// True when a Windows name component carries one of the mapped characters, so it
// names a host file that the program itself would never create.
bool hasMappedCharacters(const QString& name);

// Drops trailing dots and blanks from a name component, as Windows does ("a. " -> "a").
// "." and ".." stay as they are.
QString trimTrailingDotsAndBlanks(const QString& name);

} // namespace platform
