/*
 * Checks ReadDriveOverview and its two text helpers against a drive map fixture. init builds a
 * DriveFixture from kMap, makes host folders for the floppies and G:, and loads a TDriveInfo from
 * DriveMap::instance(). Every test then passes that TDriveInfo to ReadDriveOverview, with or
 * without removable media. The row tests compare the listed letters, each row's derived fields and
 * the summed total row, and emptyOverview swaps in a map of drives that get no row.
 * FormatVolumeSerial and FormatFreePercent are checked on plain values.
 */
#include "support/DriveFixture.h"
#include "support/TestEnvironment.h"
#include "tree/TDriveInfo.h"
#include "tree/TDriveOverview.h"

#include <QTest>

using namespace platform;

namespace {

// Two floppies without serial, C: and F: one volume under two letters, a CD-ROM with a disc,
// an empty removable drive, two fixed drives without serial, two letters of one share, and
// a RAM disk, which the overview never lists.
const QByteArray kMap =
    "[A]\nPath=fa\nType=removable\nSerial=0\nSize=1474560\nFree=1000000\n"
    "[B]\nPath=fb\nType=removable\nSerial=0\nSize=1474560\nFree=474560\n"
    "[C]\nPath=c\nType=fixed\nSerial=1234-ABCD\nSize=1000000000\nFree=250000000\n"
    "FileSystem=NTFS\n"
    "[D]\nPath=cd\nType=cdrom\nSerial=0x00ff0001\nSize=700000000\nFree=0\nFileSystem=CDFS\n"
    "[E]\nType=removable\n"
    "[F]\nPath=c\nType=fixed\nSerial=1234-ABCD\nSize=1000000000\nFree=250000000\n"
    "[G]\nPath=g\nType=fixed\nSerial=0\nSize=3000\nFree=1000\n"
    "[H]\nPath=g\nType=fixed\nSerial=0\nSize=3000\nFree=1000\n"
    "[N]\nPath=share\nType=remote\nSerial=0x0badcafe\nSize=500000\nFree=100000\n"
    "[O]\nPath=share\nType=remote\nSerial=0x0badcafe\nSize=500000\nFree=100000\n"
    "[R]\nPath=ram\nType=ramdisk\nSerial=0\nSize=9000\nFree=9000\n";

// Joins the rows' drive letters in row order, so one comparison checks both which drives are
// listed and their order; rows keep F: and O: even though the totals count their volumes once.
QString lettersOf(const TDriveOverview& overview) {
    QString letters;
    for (const TDriveOverviewRow& row : overview.Rows)
        letters += row.Drive;
    return letters;
}

} // namespace

// The drive overview's rows and totals: which drives are listed, and a volume under several
// letters counted once.
class TestDriveOverview : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<DriveFixture> fx;
    std::unique_ptr<TDriveInfo> info;

private slots:
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }
    void init() {
        fx = std::make_unique<DriveFixture>(kMap);
        // Only the host folders fa, fb and g are created; the other mapped paths are left absent.
        for (const char* dir : {"fa", "fb", "g"})
            QVERIFY(QDir().mkpath(fx->path(QString::fromLatin1(dir))));
        info = std::make_unique<TDriveInfo>(DriveMap::instance());
        info->Load();
    }
    void cleanup() {
        info.reset();
        fx.reset();
    }

    // The removable row adds A:, B: and D:. A: uses 1474560 − 1000000 = 474560 and B: uses 1474560
    // − 474560 = 1000000. D:, with no free space, counts all 700000000 as used. E: still gets no
    // row.
    void rowsAndTotals_data() {
        QTest::addColumn<bool>("removable");
        QTest::addColumn<QString>("letters");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("used");
        // C: once (F: is the same volume), G: and H: (serial 0) both, N: once (O: is the
        // same share).
        const qint64 fixedSize = 1000000000LL + 3000 + 3000 + 500000;
        // Used is size minus free for each counted volume: 1000000000 − 250000000 = 750000000 for
        // C:, 3000 − 1000 = 2000 for each of G: and H:, and 500000 − 100000 = 400000 for N:.
        const qint64 fixedUsed = 750000000LL + 2000 + 2000 + 400000;
        // F: and O: still appear as rows here; only the totals leave their duplicate volume out.
        // A:, B:, D: and E: are absent without removable media, and R: is absent in both rows.
        QTest::newRow("without removable media") << false << "CFGHNO" << fixedSize << fixedUsed;
        // Both floppies (serial 0) and the CD-ROM come in.
        QTest::newRow("with removable media")
            << true << "ABCDFGHNO" << fixedSize + 2 * 1474560LL + 700000000LL
            << fixedUsed + 474560LL + 1000000LL + 700000000LL;
    }
    void rowsAndTotals() {
        QFETCH(bool, removable);
        QFETCH(QString, letters);
        QFETCH(qint64, size);
        QFETCH(qint64, used);
        const TDriveOverview overview = ReadDriveOverview(*info, removable);
        QCOMPARE(lettersOf(overview), letters);
        for (const TDriveOverviewRow& row : overview.Rows) {
            QCOMPARE(row.Used, row.Size - row.Free);
            QCOMPARE(row.Caption, info->PrettyName(row.Drive));
            QVERIFY(row.ImageIndex >= 0);
        }
        const TDriveOverviewRow& total = overview.Total;
        QVERIFY(total.Drive.isNull());
        QCOMPARE(total.Caption, QStringLiteral("Gesamt:"));
        QCOMPARE(total.Size, size);
        QCOMPARE(total.Used, used);
        QCOMPARE(total.Free, size - used);
        QVERIFY(total.HasPercent);
        // The total's percentage is the free share of the summed size, free × 100 / size, taken
        // over the counted volumes.
        QCOMPARE(total.FreePercent, double(size - used) * 100.0 / double(size));
        QVERIFY(total.FileSystem.isEmpty());
        QVERIFY(total.Serial.isEmpty());
        QCOMPARE(total.ImageIndex, -1);
    }

    void rowFacts() {
        const TDriveOverview overview = ReadDriveOverview(*info, true);
        // With removable media the rows run A, B, C, D and on, so index 2 is C: and index 3 is D:.
        const TDriveOverviewRow& c = overview.Rows.at(2);
        QCOMPARE(c.Drive, QChar(u'C'));
        QCOMPARE(c.FileSystem, QStringLiteral("NTFS"));
        // The map gives C:'s serial as 1234-ABCD, and the row shows it in lower case.
        QCOMPARE(c.Serial, QStringLiteral("1234-abcd"));
        QCOMPARE(c.Size, 1000000000LL);
        QCOMPARE(c.Free, 250000000LL);
        QCOMPARE(c.FreePercent, 25.0);
        const TDriveOverviewRow& d = overview.Rows.at(3);
        QCOMPARE(d.Serial, QStringLiteral("00ff-0001"));
        // D: has no free space, so 0 × 100 / 700000000 gives 0.0, and HasPercent stays set because
        // the size is not zero.
        QCOMPARE(d.FreePercent, 0.0);
        QVERIFY(d.HasPercent);
    }

    void emptyOverview() {
        // Only a removable drive without path or size and a RAM disk remain, and neither gets a
        // row, so the total's size is zero.
        fx->writeMap("[E]\nType=removable\n[R]\nPath=ram\nType=ramdisk\n");
        DriveMap::setInstance(DriveMap::fromMapFile(fx->mapPath()));
        info = std::make_unique<TDriveInfo>(DriveMap::instance());
        info->Load();
        const TDriveOverview overview = ReadDriveOverview(*info, true);
        QVERIFY(overview.Rows.isEmpty());
        QCOMPARE(overview.Total.Size, 0);
        // No percentage without a size.
        QVERIFY(!overview.Total.HasPercent);
    }

    void texts_data() {
        QTest::addColumn<quint32>("serial");
        QTest::addColumn<QString>("text");
        // Each half of the 32-bit serial becomes four lower-case hex digits, zero-padded and
        // joined by a dash: 0x00FF0001 gives 00ff and 0001.
        QTest::newRow("zero") << 0u << "0000-0000";
        QTest::newRow("lower case") << 0x1234ABCDu << "1234-abcd";
        QTest::newRow("leading zeros") << 0x00FF0001u << "00ff-0001";
        QTest::newRow("all bits") << 0xFFFFFFFFu << "ffff-ffff";
    }
    void texts() {
        QFETCH(quint32, serial);
        QFETCH(QString, text);
        QCOMPARE(FormatVolumeSerial(serial), text);
    }

    void percentTexts_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("german");
        QTest::addColumn<QString>("english");
        QTest::newRow("whole") << 25.0 << "25,0"
                               << "25.0";
        QTest::newRow("rounded") << 33.333 << "33,3"
                                 << "33.3";
        // The text has one decimal place and the locale's separator, so 99.96 rounds up to 100
        // rather than showing 99.9.
        QTest::newRow("up") << 99.96 << "100,0"
                            << "100.0";
        QTest::newRow("zero") << 0.0 << "0,0"
                              << "0.0";
    }
    void percentTexts() {
        QFETCH(double, percent);
        QFETCH(QString, german);
        QFETCH(QString, english);
        QCOMPARE(FormatFreePercent(percent, QLocale(QLocale::German, QLocale::Germany)), german);
        QCOMPARE(FormatFreePercent(percent, QLocale(QLocale::English, QLocale::UnitedStates)),
                 english);
    }
};

QTEST_MAIN(TestDriveOverview)
#include "tst_driveoverview.moc"
