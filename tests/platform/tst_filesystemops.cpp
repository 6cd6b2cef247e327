/*
 * Checks the fsops operations: copying files, FIFOs and symlinks along with data, mode, times and
 * the DOSATTRIB attribute; renames that never replace; removing entries and trees; and refusing
 * paths that name no entry. setFaultInjector installs a callback that the library calls at named
 * FaultPoints with the path involved. It returns an errno to inject, or 0, and tests use it both
 * to force failures and to change files at the exact moment an operation acts. Calls that replace
 * or remove something take an EntrySnapshot of what the caller expects there; a mismatch yields
 * ESTALE. init gives each test a fresh directory and clears the injector, and cleanup clears it
 * again so none outlives a test.
 */
#include "platform/FileSystemOps.h"

#include "ScratchMount.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace platform;
using namespace platform::fsops;

namespace {

// QFile creates the file under the umask, so the chmod afterwards is what sets the exact mode.
bool writeFile(const QByteArray& path, const QByteArray& content, mode_t mode = 0644) {
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(content);
    file.close();
    return ::chmod(path.constData(), mode) == 0;
}

QByteArray readFile(const QByteArray& path) {
    QFile file(QFile::decodeName(path));
    // "<missing>" differs from every content these tests write, so a missing file can never pass
    // for a real one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray pattern(qsizetype size) {
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 4096) & 0xFF);
    return data;
}

EntrySnapshot snapshotOf(const QByteArray& path) {
    EntryStat st;
    // A failed stat gives a default-constructed snapshot rather than an error.
    return statEntry(path, st) == 0 ? st.snapshot() : EntrySnapshot{};
}

// Names in a folder; a leftover temporary file of a failed copy shows here.
QStringList namesIn(const QByteArray& dir) {
    // Hidden and system entries are listed too, so a leftover temporary file with a dot name still
    // shows up.
    return QDir(QFile::decodeName(dir))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestFileSystemOps : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;
    // Encoded path of this test's temporary directory, set in init; at() joins names onto it.
    QByteArray FRoot;

    QByteArray at(const char* name) const { return FRoot + '/' + name; }

private slots:
    void init() {
        // Replacing the pointer destroys the previous QTemporaryDir, which removes everything the
        // last test left there.
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        FRoot = QFile::encodeName(FDir->path());
        // An empty injector turns fault injection off.
        setFaultInjector({});
    }
    void cleanup() { setFaultInjector({}); }

    void copyKeepsDataModeTimesAndDosAttributes() {
        // 3 MiB plus 17 bytes, so the size is not a round multiple and the last partial chunk has
        // to be copied too.
        const QByteArray data = pattern(3 * 1024 * 1024 + 17);
        QVERIFY(writeFile(at("src"), data, 0640));
        // sizeof includes the trailing NUL, so the stored value has to be copied with that NUL.
        const char dos[] = "0x22";
        // The attribute check further down only runs when the source could actually hold the
        // attribute.
        const bool xattrs = ::setxattr(at("src"), "user.DOSATTRIB", dos, sizeof dos, 0) == 0;
        // Access time first, then modification time; the 500 ns checks that sub-second precision
        // is copied.
        const timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
        QCOMPARE(::utimensat(AT_FDCWD, at("src"), times, 0), 0);

        QCOMPARE(copyFile(at("src"), at("dst"), Placement::NoReplace), 0);
        QCOMPARE(readFile(at("dst")), data);
        struct stat st;
        QCOMPARE(::stat(at("dst"), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        QCOMPARE(st.st_mtim.tv_sec, time_t(1200000000));
        QCOMPARE(st.st_mtim.tv_nsec, long(500));
        if (xattrs) {
            char value[16] = {};
            QCOMPARE(::getxattr(at("dst"), "user.DOSATTRIB", value, sizeof value),
                     ssize_t(sizeof dos));
            QCOMPARE(QByteArray(value), QByteArray(dos));
        }
        // Only the two names remain, so the copy left no temporary file behind.
        QCOMPARE(namesIn(FRoot), QStringList({"dst", "src"}));
    }

    // Whatever the creation mask (022 here) would take away, a copy gets the source's
    // permissions, never its set-user-ID or set-group-ID bits.
    void copyKeepsEveryMode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("expected");
        QTest::newRow("plain") << 0644 << 0644;
        QTest::newRow("read-only") << 0444 << 0444;
        // 0777 keeps the group and other write bits that the 022 mask would remove, which shows
        // the copy sets its mode explicitly.
        QTest::newRow("bits the mask takes") << 0777 << 0777;
        QTest::newRow("group writable") << 0664 << 0664;
        QTest::newRow("sticky") << 01755 << 01755;
        // Set-user-ID is dropped, while the permission bits are kept.
        QTest::newRow("set-user-ID dropped") << 04755 << 0755;
    }
    void copyKeepsEveryMode() {
        QFETCH(int, mode);
        QFETCH(int, expected);
        QVERIFY(writeFile(at("src"), "data", mode_t(mode)));
        QCOMPARE(copyFile(at("src"), at("dst"), Placement::NoReplace), 0);
        struct stat st;
        QCOMPARE(::stat(at("dst"), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), expected);
        QCOMPARE(::unlink(at("dst")), 0);
        QCOMPARE(::unlink(at("src")), 0);
    }

    void copyNeverReplacesUnlessAsked() {
        QVERIFY(writeFile(at("src"), "new"));
        QVERIFY(writeFile(at("dst"), "old"));
        // With NoReplace an existing target gives EEXIST and its content stays as it was.
        QCOMPARE(copyFile(at("src"), at("dst"), Placement::NoReplace), EEXIST);
        QCOMPARE(readFile(at("dst")), QByteArray("old"));
        // Replace without a snapshot of the old target is refused with EINVAL; the caller has to
        // say what it expects to overwrite.
        QCOMPARE(copyFile(at("src"), at("dst"), Placement::Replace), EINVAL);
        QCOMPARE(readFile(at("dst")), QByteArray("old"));
        const EntrySnapshot old = snapshotOf(at("dst"));
        QCOMPARE(copyFile(at("src"), at("dst"), Placement::Replace, {}, nullptr, &old), 0);
        QCOMPARE(readFile(at("dst")), QByteArray("new"));
        QCOMPARE(namesIn(FRoot), QStringList({"dst", "src"}));
    }

    void failedCopyLeavesTargetWhole_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("read error") << int(EIO) << false;
        QTest::newRow("cancel") << 0 << true;
    }
    void failedCopyLeavesTargetWhole() {
        QFETCH(int, fault);
        QFETCH(bool, cancel);
        // 20 MiB gives at least two ReadData points, so the failure lands in the middle of the
        // copy.
        QVERIFY(writeFile(at("src"), pattern(20 * 1024 * 1024)));
        QVERIFY(writeFile(at("dst"), "old"));
        int chunks = 0;
        setFaultInjector([&](FaultPoint point, const QByteArray&) {
            // Fails only on the second read chunk; the first one has already been written to the
            // temporary copy.
            return point == FaultPoint::ReadData && ++chunks == 2 ? fault : 0;
        });
        // When cancelling, progress returns false once the second chunk is reached, so the copy
        // stops at the same place as the read error.
        const auto progress = [&](qint64) { return !cancel || chunks < 2; };
        const int expected = cancel ? ECANCELED : fault;
        const EntrySnapshot old = snapshotOf(at("dst"));
        QCOMPARE(copyFile(at("src"), at("dst"), Placement::Replace, progress, nullptr, &old),
                 expected);
        // The counter is reset so the second copy, to a new name, also fails on its own second
        // chunk.
        chunks = 0;
        QCOMPARE(copyFile(at("src"), at("new"), Placement::NoReplace, progress), expected);
        QCOMPARE(readFile(at("dst")), QByteArray("old"));
        // Neither the old target changed nor a file named "new" nor any temporary file remains.
        QCOMPARE(namesIn(FRoot), QStringList({"dst", "src"}));
    }

    void fullDiskLeavesNothingBehind() {
        // A 1 MiB tmpfs cannot hold the 2 MiB source, so the copy runs out of space part way.
        ScratchMount small("tmpfs", "size=1m");
        if (!small.isMounted())
            QSKIP("cannot mount a tmpfs here");
        QVERIFY(writeFile(at("big"), pattern(2 * 1024 * 1024)));
        QVERIFY(writeFile(small.file("dst"), "old"));
        const EntrySnapshot old = snapshotOf(small.file("dst"));
        QCOMPARE(copyFile(at("big"), small.file("dst"), Placement::Replace, {}, nullptr, &old),
                 ENOSPC);
        QCOMPARE(readFile(small.file("dst")), QByteArray("old"));
        // The mount holds only the old target, so the partial temporary copy, made on the target's
        // file system, was removed.
        QCOMPARE(namesIn(small.path()), QStringList({"dst"}));
    }

    void copyAcrossDevices() {
        ScratchMount other("tmpfs");
        if (!other.isMounted())
            QSKIP("cannot mount a tmpfs here");
        const QByteArray data = pattern(9 * 1024 * 1024);
        QVERIFY(writeFile(at("src"), data));
        // The target is on another mount, so this copy cannot share data blocks with the source.
        QCOMPARE(copyFile(at("src"), other.file("dst"), Placement::NoReplace), 0);
        QCOMPARE(readFile(other.file("dst")), data);
    }

    void specialFilesAreNeverRead() {
        QCOMPARE(::mkfifo(at("fifo"), 0644), 0);
        // copyFile refuses a FIFO, and a link to one, with EINVAL; special entries go through
        // copyFifo and copySymlink instead.
        QCOMPARE(copyFile(at("fifo"), at("x"), Placement::NoReplace), EINVAL);
        QCOMPARE(::symlink("fifo", at("link")), 0);
        QCOMPARE(copyFile(at("link"), at("x"), Placement::NoReplace), EINVAL);
        QCOMPARE(copyFifo(at("fifo"), at("fifo2")), 0);
        EntryStat entry;
        QCOMPARE(statEntry(at("fifo2"), entry), 0);
        QCOMPARE(entry.type, EntryType::Fifo);
        QCOMPARE(copySymlink(at("link"), at("link2")), 0);
        // symLinkTarget returns an absolute path, so the copied relative target "fifo" is compared
        // as at("fifo").
        QCOMPARE(QFile::symLinkTarget(QFile::decodeName(at("link2"))),
                 QFile::decodeName(at("fifo")));
        QCOMPARE(namesIn(FRoot), QStringList({"fifo", "fifo2", "link", "link2"}));
    }

    void renameNeverReplaces() {
        QVERIFY(writeFile(at("a"), "a"));
        QVERIFY(writeFile(at("b"), "b"));
        // Renaming onto an existing name gives EEXIST and leaves both files as they were.
        QCOMPARE(renameNoReplace(at("a"), at("b")), EEXIST);
        QCOMPARE(readFile(at("a")), QByteArray("a"));
        QCOMPARE(readFile(at("b")), QByteArray("b"));
        QCOMPARE(renameNoReplace(at("a"), at("c")), 0);
        QCOMPARE(readFile(at("c")), QByteArray("a"));
    }

    // A path that names no entry (empty, ending in "/", "." or "..", or cut short by a NUL
    // byte) is an error everywhere, never a success that did nothing or acted elsewhere.
    void pathsThatNameNoEntryAreRefused() {
        QVERIFY(QDir().mkpath(QFile::decodeName(at("dir/sub"))));
        QVERIFY(writeFile(at("dir/file"), "keep"));
        QVERIFY(writeFile(at("src"), "src"));
        QCOMPARE(::symlink("src", at("link")), 0);
        QCOMPARE(::mkfifo(at("fifo"), 0644), 0);
        // Its identity is compared at the end, to prove the folder was never removed and made
        // again.
        const EntrySnapshot dir = snapshotOf(at("dir"));
        using Call = std::function<int(const QByteArray&)>;
        // Calls that create, change or remove entries; each one must fail on every bad path below.
        const QList<std::pair<const char*, Call>> changing = {
            {"removeTree", [](const QByteArray& p) { return removeTree(p); }},
            {"removeTree, expected",
             [&](const QByteArray& p) { return removeTree(p, {}, {}, &dir); }},
            {"removeEntry", [&](const QByteArray& p) { return removeEntry(p, snapshotOf(p)); }},
            {"renameNoReplace from",
             [&](const QByteArray& p) { return renameNoReplace(p, at("x")); }},
            {"renameNoReplace to",
             [&](const QByteArray& p) { return renameNoReplace(at("src"), p); }},
            {"renameReplace",
             [&](const QByteArray& p) { return renameReplace(at("src"), p, snapshotOf(p)); }},
            {"makeDirectory", [](const QByteArray& p) { return makeDirectory(p); }},
            {"copyFile",
             [&](const QByteArray& p) { return copyFile(at("src"), p, Placement::NoReplace); }},
            {"copyFile, replace",
             [&](const QByteArray& p) {
                 const EntrySnapshot there = snapshotOf(p);
                 return copyFile(at("src"), p, Placement::Replace, {}, nullptr, &there);
             }},
            {"copySymlink", [&](const QByteArray& p) { return copySymlink(at("link"), p); }},
            {"copyFifo", [&](const QByteArray& p) { return copyFifo(at("fifo"), p); }},
            {"writeNewFile", [](const QByteArray& p) { return writeNewFile(p, "x"); }},
        };
        // Calls that only read; they are tried only on the empty and the NUL-cut path, because the
        // others still resolve to existing folders that reading may accept.
        const QList<std::pair<const char*, Call>> reading = {
            {"copyFile from",
             [&](const QByteArray& p) { return copyFile(p, at("copy"), Placement::NoReplace); }},
            {"statEntry",
             [](const QByteArray& p) {
                 EntryStat st;
                 return statEntry(p, st);
             }},
            {"statTarget",
             [](const QByteArray& p) {
                 EntryStat st;
                 return statTarget(p, st);
             }},
            {"listDirectory",
             [](const QByteArray& p) {
                 QList<QByteArray> n;
                 return listDirectory(p, n);
             }},
            {"listDirectoryStat",
             [](const QByteArray& p) {
                 QList<DirEntry> e;
                 return listDirectoryStat(p, e);
             }},
            {"syncFileSystem", [](const QByteArray& p) { return syncFileSystem(p); }},
            {"setMode", [](const QByteArray& p) { return setMode(p, 0700); }},
            {"copyDirectoryAttributes",
             [&](const QByteArray& p) { return copyDirectoryAttributes(p, at("dir/sub")); }},
            {"isSameOrInside",
             [&](const QByteArray& p) { return isSameOrInside(p, dir.identity) ? 0 : 1; }},
            {"mountRootOf", [](const QByteArray& p) { return mountRootOf(p).isEmpty() ? 1 : 0; }},
        };
        // The embedded NUL would make a C call see just at("dir"), so acting on it would hit the
        // real folder; the library has to refuse the whole path.
        const QByteArray cut = at("dir") + QByteArray("\0/x", 3);
        for (const QByteArray& path :
             {QByteArray(), at("dir") + '/', at("dir/sub") + "/.", at("dir/sub") + "/..", cut}) {
            for (const auto& [what, call] : changing)
                QVERIFY2(call(path) != 0, what + (" on " + path.toPercentEncoding("/")));
        }
        for (const QByteArray& path : {QByteArray(), cut}) {
            for (const auto& [what, call] : reading)
                QVERIFY2(call(path) != 0, what + (" on " + path.toPercentEncoding("/")));
        }
        // Every entry, content and identity is unchanged after all the refused calls.
        QCOMPARE(namesIn(FRoot), QStringList({"dir", "fifo", "link", "src"}));
        QCOMPARE(namesIn(at("dir")), QStringList({"file", "sub"}));
        QCOMPARE(namesIn(at("dir/sub")), QStringList());
        QCOMPARE(readFile(at("dir/file")), QByteArray("keep"));
        QCOMPARE(snapshotOf(at("dir")).identity, dir.identity);
    }

    // A rename never merges two names of one file, and the fallbacks for file systems that
    // refuse RENAME_NOREPLACE never replace anything either. Setup entries: "name=content"
    // a file, "name@other" a hard link of other, "name/" a folder.
    void renameNeverReplacesNorMergesLinks_data() {
        QTest::addColumn<QStringList>("setup");
        // The injected error makes the library take its fallback path for file systems without
        // RENAME_NOREPLACE.
        QTest::addColumn<int>("refused"); // what the kernel's renameat2 answers; 0: nothing
        QTest::addColumn<int>("expected");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("free name") << QStringList{"a=1"} << 0 << 0 << QStringList{"b"};
        QTest::newRow("taken name")
            << QStringList{"a=1", "b=2"} << 0 << int(EEXIST) << QStringList{"a", "b"};
        // rename(2) on two links of one file succeeds and removes nothing, so EEXIST here means
        // the library detects that case itself.
        QTest::newRow("two links of one file")
            << QStringList{"a=1", "b@a"} << 0 << int(EEXIST) << QStringList{"a", "b"};
        // The upper-case name has to be rejected as well.
        QTest::newRow("two links differing in case")
            << QStringList{"a=1", "B@a"} << 0 << int(EEXIST) << QStringList{"a", "B"};
        for (const int refused : {int(EINVAL), int(ENOSYS), int(EPERM)}) {
            // strerrorname_np gives the errno's symbolic name, such as EINVAL, to use in the row
            // label.
            const QByteArray name = QByteArray(strerrorname_np(refused)) + ", ";
            QTest::newRow(name + "free name")
                << QStringList{"a=1"} << refused << 0 << QStringList{"b"};
            QTest::newRow(name + "taken name")
                << QStringList{"a=1", "b=2"} << refused << int(EEXIST) << QStringList{"a", "b"};
            QTest::newRow(name + "two links of one file")
                << QStringList{"a=1", "b@a"} << refused << int(EEXIST) << QStringList{"a", "b"};
            QTest::newRow(name + "folder, free name")
                << QStringList{"a/"} << refused << 0 << QStringList{"b"};
            QTest::newRow(name + "folder onto an empty folder")
                << QStringList{"a/", "b/"} << refused << int(EEXIST) << QStringList{"a", "b"};
            QTest::newRow(name + "folder onto a file")
                << QStringList{"a/", "b=2"} << refused << int(EEXIST) << QStringList{"a", "b"};
        }
    }
    void renameNeverReplacesNorMergesLinks() {
        QFETCH(QStringList, setup);
        QFETCH(int, refused);
        QFETCH(int, expected);
        QFETCH(QStringList, after);
        QMap<QString, QByteArray> contents;
        for (const QString& entry : std::as_const(setup)) {
            // The first character is the entry's name; the rest tells the kind: "/" for a folder,
            // "@x" for a hard link of x, "=text" for a file with that content.
            const QByteArray name = entry.left(1).toUtf8();
            if (entry.endsWith(u'/')) {
                QCOMPARE(::mkdir(at(name), 0755), 0);
            } else if (entry.at(1) == u'@') {
                QCOMPARE(::link(at(entry.mid(2).toUtf8()), at(name)), 0);
                // A hard link shares its content, so it is expected to read the same as the
                // original.
                contents[name] = contents.value(entry.mid(2));
            } else {
                QVERIFY(writeFile(at(name), entry.mid(2).toUtf8()));
                contents[name] = entry.mid(2).toUtf8();
            }
        }
        const QString from = setup.first().left(1);
        // From stays in "after" only when the rename fails; the target is then the other name. For
        // example, {"a","b"} gives "b", and a bare {"b"} gives "b" as well.
        const QString to = after.contains(from) ? after.last() : after.first();
        int calls = 0;
        setFaultInjector([&](FaultPoint point, const QByteArray&) {
            // Only the first Rename point is refused, so the fallback's own steps run unhindered.
            return point == FaultPoint::Rename && calls++ == 0 ? refused : 0;
        });
        QCOMPARE(renameNoReplace(at(from.toUtf8()), at(to.toUtf8())), expected);
        QCOMPARE(namesIn(FRoot), after);
        for (auto it = contents.cbegin(); it != contents.cend(); ++it) {
            // After a successful rename the moved content is read under its new name.
            const QString now = expected == 0 && it.key() == from ? to : it.key();
            QCOMPARE(readFile(at(now.toUtf8())), it.value());
        }
    }

    // A replacement reaches its device before it takes the old file's place; a new file is
    // not flushed (it replaces nothing, and cp does not flush either).
    void replacementIsFlushedBeforeItTakesThePlace_data() {
        QTest::addColumn<bool>("replace");
        QTest::addColumn<int>("flushError");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("replacement")
            << true << 0 << QStringList{"flush", "replace"} << QByteArray("new");
        QTest::newRow("flush fails")
            << true << int(EIO) << QStringList{"flush"} << QByteArray("old");
        QTest::newRow("new file") << false << 0 << QStringList{} << QByteArray("new");
    }
    void replacementIsFlushedBeforeItTakesThePlace() {
        QFETCH(bool, replace);
        QFETCH(int, flushError);
        QFETCH(QStringList, order);
        QFETCH(QByteArray, result);
        QVERIFY(writeFile(at("src"), "new"));
        if (replace)
            QVERIFY(writeFile(at("dst"), "old"));
        const EntrySnapshot old = snapshotOf(at("dst"));
        QStringList seen;
        // Only events on the target path are recorded, so the order shows the flush of the final
        // name came before the replacement.
        setFaultInjector([&](FaultPoint point, const QByteArray& path) {
            if (path != at("dst"))
                return 0;
            if (point == FaultPoint::Flush)
                return seen.append("flush"), flushError;
            if (point == FaultPoint::Replace)
                seen.append("replace");
            return 0;
        });
        QCOMPARE(copyFile(at("src"), at("dst"), replace ? Placement::Replace : Placement::NoReplace,
                          {}, nullptr, replace ? &old : nullptr),
                 flushError);
        QCOMPARE(seen, order);
        QCOMPARE(readFile(at("dst")), result);
        // A failed flush left no temporary file behind either.
        QCOMPARE(namesIn(FRoot), QStringList({"dst", "src"}));
    }

    // Whatever replaces or removes an entry checks, just before it acts, that the entry is
    // still the version it was told about; a file changed underneath stays as it is.
    void changedUnderneathIsNeverReplacedOrRemoved_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("inPlace"); // rewritten in place, or replaced by another file
        for (const char* operation : {"copyFile", "copySymlink", "copyFifo", "renameReplace",
                                      "removeEntry", "removeTree"}) {
            QTest::newRow(QByteArray(operation) + ", rewritten") << QString(operation) << true;
            QTest::newRow(QByteArray(operation) + ", replaced") << QString(operation) << false;
        }
        // A new copy that fails is removed only while its name still holds the file the copy
        // created; a file someone put there meanwhile stays.
        QTest::newRow("new copy, failed, replaced") << "new copy, failed" << false;
    }
    void changedUnderneathIsNeverReplacedOrRemoved() {
        QFETCH(QString, operation);
        QFETCH(bool, inPlace);
        const QByteArray dst = at("dst");
        QVERIFY(writeFile(at("src"), "new"));
        QCOMPARE(::symlink("src", at("link")), 0);
        QCOMPARE(::mkfifo(at("fifo"), 0644), 0);
        const bool fresh = operation == "new copy, failed";
        if (!fresh)
            QVERIFY(writeFile(dst, "old"));
        const EntrySnapshot old = snapshotOf(dst);
        // Picks the point just before the operation acts: Remove for the removals, ReadData for
        // the failing new copy, Replace for the rest.
        const FaultPoint point = operation.startsWith("remove") ? FaultPoint::Remove
                                 : fresh                        ? FaultPoint::ReadData
                                                                : FaultPoint::Replace;
        bool struck = false;
        // Inside this callback at is the FaultPoint parameter, which hides the member function
        // at().
        setFaultInjector([&](FaultPoint at, const QByteArray& path) {
            // Strikes once. A fresh copy strikes on any path, because the ReadData point is
            // reached with the source's path.
            if (struck || at != point || (!fresh && path != dst))
                return 0;
            struck = true;
            // A rewrite in place keeps the same inode, so the staleness check cannot rest on
            // identity alone; a rename puts a different inode under the same name.
            if (inPlace) {
                QFile file(QFile::decodeName(dst));
                file.open(QIODevice::WriteOnly | QIODevice::Truncate);
                file.write("changed");
            } else {
                writeFile(dst + ".user", "changed");
                ::rename(dst + ".user", dst);
            }
            // The failing new copy must then clean up, and must spare the file that now holds its
            // name.
            return fresh ? EIO : 0;
        });
        int error = -1;
        if (operation == "copyFile" || fresh)
            error = copyFile(at("src"), dst, fresh ? Placement::NoReplace : Placement::Replace, {},
                             nullptr, fresh ? nullptr : &old);
        else if (operation == "copySymlink")
            error = copySymlink(at("link"), dst, nullptr, &old);
        else if (operation == "copyFifo")
            error = copyFifo(at("fifo"), dst, nullptr, &old);
        else if (operation == "renameReplace")
            error = renameReplace(at("src"), dst, old);
        else if (operation == "removeEntry")
            error = removeEntry(dst, old);
        else if (operation == "removeTree")
            error = removeTree(dst, {}, nullptr, &old);
        QVERIFY(struck);
        // Every guarded operation detects the change and reports ESTALE; the failed copy keeps its
        // own error.
        QCOMPARE(error, fresh ? int(EIO) : int(ESTALE));
        QCOMPARE(readFile(dst), QByteArray("changed"));
        // Nothing was removed or left behind, and the source is still there.
        QCOMPARE(namesIn(FRoot), QStringList({"dst", "fifo", "link", "src"}));
        QCOMPARE(readFile(at("src")), QByteArray("new"));
    }

    void removeTreeKeepsLinkedAndMountedFolders() {
        QVERIFY(QDir().mkpath(QFile::decodeName(at("outside"))));
        QVERIFY(writeFile(at("outside/keep"), "keep"));
        QVERIFY(QDir().mkpath(QFile::decodeName(at("tree/sub"))));
        QVERIFY(writeFile(at("tree/sub/file"), "x"));
        QCOMPARE(::symlink(at("outside"), at("tree/sub/link")), 0);
        int removed = 0;
        // The callback counts each entry removed and returns true to go on; 4 means tree, sub,
        // file and the link itself.
        QCOMPARE(removeTree(at("tree"), [&](const QByteArray&, bool) { return ++removed > 0; }), 0);
        QCOMPARE(removed, 4);
        // The link was removed without following it, so the folder it points to is untouched.
        QCOMPARE(readFile(at("outside/keep")), QByteArray("keep"));
        QVERIFY(!QFileInfo::exists(QFile::decodeName(at("tree"))));

        ScratchMount mounted("tmpfs");
        if (!mounted.isMounted())
            QSKIP("cannot mount a tmpfs here");
        QVERIFY(writeFile(mounted.file("keep"), "keep"));
        QByteArray failed;
        // A mount point is not removed; EXDEV comes back with the mount root as the failed path.
        QCOMPARE(removeTree(mounted.path(), {}, &failed), EXDEV);
        QCOMPARE(failed, mounted.path());
        QCOMPARE(readFile(mounted.file("keep")), QByteArray("keep"));
    }

    void removeTreeStopsAtFirstFailure() {
        QVERIFY(QDir().mkpath(QFile::decodeName(at("tree/sub"))));
        QVERIFY(writeFile(at("tree/sub/file"), "x"));
        setFaultInjector([&](FaultPoint point, const QByteArray& path) {
            // Only the file removal fails, so the removal stops there.
            return point == FaultPoint::Remove && path.endsWith("/file") ? EIO : 0;
        });
        QByteArray failed;
        QCOMPARE(removeTree(at("tree"), {}, &failed), EIO);
        // The failed path names the exact entry, and the file is still there.
        QCOMPARE(failed, at("tree/sub/file"));
        QCOMPARE(readFile(at("tree/sub/file")), QByteArray("x"));
    }

    void insideAndMountRoot() {
        QVERIFY(QDir().mkpath(QFile::decodeName(at("a/b/c"))));
        QCOMPARE(::symlink(at("a/b"), at("alias")), 0);
        EntryStat a;
        QCOMPARE(statEntry(at("a"), a), 0);
        QVERIFY(isSameOrInside(at("a"), a.identity));
        // The path is resolved through the alias link, so alias/c counts as inside a.
        QVERIFY(isSameOrInside(at("alias/c"), a.identity));
        // The parent of a is not inside it.
        QVERIFY(!isSameOrInside(FRoot, a.identity));

        ScratchMount mounted("tmpfs");
        if (!mounted.isMounted())
            QSKIP("cannot mount a tmpfs here");
        QVERIFY(QDir().mkpath(QFile::decodeName(mounted.file("x/y"))));
        // A folder deep in the mount reports the mount point as its root.
        QCOMPARE(mountRootOf(mounted.file("x/y")), mounted.path());
    }
};

// The copies are made under the usual creation mask, whatever the shell that runs the tests
// has; the program reads it once.
int main(int argc, char** argv) {
    ::umask(022);
    // Runs the test object with the umask already set, calling init and cleanup around each slot.
    QCoreApplication app(argc, argv);
    TestFileSystemOps test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_filesystemops.moc"
