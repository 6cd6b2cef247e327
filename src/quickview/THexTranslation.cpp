/*
 * Maps between file bytes and characters for the hex viewer's translations. ANSI is CP1252, and
 * Dos8 and ASCII are CP850. Mac goes through two fixed byte maps to and from ANSI, and EBCDIC
 * through a partial map built from runs and single codes. The lookup tables are built once, on
 * first use, as function-local statics. HexCodeChar goes from byte to character and HexCodeByte
 * the other way. Display, search translation and case folding are all built on these two.
 */
#include "quickview/THexTranslation.h"

#include "platform/Codepage.h"

#include <utility>

namespace {

// Mac bytes 0x80..0xFF as ANSI bytes.
constexpr std::array<uchar, 128> kMacToAnsi = {
    196, 197, 199, 201, 209, 214, 220, 225, 224, 226, 228, 227, 229, 231, 233, 232, //
    234, 235, 237, 236, 238, 239, 241, 243, 242, 244, 246, 245, 250, 249, 251, 252, //
    221, 176, 162, 163, 167, 128, 182, 223, 174, 169, 129, 180, 168, 130, 198, 216, //
    131, 177, 190, 132, 165, 181, 143, 133, 189, 188, 134, 170, 186, 135, 230, 248, //
    191, 161, 172, 136, 159, 137, 144, 171, 187, 138, 160, 192, 195, 213, 145, 166, //
    173, 139, 179, 178, 140, 185, 247, 215, 255, 141, 142, 164, 208, 240, 222, 254, //
    253, 183, 146, 147, 148, 194, 202, 193, 203, 200, 205, 206, 207, 204, 211, 212, //
    149, 210, 218, 219, 217, 158, 150, 151, 175, 152, 153, 154, 184, 155, 156, 157,
};

// ANSI bytes 0x80..0xFF as Mac bytes.
constexpr std::array<uchar, 128> kAnsiToMac = {
    165, 170, 173, 176, 179, 183, 186, 189, 195, 197, 201, 209, 212, 217, 218, 182, //
    198, 206, 226, 227, 228, 240, 246, 247, 249, 250, 251, 253, 254, 255, 245, 196, //
    202, 193, 162, 163, 219, 180, 207, 164, 172, 169, 187, 199, 194, 208, 168, 248, //
    161, 177, 211, 210, 171, 181, 166, 225, 252, 213, 188, 200, 185, 184, 178, 192, //
    203, 231, 229, 204, 128, 129, 174, 130, 233, 131, 230, 232, 237, 234, 235, 236, //
    220, 132, 241, 238, 239, 205, 133, 215, 175, 244, 242, 243, 134, 160, 222, 167, //
    136, 135, 137, 139, 138, 140, 190, 141, 143, 142, 144, 145, 147, 146, 148, 149, //
    221, 150, 152, 151, 153, 155, 154, 214, 191, 157, 156, 158, 159, 224, 223, 216,
};

// The EBCDIC codes the viewer shows: code page 037 for the blank, the letters, the digits
// and the ASCII punctuation without [ ] ^ { }, except that 0x4F shows as ANSI 0xFE, 0x51
// as "&" and 0x6A as "|". Every other code has no character.
constexpr std::pair<uchar, uchar> kEbcdicRuns[] = {
    {0x81, 'a'}, {0x91, 'j'}, {0xA2, 's'}, {0xC1, 'A'}, {0xD1, 'J'}, {0xE2, 'S'}, {0xF0, '0'},
};
// Both 0x50 and 0x51 show as "&"; ansiToEbcdic settles which one is used for searching.
constexpr std::pair<uchar, uchar> kEbcdicSingles[] = {
    {0x40, ' '}, {0x4B, '.'},  {0x4C, '<'}, {0x4D, '('}, {0x4E, '+'}, {0x4F, 0xFE},
    {0x50, '&'}, {0x51, '&'},  {0x5A, '!'}, {0x5B, '$'}, {0x5C, '*'}, {0x5D, ')'},
    {0x5E, ';'}, {0x60, '-'},  {0x61, '/'}, {0x6A, '|'}, {0x6B, ','}, {0x6C, '%'},
    {0x6D, '_'}, {0x6E, '>'},  {0x6F, '?'}, {0x79, '`'}, {0x7A, ':'}, {0x7B, '#'},
    {0x7C, '@'}, {0x7D, '\''}, {0x7E, '='}, {0x7F, '"'}, {0xA1, '~'}, {0xE0, '\\'},
};

// EBCDIC byte to ANSI byte, 0 for none (no shown character is ANSI 0).
std::array<uchar, 256> makeEbcdicToAnsi() {
    // Zero-initialised, so every code without an entry reads 0 (no character).
    std::array<uchar, 256> table{};
    for (const auto& [code, first] : kEbcdicRuns) {
        // Runs starting at 's' or 'S' cover 8 codes, the digit run covers 10, and the others 9.
        // For example {0x81, 'a'} fills 0x81..0x89 with 'a'..'i'.
        const int length = first == 's' || first == 'S' ? 8 : first == '0' ? 10 : 9;
        for (int i = 0; i < length; ++i)
            table[code + i] = uchar(first + i);
    }
    // Singles are written after the runs, so a single wins over a run on the same code.
    for (const auto& [code, ansi] : kEbcdicSingles)
        table[code] = ansi;
    return table;
}

const std::array<uchar, 256>& ebcdicToAnsi() {
    // The local static is initialised once, on first call, and C++ makes that initialisation safe
    // across threads.
    static const std::array<uchar, 256> table = makeEbcdicToAnsi();
    return table;
}

// ANSI byte to EBCDIC byte, -1 for none; "&" goes to its code page 037 code 0x50.
const std::array<int, 256>& ansiToEbcdic() {
    static const std::array<int, 256> table = [] {
        std::array<int, 256> reverse;
        reverse.fill(-1);
        // Counting down lets the lowest code win when several codes show the same ANSI byte: "&"
        // ends at 0x50, not 0x51.
        for (int code = 255; code >= 0; --code)
            if (ebcdicToAnsi()[code] != 0)
                reverse[ebcdicToAnsi()[code]] = code;
        return reverse;
    }();
    return table;
}

// The characters of the 256 bytes in the code page decode reads.
QString everyByte(QString (*decode)(const QByteArray&)) {
    // The bytes are in order, so at(byte) and byteIn rely on the decoded string holding each
    // byte's character at the byte's own index.
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    return decode(all);
}

const QString& cp1252Chars() {
    static const QString chars = everyByte(platform::decodeCp1252);
    return chars;
}

const QString& cp850Chars() {
    static const QString chars = everyByte(platform::decodeCp850);
    return chars;
}

// The byte of ch in a 256-character table, -1 when it is not there.
int byteIn(const QString& table, QChar ch) {
    // indexOf returns the first match, so if two bytes decode to the same character, the lower
    // byte is chosen.
    const qsizetype index = table.indexOf(ch);
    return index < 0 ? -1 : int(index);
}

int ansiByte(QChar ch) {
    return byteIn(cp1252Chars(), ch);
}

} // namespace

uchar HexMacToAnsi(uchar mac) {
    // Bytes below 0x80 are the same in both codes.
    return mac < 0x80 ? mac : kMacToAnsi[mac - 0x80];
}

uchar HexAnsiToMac(uchar ansi) {
    return ansi < 0x80 ? ansi : kAnsiToMac[ansi - 0x80];
}

int HexCodeChar(TTranslationType code, uchar fileByte) {
    switch (code) {
    case ttDos8:
    case ttASCII:
        // ttASCII reads CP850 here too; HexDisplayChar hides its bytes from 0x80 up.
        return cp850Chars().at(fileByte).unicode();
    case ttMac:
        return cp1252Chars().at(HexMacToAnsi(fileByte)).unicode();
    case ttEBCDIC: {
        const uchar ansi = ebcdicToAnsi()[fileByte];
        // -1 for an EBCDIC code the viewer shows no character for.
        return ansi == 0 ? -1 : cp1252Chars().at(ansi).unicode();
    }
    case ttAnsi:
        break;
    }
    return cp1252Chars().at(fileByte).unicode();
}

int HexCodeByte(TTranslationType code, QChar ch) {
    switch (code) {
    case ttDos8:
    case ttASCII:
        return byteIn(cp850Chars(), ch);
    case ttMac: {
        const int ansi = ansiByte(ch);
        // A character goes to its ANSI byte first and then to the Mac byte; -1 if ANSI lacks it.
        return ansi < 0 ? -1 : HexAnsiToMac(uchar(ansi));
    }
    case ttEBCDIC: {
        const int ansi = ansiByte(ch);
        // Also -1 when ANSI has the character but no EBCDIC code shows it.
        return ansi < 0 ? -1 : ansiToEbcdic()[ansi];
    }
    case ttAnsi:
        break;
    }
    return ansiByte(ch);
}

QChar HexDisplayChar(TTranslationType code, uchar fileByte, bool maskWhiteSpaces, QChar maskChar) {
    // With ttASCII, bytes 0x80 and up always show the mask. Characters below 0x20 show it only
    // when maskWhiteSpaces is set.
    const int ch = code == ttASCII && fileByte >= 0x80 ? -1 : HexCodeChar(code, fileByte);
    if (ch < 0 || (maskWhiteSpaces && ch < 0x20))
        return maskChar;
    return QChar(char16_t(ch));
}

bool HexAnsiToFileCode(TTranslationType code, const QByteArray& ansi, QByteArray* fileCode) {
    // fileCode is written only after every byte converted; on failure it is left as it was.
    QByteArray result(ansi.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < ansi.size(); ++i) {
        // Each ANSI byte is decoded as CP1252 and re-encoded in the target code. Under ttEBCDIC
        // "A" (0x41) becomes 0xC1, from the run {0xC1, 'A'}.
        const int b = HexCodeByte(code, cp1252Chars().at(uchar(ansi[i])));
        if (b < 0)
            return false;
        result[i] = char(b);
    }
    *fileCode = result;
    return true;
}

uchar HexLowerAnsi(uchar ansi) {
    // Built once, then reused on every call.
    static const std::array<uchar, 256> table = HexCaseFoldTable(ttAnsi);
    return table[ansi];
}

std::array<uchar, 256> HexCaseFoldTable(TTranslationType code) {
    std::array<uchar, 256> table;
    for (int b = 0; b < 256; ++b) {
        const int ch = HexCodeChar(code, uchar(b));
        // The lower-case character is looked up in the same code. A byte without a character, or
        // whose lower case has no byte there, maps to itself. Under ttEBCDIC, 0xC1 ("A") maps to
        // 0x81 ("a").
        const int lower = ch < 0 ? -1 : HexCodeByte(code, QChar(char16_t(ch)).toLower());
        table[b] = uchar(lower < 0 ? b : lower);
    }
    return table;
}

// Precomputes the shown character of each of the 256 byte values for one setting.
THexCharTable::THexCharTable(TTranslationType code, bool maskWhiteSpaces, QChar maskChar) {
    for (int b = 0; b < 256; ++b)
        FChars[b] = HexDisplayChar(code, uchar(b), maskWhiteSpaces, maskChar);
}
