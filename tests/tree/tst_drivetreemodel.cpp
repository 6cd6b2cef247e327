/*
 * Tests TDriveTreeModel, an item model that lists drive roots and reads their folders only when
 * asked, against a DriveFixture whose map ties drive letters to host folders. init builds a fresh
 * fixture, TDriveInfo and model for each test. cleanup first walks every loaded node with
 * checkInvariants, so each test also proves that the tree's rows, parents and indexes agree. Tests
 * that count or hold up directory reads install a TCountingReader through SetDirReader. To imitate
 * a changed disk, tests rewrite the map, reload DriveMap::instance(), then call RefreshDrives,
 * SelectDrive or ValidateDirectory and check the nodes, signals and selection that follow.
 */
#include "platform/FileAttributes.h"
#include "platform/NameMapping.h"
#include "platform/ShortNames.h"
#include "platform/VolumeQuery.h"
#include "platform/Win32Error.h"
#include "support/DriveFixture.h"
#include "support/TestEnvironment.h"
#include "tree/TDriveTreeModel.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <condition_variable>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// A: floppy without a disk, C: the main drive, D: a CD, E: an empty removable drive, M: a
// folder of C: that is a drive of its own, R: a RAM disk, S: a network drive on the share.
const QByteArray kMap = "[A]\nType=removable\n"
                        "[C]\nPath=c\nType=fixed\n"
                        "[D]\nPath=cd\nType=cdrom\nLabel=DATA\nSerial=1234-ABCD\n"
                        "[E]\nType=removable\n"
                        "[M]\nPath=c/mnt\nType=fixed\n"
                        "[R]\nPath=ram\nType=ramdisk\n"
                        "[S]\nPath=share\nType=remote\nRemote=\\\\SRV\\SHARE\n"
                        "[Network]\nPresent=1\n\\\\SRV\\SHARE=share\n";

// The Windows name of a host name, as every listing gives it.
QString win(const char* hostName) {
    // Passes the raw bytes through hostNameToWindows, so expectations use the converted name
    // instead of spelling it out.
    return hostNameToWindows(QByteArray(hostName));
}

// The Windows name of the host name "bad\xff", which is not UTF-8.
QString badName() {
    return win("bad\xff");
}

// Collects the stored DirName, not the display text, of each child already read into the node, in
// row order; a node not yet read gives an empty list.
QStringList childNames(const TTreeNode* node) {
    QStringList names;
    for (const auto& child : node->Children)
        names.append(child->Data.DirName);
    return names;
}

// Counts the enumerations of each directory; can hold up the reads of one path the way a
// share that does not answer would.
class TCountingReader : public TDirReader {
public:
    // Counts the listing and may hold it up before the real read, so a blocked path's count
    // already shows 1 while the read hangs.
    int Enumerate(const QByteArray& hostDir, const FindCallback& callback,
                  const FindOptions& options) override {
        wait(hostDir, true);
        return TDirReader::Enumerate(hostDir, callback, options);
    }
    // Can be held up like a listing but is not counted, so the counts measure Enumerate calls
    // only.
    bool IsDirectory(const QByteArray& hostPath) override {
        wait(hostPath, false);
        return TDirReader::IsDirectory(hostPath);
    }
    // A path that was never listed gives 0, since QHash::value returns a default-constructed int.
    int count(const QByteArray& hostDir) {
        std::lock_guard lock(FMutex);
        return FCounts.value(hostDir);
    }
    int total() {
        std::lock_guard lock(FMutex);
        int sum = 0;
        for (const int n : std::as_const(FCounts))
            sum += n;
        return sum;
    }
    // Only one path is held up at a time; a later call replaces the earlier one.
    void block(const QByteArray& hostDir) {
        std::lock_guard lock(FMutex);
        FBlocked = hostDir;
    }
    // Lets a held-up read go on and waits until no read is held up any more.
    void release() {
        // Clearing the path and notifying lets the waiting reads' predicate succeed. The wait then
        // gives them up to ten seconds to leave wait(), so no read is still parked there when
        // release returns.
        std::unique_lock lock(FMutex);
        FBlocked.clear();
        FChanged.notify_all();
        FChanged.wait_for(lock, std::chrono::seconds(10), [&] { return FWaiting == 0; });
    }

private:
    // count is true only for listings. The counter goes up before the block check and under the
    // same lock, so total() and count() include reads that are still held.
    void wait(const QByteArray& path, bool count) {
        std::unique_lock lock(FMutex);
        if (count)
            ++FCounts[path];
        if (path != FBlocked)
            return;
        // FWaiting and this notify let release() tell when every held read has left. The wait_for
        // below drops the lock while it sleeps, so block, release and other counts can proceed
        // meanwhile.
        ++FWaiting;
        FChanged.notify_all();
        // Held for at most five seconds, so a caller that waits for it fails instead of
        // hanging.
        FChanged.wait_for(lock, std::chrono::seconds(5), [&] { return FBlocked.isEmpty(); });
        // Runs whether the path was released or the five seconds ran out, and wakes release() so
        // it can see FWaiting reach zero.
        --FWaiting;
        FChanged.notify_all();
    }

    // Guards the counts, the blocked path and the waiting count, which the reader threads and the
    // test thread both touch.
    std::mutex FMutex;
    // Signals both a change of the blocked path and a change of FWaiting.
    std::condition_variable FChanged;
    QHash<QByteArray, int> FCounts;
    // Empty means no path is held up; paths are compared as exact bytes.
    QByteArray FBlocked;
    int FWaiting = 0;
};

} // namespace

// FRawDirs holds directories made from raw bytes, deepest first, which cleanup removes with host
// rmdir before the fixture goes.
class TestDriveTreeModel : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<DriveFixture> fx;
    std::unique_ptr<TDriveInfo> info;
    std::unique_ptr<TDriveTreeModel> model;

    // Paths are relative to the fixture's root, so a path that starts with c/ lands in the host
    // folder that C: maps to.
    void mkdirs(std::initializer_list<const char*> paths) {
        for (const char* p : paths)
            QVERIFY(QDir().mkpath(fx->path(QString::fromUtf8(p))));
    }
    // The node of a path that must exist.
    TTreeNode* node(const QString& path) {
        // FindNodeToPath reads the folders along the path as needed, so this also finds folders
        // made after the model was built.
        TTreeNode* found = model->FindNodeToPath(path);
        if (!found)
            qWarning() << "no node for" << path;
        return found;
    }
    // Replaces the model with a new one and builds its roots. The default flags include A: and B:,
    // which get no root without kIncludeFloppies.
    void makeModel(int flags = dsDisplayName | TDriveTreeModel::kIncludeFloppies) {
        model = std::make_unique<TDriveTreeModel>(*info, DriveMap::instance());
        model->RefreshDrives(false, flags);
    }
    // Reads the default display role, so the result follows SetShowVolLabel, SetVolDisplayStyle
    // and the name display.
    QStringList topLevelTexts() const {
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts.append(model->index(row, 0).data().toString());
        return texts;
    }

    std::optional<QByteArray> HostPathOf(const TTreeNode* n) {
        // Stricter than the model's own HostPathOf: the path must also exist on the host as a
        // directory, so a node that maps to a missing path gives nullopt.
        const auto host = model->HostPathOf(n);
        struct stat st {};
        if (!host || ::stat(host->constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return std::nullopt;
        return host;
    }

    // Makes the folders of a host path below the fixture with host mkdir (names that are not
    // UTF-8 cannot pass through Qt), and removes them again in cleanup, since the temporary
    // folder's own removal cannot name them either.
    void makeRawDir(const QByteArray& relative) {
        // Starts from the fixture's root as host bytes. The path never passes through QString, so
        // a part that is not UTF-8 keeps its exact bytes.
        QByteArray path = fx->hostPath(QString());
        for (const QByteArray& part : relative.split('/')) {
            path += '/' + part;
            // Only folders this call created are recorded, each in front, so cleanup removes
            // children before their parents and never removes a folder that already existed.
            if (::mkdir(path.constData(), 0755) == 0)
                FRawDirs.prepend(path);
        }
    }
    QList<QByteArray> FRawDirs;

    // Recurses through loaded nodes only, because rowCount counts children already read, so the
    // walk never triggers a read. At the top level parentNode is null, and the child count is not
    // compared there.
    void checkInvariants(const QModelIndex& parent, const TTreeNode* parentNode) {
        const int rows = model->rowCount(parent);
        if (parentNode)
            QCOMPARE(size_t(rows), parentNode->Children.size());
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            TTreeNode* n = model->NodeOf(index);
            QVERIFY(n);
            if (parentNode)
                QCOMPARE(n, parentNode->Children[size_t(row)].get());
            QCOMPARE(n->Row, row);
            QCOMPARE(n->Parent, parentNode);
            QCOMPARE(model->parent(index), parent);
            // IndexOf must give back the same index that index() produced, so lookups from node to
            // index agree with the model's own rows.
            QCOMPARE(model->IndexOf(n), index);
            if (!n->Children.empty())
                QVERIFY2(model->hasChildren(index), qPrintable(n->Data.DirName));
            checkInvariants(index, n);
        }
        // The model has one column and exactly rows children, so row rows and column 1 both give
        // invalid indexes.
        QVERIFY(!model->index(rows, 0, parent).isValid());
        QVERIFY(!model->index(0, 1, parent).isValid());
    }

private slots:
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }

    void init() {
        fx = std::make_unique<DriveFixture>(kMap);
        // c/mnt is both a folder of C: and the host folder of M:, so C: always lists mnt as a
        // child.
        QVERIFY(QDir().mkpath(fx->path(QStringLiteral("c/mnt"))));
        info = std::make_unique<TDriveInfo>(DriveMap::instance());
        makeModel();
    }
    void cleanup() {
        // The model's own invariants after every test, whatever it did. (Qt's model tester
        // does not fit a lazy tree: it fetches every node, reading whole drives.)
        if (model)
            checkInvariants({}, nullptr);
        // std::exchange empties FRawDirs before removal. Its deepest-first order lets each rmdir
        // find its folder already empty.
        for (const QByteArray& dir : std::exchange(FRawDirs, {}))
            ::rmdir(dir.constData());
        // The model, built on *info, is reset before info, and both are reset before the fixture.
        model.reset();
        info.reset();
        fx.reset();
    }

    // ---- Drive roots ----

    void rootsInLetterOrderWithTheirNames() {
        // A: and B: show up because makeModel's default flags include floppies; D: shows its label
        // DATA in place of a type name.
        QCOMPARE(
            topLevelTexts(),
            QStringList({QStringLiteral("A: 3½-Diskette"), QStringLiteral("C: Lokaler Datenträger"),
                         QStringLiteral("D: DATA"), QStringLiteral("E: Wechseldatenträger"),
                         QStringLiteral("M: Lokaler Datenträger"),
                         QStringLiteral("R: RAM-Datenträger"), QStringLiteral("S: SHARE")}));
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex root = model->index(row, 0);
            // hasChildren is true while rowCount is 0, so a view draws an expand button for a root
            // whose folders are not read yet.
            QVERIFY2(model->hasChildren(root), "a root shows its button before it is read");
            QCOMPARE(model->rowCount(root), 0);
        }
        // PathRole gives the root with its trailing backslash.
        QCOMPARE(model->index(1, 0).data(TDriveTreeModel::PathRole).toString(),
                 QStringLiteral("C:\\"));

        // Without the volume label only the letter and the colon remain.
        model->SetShowVolLabel(false);
        QCOMPARE(topLevelTexts().mid(0, 3),
                 QStringList({QStringLiteral("A:"), QStringLiteral("C:"), QStringLiteral("D:")}));
        model->SetShowVolLabel(true);
        // doDisplayName puts the name first and the letter in parentheses.
        model->SetVolDisplayStyle(doDisplayName);
        QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("Lokaler Datenträger (C:)"));

        // Without kIncludeFloppies the floppies get no root, so C: moves to row 0.
        makeModel(dsDisplayName);
        QCOMPARE(model->index(0, 0).data(TDriveTreeModel::PathRole).toString(),
                 QStringLiteral("C:\\"));
        QVERIFY2(!model->DriveRoot(u'A'), "A: and B: only with their flag");
    }

    void refreshFollowsTheDriveMap() {
        // D: is selected before the new map drops A:, D:, E:, M: and S: and adds F: on the RAM
        // disk's folder. The refresh with rescan removes their rows, and the selection, whose
        // drive is gone, falls back to C:.
        TTreeNode* d = model->DriveRoot(u'D');
        QVERIFY(model->SetDirectory(QStringLiteral("D:\\")));
        fx->writeMap("[C]\nPath=c\nType=fixed\n[F]\nPath=ram\nType=fixed\n"
                     "[R]\nPath=ram\nType=ramdisk\n");
        DriveMap::instance().reload();
        QSignalSpy removed(model.get(), &QAbstractItemModel::rowsAboutToBeRemoved);
        // At least one rowsAboutToBeRemoved must fire for the dropped roots.
        model->RefreshDrives(true, dsDisplayName | TDriveTreeModel::kIncludeFloppies);
        QVERIFY(removed.count() > 0);
        QVERIFY(!model->DriveRoot(u'D') && !model->DriveRoot(u'A'));
        Q_UNUSED(d);
        QStringList paths;
        for (int row = 0; row < model->rowCount(); ++row)
            paths.append(model->index(row, 0).data(TDriveTreeModel::PathRole).toString());
        // F: and R: share the ram folder, and each letter still gets its own root.
        QCOMPARE(paths, QStringList({"C:\\", "F:\\", "R:\\"}));
        QVERIFY(model->Selected());
        QCOMPARE(model->Directory(), QStringLiteral("C:\\"));
    }

    // The second map moves D: to cd2, where only new exists. Only rescanChanged together with a
    // serial other than 1234-ABCD re-reads the root. Without rescan, or with the same serial, the
    // node keeps the children it read from cd.
    void refreshRereadsADriveWithAnotherDisc_data() {
        QTest::addColumn<bool>("rescanChanged");
        QTest::addColumn<QByteArray>("serial");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("another disc") << true << QByteArray("5678-0000") << QStringList({"new"});
        QTest::newRow("without rescanning")
            << false << QByteArray("5678-0000") << QStringList({"old"});
        QTest::newRow("same serial") << true << QByteArray("1234-ABCD") << QStringList({"old"});
    }
    void refreshRereadsADriveWithAnotherDisc() {
        QFETCH(bool, rescanChanged);
        QFETCH(QByteArray, serial);
        QFETCH(QStringList, shown);
        mkdirs({"cd/old", "cd2/new"});
        const int flags = dsSize | dsDisplayName | TDriveTreeModel::kIncludeFloppies;
        model->RefreshDrives(false, flags);
        TTreeNode* d = model->DriveRoot(u'D');
        QVERIFY(model->Expand(d));
        QCOMPARE(childNames(d), QStringList({"old"}));
        fx->writeMap("[C]\nPath=c\nType=fixed\n[D]\nPath=cd2\nType=cdrom\nSerial=" + serial + "\n");
        DriveMap::instance().reload();
        model->RefreshDrives(rescanChanged, flags);
        // The root node survives the refresh in every row; only its children are replaced or kept.
        QCOMPARE(model->DriveRoot(u'D'), d);
        QCOMPARE(childNames(d), shown);
    }

    // ---- Display texts ----

    void nameDisplay_data() {
        // nndCap applies full upper-casing, so ß becomes SS and the name grows by one letter.
        // nndNice puts a capital at the start and after a space or any of , _ - & ( ) $ #, but not
        // after a dot. A leading emoji stays as it is while the letters after it change.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("display");
        QTest::addColumn<QString>("shown");
        QTest::newRow("stored") << "Mein Ordner" << int(nndStored) << "Mein Ordner";
        QTest::newRow("cap") << "Straße" << int(nndCap) << "STRASSE";
        QTest::newRow("no cap") << "ÄRGER Groß" << int(nndNoCap) << "ärger groß";
        QTest::newRow("nice words") << "hELLO wORLD" << int(nndNice) << "Hello World";
        QTest::newRow("nice after each separator")
            << "a,b_c-d&e(f)g$h#i" << int(nndNice) << "A,B_C-D&E(F)G$H#I";
        QTest::newRow("nice not after a dot") << "x.y.z" << int(nndNice) << "X.y.z";
        QTest::newRow("emoji first") << "😀abc" << int(nndCap) << "😀ABC";
    }
    void nameDisplay() {
        QFETCH(QString, name);
        QFETCH(int, display);
        QFETCH(QString, shown);
        // The free function is checked first, then the same text through the model's display role
        // for a real folder.
        QCOMPARE(ApplyNameDisplay(name, TNodeNameDisplay(display)), shown);

        // The folder is made after the model exists. node() still finds it because C: has not been
        // read yet, and the lookup reads it.
        QVERIFY(QDir().mkpath(fx->path(QStringLiteral("c/") + name)));
        model->SetFileNameDisplay(TNodeNameDisplay(display));
        TTreeNode* n = node(QStringLiteral("C:\\") + name);
        QVERIFY(n);
        QCOMPARE(model->IndexOf(n).data().toString(), shown);
        // DirNameRole keeps the stored name whatever display is chosen.
        QCOMPARE(model->IndexOf(n).data(TDriveTreeModel::DirNameRole).toString(), name);
    }

    // Nonzero sizes under a kilobyte show as 1K, and larger values are cut to whole units. 1234567
    // bytes is 1205.6 K, shown as 1.205K with the German thousands dot, and 102400000 bytes is
    // 97.7 M, shown as 97M. 99999 K is the largest value kept in K; from 100000 K on the unit is
    // M, so 5 GiB gives 5120 M.
    void dirSizeTexts_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << qint64(0) << "0K";
        QTest::newRow("one byte") << qint64(1) << "1K";
        QTest::newRow("below a kilobyte") << qint64(1023) << "1K";
        QTest::newRow("a kilobyte") << qint64(1024) << "1K";
        QTest::newRow("separators") << qint64(1234567) << "1.205K";
        QTest::newRow("largest in K") << qint64(99999) * 1024 << "99.999K";
        QTest::newRow("smallest in M") << qint64(100000) * 1024 << "97M";
        QTest::newRow("beyond 32 bits") << qint64(5) * 1024 * 1024 * 1024 << "5.120M";
    }
    void dirSizeTexts() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(DirSizeText(bytes, QLocale(QLocale::German, QLocale::Germany)), text);
    }

    // The size counts only files directly in the folder: one file holds 10 bytes itself and 4096
    // in sub, and shows 1K, while 4106 bytes would show at least 4K.
    void dirSizeShownWithTheName() {
        mkdirs({"c/one file/sub", "c/empty"});
        fx->makeFile(QStringLiteral("c/one file/ten.txt"), QByteArray(10, 'x'));
        fx->makeFile(QStringLiteral("c/one file/sub/big.bin"), QByteArray(4096, 'x'));
        // SetShowDirSize appends " = " and the size to each name, and turning it off restores the
        // plain name.
        model->SetShowDirSize(true);
        QCOMPARE(model->IndexOf(node(QStringLiteral("C:\\one file"))).data().toString(),
                 QStringLiteral("one file = 1K"));
        QCOMPARE(model->IndexOf(node(QStringLiteral("C:\\empty"))).data().toString(),
                 QStringLiteral("empty = 0K"));
        model->SetShowDirSize(false);
        QCOMPARE(model->IndexOf(node(QStringLiteral("C:\\empty"))).data().toString(),
                 QStringLiteral("empty"));
    }

    // ---- Reading and expanding ----

    void lazyReading() {
        // file.txt is a file and gets no node, and mnt comes from init.
        mkdirs({"c/a/b/deep", "c/empty"});
        fx->makeFile(QStringLiteral("c/file.txt"));
        TTreeNode* c = model->DriveRoot(u'C');
        QVERIFY(c->Children.empty());
        QVERIFY(model->Expand(c));
        QCOMPARE(childNames(c), QStringList({"a", "empty", "mnt"}));
        TTreeNode* a = c->Children[0].get();
        TTreeNode* empty = c->Children[1].get();
        // Each child was opened once to decide its button; none was read into nodes.
        QVERIFY(model->hasChildren(model->IndexOf(a)));
        // a was probed and has a subfolder, so it has a button but stays unread. empty was probed,
        // found nothing and counts as read, so it has neither a button nor more to fetch.
        QVERIFY(!a->Data.Scanned && a->Children.empty());
        QVERIFY(!model->hasChildren(model->IndexOf(empty)));
        QVERIFY(empty->Data.Scanned);
        QVERIFY(model->canFetchMore(model->IndexOf(a)));
        QVERIFY(!model->canFetchMore(model->IndexOf(empty)));

        // A directory made after the read is not seen by expanding again: expanding never
        // reads a folder a second time.
        mkdirs({"c/later"});
        model->Collapse(c);
        QVERIFY(model->Expand(c));
        QCOMPARE(childNames(c), QStringList({"a", "empty", "mnt"}));

        // A view expanding through fetchMore takes the same way.
        QSignalSpy expanded(model.get(), &TDriveTreeModel::ExpansionChanged);
        model->fetchMore(model->IndexOf(a));
        QCOMPARE(childNames(a), QStringList({"b"}));
        QVERIFY(a->Data.Expanded);
        QCOMPARE(expanded.count(), 1);
        QCOMPARE(expanded.at(0).at(0).value<QModelIndex>(), model->IndexOf(a));
    }

    void eachFolderIsEnumeratedOnce() {
        mkdirs({"c/a/b/x", "c/a/c", "c/empty"});
        fx->makeFile(QStringLiteral("c/files/f.txt"));
        // Installed before C: is read, so every enumeration from here on is counted.
        auto reader = std::make_shared<TCountingReader>();
        model->SetDirReader(reader);
        const auto host = [&](const char* relative) {
            return fx->hostPath(QString::fromUtf8(relative));
        };
        TTreeNode* c = model->DriveRoot(u'C');
        QVERIFY(model->Expand(c));
        // The drive's root is listed once, and each child is opened once for its button.
        QCOMPARE(reader->count(host("c")), 1);
        for (const char* child : {"c/a", "c/empty", "c/files", "c/mnt"})
            QCOMPARE(reader->count(host(child)), 1);
        // One listing of c plus one probe each for a, empty, files and mnt gives 5.
        QCOMPARE(reader->total(), 5);
        model->Collapse(c);
        QVERIFY(model->Expand(c));
        // Collapsing and expanding again adds no enumeration.
        QCOMPARE(reader->total(), 5);

        // A lookup reads each folder on the way once, and then never again.
        QVERIFY(node(QStringLiteral("C:\\a\\b")));
        QCOMPARE(reader->count(host("c/a")), 2); // its probe, then its listing
        QCOMPARE(reader->count(host("c/a/b")), 1);
        QCOMPARE(reader->count(host("c/a/c")), 1);
        // The lookup of C:\a\b adds a listing of c/a and probes of c/a/b and c/a/c, so the total
        // is 5 + 3 = 8.
        QCOMPARE(reader->total(), 8);
        QVERIFY(node(QStringLiteral("C:\\a\\b")));
        QVERIFY(node(QStringLiteral("C:\\A\\B")));
        QVERIFY(model->Expand(node(QStringLiteral("C:\\a"))));
        // A second lookup, the same path in another case, and expanding the already read a add
        // nothing.
        QCOMPARE(reader->total(), 8);

        // A validation lists each folder that was read once more, and probes only new ones.
        mkdirs({"c/a/new"});
        model->ValidateDirectory(c);
        // c goes from 1 to 2 listings and c/a from 2 to 3. c/a/b, which was only ever probed and
        // never read, stays at 1.
        QCOMPARE(reader->count(host("c")), 2);
        QCOMPARE(reader->count(host("c/a")), 3);
        QCOMPARE(reader->count(host("c/a/new")), 1);
        QCOMPARE(reader->count(host("c/a/b")), 1);
    }

    void fullScanReadsEachFolderOnce() {
        mkdirs({"c/a/b/x", "c/a/c", "c/empty"});
        auto reader = std::make_shared<TCountingReader>();
        model->SetDirReader(reader);
        // With a full drive scan, the listing of a folder also settles its children's buttons, so
        // no separate probes are made.
        model->SetFullDriveScan(true);
        QVERIFY(model->Expand(model->DriveRoot(u'C')));
        // c/mnt is missing from this list and from the total of 6: it is M:'s folder, and the full
        // scan does not enter it.
        for (const char* dir : {"c", "c/a", "c/a/b", "c/a/b/x", "c/a/c", "c/empty"})
            QCOMPARE(reader->count(fx->hostPath(QString::fromUtf8(dir))), 1);
        QCOMPARE(reader->total(), 6);
    }

    void aDeadShareNeverHoldsTheCallerLong() {
        mkdirs({"share/Docs"});
        auto reader = std::make_shared<TCountingReader>();
        model->SetDirReader(reader);
        // The share root's host path is blocked, so the root's own listing hangs.
        const QByteArray share = fx->hostPath(QStringLiteral("share"));
        reader->block(share);
        auto release = qScopeGuard([&] { reader->release(); });
        // Both guards run even when a check returns early, so the timeout goes back and any held
        // read is let go before cleanup tears down the fixture.
        const int timeout = remoteQueryTimeoutMs();
        setRemoteQueryTimeoutMs(100);
        auto restore = qScopeGuard([&] { setRemoteQueryTimeoutMs(timeout); });

        QSignalSpy errors(model.get(), &TDriveTreeModel::Error);
        TTreeNode* s = model->DriveRoot(u'S');
        QElapsedTimer clock;
        clock.start();
        // With the timeout at 100 ms, Expand gives up long before the reader's five-second hold
        // ends, and it reports one Error with the root's path.
        QVERIFY(!model->Expand(s));
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("S:\\"));
        QVERIFY2(model->hasChildren(model->IndexOf(s)) && !s->Data.Scanned,
                 "the root is asked again next time");
        // While the first read still hangs, asking again starts no second one.
        clock.restart();
        // The 2 s bound and the count of 1 show together that the second call neither waits nor
        // queues another read.
        QVERIFY(!model->Expand(s));
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(reader->count(share), 1);

        // Once released, the pending read finishes in the background, and QTRY_VERIFY retries
        // Expand until it succeeds.
        reader->release();
        QTRY_VERIFY(model->Expand(s));
        QCOMPARE(childNames(s), QStringList({"Docs"}));

        // Selecting a folder of the share while it hangs: the caller gets its answer in time.
        TTreeNode* docs = s->Children[0].get();
        // Now only Docs is held. Its parent was read, so the block hits Docs' own read.
        reader->block(fx->hostPath(QStringLiteral("share/Docs")));
        QSignalSpy changed(model.get(), &TDriveTreeModel::DirectoryChanged);
        clock.restart();
        model->Select(docs);
        QVERIFY(clock.elapsed() < 2000);
        // DirectoryChanged fires once within the time bound, although Docs' read is still held.
        QCOMPARE(changed.count(), 1);
    }

    void childrenSortedRegardlessOfCase() {
        mkdirs({"c/beta", "c/Alpha", "c/alpha", "c/Zulu", "c/Äpfel", "c/10"});
        TTreeNode* c = model->DriveRoot(u'C');
        QVERIFY(model->Expand(c));
        // Case is ignored, so mnt sits between beta and Zulu, and Äpfel sorts with the a names;
        // digits come before letters.
        QCOMPARE(childNames(c),
                 QStringList({"10", "Alpha", "alpha", "Äpfel", "beta", "mnt", "Zulu"}));
    }

    void expandRules_data() {
        // Each row names a folder under C: and states whether Expand succeeds and whether
        // hasChildren shows a button before any expand.
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("canExpand");
        QTest::addColumn<bool>("button");
        QTest::newRow("folder with subfolders") << "C:\\with" << true << true;
        QTest::newRow("folder with files only") << "C:\\files" << false << false;
        // Only the exact upper-case RECYCLER is never read; its x subfolder does not give it a
        // button.
        QTest::newRow("RECYCLER never read") << "C:\\RECYCLER" << false << false;
        QTest::newRow("recycler in other case is a folder") << "C:\\Recycler" << true << true;
        QTest::newRow("vetoed by the scan filter") << "C:\\veto" << false << false;
        // A link gets a button without being probed. The empty link keeps that button, yet Expand
        // fails because its target has no subfolder.
        QTest::newRow("link shows a button unasked") << "C:\\link" << true << true;
        QTest::newRow("link to an empty folder") << "C:\\emptylink" << false << true;
    }
    void expandRules() {
        QFETCH(QString, path);
        QFETCH(bool, canExpand);
        QFETCH(bool, button);
        // none is the empty target of emptylink, and files holds only f.txt.
        mkdirs({"c/with/x", "c/files", "c/RECYCLER/x", "c/Recycler/x", "c/veto/x", "c/none"});
        fx->makeFile(QStringLiteral("c/files/f.txt"));
        QVERIFY(
            QFile::link(fx->path(QStringLiteral("c/with")), fx->path(QStringLiteral("c/link"))));
        QVERIFY(QFile::link(fx->path(QStringLiteral("c/none")),
                            fx->path(QStringLiteral("c/emptylink"))));
        // The filter clears doScan for the folder named veto, so neither a probe nor Expand reads
        // it, despite its subfolder x.
        model->SetScanDirFilter([](const TTreeNode* n, bool& doScan) {
            if (n->Data.DirName == QLatin1String("veto"))
                doScan = false;
        });
        TTreeNode* n = node(path);
        QVERIFY(n);
        QCOMPARE(model->hasChildren(model->IndexOf(n)), button);
        QCOMPARE(model->Expand(n), canExpand);
        QCOMPARE(n->Data.Expanded, canExpand);
        QCOMPARE(!n->Children.empty(), canExpand);
    }

    void recycleBinOfTheDriveRoot() {
        mkdirs({"c/RECYCLED/x", "c/sub/RECYCLED/x"});
        // RECYCLED at the drive root gets both the system and the hidden attribute; if the host
        // refuses, the test is skipped.
        const int error = setFileAttributes(fx->hostPath(QStringLiteral("c/RECYCLED")),
                                            FileAttributeSystem | FileAttributeHidden);
        if (error != 0)
            QSKIP("no user extended attributes here");
        // The nested RECYCLED gets only the system attribute and is not at the root, and it stays
        // an ordinary folder.
        QCOMPARE(
            setFileAttributes(fx->hostPath(QStringLiteral("c/sub/RECYCLED")), FileAttributeSystem),
            0);
        // Looked up in lower case, the bin is still found.
        TTreeNode* bin = node(QStringLiteral("C:\\recycled"));
        QVERIFY(bin && bin->Data.IsRecycleBin);
        QVERIFY(model->IndexOf(bin).data(TDriveTreeModel::IsRecycleBinRole).toBool());
        // A recycle bin has no button and cannot be expanded, although it holds x.
        QVERIFY(!model->hasChildren(model->IndexOf(bin)));
        QVERIFY(!model->Expand(bin));
        TTreeNode* notBin = node(QStringLiteral("C:\\sub\\RECYCLED"));
        QVERIFY(notBin && !notBin->Data.IsRecycleBin);
        QVERIFY(model->Expand(notBin));
    }

    void driveNotReady_data() {
        QTest::addColumn<QChar>("drive");
        QTest::addColumn<bool>("showMessageBox");
        // Every row expects the same outcome; the third runs E: with SetShowMessageBox(false).
        QTest::newRow("floppy") << QChar(u'A') << true;
        QTest::newRow("empty removable") << QChar(u'E') << true;
        QTest::newRow("empty removable, readiness by size") << QChar(u'E') << false;
    }
    void driveNotReady() {
        QFETCH(QChar, drive);
        QFETCH(bool, showMessageBox);
        model->SetShowMessageBox(showMessageBox);
        QSignalSpy errors(model.get(), &TDriveTreeModel::Error);
        TTreeNode* root = model->DriveRoot(drive);
        // A drive without a medium fails to expand silently. Nothing on the node changes, and the
        // button stays so that the drive can be tried again.
        QVERIFY(!model->Expand(root));
        QVERIFY2(errors.isEmpty(), "no medium is not an error to report");
        QVERIFY(!root->Data.Expanded && !root->Data.Scanned && root->Children.empty());
        QVERIFY2(model->hasChildren(model->IndexOf(root)), "the root keeps its button");
        QVERIFY(!model->DriveStatus(drive).Scanned);

        // Selecting it says so once, keeps the root, and remembers no directory there.
        QSignalSpy notReady(model.get(), &TDriveTreeModel::DriveNotReady);
        QSignalSpy changed(model.get(), &TDriveTreeModel::DirectoryChanged);
        // SetDirectory below a drive that is not ready returns the root itself. It emits
        // DriveNotReady once and DirectoryChanged once with false as its second argument, and it
        // stores nothing as the drive's default directory.
        QCOMPARE(model->SetDirectory(QString(drive) + QStringLiteral(":\\x")), root);
        QCOMPARE(notReady.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(1).toBool(), false);
        QVERIFY(model->DriveStatus(drive).DefaultDir.isEmpty());
    }

    void discEjectedUnderneath() {
        mkdirs({"cd/a/b"});
        QVERIFY(model->SetDirectory(QStringLiteral("D:\\a\\b")));
        TTreeNode* d = model->DriveRoot(u'D');
        QVERIFY(!d->Children.empty());
        QCOMPARE(model->DriveStatus(u'D').DefaultDir, QStringLiteral("D:\\a\\b\\"));
        QVERIFY(model->SetDirectory(QStringLiteral("C:\\")));

        // D: keeps its letter but loses its path, as if the disc were taken out.
        fx->writeMap("[C]\nPath=c\nType=fixed\n[D]\nType=cdrom\n");
        DriveMap::instance().reload();
        QSignalSpy notReady(model.get(), &TDriveTreeModel::DriveNotReady);
        // SelectDrive on the now empty drive reports DriveNotReady once, selects the bare root,
        // drops the old disc's nodes and forgets the stored directory.
        model->SelectDrive(u'D');
        QCOMPARE(notReady.count(), 1);
        QCOMPARE(model->Selected(), d);
        QVERIFY2(d->Children.empty() && !d->Data.Scanned, "the old disc's folders are gone");
        QVERIFY(model->hasChildren(model->IndexOf(d)));
        QCOMPARE(model->Directory(), QStringLiteral("D:\\"));
        QVERIFY2(model->DriveStatus(u'D').DefaultDir.isEmpty(), "no directory to return to");
    }

    void anotherDiscIsReadAfresh() {
        mkdirs({"cd/same", "cd2/same", "cd2/extra"});
        // D:\same becomes D:'s default directory; the selection then moves away, so the next
        // SelectDrive changes drive.
        QVERIFY(model->SetDirectory(QStringLiteral("D:\\same")));
        QVERIFY(model->SetDirectory(QStringLiteral("C:\\")));
        QSignalSpy inserted(model.get(), &TDriveTreeModel::InsertedDiskChanged);
        QSignalSpy diskChanged(model.get(), &TDriveTreeModel::DiskChanged);

        // The new disc has another label and serial, and it also holds a folder named same.
        fx->writeMap("[C]\nPath=c\nType=fixed\n"
                     "[D]\nPath=cd2\nType=cdrom\nLabel=OTHER\nSerial=5678-0000\n");
        DriveMap::instance().reload();
        model->SelectDrive(u'D');
        // The remembered directory exists on the new disc, so SelectDrive returns there after
        // reading the root again.
        QCOMPARE(model->Directory(), QStringLiteral("D:\\same"));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(diskChanged.count(), 1);
        TTreeNode* d = model->DriveRoot(u'D');
        QCOMPARE(childNames(d), QStringList({"extra", "same"}));
        QCOMPARE(model->IndexOf(d).data().toString(), QStringLiteral("D: OTHER"));

        // The same disc again is no new disc.
        model->SelectDrive(u'C');
        model->SelectDrive(u'D');
        QCOMPARE(inserted.count(), 1);
        // Going to C: and back to D: adds two DiskChanged signals, for 1 + 2 = 3, but no second
        // InsertedDiskChanged.
        QCOMPARE(diskChanged.count(), 3);
    }

    void aDriveWhoseFolderIsGone() {
        // G: is declared ready, but its host folder, missing, does not exist.
        fx->writeMap("[C]\nPath=c\nType=fixed\n[G]\nPath=missing\nType=fixed\nReady=1\n");
        DriveMap::instance().reload();
        makeModel();
        QSignalSpy changed(model.get(), &TDriveTreeModel::DirectoryChanged);
        // The lookup fails, and SetDirectory then falls back to G:'s root with one
        // DirectoryChanged for G:\. The root stays unread and keeps its button.
        QVERIFY(!model->FindNodeToPath(QStringLiteral("G:\\x")));
        TTreeNode* g = model->DriveRoot(u'G');
        QCOMPARE(model->SetDirectory(QStringLiteral("G:\\x")), g);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("G:\\"));
        QVERIFY(g->Children.empty() && !g->Data.Scanned);
        QVERIFY(model->hasChildren(model->IndexOf(g)));
    }

    void folderRemovedBeforeItIsRead() {
        mkdirs({"c/gone/x", "c/stay"});
        // The probe found x, so gone has a button; the folder is then removed before any read.
        TTreeNode* gone = node(QStringLiteral("C:\\gone"));
        QVERIFY(gone && model->hasChildren(model->IndexOf(gone)));
        QVERIFY(QDir(fx->path(QStringLiteral("c/gone"))).removeRecursively());
        QSignalSpy errors(model.get(), &TDriveTreeModel::Error);
        QVERIFY(!model->Expand(gone));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("C:\\gone"));
        // The second Error argument is the code that win32ErrorFromErrno gives for ENOENT.
        QCOMPARE(errors.at(0).at(1).toUInt(), win32ErrorFromErrno(ENOENT));
        QVERIFY2(!model->hasChildren(model->IndexOf(gone)), "the node loses its button");
    }

    void expandLevel() {
        mkdirs({"c/a/b/c/d", "c/x/y"});
        TTreeNode* c = model->DriveRoot(u'C');
        // Level 2 counts C: as the first level, so C:, a and x are expanded, while b, one level
        // further, is neither expanded nor read.
        model->ExpandLevel(c, 2);
        TTreeNode* a = node(QStringLiteral("C:\\a"));
        TTreeNode* b = node(QStringLiteral("C:\\a\\b"));
        QVERIFY(c->Data.Expanded && a->Data.Expanded &&
                node(QStringLiteral("C:\\x"))->Data.Expanded);
        QVERIFY(!b->Data.Expanded);
        QVERIFY2(!b->Data.Scanned, "a level not expanded is not read");
        model->Expand(b);
        // ExpandLevel with 1 collapses everything below C:, including b, which was expanded by
        // hand in between.
        model->ExpandLevel(c, 1);
        QVERIFY(c->Data.Expanded);
        QVERIFY(!a->Data.Expanded && !b->Data.Expanded);
    }

    // ---- Finding ----

    void findNodeToPath_data() {
        // found is what GetDirFullPath gives for the node, so it shows the stored spelling, not
        // the spelling asked for.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("found"); // GetDirFullPath of the node, empty for none
        const QString kBad = QStringLiteral("C:\\") + badName();

        QTest::newRow("root") << "C:\\"
                              << "C:\\";
        QTest::newRow("root without backslash") << "C:"
                                                << "C:\\";
        QTest::newRow("lower-case drive") << "c:\\Mixed"
                                          << "C:\\Mixed";
        QTest::newRow("exact") << "C:\\Mixed\\Sub"
                               << "C:\\Mixed\\Sub";
        QTest::newRow("trailing backslash") << "C:\\Mixed\\Sub\\"
                                            << "C:\\Mixed\\Sub";
        QTest::newRow("other case when only one") << "C:\\MIXED\\sub"
                                                  << "C:\\Mixed\\Sub";
        QTest::newRow("exact Abc beside abc") << "C:\\Abc"
                                              << "C:\\Abc";
        // Abc and abc both exist. An exact spelling picks its own folder, and a spelling that
        // matches neither exactly takes the first in child order, which is Abc.
        QTest::newRow("neither exact: the first in order") << "C:\\ABC"
                                                           << "C:\\Abc";
        QTest::newRow("exact abc beside Abc") << "C:\\abc"
                                              << "C:\\abc";
        // <alias> stands for the 8.3 alias of "Long folder name", known once it exists.
        QTest::newRow("8.3 alias") << "C:\\<alias>"
                                   << "C:\\Long folder name";
        QTest::newRow("8.3 alias lower case") << "c:\\<ALIAS>\\Sub"
                                              << "C:\\Long folder name\\Sub";
        const QString root = QStringLiteral("C:\\");
        QTest::newRow("three dots") << root + win("...") << root + win("...");
        QTest::newRow("trailing dot") << root + win("a.") << root + win("a.");
        // C:\Mixed. finds Mixed with the dot dropped, while a. is a real folder and is found as
        // itself.
        QTest::newRow("trailing dot dropped") << "C:\\Mixed."
                                              << "C:\\Mixed";
        QTest::newRow("question mark") << root + win("a?b") << root + win("a?b");
        QTest::newRow("emoji") << "C:\\😀\\Sub"
                               << "C:\\😀\\Sub";
        QTest::newRow("line feed") << root + win("line\nfeed") << root + win("line\nfeed");
        QTest::newRow("not UTF-8")
            << kBad + QStringLiteral("\\Sub") << kBad + QStringLiteral("\\Sub");
        // Case is folded on the letters of a name that is not UTF-8 too, so BAD with the same raw
        // byte finds the bad folder.
        QTest::newRow("not UTF-8, other case") << root + win("BAD\xff") << kBad;
        // A different raw byte makes a different name, never a case variant, so nothing is found.
        QTest::newRow("raw bytes never meet") << root + win("bad\xfe") << "";
        QTest::newRow("missing") << "C:\\Nope"
                                 << "";
        QTest::newRow("missing below") << "C:\\Mixed\\Nope"
                                       << "";
        QTest::newRow("a file is no node") << "C:\\Mixed\\file.txt"
                                           << "";
        // Paths that are too short, or that have an unknown letter, a non-letter or no colon, give
        // no node.
        QTest::newRow("too short") << "C"
                                   << "";
        QTest::newRow("no such drive") << "Q:\\Mixed"
                                       << "";
        QTest::newRow("not a drive character") << "@:\\Mixed"
                                               << "";
        QTest::newRow("no colon") << "CX\\Mixed"
                                  << "";
        QTest::newRow("share") << "\\\\SRV\\SHARE"
                               << "\\\\SRV\\SHARE";
        QTest::newRow("share other case") << "\\\\srv\\share\\Docs"
                                          << "\\\\SRV\\SHARE\\Docs";
        QTest::newRow("network root") << "\\\\"
                                      << "\\\\";
        // A share on an unknown server resolves to the network root rather than to nothing.
        QTest::newRow("unknown server") << "\\\\OTHER\\X"
                                        << "\\\\";
    }
    void findNodeToPath() {
        QFETCH(QString, path);
        QFETCH(QString, found);
        // A file and several awkward names are made through Qt, while the name that is not UTF-8
        // needs makeRawDir.
        mkdirs({"c/Mixed/Sub", "c/Abc", "c/abc", "c/Long folder name/Sub", "c/...", "c/a.", "c/a?b",
                "c/😀/Sub", "c/line\nfeed", "share/Docs"});
        fx->makeFile(QStringLiteral("c/Mixed/file.txt"));
        makeRawDir("c/bad\xff/Sub");
        // Shows the network root, so the rows that start with two backslashes have a node to
        // reach.
        model->SetShowNetwork(true);

        // The alias exists only once the folder does, so it is asked for here, checked for its
        // tilde and substituted into the path.
        const QString alias =
            shortNameAlias(fx->hostPath(QStringLiteral("c")), QStringLiteral("Long folder name"));
        QVERIFY(alias.contains(u'~'));
        path.replace(QLatin1String("<alias>"), alias);
        path.replace(QLatin1String("<ALIAS>"), alias.toLower());
        TTreeNode* n = model->FindNodeToPath(path);
        QCOMPARE(n ? model->GetDirFullPath(n) : QString(), found);
        // For results on C:, the node's host path must be an existing directory, which the helper
        // checks with stat.
        if (n && path.startsWith(u'C'))
            QVERIFY2(HostPathOf(n), "a found node reaches its directory");
    }
    void hostileNamesReachTheirOwnFolder() {
        makeRawDir("c/bad\xff/inner");
        // The expected host path is built from bytes, with the raw name appended.
        const QByteArray bad = fx->hostPath(QStringLiteral("c/")) + "bad\xff";
        mkdirs({"c/a./only in a-dot", "c/a/only in a"});
        TTreeNode* n = node(QStringLiteral("C:\\") + badName());
        QVERIFY(n);
        // The node maps back to the exact raw bytes, not to a converted name.
        QCOMPARE(*model->HostPathOf(n), bad);
        QVERIFY(model->Expand(n));
        QCOMPARE(childNames(n), QStringList({"inner"}));
        // "a." and "a" are two folders on this disk; each node reads its own.
        TTreeNode* dotted = node(QStringLiteral("C:\\") + win("a."));
        QVERIFY(model->Expand(dotted));
        QCOMPARE(childNames(dotted), QStringList({"only in a-dot"}));
        TTreeNode* plain = node(QStringLiteral("C:\\a"));
        QVERIFY(model->Expand(plain));
        QCOMPARE(childNames(plain), QStringList({"only in a"}));
    }

    void byteOrderMarkInAName() {
        // The first folder's name carries a byte order mark in front of bom, as escaped UTF-8
        // bytes; the lookup below writes it as U+FEFF. A plain bom is made beside it.
        mkdirs({"c/\xEF\xBB\xBF"
                "bom/inner",
                "c/bom"});
        TTreeNode* bom = node(QStringLiteral("C:\\\uFEFFbom"));
        QVERIFY(bom && model->Expand(bom));
        QCOMPARE(childNames(bom), QStringList({"inner"}));
        // The marked name is a separate child and sorts after plain bom.
        QCOMPARE(childNames(model->DriveRoot(u'C')),
                 QStringList(
                     {QStringLiteral("bom"), QStringLiteral("\uFEFFbom"), QStringLiteral("mnt")}));
    }

    // ---- Selecting ----

    void setDirectoryTakesTheDeepestExistingAncestor() {
        mkdirs({"c/a/b"});
        const QString cwd = QDir::currentPath();
        QSignalSpy changed(model.get(), &TDriveTreeModel::DirectoryChanged);
        // Only C:\a\b exists, so the deepest existing ancestor is selected and returned.
        TTreeNode* b = model->SetDirectory(QStringLiteral("C:\\a\\b\\c\\d"));
        QCOMPARE(QDir::currentPath(), cwd); // existence is asked, never entered
        QVERIFY(b);
        QCOMPARE(model->Directory(), QStringLiteral("C:\\a\\b"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("C:\\a\\b"));
        // The second DirectoryChanged argument is true here, unlike the case of a drive that is
        // not ready, and the stored default directory gets a trailing backslash.
        QCOMPARE(changed.at(0).at(1).toBool(), true);
        QCOMPARE(model->DriveStatus(u'C').DefaultDir, QStringLiteral("C:\\a\\b\\"));
        // zz is missing, so the fallback is C:'s root.
        QCOMPARE(model->SetDirectory(QStringLiteral("C:\\zz\\y")), model->DriveRoot(u'C'));
        // An unknown drive gives null and leaves the selection on C:\.
        QVERIFY(!model->SetDirectory(QStringLiteral("Q:\\a")));
        QCOMPARE(model->Directory(), QStringLiteral("C:\\"));
    }

    void eachDriveRemembersItsDirectory() {
        mkdirs({"c/a/b", "ram/r1"});
        QSignalSpy diskChanged(model.get(), &TDriveTreeModel::DiskChanged);
        QVERIFY(model->SetDirectory(QStringLiteral("C:\\a\\b")));
        // R: has no stored directory, so switching to it lands on its root.
        model->SelectDrive(u'R');
        QCOMPARE(model->Directory(), QStringLiteral("R:\\"));
        QVERIFY2(model->DriveRoot(u'R')->Data.Expanded, "AutoExpandDir opens the root");
        QVERIFY(model->SetDirectory(QStringLiteral("R:\\r1")));
        model->SelectDrive(u'C');
        QCOMPARE(model->Directory(), QStringLiteral("C:\\a\\b"));
        // The drive letter is accepted in lower case.
        model->SelectDrive(u'r');
        QCOMPARE(model->Directory(), QStringLiteral("R:\\r1"));
        QCOMPARE(diskChanged.count(), 4);
        // Choosing the current drive changes nothing and tells nobody.
        QSignalSpy changed(model.get(), &TDriveTreeModel::DirectoryChanged);
        model->SelectDrive(u'R');
        QCOMPARE(diskChanged.count(), 4);
        QCOMPARE(changed.count(), 0);
    }

    void boldNodes() {
        TTreeNode* c = model->DriveRoot(u'C');
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
        // Setting bold emits one dataChanged limited to BoldRole; setting the value it already has
        // emits nothing.
        model->SetBoldDraw(c, true);
        QVERIFY(model->IndexOf(c).data(TDriveTreeModel::BoldRole).toBool());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(2).value<QList<int>>(), QList<int>{TDriveTreeModel::BoldRole});
        model->SetBoldDraw(c, true);
        QCOMPARE(changed.count(), 1);
        model->SetBoldDraw(c, false);
        QVERIFY(!model->IndexOf(c).data(TDriveTreeModel::BoldRole).toBool());
    }

    void operationsWithoutANode_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("GetDirPath") << "GetDirPath";
        QTest::newRow("GetDrive") << "GetDrive";
        QTest::newRow("RootNode") << "RootNode";
        QTest::newRow("GetDriveTypeToNode") << "GetDriveTypeToNode";
        QTest::newRow("GetDisplayName") << "GetDisplayName";
        QTest::newRow("GetDisplayDirPath") << "GetDisplayDirPath";
        QTest::newRow("SetBoldDraw") << "SetBoldDraw";
        QTest::newRow("ExpandLevel") << "ExpandLevel";
        QTest::newRow("GetDirSize") << "GetDirSize";
    }
    void operationsWithoutANode() {
        QFETCH(QString, operation);
        // Each entry calls one operation with a null node. Every one must throw ENodeNotAssigned,
        // with a message that starts with the operation's own name.
        const QHash<QString, std::function<void()>> calls = {
            {"GetDirPath", [&] { model->GetDirPath(nullptr); }},
            {"GetDrive", [&] { model->GetDrive(nullptr); }},
            {"RootNode", [&] { model->RootNode(nullptr); }},
            {"GetDriveTypeToNode", [&] { model->GetDriveTypeToNode(nullptr); }},
            {"GetDisplayName", [&] { model->GetDisplayName(nullptr); }},
            {"GetDisplayDirPath", [&] { model->GetDisplayDirPath(nullptr); }},
            {"SetBoldDraw", [&] { model->SetBoldDraw(nullptr, true); }},
            {"ExpandLevel", [&] { model->ExpandLevel(nullptr, 1); }},
            {"GetDirSize", [&] { model->GetDirSize(nullptr); }},
        };
        try {
            // Every row's name is a key here, so value() always finds a callable; a call that
            // returns normally fails the test.
            calls.value(operation)();
            QFAIL("no exception");
        } catch (const ENodeNotAssigned& e) {
            QCOMPARE(e.message(), operation + QStringLiteral(": Node not assigned"));
        }
    }

    void pathsAndDisplayPaths() {
        mkdirs({"c/a/b"});
        TTreeNode* b = node(QStringLiteral("C:\\a\\b"));
        TTreeNode* c = model->DriveRoot(u'C');
        // A root's GetDirPath has no trailing backslash, while GetDirFullPath adds one.
        QCOMPARE(model->GetDirPath(c), QStringLiteral("C:"));
        QCOMPARE(model->GetDirFullPath(c), QStringLiteral("C:\\"));
        QCOMPARE(model->GetDirPath(b), QStringLiteral("C:\\a\\b"));
        QCOMPARE(model->GetDrive(b), QChar(u'C'));
        QCOMPARE(model->RootNode(b), c);
        QCOMPARE(model->GetDriveTypeToNode(b), qint32(dtFixed));
        model->SetFileNameDisplay(nndCap);
        // The display path starts with the root's display text, and nndCap applies to it and to
        // every folder name.
        QCOMPARE(model->GetDisplayDirPath(b), QStringLiteral("C: LOKALER DATENTRÄGER\\A\\B"));
    }

    // ---- Validating ----

    void validationFollowsTheDisk() {
        // Before validation, the selection is inside gone, and keep and Case are each read one
        // level down.
        mkdirs({"c/keep/inner", "c/gone/inner", "c/Case/inner"});
        QVERIFY(model->SetDirectory(QStringLiteral("C:\\gone\\inner")));
        TTreeNode* keep = node(QStringLiteral("C:\\keep"));
        TTreeNode* caseNode = node(QStringLiteral("C:\\Case"));
        QVERIFY(model->Expand(keep) && model->Expand(caseNode));
        TTreeNode* inner = keep->Children[0].get();

        QVERIFY(QDir(fx->path(QStringLiteral("c/gone"))).removeRecursively());
        // Case is renamed only in letter case, and new, 0first and keep/inner2 appear on disk.
        QVERIFY(QDir(fx->path(QStringLiteral("c")))
                    .rename(QStringLiteral("Case"), QStringLiteral("CASE")));
        mkdirs({"c/new/sub", "c/0first", "c/keep/inner2"});
        const QPersistentModelIndex keepIndex = model->IndexOf(keep);
        QSignalSpy changed(model.get(), &TDriveTreeModel::DirectoryChanged);
        // One validation from the root lists every folder already read again. It removes gone,
        // adds new, 0first and inner2, and keeps the existing nodes whose names still match.
        model->ValidateDirectory(model->DriveRoot(u'C'));

        TTreeNode* c = model->DriveRoot(u'C');
        QCOMPARE(childNames(c), QStringList({"0first", "CASE", "keep", "mnt", "new"}));
        // keep stays on row 2 because gone left before it and 0first arrived before it.
        QCOMPARE(keepIndex.row(), 2);
        QCOMPARE(model->NodeOf(keepIndex), keep);
        QCOMPARE(node(QStringLiteral("C:\\CASE")), caseNode);
        QVERIFY2(caseNode->Data.Expanded && caseNode->Children.size() == 1,
                 "a folder renamed in case keeps its node and its subtree");
        // The renamed node's DisplayText and display role both take the new spelling.
        QCOMPARE(caseNode->Data.DisplayText, QStringLiteral("CASE"));
        QCOMPARE(model->IndexOf(caseNode).data().toString(), QStringLiteral("CASE"));
        QCOMPARE(keep->Children[0].get(), inner);
        QCOMPARE(childNames(keep), QStringList({"inner", "inner2"}));
        TTreeNode* added = node(QStringLiteral("C:\\new"));
        // A folder new to the tree arrives unread, with the button that its probe gave.
        QVERIFY(model->hasChildren(model->IndexOf(added)) && !added->Data.Scanned);
        // The selection was inside the removed folder: the drive's root takes it.
        QCOMPARE(model->Directory(), QStringLiteral("C:\\"));
        // Only one DirectoryChanged is emitted, for the move to the root.
        QCOMPARE(changed.count(), 1);
    }

    void validationKeepsNamesThatDifferOnlyInCase() {
        // Abc and abc are two folders on this host, each with its own subfolder.
        mkdirs({"c/Abc/one", "c/abc/two"});
        TTreeNode* c = model->DriveRoot(u'C');
        QVERIFY(model->Expand(c));
        TTreeNode* upper = node(QStringLiteral("C:\\Abc"));
        TTreeNode* lower = node(QStringLiteral("C:\\abc"));
        QVERIFY(upper != lower);
        QVERIFY(model->Expand(upper) && model->Expand(lower));
        QCOMPARE(childNames(upper), QStringList({"one"}));
        QCOMPARE(childNames(lower), QStringList({"two"}));

        // "abc" becomes "ABC": the exact "Abc" keeps its node, the other takes the new case.
        QVERIFY(QDir(fx->path(QStringLiteral("c")))
                    .rename(QStringLiteral("abc"), QStringLiteral("ABC")));
        model->ValidateDirectory(c);
        QCOMPARE(upper->Data.DirName, QStringLiteral("Abc"));
        QCOMPARE(childNames(upper), QStringList({"one"}));
        QCOMPARE(lower->Data.DirName, QStringLiteral("ABC"));
        QCOMPARE(childNames(lower), QStringList({"two"}));
        QCOMPARE(node(QStringLiteral("C:\\ABC")), lower);

        // Removing Abc leaves ABC, which moves to row 0 and keeps the node that was abc.
        QVERIFY(QDir(fx->path(QStringLiteral("c"))).rmdir(QStringLiteral("Abc/one")));
        QVERIFY(QDir(fx->path(QStringLiteral("c"))).rmdir(QStringLiteral("Abc")));
        model->ValidateDirectory(c);
        QCOMPARE(childNames(c), QStringList({"ABC", "mnt"}));
        QCOMPARE(c->Children[0].get(), lower);
    }

    void aNewSpellingTakesItsPlaceInTheOrder() {
        mkdirs({"c/Ab", "c/aB"});
        TTreeNode* c = model->DriveRoot(u'C');
        QVERIFY(model->Expand(c));
        QCOMPARE(childNames(c), QStringList({"Ab", "aB", "mnt"}));
        TTreeNode* renamed = c->Children[1].get();
        const QPersistentModelIndex index = model->IndexOf(renamed);
        QVERIFY(
            QDir(fx->path(QStringLiteral("c"))).rename(QStringLiteral("aB"), QStringLiteral("AB")));
        // Validation renames the node in place and moves it. AB sorts before Ab, so the node and
        // its persistent index go from row 1 to row 0.
        model->ValidateDirectory(c);
        QCOMPARE(childNames(c), QStringList({"AB", "Ab", "mnt"}));
        QCOMPARE(c->Children[0].get(), renamed);
        QCOMPARE(index.row(), 0);
        QCOMPARE(index.data(TDriveTreeModel::DirNameRole).toString(), QStringLiteral("AB"));
    }

    void rawBytesAreNoCaseVariant() {
        makeRawDir("c/A\x81/inner");
        TTreeNode* c = model->DriveRoot(u'C');
        TTreeNode* raw = node(QStringLiteral("C:\\") + win("A\x81"));
        QVERIFY(raw && model->Expand(raw));
        const QByteArray from = fx->hostPath(QStringLiteral("c/")) + "A\x81";
        const QByteArray to = fx->hostPath(QStringLiteral("c/")) + "a\x82";
        // The rename goes through the host call on raw bytes, since the names are not UTF-8.
        // FRawDirs is then rewritten, so cleanup removes the folders under their new names.
        QCOMPARE(::rename(from.constData(), to.constData()), 0);
        for (QByteArray& dir : FRawDirs) {
            if (dir.startsWith(from))
                dir.replace(0, from.size(), to);
        }
        model->ValidateDirectory(c);
        // Another name, not the same name in another case: the old node and its subtree go.
        QCOMPARE(childNames(c), QStringList({win("a\x82"), "mnt"}));
        // The new name gets a fresh unread node, and the old node's subtree, inner included, is
        // gone.
        QVERIFY(!c->Children[0]->Data.Scanned && c->Children[0]->Children.empty());
        QVERIFY(!model->FindNodeToPath(QStringLiteral("C:\\") + win("a\x81")));
    }

    void validatingAFolderThatIsGone() {
        mkdirs({"c/a/b/c"});
        QVERIFY(model->SetDirectory(QStringLiteral("C:\\a\\b\\c")));
        TTreeNode* b = node(QStringLiteral("C:\\a\\b"));
        // b is removed while the selection sits one level inside it.
        QVERIFY(QDir(fx->path(QStringLiteral("c/a/b"))).removeRecursively());
        QSignalSpy removed(model.get(), &QAbstractItemModel::rowsAboutToBeRemoved);
        model->ValidateDirectory(b);
        // Validating b itself removes its single row. The selection moves to its parent a, which
        // now has no children.
        QCOMPARE(removed.count(), 1);
        QCOMPARE(childNames(node(QStringLiteral("C:\\a"))), QStringList());
        QCOMPARE(model->Directory(), QStringLiteral("C:\\a"));
    }

    void selectingAFolderThatIsGone() {
        mkdirs({"c/a/b", "c/a/z"});
        TTreeNode* b = node(QStringLiteral("C:\\a\\b"));
        QVERIFY(QDir(fx->path(QStringLiteral("c/a"))).rmdir(QStringLiteral("b")));
        QSignalSpy changed(model.get(), &TDriveTreeModel::DirectoryChanged);
        // Selecting a node whose folder is gone reads its parent again, which now lists only z,
        // and selects that parent with one DirectoryChanged.
        model->Select(b);
        QCOMPARE(model->Directory(), QStringLiteral("C:\\a"));
        QCOMPARE(childNames(node(QStringLiteral("C:\\a"))), QStringList({"z"}));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("C:\\a"));
    }

    // ---- Full scans ----

    void isExcludedFromScan_data() {
        // Exclusion matches whole path components at the start, so /running and /home/proc stay
        // included, and the root / itself is not excluded.
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("excluded");
        QTest::newRow("proc") << QByteArray("/proc") << true;
        QTest::newRow("below sys") << QByteArray("/sys/class") << true;
        QTest::newRow("dev") << QByteArray("/dev") << true;
        QTest::newRow("run") << QByteArray("/run/user") << true;
        QTest::newRow("similar name") << QByteArray("/running") << false;
        QTest::newRow("proc elsewhere") << QByteArray("/home/proc") << false;
        QTest::newRow("root") << QByteArray("/") << false;
    }
    void isExcludedFromScan() {
        QFETCH(QByteArray, path);
        QFETCH(bool, excluded);
        QCOMPARE(IsExcludedFromScan(path), excluded);
    }

    void fullScanStaysOnTheDrive() {
        // mnt is M:'s folder, link points to target, and RECYCLER is never read, so the scan must
        // stay out of all three.
        mkdirs({"c/deep/x/y", "c/mnt/inside", "c/target/t", "c/RECYCLER/r"});
        QVERIFY(
            QFile::link(fx->path(QStringLiteral("c/target")), fx->path(QStringLiteral("c/link"))));
        model->SetFullDriveScan(true);
        QSignalSpy start(model.get(), &TDriveTreeModel::StartScan);
        QSignalSpy end(model.get(), &TDriveTreeModel::EndScan);
        TTreeNode* c = model->DriveRoot(u'C');
        QVERIFY(model->Expand(c));
        QCOMPARE(start.count(), 1);
        QCOMPARE(end.count(), 1);
        // A complete scan marks the drive as verified and reports one StartScan and one EndScan.
        QVERIFY(model->DriveStatus(u'C').Verified);
        QVERIFY(c->Data.Expanded);
        QCOMPARE(childNames(c), QStringList({"deep", "link", "mnt", "RECYCLER", "target"}));
        // deep/x/y, three levels down, is read without being expanded by hand.
        TTreeNode* y = c->Children[0]->Children[0]->Children[0].get();
        QCOMPARE(y->Data.DirName, QStringLiteral("y"));
        QVERIFY(y->Data.Scanned);
        // target, on row 4, is read with its single child t.
        QVERIFY(c->Children[4]->Data.Scanned && c->Children[4]->Children.size() == 1);
        // Neither the link nor the other drive's folder was entered; both are read on demand.
        for (int row : {1, 2}) {
            TTreeNode* n = c->Children[size_t(row)].get();
            QVERIFY2(!n->Data.Scanned && n->Children.empty(), qPrintable(n->Data.DirName));
            QVERIFY(model->hasChildren(model->IndexOf(n)));
        }
        // RECYCLER, on row 3, gets no nodes from the scan.
        QVERIFY(c->Children[3]->Children.empty());
        // mnt is read on demand once it is expanded by hand, and it shows inside.
        QVERIFY(model->Expand(c->Children[2].get()));
        QCOMPARE(childNames(c->Children[2].get()), QStringList({"inside"}));
    }

    void answersForTheLinkedList() {
        mkdirs({"c/RECYCLED/x", "c/a/b", "share/Docs/x"});
        // Setting the recycle bin attributes may fail on this host, and the check that needs them
        // is then left out.
        const bool withSystem = setFileAttributes(fx->hostPath(QStringLiteral("c/RECYCLED")),
                                                  FileAttributeSystem | FileAttributeHidden) == 0;
        auto reader = std::make_shared<TCountingReader>();
        model->SetDirReader(reader);
        // IsRecycleBin answers only from nodes already read, so before C: is read it has no answer
        // and triggers no enumeration.
        QVERIFY2(!model->IsRecycleBin(QStringLiteral("C:\\RECYCLED")), "not read: not known");
        QCOMPARE(reader->total(), 0);
        QVERIFY(model->Expand(model->DriveRoot(u'C')));
        const int reads = reader->total();
        if (withSystem)
            QCOMPARE(model->IsRecycleBin(QStringLiteral("c:\\recycled")), std::optional(true));
        // a was read into a node and is no bin. b, below a, which was only probed, has no node, so
        // it gets no answer either, and no reads are added.
        QCOMPARE(model->IsRecycleBin(QStringLiteral("C:\\a")), std::optional(false));
        QVERIFY(!model->IsRecycleBin(QStringLiteral("C:\\a\\b")));
        QCOMPARE(reader->total(), reads);

        // The list of a remote folder found no subfolder: the node loses its button.
        model->SetShowNetwork(true);
        TTreeNode* docs = node(QStringLiteral("\\\\SRV\\SHARE\\Docs"));
        QVERIFY(docs && model->hasChildren(model->IndexOf(docs)));
        // FindLoadedNode matches the share path without regard to case.
        QCOMPARE(model->FindLoadedNode(QStringLiteral("\\\\srv\\share\\docs")), docs);
        // SetHasNoChildren takes a display path and removes the node's button, after which Expand
        // fails.
        model->SetHasNoChildren(QStringLiteral("\\\\SRV\\SHARE\\Docs"));
        QVERIFY(!model->hasChildren(model->IndexOf(docs)));
        QVERIFY(!model->Expand(docs));
    }

    // ---- Remote drives and the network ----

    void remoteFoldersAreNotProbed() {
        mkdirs({"share/empty", "share/full/x"});
        TTreeNode* s = model->DriveRoot(u'S');
        QVERIFY(model->Expand(s));
        QCOMPARE(childNames(s), QStringList({"empty", "full"}));
        TTreeNode* empty = s->Children[0].get();
        QVERIFY2(model->hasChildren(model->IndexOf(empty)), "a remote folder is not asked");
        // It opens at once and closes again when its read finds nothing.
        QVERIFY(model->Expand(empty));
        // QTRY waits because the read finishes after Expand has already returned true.
        QTRY_VERIFY(empty->Data.Scanned);
        QVERIFY(!empty->Data.Expanded);
        QVERIFY(!model->hasChildren(model->IndexOf(empty)));
        TTreeNode* full = s->Children[1].get();
        QVERIFY(model->Expand(full));
        QTRY_COMPARE(childNames(full), QStringList({"x"}));
        QVERIFY(full->Data.Expanded);
    }

    // A remote folder opens without waiting for its drive, one read per drive at a time;
    // a folder asked for meanwhile is read after it, and the answers find their nodes.
    void expandingARemoteFolderNeverWaits() {
        mkdirs({"share/Docs/a", "share/Pics/b"});
        auto reader = std::make_shared<TCountingReader>();
        model->SetDirReader(reader);
        TTreeNode* s = model->DriveRoot(u'S');
        QVERIFY(model->Expand(s));
        TTreeNode* docs = s->Children[0].get();
        TTreeNode* pics = s->Children[1].get();
        const QByteArray docsHost = fx->hostPath(QStringLiteral("share/Docs"));
        // Docs' read hangs in the reader, while Expand of Docs and of Pics both return at once.
        reader->block(docsHost);
        auto release = qScopeGuard([&] { reader->release(); });
        QSignalSpy expansion(model.get(), &TDriveTreeModel::ExpansionChanged);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(model->Expand(docs));
        QVERIFY(model->Expand(pics));
        QVERIFY(model->Expand(docs)); // asked again: no second read
        QVERIFY(clock.elapsed() < 1000);
        QVERIFY(docs->Children.empty() && pics->Children.empty());
        QTRY_COMPARE(reader->count(docsHost), 1);
        // Pics waits behind Docs on the same drive, so its count is still 0.
        QCOMPARE(reader->count(fx->hostPath(QStringLiteral("share/Pics"))), 0);

        reader->release();
        QTRY_COMPARE(childNames(docs), QStringList({"a"}));
        QTRY_COMPARE(childNames(pics), QStringList({"b"}));
        // After the release both folders are read, and Docs is still listed only once despite the
        // second Expand.
        QCOMPARE(reader->count(docsHost), 1);
        QVERIFY(docs->Data.Expanded && pics->Data.Expanded);
    }

    void networkRoot() {
        mkdirs({"share/Docs/x"});
        model->SetShowNetwork(true);
        QVERIFY(model->ShowNetwork());
        // The network root is the last top-level row.
        const QModelIndex net = model->index(model->rowCount() - 1, 0);
        QCOMPARE(net.data().toString(), QStringLiteral("Netzwerkumgebung"));
        // Each letter case applies to the name as a word, not to its leading backslashes.
        for (const auto& [display, text] : {std::pair{nndNice, "Netzwerkumgebung"},
                                            {nndCap, "NETZWERKUMGEBUNG"},
                                            {nndNoCap, "netzwerkumgebung"}}) {
            model->SetFileNameDisplay(display);
            QCOMPARE(net.data().toString(), QString::fromLatin1(text));
        }
        model->SetFileNameDisplay(nndStored);
        // The network root's path is the two leading backslashes.
        QCOMPARE(net.data(TDriveTreeModel::PathRole).toString(), QStringLiteral("\\\\"));
        TTreeNode* root = model->NodeOf(net);
        QVERIFY(model->Expand(root));
        QCOMPARE(model->rowCount(net), 1);
        const QModelIndex share = model->index(0, 0, net);
        // A share shows as server and share name, and it reports the backslash as its drive.
        QCOMPARE(share.data().toString(), QStringLiteral("SRV\\SHARE"));
        QCOMPARE(model->GetDrive(model->NodeOf(share)), QChar(u'\\'));
        QVERIFY(model->Expand(model->NodeOf(share)));
        QCOMPARE(model->index(0, 0, share).data(TDriveTreeModel::PathRole).toString(),
                 QStringLiteral("\\\\SRV\\SHARE\\Docs"));

        // Switching it off moves a selection inside it to the nearest lower ready drive.
        QVERIFY(model->SetDirectory(QStringLiteral("\\\\SRV\\SHARE\\Docs\\")));
        QCOMPARE(model->Directory(), QStringLiteral("\\\\SRV\\SHARE\\Docs"));
        model->SetShowNetwork(false);
        QVERIFY(!model->DriveRoot(u'\\'));
        // Hiding the network removes its root, and the selection that was inside it moves to a
        // drive root, here S:\.
        QCOMPARE(model->Directory(), QStringLiteral("S:\\"));

        // A second fixture whose map has no Network section. The model built after it has no
        // network to show, so SetShowNetwork(true) leaves ShowNetwork false and adds no root.
        DriveFixture noNetwork("[C]\nPath=c\n");
        TDriveInfo plainInfo(DriveMap::instance());
        TDriveTreeModel plain(plainInfo, DriveMap::instance());
        plain.RefreshDrives(false, dsDisplayName);
        plain.SetShowNetwork(true);
        QVERIFY(!plain.ShowNetwork() && !plain.DriveRoot(u'\\'));
    }
};

QTEST_GUILESS_MAIN(TestDriveTreeModel)
#include "tst_drivetreemodel.moc"
