/*
 * Converts between Unicode and code pages 850 and 1252 through tables of their upper 128 bytes,
 * with ASCII passing through unchanged. Decoding indexes a table per byte. Encoding looks each
 * code point up in a reverse hash, built once per code page on first use. Text of unknown encoding
 * is read as UTF-8 and, on any error, as CP1252. cutUtf8 shortens UTF-8 without splitting a
 * character.
 */
#include "platform/Codepage.h"

#include <QHash>
#include <QStringDecoder>

#include <array>

namespace platform {

namespace {

using HighHalf = std::array<char16_t, 128>;

// Bytes 0x80..0xFF of CP850; 0x00..0x7F are ASCII.
constexpr HighHalf kCp850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Bytes 0x80..0xFF of CP1252; the unassigned bytes keep their C1 control, as in
// Windows' own table, so a round trip never loses them.
constexpr HighHalf kCp1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3,
    0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

QString decodeWith(const HighHalf& table, const QByteArray& bytes) {
    // Each byte gives one UTF-16 unit, since every table entry is a char16_t, so the length is
    // known up front.
    QString result(bytes.size(), Qt::Uninitialized);
    QChar* out = result.data();
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        *out++ = QChar(b < 0x80 ? char16_t(b) : table[b - 0x80]);
    }
    return result;
}

QHash<char32_t, char> reverseOf(const HighHalf& table) {
    QHash<char32_t, char> reverse;
    // insert replaces, so a code point listed twice maps to the later byte.
    for (int i = 0; i < 128; ++i)
        reverse.insert(table[i], char(0x80 + i));
    return reverse;
}

QByteArray encodeWith(const QHash<char32_t, char>& reverse, const QString& text) {
    QByteArray result;
    result.reserve(text.size());
    // toUcs4 joins surrogate pairs, so a character outside the BMP yields one unmappable byte, not
    // two.
    for (const char32_t code : text.toUcs4()) {
        if (code < 0x80)
            result.append(char(code));
        else
            result.append(reverse.value(code, kUnmappableByte));
    }
    return result;
}

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Bytes in the UTF-8 sequence a lead byte starts, or 0 for a byte that starts none.
int utf8LeadLength(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80)
        return 1;
    if ((b & 0xE0) == 0xC0)
        return 2;
    if ((b & 0xF0) == 0xE0)
        return 3;
    if ((b & 0xF8) == 0xF0)
        return 4;
    // Continuation bytes and bytes 0xF8..0xFF start nothing.
    return 0;
}

} // namespace

QString decodeCp850(const QByteArray& bytes) {
    return decodeWith(kCp850, bytes);
}

QByteArray encodeCp850(const QString& text) {
    static const QHash<char32_t, char> reverse = reverseOf(kCp850);
    return encodeWith(reverse, text);
}

QString decodeCp1252(const QByteArray& bytes) {
    return decodeWith(kCp1252, bytes);
}

QByteArray encodeCp1252(const QString& text) {
    static const QHash<char32_t, char> reverse = reverseOf(kCp1252);
    return encodeWith(reverse, text);
}

QString decodeUtf8OrCp1252(const QByteArray& bytes) {
    // Stateless, so that a sequence cut off at the end counts as an error too.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // Any invalid or cut-off sequence sends the whole input through CP1252, not only the bad
    // bytes; ASCII reads the same either way.
    if (decoder.hasError())
        return decodeCp1252(bytes);
    return text;
}

QByteArray oemToAnsi(const QByteArray& oem) {
    // The result is UTF-8 bytes.
    return decodeCp850(oem).toUtf8();
}

QByteArray ansiToOem(const QByteArray& ansi) {
    // The input may be UTF-8 or CP1252; characters that CP850 lacks become the unmappable byte.
    return encodeCp850(decodeUtf8OrCp1252(ansi));
}

QByteArray cutUtf8(const QByteArray& utf8, qsizetype maxBytes) {
    if (maxBytes <= 0)
        return {};
    if (utf8.size() <= maxBytes)
        return utf8;
    // The first byte that no longer fits: when it continues a sequence, the whole
    // sequence goes, provided its lead byte really starts one that long.
    qsizetype lead = maxBytes;
    // Walks back over at most three continuation bytes to the lead of the sequence the cut falls
    // into.
    while (lead > 0 && maxBytes - lead < 3 && isContinuationByte(utf8.at(lead)))
        --lead;
    // Example with maxBytes 5 and "abcd" followed by a three-byte sequence at bytes 4..6: byte 5
    // continues it, so lead moves to 4, and since 4 + 3 > 5 the result is "abcd". A lead of length
    // 0, or a sequence that fits, leaves the cut at maxBytes.
    if (lead < maxBytes && lead + utf8LeadLength(utf8.at(lead)) > maxBytes)
        return utf8.left(lead);
    return utf8.left(maxBytes);
}

} // namespace platform
