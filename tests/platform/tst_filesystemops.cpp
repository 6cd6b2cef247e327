#include "platform/FileSystemOps.h"

#include "ScratchMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace platform;
using namespace platform::fsops;

namespace {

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
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray pattern(qsizetype size) {
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 4096) & 0xFF);
    return data;
}

// Names in a folder; a leftover temporary file of a failed copy shows here.
QStringList namesIn(const QByteArray& dir) {
    return QDir(QFile::decodeName(dir))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestFileSystemOps : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;
    QByteArray FRoot;

    QByteArray at(const char* name) const { return FRoot + '/' + name; }

private slots:
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        FRoot = QFile::encodeName(FDir->path());
        setFaultInjector({});
    }
    void cleanup() { setFaultInjector({}); }

    void copyKeepsDataModeTimesAndDosAttributes() {
        const QByteArray data = pattern(3 * 1024 * 1024 + 17);
        QVERIFY(writeFile(at("src"), data, 0640));
        const char dos[] = "0x22";
        const bool xattrs = ::setxattr(at("src"), "user.DOSATTRIB", dos, sizeof dos, 0) == 0;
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
        QCOMPARE(namesIn(FRoot), QStringList({"dst", "src"}));
    }

    void copyNeverReplacesUnlessAsked() {
        QVERIFY(writeFile(at("src"), "new"));
        QVERIFY(writeFile(at("dst"), "old"));
        QCOMPARE(copyFile(at("src"), at("dst"), Placement::NoReplace), EEXIST);
        QCOMPARE(readFile(at("dst")), QByteArray("old"));
        QCOMPARE(copyFile(at("src"), at("dst"), Placement::Replace), 0);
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
        QVERIFY(writeFile(at("src"), pattern(20 * 1024 * 1024)));
        QVERIFY(writeFile(at("dst"), "old"));
        int chunks = 0;
        setFaultInjector([&](FaultPoint point, const QByteArray&) {
            return point == FaultPoint::ReadData && ++chunks == 2 ? fault : 0;
        });
        const auto progress = [&](qint64) { return !cancel || chunks < 2; };
        const int expected = cancel ? ECANCELED : fault;
        QCOMPARE(copyFile(at("src"), at("dst"), Placement::Replace, progress), expected);
        chunks = 0;
        QCOMPARE(copyFile(at("src"), at("new"), Placement::NoReplace, progress), expected);
        QCOMPARE(readFile(at("dst")), QByteArray("old"));
        QCOMPARE(namesIn(FRoot), QStringList({"dst", "src"}));
    }

    void fullDiskLeavesNothingBehind() {
        ScratchMount small("tmpfs", "size=1m");
        if (!small.isMounted())
            QSKIP("cannot mount a tmpfs here");
        QVERIFY(writeFile(at("big"), pattern(2 * 1024 * 1024)));
        QVERIFY(writeFile(small.file("dst"), "old"));
        QCOMPARE(copyFile(at("big"), small.file("dst"), Placement::Replace), ENOSPC);
        QCOMPARE(readFile(small.file("dst")), QByteArray("old"));
        QCOMPARE(namesIn(small.path()), QStringList({"dst"}));
    }

    void copyAcrossDevices() {
        ScratchMount other("tmpfs");
        if (!other.isMounted())
            QSKIP("cannot mount a tmpfs here");
        const QByteArray data = pattern(9 * 1024 * 1024);
        QVERIFY(writeFile(at("src"), data));
        QCOMPARE(copyFile(at("src"), other.file("dst"), Placement::NoReplace), 0);
        QCOMPARE(readFile(other.file("dst")), data);
    }

    void specialFilesAreNeverRead() {
        QCOMPARE(::mkfifo(at("fifo"), 0644), 0);
        QCOMPARE(copyFile(at("fifo"), at("x"), Placement::NoReplace), EINVAL);
        QCOMPARE(::symlink("fifo", at("link")), 0);
        QCOMPARE(copyFile(at("link"), at("x"), Placement::NoReplace), EINVAL);
        QCOMPARE(copyFifo(at("fifo"), at("fifo2")), 0);
        EntryStat entry;
        QCOMPARE(statEntry(at("fifo2"), entry), 0);
        QCOMPARE(entry.type, EntryType::Fifo);
        QCOMPARE(copySymlink(at("link"), at("link2")), 0);
        QCOMPARE(QFile::symLinkTarget(QFile::decodeName(at("link2"))),
                 QFile::decodeName(at("fifo")));
        QCOMPARE(namesIn(FRoot), QStringList({"fifo", "fifo2", "link", "link2"}));
    }

    void renameNeverReplaces() {
        QVERIFY(writeFile(at("a"), "a"));
        QVERIFY(writeFile(at("b"), "b"));
        QCOMPARE(renameNoReplace(at("a"), at("b")), EEXIST);
        QCOMPARE(readFile(at("a")), QByteArray("a"));
        QCOMPARE(readFile(at("b")), QByteArray("b"));
        QCOMPARE(renameNoReplace(at("a"), at("c")), 0);
        QCOMPARE(readFile(at("c")), QByteArray("a"));
    }

    void removeTreeKeepsLinkedAndMountedFolders() {
        QVERIFY(QDir().mkpath(QFile::decodeName(at("outside"))));
        QVERIFY(writeFile(at("outside/keep"), "keep"));
        QVERIFY(QDir().mkpath(QFile::decodeName(at("tree/sub"))));
        QVERIFY(writeFile(at("tree/sub/file"), "x"));
        QCOMPARE(::symlink(at("outside"), at("tree/sub/link")), 0);
        int removed = 0;
        QCOMPARE(removeTree(at("tree"), [&](const QByteArray&, bool) { return ++removed > 0; }), 0);
        QCOMPARE(removed, 4);
        QCOMPARE(readFile(at("outside/keep")), QByteArray("keep"));
        QVERIFY(!QFileInfo::exists(QFile::decodeName(at("tree"))));

        ScratchMount mounted("tmpfs");
        if (!mounted.isMounted())
            QSKIP("cannot mount a tmpfs here");
        QVERIFY(writeFile(mounted.file("keep"), "keep"));
        QByteArray failed;
        QCOMPARE(removeTree(mounted.path(), {}, &failed), EXDEV);
        QCOMPARE(failed, mounted.path());
        QCOMPARE(readFile(mounted.file("keep")), QByteArray("keep"));
    }

    void removeTreeStopsAtFirstFailure() {
        QVERIFY(QDir().mkpath(QFile::decodeName(at("tree/sub"))));
        QVERIFY(writeFile(at("tree/sub/file"), "x"));
        setFaultInjector([&](FaultPoint point, const QByteArray& path) {
            return point == FaultPoint::Remove && path.endsWith("/file") ? EIO : 0;
        });
        QByteArray failed;
        QCOMPARE(removeTree(at("tree"), {}, &failed), EIO);
        QCOMPARE(failed, at("tree/sub/file"));
        QCOMPARE(readFile(at("tree/sub/file")), QByteArray("x"));
    }

    void insideAndMountRoot() {
        QVERIFY(QDir().mkpath(QFile::decodeName(at("a/b/c"))));
        QCOMPARE(::symlink(at("a/b"), at("alias")), 0);
        EntryStat a;
        QCOMPARE(statEntry(at("a"), a), 0);
        QVERIFY(isSameOrInside(at("a"), a.identity));
        QVERIFY(isSameOrInside(at("alias/c"), a.identity));
        QVERIFY(!isSameOrInside(FRoot, a.identity));

        ScratchMount mounted("tmpfs");
        if (!mounted.isMounted())
            QSKIP("cannot mount a tmpfs here");
        QVERIFY(QDir().mkpath(QFile::decodeName(mounted.file("x/y"))));
        QCOMPARE(mountRootOf(mounted.file("x/y")), mounted.path());
    }
};

QTEST_GUILESS_MAIN(TestFileSystemOps)
#include "tst_filesystemops.moc"
