/*
 * Tests the background counting of folder sizes in a directory view. A test gate placed in the
 * scanner runs on each counting thread. While the hold is on, it blocks each count until a
 * semaphore permit arrives. When the tests run as root, it can also make a count read files with
 * the rights of nobody. Each test loads a folder and then checks sizes, totals, selection,
 * sorting, the limit on concurrent counts, failure cases and which results get dropped. Cleanup
 * lets every held count through and waits for all background jobs, so each test starts with no
 * threads running.
 */
#include "DirViewChecks.h"
#include "filelist/TSubDirScanner.h"
#include "platform/BackgroundJob.h"
#include "platform/FileSystemOps.h"
#include "support/DriveFixture.h"
#include "support/TestEnvironment.h"

#include "../platform/ScratchMount.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QRegularExpression>
#include <QSemaphore>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace platform;

namespace {

// Counts wait at the gate while held; each permit lets one through.
std::atomic<bool> gHold{false};
// Tests release permits to let held counts pass, and cleanup drains any left over so that the next
// test's gate blocks again.
QSemaphore gPermits;
// Counts run with nobody's file rights (as root, modes would not stop them).
std::atomic<bool> gAsNobody{false};

void installGate() {
    // Installed once for the whole run, so the three globals are read on whichever pool thread
    // runs a count.
    TSubDirScanner::SetTestGate([](const QByteArray&) {
        // The file system user id belongs to the thread: set on every count, so that a pool
        // thread used before by a count as nobody counts with full rights again.
        if (::geteuid() == 0) {
            ::setfsgid(gAsNobody ? 65534 : 0);
            ::setfsuid(gAsNobody ? 65534 : 0);
        }
        // gHold is read at each count, so clearing it and releasing many permits (as cleanup does)
        // lets every waiting count pass.
        if (gHold)
            gPermits.acquire();
    });
}

// Every scanner's thread has posted what it will post, and the event loop has run it.
bool settled() {
    // Waits up to 20 s for the job count to reach zero, then runs the event loop once so that
    // results the threads queued are delivered.
    if (!QTest::qWaitFor([] { return unfinishedBackgroundJobs() == 0; }, 20000))
        return false;
    QCoreApplication::processEvents();
    return true;
}

// Waits for the scanners' threads without running the event loop, so that their results
// stay queued.
bool jobsEndedWithoutEvents() {
    // Spins with yield instead of qWaitFor, because qWaitFor runs events and would deliver the
    // queued results.
    QDeadlineTimer deadline(20000);
    while (unfinishedBackgroundJobs() != 0 && !deadline.hasExpired())
        std::this_thread::yield();
    return unfinishedBackgroundJobs() == 0;
}

qint64 sizeOf(const TDirView& view, const QString& name) {
    const int index = view.IndexOf(name);
    // -2 marks a name missing from the list, which keeps it apart from -1, the view's value for a
    // size that is not known.
    return index < 0 ? -2 : view.Item(index).Size;
}

} // namespace

// Each test gets a fresh drive fixture and view, with counting threads started automatically and
// folder sizes shown.
class TestSubDirScan : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> FEnv;
    std::unique_ptr<DriveFixture> FDrives;
    std::unique_ptr<TDirView> FView;

    // C:\TEN: a file of 500 bytes and folders D0..D9, Dk holding (k + 1) * 1000 bytes in a
    // file and 3 more in a file one level below.
    void makeTen() {
        FDrives->makeFile("c/TEN/file.txt", QByteArray(500, 'f'));
        for (int k = 0; k < 10; ++k) {
            const QString dir = QStringLiteral("c/TEN/D%1").arg(k);
            FDrives->makeFile(dir + "/data", QByteArray((k + 1) * 1000, 'd'));
            FDrives->makeFile(dir + "/inner/x", "xyz");
        }
    }
    // For example, D9 gives 10 * 1000 + 3 = 10003, which is shown as "10.003".
    static qint64 tenSize(int k) { return (k + 1) * 1000 + 3; }

    // The spy is created before SetPath so that an OnLoaded emitted during the call is still
    // caught.
    bool load(const QString& path) {
        QSignalSpy loaded(FView.get(), &TDirView::OnLoaded);
        FView->SetPath(path);
        return waitForSignals(loaded);
    }

private slots:
    void initTestCase() {
        FEnv = std::make_unique<TestEnvironment>();
        installGate();
    }
    void init() {
        FDrives = std::make_unique<DriveFixture>();
        makeTen();
        FView = std::make_unique<TDirView>();
        FView->SetAutoStartThreads(true);
        FView->SetShowSubDirSize(true);
        // Resets the high-water mark so that MostAtOnce reflects only this test.
        TSubDirScanner::ResetMostAtOnce();
    }
    // Counts are released before waiting for them, because held counts would otherwise never end.
    // The injector, view and drives are reset only after every thread is done.
    void cleanup() {
        gHold = false;
        gPermits.release(1000);
        QVERIFY(settled());
        // Leaves zero permits, so the gate blocks again in the next test.
        gPermits.acquire(gPermits.available());
        gAsNobody = false;
        fsops::setFaultInjector({});
        FView.reset();
        FDrives.reset();
    }

    void sizesAppearWithTotalsAndSelection() {
        gHold = true;
        QVERIFY(load("C:\\TEN"));
        // Selected while the counts wait: the selected size grows with each size found.
        FView->SetSelected(0, FView->Count() - 1, true);
        // While the counts are held, only file.txt has a known size, so the selection sums to 500.
        QCOMPARE(FView->SelectedSize(), quint64(500));
        QSignalSpy sizeChanged(FView.get(), &TDirView::OnFileSizeChanged);
        // One permit for each of the ten folders.
        gPermits.release(10);
        QTRY_COMPARE(FView->ScannerCount(), 0);
        // One size-changed signal per folder and no more.
        QCOMPARE(sizeChanged.count(), 10);
        quint64 total = 500;
        for (int k = 0; k < 10; ++k) {
            QCOMPARE(sizeOf(*FView, QStringLiteral("D%1").arg(k)), tenSize(k));
            total += quint64(tenSize(k));
        }
        // The parent entry is never counted and stays at -1.
        QCOMPARE(sizeOf(*FView, ".."), qint64(-1));
        // 500 + (1000 + ... + 10000) + 10 * 3 = 500 + 55000 + 30 = 55530.
        QCOMPARE(FView->TotalSize(), total);
        QCOMPARE(FView->SelectedSize(), total);
        checkInvariants(*FView);
        QCOMPARE(FView->CellText(FView->IndexOf("D9"), scSize), QStringLiteral("10.003"));
    }

    // Each folder is found again by its name in the list, whatever the name holds.
    void hostileNamesGetTheirSizes() {
        // Some of these names are not valid UTF-8 and could not be built through QString.
        const QList<QByteArray> names{"a?b",
                                      "...",
                                      "a.",
                                      "\xF0\x9F\x98\x80",
                                      "line\nfeed",
                                      "\xff\xfe bytes",
                                      "\xEF\xBB\xBF"
                                      "bom",
                                      "trail "};
        const QByteArray root = FDrives->hostPath("c/HOSTILE");
        QVERIFY(QDir().mkpath(QFile::decodeName(root)));
        QList<qint64> expected;
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QByteArray dir = root + '/' + names[i];
            QCOMPARE(::mkdir(dir.constData(), 0755), 0);
            // Through POSIX: a name that is no UTF-8 does not survive a QString.
            const int fd = ::open((dir + "/f").constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            QVERIFY(fd >= 0);
            // ftruncate sets each size without writing any data: 100 for the first folder, up to
            // 107 for the last. Distinct sizes show that each folder got the size of its own file.
            const int truncated = ::ftruncate(fd, 100 + i);
            ::close(fd);
            QCOMPARE(truncated, 0);
            expected << 100 + i;
        }
        QVERIFY(load("C:\\HOSTILE"));
        QTRY_COMPARE(FView->ScannerCount(), 0);
        QList<qint64> sizes;
        for (int i = 0; i < FView->Count(); ++i) {
            if (!FView->Item(i).IsParentEntry)
                sizes << FView->Item(i).Size;
        }
        // Sorted because the order of the view's rows is not fixed here, so only the set of sizes
        // is compared.
        std::sort(sizes.begin(), sizes.end());
        QCOMPARE(sizes, expected);
        checkInvariants(*FView);
    }

    void atMostMaxAtOnceAndOneSortAfterTheLast() {
        // No more than three counts may run at once.
        FView->SetMaxSubDirScanner(3);
        FView->SetSort(scSize, false);
        gHold = true;
        QVERIFY(load("C:\\TEN"));
        // All ten scanners exist from the load, but only three get past the queue while the gate
        // holds them.
        QCOMPARE(FView->ScannerCount(), 10);
        QTRY_COMPARE(TSubDirScanner::RunningNow(), 3);
        QSignalSpy sizeChanged(FView.get(), &TDirView::OnFileSizeChanged);
        QSignalSpy sorted(FView.get(), &TDirView::OrderChanged);
        for (int done = 1; done <= 10; ++done) {
            // Each permit finishes one count, which lets a queued one start while the number
            // running stays at three or fewer.
            gPermits.release(1);
            QVERIFY(QTest::qWaitFor([&] { return sizeChanged.count() == done; }, 20000));
            QVERIFY(TSubDirScanner::RunningNow() <= 3);
            QCOMPARE(FView->ScannerCount(), 10 - done);
            // The list is re-sorted once, after the last size, not after each size that arrives.
            QCOMPARE(sorted.count(), done == 10 ? 1 : 0);
        }
        QCOMPARE(TSubDirScanner::MostAtOnce(), 3);
        checkInvariants(*FView); // in the order of the sizes found
        QStringList folders = itemNames(*FView).filter(QRegularExpression("^D\\d$"));
        // Largest first: D9 at 10003 down to D0 at 1003.
        QCOMPARE(folders,
                 (QStringList{"D9", "D8", "D7", "D6", "D5", "D4", "D3", "D2", "D1", "D0"}));
    }

    void unreadableFolderCountsZero() {
        FDrives->makeFile("c/TEN/D3/closed/secret", QByteArray(70000, 's'));
        QVERIFY(QDir().mkpath(FDrives->path("c/TEN/SHUT")));
        FDrives->makeFile("c/TEN/SHUT/hidden", QByteArray(900, 'h'));
        // Mode 0 on both folders makes them unreadable to nobody.
        QCOMPARE(::chmod(FDrives->hostPath("c/TEN/D3/closed").constData(), 0), 0);
        QCOMPARE(::chmod(FDrives->hostPath("c/TEN/SHUT").constData(), 0), 0);
        // The way down to the folders stays open to nobody (temporary folders are 0700).
        for (QDir up(FDrives->path("c/TEN")); up.path() != FEnv->path(); up.cdUp())
            QCOMPARE(::chmod(QFile::encodeName(up.path()).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(FEnv->path()).constData(), 0755), 0);
        // As root the gate sets the file system ids to 65534, so that the modes take effect.
        gAsNobody = true;
        QVERIFY(load("C:\\TEN"));
        QTRY_COMPARE(FView->ScannerCount(), 0);
        // A folder that cannot be read counts as 0 and shows "0", not as unknown.
        QCOMPARE(sizeOf(*FView, "SHUT"), qint64(0));
        QCOMPARE(FView->CellText(FView->IndexOf("SHUT"), scSize), QStringLiteral("0"));
        // D3 still gives 4003: the 70000 bytes behind the closed folder are not added.
        QCOMPARE(sizeOf(*FView, "D3"), tenSize(3));
        ::chmod(FDrives->hostPath("c/TEN/D3/closed").constData(), 0755);
        ::chmod(FDrives->hostPath("c/TEN/SHUT").constData(), 0755);
    }

    void failedListingLeavesTheSizeUnknown() {
        const QByteArray failing = FDrives->hostPath("c/TEN/D4/inner");
        // Only the listing of D4/inner fails, with EIO. Every other call goes through normally.
        fsops::setFaultInjector([failing](fsops::FaultPoint point, const QByteArray& path) {
            return point == fsops::FaultPoint::ReadDirectory && path == failing ? EIO : 0;
        });
        QVERIFY(load("C:\\TEN"));
        QTRY_COMPARE(FView->ScannerCount(), 0);
        // A listing that fails anywhere below a folder leaves that folder's size unknown and its
        // cell empty, while its siblings are counted.
        QCOMPARE(sizeOf(*FView, "D4"), qint64(-1));
        QCOMPARE(FView->CellText(FView->IndexOf("D4"), scSize), QString());
        QCOMPARE(sizeOf(*FView, "D5"), tenSize(5));
        checkInvariants(*FView);
    }

    // The new folder has a folder of the same name: a late size of the old one would land
    // on it when results were not tied to the load.
    void leavingTheFolderDropsItsSizes_data() {
        QTest::addColumn<bool>("counted");
        QTest::newRow("counts still running") << false;
        // The second row lets the counts finish but keeps their results queued until after the
        // folder changes.
        QTest::newRow("results already queued") << true;
    }
    void leavingTheFolderDropsItsSizes() {
        QFETCH(bool, counted);
        FDrives->makeFile("c/OTHER/D0/small", "1234567");
        gHold = true;
        QVERIFY(load("C:\\TEN"));
        if (counted) {
            gPermits.release(10);
            // The threads have finished, but their results wait in the event queue.
            QVERIFY(jobsEndedWithoutEvents());
        }
        QSignalSpy sizeChanged(FView.get(), &TDirView::OnFileSizeChanged);
        // No event runs between the results queued above and leaving.
        FView->SetPath("C:\\OTHER");
        // Leaving the folder drops its scanners at once.
        QCOMPARE(FView->ScannerCount(), 0);
        gHold = false;
        gPermits.release(1000);
        // This signal comes from the count of OTHER's own D0.
        QVERIFY(waitForSignals(sizeChanged));
        QVERIFY(settled());
        // Exactly one: the ten queued or late results of TEN never arrive.
        QCOMPARE(sizeChanged.count(), 1);
        // Seven bytes, from "1234567", rather than any size counted in TEN.
        QCOMPARE(sizeOf(*FView, "D0"), qint64(7));
        checkInvariants(*FView);
    }

    void linksAndOtherDevicesAreNotCounted() {
        FDrives->makeFile("c/OUT/heavy", QByteArray(50000, 'h'));
        FDrives->makeFile("c/L/WITHLINK/own", QByteArray(10, 'o'));
        QCOMPARE(::symlink(FDrives->hostPath("c/OUT").constData(),
                           FDrives->hostPath("c/L/WITHLINK/tolink").constData()),
                 0);
        QCOMPARE(::symlink(FDrives->hostPath("c/OUT").constData(),
                           FDrives->hostPath("c/L/DIRLINK").constData()),
                 0);
        FDrives->makeFile("c/L/MOUNTED/own", QByteArray(20, 'o'));
        QVERIFY(QDir().mkpath(FDrives->path("c/L/MOUNTED/mnt")));
        const QByteArray mountPoint = FDrives->hostPath("c/L/MOUNTED/mnt");
        // Mounting needs privileges, so the test skips without them.
        if (::mount("none", mountPoint.constData(), "tmpfs", 0, nullptr) != 0)
            QSKIP("needs a tmpfs mount for a second device");
        FDrives->makeFile("c/L/MOUNTED/mnt/there", QByteArray(80000, 't'));
        QVERIFY(load("C:\\L"));
        // Unmounts before checking the result, so a failed wait does not leave the mount behind.
        const bool idle = QTest::qWaitFor([&] { return FView->ScannerCount() == 0; }, 20000);
        ::umount2(mountPoint.constData(), MNT_DETACH);
        QVERIFY(idle);
        // The 50000 bytes behind the link are not added, nor the 80000 on the tmpfs.
        QCOMPARE(sizeOf(*FView, "WITHLINK"), qint64(10));
        QCOMPARE(sizeOf(*FView, "MOUNTED"), qint64(20));
        const int link = FView->IndexOf("DIRLINK");
        QVERIFY(link >= 0);
        // A linked folder is listed either as a non-folder or with a size of 0.
        QVERIFY(!FView->Item(link).IsDirectory || FView->Item(link).Size == 0);
    }

    void switchingOffForgetsTheSizes() {
        QVERIFY(load("C:\\TEN"));
        QTRY_COMPARE(FView->ScannerCount(), 0);
        const int d2 = FView->IndexOf("D2");
        const int file = FView->IndexOf("file.txt");
        FView->SetSelected(d2, d2, true);
        FView->SetSelected(file, file, true);
        // 500 + 2003 = 2503.
        QCOMPARE(FView->SelectedSize(), quint64(500 + tenSize(2)));
        QSignalSpy updated(FView.get(), &TDirView::OnDirUpdated);
        FView->SetShowSubDirSize(false);
        // Switching off sends one full update instead of one signal per row.
        QCOMPARE(updated.count(), 1);
        QCOMPARE(FView->TotalSize(), quint64(500));
        QCOMPARE(FView->SelectedSize(), quint64(500));
        QCOMPARE(sizeOf(*FView, "D2"), qint64(-1));
        // The sizes are forgotten, not just hidden, so the total and the selection drop back to
        // the file alone.
        QVERIFY(!FView->Item(FView->IndexOf("D2")).SubDirSizeKnown);
        checkInvariants(*FView);
        // Switching back on counts again, and the selected folder's size returns to the selection.
        FView->SetShowSubDirSize(true);
        QTRY_COMPARE(FView->ScannerCount(), 0);
        QCOMPARE(sizeOf(*FView, "D2"), tenSize(2));
        QCOMPARE(FView->SelectedSize(), quint64(500 + tenSize(2)));
        checkInvariants(*FView);
    }

    void withoutAutoStartTheOwnerStartsThem() {
        FView->SetAutoStartThreads(false);
        // Without auto start the view asks once and leaves the scanners pending until the owner
        // calls StartPendingScanners.
        QSignalSpy requested(FView.get(), &TDirView::ScannersRequested);
        QVERIFY(load("C:\\TEN"));
        QCOMPARE(requested.count(), 1);
        QVERIFY(FView->ScannersPending());
        QCOMPARE(FView->ScannerCount(), 0);
        FView->StartPendingScanners();
        QVERIFY(!FView->ScannersPending());
        QTRY_COMPARE(FView->ScannerCount(), 0);
        QCOMPARE(sizeOf(*FView, "D7"), tenSize(7));
        // Pending work of a folder left behind does not start in the next one.
        FView->SetShowSubDirSize(false);
        FView->SetShowSubDirSize(true);
        // Toggling the option queues new pending work for TEN. The load below must throw it away.
        QVERIFY(FView->ScannersPending());
        FView->SetShowDirectories(false);
        QVERIFY(load("C:\\OTHER_EMPTY"));
        QVERIFY(!FView->ScannersPending());
    }

    void listGoesWhileItsScannersRun() {
        gHold = true;
        QVERIFY(load("C:\\TEN"));
        // The view is destroyed while its counts still wait at the gate, and only then are the
        // counts released.
        FView.reset();
        gHold = false;
        gPermits.release(1000);
        QVERIFY(settled()); // nothing reaches the freed list (the sanitizer watches)
    }
};

QTEST_GUILESS_MAIN(TestSubDirScan)
#include "tst_subdirscan.moc"
