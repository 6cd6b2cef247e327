/*
 * Computes the hex viewer's row geometry in character cells. The offset column is sized from the
 * last row's offset, so every row's offset fits. THexLayout keeps the widths and derives from them
 * the left edges of the hex and character cells; ByteAt maps a position back to a byte.
 */
#include "quickview/THexLayout.h"

#include <algorithm>

qint64 HexRowCount(qint64 dataSize, int bytesPerLine) {
    // Rounds up, e.g. 33 bytes at 16 per line give 3 rows; 0 bytes still give 1.
    return std::max<qint64>(1, (dataSize + bytesPerLine - 1) / bytesPerLine);
}

qint64 HexLastRowOffset(qint64 dataSize, int bytesPerLine) {
    return (HexRowCount(dataSize, bytesPerLine) - 1) * bytesPerLine;
}

int HexOffsetDigits(qint64 offset, TOffsetDisplayStyle style) {
    switch (style) {
    case odHex:
        return int(QString::number(offset, 16).size());
    case odDec:
        return int(QString::number(offset).size());
    case odOctal:
        // The +1 counts the leading "0" of the octal form.
        return int(QString::number(offset, 8).size()) + 1;
    case odNone:
        break;
    }
    return 0;
}

int HexOffsetColumnChars(qint64 lastRowOffset, TOffsetDisplayStyle style) {
    const int digits = HexOffsetDigits(lastRowOffset, style);
    switch (style) {
    case odHex:
    case odOctal:
        // Example: a last row offset of 0x1F0 has 3 digits, so the column is 6 wide and
        // HexOffsetText writes "x", three zero-padded digits and the separator.
        return digits + 3;
    case odDec:
        return digits + 1;
    case odNone:
        break;
    }
    return 0;
}

QString HexOffsetText(qint64 offset, TOffsetDisplayStyle style, int columnChars, QChar separator) {
    switch (style) {
    case odHex:
        // rightJustified only pads, so a longer number still shows in full.
        return u'x' + QString::number(offset, 16).toUpper().rightJustified(columnChars - 3, u'0') +
               separator;
    case odDec:
        return QString::number(offset).rightJustified(columnChars - 1, u' ') + separator;
    case odOctal:
        return QStringLiteral("o ") +
               QString::number(offset, 8).rightJustified(columnChars - 3, u'0') + separator;
    case odNone:
        break;
    }
    return QStringLiteral(" ");
}

int HexNibbleColumnChars(int column, int bytesPerColumn) {
    // Example with 4 bytes per column: nibble columns 7, 15, 23 and so on are 2 wide, and every
    // other one is 1.
    return (column + 1) % (2 * bytesPerColumn) == 0 ? 2 : 1;
}

// bytesPerColumn is raised to at least 1 because HexX and HexNibbleColumnChars divide by it.
THexLayout::THexLayout(qint64 dataSize, int bytesPerLine, int bytesPerColumn,
                       TOffsetDisplayStyle style, bool showMarkerColumn)
    : FBytesPerLine(bytesPerLine), FBytesPerColumn(std::max(1, bytesPerColumn)),
      FOffsetChars(HexOffsetColumnChars(HexLastRowOffset(dataSize, bytesPerLine), style)),
      FMarkerChars(showMarkerColumn ? 1 : 0) {}

// Example: offset column 6, no marker, 4 bytes per column; byte 5 starts at 6 + 10 + 1 = 17.
int THexLayout::HexX(int byteInRow) const {
    // Each complete group before the byte adds one character of gap.
    return FOffsetChars + FMarkerChars + 2 * byteInRow + byteInRow / FBytesPerColumn;
}

int THexLayout::HexChars(int byteInRow) const {
    // The high nibble is always 1 wide, and the low nibble carries the group gap when it ends a
    // group.
    return 1 + HexNibbleColumnChars(2 * byteInRow + 1, FBytesPerColumn);
}

int THexLayout::CharX(int byteInRow) const {
    // HexX(FBytesPerLine) is the edge after the last byte's nibbles and gap; the +1 is the spacer.
    return HexX(FBytesPerLine) + 1 + byteInRow;
}

int THexLayout::RowChars() const {
    return CharX(FBytesPerLine);
}

// The gap character belongs to the byte before it. The offset, marker and spacer columns give -1,
// because the loop's last cell ends exactly at HexX(FBytesPerLine).
int THexLayout::ByteAt(int x) const {
    if (x >= CharX(0))
        return x < RowChars() ? x - CharX(0) : -1;
    if (x < HexX(0))
        return -1;
    for (int i = 0; i < FBytesPerLine; ++i)
        if (x < HexX(i) + HexChars(i))
            return i;
    return -1;
}
