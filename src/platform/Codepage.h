#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The program's two byte code pages: "OEM" is CP850 (DOS text, archive names of old
// tools) and "ANSI" is UTF-8, with CP1252 as the reading fallback for text that is not
// UTF-8. The tables are our own, so the results do not depend on the host's iconv.

// The byte every encoder writes for a character the code page does not hold.
inline constexpr char kUnmappableByte = '?';

// CP850 bytes to text; every byte has a character, so nothing is lost.
QString decodeCp850(const QByteArray& bytes);
// Text to CP850; each code point CP850 cannot hold (a surrogate pair counts once)
// becomes kUnmappableByte.
QByteArray encodeCp850(const QString& text);

// CP1252 bytes to text. The five unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// become the C1 controls of the same number, as Windows decodes them.
QString decodeCp1252(const QByteArray& bytes);
// Text to CP1252; code points it cannot hold become kUnmappableByte.
QByteArray encodeCp1252(const QString& text);

// UTF-8 text when the bytes are valid UTF-8 (a leading byte order mark is dropped),
// otherwise the bytes read as CP1252.
QString decodeUtf8OrCp1252(const QByteArray& bytes);

// OEM to ANSI: CP850 bytes to UTF-8.
QByteArray oemToAnsi(const QByteArray& oem);
// ANSI to OEM: UTF-8 (or, when not valid UTF-8, CP1252) bytes to CP850.
QByteArray ansiToOem(const QByteArray& ansi);

// The longest prefix of utf8 that fits in maxBytes bytes and ends on a character
// boundary, for fixed-size fields (maxBytes counts text bytes; a terminator is the
// caller's). Bytes that are not UTF-8 count as characters of one byte each.
QByteArray cutUtf8(const QByteArray& utf8, qsizetype maxBytes);

// The number of bytes of the UTF-8 sequence a lead byte starts: 1 to 4, or 0 for a
// continuation byte or a byte that starts no sequence.
int utf8LeadLength(char c);

} // namespace platform
