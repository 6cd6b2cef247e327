#include "platform/ScratchMount.h"
#include "shell/settings/TIniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestIniFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString write(const QByteArray& content) {
        const QString path = dir.filePath(QStringLiteral("NORVAXE.INI"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
        return path;
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

private slots:
    void readsCaseInsensitivelyAndVerbatim() {
        TIniFile ini(write("; kept comment\r\n[Window]\r\nColor=-2147483626\r\n"
                           "[CurrentFilter]\nMaskList=*.txt;*.doc, x\nEmpty=\n")); // mixed ends
        QCOMPARE(ini.Value(QStringLiteral("window"), QStringLiteral("COLOR")),
                 std::optional<QString>(QStringLiteral("-2147483626")));
        QCOMPARE(ini.Value(QStringLiteral("CurrentFilter"), QStringLiteral("MaskList")),
                 std::optional<QString>(QStringLiteral("*.txt;*.doc, x")));
        QCOMPARE(ini.Value(QStringLiteral("CurrentFilter"), QStringLiteral("Empty")),
                 std::optional<QString>(QString()));
        QVERIFY(!ini.Value(QStringLiteral("Window"), QStringLiteral("Missing")));
        QVERIFY(!ini.Value(QStringLiteral("Nowhere"), QStringLiteral("Color")));
    }

    void writesBackWhatItDoesNotKnow() {
        const QString path = write("; comment\r\n[Unknown]\r\nKeep=1;2,3\r\n\r\n"
                                   "[Window]\r\nA=1\r\nB=2\r\n");
        TIniFile ini(path);
        ini.SetValue(QStringLiteral("WINDOW"), QStringLiteral("a"), QStringLiteral("10"));
        ini.SetValue(QStringLiteral("Window"), QStringLiteral("C"), QStringLiteral("3"));
        ini.SetValue(QStringLiteral("FKeyShift"), QStringLiteral("F1"), QStringLiteral("»»"));
        QVERIFY(ini.Flush());
        QCOMPARE(read(path), QStringLiteral("; comment\r\n[Unknown]\r\nKeep=1;2,3\r\n\r\n"
                                            "[Window]\r\nA=10\r\nB=2\r\nC=3\r\n"
                                            "[FKeyShift]\r\nF1=»»\r\n")
                                 .toUtf8());
    }

    void eraseRemovesAWholeSection() {
        TIniFile ini(
            write("[RecentDir]\r\nRecentDir0=C:\\A\r\nRecentDir1=C:\\B\r\n[X]\r\nY=1\r\n"));
        ini.EraseSection(QStringLiteral("recentdir"));
        ini.SetValue(QStringLiteral("RecentDir"), QStringLiteral("RecentDir0"),
                     QStringLiteral("C:\\C"));
        QCOMPARE(ini.Keys(QStringLiteral("RecentDir")), QStringList{QStringLiteral("RecentDir0")});
        QCOMPARE(ini.Sections(), (QStringList{QStringLiteral("X"), QStringLiteral("RecentDir")}));
    }

    void oldEditorsLinesFallBackToCp1252() {
        TIniFile ini(write("[Dirs]\r\nA=C:\\Gr\xfc\xdf\r\nB=C:\\Gr\xc3\xbc\xc3\x9f\r\n"));
        QCOMPARE(*ini.Value(QStringLiteral("Dirs"), QStringLiteral("A")),
                 QStringLiteral("C:\\Grüß"));
        QCOMPARE(*ini.Value(QStringLiteral("Dirs"), QStringLiteral("B")),
                 QStringLiteral("C:\\Grüß"));
    }

    void fullDiskLeavesTheOldFileWhole() {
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
        filler.write(QByteArray(60 * 1024, 'x'));
        filler.close();
        TIniFile ini(path);
        for (int i = 0; i < 400; ++i)
            ini.SetValue(QStringLiteral("Big"), QStringLiteral("K%1").arg(i), QString(40, u'v'));
        QVERIFY(!ini.Flush());
        QVERIFY(ini.ErrorString().contains(path));
        QCOMPARE(read(path), before);
        QVERIFY(ini.Value(QStringLiteral("Big"), QStringLiteral("K399")));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
