#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

#include <array>

// The character codes the hex viewer shows a file in, and the offset styles of its offset
// column; the numbers are those stored in the settings.
enum TTranslationType : int { ttAnsi = 0, ttDos8 = 1, ttASCII = 2, ttMac = 3, ttEBCDIC = 4 };
enum TOffsetDisplayStyle : int { odHex = 0, odDec = 1, odOctal = 2, odNone = 3 };

// "ANSI" here is the single-byte code CP1252 and "OEM" is CP850. The viewer's character
// column shows a file byte as the character it stands for in the chosen code; the search
// converts a pattern typed as ANSI into the file's code.

// The character a file byte stands for in the code, before masking; -1 when the code has
// none for it (EBCDIC outside the shown subset). ttASCII reads as ttDos8 here: its bytes
// from 0x80 up are only masked for display, and the search still finds them.
int HexCodeChar(TTranslationType code, uchar fileByte);

// The file byte that stands for the character ch in the code; -1 when the code has none.
int HexCodeByte(TTranslationType code, QChar ch);

// The character a file byte is shown as: the byte translated, then, with maskWhiteSpaces,
// any result below 0x20 as maskChar. ttASCII shows bytes from 0x80 up as maskChar.
QChar HexDisplayChar(TTranslationType code, uchar fileByte, bool maskWhiteSpaces, QChar maskChar);

// The ANSI byte a Mac byte from 0x80 up is shown as, and back (bytes below 0x80 are the
// same in both).
uchar HexMacToAnsi(uchar mac);
uchar HexAnsiToMac(uchar ansi);

// An ANSI (CP1252) pattern in the file's code; false when a byte has no counterpart there,
// since such a pattern cannot occur in the file.
bool HexAnsiToFileCode(TTranslationType code, const QByteArray& ansi, QByteArray* fileCode);

// The CP1252 lower case of a byte, as the Windows locale lowers ANSI text; independent of
// the host's locale.
uchar HexLowerAnsi(uchar ansi);

// A table that lowers file bytes of a code for a search that ignores case: each byte
// becomes the byte of its character's lower case in the same code, where the code has it;
// bytes without a character stay as they are.
std::array<uchar, 256> HexCaseFoldTable(TTranslationType code);

// The shown characters of all 256 bytes for one setting, for painting.
class THexCharTable {
public:
    THexCharTable(TTranslationType code, bool maskWhiteSpaces, QChar maskChar);
    QChar At(uchar fileByte) const { return FChars[fileByte]; }

private:
    std::array<QChar, 256> FChars;
};
