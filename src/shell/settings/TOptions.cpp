/*
 * Holds the single options record and converts function-key entries between their stored text and
 * their three fields; Options creates the record with its defaults on first use.
 */
#include "shell/settings/TOptions.h"

namespace {
const QChar kFKeySeparator(0x00BB); // »
}

TOptions::TOptions() = default;

// A function-local static, so the record is built on the first call and the same object is
// returned afterwards.
TOptions& Options() {
    static TOptions options;
    return options;
}

// Splits at the first two separators only; for example "Edit»ed»x»y" gives caption "Edit", program
// "ed" and parameters "x»y", and text without a separator becomes the caption alone.
TFKeyEntry ParseFKeyEntry(const QString& text) {
    TFKeyEntry entry;
    const qsizetype first = text.indexOf(kFKeySeparator);
    if (first < 0) {
        entry.Caption = text;
        return entry;
    }
    entry.Caption = text.left(first);
    const qsizetype second = text.indexOf(kFKeySeparator, first + 1);
    if (second < 0) {
        entry.Program = text.mid(first + 1);
        return entry;
    }
    entry.Program = text.mid(first + 1, second - first - 1);
    entry.Params = text.mid(second + 1);
    return entry;
}

QString FKeyEntryText(const TFKeyEntry& entry) {
    // Always writes both separators, so an empty entry becomes "»»" and parses back to three empty
    // fields.
    return entry.Caption + kFKeySeparator + entry.Program + kFKeySeparator + entry.Params;
}
