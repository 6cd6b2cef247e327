/*
 * Exercises TDiscMonitor on its own and TTreeWatcher over a TDriveTreeModel, on a three-drive
 * fixture whose M: lies inside C:'s folders. initTestCase makes the environment once. init gives
 * each test a new fixture with c/T/old and c/mnt, plus a TDriveInfo, and the tree tests add a
 * model and watcher through makeTree. A positive wait of up to 5 seconds stands for what must
 * happen, and a short quiet wait of 200 or 300 ms for what must not.
 */
#include "platform/DirectoryWatch.h"
#include "platform/ENorvaneError.h"
#include "support/DriveFixture.h"
#include "support/TestEnvironment.h"
#include "tree/TDiscMonitor.h"
#include "tree/TDriveInfo.h"
#include "tree/TDriveTreeModel.h"
#include "tree/TTreeWatcher.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace platform;

namespace {

// D: is a CD drive and M: is mapped to c/mnt, a folder inside C:, so a tree test can check that
// changes on M: are not reported for C:.
const QByteArray kMap = "[C]\nPath=c\nType=fixed\n"
                        "[D]\nPath=cd\nType=cdrom\nLabel=DATA\n"
                        "[M]\nPath=c/mnt\nType=fixed\n";

} // namespace

// The change monitor on its own (one report per change, on the user-interface thread, none
// left over from before a stop, polling when watches run out) and the tree's watching of
// its drives (settling timer, drives never watched, folders made and removed outside).
class TestDiscMonitor : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<DriveFixture> fx;
    std::unique_ptr<TDriveInfo> info;
    std::unique_ptr<TDriveTreeModel> model;
    std::unique_ptr<TTreeWatcher> watcher;

    QString host(const char* relative) const { return fx->path(QString::fromUtf8(relative)); }
    void mkdir(const char* relative) const { QVERIFY(QDir().mkpath(host(relative))); }

    // Starts the monitor and waits until its watch is armed.
    static void start(TDiscMonitor& m) {
        // The spy exists before Start, so an OnStarted sent right after the call is still counted.
        QSignalSpy started(&m, &TDiscMonitor::OnStarted);
        m.Start();
        QVERIFY(started.wait(5000));
    }
    // Waits until the tree's monitor of the drive is armed.
    void waitArmed(QChar drive) {
        // Fails at once when the drive has no active watch thread, instead of waiting for a start.
        QVERIFY(watcher->WatchThreadActive(drive));
        QSignalSpy started(watcher->Monitor(drive), &TDiscMonitor::OnStarted);
        QVERIFY(started.wait(5000));
    }

    // A monitor on C:\T for folder names.
    std::unique_ptr<TDiscMonitor> monitor() const {
        auto m = std::make_unique<TDiscMonitor>();
        m->SetDirectory(QStringLiteral("C:\\T"));
        m->SetFilters(moDirName);
        m->SetPollInterval(50);
        return m;
    }

    // The tree's model with C: read down to C:\T, and its watcher with a short interval.
    void makeTree() {
        model = std::make_unique<TDriveTreeModel>(*info, DriveMap::instance());
        model->RefreshDrives(false, dsDisplayName);
        watcher = std::make_unique<TTreeWatcher>(*model, DriveMap::instance());
        watcher->SetChangeInterval(50);
        watcher->SetPollInterval(50);
        watcher->SetWatchDirectory(true);
        // Expanding C:\T reads its subfolders, so old becomes a loaded node; the tests about
        // unread folders rely on the tree reaching no further.
        QVERIFY(model->Expand(model->FindNodeToPath(QStringLiteral("C:\\T"))));
    }

private slots:
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }
    void init() {
        fx = std::make_unique<DriveFixture>(kMap);
        mkdir("c/T/old");
        mkdir("c/mnt");
        info = std::make_unique<TDriveInfo>(DriveMap::instance());
    }
    void cleanup() {
        // The watch limit some tests lower is reset first, so a failed test cannot pass it on. The
        // objects then go in reverse order of dependence, the fixture last because its destructor
        // clears the drive map instance.
        DirectoryWatch::setWatchLimitForTesting(-1);
        watcher.reset();
        model.reset();
        info.reset();
        fx.reset();
    }

    void changeIsReportedOnceOnTheUserInterfaceThread_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("mkdir") << "mkdir";
        QTest::newRow("rmdir") << "rmdir";
        QTest::newRow("mv") << "mv";
    }
    void changeIsReportedOnceOnTheUserInterfaceThread() {
        QFETCH(QString, action);
        auto m = monitor();
        QThread* thread = nullptr;
        connect(m.get(), &TDiscMonitor::OnChange, this,
                [&thread] { thread = QThread::currentThread(); });
        QSignalSpy changes(m.get(), &TDiscMonitor::OnChange);
        start(*m);
        QVERIFY(m->Active());
        if (action == u"mkdir")
            mkdir("c/T/new");
        else if (action == u"rmdir")
            QVERIFY(QDir().rmdir(host("c/T/old")));
        else
            QVERIFY(QDir().rename(host("c/T/old"), host("c/T/renamed")));
        QVERIFY(changes.wait(5000));
        QCOMPARE(thread, QThread::currentThread());
        // The quiet wait shows that no second report follows the first, even for mv, which removes
        // one name and adds another.
        QVERIFY(!changes.wait(300));
        QCOMPARE(changes.count(), 1);
    }

    void stopDropsReportsFromBefore() {
        auto m = monitor();
        QSignalSpy changes(m.get(), &TDiscMonitor::OnChange);
        start(*m);
        // Read before the change, so the loop below can see the count rise by one.
        const quint64 sent = m->ReportsSent();
        mkdir("c/T/new");
        // Waits outside the event loop until the thread has sent its report, so the stop
        // comes before the event loop could hand it over.
        QElapsedTimer clock;
        clock.start();
        while (m->ReportsSent() == sent && clock.elapsed() < 5000)
            QThread::yieldCurrentThread();
        QCOMPARE(m->ReportsSent(), sent + 1);
        // Stop comes after the report was sent but before it was delivered. After the restart the
        // event loop runs for 300 ms, and that old report must not arrive.
        m->Stop();
        QVERIFY(!m->Active());
        start(*m);
        QVERIFY(!changes.wait(300));
        QCOMPARE(changes.count(), 0);
        // The restarted monitor reports what happens after its start.
        mkdir("c/T/later");
        QVERIFY(changes.wait(5000));
    }

    void newDirectoryRearmsTheWatch() {
        mkdir("c/U");
        auto m = monitor();
        QSignalSpy changes(m.get(), &TDiscMonitor::OnChange);
        start(*m);
        // Made after the first start, so it counts only the start that follows SetDirectory on the
        // running monitor.
        QSignalSpy started(m.get(), &TDiscMonitor::OnStarted);
        // Changing the directory keeps the monitor active and arms a new watch on C:\U, where a
        // new folder is then reported.
        m->SetDirectory(QStringLiteral("C:\\U"));
        QVERIFY(m->Active());
        QVERIFY(started.wait(5000));
        mkdir("c/U/new");
        QVERIFY(changes.wait(5000));
    }

    void emptyFiltersAreRefused() {
        auto m = monitor();
        try {
            m->SetFilters(0);
            // SetFilters(0) must throw ENorvaneError, and the filters keep their previous value,
            // moDirName.
            QFAIL("no exception");
        } catch (const ENorvaneError& e) {
            QCOMPARE(e.message(), QStringLiteral("Some filter condition must be set."));
        }
        QCOMPARE(m->Filters(), unsigned(moDirName));
    }

    void unwatchableDirectoryIsReportedOnce() {
        auto m = monitor();
        m->SetDirectory(QStringLiteral("C:\\GONE"));
        QSignalSpy invalid(m.get(), &TDiscMonitor::OnInvalid);
        // Start is called directly, not through start(): C:\GONE does not exist, and OnInvalid is
        // expected once, with no repeat within 200 ms.
        m->Start();
        QVERIFY(invalid.wait(5000));
        QVERIFY(!invalid.wait(200));
        QCOMPARE(invalid.count(), 1);
    }

    void watchesRunningOutPollAndSaySoOnce() {
        // With a limit of 0 no watch can be armed, so the monitor polls from the start. OnPolling
        // has been sent once by the time start returns, and it is not sent again as polls find
        // changes, including one a level below C:\T.
        DirectoryWatch::setWatchLimitForTesting(0);
        auto m = monitor();
        QSignalSpy polling(m.get(), &TDiscMonitor::OnPolling);
        QSignalSpy changes(m.get(), &TDiscMonitor::OnChange);
        start(*m);
        QCOMPARE(polling.count(), 1);
        QVERIFY(m->Polling());
        mkdir("c/T/one");
        QVERIFY(changes.wait(5000));
        mkdir("c/T/one/two");
        QVERIFY(changes.wait(5000));
        QCOMPARE(polling.count(), 1);
    }

    // ---- The tree's watching ----

    void foldersMadeAndRemovedOutsideReachTheTree() {
        makeTree();
        waitArmed(u'C');
        QSignalSpy detected(watcher.get(), &TTreeWatcher::OnChangeDetected);
        mkdir("c/T/new");
        QVERIFY(detected.wait(5000));
        // The first argument of the detection signal is the drive letter. The new folder is then a
        // loaded node, and removing it on disk takes the node out again.
        QCOMPARE(detected.first().first().value<QChar>(), QChar(u'C'));
        QVERIFY(model->FindLoadedNode(QStringLiteral("C:\\T\\new")));
        QVERIFY(QDir().rmdir(host("c/T/new")));
        QVERIFY(detected.wait(5000));
        QVERIFY(!model->FindLoadedNode(QStringLiteral("C:\\T\\new")));
    }

    void watchesRunningOutStillReachTheTree() {
        // A limit of 1 puts C:'s tree monitor into polling, which it reports once while still
        // finding a folder made two levels below C:\T.
        DirectoryWatch::setWatchLimitForTesting(1);
        makeTree();
        QSignalSpy polling(watcher.get(), &TTreeWatcher::OnChangePolling);
        QSignalSpy detected(watcher.get(), &TTreeWatcher::OnChangeDetected);
        QVERIFY(polling.wait(5000));
        QVERIFY(watcher->WatchThreadPolling(u'C'));
        mkdir("c/T/old/deep");
        QVERIFY(detected.wait(5000));
        QVERIFY(model->FindLoadedNode(QStringLiteral("C:\\T\\old")));
        QCOMPARE(polling.count(), 1);
    }

    void noCheckDrivesAreNeverWatched() {
        makeTree();
        watcher->SetNoCheckDrives(QStringLiteral("dc"));
        // The list is stored upper-cased. Putting C: on it stops C:'s monitor, and none of the
        // later starts or the move into C: brings it back.
        QCOMPARE(watcher->NoCheckDrives(), QStringLiteral("DC"));
        QVERIFY(!watcher->WatchThreadActive(u'C'));
        watcher->StartAllWatchThreads();
        watcher->StartWatchThread(u'C');
        model->SetDirectory(QStringLiteral("C:\\T\\old"));
        QVERIFY(!watcher->WatchThreadActive(u'C'));
    }

    void watchingOffStopsEveryMonitor() {
        makeTree();
        QVERIFY(watcher->WatchThreadActive(u'C'));
        watcher->SetWatchDirectory(false);
        QVERIFY(!watcher->WatchThreadActive(u'C'));
        // A drive that is expanded while watching is off gets no monitor either.
        model->Expand(model->DriveRoot(u'M'));
        QVERIFY(!watcher->WatchThreadActive(u'M'));
        watcher->SetWatchDirectory(true);
        QVERIFY(watcher->WatchThreadActive(u'C'));
        QVERIFY(watcher->WatchThreadActive(u'M'));
    }

    void otherDrivesInsideTheDriveAreNotWatched() {
        makeTree();
        waitArmed(u'C');
        QSignalSpy detected(watcher.get(), &TTreeWatcher::OnChangeDetected);
        // c/mnt is drive M: of its own; its folders are not C:'s business.
        mkdir("c/mnt/inner");
        QVERIFY(!detected.wait(300));
    }

    void foldersTheTreeHasNotReadAreNotWatched() {
        mkdir("c/U/unread");
        makeTree();
        waitArmed(u'C');
        // C:\U existed before the tree was built but was never expanded, so its subfolder is not
        // loaded and a change inside it is not reported; a change under the loaded C:\T\old is.
        QVERIFY(!model->FindLoadedNode(QStringLiteral("C:\\U\\unread")));
        QSignalSpy detected(watcher.get(), &TTreeWatcher::OnChangeDetected);
        mkdir("c/U/unread/inner");
        QVERIFY(!detected.wait(300));
        // A folder made where the tree has read is seen.
        mkdir("c/T/old/new");
        QVERIFY(detected.wait(5000));
        QVERIFY(model->FindLoadedNode(QStringLiteral("C:\\T\\old\\new")));
    }

    void burstOfReportsMovesTheValidationOnce_data() {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("burst");
        // Each row gives the report interval and the timer length expected after a second report:
        // 1000 ms becomes 2000, and 3000 ms stays 3000.
        QTest::newRow("1000") << 1000 << 2000;
        QTest::newRow("3000") << 3000 << 3000;
    }
    void burstOfReportsMovesTheValidationOnce() {
        QFETCH(int, interval);
        QFETCH(int, burst);
        makeTree();
        watcher->SetChangeInterval(interval);
        // The first report starts the drive's settling timer with the plain interval.
        watcher->ChangeReported(u'C');
        const QTimer* timer = watcher->ChangeTimer(u'C');
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), interval);
        watcher->ChangeReported(u'C');
        QCOMPARE(timer->interval(), burst);
        // The second report restarts the timer at the burst length; when that exceeds the
        // interval, a remaining time above the interval proves the restart.
        const int remaining = timer->remainingTime();
        QVERIFY(remaining <= burst);
        if (burst > interval)
            QVERIFY(remaining > interval);
        // A third report of the same burst does not postpone it.
        watcher->ChangeReported(u'C');
        // A third report does not restart the timer: its remaining time does not grow, and its
        // length stays at the burst value.
        QVERIFY(timer->remainingTime() <= remaining);
        QCOMPARE(timer->interval(), burst);
    }
};

QTEST_GUILESS_MAIN(TestDiscMonitor)
#include "tst_discmonitor.moc"
