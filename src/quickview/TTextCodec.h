#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The code page a text file is read and written in. ttlANSI reads UTF-8 when the bytes are
// valid UTF-8 and CP1252 otherwise; ttlDOS8 reads and writes the OEM code page (CP850).
enum TTextTranslation { ttlANSI, ttlDOS8 };

// The line end written for lines that have no end of their own: CR LF or LF.
enum TFileFormat { ffDOS, ffUNIX };

// The end of one line as it stood in the file. The values are stored in the text blocks of
// the viewer, so they stay fixed.
enum class TLineEnd : int { CRLF = 0, LF = 1, CR = 2 };

// The byte form a decoded text came from, so that writing it back gives the same bytes.
enum class TTextEncoding { Utf8, Utf8Bom, Cp1252, Cp850 };

// Text with its line ends as characters ("\r\n", "\n", "\r") and the byte form it came from.
struct TRawText {
    QString text;
    TTextEncoding encoding = TTextEncoding::Utf8;
};

// Text split into lines: the lines joined by '\n', and the end each of them had. ends has
// one entry per '\n' in text; the last line has no end (it is empty when the file ended
// with a line end).
struct TTextLines {
    QString text;
    QList<TLineEnd> ends;
};

namespace TTextCodec {

// Decodes file bytes. ttlANSI: UTF-8 when valid (a leading byte order mark is remembered
// and left out of the text), otherwise CP1252; ttlDOS8: CP850. When truncated is set the
// bytes are the front of a longer file: a UTF-8 sequence cut off at the end is left out
// (it belongs to the part not read), so the front still reads as UTF-8, and so is a final
// CR, which may start a CR LF.
TRawText decode(const QByteArray& bytes, TTextTranslation translation, bool truncated = false);

// Encodes text in the given byte form. For a text decode() produced, encode gives back the
// bytes it was decoded from. Characters the code page cannot hold become '?'.
QByteArray encode(const QString& text, TTextEncoding encoding);

// Splits text at CR LF, LF and a lone CR, remembering each end.
TTextLines splitLines(const QString& text);

// The reverse of splitLines; a missing end (ends shorter than the lines) is written as
// fallback.
QString joinLines(const TTextLines& lines, TLineEnd fallback);

// The byte form a text is saved in when it was read in encoding: the same, except that a
// CP1252 text that now holds characters CP1252 cannot write is saved as UTF-8 (the program's
// ANSI code page), so that no typed character turns into '?'.
TTextEncoding savedEncoding(const QString& text, TTextEncoding encoding);

// The end a file format writes.
inline TLineEnd lineEndOf(TFileFormat format) {
    return format == ffUNIX ? TLineEnd::LF : TLineEnd::CRLF;
}

// The characters of a line end.
QString lineEndText(TLineEnd end);

} // namespace TTextCodec
