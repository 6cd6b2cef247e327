#pragma once

#include "quickview/THexTranslation.h"

#include <QChar>
#include <QString>

// The hex viewer's columns, in character widths, as pure functions of the data size and
// the settings. A row shows, from the left: the offset column, the marker column (when
// shown), 2 x BytesPerLine nibble columns, one per hex digit, where the last nibble column
// of each group of BytesPerColumn bytes is twice as wide (the gap between groups), a blank
// spacer column and one character column per byte.

// Rows of a file: an empty file still has one row (offset 0).
qint64 HexRowCount(qint64 dataSize, int bytesPerLine);
// The offset of the last row.
qint64 HexLastRowOffset(qint64 dataSize, int bytesPerLine);

// Digits of an offset written in a style: hexadecimal and decimal digits; octal digits
// with a leading "0". 0 for odNone.
int HexOffsetDigits(qint64 offset, TOffsetDisplayStyle style);
// The offset column's width: the last row's offset digits + 3 (hex), + 1 (dec), + 3
// (octal); 0 for odNone.
int HexOffsetColumnChars(qint64 lastRowOffset, TOffsetDisplayStyle style);
// An offset cell: odHex "x" + hex digits (columnChars - 3 of them) + separator; odDec the
// decimal right-aligned in columnChars - 1 + separator; odOctal "o " + octal zero-padded to
// columnChars - 3 digits + separator; odNone " ".
QString HexOffsetText(qint64 offset, TOffsetDisplayStyle style, int columnChars, QChar separator);

// Width (1 or 2) of nibble column index column (0 = high digit of the row's first byte).
int HexNibbleColumnChars(int column, int bytesPerColumn);

// One row's column positions for a setting, in character widths from the row's left edge.
class THexLayout {
public:
    THexLayout(qint64 dataSize, int bytesPerLine, int bytesPerColumn, TOffsetDisplayStyle style,
               bool showMarkerColumn = false);

    int OffsetChars() const { return FOffsetChars; }
    int MarkerChars() const { return FMarkerChars; }
    // Left edge of byte i's high nibble and the width of its two nibble columns together.
    int HexX(int byteInRow) const;
    int HexChars(int byteInRow) const;
    // Left edge of byte i's character column (after the spacer).
    int CharX(int byteInRow) const;
    // The whole row's width.
    int RowChars() const;
    // The byte of a row whose hex or character cell covers character position x, or -1.
    int ByteAt(int x) const;

private:
    int FBytesPerLine;
    int FBytesPerColumn;
    int FOffsetChars;
    int FMarkerChars;
};
