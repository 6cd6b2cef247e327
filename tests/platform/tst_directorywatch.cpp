/*
 * Drives DirectoryWatch against a fresh tree that init builds for each test: root with sub,
 * sub/gone and the file sub/file. A test opens a watch, changes the tree with plain POSIX calls
 * and reads the outcome through waitFor. waitFor runs the blocking wait() on a second thread and
 * turns a wait that outlasted its time into kNothing. cleanup restores the watch limit to -1 and
 * deletes the tree, so a limit set in one test never reaches the next.
 */
#include "platform/DirectoryWatch.h"

#include <QTemporaryDir>
#include <QTest>

#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// What a wait that did not end in time gives.
constexpr int kNothing = -1;

// Runs watch.wait() for at most ms milliseconds; a wait still blocked then is woken and
// counts as kNothing.
int waitFor(DirectoryWatch& watch, int ms = 5000) {
    // launch::async gives the wait a thread of its own, so this thread can time it. The lambda
    // holds watch by reference, and both paths call get() before returning, so the thread never
    // outlives the call.
    auto result = std::async(std::launch::async, [&watch] { return int(watch.wait()); });
    if (result.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready)
        return result.get();
    // Ends the blocked wait. A result other than Woken that arrived just before is returned as it
    // is, so a late Changed still fails a test that expects nothing.
    watch.wake();
    const int late = result.get();
    return late == DirectoryWatch::Woken ? kNothing : late;
}

} // namespace

// The change watch on a host directory: which changes count, one report for a rename, new
// subfolders watched at once (whatever their names), nothing reported from beyond a link or
// another drive's mount point, and polling when the system's watches run out.
class TestDirectoryWatch : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // The host path of root, kept as bytes so that names which are not UTF-8 can be appended to
    // it.
    QByteArray root;

    QByteArray at(const QByteArray& relative) const { return root + '/' + relative; }
    void mkdir(const QByteArray& relative) const {
        QVERIFY2(::mkdir(at(relative).constData(), 0755) == 0, relative.constData());
    }
    void touch(const QByteArray& relative) const {
        // Appends one byte: on an existing file this is a write that grows it, and on a missing
        // one it is a creation, two actions the filter rows tell apart.
        const int fd = ::open(at(relative).constData(), O_CREAT | O_WRONLY | O_APPEND, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, "x", 1), ssize_t(1));
        ::close(fd);
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        // root is a folder below the temporary dir rather than the dir itself, so tests can make
        // folders beside it (outside) that the watch must not see.
        root = QFile::encodeName(dir->path()) + "/root";
        QCOMPARE(::mkdir(root.constData(), 0755), 0);
        mkdir("sub");
        mkdir("sub/gone");
        touch("sub/file");
    }
    void cleanup() {
        DirectoryWatch::setWatchLimitForTesting(-1);
        dir.reset();
    }

    void changesCountByTheFilter_data() {
        // filters holds the Watch* flags as a bitmask. Rows that expect nothing wait 300 ms, since
        // they pass only by a wait that times out.
        QTest::addColumn<unsigned>("filters");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("reported");
        const unsigned dirs = WatchDirName;
        const unsigned files = WatchFileName;
        QTest::newRow("mkdir, folders") << dirs << "mkdir" << true;
        QTest::newRow("rmdir, folders") << dirs << "rmdir" << true;
        QTest::newRow("folder renamed, folders") << dirs << "mvdir" << true;
        QTest::newRow("file made, folders") << dirs << "create" << false;
        QTest::newRow("file written, folders") << dirs << "write" << false;
        QTest::newRow("file renamed, folders") << dirs << "mvfile" << false;
        QTest::newRow("file made, files") << files << "create" << true;
        QTest::newRow("file renamed, files") << files << "mvfile" << true;
        QTest::newRow("file removed, files") << files << "unlink" << true;
        QTest::newRow("mkdir, files") << files << "mkdir" << false;
        QTest::newRow("file written, files") << files << "write" << false;
        QTest::newRow("file written, size") << unsigned(WatchSize) << "write" << true;
        QTest::newRow("mode changed, attributes") << unsigned(WatchAttributes) << "chmod" << true;
        QTest::newRow("mode changed, folders") << dirs << "chmod" << false;
    }
    void changesCountByTheFilter() {
        QFETCH(unsigned, filters);
        QFETCH(QString, action);
        QFETCH(bool, reported);
        DirectoryWatch watch(root, filters, true);
        QVERIFY(watch.open());
        // Every change happens one folder down, so the subtree's watches are what sees it.
        const QByteArray sub = at("sub");
        if (action == u"mkdir")
            QCOMPARE(::mkdir((sub + "/new").constData(), 0755), 0);
        else if (action == u"rmdir")
            QCOMPARE(::rmdir((sub + "/gone").constData()), 0);
        else if (action == u"mvdir")
            QCOMPARE(::rename((sub + "/gone").constData(), (sub + "/moved").constData()), 0);
        else if (action == u"create")
            touch("sub/new.txt");
        else if (action == u"write")
            touch("sub/file");
        else if (action == u"mvfile")
            QCOMPARE(::rename((sub + "/file").constData(), (sub + "/renamed").constData()), 0);
        else if (action == u"unlink")
            QCOMPARE(::unlink((sub + "/file").constData()), 0);
        else if (action == u"chmod")
            QCOMPARE(::chmod((sub + "/file").constData(), 0600), 0);
        // An expected change gets 5 s to arrive and an unexpected one 300 ms; the only accepted
        // results are Changed or kNothing.
        QCOMPARE(waitFor(watch, reported ? 5000 : 300),
                 reported ? int(DirectoryWatch::Changed) : kNothing);
    }

    void renameIsOneChange() {
        // other exists before open, so it is watched from the start and the rename leaves one
        // watched folder for another.
        mkdir("sub/other");
        DirectoryWatch watch(root, WatchDirName, true);
        QVERIFY(watch.open());
        // From one watched folder into another: two events on two watches, one change.
        QCOMPARE(::rename(at("sub/gone").constData(), at("sub/other/gone").constData()), 0);
        QCOMPARE(waitFor(watch), int(DirectoryWatch::Changed));
        // A second report of the same rename would show up here as Changed.
        QCOMPARE(waitFor(watch, 300), kNothing);
    }

    void newFoldersAreWatchedWhateverTheirNames_data() {
        QTest::addColumn<QByteArray>("name");
        // Names a Windows path cannot carry as they are, a line feed, and bytes that are not
        // UTF-8: none of these may keep a new folder from getting a watch.
        QTest::newRow("dots") << QByteArray("...");
        QTest::newRow("trailing dot") << QByteArray("a.");
        QTest::newRow("question mark") << QByteArray("a?b");
        QTest::newRow("emoji") << QByteArray("\xf0\x9f\x93\x81 Ordner");
        QTest::newRow("BOM") << QByteArray("\xef\xbb\xbfname");
        QTest::newRow("line feed") << QByteArray("a\nb");
        QTest::newRow("not UTF-8") << QByteArray("bad\xff");
    }
    void newFoldersAreWatchedWhateverTheirNames() {
        QFETCH(QByteArray, name);
        DirectoryWatch watch(root, WatchDirName, true);
        QVERIFY(watch.open());
        mkdir(name);
        QCOMPARE(waitFor(watch), int(DirectoryWatch::Changed));
        // The new folder got its own watch: a folder made inside it counts too.
        mkdir(name + "/inner");
        QCOMPARE(waitFor(watch), int(DirectoryWatch::Changed));
        QCOMPARE(::rmdir(at(name + "/inner").constData()), 0);
        QCOMPARE(::rmdir(at(name).constData()), 0);
    }

    void linksAndOtherDrivesAreNotEntered() {
        // outside is a sibling of root, reachable from root only through the link made next.
        const QByteArray outside = QFile::encodeName(dir->path()) + "/outside";
        QCOMPARE(::mkdir(outside.constData(), 0755), 0);
        QCOMPARE(::symlink(outside.constData(), at("link").constData()), 0);
        mkdir("mnt");
        // The fourth argument lists mnt as another drive's mount point, so the watch stops there
        // even though mnt is a plain folder in this test.
        DirectoryWatch watch(root, WatchDirName, true, {at("mnt")});
        QVERIFY(watch.open());
        QCOMPARE(::mkdir((outside + "/new").constData(), 0755), 0);
        mkdir("mnt/new");
        // Neither change is reported. The mkdir in sub that follows shows the watch still works,
        // so this quiet result does not come from a dead watch.
        QCOMPARE(waitFor(watch, 300), kNothing);
        mkdir("sub/new");
        QCOMPARE(waitFor(watch), int(DirectoryWatch::Changed));
    }

    void watchesRunningOutFallBackToPolling_data() {
        QTest::addColumn<int>("limit");
        // With 0 there is no watch even for root, and with 1 there is one for root alone; in both
        // the watch must poll, as polling() confirms.
        QTest::newRow("none for the root") << 0;
        QTest::newRow("the root only") << 1;
    }
    void watchesRunningOutFallBackToPolling() {
        QFETCH(int, limit);
        DirectoryWatch::setWatchLimitForTesting(limit);
        DirectoryWatch watch(root, WatchDirName, true, {}, 50);
        QVERIFY(watch.open());
        QVERIFY(watch.polling());
        // A folder two levels down, beyond what a root-only watch covers, is still found by
        // polling.
        mkdir("sub/gone/deep");
        QCOMPARE(waitFor(watch), int(DirectoryWatch::Changed));
        // Nothing more changed: the next polls find nothing.
        QCOMPARE(waitFor(watch, 300), kNothing);
        // A removal counts as a change for polling too, not only an addition.
        QCOMPARE(::rmdir(at("sub/gone/deep").constData()), 0);
        QCOMPARE(waitFor(watch), int(DirectoryWatch::Changed));
    }

    void vanishedDirectoryIsInvalid_data() {
        QTest::addColumn<int>("limit");
        // -1 is the limit cleanup restores; 0 forces polling.
        QTest::newRow("watched") << -1;
        QTest::newRow("polled") << 0;
    }
    void vanishedDirectoryIsInvalid() {
        QFETCH(int, limit);
        DirectoryWatch::setWatchLimitForTesting(limit);
        // The watched directory is sub/gone itself, which the test then removes.
        DirectoryWatch watch(at("sub/gone"), WatchDirName, true, {}, 50);
        QVERIFY(watch.open());
        QCOMPARE(::rmdir(at("sub/gone").constData()), 0);
        // Losing the watched directory gives Invalid rather than Changed, both with watches and
        // when polling.
        QCOMPARE(waitFor(watch), int(DirectoryWatch::Invalid));
        // A watch whose directory is gone cannot open again, and a path naming a file cannot open
        // at all.
        QVERIFY(!watch.open());
        QVERIFY(!DirectoryWatch(at("sub/file"), WatchDirName, true).open());
    }

    void givenFoldersAreWatchedAlone_data() {
        QTest::addColumn<int>("limit");
        QTest::newRow("watched") << -1;
        QTest::newRow("polled") << 0;
    }
    void givenFoldersAreWatchedAlone() {
        QFETCH(int, limit);
        DirectoryWatch::setWatchLimitForTesting(limit);
        mkdir("other");
        DirectoryWatch watch(root, WatchDirName, true, {}, 50);
        // Set before open: only sub is given as a folder, so other and sub/gone get no watch.
        watch.setFolders({at("sub")});
        QVERIFY(watch.open());
        QCOMPARE(watch.polling(), limit == 0);
        mkdir("other/x");
        mkdir("sub/gone/x");
        // A change in a folder not given, and one in a subfolder of a given folder, both go
        // unseen: a given folder is watched alone, not with its subtree.
        QCOMPARE(waitFor(watch, 300), kNothing);
        mkdir("sub/x");
        QCOMPARE(waitFor(watch), int(DirectoryWatch::Changed));
        // The directory itself is always watched; a folder made in it is not, until given.
        mkdir("new");
        QCOMPARE(waitFor(watch), int(DirectoryWatch::Changed));
        mkdir("new/inner");
        // new was never given, so a folder made inside it is not reported.
        QCOMPARE(waitFor(watch, 300), kNothing);
    }

    void foldersGivenWhileWaitingLoseNothing() {
        mkdir("other");
        DirectoryWatch watch(root, WatchDirName, true);
        // An empty set leaves root as the only folder watched.
        watch.setFolders({});
        QVERIFY(watch.open());
        mkdir("sub/x");
        QCOMPARE(waitFor(watch, 300), kNothing);
        // A change already seen stays when the folders change before it is taken.
        mkdir("seen");
        watch.setFolders({at("other")});
        // The change in root from before setFolders is still reported after it.
        QCOMPARE(waitFor(watch), int(DirectoryWatch::Changed));
        mkdir("other/x");
        QCOMPARE(waitFor(watch), int(DirectoryWatch::Changed));
        // A folder taken out of the set is no longer watched.
        watch.setFolders({});
        // Nothing is pending once the set shrinks, and a folder made in other afterwards stays
        // unseen.
        QCOMPARE(waitFor(watch, 300), kNothing);
        mkdir("other/y");
        QCOMPARE(waitFor(watch, 300), kNothing);
    }

    void foldersBeyondTheWatchesFallBackToPolling() {
        // A limit of 2 covers root and one folder, and giving two folders later needs three
        // watches.
        DirectoryWatch::setWatchLimitForTesting(2);
        mkdir("other");
        DirectoryWatch watch(root, WatchDirName, true, {}, 50);
        watch.setFolders({});
        QVERIFY(watch.open());
        // With no folders given, root's one watch fits, so no polling starts yet.
        QVERIFY(!watch.polling());
        watch.setFolders({at("sub"), at("other")});
        // The waiting thread hears of it, so that its owner can say so.
        QCOMPARE(waitFor(watch), int(DirectoryWatch::Polling));
        QVERIFY(watch.polling());
        mkdir("other/x");
        // Once polling, changes in both given folders are found.
        QCOMPARE(waitFor(watch), int(DirectoryWatch::Changed));
        mkdir("sub/x");
        QCOMPARE(waitFor(watch), int(DirectoryWatch::Changed));
    }

    void wakeEndsTheWait() {
        DirectoryWatch watch(root, WatchDirName, true);
        QVERIFY(watch.open());
        // A wake sent before the wait begins is kept: the next wait returns Woken at once, and
        // waitFor passes it through because it came in time.
        watch.wake();
        QCOMPARE(waitFor(watch), int(DirectoryWatch::Woken));
    }
};

QTEST_GUILESS_MAIN(TestDirectoryWatch)
#include "tst_directorywatch.moc"
