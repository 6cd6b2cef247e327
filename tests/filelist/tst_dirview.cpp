/*
 * Tests TDirView, a directory list that loads asynchronously from a drive fixture in which the
 * fixture's "c" folder is seen as C:\. The test environment is made once per run. Before each
 * test, init builds a fresh fixture with a standard root, and cleanup drops it. Each test attaches
 * Spies right after making a view, so signal counts include everything the view emits. It then
 * loads through load(), which waits for one more OnLoaded and runs checkInvariants. Finally it
 * checks items, totals, cell texts and signal counts. Data-driven tests pass a Tweak lambda or
 * sort settings through QTest rows.
 */
#include "DirViewChecks.h"
#include "filelist/TDirView.h"
#include "filelist/TEntryRecords.h"
#include "platform/FileAttributes.h"
#include "platform/NameMapping.h"
#include "platform/Win32Error.h"
#include "support/DriveFixture.h"
#include "support/TestEnvironment.h"

#include <QMimeDatabase>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace platform;

namespace {

// 3 * 1024^3 bytes, larger than 2147483647, so big.bin exceeds any signed 32-bit size; the
// size-filter row relies on this.
constexpr qint64 k3GB = 3221225472;

// Signals of one list, recorded from construction on.
struct Spies {
    // Every spy is bound before the view gets any request, so counts checked later are cumulative
    // from construction, e.g. a second load is awaited as loaded reaching 2.
    explicit Spies(TDirView& view)
        : started(&view, &TDirView::OnStartLoading), loaded(&view, &TDirView::OnLoaded),
          updated(&view, &TDirView::OnDirUpdated), errors(&view, &TDirView::OnError),
          selection(&view, &TDirView::OnSelectItemNew) {}
    QSignalSpy started;
    QSignalSpy loaded;
    QSignalSpy updated;
    QSignalSpy errors;
    QSignalSpy selection;
};

// Takes the list by value and sorts the copy, so comparisons ignore the view's display order where
// only membership matters.
QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

} // namespace

using Tweak = std::function<void(TDirView&)>;
// Lets QTest data columns hold std::function values; without it addColumn<Tweak> does not compile.
Q_DECLARE_METATYPE(Tweak)

class TestDirView : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Rebuilt in init for every test function and data row, so files one test creates never appear
    // in another.
    std::unique_ptr<DriveFixture> fx;

    // C:\ holds a.txt (100 bytes), b.doc (5), big.bin (3 GB, sparse), .hidden (1) and Sub.
    void makeRoot() {
        fx->makeFile(QStringLiteral("c/a.txt"), QByteArray(100, 'a'));
        fx->makeFile(QStringLiteral("c/b.doc"), "12345");
        fx->makeFile(QStringLiteral("c/.hidden"), "h");
        QFile big(fx->path(QStringLiteral("c/big.bin")));
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(k3GB));
        QVERIFY(QDir().mkpath(fx->path(QStringLiteral("c/Sub"))));
    }

    // Waits relative to the current count rather than for a fixed number, so the helper also works
    // for a second load on the same view.
    void load(TDirView& view, Spies& spies, const QString& path) {
        const int before = int(spies.loaded.count());
        view.Load(path);
        QVERIFY(waitForSignals(spies.loaded, before + 1));
        checkInvariants(view);
    }

private slots:
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }
    void init() {
        fx = std::make_unique<DriveFixture>();
        makeRoot();
    }
    void cleanup() { fx.reset(); }

    void loadsADriveRootWithParentAndTotals() {
        TDirView view;
        Spies spies(view);
        load(view, spies, QStringLiteral("C:\\"));
        QCOMPARE(view.Path(), QStringLiteral("C:\\"));
        QVERIFY(view.PathValid());
        QCOMPARE(sorted(itemNames(view)),
                 sorted({"..", "Sub", "a.txt", "b.doc", "big.bin", ".hidden"}));
        // The parent entry is present and at index 0 even at a drive root, and it carries the
        // directory attribute and a nonzero write time.
        QVERIFY(view.Item(0).IsParentEntry);
        QVERIFY(view.Item(0).Attributes & FileAttributeDirectory);
        QVERIFY(view.Item(0).LastWriteTime != 0);
        QCOMPARE(view.CellText(0, scType), QStringLiteral("Übergeordneter Dateiordner"));
        // Only files count: 100 + 5 + 1 + 3221225472 = 3221225578. Sub and ".." add nothing.
        QCOMPARE(view.TotalSize(), quint64(100 + 5 + 1) + quint64(k3GB));
        // Four files (a.txt, b.doc, big.bin, .hidden) and one directory (Sub); ".." is in neither
        // count.
        QCOMPARE(view.FileCount(), 4);
        QCOMPARE(view.DirCount(), 1);
        QCOMPARE(spies.started.count(), 1);
        QCOMPARE(spies.updated.count(), 1);
        QCOMPARE(spies.errors.count(), 0);

        // The trailing backslash is dropped for a subdirectory, giving "C:\Sub", while the root
        // keeps "C:\". The old path becomes PreviousPath.
        view.SetPath(QStringLiteral("C:\\Sub\\"));
        // Second OnLoaded since construction; the first came from the root load.
        QVERIFY(waitForSignals(spies.loaded, 2));
        checkInvariants(view);
        QCOMPARE(view.Path(), QStringLiteral("C:\\Sub"));
        QCOMPARE(view.PreviousPath(), QStringLiteral("C:\\"));
        QCOMPARE(itemNames(view), QStringList{".."});
        QCOMPARE(view.TotalSize(), quint64(0));
    }

    void filtersApplyToFilesOnly_data() {
        QTest::addColumn<Tweak>("tweak");
        QTest::addColumn<QStringList>("expected");

        // Rows give the settings to apply before the first load and the names expected after it.
        QTest::newRow("no filter")
            << Tweak([](TDirView&) {})
            << QStringList{"..", "Sub", "a.txt", "b.doc", "big.bin", ".hidden"};
        // The mask only drops files, so Sub and ".." stay although neither matches *.txt.
        QTest::newRow("mask keeps directories")
            << Tweak([](TDirView& v) { v.SetMask(QStringLiteral("*.txt")); })
            << QStringList{"..", "Sub", "a.txt"};
        // Hiding directories removes Sub, but ".." is still listed.
        QTest::newRow("directories hidden") << Tweak([](TDirView& v) {
            v.SetMask(QStringLiteral("*.doc"));
            v.SetShowDirectories(false);
        }) << QStringList{"..", "b.doc"};
        // SelHidden = SelNo drops .hidden, so a leading-dot name is treated as hidden here.
        QTest::newRow("hidden excluded") << Tweak([](TDirView& v) {
            TFilterCriteria c;
            c.SelHidden = SelNo;
            v.SetCriteria(c);
        }) << QStringList{"..", "Sub", "a.txt", "b.doc", "big.bin"};
        // With a lower bound of 1000, a.txt (100), b.doc (5) and .hidden (1) go. big.bin stays
        // because even its capped size 2147483647 is at least 1000. Sub and ".." are untouched.
        QTest::newRow("3 GB file counts as 2147483647") << Tweak([](TDirView& v) {
            TFilterCriteria c;
            c.SelFileSizeFrom = 1000;
            v.SetCriteria(c);
        }) << QStringList{"..", "Sub", "big.bin"};
    }
    void filtersApplyToFilesOnly() {
        QFETCH(Tweak, tweak);
        QFETCH(QStringList, expected);
        TDirView view;
        Spies spies(view);
        // Applied before Load so the first load already uses the settings.
        tweak(view);
        load(view, spies, QStringLiteral("C:\\"));
        QCOMPARE(sorted(itemNames(view)), sorted(expected));
    }

    void unreadablePathsReportErrors_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("expected");

        // A path that cannot be read still yields ".." and ERROR_FILE_NOT_FOUND; naming a file
        // instead of a directory gives ERROR_PATH_NOT_FOUND.
        QTest::newRow("missing directory")
            << "C:\\NoSuch" << int(ERROR_FILE_NOT_FOUND) << QStringList{".."};
        QTest::newRow("a file, not a directory")
            << "C:\\a.txt" << int(ERROR_PATH_NOT_FOUND) << QStringList{".."};
        QTest::newRow("drive without medium")
            << "E:\\" << int(ERROR_NOT_READY) << QStringList{".."};
        QTest::newRow("unknown drive")
            << "Q:\\Dir" << int(ERROR_PATH_NOT_FOUND) << QStringList{".."};
        // -1 marks rows with no error expected; an empty path yields no items at all, not even
        // "..".
        QTest::newRow("empty path: nothing to report") << "" << -1 << QStringList{};
    }
    void unreadablePathsReportErrors() {
        QFETCH(QString, path);
        QFETCH(int, code);
        QFETCH(QStringList, expected);
        TDirView view;
        Spies spies(view);
        // Even a failed load ends with exactly one OnLoaded, so load() does not time out here.
        load(view, spies, path);
        QVERIFY(!view.PathValid());
        QCOMPARE(itemNames(view), expected);
        // OnDirUpdated is never emitted when the path cannot be read.
        QCOMPARE(spies.updated.count(), 0);
        QCOMPARE(spies.loaded.count(), 1);
        if (code < 0) {
            QCOMPARE(spies.errors.count(), 0);
            return;
        }
        QCOMPARE(spies.errors.count(), 1);
        // The error signal's first argument is the path as the view stores it, the second is the
        // numeric code.
        QCOMPARE(spies.errors.at(0).at(0).toString(), view.Path());
        QCOMPARE(spies.errors.at(0).at(1).toUInt(), quint32(code));
    }

    // Requests during a load stop it; one reload of the last path follows, and nothing of
    // the stopped loads arrives later.
    void laterRequestWins() {
        // 3000 files keep the first load busy long enough that the following requests arrive while
        // Loading() is true.
        for (int i = 0; i < 3000; ++i)
            fx->makeFile(QStringLiteral("c/Big/f%1.txt").arg(i));
        fx->makeFile(QStringLiteral("c/Small/s.txt"));
        fx->makeFile(QStringLiteral("c/Other/o.txt"));
        TDirView view;
        Spies spies(view);
        view.Load(QStringLiteral("C:\\Big"));
        QVERIFY(view.Loading());
        view.Load(QStringLiteral("C:\\Small"));
        view.Load(QStringLiteral("C:\\Other"));
        QVERIFY(waitForSignals(spies.loaded));
        checkInvariants(view);
        QCOMPARE(view.Path(), QStringLiteral("C:\\Other"));
        QCOMPARE(itemNames(view), (QStringList{"..", "o.txt"}));
        // One start for Big and one for the final reload of Other; the request for Small never
        // starts a load of its own.
        QCOMPARE(spies.started.count(), 2);
        QCOMPARE(spies.updated.count(), 1);
        // No further OnLoaded within 300 ms, so results of the stopped loads are discarded rather
        // than delivered late.
        QVERIFY(!spies.loaded.wait(300));
        QCOMPARE(itemNames(view), (QStringList{"..", "o.txt"}));
    }

    void suspendedRequestsRunOnceOnResume() {
        fx->makeFile(QStringLiteral("c/Other/o.txt"));
        TDirView view;
        Spies spies(view);
        // A suspend and resume with nothing requested starts no load.
        view.SuspendUpdates();
        view.ResumeUpdates();
        QCOMPARE(spies.started.count(), 0);

        view.SuspendUpdates();
        // While suspended, path changes are only recorded: nothing starts and the list stays
        // empty, with UpdatePending true.
        view.SetPath(QStringLiteral("C:\\"));
        view.SetPath(QStringLiteral("C:\\Other"));
        QVERIFY(view.UpdatePending());
        QCOMPARE(spies.started.count(), 0);
        QCOMPARE(view.Count(), 0);
        // Resuming runs a single load for the last requested path, so started goes from 0 to 1.
        view.ResumeUpdates();
        QVERIFY(waitForSignals(spies.loaded));
        checkInvariants(view);
        QCOMPARE(spies.started.count(), 1);
        QCOMPARE(itemNames(view), (QStringList{"..", "o.txt"}));
        QVERIFY(!view.UpdatePending());

        // With a valid path, resuming brings the list up to date with the disk.
        view.SuspendUpdates();
        fx->makeFile(QStringLiteral("c/Other/p.txt"));
        // Update while suspended is deferred as well; started is still 1 right after.
        view.Update();
        QCOMPARE(spies.started.count(), 1);
        const int updated = int(spies.updated.count());
        view.ResumeUpdates();
        // The resume is awaited on OnDirUpdated, and started stays 1, so the pending update
        // refreshes the list in place.
        QVERIFY(waitForSignals(spies.updated, updated + 1));
        checkInvariants(view);
        QCOMPARE(itemNames(view), (QStringList{"..", "o.txt", "p.txt"}));
        QCOMPARE(spies.started.count(), 1); // brought up to date without a new load
    }

    void selectionKeepsTheSelectedSize() {
        TDirView view;
        Spies spies(view);
        load(view, spies, QStringLiteral("C:\\"));
        // The range includes index 0, yet SelCount is Count() - 1, so the parent entry is never
        // selected. The whole range change emits OnSelectItemNew once.
        view.SetSelected(0, view.Count() - 1, true);
        checkInvariants(view);
        QCOMPARE(view.SelCount(), view.Count() - 1);
        QCOMPARE(view.SelectedSize(), view.TotalSize());
        QCOMPARE(spies.selection.count(), 1);

        const int big = view.IndexOf(QStringLiteral("big.bin"));
        // Deselecting big.bin leaves 100 + 5 + 1 = 106 bytes selected.
        view.SetSelected(big, big, false);
        QCOMPARE(view.SelectedSize(), quint64(106));
        // Deselecting an already unselected item changes nothing and emits no signal, so the count
        // stays 2.
        view.SetSelected(big, big, false);
        QCOMPARE(spies.selection.count(), 2);

        // Selection travels with the items when they are sorted.
        view.SetSort(scSize, false);
        checkInvariants(view);
        QVERIFY(!view.Item(view.IndexOf(QStringLiteral("big.bin"))).Selected);
        QVERIFY(view.Item(view.IndexOf(QStringLiteral("a.txt"))).Selected);

        // A scanned directory size counts once known, in the total and the selection.
        view.SetItemSize(view.IndexOf(QStringLiteral("Sub")), 4096);
        checkInvariants(view);
        QCOMPARE(view.SelectedSize(), quint64(106 + 4096));

        // A reload selects the same names again; the scanned size is read anew.
        view.Reload();
        QVERIFY(waitForSignals(spies.loaded, 2));
        checkInvariants(view);
        QCOMPARE(view.SelCount(), view.Count() - 2);
        QCOMPARE(view.SelectedSize(), quint64(106));
    }

    void sortFollowsColumnAndDirection_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<bool>("dirsOnTop");
        QTest::addColumn<QString>("last");

        // The column is given as a plain number. An empty last means the last item is not checked.
        QTest::newRow("size descending: directories last") << 1 << false << false << "Sub";
        // With directories on top, the smallest file, .hidden at 1 byte, ends a descending size
        // sort.
        QTest::newRow("size descending, directories on top") << 1 << false << true << ".hidden";
        QTest::newRow("type") << 2 << true << false << QString();
        QTest::newRow("date descending") << 3 << false << false << "Sub";
        QTest::newRow("attributes") << 4 << true << false << QString();
    }
    void sortFollowsColumnAndDirection() {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        QFETCH(bool, dirsOnTop);
        QFETCH(QString, last);
        TDirView view;
        Spies spies(view);
        QSignalSpy sortChanged(&view, &TDirView::SortChanged);
        view.SetDirsOnTop(dirsOnTop);
        load(view, spies, QStringLiteral("C:\\"));
        view.SetSort(column, ascending);
        // SortChanged fires once per SetSort call.
        QCOMPARE(sortChanged.count(), 1);
        checkInvariants(view);
        // ".." stays at index 0 whatever the column or direction.
        QVERIFY(view.Item(0).IsParentEntry);
        if (!last.isEmpty())
            QCOMPARE(view.Item(view.Count() - 1).Name, last);
    }

    // Sorting moves whole records: after any sequence of sorts every name still has its own
    // size and selection, and the order is the one the column asks for.
    void sortingMovesWholeRecords() {
        QVERIFY(QDir().mkpath(fx->path(QStringLiteral("c/many"))));
        // 7919 and 211 are both prime, so i in 0..199 gives 200 distinct sizes; e.g. f001 gets
        // 7919 % 211 = 112 bytes and f002 gets 15838 % 211 = 13.
        for (int i = 0; i < 200; ++i) {
            // Sizes in a scrambled order against the names, so each sort is a permutation of
            // long cycles.
            const int size = (i * 7919) % 211;
            // Zero-padded names (f000..f199) make name order match i.
            fx->makeFile(QStringLiteral("c/many/f%1").arg(i, 3, 10, QLatin1Char('0')),
                         QByteArray(size, 'x'));
        }
        TDirView view;
        Spies spies(view);
        load(view, spies, QStringLiteral("C:\\many"));
        // Starts at 1 to skip ".."; items 1, 4, 7, ... are selected.
        for (int i = 1; i < view.Count(); i += 3)
            view.SetSelected(i, i, true);
        // Size and selection per name, taken before any sort, are the reference each later order
        // is checked against.
        QHash<QString, std::pair<qint64, bool>> facts;
        for (int i = 0; i < view.Count(); ++i)
            facts.insert(view.Item(i).Name, {view.Item(i).Size, view.Item(i).Selected});
        for (const auto& [column, ascending] :
             {std::pair{scSize, false}, {scName, true}, {scSize, true}, {scName, false}}) {
            view.SetSort(column, ascending);
            checkInvariants(view);
            for (int i = 0; i < view.Count(); ++i) {
                const TFileRec& rec = view.Item(i);
                QCOMPARE(std::pair(rec.Size, bool(rec.Selected)), facts.value(rec.Name));
                // i > 1 skips ".." at 0 and the comparison of the first file with "..".
                if (i > 1 && column == scSize) {
                    const qint64 before = view.Item(i - 1).Size;
                    QVERIFY(ascending ? before <= rec.Size : before >= rec.Size);
                }
            }
        }
    }

    // The loader orders what its threads read; the list shows the order its own sort gives,
    // for each column it can order by (the type column is the list's own).
    void loadArrivesInTheListsOrder_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("ascending");
        QTest::newRow("name") << int(scName) << true;
        QTest::newRow("size descending") << int(scSize) << false;
        QTest::newRow("type") << int(scType) << true;
        QTest::newRow("attributes") << int(scAttributes) << true;
    }
    void loadArrivesInTheListsOrder() {
        QFETCH(int, column);
        QFETCH(bool, ascending);
        QVERIFY(QDir().mkpath(fx->path(QStringLiteral("c/many/Sub"))));
        for (int i = 0; i < 3000; ++i) {
            // The leading letter cycles with i % 26, so name order differs from creation order.
            // Every third file (i % 3 == 0) is a .doc, and sizes (i * 7919) % 97 vary.
            fx->makeFile(QStringLiteral("c/many/%1 f%2.%3")
                             .arg(QChar(u'a' + i % 26))
                             .arg(i)
                             .arg(i % 3 ? "txt" : "doc"),
                         QByteArray((i * 7919) % 97, 'x'));
        }
        TDirView view;
        Spies spies(view);
        view.SetSort(column, ascending);
        load(view, spies, QStringLiteral("C:\\many"));
        // 3000 files plus Sub plus "..".
        QCOMPARE(view.Count(), 3002);
        QStringList loaded;
        for (int i = 0; i < view.Count(); ++i)
            loaded.append(view.Item(i).Name);
        // Re-sorting with the same settings must leave the order unchanged, which shows the load
        // already delivered it sorted.
        view.Sort();
        QStringList sorted;
        for (int i = 0; i < view.Count(); ++i)
            sorted.append(view.Item(i).Name);
        QCOMPARE(loaded, sorted);
        QVERIFY(view.Item(0).IsParentEntry);
        checkInvariants(view);
    }

    void ownerMayRefuseItems() {
        TDirView view;
        Spies spies(view);
        // The owner rejects an item by clearing *accept in the OnAddFile handler.
        connect(&view, &TDirView::OnAddFile, this, [](const TFileRec& rec, bool* accept) {
            *accept = rec.Name != QLatin1String("big.bin");
        });
        load(view, spies, QStringLiteral("C:\\"));
        QVERIFY(!itemNames(view).contains(QStringLiteral("big.bin")));
        // The refused big.bin is absent from the total, leaving 100 + 5 + 1 = 106.
        QCOMPARE(view.TotalSize(), quint64(106));
    }

    void displayNamesFollowTheSettings() {
        TDirView view;
        Spies spies(view);
        load(view, spies, QStringLiteral("C:\\"));
        // Hiding extensions turns "big.bin" into "big", while ".hidden" and ".." are shown whole.
        view.SetShowExtension(false);
        checkInvariants(view);
        QStringList shown;
        for (int i = 0; i < view.Count(); ++i)
            shown << view.CellText(i, scName);
        QCOMPARE(sorted(shown), sorted({"..", "Sub", "a", "b", "big", ".hidden"}));
        // fndCap shows "a.txt" as "A", still without its extension.
        view.SetFileNameDisplay(fndCap);
        checkInvariants(view);
        QCOMPARE(view.CellText(view.IndexOf(QStringLiteral("a.txt")), scName), QStringLiteral("A"));
        QCOMPARE(view.CellText(view.IndexOf(QStringLiteral("a.txt")), scAttributes),
                 QStringLiteral("A"));
    }

    void maskChangeReloadsAndShowsInTheCaption() {
        TDirView view;
        Spies spies(view);
        view.SetShowMaskInHeader(true);
        load(view, spies, QStringLiteral("C:\\"));
        QCOMPARE(view.ColumnCaption(0), QStringLiteral("Name"));
        // The mask is normalised: outer spaces are trimmed and the comma becomes a semicolon. The
        // caption changes at once, before the reload ends.
        view.SetMask(QStringLiteral(" *.txt, *.doc "));
        QCOMPARE(view.Mask(), QStringLiteral("*.txt;*.doc"));
        QCOMPARE(view.ColumnCaption(0), QStringLiteral("Name (*.txt;*.doc)"));
        // The mask change reloads, awaited as the second OnDirUpdated.
        QVERIFY(waitForSignals(spies.updated, 2));
        checkInvariants(view);
        QCOMPARE(sorted(itemNames(view)), sorted({"..", "Sub", "a.txt", "b.doc"}));
        view.SetMask(QString());
        QCOMPARE(view.ColumnCaption(0), QStringLiteral("Name"));
    }

    // Entries the program made are read beside the run that makes them and then placed in
    // the list at once: in their order, whatever the mask, a replaced file with its new
    // record, an entry gone meanwhile left out, hostile names shown as the disk holds them.
    void recordsReadBesideARunArePlaced() {
        TDirView view;
        Spies spies(view);
        view.SetMask(QStringLiteral("*.doc"));
        load(view, spies, QStringLiteral("C:\\"));
        QCOMPARE(sorted(itemNames(view)), sorted({"..", "Sub", "b.doc"}));
        // The request describes the loaded directory, including its host path, for making records
        // outside the view's own load.
        const std::optional<TLoadRequest> request = view.EntryRequest();
        QVERIFY(request);
        const QByteArray dir = request->HostDir;
        const QList<QByteArray> made = {"a?b",
                                        "caf\xe9.txt",
                                        "\xef\xbb\xbf"
                                        "bom",
                                        "...",
                                        "a.",
                                        "\xf0\x9f\x93\x81",
                                        "line\nbreak",
                                        "b.doc"};
        for (const QByteArray& name : made) {
            // Raw POSIX calls write the names byte for byte, bypassing any name translation; each
            // file gets 9 bytes.
            const int fd =
                ::open((dir + '/' + name).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, "123456789", 9), ssize_t(9));
            ::close(fd);
        }
        TBackgroundRecordMaker maker(*request);
        for (const QByteArray& name : made)
            maker.Add(name, hostNameToWindows(name));
        // No file named "gone" exists, so the maker yields no record for it and the count equals
        // made.size().
        maker.Add("gone", QStringLiteral("gone"));
        std::vector<TFileRec> records = maker.Take();
        QCOMPARE(int(records.size()), made.size());
        // Records come back in the order they were added, each named by its Windows form.
        for (qsizetype i = 0; i < made.size(); ++i)
            QCOMPARE(records[size_t(i)].Name, hostNameToWindows(made.at(i)));
        // More after a take: the maker goes on until it is destroyed.
        maker.Add("a.txt", QStringLiteral("a.txt"));
        std::vector<TFileRec> later = maker.Take();
        QCOMPARE(int(later.size()), 1);
        records.push_back(std::move(later.front()));

        // AddRecords returns the number placed: every made name plus a.txt, which is placed
        // despite the *.doc mask.
        QCOMPARE(view.AddRecords(std::move(records)), made.size() + 1);
        checkInvariants(view);
        // Before adding, the list had "..", Sub and b.doc. b.doc is replaced rather than added,
        // and a.txt is new, so Count is 3 + made.size().
        QCOMPARE(view.Count(), 3 + int(made.size()));
        // The replaced b.doc now shows its new 9-byte record instead of the old 5 bytes.
        QCOMPARE(view.Item(view.IndexOf(QStringLiteral("b.doc"))).Size, 9);
        QCOMPARE(view.Item(view.IndexOf(QStringLiteral("a.txt"))).Size, 100);
        QVERIFY(view.IndexOf(hostNameToWindows("caf\xe9.txt")) >= 0);
        QCOMPARE(view.IndexOf(QStringLiteral("gone")), -1);
    }

    void cellTexts() {
        // Type names come from the name alone: this "picture" holds text.
        fx->makeFile(QStringLiteral("c/T/fake.png"), "just text");
        fx->makeFile(QStringLiteral("c/T/x.abcdefg"), "1");
        fx->makeFile(QStringLiteral("c/T/y.abcdefh"), QByteArray(1536, 'y'));
        fx->makeFile(QStringLiteral("c/T/Makefile"));
        QVERIFY(QDir().mkpath(fx->path(QStringLiteral("c/T/Dir"))));
        TDirView view;
        Spies spies(view);
        view.SetAbbreviatedSize(true);
        view.SetAttrSpace(QStringLiteral("_"));
        load(view, spies, QStringLiteral("C:\\T"));
        const auto cell = [&](const char* name, int column) {
            return view.CellText(view.IndexOf(QString::fromLatin1(name)), column);
        };
        QCOMPARE(cell("fake.png", scType),
                 QMimeDatabase().mimeTypeForName(QStringLiteral("image/png")).comment());
        // A type without a name is told by the list's five-character extension field.
        QCOMPARE(cell("x.abcdefg", scType), QStringLiteral("Datei ABCDE"));
        QCOMPARE(cell("y.abcdefh", scType), QStringLiteral("Datei ABCDE"));
        QCOMPARE(cell("Makefile", scType), QStringLiteral("Datei"));
        // 1536 bytes are shown as "2 KB", so the abbreviated size rounds the 1.5 KB up. An empty
        // file shows "0 KB".
        QCOMPARE(cell("y.abcdefh", scSize), QStringLiteral("2 KB"));
        QCOMPARE(cell("Makefile", scSize), QStringLiteral("0 KB"));
        // A directory without a scanned size has an empty size cell.
        QCOMPARE(cell("Dir", scSize), QString());
        // Unset attribute positions use the "_" set by SetAttrSpace.
        QCOMPARE(cell("fake.png", scAttributes), QStringLiteral("__a___"));
        QVERIFY(!cell("fake.png", scDate).isEmpty());
        // Sorting by extension switches the type column to the bare upper-case extension.
        view.SetSortByExtension(true);
        QCOMPARE(cell("x.abcdefg", scType), QStringLiteral("ABCDE"));
    }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestDirView)
#include "tst_dirview.moc"
