/*
 * Checks the settings file reader and writer against real files. Each test writes raw bytes with
 * write(), opens them with TIniFile, reads or changes values, flushes, and compares the bytes read
 * back with read(). Lookups of sections and keys ignore letter case, and lines the program does
 * not know are written back where they stood. Values of any characters round-trip, and a
 * byte-order mark counts only at the very start. A write that fails on a full disk keeps the old
 * file and reports its reason in the program's German wording.
 */
#include "platform/ScratchMount.h"
#include "shell/settings/TIniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The one temporary directory lives as long as the test object, so every test shares it; each
// write() replaces the same NORVAXE.INI, and a test starts from the bytes it writes itself.
class TestIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Truncates before writing, so whatever an earlier test left is gone; the returned path is
    // what TIniFile opens.
    QString write(const QByteArray& content) {
        const QString path = dir.filePath(QStringLiteral("NORVAXE.INI"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
        return path;
    }
    // Raw bytes, so tests can compare the exact encoding and line ends that Flush produced.
    static QByteArray read(const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private slots:
    void readsCaseInsensitivelyAndVerbatim() {
        // The first section ends its lines with CR LF and the second with bare LF, and both are
        // read. Value then finds "window"/"COLOR" though the file spells them "Window"/"Color",
        // and returns the text after "=" untouched, semicolons and commas included.
        TIniFile ini(write("; kept comment\r\n[Window]\r\nColor=-2147483626\r\n"
                           "[CurrentFilter]\nMaskList=*.txt;*.doc, x\nEmpty=\n")); // mixed ends
        QCOMPARE(ini.Value(QStringLiteral("window"), QStringLiteral("COLOR")),
                 std::optional<QString>(QStringLiteral("-2147483626")));
        QCOMPARE(ini.Value(QStringLiteral("CurrentFilter"), QStringLiteral("MaskList")),
                 std::optional<QString>(QStringLiteral("*.txt;*.doc, x")));
        // An empty value is still a present key: the optional holds an empty string, whereas a
        // missing key or missing section gives an empty optional.
        QCOMPARE(ini.Value(QStringLiteral("CurrentFilter"), QStringLiteral("Empty")),
                 std::optional<QString>(QString()));
        QVERIFY(!ini.Value(QStringLiteral("Window"), QStringLiteral("Missing")));
        QVERIFY(!ini.Value(QStringLiteral("Nowhere"), QStringLiteral("Color")));
    }

    void writesBackWhatItDoesNotKnow() {
        const QString path = write("; comment\r\n[Unknown]\r\nKeep=1;2,3\r\n\r\n"
                                   "[Window]\r\nA=1\r\nB=2\r\n");
        TIniFile ini(path);
        // "WINDOW"/"a" matches the existing A line, which is overwritten in place rather than
        // duplicated. The new key C goes after B at the end of its section, and the new section
        // FKeyShift is appended at the end of the file.
        ini.SetValue(QStringLiteral("WINDOW"), QStringLiteral("a"), QStringLiteral("10"));
        ini.SetValue(QStringLiteral("Window"), QStringLiteral("C"), QStringLiteral("3"));
        ini.SetValue(QStringLiteral("FKeyShift"), QStringLiteral("F1"), QStringLiteral("»»"));
        // Only Flush writes. The expected bytes keep the comment, the unknown section and its
        // blank line exactly, use CR LF throughout, and hold the non-ASCII value as UTF-8.
        QVERIFY(ini.Flush());
        QCOMPARE(read(path), QStringLiteral("; comment\r\n[Unknown]\r\nKeep=1;2,3\r\n\r\n"
                                            "[Window]\r\nA=10\r\nB=2\r\nC=3\r\n"
                                            "[FKeyShift]\r\nF1=»»\r\n")
                                 .toUtf8());
    }

    void eraseRemovesAWholeSection() {
        TIniFile ini(
            write("[RecentDir]\r\nRecentDir0=C:\\A\r\nRecentDir1=C:\\B\r\n[X]\r\nY=1\r\n"));
        // The section is matched without regard to case; setting a key afterwards recreates it at
        // the end, after X, holding only the new key.
        ini.EraseSection(QStringLiteral("recentdir"));
        ini.SetValue(QStringLiteral("RecentDir"), QStringLiteral("RecentDir0"),
                     QStringLiteral("C:\\C"));
        QCOMPARE(ini.Keys(QStringLiteral("RecentDir")), QStringList{QStringLiteral("RecentDir0")});
        QCOMPARE(ini.Sections(), (QStringList{QStringLiteral("X"), QStringLiteral("RecentDir")}));
    }

    void oldEditorsLinesFallBackToCp1252() {
        // The A line's bytes are not valid UTF-8 and go through the CP1252 fallback, the B line is
        // UTF-8, and both must give the same text.
        TIniFile ini(write("[Dirs]\r\nA=C:\\Gr\xfc\xdf\r\nB=C:\\Gr\xc3\xbc\xc3\x9f\r\n"));
        QCOMPARE(*ini.Value(QStringLiteral("Dirs"), QStringLiteral("A")),
                 QStringLiteral("C:\\Grüß"));
        QCOMPARE(*ini.Value(QStringLiteral("Dirs"), QStringLiteral("B")),
                 QStringLiteral("C:\\Grüß"));
    }

    // Whatever a value or a section name holds comes back as it went in, and nothing in it
    // can start a line of its own in the file.
    void valuesComeBackAsTheyWentIn_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("host byte not UTF-8")
            << QStringLiteral("C:\\Daten\\caf") + QChar(char16_t(0xDCE9));
        // CR, LF and CR LF inside the value must not start new lines: the later checks require
        // RecentDir to hold one key and the file to hold only the two sections the test sets.
        QTest::newRow("line breaks")
            << QStringLiteral("x\r\n[Others]\r\nCompareProgPath=C:\\evil.exe\nY=1\rZ");
        QTest::newRow("nul") << QStringLiteral("a") + QChar(char16_t(0)) + QStringLiteral("b");
        QTest::newRow("lone high surrogate") << QStringLiteral("a") + QChar(char16_t(0xD83D));
        QTest::newRow("lone low surrogate") << QChar(char16_t(0xDC01)) + QStringLiteral("z");
        QTest::newRow("emoji") << QStringLiteral("C:\\📁 Projekt\\💀");
        QTest::newRow("byte order mark inside") << QStringLiteral("a\uFEFFb");
        QTest::newRow("byte order mark first") << QStringLiteral("\uFEFF[x]");
        QTest::newRow("mapped reserved characters") << QStringLiteral("a\uF03Fb\uF02E");
        QTest::newRow("verbatim") << QStringLiteral("  *.txt;*.doc, x = y ; z  ");
    }
    void valuesComeBackAsTheyWentIn() {
        QFETCH(QString, text);
        // An empty file to start from, so the only sections are the two set below.
        const QString path = write(QByteArray());
        {
            TIniFile ini(path);
            ini.SetValue(QStringLiteral("RecentDir"), QStringLiteral("RecentDir0"), text);
            // Blanks around a section name are the file's layout, not part of the name.
            ini.SetValue(text.trimmed(), QStringLiteral("Key"), QStringLiteral("1"));
            QVERIFY(ini.Flush());
        }
        TIniFile ini(path);
        QCOMPARE(ini.Value(QStringLiteral("RecentDir"), QStringLiteral("RecentDir0")),
                 std::optional<QString>(text));
        QCOMPARE(ini.Keys(QStringLiteral("RecentDir")), QStringList{QStringLiteral("RecentDir0")});
        const QString section = text.trimmed();
        // Sections come back in the order they were first set.
        QCOMPARE(ini.Sections(), (QStringList{QStringLiteral("RecentDir"), section}));
        QCOMPARE(ini.Value(section, QStringLiteral("Key")),
                 std::optional<QString>(QStringLiteral("1")));
        // Read, write, read again: the same file.
        const QByteArray first = read(path);
        // Flushing the freshly read file must give identical bytes, so whatever form the writer
        // chose for these characters reads back to the same text and writes back to the same
        // bytes.
        QVERIFY(ini.Flush());
        QCOMPARE(read(path), first);
    }

    void ordinaryTextStaysPlainUtf8() {
        const QString path = write(QByteArray());
        TIniFile ini(path);
        ini.SetValue(QStringLiteral("Dirs"), QStringLiteral("A"), QStringLiteral("C:\\Grüß 📁"));
        QVERIFY(ini.Flush());
        // Valid text is written as plain UTF-8 bytes with CR LF line ends, nothing altered.
        QCOMPARE(read(path), QByteArray("[Dirs]\r\nA=C:\\Gr\xc3\xbc\xc3\x9f \xf0\x9f\x93\x81\r\n"));
    }

    // The byte order mark is the file's, once, at its start.
    void byteOrderMarkOnlyAtTheStart_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QString>("valueOfK");
        // A single mark at the start is dropped and the file reads normally.
        QTest::newRow("one mark") << QByteArray("\xEF\xBB\xBF[a]\r\nk=1\r\n")
                                  << QStringList{QStringLiteral("a")} << QStringLiteral("1");
        // A second mark right after the first stays in the first line, so that line is no section
        // header and no section is found.
        QTest::newRow("two marks")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[a]\r\nk=1\r\n") << QStringList{} << QString();
        // A mark on a later line makes that line no header, so k belongs to section b and reads as
        // 1.
        QTest::newRow("mark on a later line")
            << QByteArray("[b]\r\n\xEF\xBB\xBF[a]\r\nk=1\r\n") << QStringList{QStringLiteral("b")}
            << QStringLiteral("1");
        // A first line that is not UTF-8 still loses its mark and is then read through the
        // fallback.
        QTest::newRow("first line not UTF-8")
            << QByteArray("\xEF\xBB\xBF[\xE4]\r\nk=1\r\n") << QStringList{QStringLiteral("ä")}
            << QStringLiteral("1");
    }
    void byteOrderMarkOnlyAtTheStart() {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, sections);
        QFETCH(QString, valueOfK);
        const QString path = write(content);
        // Two rounds: the second reads what the first round's Flush wrote, so writing must not add
        // a mark or keep one that changes the reading.
        for (int round = 0; round < 2; ++round) {
            TIniFile ini(path);
            QCOMPARE(ini.Sections(), sections);
            if (!sections.isEmpty())
                QCOMPARE(ini.Value(sections.last(), QStringLiteral("k")).value_or(QString()),
                         valueOfK);
            QVERIFY(ini.Flush());
        }
    }

    void fullDiskLeavesTheOldFileWhole() {
        // A 64 KiB tmpfs makes running out of space certain; where mounting is not allowed, the
        // test is skipped.
        ScratchMount disk("tmpfs", "size=64k");
        if (!disk.isMounted())
            QSKIP("mounting a tmpfs is not permitted here");
        const QString path = QFile::decodeName(disk.file("NORVAXE.INI"));
        {
            TIniFile ini(path);
            ini.SetValue(QStringLiteral("Window"), QStringLiteral("Reload"),
                         QStringLiteral("1500"));
            QVERIFY(ini.Flush());
        }
        const QByteArray before = read(path);
        // Fill the disk, then try to write a file that no longer fits.
        QFile filler(QFile::decodeName(disk.file("filler")));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        // 60 KiB of filler leaves too little room for the 400 new lines of about 47 bytes each
        // (roughly 19 KB) that follow.
        filler.write(QByteArray(60 * 1024, 'x'));
        filler.close();
        TIniFile ini(path);
        for (int i = 0; i < 400; ++i)
            ini.SetValue(QStringLiteral("Big"), QStringLiteral("K%1").arg(i), QString(40, u'v'));
        // Flush reports failure through its result, and ErrorString names the file.
        QVERIFY(!ini.Flush());
        QVERIFY(ini.ErrorString().contains(path));
        // The reason in the program's German words, never the system's English ones.
        QVERIFY2(ini.ErrorString().endsWith(QStringLiteral(
                     "Auf dem Datenträger ist nicht genug Speicherplatz vorhanden.")),
                 qPrintable(ini.ErrorString()));
        // The bytes on disk are still the earlier ones, so a failed write leaves the old content
        // whole; the unsaved values stay in memory, as K399 shows.
        QCOMPARE(read(path), before);
        QVERIFY(ini.Value(QStringLiteral("Big"), QStringLiteral("K399")));
    }
};

// Only files are touched, so no GUI is needed.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
