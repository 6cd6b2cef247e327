#pragma once

#include "quickview/THexTranslation.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The search command of the hex viewer (the find dialog's text while the hex viewer is
// shown), as data in and data out: the caller selects the range or shows the message box
// and beeps.

// What the command came to.
enum class THexSearchOutcome {
    Found,             // select SelStart .. SelEnd and scroll to it
    NotFound,          // beep, selection start SelStart (0), information box Message
    OddHexLength,      // error box Message
    HexNotConvertible, // error box Message
    EmptyText,         // error box Message
    NotAvailable,      // the file has fewer than 2 bytes: nothing happens
};

struct THexSearchResult {
    THexSearchOutcome Kind = THexSearchOutcome::NotAvailable;
    QString Message;
    // Found: SelStart is the match's last byte and SelEnd its first, so that the next
    // search starts inside this match. NotFound: SelStart 0, SelEnd -1.
    qint64 SelStart = -1;
    qint64 SelEnd = -1;
};

// The help topic of the boxes the command shows.
inline constexpr int kHexSearchHelpContext = 280;

// The viewer's state the command starts from.
struct THexSearchState {
    qint64 DataSize = 0;
    bool HasSelection = false;
    qint64 SelStart = 0;
    qint64 CursorPos = 0;
    bool SwapNibbles = false;
};

// The viewer's find: (pattern, translate, ignoreCase, start) -> first index or -1, searching
// to the end of the data.
using THexFindFunction =
    std::function<qint64(const QByteArray& pattern, bool translate, bool ignoreCase, qint64 start)>;

// The byte string of a search text in the form X'...' ("X'" in any case, longer than 4
// characters, ending with "'"); std::nullopt when the text is not in that form.
std::optional<QString> HexStringOfSearchText(const QString& text);

// The bytes of a hex string: characters that are not hex digits are skipped, each pair of
// digits gives one byte (first digit high, or low with swapNibbles). False when no byte
// results or a digit is left without a partner.
bool HexStringToBytes(const QString& hex, bool swapNibbles, QByteArray* bytes);

// Runs the command. A text in X'...' form is searched as bytes, untranslated and ignoring
// case; any other text through the current translation, ignoring case unless matchCase,
// and with wholeWord as " text ". The search starts at the selection start, one byte later
// for a one-byte pattern so that repeating it moves on; with nothing selected it starts at
// the cursor itself, so a match at the cursor (the start of the file) is found.
THexSearchResult RunHexSearch(const QString& text, bool matchCase, bool wholeWord,
                              const THexSearchState& state, const THexFindFunction& find);
