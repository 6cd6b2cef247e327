#include "quickview/TTextCodec.h"

#include "platform/Codepage.h"

#include <QStringDecoder>

#include <optional>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// The UTF-8 text of bytes, or nothing when they are not valid UTF-8.
std::optional<QString> strictUtf8(QByteArrayView bytes) {
    // Stateless, so that a sequence cut off at the end counts as an error; the initial
    // byte order mark is kept, since the caller has already taken off the one it knows.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The length of bytes without a UTF-8 sequence that is cut off at the end.
qsizetype withoutCutSequence(const QByteArray& bytes) {
    for (qsizetype back = 1; back <= 4 && back <= bytes.size(); ++back) {
        const auto b = static_cast<unsigned char>(bytes.at(bytes.size() - back));
        if ((b & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for its lead
        const int need = platform::utf8LeadLength(char(b));
        return need > back ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
}

TRawText decodeAnsi(const QByteArray& bytes) {
    const bool bom = bytes.startsWith(kUtf8Bom);
    if (auto text = strictUtf8(QByteArrayView(bytes).sliced(bom ? 3 : 0)))
        return {*text, bom ? TTextEncoding::Utf8Bom : TTextEncoding::Utf8};
    return {platform::decodeCp1252(bytes), TTextEncoding::Cp1252};
}

} // namespace

namespace TTextCodec {

TRawText decode(const QByteArray& read, TTextTranslation translation, bool truncated) {
    // A final CR of a front may be the first half of a CR LF in the part not read.
    const QByteArray bytes = truncated && read.endsWith('\r') ? read.chopped(1) : read;
    if (translation == ttlDOS8)
        return {platform::decodeCp850(bytes), TTextEncoding::Cp850};
    if (truncated) {
        const qsizetype whole = withoutCutSequence(bytes);
        if (whole < bytes.size()) {
            TRawText front = decodeAnsi(bytes.left(whole));
            if (front.encoding != TTextEncoding::Cp1252)
                return front;
        }
    }
    return decodeAnsi(bytes);
}

QByteArray encode(const QString& text, TTextEncoding encoding) {
    switch (encoding) {
    case TTextEncoding::Utf8Bom:
        return kUtf8Bom + text.toUtf8();
    case TTextEncoding::Cp1252:
        return platform::encodeCp1252(text);
    case TTextEncoding::Cp850:
        return platform::encodeCp850(text);
    case TTextEncoding::Utf8:
        break;
    }
    return text.toUtf8();
}

TTextEncoding savedEncoding(const QString& text, TTextEncoding encoding) {
    if (encoding != TTextEncoding::Cp1252)
        return encoding;
    return platform::decodeCp1252(platform::encodeCp1252(text)) == text ? encoding
                                                                        : TTextEncoding::Utf8;
}

TTextLines splitLines(const QString& text) {
    TTextLines lines;
    const qsizetype lineFeeds = text.count(u'\n');
    if (!text.contains(u'\r')) {
        // The common UNIX file: the text as it is, shared rather than copied.
        lines.text = text;
        lines.ends.fill(TLineEnd::LF, lineFeeds);
        return lines;
    }
    // Otherwise the runs between the CRs are copied in one piece each.
    lines.ends.reserve(lineFeeds);
    lines.text.reserve(text.size());
    const QStringView all(text);
    qsizetype from = 0;
    while (true) {
        const qsizetype cr = all.indexOf(u'\r', from);
        const QStringView run = all.sliced(from, (cr < 0 ? all.size() : cr) - from);
        lines.ends.insert(lines.ends.size(), run.count(u'\n'), TLineEnd::LF);
        lines.text.append(run);
        if (cr < 0)
            break;
        const bool pair = cr + 1 < all.size() && all.at(cr + 1) == u'\n';
        lines.ends.append(pair ? TLineEnd::CRLF : TLineEnd::CR);
        lines.text.append(u'\n');
        from = cr + (pair ? 2 : 1);
    }
    return lines;
}

QString lineEndText(TLineEnd end) {
    switch (end) {
    case TLineEnd::LF:
        return QStringLiteral("\n");
    case TLineEnd::CR:
        return QStringLiteral("\r");
    case TLineEnd::CRLF:
        break;
    }
    return QStringLiteral("\r\n");
}

QString joinLines(const TTextLines& lines, TLineEnd fallback) {
    QString text;
    text.reserve(lines.text.size() + lines.ends.size());
    qsizetype line = 0;
    for (const QChar ch : lines.text) {
        if (ch != u'\n') {
            text.append(ch);
            continue;
        }
        text.append(lineEndText(line < lines.ends.size() ? lines.ends.at(line) : fallback));
        ++line;
    }
    return text;
}

} // namespace TTextCodec
