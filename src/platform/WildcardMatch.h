#pragma once

#include <QString>
#include <QStringView>

namespace platform {

// The one wildcard matcher of the program, for name masks in lists and for the sources of
// file operations. Only the ASCII "*" (any run of characters, also none) and "?" (exactly
// one character) are wildcards; every other character is literal, "[" and "]" as well as
// U+F02A and U+F03F, under which a host name that holds "*" or "?" is shown. A character is
// a code point: "?" takes an emoji (a surrogate pair) as one character.

// True when name holds a wildcard, so that it is a mask and not the name of one entry.
bool hasWildcards(QStringView name);

// The form of a mask that matchFolded compares: case-folded (any script) with the name
// mapping's folding, which keeps the mapped forms of host bytes apart.
QString foldedMask(const QString& mask);

// The form of a name that matchFolded compares: case-folded as foldedMask and, for a name
// without any ".",
// a "." appended, so that "*." selects names without extension, "*.*" every name, and the
// mask "readme" does not take a file named README (Windows matches that way).
QString foldedForMatch(const QString& name);

// Whether name matches mask, folded with foldedMask and foldedForMatch. A "*" takes as many
// characters as the rest of the mask needs, so "*.???" matches "photo.2020.jpg". An empty mask
// matches nothing. Linear in practice, at worst the product of both lengths.
bool matchFolded(QStringView mask, QStringView foldedName);

// Whether name matches mask, without regard to case, with the "." rule of foldedForMatch.
bool matchesWildcard(const QString& mask, const QString& name);

} // namespace platform
