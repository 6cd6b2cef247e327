#include "platform/ShortNames.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <random>
#include <unistd.h>

using namespace platform;

namespace {

bool touch(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

class TestShortNames : public QObject {
    Q_OBJECT

private slots:
    void valid83_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("upper") << "README.TXT" << true;
        QTest::newRow("lower counts case-insensitively") << "readme.txt" << true;
        QTest::newRow("full length") << "ABCDEFGH.IJK" << true;
        QTest::newRow("no extension") << "A" << true;
        QTest::newRow("tilde and marks") << "A~1!#$%&.'()" << true;
        QTest::newRow("nine characters") << "ABCDEFGHI" << false;
        QTest::newRow("long extension") << "a.html" << false;
        QTest::newRow("two dots") << "a.b.c" << false;
        QTest::newRow("leading dot") << ".bashrc" << false;
        QTest::newRow("trailing dot") << "a." << false;
        QTest::newRow("blank") << "a b.txt" << false;
        QTest::newRow("plus") << "a+b" << false;
        QTest::newRow("umlaut") << "Grüß.txt" << false;
        QTest::newRow("empty") << "" << false;
    }
    void valid83() {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(isValid83Name(name), valid);
    }

    void aliasShape_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("alias");
        QTest::newRow("blank removed") << "Program Files"
                                       << "PROGRA~1";
        QTest::newRow("extension cut to three") << "Long File Name.html"
                                                << "LONGFI~1.HTM";
        QTest::newRow("short base") << "a b.txt"
                                    << "AB~1.TXT";
        QTest::newRow("leading dot") << ".bashrc"
                                     << "BASHRC~1";
        QTest::newRow("inner dots dropped") << "x.tar.gz"
                                            << "XTAR~1.GZ";
        QTest::newRow("invalid characters") << "a+b=c.txt"
                                            << "A_B_C~1.TXT";
        QTest::newRow("non-ascii") << "Grüße.doc"
                                   << "GR__E~1.DOC";
        QTest::newRow("valid lower-case name") << "readme.txt"
                                               << "";
        QTest::newRow("valid name") << "README.TXT"
                                    << "";
    }
    void aliasShape() {
        QFETCH(QString, name);
        QFETCH(QString, alias);
        QCOMPARE(ShortNameTable({name}).alias(name), alias);
    }

    void collisions() {
        const QList<QString> names = {"Long File Name 5.txt", "Long File Name 1.txt",
                                      "Long File Name 3.txt", "Long File Name 2.txt",
                                      "Long File Name 4.txt", "LONGFI~9.TXT"};
        const ShortNameTable table(names);
        QCOMPARE(table.alias("Long File Name 1.txt"), "LONGFI~1.TXT");
        QCOMPARE(table.alias("Long File Name 4.txt"), "LONGFI~4.TXT");
        QVERIFY(QRegularExpression("^LO[0-9A-F]{4}~1\\.TXT$")
                    .match(table.alias("Long File Name 5.txt"))
                    .hasMatch());
        QCOMPARE(table.alias("LONGFI~9.TXT"), QString());
    }

    // An alias another entry already holds as its own name is skipped.
    void existingShortNameIsSkipped() {
        const ShortNameTable table({"longfi~1.txt", "Long File Name.txt"});
        QCOMPARE(table.alias("Long File Name.txt"), "LONGFI~2.TXT");
        QCOMPARE(table.alias("longfi~1.txt"), QString());
    }

    void namesDifferingInCase() {
        const ShortNameTable table({"readme.txt", "README.TXT"});
        QCOMPARE(table.alias("README.TXT"), QString());
        QCOMPARE(table.alias("readme.txt"), "README~1.TXT");
        QCOMPARE(table.longName("Readme~1.txt"), "readme.txt");
        QCOMPARE(table.longName("README.TXT"), QString());
    }

    // Many similar names, listed in different orders, get the same distinct valid aliases.
    void deterministicAndUnique() {
        QList<QString> names;
        for (int i = 0; i < 500; ++i)
            names.append(QStringLiteral("Quarterly Report %1.xlsx").arg(i));
        names.append({"QUARTE~1.XLS", "QU0000~1.XLS", "other.txt"});
        QList<QString> shuffled = names;
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(42));
        const ShortNameTable a(names);
        const ShortNameTable b(shuffled);
        QSet<QString> seen;
        for (const QString& name : names) {
            const QString alias = a.alias(name);
            QCOMPARE(b.alias(name), alias);
            if (alias.isEmpty())
                continue;
            QVERIFY2(isValid83Name(alias), qPrintable(alias));
            QVERIFY2(!seen.contains(alias), qPrintable(alias));
            QVERIFY(!names.contains(alias));
            QCOMPARE(a.longName(alias.toLower()), name);
            seen.insert(alias);
        }
        QCOMPARE(seen.size(), 500);
    }

    void findInDirectory() {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.path());
        QVERIFY(touch(path + "/Long File Name.txt"));
        QVERIFY(touch(path + "/Long File Name 2.txt"));
        QVERIFY(touch(path + "/caf\xe9 au lait.txt")); // not UTF-8 on disk
        QVERIFY(touch(path + "/README.TXT"));
        QCOMPARE(findByShortAlias(path, "longfi~1.txt"), QByteArray("Long File Name 2.txt"));
        QCOMPARE(findByShortAlias(path, "LONGFI~2.TXT"), QByteArray("Long File Name.txt"));
        QCOMPARE(findByShortAlias(path, "CAF_AU~1.TXT"), QByteArray("caf\xe9 au lait.txt"));
        QCOMPARE(findByShortAlias(path, "LONGFI~3.TXT"), QByteArray());
        QCOMPARE(findByShortAlias(path, "README.TXT"), QByteArray());
        QCOMPARE(findByShortAlias(path + "/missing", "LONGFI~1.TXT"), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestShortNames)
#include "tst_shortnames.moc"
