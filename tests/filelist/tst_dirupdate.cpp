/*
 * Tests of TDirView keeping a folder list in line with the disk: Update applying changes in place,
 * sort order and mask upkeep, vanished folders, a disc ejected mid-load, reload keeping focus and
 * selection, the change-report timer, the change monitor, drive trash shown as a recycle bin, and
 * virtual network folders. init builds a fresh DriveFixture per test with a.txt (100 bytes), b.doc
 * (5), m.txt (1) and folder Sub on C:, and cleanup empties C:'s trash by raw names before dropping
 * it. The load and update helpers wait for their signal and then check the list's invariants.
 */
#include "DirViewChecks.h"
#include "filelist/TDirMonitorWatch.h"
#include "filelist/TDirView.h"
#include "filelist/TDirWatch.h"
#include "filelist/TVirtualNode.h"
#include "platform/FileAttributes.h"
#include "platform/FileTime.h"
#include "support/DriveFixture.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

using namespace platform;

namespace {

// 3 GiB, 3 × 2^30, past the signed 32-bit range; used as a sparse trash item's size.
constexpr qint64 k3GB = 3221225472;

// Spies made with the view, before any load, so every signal of the test is counted.
struct Spies {
    explicit Spies(TDirView& view)
        : loaded(&view, &TDirView::OnLoaded), updated(&view, &TDirView::OnDirUpdated),
          detected(&view, &TDirView::OnChangeDetected),
          sizeChanged(&view, &TDirView::OnFileSizeChanged) {}
    QSignalSpy loaded;
    QSignalSpy updated;
    QSignalSpy detected;
    QSignalSpy sizeChanged;
};

// Sorted, so rows compare names whatever the list's sort settings.
QStringList sortedNames(const TDirView& view) {
    QStringList names = itemNames(view);
    names.sort();
    return names;
}

QStringList selectedNames(const TDirView& view) {
    QStringList names;
    for (int i = 0; i < view.Count(); ++i) {
        if (view.Item(i).Selected)
            names << view.Item(i).Name;
    }
    names.sort();
    return names;
}

// No focus gives an empty name.
QString focusedName(const TDirView& view) {
    const int index = view.FocusedIndex();
    return index < 0 ? QString() : view.Item(index).Name;
}

// Removes the files of a folder by their raw names: QTemporaryDir cannot remove a name that
// is not UTF-8.
void removeFilesIn(const QByteArray& dir) {
    // Only regular files are removed; entries whose type readdir reports as unknown are left.
    DIR* d = opendir(dir.constData());
    if (!d)
        return;
    while (dirent* entry = readdir(d)) {
        // unlinkat on the directory's descriptor takes the name bytes exactly as read.
        if (entry->d_type == DT_REG)
            unlinkat(dirfd(d), entry->d_name, 0);
    }
    closedir(d);
}

// Records what the list asks of its change monitor.
class TFakeWatch : public TDirWatch {
public:
    // Each call becomes one line: the path watched, or the anchor and the number of folders.
    void WatchDirectory(const QString& path) override { Calls << QStringLiteral("watch ") + path; }
    void WatchFolders(const QString& anchor, const QList<QByteArray>& folders) override {
        Calls << QStringLiteral("folders ") + anchor + u' ' + QString::number(folders.size());
    }
    void StopWatching() override { Calls << QStringLiteral("stop"); }
    QStringList Calls;
};

// A node with the children a test gives it.
class TFixedNode : public TVirtualNode {
public:
    // The children come back as given on each call to Children.
    explicit TFixedNode(QList<TShellChild> children) : FChildren(std::move(children)) {}
    QString TreePath() const override { return QStringLiteral("Netzwerkumgebung\\WORKGROUP"); }
    bool IsVirtual() const override { return true; }
    bool IsFileSystemFolder() const override { return false; }
    std::optional<QList<TShellChild>> Children() const override { return FChildren; }

private:
    QList<TShellChild> FChildren;
};

// Every child is a folder; FileSystemAncestor is set exactly when FileSystem is not.
TShellChild child(const QString& parsing, const QString& name, bool fileSystem) {
    TShellChild c;
    c.ParsingName = parsing;
    c.InFolderName = name;
    c.FileSystem = fileSystem;
    c.Folder = true;
    c.FileSystemAncestor = !fileSystem;
    return c;
}

} // namespace

using DiskChange = std::function<void(DriveFixture&)>;
// Lets a DiskChange function serve as a QTest data column.
Q_DECLARE_METATYPE(DiskChange)

class TestDirUpdate : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<DriveFixture> fx;

    // Waits for one more OnLoaded than seen before, so it also works for a view loaded earlier. A
    // failing QVERIFY returns from this helper only; the test goes on.
    void load(TDirView& view, Spies& spies, const QString& path) {
        const int before = int(spies.loaded.count());
        view.Load(path);
        QVERIFY(waitForSignals(spies.loaded, before + 1));
        checkInvariants(view);
    }

    // Same pattern for Update and OnDirUpdated.
    void update(TDirView& view, Spies& spies) {
        const int before = int(spies.updated.count());
        view.Update();
        QVERIFY(waitForSignals(spies.updated, before + 1));
        checkInvariants(view);
    }

    QString path(const QString& relative) const { return fx->path(relative); }

    // Writes a .trashinfo and the item it describes into C:'s own trash folder, by raw
    // names (QFile would lose bytes that are not UTF-8).
    void trashItem(const QByteArray& name, const QByteArray& place, const QByteArray& date,
                   const QByteArray& content = "x") {
        // The trash is .Trash- followed by the user id at C:'s root, with files and info below it.
        const QByteArray trash =
            fx->hostPath(QStringLiteral("c/.Trash-")) + QByteArray::number(qulonglong(getuid()));
        QDir().mkpath(QFile::decodeName(trash + "/files"));
        QDir().mkpath(QFile::decodeName(trash + "/info"));
        writeRaw(trash + "/files/" + name, content);
        // Percent-encoding leaves '/' as is and escapes '?' and bytes outside ASCII, so Docs/a?b
        // is written Docs/a%3Fb.
        writeRaw(trash + "/info/" + name + ".trashinfo",
                 "[Trash Info]\nPath=" + place.toPercentEncoding("/") + "\nDeletionDate=" + date +
                     "\n");
    }

    static void writeRaw(const QByteArray& hostPath, const QByteArray& content) {
        // Raw open and write keep the name's bytes; the whole content must go out in one write.
        const int fd = ::open(hostPath.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
        ::close(fd);
    }

private slots:
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }
    // Each test gets its own fixture.
    void init() {
        fx = std::make_unique<DriveFixture>();
        fx->makeFile(QStringLiteral("c/a.txt"), QByteArray(100, 'a'));
        fx->makeFile(QStringLiteral("c/b.doc"), "12345");
        fx->makeFile(QStringLiteral("c/m.txt"), "m");
        QVERIFY(QDir().mkpath(path(QStringLiteral("c/Sub"))));
    }
    // Trash names may not be UTF-8, so its files go by raw name before the fixture is destroyed.
    void cleanup() {
        const QByteArray trash =
            fx->hostPath(QStringLiteral("c/.Trash-")) + QByteArray::number(qulonglong(getuid()));
        removeFilesIn(trash + "/files");
        removeFilesIn(trash + "/info");
        fx.reset();
    }

    // a.txt and b.doc are selected, b.doc focused; then the disk changes and the list
    // updates without a load.
    void updateAppliesTheDifference_data() {
        // Columns: the disk change, the names expected afterwards, the selection, its byte total,
        // the focused name (empty for the top item) and how many OnFileSizeChanged signals came.
        QTest::addColumn<DiskChange>("change");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<quint64>("selectedSize");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("sizeSignals");

        const QStringList all{"..", "Sub", "a.txt", "b.doc", "m.txt"};
        // A new file is not selected: the selection stays a.txt and b.doc, 100 + 5 = 105 bytes.
        QTest::newRow("new file") << DiskChange([](DriveFixture& f) {
            f.makeFile("c/a0.txt", "1234567");
        }) << QStringList{"..", "Sub", "a.txt", "a0.txt", "b.doc", "m.txt"}
                                  << QStringList{"a.txt", "b.doc"} << quint64(105)
                                  << QString("b.doc") << 0;
        // Removing a.txt leaves only b.doc selected, 5 bytes.
        QTest::newRow("removed file")
            << DiskChange([](DriveFixture& f) { QFile::remove(f.path("c/a.txt")); })
            << QStringList{"..", "Sub", "b.doc", "m.txt"} << QStringList{"b.doc"} << quint64(5)
            << QString("b.doc") << 0;
        // a.txt grows to 1000 bytes as the same item: 1000 + 5 = 1005 and one size signal.
        QTest::newRow("grown file, same item")
            << DiskChange([](DriveFixture& f) { f.makeFile("c/a.txt", QByteArray(1000, 'x')); })
            << all << QStringList{"a.txt", "b.doc"} << quint64(1005) << QString("b.doc") << 1;
        // A folder under the same name is a new item: b.doc loses selection and focus, leaving 100
        // bytes and the focus on the top item.
        QTest::newRow("file replaced by a folder") << DiskChange([](DriveFixture& f) {
            QFile::remove(f.path("c/b.doc"));
            QDir().mkpath(f.path("c/b.doc"));
        }) << all << QStringList{"a.txt"} << quint64(100)
                                                   << QString() << 0;
        // A name differing only in case is a separate item beside a.txt.
        QTest::newRow("sibling differing only in case")
            << DiskChange([](DriveFixture& f) { f.makeFile("c/A.TXT", "abc"); })
            << QStringList{"..", "A.TXT", "Sub", "a.txt", "b.doc", "m.txt"}
            << QStringList{"a.txt", "b.doc"} << quint64(105) << QString("b.doc") << 0;
        // A case-only rename keeps the item, so B.DOC stays selected and focused.
        QTest::newRow("renamed in case only") << DiskChange([](DriveFixture& f) {
            QFile::rename(f.path("c/b.doc"), f.path("c/B.DOC"));
        }) << QStringList{"..", "B.DOC", "Sub", "a.txt", "m.txt"}
                                              << QStringList{"B.DOC", "a.txt"} << quint64(105)
                                              << QString("B.DOC") << 0;
        QTest::newRow("renamed file")
            << DiskChange([](DriveFixture& f) { QFile::rename(f.path("c/m.txt"), f.path("c/m")); })
            << QStringList{"..", "Sub", "a.txt", "b.doc", "m"} << QStringList{"a.txt", "b.doc"}
            << quint64(105) << QString("b.doc") << 0;
    }
    void updateAppliesTheDifference() {
        QFETCH(DiskChange, change);
        TDirView view;
        Spies spies(view);
        load(view, spies, QStringLiteral("C:\\"));
        view.SetSelected(view.IndexOf("a.txt"), view.IndexOf("a.txt"), true);
        view.SetSelected(view.IndexOf("b.doc"), view.IndexOf("b.doc"), true);
        view.SetFocusedIndex(view.IndexOf("b.doc"));
        // Recorded to show the update runs without any load.
        const int loads = int(spies.loaded.count());

        change(*fx);
        update(view, spies);
        QCOMPARE(spies.loaded.count(), loads);
        QTEST(sortedNames(view), "names");
        QTEST(selectedNames(view), "selected");
        QTEST(view.SelectedSize(), "selectedSize");
        QTEST(int(spies.sizeChanged.count()), "sizeSignals");
        QFETCH(QString, focused);
        // With the focused item gone, the top item takes the focus.
        QCOMPARE(focusedName(view), focused.isEmpty() ? QStringLiteral("..") : focused);
        // Whatever stands at b.doc afterwards has IsDirectory matching the disk.
        const int bdoc = view.IndexOf(QStringLiteral("b.doc"));
        if (bdoc >= 0)
            QCOMPARE(view.Item(bdoc).IsDirectory, !QFileInfo(path("c/b.doc")).isFile());
    }

    // Sorted by size, a grown file moves to its new place; new files of any size land in
    // theirs (checkInvariants checks the order).
    void updateKeepsTheSortOrder() {
        // Sizes ascending: m.txt at 10000 bytes goes last; n.txt (50) falls just before a.txt
        // (100); then o.txt (7) falls between b.doc (5) and n.txt. Total 10000 + 50 + 7 + 100 + 5
        // = 10162.
        TDirView view;
        Spies spies(view);
        view.SetSort(scSize, true);
        load(view, spies, QStringLiteral("C:\\"));
        fx->makeFile(QStringLiteral("c/m.txt"), QByteArray(10000, 'm'));
        fx->makeFile(QStringLiteral("c/n.txt"), QByteArray(50, 'n'));
        update(view, spies);
        QCOMPARE(view.Item(view.Count() - 1).Name, QStringLiteral("m.txt"));
        QCOMPARE(view.IndexOf("n.txt") + 1, view.IndexOf("a.txt"));
        fx->makeFile(QStringLiteral("c/o.txt"), QByteArray(7, 'o'));
        update(view, spies);
        QCOMPARE(view.IndexOf("o.txt") + 1, view.IndexOf("n.txt"));
        QCOMPARE(view.TotalSize(), quint64(10000 + 50 + 7 + 100 + 5));

        // Hundreds of new files at once are merged in rather than placed one by one.
        for (int i = 0; i < 400; ++i)
            fx->makeFile(QStringLiteral("c/p%1.txt").arg(i), QByteArray(i % 150, 'p'));
        // Sizes 0 to 149 (i % 150), all below m.txt's 10000, so m.txt stays last; the files are
        // a.txt, b.doc, m.txt, n.txt and o.txt plus 400.
        update(view, spies);
        QCOMPARE(view.FileCount(), 5 + 400);
        QCOMPARE(view.Item(view.Count() - 1).Name, QStringLiteral("m.txt"));
    }

    // With mask *.txt, m.txt renamed to m.log drops out and the new n.txt comes in: 100 + 2 = 102
    // bytes.
    void updateWithAMaskDropsWhatNoLongerMatches() {
        TDirView view;
        Spies spies(view);
        view.SetMask(QStringLiteral("*.txt"));
        load(view, spies, QStringLiteral("C:\\"));
        QCOMPARE(sortedNames(view), (QStringList{"..", "Sub", "a.txt", "m.txt"}));
        QFile::rename(path("c/m.txt"), path("c/m.log"));
        fx->makeFile(QStringLiteral("c/n.txt"), "nn");
        update(view, spies);
        QCOMPARE(sortedNames(view), (QStringList{"..", "Sub", "a.txt", "n.txt"}));
        QCOMPARE(view.TotalSize(), quint64(102));
    }

    // After its folder is removed, an update leaves no items at all, not even "..", and keeps the
    // path it had.
    void vanishedFolderEmptiesTheListAndSaysSo() {
        QVERIFY(QDir().mkpath(path("c/Gone/Deeper")));
        TDirView view;
        Spies spies(view);
        load(view, spies, QStringLiteral("C:\\Gone"));
        QVERIFY(view.PathValid());
        QVERIFY(QDir(path("c/Gone")).removeRecursively());
        update(view, spies);
        QVERIFY(!view.PathValid());
        QCOMPARE(view.Count(), 0);
        QCOMPARE(view.Path(), QStringLiteral("C:\\Gone"));
    }

    // A disc ejected while its folder loads: the list stays empty and not valid, whatever
    // the stopped load still had on its way.
    void ejectDuringALoadKeepsTheListEmpty() {
        // 20000 empty files make a load long enough to be stopped after its first batch.
        const QByteArray big = fx->hostPath(QStringLiteral("c/Big"));
        QVERIFY(QDir().mkpath(QFile::decodeName(big)));
        for (int i = 0; i < 20000; ++i) {
            const int fd =
                ::open((big + "/f" + QByteArray::number(i)).constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        TDirView view;
        Spies spies(view);
        QSignalSpy appended(&view, &TDirView::ItemsAppended);
        view.Load(QStringLiteral("C:\\Big"));
        QVERIFY(view.Loading());
        QVERIFY(waitForSignals(appended)); // a first batch is in: the load is mid-way
        // Setting another path without loading stops the running load.
        view.SetPathNoLoad(QStringLiteral("E:\\"));
        // One OnLoaded by now, and still one after the workers end and posted events run, so
        // nothing from the stopped load arrives.
        QCOMPARE(spies.loaded.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!view.WorkersRunning(), 20000);
        // Delivers anything the workers posted before they ended.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(view.Count(), 0);
        QVERIFY(!view.PathValid());
        QVERIFY(!view.Loading());
        QCOMPARE(view.Path(), QStringLiteral("E:\\"));
        QCOMPARE(spies.loaded.count(), 1);
    }

    // Reload remembers selection and focus by name: a.txt is gone, so only m.txt is selected
    // again; 0.txt, added, shifts its index, and FocusMoved carries the new index once.
    void reloadKeepsFocusAndSelectionByName() {
        TDirView view;
        Spies spies(view);
        QSignalSpy focusMoved(&view, &TDirView::FocusMoved);
        QSignalSpy restored(&view, &TDirView::SelectionRestored);
        load(view, spies, QStringLiteral("C:\\"));
        view.SetSelected(view.IndexOf("a.txt"), view.IndexOf("a.txt"), true);
        view.SetSelected(view.IndexOf("m.txt"), view.IndexOf("m.txt"), true);
        view.SetFocusedIndex(view.IndexOf("m.txt"));
        QFile::remove(path("c/a.txt"));
        fx->makeFile(QStringLiteral("c/0.txt"), "0");

        view.Reload();
        QVERIFY(waitForSignals(spies.loaded, 2));
        checkInvariants(view);
        QCOMPARE(selectedNames(view), QStringList{"m.txt"});
        QCOMPARE(focusedName(view), QStringLiteral("m.txt"));
        QCOMPARE(focusMoved.count(), 1);
        QCOMPARE(focusMoved.at(0).at(0).toInt(), view.IndexOf("m.txt"));
        QCOMPARE(restored.count(), 1);

        // Another path forgets what the reload remembered.
        view.SetFocusedIndex(view.IndexOf("m.txt"));
        // Loading C:\Sub right after Reload drops what Reload remembered, so nothing is selected
        // there.
        view.Reload();
        view.Load(QStringLiteral("C:\\Sub"));
        QVERIFY(waitForSignals(spies.loaded, 3));
        QCOMPARE(view.SelCount(), 0);
    }

    // ChangeInterval after the first report; from the fourth report of a burst on at least
    // two seconds; but never more than the longest delay after the first report.
    void changeTimerFollowsTheBurstRule() {
        // The first report gives a detection well under two seconds with the 50 ms interval. The
        // next four reports reach the fourth-report rule, so the wait is about two seconds; 1900
        // leaves slack for timers. With reports every 20 ms and MaxChangeDelay 400, the list still
        // updates before a two-second wait would end.
        TDirView view;
        Spies spies(view);
        load(view, spies, QStringLiteral("C:\\"));
        view.SetChangeInterval(50);

        QElapsedTimer clock;
        clock.start();
        view.DirectoryChanged();
        QVERIFY(waitForSignals(spies.detected, 1));
        QVERIFY(clock.elapsed() < 2000);

        for (int i = 0; i < 4; ++i)
            view.DirectoryChanged();
        clock.start();
        QVERIFY(waitForSignals(spies.detected, 2));
        QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));

        // A folder that keeps changing still updates.
        view.SetMaxChangeDelay(400);
        QTimer reports;
        connect(&reports, &QTimer::timeout, &view, &TDirView::DirectoryChanged);
        reports.start(20);
        clock.start();
        QVERIFY(waitForSignals(spies.detected, 3));
        QVERIFY2(clock.elapsed() < 1900, qPrintable(QString::number(clock.elapsed())));
    }

    // While a name is edited a change report waits: nothing is detected in 300 ms and new.txt
    // stays out; ending the edit lets detection and a second update through.
    void changeWhileANameIsEditedWaitsForTheEdit() {
        TDirView view;
        Spies spies(view);
        load(view, spies, QStringLiteral("C:\\"));
        view.SetChangeInterval(30);
        view.SetNameEditing(true);
        fx->makeFile(QStringLiteral("c/new.txt"));
        view.DirectoryChanged();
        QVERIFY(!spies.detected.wait(300));
        QCOMPARE(view.IndexOf("new.txt"), -1);
        view.SetNameEditing(false);
        QVERIFY(waitForSignals(spies.detected));
        QVERIFY(waitForSignals(spies.updated, 2));
        QVERIFY(view.IndexOf("new.txt") >= 0);
    }

    // The whole way: the monitor sees a new file, the timer settles, the list updates.
    void monitoredListShowsANewFile() {
        TDirView view;
        Spies spies(view);
        // The watch is a child of the view and goes with it.
        auto* watch = new TDirMonitorWatch(&view);
        QSignalSpy started(&watch->Monitor(), &TDiscMonitor::OnStarted);
        view.SetChangeInterval(50);
        view.SetWatchForChanges(true);
        load(view, spies, QStringLiteral("C:\\Sub"));
        QVERIFY(watch->Monitor().Active());
        // Waiting for OnStarted first means the new file is made while the monitor runs.
        QVERIFY(waitForSignals(started));
        fx->makeFile(QStringLiteral("c/Sub/neu.txt"), "neu");
        QVERIFY(waitForSignals(spies.detected));
        QVERIFY(waitForSignals(spies.updated, 2));
        QVERIFY(view.IndexOf(QStringLiteral("neu.txt")) >= 0);
        // Still one load: the file came in by update.
        QCOMPARE(spies.loaded.count(), 1);
    }

    // Each load stops the watch first, then watches the new path, but only on drives being
    // checked.
    void watchRunsBetweenLoadsOnWatchedDrivesOnly() {
        TFakeWatch watch;
        TDirView view;
        Spies spies(view);
        view.SetDirWatch(&watch);
        view.SetWatchForChanges(true);
        watch.Calls.clear();
        load(view, spies, QStringLiteral("C:\\Sub"));
        QCOMPARE(watch.Calls, (QStringList{"stop", "watch C:\\Sub"}));

        watch.Calls.clear();
        // Setting just "c" is stored with a backslash; C:'s root then gets only the stop.
        view.SetNoCheckDrives(QStringLiteral("c"));
        QVERIFY(view.NoCheckDrives().contains(u'\\'));
        load(view, spies, QStringLiteral("C:\\"));
        QCOMPARE(watch.Calls, QStringList{"stop"});

        QSignalSpy invalid(&view, &TDirView::OnChangeInvalid);
        // A failed watch is passed on as one OnChangeInvalid.
        view.WatchFailed();
        QCOMPARE(invalid.count(), 1);
        // The fake is detached before the test ends.
        view.SetDirWatch(nullptr);
    }

    // Items of the drive's trash under the names and places they had, hostile ones included.
    void recycleBinListsOriginalNamesAndPlaces() {
        // Hostile items: a '?' in name and place, an emoji name, a byte that is not UTF-8, a byte
        // order mark before the original name with a trash file named bom.txt.2 holding 8 bytes,
        // and a date that does not parse.
        trashItem("a?b", "Docs/a?b", "2024-03-01T10:20:30");
        trashItem("\xF0\x9F\x98\x80.txt", "\xF0\x9F\x98\x80.txt", "2024-03-02T00:00:00");
        trashItem("bad\xFF.bin", "Docs/bad\xFF.bin", "2024-03-03T00:00:00");
        trashItem("bom.txt.2",
                  "\xEF\xBB\xBF"
                  "bom.txt",
                  "2024-03-04T00:00:00", "12345678");
        trashItem("nodate", "Docs/nodate", "garbage");
        // A description without its item, and an item without a readable description.
        const QByteArray trash =
            fx->hostPath(QStringLiteral("c/.Trash-")) + QByteArray::number(qulonglong(getuid()));
        // ghost has a description but no item and noinfo an item without description; neither is
        // listed, which leaves six items.
        QFile orphan(QFile::decodeName(trash + "/info/ghost.trashinfo"));
        QVERIFY(orphan.open(QIODevice::WriteOnly));
        orphan.write("[Trash Info]\nPath=ghost\nDeletionDate=2024-01-01T00:00:00\n");
        orphan.close();
        QFile noInfo(QFile::decodeName(trash + "/files/noinfo"));
        QVERIFY(noInfo.open(QIODevice::WriteOnly));
        noInfo.close();
        QFile big(QFile::decodeName(trash + "/files/big.iso"));
        // resize makes a 3 GiB file without writing it.
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(k3GB));
        big.close();
        QFile bigInfo(QFile::decodeName(trash + "/info/big.iso.trashinfo"));
        QVERIFY(bigInfo.open(QIODevice::WriteOnly));
        // Path= here is an absolute host path instead of one relative to the drive; it maps back
        // to C:\Images.
        bigInfo.write("[Trash Info]\nPath=" + fx->hostPath("c/Images/big.iso") +
                      "\nDeletionDate=2024-03-05T08:00:00\n");
        bigInfo.close();

        TDirView view;
        Spies spies(view);
        load(view, spies, QStringLiteral("C:\\RECYCLED"));
        QVERIFY(view.IsRecycleBinView());
        QVERIFY(view.PathValid());
        // The first item is the parent entry; the map is keyed by DisplayName.
        QVERIFY(view.Item(0).IsParentEntry);
        QMap<QString, const TFileRec*> shown;
        for (int i = 0; i < view.Count(); ++i) {
            if (!view.Item(i).IsParentEntry)
                shown.insert(view.Item(i).DisplayName, &view.Item(i));
        }
        // Shown as its characters; the original name keeps the mapped form.
        const QString question = QStringLiteral("a?b");
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80.txt");
        const QString bad = QStringLiteral("bad") + QChar(0xDCFF) + QStringLiteral(".bin");
        const QString bom = QChar(0xFEFF) + QStringLiteral("bom.txt");
        QVERIFY2(shown.size() == 6, qPrintable(QStringList(shown.keys()).join(u'|')));
        for (const QString& name : {question, emoji, bad, bom, QStringLiteral("big.iso")})
            QVERIFY2(shown.contains(name), qPrintable(name));
        // Docs/a?b comes back as folder C:\Docs and name a, U+F03F, b; a place without a folder
        // part gives C:\.
        QCOMPARE(shown[question]->Shell->OriginalFolder, QStringLiteral("C:\\Docs"));
        QCOMPARE(shown[question]->Shell->OriginalName, QStringLiteral("a") + QChar(0xF03F) + u'b');
        QCOMPARE(shown[bad]->Shell->OriginalFolder, QStringLiteral("C:\\Docs"));
        QCOMPARE(shown[emoji]->Shell->OriginalFolder, QStringLiteral("C:\\"));
        QCOMPARE(shown[QStringLiteral("big.iso")]->Shell->OriginalFolder,
                 QStringLiteral("C:\\Images"));
        QCOMPARE(shown[QStringLiteral("big.iso")]->Size, k3GB);
        QCOMPARE(shown[bom]->Size, qint64(8));
        // Name is the item's path inside the trash, while DisplayName is the original name.
        QCOMPARE(shown[bom]->Name, QStringLiteral("C:\\.Trash-%1\\files\\bom.txt.2").arg(getuid()));
        // The deletion date is read as local time, matching a QDateTime built from date and time
        // alone, and also serves as the item's write time.
        QCOMPARE(shown[bom]->Shell->DeletedAt,
                 fileTimeFromDateTime(QDateTime(QDate(2024, 3, 4), QTime(0, 0))));
        QCOMPARE(shown[bom]->LastWriteTime, shown[bom]->Shell->DeletedAt);
        // An unreadable date gives file time 0.
        QCOMPARE(shown[QStringLiteral("nodate")]->Shell->DeletedAt, FileTime(0));
        // The total includes the 3 GiB item, so it needs its 64 bits.
        QVERIFY(view.TotalSize() >= quint64(k3GB));
        // Column 0 shows the original name, not the trash file's name.
        QCOMPARE(view.CellText(view.IndexOf(shown[bom]->Name), 0), bom);

        // The mask is tested on the name before deletion.
        view.SetMask(QStringLiteral("*.txt"));
        // The mask reloads the list and matches original names: bom.txt matches *.txt though its
        // trash file is bom.txt.2, and only the emoji name and bom.txt follow the parent entry.
        QVERIFY(waitForSignals(spies.loaded, 2));
        checkInvariants(view);
        QStringList names;
        for (int i = 1; i < view.Count(); ++i)
            names << view.Item(i).DisplayName;
        names.sort();
        QStringList expected{emoji, bom};
        expected.sort();
        QCOMPARE(names, expected);
    }

    // A drive whose root has a trash shows it as the hidden system folder RECYCLED; an
    // update keeps it, and it goes with the trash.
    void driveRootShowsItsRecycleBin() {
        // Without a trash the root has no RECYCLED; with one it does, hidden and counted with Sub
        // as two folders.
        TDirView view;
        Spies spies(view);
        load(view, spies, QStringLiteral("C:\\"));
        QCOMPARE(view.IndexOf(QStringLiteral("RECYCLED")), -1);

        trashItem("old.txt", "old.txt", "2024-03-01T10:20:30");
        load(view, spies, QStringLiteral("C:\\"));
        const int bin = view.IndexOf(QStringLiteral("RECYCLED"));
        QVERIFY(bin >= 0);
        QVERIFY(view.Item(bin).IsRecycleBin);
        QVERIFY(view.Item(bin).Attributes & FileAttributeHidden);
        QCOMPARE(view.DirCount(), 2);

        fx->makeFile(QStringLiteral("c/new.txt"));
        update(view, spies);
        // An update keeps RECYCLED while the trash exists.
        QVERIFY(view.IndexOf(QStringLiteral("RECYCLED")) >= 0);
        QVERIFY(view.IndexOf(QStringLiteral("new.txt")) >= 0);

        const QByteArray trash =
            fx->hostPath(QStringLiteral("c/.Trash-")) + QByteArray::number(qulonglong(getuid()));
        // Raw-name removal comes first, as in cleanup; once the trash is gone the next update
        // drops RECYCLED.
        removeFilesIn(trash + "/files");
        removeFilesIn(trash + "/info");
        QVERIFY(QDir(QFile::decodeName(trash)).removeRecursively());
        fx->makeFile(QStringLiteral("c/newer.txt"));
        update(view, spies);
        QCOMPARE(view.IndexOf(QStringLiteral("RECYCLED")), -1);
    }

    // The bin view follows its trash: an item deleted elsewhere appears, a restored one goes.
    void recycleBinFollowsItsTrash() {
        // Count is the parent entry plus the items: 2 with first, 3 once second arrives, and 2
        // again when first's description and item are unlinked, leaving second at index 1.
        trashItem("first", "Docs/first", "2024-03-01T10:20:30");
        TDirView view;
        Spies spies(view);
        auto* watch = new TDirMonitorWatch(&view);
        view.SetChangeInterval(50);
        view.SetWatchForChanges(true);
        load(view, spies, QStringLiteral("C:\\RECYCLED"));
        QVERIFY(view.IsRecycleBinView());
        QCOMPARE(view.Count(), 2);
        QTRY_VERIFY(watch->Monitor().ReportsSent() > 0); // armed
        trashItem("second", "Docs/second", "2024-03-02T10:20:30");
        QTRY_COMPARE(view.Count(), 3);
        const QByteArray trash =
            fx->hostPath(QStringLiteral("c/.Trash-")) + QByteArray::number(qulonglong(getuid()));
        QCOMPARE(::unlink(trash + "/info/first.trashinfo"), 0);
        QCOMPARE(::unlink(trash + "/files/first"), 0);
        QTRY_COMPARE(view.Count(), 2);
        QCOMPARE(view.Item(1).DisplayName, QStringLiteral("second"));
    }

    // With no trash folder the bin lists only the parent entry.
    void recycleBinWithoutTrashListsOnlyTheParent() {
        TDirView view;
        Spies spies(view);
        load(view, spies, QStringLiteral("C:\\RECYCLED"));
        QCOMPARE(itemNames(view), QStringList{".."});
    }

    // The network neighbourhood loads at once: OnLoaded has fired when LoadVirtualNode returns.
    // The list has no valid path and allows no renaming.
    void virtualFolderListsNetworkPathsOnly() {
        TDirView view;
        Spies spies(view);
        view.LoadVirtualNode(std::make_shared<TNetworkNeighbourhood>("Netzwerkumgebung"));
        QCOMPARE(spies.loaded.count(), 1);
        QVERIFY(view.IsVirtualFolderList());
        QVERIFY(!view.PathValid());
        QVERIFY(!view.RenamingAllowed());
        QCOMPARE(view.Path(), QStringLiteral("Netzwerkumgebung"));
        QCOMPARE(itemNames(view), QStringList{"\\\\SRV\\SHARE"});
        QCOMPARE(view.Item(0).Shell->ParsingName, QStringLiteral("\\\\SRV\\SHARE"));
        QVERIFY(view.Item(0).IsDirectory);
        // A virtual folder's items show their names and nothing else.
        QCOMPARE(view.CellText(0, 0), QStringLiteral("\\\\SRV\\SHARE"));
        for (int column = 1; column < TDirView::kColumnCount; ++column)
            QCOMPARE(view.CellText(0, column), QString());

        // Drive paths and shell objects without a place in the file system stay out.
        auto node = std::make_shared<TFixedNode>(QList<TShellChild>{
            child("C:\\Shared", "Shared", true), child("\\\\HOST\\DATA", "", true),
            child("\\\\HOST", "HOST", false), child("::{GUID}", "Drucker", false)});
        // Of the four children, only those whose parsing names start with two backslashes stay;
        // C:\Shared and ::{GUID} go. \\HOST\DATA has no in-folder name, so it is listed as DATA.
        view.LoadVirtualNode(node);
        QCOMPARE(sortedNames(view), (QStringList{"DATA", "HOST"}));
        // An update lists the node again and gives the same two names.
        update(view, spies); // lists the node again
        QCOMPARE(sortedNames(view), (QStringList{"DATA", "HOST"}));
        // A null node throws EInternalError.
        QVERIFY_THROWS_EXCEPTION(EInternalError, view.LoadVirtualNode(nullptr));
    }
};

// Runs the tests without a GUI.
QTEST_GUILESS_MAIN(TestDirUpdate)
#include "tst_dirupdate.moc"
