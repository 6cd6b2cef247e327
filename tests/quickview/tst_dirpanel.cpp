/*
 * Tests the folder information panel. It covers the German texts for sizes, counts, names and
 * creation time, the accessible names and layout, and the counts that a background scan reports.
 * SetDirName shows the name and creation time at once and '?' for the counts. It then starts a
 * background job whose result arrives through the event loop and emits CountsShown. A later
 * SetDirName, or an empty name, discards earlier results. settle and jobsEndedWithoutEvents let
 * each test choose whether queued results are delivered, so stale reports can be checked. The
 * drive tree is built once for the whole test case.
 */
#include "platform/BackgroundJob.h"
#include "platform/FileSystemOps.h"
#include "platform/FindFile.h"
#include "quickview/TDirInfoTexts.h"
#include "quickview/ui/TOxDirPanel.h"
#include "support/DriveFixture.h"
#include "support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <thread>

using namespace platform;

namespace {

// An explicit locale keeps number and date texts independent of the machine's settings, with '.'
// as the thousands separator.
const QLocale kGerman(QLocale::German, QLocale::Germany);

// Every result a background job will post is posted, and the event loop has run them.
void settle() {
    // QTRY_COMPARE runs the event loop while it waits; the later processEvents delivers results
    // posted just as the last job ended.
    QTRY_COMPARE(unfinishedBackgroundJobs(), 0);
    QCoreApplication::processEvents();
}

// Waits for the background jobs without running the event loop, so that their results stay
// queued.
bool jobsEndedWithoutEvents() {
    // Waits for at most ten seconds and returns false if jobs are still running.
    QDeadlineTimer deadline(10000);
    while (unfinishedBackgroundJobs() != 0 && !deadline.hasExpired())
        std::this_thread::yield();
    return unfinishedBackgroundJobs() == 0;
}

// What a panel shows for the three counted rows.
QStringList counts(const TOxDirPanel& panel) {
    return {panel.ValueText(TOxDirPanel::rFiles), panel.ValueText(TOxDirPanel::rFolders),
            panel.ValueText(TOxDirPanel::rTotal)};
}

// '?' in each of the three rows means no counts have arrived.
const QStringList kUnknownCounts{"?", "?", "?"};

} // namespace

class TestDirPanel : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> FEnv;
    std::unique_ptr<DriveFixture> FDrives;

private slots:
    void initTestCase() {
        FEnv = std::make_unique<TestEnvironment>();
        FDrives = std::make_unique<DriveFixture>();
        // C:\TREE: 3 files of 20000 bytes in all, in 2 folders below it.
        FDrives->makeFile("c/TREE/a.txt", QByteArray(12000, 'a'));
        FDrives->makeFile("c/TREE/SUB/b.bin", QByteArray(7000, 'b'));
        FDrives->makeFile("c/TREE/SUB/DEEP/c", QByteArray(1000, 'c'));
        FDrives->makeFile("c/OTHER/only", QByteArray(5, 'x'));
        // An empty folder, for the row that expects zero counts.
        QDir().mkpath(FDrives->path("c/EMPTY"));
    }
    void cleanupTestCase() {
        // Lets jobs from the last test finish before the tree is removed, so no scan reads a
        // vanished folder.
        settle();
        FDrives.reset();
    }

    void totalSizeText_data() {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        // Sizes up to 16383 are shown in bytes, from 16384 in KB, from 16 MB in MB and from 8 GB
        // in GB. Values round to the nearest unit with an exact half going down: 16896 / 1024 =
        // 16.5 gives 16 and 16897 gives 17. 3000 GB plus half a GB plus one byte gives 3.001.
        QTest::newRow("empty") << quint64(0) << "0 Bytes  (0 Bytes)";
        QTest::newRow("last in bytes") << quint64(16383) << "16.383 Bytes  (16.383 Bytes)";
        QTest::newRow("first in KB") << quint64(16384) << "16 KB  (16.384 Bytes)";
        QTest::newRow("rounded up") << quint64(20000) << "20 KB  (20.000 Bytes)";
        QTest::newRow("half rounds down") << quint64(16896) << "16 KB  (16.896 Bytes)";
        QTest::newRow("over half") << quint64(16897) << "17 KB  (16.897 Bytes)";
        QTest::newRow("last in KB") << quint64(16777215) << "16.384 KB  (16.777.215 Bytes)";
        QTest::newRow("first in MB") << quint64(16777216) << "16 MB  (16.777.216 Bytes)";
        QTest::newRow("last in MB") << (quint64(8) << 30) - 1 << "8.192 MB  (8.589.934.591 Bytes)";
        QTest::newRow("first in GB") << (quint64(8) << 30) << "8 GB  (8.589.934.592 Bytes)";
        QTest::newRow("beyond 32 bits") << (quint64(3000) << 30) + (quint64(1) << 29) + 1
                                        << "3.001 GB  (3.221.762.342.913 Bytes)";
    }
    void totalSizeText() {
        QFETCH(quint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(DirTotalSizeText(bytes, kGerman), text);
    }

    void countAndCreationTexts() {
        QCOMPARE(DirCountText(1234567, kGerman), QStringLiteral("1.234.567"));
        QCOMPARE(DirCountText(0, kGerman), QStringLiteral("0"));
        // The expected text keeps the clock time 18:20:45 of the UTC input.
        const QDateTime when(QDate(2026, 12, 13), QTime(18, 20, 45), Qt::UTC);
        QCOMPARE(DirCreatedText(fileTimeFromDateTime(when), kGerman),
                 QStringLiteral("Sonntag, 13. Dezember 2026, 18:20:45"));
        // With no time, the text reports that the folder information could not be read.
        QCOMPARE(DirCreatedText(std::nullopt, kGerman),
                 QStringLiteral("<Verzeichnisinformationen konnten nicht ermittelt werden>"));
    }

    void nameText_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        // The last component is shown and a trailing backslash is ignored. A drive or share root
        // has no name of its own and is shown whole. Mapped characters and surrogate pairs pass
        // through unchanged.
        QTest::newRow("folder") << "C:\\DIR\\SUB"
                                << "SUB";
        QTest::newRow("trailing backslash") << "C:\\DIR\\"
                                            << "DIR";
        QTest::newRow("drive root") << "C:\\"
                                    << "C:\\";
        QTest::newRow("share root") << "\\\\SRV\\SHARE"
                                    << "\\\\SRV\\SHARE";
        QTest::newRow("folder on a share") << "\\\\SRV\\SHARE\\X"
                                           << "X";
        QTest::newRow("dots") << "C:\\A\\..."
                              << "...";
        QTest::newRow("mapped question mark") << QString("C:\\a\uF03Fb") << QString("a\uF03Fb");
        QTest::newRow("emoji") << QString("C:\\\U0001F600") << QString("\U0001F600");
    }
    void nameText() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(DirNameText(path), name);
    }

    void creationTimeIsBirthOrLastWrite() {
        const QByteArray host = FDrives->hostPath("c/TREE");
        const std::optional<FileTime> created = FolderCreationTime(host);
        QVERIFY(created.has_value());
        FindRecord record;
        QCOMPARE(statFindRecord(host, record), 0);
        // The birth time is used when statFindRecord has one, and the last write time otherwise; a
        // missing folder gives no time at all.
        QCOMPARE(*created, record.creationTime ? record.creationTime : record.lastWriteTime);
        QVERIFY(!FolderCreationTime(FDrives->hostPath("c/NOT_THERE")).has_value());
    }

    void namesForScreenReaders() {
        TOxDirPanel panel;
        QCOMPARE(panel.objectName(), QStringLiteral("DirPanel"));
        QCOMPARE(panel.accessibleName(), QStringLiteral("Verzeichnisinformationen"));
        const QList<std::pair<QString, QString>> rows{
            {"DirName", "Verzeichnis"},     {"DirCreated", "Erstellt am"},
            {"DirFiles", "Anzahl Dateien"}, {"DirFolders", "Anzahl Verzeichnisse"},
            {"DirTotal", "Gesamtgröße"},
        };
        // Every row has a Caption and a Value label, found by object name.
        for (const auto& [object, accessible] : rows) {
            auto* caption = panel.findChild<QLabel*>(object + "Caption");
            auto* value = panel.findChild<QLabel*>(object + "Value");
            QVERIFY2(caption && value, qPrintable(object));
            // The caption shows the accessible words plus a colon. The value label carries the
            // same words as its accessible name, so a screen reader tells what the value is.
            QCOMPARE(caption->text(), accessible + u':');
            QCOMPARE(value->accessibleName(), accessible);
            QVERIFY(!caption->accessibleName().isEmpty());
            // With no folder set, every value is '?'.
            QCOMPARE(value->text(), QStringLiteral("?"));
        }
    }

    void layoutFollowsTheWidestCaption() {
        TOxDirPanel panel;
        panel.resize(600, 200);
        const auto captionOf = [&](const char* object) {
            return panel.findChild<QLabel*>(QLatin1String(object) + QLatin1String("Caption"));
        };
        auto* firstValue = panel.findChild<QLabel*>("DirNameValue");
        auto* lastValue = panel.findChild<QLabel*>("DirTotalValue");
        // Before Relayout the columns sit at fixed spots: captions at x 20, values at x 200, and
        // rows from y 20 to y 100.
        QCOMPARE(firstValue->pos(), QPoint(200, 20));
        QCOMPARE(lastValue->pos(), QPoint(200, 100));
        QCOMPARE(captionOf("DirTotal")->pos(), QPoint(20, 100));
        // Relayout moves the value column to 30 pixels past the widest caption, measured with the
        // panel's font; the rows keep their y.
        panel.Relayout();
        int widest = 0;
        for (const char* object : {"DirName", "DirCreated", "DirFiles", "DirFolders", "DirTotal"})
            widest = qMax(widest, panel.fontMetrics().horizontalAdvance(captionOf(object)->text()));
        QCOMPARE(firstValue->x(), widest + 30);
        QCOMPARE(lastValue->pos(), QPoint(widest + 30, 100));
    }

    void countsArriveForTheFolder_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("tree") << "C:\\TREE" << QStringList{"3", "2", "20 KB  (20.000 Bytes)"};
        QTest::newRow("empty") << "C:\\EMPTY" << QStringList{"0", "0", "0 Bytes  (0 Bytes)"};
        // The root counts whole subtrees: 4 files (3 in TREE plus only) and 5 folders (TREE, SUB,
        // DEEP, OTHER, EMPTY), and 20000 + 5 bytes.
        QTest::newRow("drive root") << "C:\\" << QStringList{"4", "5", "20 KB  (20.005 Bytes)"};
    }
    void countsArriveForTheFolder() {
        QFETCH(QString, path);
        QFETCH(QStringList, expected);
        TOxDirPanel panel;
        QSignalSpy shown(&panel, &TOxDirPanel::CountsShown);
        // The name is set at once, but the counts stay unknown until the scan's result is
        // delivered.
        panel.SetDirName(path);
        QCOMPARE(panel.DirName(), path);
        QCOMPARE(counts(panel), kUnknownCounts);
        // The creation time is shown before the scan ends.
        QVERIFY(panel.ValueText(TOxDirPanel::rCreated) != kDirInfoUnreadable);
        QVERIFY(shown.wait());
        QCOMPARE(counts(panel), expected);
        // Scanning can still be true just after the signal, so the test waits for it to clear.
        QTRY_VERIFY(!panel.Scanning());
        settle();
        // After settle, a count of exactly one shows that no second report came.
        QCOMPARE(shown.count(), 1);
    }

    void noPathShowsQuestionMarks() {
        TOxDirPanel panel;
        panel.SetDirName("C:\\TREE");
        QSignalSpy shown(&panel, &TOxDirPanel::CountsShown);
        QVERIFY(shown.wait());
        // An empty name stops scanning at once and puts '?' in every row, the name and creation
        // rows included.
        panel.SetDirName({});
        QVERIFY(!panel.Scanning());
        for (int row = 0; row < TOxDirPanel::kRowCount; ++row)
            QCOMPARE(panel.ValueText(TOxDirPanel::TRow(row)), QStringLiteral("?"));
    }

    void missingFolderHasNoCreationTime() {
        TOxDirPanel panel;
        panel.SetDirName("C:\\NOT_THERE");
        QCOMPARE(panel.ValueText(TOxDirPanel::rName), QStringLiteral("NOT_THERE"));
        // A missing folder still shows its name, but the creation row shows the unreadable text.
        QCOMPARE(panel.ValueText(TOxDirPanel::rCreated), kDirInfoUnreadable);
    }

    void switchingQuicklyShowsOnlyTheLastFolder() {
        TOxDirPanel panel;
        QStringList seen;
        connect(&panel, &TOxDirPanel::CountsShown, &panel,
                [&] { seen << panel.ValueText(TOxDirPanel::rFiles); });
        panel.SetDirName("C:\\TREE");
        panel.SetDirName("C:\\OTHER");
        panel.SetDirName("C:\\");
        panel.SetDirName("C:\\EMPTY");
        // The three earlier scans' results are discarded, so only EMPTY's file count of 0 is seen.
        settle();
        QCOMPARE(seen, QStringList{"0"});
        QCOMPARE(counts(panel), (QStringList{"0", "0", "0 Bytes  (0 Bytes)"}));
        // A report already queued when the folder changes is dropped as well.
        panel.SetDirName("C:\\TREE");
        QVERIFY(jobsEndedWithoutEvents());
        panel.SetDirName("C:\\OTHER");
        QCOMPARE(counts(panel), kUnknownCounts);
        settle();
        QCOMPARE(seen, (QStringList{"0", "1"}));
        QCOMPARE(panel.ValueText(TOxDirPanel::rName), QStringLiteral("OTHER"));
    }

    void failedListingLeavesTheValuesUnknown() {
        TOxDirPanel panel;
        panel.SetDirName("C:\\OTHER");
        QSignalSpy shown(&panel, &TOxDirPanel::CountsShown);
        QVERIFY(shown.wait());
        const QByteArray failing = FDrives->hostPath("c/TREE/SUB/DEEP");
        // Fails only the reading of the DEEP folder with EIO; 0 for every other call lets the rest
        // of the listing succeed.
        fsops::setFaultInjector([failing](fsops::FaultPoint point, const QByteArray& path) {
            return point == fsops::FaultPoint::ReadDirectory && path == failing ? EIO : 0;
        });
        panel.SetDirName("C:\\TREE");
        settle();
        // Cleared before any assertion, since a failing QCOMPARE returns early and would leave the
        // fault active for later tests.
        fsops::setFaultInjector({});
        // One failed folder anywhere in the tree leaves all counts unknown, and the only
        // CountsShown is the one from OTHER.
        QCOMPARE(shown.count(), 1);
        QCOMPARE(counts(panel), kUnknownCounts);
        QTRY_VERIFY(!panel.Scanning());
    }

    void panelGoesWhileItsScannerRuns() {
        auto panel = std::make_unique<TOxDirPanel>();
        panel->SetDirName("C:\\");
        // The panel is destroyed while its root scan still runs.
        panel.reset();
        settle(); // nothing of the scanner reaches the freed labels (the sanitizer watches)
    }
};

QTEST_MAIN(TestDirPanel)
#include "tst_dirpanel.moc"
