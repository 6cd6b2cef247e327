/*
 * Checks TOxRegistry, a settings store with an INI-file backend and a registry backend. One test
 * writes texts and reads them back as integers, covering decimal, hex and Pascal-style hex, values
 * past the int range, and text that is not a number. The other writes strings, integers and
 * booleans, erases a section, flushes, and reads everything back through a newly opened store of
 * each kind. initTestCase points QSettings' native user scope at a temporary folder, so on
 * platforms where that scope is a file, the registry case writes there.
 */
#include "shell/settings/TOxRegistry.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestOxRegistry : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase() {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    }

    void integersAsTheIniFileHoldsThem_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << "1500" << 1500;
        QTest::newRow("negative colour") << "-2147483626" << -2147483626;
        // 0x00808080 is 128·65536 + 128·256 + 128 = 8421504.
        QTest::newRow("hex") << "0x00808080" << 8421504;
        QTest::newRow("pascal hex") << "$FF" << 255;
        // 0x80000016 is beyond int, so it is read as 32-bit two's complement: 2147483670 −
        // 4294967296 = −2147483626, the same as the decimal row.
        QTest::newRow("top bit hex") << "0x80000016" << -2147483626;
        // Text that is not a whole number gives the default, -1.
        QTest::newRow("garbage") << "12a" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void integersAsTheIniFileHoldsThem() {
        QFETCH(QString, text);
        auto ini = TOxRegistry::OnIniFile(dir.filePath(QStringLiteral("a.ini")));
        ini->WriteString(QStringLiteral("Window"), QStringLiteral("Value"), text);
        // The default -1 marks a rejected text; QTEST compares the result with the row's expected
        // column.
        QTEST(ini->ReadInteger(QStringLiteral("Window"), QStringLiteral("Value"), -1), "expected");
    }

    void bothStoresRoundTrip_data() {
        QTest::addColumn<bool>("registry");
        QTest::newRow("ini") << false;
        QTest::newRow("registry") << true;
    }
    void bothStoresRoundTrip() {
        QFETCH(bool, registry);
        const QString ini = dir.filePath(QStringLiteral("round.ini"));
        auto open = [&] {
            return registry ? TOxRegistry::OnRegistry(QStringLiteral("\\Software\\Norvane Pro\\"))
                            : TOxRegistry::OnIniFile(ini);
        };
        {
            auto store = open();
            // The value mixes ; and , and must come back as one string.
            store->WriteString(QStringLiteral("CurrentFilter"), QStringLiteral("MaskList"),
                               QStringLiteral("*.txt;*.doc,x"));
            store->WriteInteger(QStringLiteral("Window"), QStringLiteral("Color"), -2147483626);
            store->WriteBool(QStringLiteral("Window"), QStringLiteral("TrayApp"), true);
            store->WriteBool(QStringLiteral("Window"), QStringLiteral("Grid"), false);
            store->WriteString(QStringLiteral("StdDirs"), QStringLiteral("StdDirs0"),
                               QStringLiteral("C:\\"));
            store->EraseSection(QStringLiteral("StdDirs"));
            QVERIFY(store->Flush());
        }
        auto store = open();
        QCOMPARE(store->ReadString(QStringLiteral("CurrentFilter"), QStringLiteral("MaskList"), {}),
                 QStringLiteral("*.txt;*.doc,x"));
        QCOMPARE(store->ReadInteger(QStringLiteral("Window"), QStringLiteral("Color"), 0),
                 -2147483626);
        QVERIFY(store->ReadBool(QStringLiteral("Window"), QStringLiteral("TrayApp"), false));
        QVERIFY(!store->ReadBool(QStringLiteral("Window"), QStringLiteral("Grid"), true));
        // A key never written gives back the caller's default.
        QVERIFY(store->ReadBool(QStringLiteral("Window"), QStringLiteral("Missing"), true));
        QVERIFY(!store->ValueExists(QStringLiteral("StdDirs"), QStringLiteral("StdDirs0")));
    }
};

QTEST_GUILESS_MAIN(TestOxRegistry)
#include "tst_oxregistry.moc"
