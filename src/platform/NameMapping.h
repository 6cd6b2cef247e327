#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Host file names may hold what a Windows path cannot carry. It is mapped one-to-one into
// code points that a name read from disk never yields as themselves, as SMB servers do:
// - the characters \ : * ? " < > | and the control characters U+0001..U+001F become U+F000
//   plus the character ("a?b" -> "a" U+F03F "b", a line feed U+F00A);
// - the dots and blanks at the end of a name become U+F02E and U+F020 (all of them in a name
//   made only of dots and blanks: "..." -> U+F02E U+F02E U+F02E), because Windows drops
//   trailing dots and blanks from every name it is given;
// - bytes that are not part of valid UTF-8 become U+DC80..U+DCFF (U+DC00 plus the byte);
// - a code point U+F000..U+F07F found as UTF-8 on disk is carried as its three bytes, each
//   mapped as above, so it is never taken for one of the mapped characters.
// Everything else, U+FEFF included, is itself; characters beyond U+FFFF are surrogate pairs.
// So windowsNameToHost(hostNameToWindows(x)) == x for every host name x, and no two host
// names share a Windows name, not even when case is ignored, unless they differ in case.

// The Windows name for one host name component (no '/' inside).
QString hostNameToWindows(const char* name, qsizetype length);
inline QString hostNameToWindows(const QByteArray& name) {
    return hostNameToWindows(name.constData(), name.size());
}

// The host bytes for one Windows name component; exact inverse of hostNameToWindows. Mapped
// characters become their bytes wherever they stand (U+F02E inside a name is a plain dot),
// a surrogate pair the character it encodes, everything else its UTF-8. Raw trailing dots
// and blanks are kept: dropping them is the path lookup's business (toHostPath). Empty when
// the name holds a surrogate that is neither half of a pair nor a mapped byte: no host name
// gives such a Windows name, and no host name stands for it.
QByteArray windowsNameToHost(const QString& name);

// True when a Windows name component can name a host entry: it is not empty, holds no
// character below U+0020 and none of \ / : * ? " < > | (their mapped forms are fine), no
// surrogate that is neither half of a pair nor a mapped byte, and once its raw trailing dots
// and blanks are dropped, as a name to create loses them, its host name is neither empty nor
// "." nor "..". The Windows name of every host entry is valid.
bool isValidWindowsName(const QString& name);

// True when a Windows name component holds one of the mapped characters above (a surrogate
// pair is no raw byte, whatever its low half), so it names a host file that the program
// itself would never create under a name the user typed.
bool hasMappedCharacters(const QString& name);

// The name case-folded for comparing names case-insensitively, with mapped characters and
// surrogate pairs kept whole. Use it instead of QString::toCaseFolded (and toUpper, toLower)
// on Windows names: those turn a lone surrogate that follows a changed character into U+FFFD,
// so the names of the host files "A\x81" and "A\x82" would meet.
QString caseFoldedName(const QString& name);

// Drops raw trailing dots and blanks from a name component, as Windows does with the names
// it is given ("a. " -> "a", "..." -> ""); their mapped forms U+F02E and U+F020 stay, so the
// Windows name of a host entry never changes. "." and ".." stay as they are. toHostPath
// applies it only to a typed name that does not exist as typed.
QString trimTrailingDotsAndBlanks(const QString& name);

} // namespace platform
