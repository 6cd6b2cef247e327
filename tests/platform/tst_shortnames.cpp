/*
 * Checks 8.3 short names: validity, the shape of aliases a ShortNameTable gives for a directory's
 * names, hashed aliases when names collide, and independence from listing order. It also checks
 * stability as siblings come and go, lookups in real directories, and shortPathName over a
 * DriveFixture tree. Directory tests create files with POSIX open, so names need not be UTF-8, and
 * they unlink such names themselves. The on-disk tests require that an alias once handed out keeps
 * naming its entry and no other. The on-disk functions must therefore remember handed-out aliases
 * between calls.
 */
#include "platform/ShortNames.h"
#include "platform/WinPath.h"
#include "support/DriveFixture.h"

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

// POSIX open puts raw name bytes on disk unchanged. The descriptor is closed at once, and false
// means the file could not be created.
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
        // The rules the rows set: at most eight base characters, at most three extension
        // characters, at most one dot, the listed marks allowed, any case. Blanks, '+', non-ASCII
        // characters, leading or trailing dots and the empty name are invalid.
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
        // Alias shape: upper case, blanks and all dots but the last removed, and invalid
        // characters such as '+', '=', ü and ß replaced by '_'. The base is cut to six characters
        // before "~1", and a shorter base stays as it is. The extension is cut to three. Valid 8.3
        // names in either case get an empty alias.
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
        // The table is built from the one name, so no sibling competes for the alias.
        QCOMPARE(ShortNameTable({name}).alias(name), alias);
    }

    // Names that share a familiar alias all get hashed ones: the familiar form would name
    // whichever of them sorts first, and that changes as names come and go.
    void collisions() {
        // All five long names shape to LONGFI~1.TXT, so each gets "LO", four hex digits, then
        // "~1.TXT". LONGFI~9.TXT is already valid and gets no alias. LONGFI~1.TXT resolves to
        // nothing, because nobody was given it.
        const QList<QString> names = {"Long File Name 5.txt", "Long File Name 1.txt",
                                      "Long File Name 3.txt", "Long File Name 2.txt",
                                      "Long File Name 4.txt", "LONGFI~9.TXT"};
        const ShortNameTable table(names);
        QSet<QString> aliases;
        for (const QString& name : names.first(5)) {
            const QString alias = table.alias(name);
            QVERIFY2(QRegularExpression("^LO[0-9A-F]{4}~1\\.TXT$").match(alias).hasMatch(),
                     qPrintable(alias));
            QCOMPARE(table.longName(alias), name);
            aliases.insert(alias);
        }
        QCOMPARE(aliases.size(), 5);
        QCOMPARE(table.alias("LONGFI~9.TXT"), QString());
        QCOMPARE(table.longName("LONGFI~1.TXT"), QString());
    }

    // An alias another entry already holds as its own name is never given.
    void existingShortNameIsSkipped() {
        // The entry "longfi~1.txt" already holds the familiar alias, ignoring case, so the long
        // name gets a hashed one.
        const ShortNameTable table({"longfi~1.txt", "Long File Name.txt"});
        QVERIFY(QRegularExpression("^LO[0-9A-F]{4}~1\\.TXT$")
                    .match(table.alias("Long File Name.txt"))
                    .hasMatch());
        QCOMPARE(table.alias("longfi~1.txt"), QString());
    }

    void namesDifferingInCase() {
        // README.TXT is valid and needs nothing. readme.txt would clash with it, ignoring case, so
        // it gets README~1.TXT. longName ignores case and resolves only aliases, never a name that
        // is already short.
        const ShortNameTable table({"readme.txt", "README.TXT"});
        QCOMPARE(table.alias("README.TXT"), QString());
        QCOMPARE(table.alias("readme.txt"), "README~1.TXT");
        QCOMPARE(table.longName("Readme~1.txt"), "readme.txt");
        QCOMPARE(table.longName("README.TXT"), QString());
    }

    // Many similar names, listed in different orders, get the same distinct valid aliases;
    // each resolves to its name unless a hash collision leaves it to the record of handed-out
    // aliases.
    void deterministicAndUnique() {
        QList<QString> names;
        for (int i = 0; i < 500; ++i)
            names.append(QStringLiteral("Quarterly Report %1.xlsx").arg(i));
        // These valid 8.3 names compete with the aliases the 500 long names would take.
        names.append({"QUARTE~1.XLS", "QU0000~1.XLS", "other.txt"});
        QList<QString> shuffled = names;
        // A fixed seed shuffles the names. Both tables must agree on every alias, so the result
        // does not depend on listing order.
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(42));
        const ShortNameTable a(names);
        const ShortNameTable b(shuffled);
        QSet<QString> seen;
        int resolvable = 0;
        for (const QString& name : names) {
            const QString alias = a.alias(name);
            QCOMPARE(b.alias(name), alias);
            if (alias.isEmpty())
                continue;
            QVERIFY2(isValid83Name(alias), qPrintable(alias));
            QVERIFY2(!seen.contains(alias), qPrintable(alias));
            // An alias never equals a name that is present.
            QVERIFY(!names.contains(alias));
            // The lookup is made in lower case, so it also checks that longName ignores case.
            const QString resolved = a.longName(alias.toLower());
            QVERIFY2(resolved == name || resolved.isEmpty(), qPrintable(alias));
            resolvable += !resolved.isEmpty();
            seen.insert(alias);
        }
        QCOMPARE(seen.size(), 500);
        QVERIFY2(resolvable > 480, qPrintable(QString::number(resolvable)));
    }

    // An alias the table gives resolves later, after other names came or went, to the same
    // name or to nothing, never to another name.
    void aliasNeverNamesAnotherEntry_data() {
        // Each row builds a table, takes the alias of name, then rebuilds the table after adding
        // and removing names. The old alias must resolve to the same name or to nothing.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QString>("name");
        QTest::newRow("sibling sorting first")
            << QStringList{"abcdefgh1.txt"} << QStringList{"abcdefgh0.txt"} << QStringList{}
            << "abcdefgh1.txt";
        QTest::newRow("sibling sorting first removed")
            << QStringList{"abcdefgh0.txt", "abcdefgh1.txt", "abcdefgh2.txt"} << QStringList{}
            << QStringList{"abcdefgh0.txt"} << "abcdefgh1.txt";
        QTest::newRow("case twin appears")
            << QStringList{"readme.txt", "README.TXT"} << QStringList{"Readme.txt"} << QStringList{}
            << "readme.txt";
        QTest::newRow("entry named like the alias goes")
            << QStringList{"Long File Name.txt", "LONGFI~1.TXT"} << QStringList{}
            << QStringList{"LONGFI~1.TXT"} << "Long File Name.txt";
        QTest::newRow("no extension")
            << QStringList{"Program Files"} << QStringList{"Program Data", "Programme"}
            << QStringList{} << "Program Files";
    }
    void aliasNeverNamesAnotherEntry() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, added);
        QFETCH(QStringList, removed);
        QFETCH(QString, name);
        const QString alias = ShortNameTable(before).alias(name);
        QVERIFY(!alias.isEmpty());
        QStringList after = before + added;
        for (const QString& gone : removed)
            after.removeAll(gone);
        const QString resolved = ShortNameTable(after).longName(alias);
        QVERIFY2(resolved == name || resolved.isEmpty(), qPrintable(alias + " -> " + resolved));
    }

    // The same, over many random changes of a directory where names share familiar aliases
    // and hash stems: every alias ever given resolves to its own name or to nothing while
    // that name is there, and the aliases of one state are distinct.
    void randomSiblingChanges() {
        // The pool mixes names that share familiar aliases and hash stems, plus valid names
        // competing for those aliases and a case twin pair.
        QStringList pool;
        for (int i = 0; i < 700; ++i)
            pool << QStringLiteral("Quarterly Report %1.xlsx").arg(i);
        for (int i = 0; i < 30; ++i)
            pool << QStringLiteral("abcdefgh%1.txt").arg(i) << QStringLiteral("Long %1").arg(i);
        pool << "QUARTE~1.XLS"
             << "ABCDEF~1.TXT"
             << "readme.txt"
             << "README.TXT";
        // The fixed seed makes the run repeatable. Roughly half the pool starts present.
        std::mt19937 random(7);
        QSet<QString> present;
        for (const QString& name : pool)
            if (random() % 2)
                present.insert(name);
        QHash<QString, QString> givenTo; // alias -> name, every alias ever given
        for (int step = 0; step < 80; ++step) {
            const ShortNameTable table(present.values());
            QSet<QString> aliases;
            for (const QString& name : present) {
                const QString alias = table.alias(name);
                if (alias.isEmpty())
                    continue;
                QVERIFY2(!aliases.contains(alias), qPrintable(alias));
                aliases.insert(alias);
                // Only the first holder of an alias is recorded, so a later, different holder is
                // checked against the first.
                if (!givenTo.contains(alias))
                    givenTo.insert(alias, name);
            }
            for (auto it = givenTo.cbegin(); it != givenTo.cend(); ++it) {
                const QString resolved = table.longName(it.key());
                // It is a failure only while the first holder is still present. Once that holder
                // is gone, the alias may pass to another name.
                if (!resolved.isEmpty() && resolved != it.value() && present.contains(it.value()))
                    QFAIL(qPrintable(QStringLiteral("step %1: %2 was given to %3, names %4")
                                         .arg(step)
                                         .arg(it.key(), it.value(), resolved)));
            }
            // Each of the 80 steps toggles eight random pool names, adding those absent and
            // removing those present.
            for (int change = 0; change < 8; ++change) {
                const QString name = pool.at(int(random() % pool.size()));
                if (!present.remove(name))
                    present.insert(name);
            }
        }
    }

    void findInDirectory() {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.path());
        QVERIFY(touch(path + "/Long File Name.txt"));
        QVERIFY(touch(path + "/Long File Name 2.txt"));
        QVERIFY(touch(path + "/caf\xe9 au lait.txt")); // not UTF-8 on disk
        QVERIFY(touch(path + "/README.TXT"));
        QVERIFY(touch(path + "/Program Files"));
        // Both long names claim LONGFI~1.TXT, so neither has it.
        QCOMPARE(findByShortAlias(path, "longfi~1.txt"), QByteArray());
        // The colliding names are not numbered ~1 and ~2; both get hashed aliases instead.
        QCOMPARE(findByShortAlias(path, "LONGFI~2.TXT"), QByteArray());
        for (const QByteArray name : {"Long File Name.txt", "Long File Name 2.txt"}) {
            const QString alias = shortNameAlias(path, QString::fromUtf8(name));
            // Each hashed alias begins with the first two letters of the name and resolves back to
            // it, even when looked up in lower case.
            QVERIFY(alias.startsWith("LO"));
            QCOMPARE(findByShortAlias(path, alias.toLower()), name);
        }
        QCOMPARE(findByShortAlias(path, "progra~1"), QByteArray("Program Files"));
        // The raw byte 0xE9 becomes '_' in the alias, and the lookup returns the bytes exactly as
        // they are on disk.
        QCOMPARE(findByShortAlias(path, "CAF_AU~1.TXT"), QByteArray("caf\xe9 au lait.txt"));
        // A valid 8.3 name has no alias, so a lookup by alias finds nothing.
        QCOMPARE(findByShortAlias(path, "README.TXT"), QByteArray());
        // A directory that does not exist yields an empty result.
        QCOMPARE(findByShortAlias(path + "/missing", "LONGFI~1.TXT"), QByteArray());
        // QTemporaryDir cannot remove a name that is not UTF-8.
        ::unlink(path + "/caf\xe9 au lait.txt");
    }

    // An alias handed out names its own entry or nothing, whatever comes and goes around it;
    // the entry keeps it, and nobody else gets it.
    void handedOutAliasKeepsItsEntry() {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.path());
        QVERIFY(touch(path + "/abcdefgh1.txt"));
        // A single file gets the familiar alias.
        QCOMPARE(shortNameAlias(path, "abcdefgh1.txt"), "ABCDEF~1.TXT");

        // A new sibling sorts first, but abcdefgh1.txt keeps the alias it was handed, and the
        // newcomer gets a different one.
        QVERIFY(touch(path + "/abcdefgh0.txt"));
        QCOMPARE(findByShortAlias(path, "ABCDEF~1.TXT"), QByteArray("abcdefgh1.txt"));
        QCOMPARE(shortNameAlias(path, "abcdefgh1.txt"), "ABCDEF~1.TXT");
        const QString other = shortNameAlias(path, "abcdefgh0.txt");
        QVERIFY(!other.isEmpty() && other != "ABCDEF~1.TXT");
        QCOMPARE(findByShortAlias(path, other), QByteArray("abcdefgh0.txt"));

        // Once its holder is removed, the alias names nothing, and it is handed neither to the
        // survivor nor to a newcomer.
        QVERIFY(::unlink(path + "/abcdefgh1.txt") == 0);
        QCOMPARE(findByShortAlias(path, "ABCDEF~1.TXT"), QByteArray());
        QCOMPARE(shortNameAlias(path, "abcdefgh0.txt"), other);
        QVERIFY(touch(path + "/abcdefgh2.txt"));
        QVERIFY(shortNameAlias(path, "abcdefgh2.txt") != "ABCDEF~1.TXT");
        QCOMPARE(findByShortAlias(path, "ABCDEF~1.TXT"), QByteArray());

        // Saved again under its name, as editors do: the same entry for the user.
        QVERIFY(touch(path + "/abcdefgh1.txt"));
        // A file recreated under the same name gets its alias back, looked up here in lower case.
        QCOMPARE(findByShortAlias(path, "abcdef~1.txt"), QByteArray("abcdefgh1.txt"));
    }

    // An alias nobody was given resolves only while no other name can claim it.
    void aliasNotHandedOut() {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.path());
        QVERIFY(touch(path + "/abcdefgh1.txt"));
        QVERIFY(touch(path + "/abcdefgh0.txt"));
        QVERIFY(touch(path + "/Quarterly Report.xlsx"));
        // Two names claim ABCDEF~1.TXT and neither was handed it, so neither resolves.
        // QUARTE~1.XLS has one claimant and resolves even though it was never handed out.
        QCOMPARE(findByShortAlias(path, "ABCDEF~1.TXT"), QByteArray());
        QCOMPARE(findByShortAlias(path, "ABCDEF~2.TXT"), QByteArray());
        QCOMPARE(findByShortAlias(path, "QUARTE~1.XLS"), QByteArray("Quarterly Report.xlsx"));
    }

    // The short form of a whole Windows path: every component by its alias or, needing
    // none, by its stored name, whatever case or alias was typed; nothing for what is gone.
    void shortPathOfWindowsPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("shortPath");
        QTest::newRow("root") << "C:\\"
                              << "C:\\";
        QTest::newRow("folder and 8.3 file") << "C:\\Program Files\\README.TXT"
                                             << "C:\\PROGRA~1\\README.TXT";
        QTest::newRow("typed in other case") << "c:\\program files\\readme.txt"
                                             << "C:\\PROGRA~1\\README.TXT";
        QTest::newRow("typed as alias") << "C:\\progra~1\\Long Document.txt"
                                        << "C:\\PROGRA~1\\LONGDO~1.TXT";
        QTest::newRow("lower-case 8.3 name kept as stored") << "C:\\readme.txt"
                                                            << "C:\\readme.txt";
        // The trailing backslash is dropped from the result.
        QTest::newRow("trailing backslash") << "C:\\Program Files\\"
                                            << "C:\\PROGRA~1";
        // A dangling symbolic link still counts as an existing entry.
        QTest::newRow("dangling link") << "C:\\dangling link"
                                       << "C:\\DANGLI~1";
        QTest::newRow("share") << "\\\\SRV\\SHARE\\Long Document.txt"
                               << "\\\\SRV\\SHARE\\LONGDO~1.TXT";
        // Any component that cannot be found, or a path without a known drive or root, yields an
        // empty QString.
        QTest::newRow("file gone") << "C:\\Program Files\\gone.txt" << QString();
        QTest::newRow("folder gone") << "C:\\gone\\README.TXT" << QString();
        QTest::newRow("unknown drive") << "Q:\\README.TXT" << QString();
        QTest::newRow("no root") << "Program Files" << QString();
    }
    void shortPathOfWindowsPath() {
        QFETCH(QString, path);
        QFETCH(QString, shortPath);
        DriveFixture fx;
        fx.makeFile(QStringLiteral("c/Program Files/README.TXT"));
        fx.makeFile(QStringLiteral("c/Program Files/Long Document.txt"));
        fx.makeFile(QStringLiteral("c/readme.txt"));
        fx.makeFile(QStringLiteral("share/Long Document.txt"));
        // The link target does not exist, which makes the link dangling.
        QVERIFY(::symlink("nowhere", fx.hostPath(QStringLiteral("c/dangling link"))) == 0);
        QCOMPARE(shortPathName(path), shortPath);
    }

    // Names the host holds but a Windows path cannot carry get aliases that lead back.
    void shortPathOfHostileNames() {
        DriveFixture fx;
        // Each name holds something a Windows path cannot carry unchanged: reserved characters,
        // trailing dots, raw bytes, a newline, a byte order mark or a character outside the basic
        // plane.
        const QList<QByteArray> names{"a?b",
                                      "...",
                                      "Bild[12].jpg",
                                      "\xef\xbb\xbfmit BOM.txt",
                                      "Zeile\nzwei",
                                      "caf\xe9.txt",
                                      "\xf0\x9f\x98\x80 Lachen.txt"};
        for (const QByteArray& name : names) {
            QVERIFY(touch(fx.hostPath(QStringLiteral("c/")) + name));
            // toWindowsPath gives the long path with mapped characters. The short path must then
            // be a valid 8.3 name after "C:\", and toHostPath of it must give back the original
            // bytes.
            const QString longPath = toWindowsPath(fx.hostPath(QStringLiteral("c/")) + name);
            QVERIFY2(!longPath.isEmpty(), name);
            const QString shortPath = shortPathName(longPath);
            QVERIFY2(shortPath.startsWith(QStringLiteral("C:\\")), name);
            QVERIFY2(isValid83Name(shortPath.mid(3)), qPrintable(shortPath));
            QCOMPARE(toHostPath(shortPath),
                     std::optional<QByteArray>(fx.hostPath(QStringLiteral("c/")) + name));
        }
        // QTemporaryDir cannot remove a name that is not UTF-8.
        for (const QByteArray& name : names)
            ::unlink(fx.hostPath(QStringLiteral("c/")) + name);
    }
};

QTEST_GUILESS_MAIN(TestShortNames)
#include "tst_shortnames.moc"
