/*
 * Checks the translation between Windows paths and host byte paths, in both directions, on a drive
 * fixture rebuilt for every test by init. toHostPath resolves each component against the entries
 * on disk. It matches case-insensitively, drops typed trailing dots and blanks, follows '..' and
 * short aliases, and turns private-use characters such as U+F03F back into the host characters
 * they stand in for ('?'). With PathUse::CreateLast the last name is taken as typed, for a file
 * about to be made. Lone low surrogates such as U+DCE9 carry single host bytes (0xE9) that are not
 * UTF-8. toWindowsPath maps the other way and picks the drive with the longest matching root.
 */
#include "platform/DriveMap.h"
#include "platform/NameMappingProperties.h"
#include "platform/WinPath.h"
#include "support/DriveFixture.h"

#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

class TestWinPath : public QObject {
    Q_OBJECT

    std::unique_ptr<DriveFixture> fx;

    // Creates a file and the folders above it from raw host bytes.
    static bool makeHostFile(const QByteArray& path) {
        // Makes each parent folder with mkdir and ignores its result, since the folder may already
        // exist. The search starts at index 1 so the leading '/' is never passed to mkdir. Raw
        // bytes allow names that are not valid UTF-8.
        for (qsizetype slash = path.indexOf('/', 1); slash > 0;
             slash = path.indexOf('/', slash + 1))
            ::mkdir(path.left(slash).constData(), 0755);
        // The file is closed at once; only its existence matters.
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
        return fd >= 0 && ::close(fd) == 0;
    }

private slots:
    // Readme.TXT in mixed case tests case-insensitive lookup, 'Long Document.txt' backs the
    // LONGDO~1.TXT alias, docs2 sits beside Docs so a prefix match would be caught, and what?.txt
    // holds a character that Windows names cannot carry.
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
        // Both the root and the bare drive name resolve to the drive's folder itself.
        QTest::newRow("root") << "C:\\" << existing << "c";
        QTest::newRow("bare drive") << "c:" << existing << "c";
        QTest::newRow("exact") << "C:\\Docs\\Readme.TXT" << existing << "c/Docs/Readme.TXT";
        QTest::newRow("other case") << "C:\\DOCS\\readme.txt" << existing << "c/Docs/Readme.TXT";
        QTest::newRow("slashes") << "C:/docs/README.txt" << existing << "c/Docs/Readme.TXT";
        // Typed trailing dots and blanks are dropped on folders and on the last name: 'Docs.'
        // finds Docs and 'Readme.TXT. ' finds Readme.TXT.
        QTest::newRow("trailing dots")
            << "C:\\Docs.\\Readme.TXT. " << existing << "c/Docs/Readme.TXT";
        // Docs takes the case found on disk; New and Sub are missing, so they keep the typed case.
        QTest::newRow("missing is literal") << "C:\\DOCS\\New\\Sub" << existing << "c/Docs/New/Sub";
        // With CreateLast the last name keeps its typed case even though Readme.TXT exists, so the
        // result is not the existing entry.
        QTest::newRow("create keeps case")
            << "C:\\docs\\README.TXT" << create << "c/Docs/README.TXT";
        QTest::newRow("dot dot") << "C:\\Docs\\..\\docs2\\A" << existing << "c/docs2/a";
        // '..' at the drive root stays at the root rather than leaving the drive's folder.
        QTest::newRow("above root") << "C:\\..\\..\\Docs" << existing << "c/Docs";
        QTest::newRow("mapped name") << QStringLiteral("C:\\odd\\what") + QChar(0xF03F) + ".TXT"
                                     << existing << "c/odd/what?.txt";
        // The 8.3-style alias resolves to the long name on disk.
        QTest::newRow("short alias")
            << "C:\\DOCS\\LONGDO~1.TXT" << existing << "c/Docs/Long Document.txt";
        // Server and share match without regard to case and lead to the fixture's share folder.
        QTest::newRow("unc") << "\\\\srv\\Share\\DIR\\File" << existing << "share/dir/file";
        QTest::newRow("unc root") << "\\\\SRV\\SHARE" << existing << "share";
        // The rows from here down expect no host path: an unknown share, two drives that the row
        // names call without medium and undefined, and the relative and drive-relative forms.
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
        // Besides the expected value, this checks that resolving only the last name inside its
        // already translated folder agrees with toHostPath.
        const auto host = toHostPath(windows, PathUse(use));
        // One name inside its translated folder gives the same, or nothing (the caller then
        // translates the whole path); never another entry.
        if (const qsizetype cut = windows.lastIndexOf(u'\\'); cut > 2) {
            struct stat st {};
            const auto dir = toHostPath(windows.left(cut));
            // The comparison is made only where that folder exists as a directory on the host.
            if (dir && ::stat(dir->constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
                const auto inDir = toHostPathIn(*dir, windows.mid(cut + 1), PathUse(use));
                QVERIFY(!inDir || (host && *inDir == *host));
            }
        }
        if (expected.isEmpty()) {
            // On failure, prints the host path that should not have been produced.
            QVERIFY2(!host, host ? host->constData() : "");
            return;
        }
        QVERIFY(host);
        QCOMPARE(*host, fx->hostPath(expected));
    }

    // Names a Windows path cannot carry as they are, typed, listed and to be created, in the
    // drive root and deeper down.
    void hostileNames_data() {
        QTest::addColumn<QString>("windows");
        QTest::addColumn<int>("use");
        QTest::addColumn<QByteArray>("expected"); // relative to the fixture, "" = none
        const int existing = int(PathUse::Existing);
        const int create = int(PathUse::CreateLast);
        // Three mapped dots form a name that, typed, would be a dots-only name.
        const QString dots = units({0xF02E, 0xF02E, 0xF02E});
        const QString folder = QString::fromUcs4(U"\U0001F4C1 Projekt");
        const QString skull = QString::fromUcs4(U"\U0001F480");
        // A typed trailing dot names the literal entry 'report.' when one exists; otherwise it is
        // dropped, as with 'other.' below.
        QTest::newRow("typed dot names the literal")
            << "C:\\d\\report." << existing << QByteArray("c/d/report.");
        // Without the dot, the plain entry report is found case-insensitively.
        QTest::newRow("without the dot") << "C:\\d\\REPORT" << existing << QByteArray("c/d/report");
        // U+F02E is the mapped dot. It stands for a literal '.' in the host name and finds
        // 'report.' whatever the case of the rest.
        QTest::newRow("mapped dot")
            << "C:\\d\\report" + units({0xF02E}) << existing << QByteArray("c/d/report.");
        QTest::newRow("mapped dot, other case")
            << "C:\\D\\REPORT" + units({0xF02E}) << existing << QByteArray("c/d/report.");
        // No 'other.' entry exists, so the typed dot, and in the next row the dot and blank, are
        // dropped.
        QTest::newRow("typed dot without literal")
            << "C:\\d\\other." << existing << QByteArray("c/d/other");
        QTest::newRow("typed dot and blank, other case")
            << "C:\\d\\OTHER. " << existing << QByteArray("c/d/other");
        // '...' in the middle names the literal dots folder; the mapped form finds the same
        // folder.
        QTest::newRow("dots entry") << "C:\\d\\...\\x" << existing << QByteArray("c/d/.../x");
        QTest::newRow("mapped dots entry")
            << "C:\\d\\" + dots + "\\X" << existing << QByteArray("c/d/.../x");
        // d1 holds only x. Names made only of dots and blanks, typed or mapped, resolve to nothing
        // rather than to the folder or its parent.
        QTest::newRow("dots are never the folder") << "C:\\d1\\..." << existing << QByteArray();
        QTest::newRow("blank is never the folder") << "C:\\d1\\ " << existing << QByteArray();
        QTest::newRow("dot blank dot") << "C:\\d1\\. ." << existing << QByteArray();
        QTest::newRow("mapped dot is no navigation")
            << "C:\\d1\\" + units({0xF02E}) << existing << QByteArray();
        QTest::newRow("mapped dot dot is no navigation")
            << "C:\\d1\\" + units({0xF02E, 0xF02E}) + "\\x" << existing << QByteArray();
        // A typed '..' still goes up: from c/d/... it returns to c/d.
        QTest::newRow("typed dot dot still navigates")
            << "C:\\d\\...\\..\\report" << existing << QByteArray("c/d/report");
        // CreateLast drops typed trailing dots and blanks, except where a literal entry such as
        // 'report.' exists; it keeps mapped dots, and a dots-only name gives nothing.
        QTest::newRow("create drops typed dots")
            << "C:\\d1\\new. ." << create << QByteArray("c/d1/new");
        QTest::newRow("create names the literal")
            << "C:\\d\\report." << create << QByteArray("c/d/report.");
        QTest::newRow("create keeps a mapped dot")
            << "C:\\d1\\new" + units({0xF02E}) << create << QByteArray("c/d1/new.");
        QTest::newRow("create dots only") << "C:\\d1\\..." << create << QByteArray();
        // Under a missing folder, typed trailing dots are dropped from every component: none.
        // becomes none and x. becomes x.
        QTest::newRow("missing folder with dots")
            << "C:\\none.\\x." << existing << QByteArray("c/none/x");
        // Control characters and NUL typed directly are refused in both uses; the mapped U+F00A
        // yields a real line feed in the host name.
        QTest::newRow("line feed") << "C:\\d\\a\nb" << existing << QByteArray();
        QTest::newRow("unit separator") << "C:\\d\\a\x1f" << create << QByteArray();
        QTest::newRow("nul after dot dot") << "C:\\d1\\.." + units({0}) << existing << QByteArray();
        QTest::newRow("nul inside")
            << "C:\\d\\re" + units({0}) + "port" << existing << QByteArray();
        QTest::newRow("mapped line feed")
            << "C:\\d\\a" + units({0xF00A}) + "b" << existing << QByteArray("c/d/a\nb");
        // Lone high surrogates are refused, and so is the low surrogate U+DC41; U+DCE9 and U+DCFF
        // carry the host bytes E9 and FF.
        QTest::newRow("lone high surrogate")
            << "C:\\d\\a" + units({0xD83D}) << create << QByteArray();
        QTest::newRow("lone high surrogate in a folder")
            << "C:\\d" + units({0xD83D}) + "\\x" << existing << QByteArray();
        QTest::newRow("low surrogate below the bytes")
            << "C:\\d\\" + units({0xDC41}) << create << QByteArray();
        QTest::newRow("emoji folder") << "C:\\d\\" + folder + "\\x" << existing
                                      << QByteArray("c/d/\xf0\x9f\x93\x81 Projekt/x");
        // The skull's low half is U+DC80. As part of a valid pair it must not be read as a raw
        // byte, so the emoji is written as its UTF-8 bytes F0 9F 92 80.
        QTest::newRow("create emoji with low half U+DC80")
            << "C:\\d\\" + skull + ".txt" << create << QByteArray("c/d/\xf0\x9f\x92\x80.txt");
        // U+FEFF inside a name is kept as its UTF-8 bytes and is not stripped.
        QTest::newRow("byte order mark") << "C:\\d\\a" + units({0xFEFF}) + "b" << existing
                                         << QByteArray("c/d/a\xef\xbb\xbf"
                                                       "b");
        // A raw byte is matched at any depth, and also when the rest of the name differs in case
        // from alt\xe9.txt.
        QTest::newRow("raw byte below the root") << "C:\\s15\\alt" + units({0xDCE9}) + ".txt"
                                                 << existing << QByteArray("c/s15/alt\xe9.txt");
        QTest::newRow("raw byte deep, other case")
            << "C:\\S15\\DEEP\\ALT" + units({0xDCE9}) + ".TXT" << existing
            << QByteArray("c/s15/deep/alt\xe9.txt");
        QTest::newRow("create raw byte deep")
            << "C:/s15/Deep/neu" + units({0xDCE9}) << create << QByteArray("c/s15/deep/neu\xe9");
        QTest::newRow("raw byte in a folder name")
            << "C:\\caf" + units({0xDCE9}) + "\\x" << existing << QByteArray("c/caf\xe9/x");
        QTest::newRow("raw byte on a share")
            << "\\\\SRV\\SHARE\\dir\\" + units({0xDCFF}) << create << QByteArray("share/dir/\xff");
    }
    void hostileNames() {
        QFETCH(QString, windows);
        QFETCH(int, use);
        QFETCH(QByteArray, expected);
        // The host tree is rebuilt from raw bytes before each row, because names such as caf\xe9
        // are not valid UTF-8. c/d1/x leaves d1 with a single entry.
        for (const char* path : {"c/d/report", "c/d/report.", "c/d/other", "c/d/.../x", "c/d1/x",
                                 "c/d/a\nb", "c/d/\xf0\x9f\x93\x81 Projekt/x",
                                 "c/d/a\xef\xbb\xbf"
                                 "b",
                                 "c/s15/alt\xe9.txt", "c/s15/deep/alt\xe9.txt", "c/caf\xe9/x"})
            QVERIFY(makeHostFile(fx->hostPath(QString()) + '/' + path));
        const auto host = toHostPath(windows, PathUse(use));
        if (expected.isEmpty()) {
            QVERIFY2(!host, host ? host->constData() : "");
            return;
        }
        QVERIFY(host);
        QCOMPARE(*host, fx->hostPath(QString()) + '/' + expected);
    }

    // A file made, renamed and found again by Windows paths whose names carry mapped
    // characters, three folders down, with mapped folders on the way.
    void mappedNamesDeepInATree() {
        const QString folder = QStringLiteral("C:\\s15\\") + units({'a', 0xF03F}) +
                               QStringLiteral("\\caf") + units({0xDCE9, 0xF02E});
        // Builds the folders a? and caf\xe9. on the host. The file keep makes the deepest folder
        // exist before anything is created in it.
        QVERIFY(makeHostFile(fx->hostPath(QStringLiteral("c/s15")) + "/a?/caf\xe9./keep"));
        const QString made = folder + QStringLiteral("\\alt") + units({0xDCE9, 0xF00A}) + ".txt";
        // U+DCE9 becomes byte E9 and U+F00A a line feed, giving alt\xe9\n.txt in the existing
        // folders.
        const auto madeHost = toHostPath(made, PathUse::CreateLast);
        QVERIFY(madeHost);
        QCOMPARE(*madeHost, fx->hostPath(QStringLiteral("c/s15")) + "/a?/caf\xe9./alt\xe9\n.txt");
        QVERIFY(makeHostFile(*madeHost));

        // The typed blank after 'neu' is not trailing, because mapped '*' and a mapped blank
        // follow it, so it is kept: the host name is 'neu * '.
        const QString renamed = folder + QStringLiteral("\\neu ") + units({0xF02A, 0xF020});
        const auto renamedHost = toHostPath(renamed, PathUse::CreateLast);
        QVERIFY(renamedHost);
        // The rename succeeds only if both translated host paths are real and usable.
        QVERIFY(::rename(madeHost->constData(), renamedHost->constData()) == 0);
        QCOMPARE(renamedHost->mid(renamedHost->lastIndexOf('/') + 1), QByteArray("neu * "));
        // The way back must reproduce the same mapped characters and the on-disk case exactly.
        QCOMPARE(toWindowsPath(*renamedHost), renamed);
        // Not renamed.toUpper(): Qt turns a lone surrogate after a changed letter into U+FFFD.
        const QString otherCase = QStringLiteral("c:\\S15\\") + units({'A', 0xF03F}) +
                                  QStringLiteral("\\CAF") + units({0xDCE9, 0xF02E}) +
                                  QStringLiteral("\\NEU ") + units({0xF02A, 0xF020});
        // A differently cased path reaches the same file, so case folding works around mapped and
        // raw units.
        QCOMPARE(toHostPath(otherCase), renamedHost);
        // After the rename, the old name no longer resolves to an existing file.
        QVERIFY(!windowsPathExists(made));
    }

    void toWindows_data() {
        QTest::addColumn<QString>("host"); // relative to the fixture
        QTest::addColumn<QString>("expected");
        QTest::newRow("root") << "c"
                              << "C:\\";
        QTest::newRow("nested") << "c/Docs/Readme.TXT"
                                << "C:\\Docs\\Readme.TXT";
        // A trailing slash and '..' are normalised away before the drive is matched.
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
        // Trailing dots and blanks, and a dots-only name, come out as mapped characters so that a
        // Windows path keeps them; the leading 'a' stays plain.
        QTest::newRow("trailing dots") << "c/Docs/a. ."
                                       << "C:\\Docs\\a" + units({0xF02E, 0xF020, 0xF02E});
        QTest::newRow("dots only") << "c/..."
                                   << "C:\\" + units({0xF02E, 0xF02E, 0xF02E});
        // A host path under no drive gives an empty string.
        QTest::newRow("outside every drive") << "elsewhere"
                                             << "";
    }
    void toWindows() {
        QFETCH(QString, host);
        QFETCH(QString, expected);
        QCOMPARE(toWindowsPath(fx->hostPath(host)), expected);
    }

    void roundTripOfNonUtf8Name() {
        // caf\xe9 is not UTF-8. The Windows form is 'C:\' (3) plus 'caf' (3) plus one unit for the
        // byte, 7 in all, and it resolves back to the same bytes, even when 'caf' is upper-cased.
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
        // The drive table is given inline: C: is the fixture folder itself and D: is its cd
        // subfolder.
        nested.makeFile(QStringLiteral("cd/disc.txt"));
        // The file lies under both roots; toWindowsPath picks D:, whose root is the longer match.
        QCOMPARE(toWindowsPath(nested.hostPath(QStringLiteral("cd/disc.txt"))),
                 QStringLiteral("D:\\disc.txt"));
        const auto viaC = toHostPath(QStringLiteral("C:\\CD\\DISC.TXT"));
        const auto viaD = toHostPath(QStringLiteral("D:\\disc.txt"));
        QVERIFY(viaC && viaD);
        // Both resolutions are reported as one file, while a different file in the fixture is not.
        QVERIFY(isSameFile(*viaC, *viaD));
        QVERIFY(!isSameFile(*viaC, nested.hostPath(QStringLiteral("drives.ini"))));
    }

    void splitRoots_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("rest");
        // The drive letter is upper-cased and the root keeps its backslash. A server without a
        // share, or a letter outside ASCII, is not a root.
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
        // root and rest are checked only when the split succeeds.
        QCOMPARE(splitWindowsRoot(path, &root, &rest), ok);
        if (ok) {
            QTEST(root, "root");
            QTEST(rest, "rest");
        }
    }
};

QTEST_GUILESS_MAIN(TestWinPath)
#include "tst_winpath.moc"
