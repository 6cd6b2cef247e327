/*
 * Tests countTree, which walks a folder and totals files, folders and bytes, and sets complete
 * only when the walk finished. Helpers build trees in temporary folders. The checks cover 64-bit
 * sizes, odd byte names, links counted but never entered, other devices listed but not entered,
 * unreadable folders counted as empty, and listing errors or cancel making the result incomplete.
 * A data-driven test checks which paths isPseudoFileSystemPath treats as pseudo file systems.
 */
#include "platform/FileSystemOps.h"
#include "platform/TreeCount.h"

#include "ScratchMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

using namespace platform;

namespace {

// resize extends the new file without writing data, so a large size gives a sparse file.
bool writeFile(const QByteArray& path, qint64 size) {
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

bool makeDir(const QByteArray& path) {
    return QDir().mkpath(QFile::decodeName(path));
}

// Counts on a thread of its own whose file access is checked as nobody's, so that a folder
// without rights is closed to the count even when the test runs as root (the file system
// user id belongs to the thread, and leaving 0 drops the rights that override modes).
TreeCount countAsNobody(const QByteArray& folder) {
    // count is captured by reference and assigned on the worker; join makes it visible before it
    // is returned.
    TreeCount count;
    std::atomic<bool> cancel{false};
    std::thread worker([&] {
        ::setfsgid(65534);
        ::setfsuid(65534);
        // Both ids are changed before the walk, so every listing is checked against the modes for
        // others.
        count = countTree(folder, cancel);
    });
    worker.join();
    return count;
}

} // namespace

class TestTreeCount : public QObject {
    Q_OBJECT

private slots:
    void countsFilesFoldersAndBytesIn64Bits() {
        QTemporaryDir dir;
        const QByteArray root = QFile::encodeName(dir.path());
        QVERIFY(makeDir(root + "/a/b/c"));
        QVERIFY(makeDir(root + "/empty"));
        QVERIFY(writeFile(root + "/one", 1000));
        QVERIFY(writeFile(root + "/a/two", 20000));
        // Sparse: five GiB that take no room, past what 32 bits hold.
        QVERIFY(writeFile(root + "/a/b/c/big", 5LL << 30));
        // A name with bytes that are not valid UTF-8 and a newline, counted like any other.
        QVERIFY(writeFile(root + "/a/b/c/\xff\xfe odd\nname", 3));
        std::atomic<bool> cancel{false};
        const TreeCount count = countTree(root, cancel);
        QVERIFY(count.complete);
        // Files are one, two, big and the odd name; folders are a, b, c and empty, and the root
        // itself is not counted.
        QCOMPARE(count.files, quint64(4));
        QCOMPARE(count.folders, quint64(4));
        // 5 << 30 is 5368709120, more than 32 bits hold.
        QCOMPARE(count.bytes, quint64(1000 + 20000 + 3) + (5ULL << 30));
    }

    void linksAreCountedButNeverFollowed() {
        QTemporaryDir dir;
        const QByteArray root = QFile::encodeName(dir.path());
        QVERIFY(makeDir(root + "/scan"));
        QVERIFY(makeDir(root + "/outside"));
        QVERIFY(writeFile(root + "/outside/heavy", 50000));
        QCOMPARE(::symlink((root + "/outside").constData(), (root + "/scan/dirlink").constData()),
                 0);
        QCOMPARE(
            ::symlink((root + "/outside/heavy").constData(), (root + "/scan/filelink").constData()),
            0);
        std::atomic<bool> cancel{false};
        TreeCount count = countTree(root + "/scan", cancel);
        QVERIFY(count.complete);
        // Both links count as files of zero bytes: the link is counted, not the outside folder or
        // its 50000 bytes.
        QCOMPARE(count.files, quint64(2));
        QCOMPARE(count.folders, quint64(0));
        QCOMPARE(count.bytes, quint64(0));
        // A link given as the folder itself is not entered either.
        count = countTree(root + "/scan/dirlink", cancel);
        QVERIFY(count.complete);
        // A zero sum shows nothing behind the linked folder was reached.
        QCOMPARE(count.files + count.folders + count.bytes, quint64(0));
    }

    void staysOnTheFolderDevice() {
        QTemporaryDir dir;
        const QByteArray root = QFile::encodeName(dir.path());
        QVERIFY(writeFile(root + "/here", 10));
        ScratchMount mount("tmpfs");
        if (!mount.isMounted())
            QSKIP("needs a tmpfs mount for a second device");
        // This file is reachable only through mountlink, which as a link is never entered.
        QVERIFY(writeFile(mount.file("there"), 70000));
        QCOMPARE(::symlink(mount.path().constData(), (root + "/mountlink").constData()), 0);
        QVERIFY(makeDir(root + "/mnt"));
        QCOMPARE(::mount("none", (root + "/mnt").constData(), "tmpfs", 0, nullptr), 0);
        QVERIFY(writeFile(root + "/mnt/there", 70000));
        std::atomic<bool> cancel{false};
        // The mount is detached straight after counting, ahead of every check, since a failing
        // check returns at once and would leave it mounted.
        const TreeCount count = countTree(root, cancel);
        ::umount2((root + "/mnt").constData(), MNT_DETACH);
        QVERIFY(count.complete);
        // Only here's 10 bytes count; both 70000-byte files lie on other devices.
        QCOMPARE(count.bytes, quint64(10));
        QCOMPARE(count.folders, quint64(1)); // the mount point is listed, not entered
    }

    void unreadableFolderIsCompleteAndEmpty() {
        QTemporaryDir dir;
        const QByteArray root = QFile::encodeName(dir.path());
        QVERIFY(makeDir(root + "/open"));
        QVERIFY(makeDir(root + "/closed"));
        QVERIFY(writeFile(root + "/open/f", 5));
        QVERIFY(writeFile(root + "/closed/secret", 999));
        // closed gets mode 0 and root gets 0755, so nobody can list root but not closed.
        QCOMPARE(::chmod((root + "/closed").constData(), 0), 0);
        QCOMPARE(::chmod(root.constData(), 0755), 0);
        const TreeCount count = countAsNobody(root);
        ::chmod((root + "/closed").constData(), 0755);
        // The unreadable folder is counted but adds nothing and does not make the count
        // incomplete.
        QVERIFY(count.complete);
        QCOMPARE(count.bytes, quint64(5));
        QCOMPARE(count.folders, quint64(2));
        QCOMPARE(count.files, quint64(1));
    }

    void listingThatFailsPartwayIsIncomplete() {
        QTemporaryDir dir;
        const QByteArray root = QFile::encodeName(dir.path());
        QVERIFY(makeDir(root + "/a/deep"));
        QVERIFY(makeDir(root + "/b"));
        QVERIFY(writeFile(root + "/b/f", 5));
        const QByteArray failing = root + "/a/deep";
        // The injector returns an errno for a matching point and path and 0 otherwise; here
        // listing a/deep fails with EIO.
        fsops::setFaultInjector([failing](fsops::FaultPoint point, const QByteArray& path) {
            return point == fsops::FaultPoint::ReadDirectory && path == failing ? EIO : 0;
        });
        std::atomic<bool> cancel{false};
        const TreeCount count = countTree(root, cancel);
        // Reset before the checks, so a failing check cannot leave the injector active for later
        // tests.
        fsops::setFaultInjector({});
        QVERIFY(!count.complete);
    }

    void cancelStopsTheCountAsIncomplete() {
        QTemporaryDir dir;
        const QByteArray root = QFile::encodeName(dir.path());
        QVERIFY(makeDir(root + "/a/b"));
        QVERIFY(writeFile(root + "/a/b/f", 5));
        // Set before the call, so the walk stops before any byte is counted.
        std::atomic<bool> cancel{true};
        const TreeCount count = countTree(root, cancel);
        QVERIFY(!count.complete);
        QCOMPARE(count.bytes, quint64(0));
    }

    void pseudoFileSystemsAreNeverEntered_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("pseudo");
        // Paths at or below /proc, /sys, /dev and /run are pseudo, a trailing slash included;
        // /process and /tmp/run only look alike.
        QTest::newRow("proc") << QByteArray("/proc") << true;
        QTest::newRow("below sys") << QByteArray("/sys/class") << true;
        QTest::newRow("dev") << QByteArray("/dev/") << true;
        QTest::newRow("run below") << QByteArray("/run/user/0") << true;
        QTest::newRow("similar name") << QByteArray("/process") << false;
        QTest::newRow("run elsewhere") << QByteArray("/tmp/run") << false;
    }
    void pseudoFileSystemsAreNeverEntered() {
        QFETCH(QByteArray, path);
        QFETCH(bool, pseudo);
        QCOMPARE(isPseudoFileSystemPath(path), pseudo);
    }
};

QTEST_GUILESS_MAIN(TestTreeCount)
#include "tst_treecount.moc"
