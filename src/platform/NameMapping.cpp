#include "platform/NameMapping.h"

namespace platform {

namespace {

constexpr char16_t kReservedBase = 0xF000;
constexpr char16_t kRawByteBase = 0xDC00; // U+DC80..U+DCFF for bytes 0x80..0xFF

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
        return false;
    }
}

// Length of the valid UTF-8 sequence at p, or 0 when the bytes there are not one.
int utf8SequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = p[0];
    int length;
    char32_t minimum;
    char32_t code;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        minimum = 0x80;
        code = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        minimum = 0x800;
        code = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        minimum = 0x10000;
        code = c & 0x07;
    } else {
        return 0;
    }
    if (end - p < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond Unicode are not UTF-8.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString hostNameToWindows(const char* name, qsizetype length) {
    const auto* p = reinterpret_cast<const unsigned char*>(name);
    const auto* end = p + length;
    QString result;
    result.reserve(length);
    while (p < end) {
        if (*p < 0x80) {
            const char16_t c = *p++;
            result.append(QChar(isReservedAscii(c) ? char16_t(kReservedBase + c) : c));
            continue;
        }
        const int n = utf8SequenceLength(p, end);
        if (n == 0) {
            result.append(QChar(char16_t(kRawByteBase + *p++)));
            continue;
        }
        const QString decoded = QString::fromUtf8(reinterpret_cast<const char*>(p), n);
        // A host name that already holds a private-use or escape character would not
        // map back uniquely; carry its bytes as raw bytes instead.
        const char16_t first = decoded.at(0).unicode();
        if (decoded.size() == 1 && ((first >= kReservedBase && first < kReservedBase + 0x80) ||
                                    (first >= 0xDC80 && first <= 0xDCFF))) {
            for (int i = 0; i < n; ++i)
                result.append(QChar(char16_t(kRawByteBase + p[i])));
        } else {
            result.append(decoded);
        }
        p += n;
    }
    return result;
}

QByteArray windowsNameToHost(const QString& name) {
    QByteArray result;
    result.reserve(name.size());
    QString pending;
    auto flush = [&] {
        if (!pending.isEmpty()) {
            result.append(pending.toUtf8());
            pending.clear();
        }
    };
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        if (c >= kReservedBase && c < kReservedBase + 0x80 && isReservedAscii(c - kReservedBase)) {
            flush();
            result.append(char(c - kReservedBase));
        } else if (c >= 0xDC80 && c <= 0xDCFF) {
            flush();
            result.append(char(c - kRawByteBase));
        } else {
            pending.append(ch);
        }
    }
    flush();
    return result;
}

bool hasMappedCharacters(const QString& name) {
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        if ((c >= kReservedBase && c < kReservedBase + 0x80) || (c >= 0xDC80 && c <= 0xDCFF))
            return true;
    }
    return false;
}

QString trimTrailingDotsAndBlanks(const QString& name) {
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return name;
    qsizetype end = name.size();
    while (end > 0 && (name.at(end - 1) == u'.' || name.at(end - 1) == u' '))
        --end;
    return name.left(end);
}

} // namespace platform
