// The hex viewer's code tables and its column layout.

#include "quickview/THexLayout.h"
#include "quickview/THexTranslation.h"

#include <QtTest>

// Each private slot is one test. The slots up to caseFolding exercise the free translation
// functions and tables for each TTranslationType; offsetColumn and columnPositions exercise the
// THexLayout geometry and the offset text.
class TestHexTranslation : public QObject {
    Q_OBJECT

private slots:
    void displayChar_data();
    void displayChar();
    void maskSettings();
    void ebcdicSubsetHasNinetyTwoCodes();
    void macTablesAreInverse();
    void patternToFileCode_data();
    void patternToFileCode();
    void caseFolding_data();
    void caseFolding();

    void offsetColumn_data();
    void offsetColumn();
    void columnPositions_data();
    void columnPositions();
};

// Each row holds a translation type, a byte and the character it must show when masking is on with
// '.' as the mask. A Mac byte is shown through its ANSI code: 0xA5 maps to ANSI 0x80, as
// macTablesAreInverse checks, and ANSI 0x80 shows U+20AC. EBCDIC codes with no character in the
// set shown, such as the cent sign at 0x4A, come out as the mask. Both 0x50 and 0x51 show '&'.
void TestHexTranslation::displayChar_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("shown");
    const auto row = [](const char* name, int code, int byte, QChar ch) {
        QTest::newRow(name) << code << byte << QString(ch);
    };
    row("ansi letter", ttAnsi, 0x41, u'A');
    row("ansi euro", ttAnsi, 0x80, QChar(0x20AC));
    row("ansi umlaut", ttAnsi, 0xE4, QChar(0xE4));
    row("ansi tab masked", ttAnsi, 0x09, u'.');
    row("ansi blank", ttAnsi, 0x20, u' ');
    row("dos8 0xE4 is the OEM letter", ttDos8, 0xE4, QChar(0xF5));
    row("dos8 a umlaut", ttDos8, 0x84, QChar(0xE4));
    row("dos8 box drawing", ttDos8, 0xB3, QChar(0x2502));
    row("dos8 line feed masked", ttDos8, 0x0A, u'.');
    row("ascii 0xE4 masked", ttASCII, 0xE4, u'.');
    row("ascii 0x80 masked", ttASCII, 0x80, u'.');
    row("ascii tilde", ttASCII, 0x7E, u'~');
    row("mac A umlaut", ttMac, 0x80, QChar(0xC4));
    row("mac a umlaut", ttMac, 0x8A, QChar(0xE4));
    row("mac euro via ANSI 128", ttMac, 0xA5, QChar(0x20AC));
    row("mac last", ttMac, 0xFF, QChar(0x9D)); // ANSI 157: unassigned, kept as its C1 code
    row("mac ascii", ttMac, 0x41, u'A');
    row("ebcdic A", ttEBCDIC, 0xC1, u'A');
    row("ebcdic Z", ttEBCDIC, 0xE9, u'Z');
    row("ebcdic a", ttEBCDIC, 0x81, u'a');
    row("ebcdic z", ttEBCDIC, 0xA9, u'z');
    row("ebcdic 0", ttEBCDIC, 0xF0, u'0');
    row("ebcdic 9", ttEBCDIC, 0xF9, u'9');
    row("ebcdic blank", ttEBCDIC, 0x40, u' ');
    row("ebcdic 0x4F shows thorn", ttEBCDIC, 0x4F, QChar(0xFE));
    row("ebcdic 0x50 ampersand", ttEBCDIC, 0x50, u'&');
    row("ebcdic 0x51 ampersand too", ttEBCDIC, 0x51, u'&');
    row("ebcdic 0x6A bar", ttEBCDIC, 0x6A, u'|');
    row("ebcdic backslash", ttEBCDIC, 0xE0, u'\\');
    row("ebcdic tilde", ttEBCDIC, 0xA1, u'~');
    row("ebcdic quote", ttEBCDIC, 0x7D, u'\'');
    row("ebcdic cent not shown", ttEBCDIC, 0x4A, u'.');
    row("ebcdic not sign not shown", ttEBCDIC, 0x5F, u'.');
    row("ebcdic bracket not shown", ttEBCDIC, 0xBA, u'.');
    row("ebcdic caret not shown", ttEBCDIC, 0xB0, u'.');
    row("ebcdic brace not shown", ttEBCDIC, 0xC0, u'.');
    row("ebcdic zero byte", ttEBCDIC, 0x00, u'.');
}

// Calls HexDisplayChar and the prebuilt THexCharTable with the same arguments and requires the
// same character from both, so the table must give for each byte exactly what the function does.
void TestHexTranslation::displayChar() {
    QFETCH(int, code);
    QFETCH(int, byte);
    QFETCH(QString, shown);
    const QChar ch = HexDisplayChar(TTranslationType(code), uchar(byte), true, u'.');
    QCOMPARE(QString(ch), shown);
    QCOMPARE(THexCharTable(TTranslationType(code), true, u'.').At(uchar(byte)), ch);
}

// With masking off, control bytes such as 0x09 pass through as themselves. With masking on, 0x00
// through 0x1F become the mask character, while 0x20 stays a blank. A byte that has no character
// in its type shows the mask character whether or not masking is on.
void TestHexTranslation::maskSettings() {
    QCOMPARE(HexDisplayChar(ttAnsi, 0x09, false, u'.'), QChar(0x09));
    QCOMPARE(HexDisplayChar(ttAnsi, 0x00, true, u'*'), QChar(u'*'));
    QCOMPARE(HexDisplayChar(ttAnsi, 0x1F, true, u'*'), QChar(u'*'));
    QCOMPARE(HexDisplayChar(ttAnsi, 0x20, true, u'*'), QChar(u' '));
    // Without masking, codes without a character still show the mask character.
    QCOMPARE(HexDisplayChar(ttEBCDIC, 0x00, false, u'*'), QChar(u'*'));
    QCOMPARE(HexDisplayChar(ttASCII, 0xE4, false, u'*'), QChar(u'*'));
}

// HexCodeChar gives a negative value for a byte with no character in the type. Counting the
// non-negative results over all 256 bytes therefore yields the size of the EBCDIC subset.
void TestHexTranslation::ebcdicSubsetHasNinetyTwoCodes() {
    int shown = 0;
    for (int b = 0; b < 256; ++b)
        shown += HexCodeChar(ttEBCDIC, uchar(b)) >= 0 ? 1 : 0;
    QCOMPARE(shown, 92);
}

void TestHexTranslation::macTablesAreInverse() {
    for (int b = 0; b < 256; ++b) {
        QCOMPARE(int(HexAnsiToMac(HexMacToAnsi(uchar(b)))), b);
        QCOMPARE(int(HexMacToAnsi(HexAnsiToMac(uchar(b)))), b);
    }
    QCOMPARE(int(HexAnsiToMac(0x80)), 0xA5);
    QCOMPARE(int(HexAnsiToMac(0xFF)), 0xD8);
}

// Each row holds a translation type, a search pattern in ANSI bytes, whether the pattern maps into
// that type and the file bytes it must become. ASCII maps like Dos8, so 0xE4 becomes 0x84. A
// pattern fails as a whole when any one byte has no code in the type, such as the euro in Dos8 or
// '[' in EBCDIC.
void TestHexTranslation::patternToFileCode_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("ansi");
    QTest::addColumn<bool>("mapped");
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("ansi unchanged")
        << int(ttAnsi) << QByteArray("a\xE4\x80") << true << QByteArray("a\xE4\x80");
    QTest::newRow("dos8 umlauts") << int(ttDos8) << QByteArray("\xE4\xC4x") << true
                                  << QByteArray("\x84\x8Ex");
    QTest::newRow("ascii like dos8")
        << int(ttASCII) << QByteArray("\xE4") << true << QByteArray("\x84");
    QTest::newRow("dos8 euro missing")
        << int(ttDos8) << QByteArray("\x80") << false << QByteArray();
    QTest::newRow("mac") << int(ttMac) << QByteArray("A\xC4\x80") << true
                         << QByteArray("A\x80\xA5");
    QTest::newRow("ebcdic letters digits")
        << int(ttEBCDIC) << QByteArray("Aa1 ") << true << QByteArray("\xC1\x81\xF1\x40");
    QTest::newRow("ebcdic bar thorn ampersand")
        << int(ttEBCDIC) << QByteArray("|\xFE&") << true << QByteArray("\x6A\x4F\x50");
    QTest::newRow("ebcdic bracket missing")
        << int(ttEBCDIC) << QByteArray("a[") << false << QByteArray();
}

// The result is compared only when the conversion succeeded; after a failure its content is not
// checked.
void TestHexTranslation::patternToFileCode() {
    QFETCH(int, code);
    QFETCH(QByteArray, ansi);
    QFETCH(bool, mapped);
    QFETCH(QByteArray, file);
    QByteArray result;
    QCOMPARE(HexAnsiToFileCode(TTranslationType(code), ansi, &result), mapped);
    if (mapped)
        QCOMPARE(result, file);
}

// Each row gives the lowercase byte the fold table holds for a given byte. In ANSI the distance
// between cases varies: 0xC4 becomes 0xE4 (+0x20), 0x8A becomes 0x9A (+0x10) and 0x9F becomes 0xFF
// (+0x60). The times sign and sharp s stay unchanged. In EBCDIC the distance is 0x40 (0xC1 becomes
// 0x81). A byte with no character, such as 0xE1, maps to itself.
void TestHexTranslation::caseFolding_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("lower");
    QTest::newRow("ansi A") << int(ttAnsi) << 0x41 << 0x61;
    QTest::newRow("ansi a") << int(ttAnsi) << 0x61 << 0x61;
    QTest::newRow("ansi A umlaut") << int(ttAnsi) << 0xC4 << 0xE4;
    QTest::newRow("ansi A grave") << int(ttAnsi) << 0xC0 << 0xE0;
    QTest::newRow("ansi S caron") << int(ttAnsi) << 0x8A << 0x9A;
    QTest::newRow("ansi OE") << int(ttAnsi) << 0x8C << 0x9C;
    QTest::newRow("ansi Y diaeresis") << int(ttAnsi) << 0x9F << 0xFF;
    QTest::newRow("ansi times sign") << int(ttAnsi) << 0xD7 << 0xD7;
    QTest::newRow("ansi sharp s") << int(ttAnsi) << 0xDF << 0xDF;
    QTest::newRow("ansi digit") << int(ttAnsi) << 0x31 << 0x31;
    QTest::newRow("dos8 A umlaut") << int(ttDos8) << 0x8E << 0x84;
    QTest::newRow("mac A umlaut") << int(ttMac) << 0x80 << 0x8A;
    QTest::newRow("ebcdic A") << int(ttEBCDIC) << 0xC1 << 0x81;
    QTest::newRow("ebcdic S") << int(ttEBCDIC) << 0xE2 << 0xA2;
    QTest::newRow("ebcdic unshown stays") << int(ttEBCDIC) << 0xE1 << 0xE1;
}

void TestHexTranslation::caseFolding() {
    QFETCH(int, code);
    QFETCH(int, byte);
    QFETCH(int, lower);
    // The table returned for the type is indexed directly by the byte value.
    QCOMPARE(int(HexCaseFoldTable(TTranslationType(code))[byte]), lower);
    // Only ANSI has the single-byte helper HexLowerAnsi, and it must agree with the table.
    if (code == ttAnsi)
        QCOMPARE(int(HexLowerAnsi(uchar(byte))), lower);
}

// The offset column's width follows from the offset of the last row. With 1000 bytes and 16 per
// row, that offset is 999 / 16 * 16 = 992, so the decimal form "992:" needs 4 characters. Smaller
// offsets are padded to the same width: decimal with leading blanks, hex and octal with zeros
// after their prefix. The 5 GiB rows need 64-bit offsets: 0x140000000 - 16 = 0x13FFFFFF0, or
// 5368709104 in decimal.
void TestHexTranslation::offsetColumn_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("width");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QString>("text");
    QTest::newRow("1000 bytes dec last row")
        << qint64(1000) << int(odDec) << 4 << qint64(992) << QStringLiteral("992:");
    QTest::newRow("1000 bytes dec first row")
        << qint64(1000) << int(odDec) << 4 << qint64(0) << QStringLiteral("  0:");
    QTest::newRow("1000 bytes hex")
        << qint64(1000) << int(odHex) << 6 << qint64(992) << QStringLiteral("x3E0:");
    QTest::newRow("1000 bytes hex padded")
        << qint64(1000) << int(odHex) << 6 << qint64(16) << QStringLiteral("x010:");
    QTest::newRow("1000 bytes octal")
        << qint64(1000) << int(odOctal) << 8 << qint64(992) << QStringLiteral("o 01740:");
    QTest::newRow("1000 bytes octal padded")
        << qint64(1000) << int(odOctal) << 8 << qint64(8) << QStringLiteral("o 00010:");
    QTest::newRow("none") << qint64(1000) << int(odNone) << 0 << qint64(992) << QStringLiteral(" ");
    QTest::newRow("empty file") << qint64(0) << int(odDec) << 2 << qint64(0)
                                << QStringLiteral("0:");
    QTest::newRow("17 bytes") << qint64(17) << int(odDec) << 3 << qint64(16)
                              << QStringLiteral("16:");
    const qint64 fiveGiB = 5LL << 30;
    QTest::newRow("5 GiB hex") << fiveGiB << int(odHex) << 12 << fiveGiB - 16
                               << QStringLiteral("x13FFFFFF0:");
    QTest::newRow("5 GiB dec") << fiveGiB << int(odDec) << 11 << fiveGiB - 16
                               << QStringLiteral("5368709104:");
}

// The width must come out the same from the free function and from a THexLayout with 16 bytes per
// line. That layout groups 2 bytes per column, and the grouping does not change the offset width.
void TestHexTranslation::offsetColumn() {
    QFETCH(qint64, size);
    QFETCH(int, style);
    QFETCH(int, width);
    QFETCH(qint64, offset);
    QFETCH(QString, text);
    const auto s = TOffsetDisplayStyle(style);
    QCOMPARE(HexOffsetColumnChars(HexLastRowOffset(size, 16), s), width);
    QCOMPARE(THexLayout(size, 16, 2, s).OffsetChars(), width);
    QCOMPARE(HexOffsetText(offset, s, width, u':'), text);
}

// Each byte takes two hex digits. After every complete group of bytesPerColumn bytes the hex area
// has one blank, including after the last group. For 16 by 2 this gives 16 * 2 + 8 = 40
// characters; then come 1 spacer and one character per byte, 57 in all.
void TestHexTranslation::columnPositions_data() {
    QTest::addColumn<int>("bytesPerLine");
    QTest::addColumn<int>("bytesPerColumn");
    QTest::addColumn<QList<int>>("hexX"); // of every byte, from the hex area's start
    QTest::addColumn<int>("rowChars");
    // 16/2: a double-width column after every 4 hex digits.
    QTest::newRow("16 by 2") << 16 << 2 << QList<int>{0,  2,  5,  7,  10, 12, 15, 17,
                                                      20, 22, 25, 27, 30, 32, 35, 37}
                             << 40 + 1 + 16;
    QTest::newRow("4 by 1") << 4 << 1 << QList<int>{0, 3, 6, 9} << 12 + 1 + 4;
    QTest::newRow("8 by 4") << 8 << 4 << QList<int>{0, 2, 4, 6, 9, 11, 13, 15} << 18 + 1 + 8;
    // An incomplete last group has no gap after it.
    QTest::newRow("5 by 2") << 5 << 2 << QList<int>{0, 2, 5, 7, 10} << 12 + 1 + 5;
}

void TestHexTranslation::columnPositions() {
    QFETCH(int, bytesPerLine);
    QFETCH(int, bytesPerColumn);
    QFETCH(QList<int>, hexX);
    QFETCH(int, rowChars);
    // odNone leaves no offset column, so HexX counts from the row's start.
    const THexLayout layout(1000, bytesPerLine, bytesPerColumn, odNone);
    int nibbleX = 0;
    // For each byte, the expected start must match both HexX and a running sum of the widths of
    // its two nibble columns. ByteAt must then map the first and last character of the byte's hex
    // cell, and its position in the character area, back to that byte.
    for (int i = 0; i < bytesPerLine; ++i) {
        QCOMPARE(layout.HexX(i), hexX[i]);
        QCOMPARE(nibbleX, hexX[i]);
        nibbleX += HexNibbleColumnChars(2 * i, bytesPerColumn) +
                   HexNibbleColumnChars(2 * i + 1, bytesPerColumn);
        QCOMPARE(layout.ByteAt(layout.HexX(i)), i);
        QCOMPARE(layout.ByteAt(layout.HexX(i) + layout.HexChars(i) - 1), i);
        QCOMPARE(layout.ByteAt(layout.CharX(i)), i);
    }
    QCOMPARE(layout.RowChars(), rowChars);
    // The character area ends the row. Position -1 from its start is the spacer, and it maps to no
    // byte, as does any position at or past RowChars.
    QCOMPARE(layout.CharX(0), rowChars - bytesPerLine);
    QCOMPARE(layout.ByteAt(layout.CharX(0) - 1), -1); // the spacer
    QCOMPARE(layout.ByteAt(rowChars), -1);
    // For a 1000-byte file the decimal offset column is 4 characters wide ("992:"). The hex area
    // therefore moves to 4, and position 3 belongs to the offset column, not to a byte.
    const THexLayout withOffsets(1000, bytesPerLine, bytesPerColumn, odDec);
    QCOMPARE(withOffsets.HexX(0), 4);
    QCOMPARE(withOffsets.ByteAt(3), -1);
}

QTEST_APPLESS_MAIN(TestHexTranslation)
#include "tst_hextranslation.moc"
