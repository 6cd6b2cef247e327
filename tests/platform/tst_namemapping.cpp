#include "platform/NameMapping.h"

#include <QTest>

using namespace platform;

namespace {
// Builds a string from UTF-16 code units; lone surrogates cannot be written as literals.
QString units(std::initializer_list<char16_t> codes) {
    QString s;
    for (char16_t c : codes)
        s.append(QChar(c));
    return s;
}
} // namespace

class TestNameMapping : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data() {
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<QString>("windows");
        QTest::newRow("plain") << QByteArray("readme.txt") << QStringLiteral("readme.txt");
        QTest::newRow("umlaut") << QByteArray("Gr\xc3\xbc\xc3\x9f") << QStringLiteral("Grüß");
        QTest::newRow("colon") << QByteArray("a:b") << units({'a', 0xF03A, 'b'});
        QTest::newRow("all reserved")
            << QByteArray("\\:*?\"<>|")
            << units({0xF05C, 0xF03A, 0xF02A, 0xF03F, 0xF022, 0xF03C, 0xF03E, 0xF07C});
        QTest::newRow("latin1 byte") << QByteArray("caf\xe9") << units({'c', 'a', 'f', 0xDCE9});
        QTest::newRow("truncated utf8") << QByteArray("x\xc3") << units({'x', 0xDCC3});
        QTest::newRow("overlong") << QByteArray("\xc0\xaf") << units({0xDCC0, 0xDCAF});
        QTest::newRow("private use on disk")
            << QByteArray("\xef\x80\xba") << units({0xDCEF, 0xDC80, 0xDCBA});
    }
    void roundTrip() {
        QFETCH(QByteArray, host);
        QFETCH(QString, windows);
        QCOMPARE(hostNameToWindows(host), windows);
        QCOMPARE(windowsNameToHost(windows), host);
    }

    void mappedCharactersAreRecognised() {
        QVERIFY(!hasMappedCharacters(QStringLiteral("Grüß.txt")));
        QVERIFY(hasMappedCharacters(hostNameToWindows(QByteArray("a?b"))));
        QVERIFY(hasMappedCharacters(hostNameToWindows(QByteArray("\xff"))));
    }

    void trailingDotsAndBlanks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dot") << QString("a.") << QString("a");
        QTest::newRow("mixed") << QString("name . .") << QString("name");
        QTest::newRow("inner kept") << QString("a.b c") << QString("a.b c");
        QTest::newRow("dot dir") << QString(".") << QString(".");
        QTest::newRow("parent") << QString("..") << QString("..");
        QTest::newRow("leading dot kept") << QString(".bashrc") << QString(".bashrc");
    }
    void trailingDotsAndBlanks() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(trimTrailingDotsAndBlanks(name), expected);
    }
};

QTEST_GUILESS_MAIN(TestNameMapping)
#include "tst_namemapping.moc"
