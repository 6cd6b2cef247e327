#include "platform/DriveMap.h"
#include "platform/WinPath.h"
#include "support/DriveFixture.h"

#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace platform;

class TestWinPath : public QObject {
    Q_OBJECT

    std::unique_ptr<DriveFixture> fx;

private slots:
    void init() {
        fx = std::make_unique<DriveFixture>();
        fx->makeFile(QStringLiteral("c/Docs/Readme.TXT"), "x");
        fx->makeFile(QStringLiteral("c/Docs/Long Document.txt"));
        fx->makeFile(QStringLiteral("c/docs2/a"));
        fx->makeFile(QStringLiteral("c/odd/what?.txt"));
        fx->makeFile(QStringLiteral("share/dir/file"));
    }
    void cleanup() { fx.reset(); }

    void toHost_data() {
        QTest::addColumn<QString>("windows");
        QTest::addColumn<int>("use");
        QTest::addColumn<QString>("expected"); // relative to the fixture, "" = none
        const int existing = int(PathUse::Existing);
        const int create = int(PathUse::CreateLast);
        QTest::newRow("root") << "C:\\" << existing << "c";
        QTest::newRow("bare drive") << "c:" << existing << "c";
        QTest::newRow("exact") << "C:\\Docs\\Readme.TXT" << existing << "c/Docs/Readme.TXT";
        QTest::newRow("other case") << "C:\\DOCS\\readme.txt" << existing << "c/Docs/Readme.TXT";
        QTest::newRow("slashes") << "C:/docs/README.txt" << existing << "c/Docs/Readme.TXT";
        QTest::newRow("trailing dots")
            << "C:\\Docs.\\Readme.TXT. " << existing << "c/Docs/Readme.TXT";
        QTest::newRow("missing is literal") << "C:\\DOCS\\New\\Sub" << existing << "c/Docs/New/Sub";
        QTest::newRow("create keeps case")
            << "C:\\docs\\README.TXT" << create << "c/Docs/README.TXT";
        QTest::newRow("dot dot") << "C:\\Docs\\..\\docs2\\A" << existing << "c/docs2/a";
        QTest::newRow("above root") << "C:\\..\\..\\Docs" << existing << "c/Docs";
        QTest::newRow("mapped name") << QStringLiteral("C:\\odd\\what") + QChar(0xF03F) + ".TXT"
                                     << existing << "c/odd/what?.txt";
        QTest::newRow("short alias")
            << "C:\\DOCS\\LONGDO~1.TXT" << existing << "c/Docs/Long Document.txt";
        QTest::newRow("unc") << "\\\\srv\\Share\\DIR\\File" << existing << "share/dir/file";
        QTest::newRow("unc root") << "\\\\SRV\\SHARE" << existing << "share";
        QTest::newRow("unknown share") << "\\\\SRV\\NONE\\x" << existing << "";
        QTest::newRow("no medium") << "E:\\x" << existing << "";
        QTest::newRow("no drive") << "Q:\\x" << existing << "";
        QTest::newRow("relative") << "Docs\\x" << existing << "";
        QTest::newRow("drive relative") << "C:Docs" << existing << "";
    }
    void toHost() {
        QFETCH(QString, windows);
        QFETCH(int, use);
        QFETCH(QString, expected);
        const auto host = toHostPath(windows, PathUse(use));
        if (expected.isEmpty()) {
            QVERIFY2(!host, host ? host->constData() : "");
            return;
        }
        QVERIFY(host);
        QCOMPARE(*host, fx->hostPath(expected));
    }

    void toWindows_data() {
        QTest::addColumn<QString>("host"); // relative to the fixture
        QTest::addColumn<QString>("expected");
        QTest::newRow("root") << "c"
                              << "C:\\";
        QTest::newRow("nested") << "c/Docs/Readme.TXT"
                                << "C:\\Docs\\Readme.TXT";
        QTest::newRow("trailing slash") << "c/Docs/"
                                        << "C:\\Docs";
        QTest::newRow("dot dot") << "c/Docs/../docs2"
                                 << "C:\\docs2";
        QTest::newRow("mapped") << "c/odd/what?.txt"
                                << QStringLiteral("C:\\odd\\what") + QChar(0xF03F) + ".txt";
        QTest::newRow("share") << "share/dir"
                               << "\\\\SRV\\SHARE\\dir";
        QTest::newRow("share root") << "share"
                                    << "\\\\SRV\\SHARE";
        QTest::newRow("outside every drive") << "elsewhere"
                                             << "";
    }
    void toWindows() {
        QFETCH(QString, host);
        QFETCH(QString, expected);
        QCOMPARE(toWindowsPath(fx->hostPath(host)), expected);
    }

    void roundTripOfNonUtf8Name() {
        const QByteArray host = fx->hostPath(QStringLiteral("c")) + "/caf\xe9";
        QVERIFY(::close(::open(host.constData(), O_CREAT | O_WRONLY, 0644)) == 0);
        const QString windows = toWindowsPath(host);
        QCOMPARE(windows.size(), 7);
        QCOMPARE(toHostPath(windows), std::optional<QByteArray>(host));
        QCOMPARE(toHostPath(QStringLiteral("C:\\CAF") + windows.back()),
                 std::optional<QByteArray>(host));
    }

    void longestDriveRootWins() {
        // D: lies inside C:'s tree: its files are D: paths, and both names are one file.
        DriveFixture nested("[C]\nPath=.\n[D]\nPath=cd\nType=cdrom\n");
        nested.makeFile(QStringLiteral("cd/disc.txt"));
        QCOMPARE(toWindowsPath(nested.hostPath(QStringLiteral("cd/disc.txt"))),
                 QStringLiteral("D:\\disc.txt"));
        const auto viaC = toHostPath(QStringLiteral("C:\\CD\\DISC.TXT"));
        const auto viaD = toHostPath(QStringLiteral("D:\\disc.txt"));
        QVERIFY(viaC && viaD);
        QVERIFY(isSameFile(*viaC, *viaD));
        QVERIFY(!isSameFile(*viaC, nested.hostPath(QStringLiteral("drives.ini"))));
    }

    void splitRoots_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("rest");
        QTest::newRow("drive") << "d:\\a\\b" << true << "D:\\"
                               << "a\\b";
        QTest::newRow("unc") << "\\\\s\\x\\a" << true << "\\\\s\\x\\"
                             << "a";
        QTest::newRow("server only") << "\\\\s" << false << ""
                                     << "";
        QTest::newRow("non-ascii letter") << QStringLiteral("Ä:\\") << false << ""
                                          << "";
    }
    void splitRoots() {
        QFETCH(QString, path);
        QFETCH(bool, ok);
        QString root, rest;
        QCOMPARE(splitWindowsRoot(path, &root, &rest), ok);
        if (ok) {
            QTEST(root, "root");
            QTEST(rest, "rest");
        }
    }
};

QTEST_GUILESS_MAIN(TestWinPath)
#include "tst_winpath.moc"
