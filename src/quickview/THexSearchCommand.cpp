/*
 * Turns the find dialog's text and the viewer's state into a search result, without any user
 * interface. Text in X'...' form becomes a byte pattern, and any other text becomes a CP1252 text
 * pattern. Pattern problems and empty text become message outcomes. Otherwise the injected find
 * callback runs from the chosen start, and a hit comes back as a selection whose start is the
 * match's last byte.
 */
#include "quickview/THexSearchCommand.h"

#include "platform/Codepage.h"

namespace {

THexSearchResult messageResult(THexSearchOutcome kind, const QString& message) {
    THexSearchResult result;
    result.Kind = kind;
    result.Message = message;
    return result;
}

THexSearchResult notFound(const QString& text) {
    THexSearchResult result =
        messageResult(THexSearchOutcome::NotFound,
                      QStringLiteral("Gesuchter Text \"%1\" nicht gefunden.").arg(text));
    // SelStart 0 tells the caller to put the selection start at the file's beginning; SelEnd stays
    // -1.
    result.SelStart = 0;
    return result;
}

// -1 marks a non-hex character, which HexStringToBytes skips.
int hexDigit(QChar ch) {
    const char16_t c = ch.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// The pattern a text is searched as, with its translate and ignore-case flags; an outcome
// other than Found when the text cannot be searched.
struct TPattern {
    // Found here means the pattern has no problem.
    THexSearchOutcome Problem = THexSearchOutcome::Found;
    QString Message;
    QByteArray Bytes;
    bool Translate = true;
    bool IgnoreCase = true;
    bool Representable = true; // false: the text holds a character ANSI lacks
};

TPattern bytePattern(const QString& hex, bool swapNibbles) {
    TPattern pattern;
    pattern.Translate = false;
    // The odd-length test counts every character of the string. "4 1" is odd although it holds two
    // digits, while "41 4" passes here and then fails conversion with three digits.
    if (hex.size() % 2 != 0) {
        pattern.Problem = THexSearchOutcome::OddHexLength;
        pattern.Message = QStringLiteral("Länge der eingegebenen Hex-Zeichenkette ist ungerade.");
    } else if (!HexStringToBytes(hex, swapNibbles, &pattern.Bytes)) {
        pattern.Problem = THexSearchOutcome::HexNotConvertible;
        pattern.Message =
            QStringLiteral("Hex-Zeichenkette %1 kann nicht konvertiert werden.").arg(hex);
    }
    return pattern;
}

TPattern textPattern(const QString& text, bool matchCase, bool wholeWord) {
    TPattern pattern;
    pattern.IgnoreCase = !matchCase;
    // Whole words are found only with a blank on both sides, so a word at the very start or end of
    // the data is not matched.
    const QString searched = wholeWord ? u' ' + text + u' ' : text;
    pattern.Bytes = platform::encodeCp1252(searched);
    // The encoder writes '?' for what CP1252 lacks; such a text can only be "not found".
    pattern.Representable = platform::decodeCp1252(pattern.Bytes) == searched || searched.isEmpty();
    return pattern;
}

// After a hit, SelStart is the match's last byte, so a longer pattern starts there and moves on by
// itself. A one-byte pattern needs the extra 1: a hit at 10 restarts at 11.
qint64 searchStart(const THexSearchState& state, qsizetype patternLength) {
    if (!state.HasSelection)
        return state.CursorPos;
    return state.SelStart + (patternLength == 1 ? 1 : 0);
}

} // namespace

std::optional<QString> HexStringOfSearchText(const QString& text) {
    // "X'41'" gives "41"; "X'4'" is too short and gives nullopt.
    if (text.size() > 4 && text.startsWith(QStringLiteral("X'"), Qt::CaseInsensitive) &&
        text.endsWith(u'\''))
        return text.mid(2, text.size() - 3);
    return std::nullopt;
}

bool HexStringToBytes(const QString& hex, bool swapNibbles, QByteArray* bytes) {
    QByteArray result;
    // -1 means no digit is waiting for its partner.
    int pending = -1;
    for (const QChar ch : hex) {
        const int digit = hexDigit(ch);
        if (digit < 0)
            continue;
        if (pending < 0) {
            pending = digit;
            continue;
        }
        // "41" gives 0x41, or 0x14 with swapNibbles.
        result.append(char(swapNibbles ? (digit << 4) | pending : (pending << 4) | digit));
        pending = -1;
    }
    if (result.isEmpty() || pending >= 0)
        return false;
    *bytes = result;
    return true;
}

THexSearchResult RunHexSearch(const QString& text, bool matchCase, bool wholeWord,
                              const THexSearchState& state, const THexFindFunction& find) {
    // Returns the default result, whose Kind is NotAvailable.
    if (state.DataSize <= 1)
        return {};
    const std::optional<QString> hex = HexStringOfSearchText(text);
    const TPattern pattern =
        hex ? bytePattern(*hex, state.SwapNibbles) : textPattern(text, matchCase, wholeWord);
    // Hex-string problems are reported first; empty text is never in X'...' form, so it reaches
    // the empty check below.
    if (pattern.Problem != THexSearchOutcome::Found)
        return messageResult(pattern.Problem, pattern.Message);
    if (text.isEmpty())
        return messageResult(THexSearchOutcome::EmptyText,
                             QStringLiteral("Zu suchender Text ist leer."));
    const qint64 start = searchStart(state, pattern.Bytes.size());
    // Text that CP1252 cannot hold, or a start past the data, is reported as not found without
    // calling find.
    const qint64 index = pattern.Representable && start < state.DataSize
                             ? find(pattern.Bytes, pattern.Translate, pattern.IgnoreCase, start)
                             : -1;
    if (index < 0)
        return notFound(text);
    // With wholeWord the match includes the two added blanks, and the selection drops one at each
    // end.
    const bool trimBlanks = !hex && wholeWord;
    THexSearchResult result;
    result.Kind = THexSearchOutcome::Found;
    // Example: " ab " found at 10 gives SelEnd 11 and SelStart 12; plain "ab" at 10 gives 10 and
    // 11.
    result.SelEnd = index + (trimBlanks ? 1 : 0);
    result.SelStart = index + pattern.Bytes.size() - 1 - (trimBlanks ? 1 : 0);
    return result;
}
