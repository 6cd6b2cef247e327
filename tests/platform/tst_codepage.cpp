/*
 * Tests the conversions between bytes and text for CP850 and CP1252. It also covers
 * decodeUtf8OrCp1252, which reads UTF-8 and falls back to CP1252, oemToAnsi and ansiToOem, which
 * convert between CP850 bytes and UTF-8, and cutUtf8, which shortens a byte string to a byte
 * budget. Each _data slot fills rows, and the slot of the same name fetches one row per run.
 */
#include "platform/Codepage.h"

#include <QTest>

using namespace platform;

class TestCodepage : public QObject {
    Q_OBJECT

private slots:
    void cp850_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("README.TXT") << QString("README.TXT");
        QTest::newRow("umlauts") << QByteArray("\x84\x94\x81\x8e\x99\x9a\xe1")
                                 << QString("äöüÄÖÜß");
        QTest::newRow("box drawing") << QByteArray("\xc9\xcd\xbb\xb3\xdb") << QString("╔═╗│█");
        QTest::newRow("last byte") << QByteArray("\xff") << QString(QChar(0x00A0));
    }
    // Both directions are checked for every row, so a row fits only when its text encodes back to
    // exactly its bytes.
    void cp850() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodeCp850(bytes), text);
        QCOMPARE(encodeCp850(text), bytes);
    }

    void cp1252_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("latin1 part") << QByteArray("Gr\xfc\xdf") << QString("Grüß");
        QTest::newRow("euro and quotes") << QByteArray("\x80 \x84x\x93 \x96") << QString("€ „x“ –");
        // Bytes CP1252 leaves unassigned decode to the control character of the same value and
        // encode back to that byte, which keeps the full round trip below lossless.
        QTest::newRow("unassigned bytes")
            << QByteArray("\x81\x8d\x8f\x90\x9d")
            << QString(QChar(0x81)) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D);
    }
    void cp1252() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodeCp1252(bytes), text);
        QCOMPARE(encodeCp1252(text), bytes);
    }

    // Every byte survives a round trip through text in both code pages.
    void everyByteRoundTrips() {
        // All 256 byte values in order; one byte that encodes back to '?' or to another byte
        // breaks the equality.
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        QCOMPARE(encodeCp850(decodeCp850(all)), all);
        QCOMPARE(encodeCp1252(decodeCp1252(all)), all);
    }

    void unmappableBecomesQuestionMark() {
        // A character outside the BMP is one code point and gives one '?'.
        const QString text = QString("a€") + QString::fromUcs4(U"\U0001F600") + QString("ž");
        // CP850 has none of the euro, the emoji or ž, giving three '?'. CP1252 has the euro at
        // 0x80 and ž at 0x9E, so only the emoji becomes '?'.
        QCOMPARE(encodeCp850(text), QByteArray("a???"));
        QCOMPARE(encodeCp1252(text), QByteArray("a\x80?\x9e"));
    }

    void utf8OrCp1252_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("utf8") << QByteArray("Gr\xc3\xbc\xc3\x9f") << QString("Grüß");
        QTest::newRow("bom dropped") << QByteArray("\xef\xbb\xbf"
                                                   "a")
                                     << QString("a");
        QTest::newRow("cp1252") << QByteArray("Gr\xfc\xdf") << QString("Grüß");
        // A cut-off sequence makes the whole input not UTF-8, so every byte is read as CP1252, and
        // "x" is kept.
        QTest::newRow("truncated utf8") << QByteArray("x\xc3") << QString("xÃ");
        // Bytes that encode a surrogate are refused as UTF-8 and fall back to CP1252 as well,
        // where 0x80 gives the euro sign.
        QTest::newRow("encoded surrogate")
            << QByteArray("\xed\xa0\x80") << QString(QChar(0xED)) + QChar(0xA0) + QChar(0x20AC);
    }
    void utf8OrCp1252() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodeUtf8OrCp1252(bytes), text);
    }

    void oemAndAnsi() {
        QCOMPARE(oemToAnsi(QByteArray("\x84\x94\x81")), QString("äöü").toUtf8());
        QCOMPARE(ansiToOem(QString("Grüße €").toUtf8()), QByteArray("Gr\x81\xe1"
                                                                    "e ?"));
        // ANSI text that is not UTF-8 is read as CP1252.
        QCOMPARE(ansiToOem(QByteArray("\xe4")), QByteArray("\x84"));
    }

    void cutUtf8_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray ae = "a\xc3\xa4"; // "aä": 1 + 2 bytes
        const QByteArray euro = "\xe2\x82\xac";
        const QByteArray emoji = "\xf0\x9f\x98\x80";
        // A sequence is never split. With 2 bytes the two-byte ä after 'a' does not fit, so only
        // "a" is left. With 4 or 5 bytes the second euro is incomplete and dropped.
        QTest::newRow("fits") << ae << 3 << ae;
        QTest::newRow("inside two-byte") << ae << 2 << QByteArray("a");
        QTest::newRow("after first of three") << (euro + euro) << 4 << euro;
        QTest::newRow("before second of three") << (euro + euro) << 5 << euro;
        QTest::newRow("boundary") << (euro + euro) << 3 << euro;
        QTest::newRow("inside four-byte") << ("ab" + emoji) << 5 << QByteArray("ab");
        QTest::newRow("zero") << ae << 0 << QByteArray();
        // A byte that is neither a complete sequence nor part of one counts alone, so such input
        // is cut at exactly maxBytes: 3 bytes here, 2 in the next row.
        QTest::newRow("stray continuation bytes")
            << QByteArray("a\x80\x80\x80\x80") << 3 << QByteArray("a\x80\x80");
        QTest::newRow("latin1 bytes") << QByteArray("\xe4\xf6\xfc") << 2 << QByteArray("\xe4\xf6");
    }
    void cutUtf8() {
        QFETCH(QByteArray, input);
        QFETCH(int, maxBytes);
        QFETCH(QByteArray, expected);
        QCOMPARE(platform::cutUtf8(input, maxBytes), expected);
    }
};

QTEST_GUILESS_MAIN(TestCodepage)
#include "tst_codepage.moc"
