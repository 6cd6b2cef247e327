#pragma once

#include <QByteArray>
#include <QString>

// Turns an RTF document into its plain text, for showing it read-only. Knows groups, control
// words and symbols, paragraph, line and tab marks, characters as \'hh in the document's code
// page (\ansicpg; CP1252 when none is given, CP850 for \pc and \pca), \uN with the \ucN
// replacement count, and leaves out the destinations that hold no text (font, colour and
// style tables, document information, pictures, "\*\..." groups and the like). Any input
// gives a result: malformed or cut-off RTF yields the text read up to the fault.
class TRtfReader {
public:
    static QString ToPlainText(const QByteArray& rtf);
    // True when the bytes start an RTF document ("{\rtf", any case).
    static bool IsRtf(const QByteArray& head);
};
