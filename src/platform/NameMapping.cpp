#include "platform/NameMapping.h"

namespace platform {

namespace {

constexpr char16_t kReservedBase = 0xF000; // U+F001..U+F07F for mapped ASCII characters
constexpr char16_t kRawByteBase = 0xDC00;  // U+DC80..U+DCFF for bytes 0x80..0xFF

// The characters a Windows name cannot hold wherever they stand.
bool isReservedAscii(char16_t c) {
    switch (c) {
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
        return true;
    default:
        return c >= 0x01 && c <= 0x1F;
    }
}

bool isDotOrBlank(char16_t c) {
    return c == '.' || c == ' ';
}

// True for the code units hostNameToWindows makes of single ASCII characters.
bool isMappedAscii(char16_t c) {
    if (c <= kReservedBase || c >= kReservedBase + 0x80)
        return false;
    const char16_t ascii = c - kReservedBase;
    return isReservedAscii(ascii) || isDotOrBlank(ascii);
}

bool isRawByte(char16_t c) {
    return c >= 0xDC80 && c <= 0xDCFF;
}

// Code points that stand for mapped characters; found as UTF-8 on disk they are carried
// as raw bytes, so they cannot be mistaken for one.
bool isEscapeRange(char32_t code) {
    return code >= kReservedBase && code < kReservedBase + 0x80;
}

// Length of the valid UTF-8 sequence at p with its code point in *code, or 0 when the bytes
// there are not one. Decoded here rather than with QString::fromUtf8, which drops U+FEFF as
// a byte-order mark.
int decodeUtf8(const unsigned char* p, const unsigned char* end, char32_t* code) {
    const unsigned char c = p[0];
    int length;
    char32_t minimum;
    if (c < 0x80) {
        *code = c;
        return 1;
    }
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        *code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        *code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        *code = c & 0x07;
    } else {
        return 0;
    }
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        *code = (*code << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond Unicode are not UTF-8.
    if (*code < minimum || *code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF))
        return 0;
    return length;
}

void appendUtf8(QByteArray& out, char32_t code) {
    if (code < 0x80) {
        out.append(char(code));
    } else if (code < 0x800) {
        out.append(char(0xC0 | (code >> 6)));
        out.append(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.append(char(0xE0 | (code >> 12)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    } else {
        out.append(char(0xF0 | (code >> 18)));
        out.append(char(0x80 | ((code >> 12) & 0x3F)));
        out.append(char(0x80 | ((code >> 6) & 0x3F)));
        out.append(char(0x80 | (code & 0x3F)));
    }
}

// The start of the run of dots and blanks that ends the name (end when there is none).
const unsigned char* trailingDotsAndBlanks(const unsigned char* begin, const unsigned char* end) {
    while (end > begin && isDotOrBlank(end[-1]))
        --end;
    return end;
}

} // namespace

QString hostNameToWindows(const char* name, qsizetype length) {
    const auto* p = reinterpret_cast<const unsigned char*>(name);
    const auto* end = p + length;
    const auto* trailing = trailingDotsAndBlanks(p, end);
    QString result;
    result.reserve(length);
    while (p < end) {
        char32_t code;
        const int n = decodeUtf8(p, end, &code);
        if (n == 0 || isEscapeRange(code)) {
            for (const auto* last = p + qMax(n, 1); p < last; ++p)
                result.append(QChar(char16_t(kRawByteBase + *p)));
            continue;
        }
        const bool mapped = code < 0x80 && (isReservedAscii(char16_t(code)) || p >= trailing);
        if (mapped) {
            result.append(QChar(char16_t(kReservedBase + code)));
        } else if (QChar::requiresSurrogates(code)) {
            result.append(QChar(QChar::highSurrogate(code)));
            result.append(QChar(QChar::lowSurrogate(code)));
        } else {
            result.append(QChar(char16_t(code)));
        }
        p += n;
    }
    return result;
}

QByteArray windowsNameToHost(const QString& name) {
    QByteArray result;
    result.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 == name.size() || !name.at(i + 1).isLowSurrogate())
                return {};
            appendUtf8(result, QChar::surrogateToUcs4(c, name.at(++i).unicode()));
        } else if (QChar::isLowSurrogate(c)) {
            if (!isRawByte(c))
                return {};
            result.append(char(c - kRawByteBase));
        } else if (isMappedAscii(c)) {
            result.append(char(c - kReservedBase));
        } else {
            appendUtf8(result, c);
        }
    }
    return result;
}

bool isValidWindowsName(const QString& name) {
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        if (c < 0x20 || c == '/' || isReservedAscii(c))
            return false;
    }
    // Also empty for a name whose surrogates have no host form.
    const QByteArray host = windowsNameToHost(trimTrailingDotsAndBlanks(name));
    return !host.isEmpty() && host != "." && host != "..";
}

bool hasMappedCharacters(const QString& name) {
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            ++i; // a character beyond U+FFFF, whatever its low half
        else if (isMappedAscii(c.unicode()) || isRawByte(c.unicode()))
            return true;
    }
    return false;
}

QString caseFoldedName(const QString& name) {
    QString result;
    result.reserve(name.size());
    qsizetype runStart = 0;
    // Folds the text between lone surrogates, which Qt folds well, and keeps those as they are.
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            result += QStringView(name).mid(runStart, i - runStart).toString().toCaseFolded();
            result += c;
            runStart = i + 1;
        }
    }
    result += QStringView(name).mid(runStart).toString().toCaseFolded();
    return result;
}

QString trimTrailingDotsAndBlanks(const QString& name) {
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return name;
    qsizetype end = name.size();
    while (end > 0 && isDotOrBlank(name.at(end - 1).unicode()))
        --end;
    return name.left(end);
}

} // namespace platform
