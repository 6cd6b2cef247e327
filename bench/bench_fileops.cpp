// The file engine against the standard tools, in one run, warm cache, best of three:
// copying one large file (cp), a tree of 20,000 files of 4 KiB in 200 folders (cp -r), moving
// that tree to another device (mv) and deleting it (rm -rf). The engine runs as the program
// runs it: TFileOperator::Execute with its worker thread, no dialogs.

#include "fileops/TFileOperator.h"
#include "platform/DriveMap.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr int kRuns = 3;
// The tree holds kFolders × kFilesPerFolder = 200 × 100 = 20,000 files of kSmallFile bytes each.
constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 100;
constexpr qint64 kSmallFile = 4096;
constexpr qint64 kGiB = 1024LL * 1024 * 1024;

// Returns the space available to an unprivileged user, in bytes. It returns 0 when statvfs fails,
// which leaves room negative and skips the large-file case.
qint64 freeBytes(const QByteArray& dir) {
    struct statvfs fs;
    return statvfs(dir.constData(), &fs) == 0 ? qint64(fs.f_bavail) * qint64(fs.f_frsize) : 0;
}

// Returns 0 when stat fails. The move case compares two results, so two failures look like one
// device and that case is skipped.
quint64 deviceOf(const QByteArray& dir) {
    struct stat st;
    return stat(dir.constData(), &st) == 0 ? quint64(st.st_dev) : 0;
}

// Fills the file in 1 MiB writes, the last one short when size is not a multiple of 1 MiB. The
// first byte of each block is set to the block's index, truncated to a char, so neighbouring
// blocks differ. A single short write fails the whole file.
bool writeFile(const QByteArray& path, qint64 size) {
    const int fd = open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    QByteArray block(1024 * 1024, 'x');
    for (qint64 done = 0; done < size;) {
        const qint64 n = std::min<qint64>(block.size(), size - done);
        block[0] = char(done / block.size());
        if (write(fd, block.constData(), size_t(n)) != n)
            return close(fd), false;
        done += n;
    }
    return close(fd) == 0;
}

// Makes folder0 … folder199 under root, each holding file0.dat … file99.dat. It stops at the first
// failure.
bool makeTree(const QByteArray& root) {
    for (int d = 0; d < kFolders; ++d) {
        const QByteArray dir = root + "/folder" + QByteArray::number(d);
        if (!QDir().mkpath(QFile::decodeName(dir)))
            return false;
        for (int i = 0; i < kFilesPerFolder; ++i)
            if (!writeFile(dir + "/file" + QByteArray::number(i) + ".dat", kSmallFile))
                return false;
    }
    return true;
}

// QProcess::execute waits for the program and returns its exit code. Only a normal exit with 0
// counts as success.
bool tool(const QString& program, const QStringList& args) {
    return QProcess::execute(program, args) == 0;
}

// Errors from rm are ignored, including a path that does not exist.
void removeAll(const QByteArray& path) {
    tool(QStringLiteral("rm"), {QStringLiteral("-rf"), QFile::decodeName(path)});
}

// Times run once after prepare; both untimed steps flush the disk so that writeback of one
// case does not land in the next.
double timed(const std::function<void()>& prepare, const std::function<bool()>& run) {
    prepare();
    sync();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = run();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // A failed run is only reported: its time still takes part in the minimum.
    if (!ok)
        std::fprintf(stderr, "a run failed\n");
    return elapsed.count();
}

// prepare runs untimed before every timed step, so the engine and the tool each start from the
// same state.
struct Case {
    std::function<void()> prepare;
    std::function<bool()> ours;
    std::function<bool()> ref;
};

// A first argument runs only the cases whose names contain it.
QString gOnly;

void report(const char* name, const Case& c) {
    if (!gOnly.isEmpty() && !QString::fromLatin1(name).contains(gOnly))
        return;
    double ours = 1e9, ref = 1e9;
    // In each of the kRuns rounds, the tool is timed and then the engine, each after its own
    // prepare and sync. The best time of each side is printed, and a ratio below 1 means the
    // engine was faster.
    for (int i = 0; i < kRuns; ++i) {
        ref = std::min(ref, timed(c.prepare, c.ref));
        ours = std::min(ours, timed(c.prepare, c.ours));
    }
    std::printf("%s ours=%.4f ref=%.4f ratio=%.2f\n", name, ours, ref, ours / ref);
    std::fflush(stdout);
}

// Runs the engine with no confirmations and no dialogs. Delete passes an empty target, so
// OperandTo stays unset. The result is whatever Execute returns.
bool engine(TFileOperation operation, const QString& from, const QString& to) {
    TFileOperator op;
    op.Operation = operation;
    op.Flags = foNoConfirmation | foNoConfirmMkDir | foSilent;
    op.OperandFrom = {from};
    if (!to.isEmpty())
        op.OperandTo = {to};
    return op.Execute();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc > 1)
        gOnly = QString::fromLocal8Bit(argv[1]);
    const QString parent = qEnvironmentVariableIsSet("NORVANE_BENCH_DIR")
                               ? qEnvironmentVariable("NORVANE_BENCH_DIR")
                               : QStringLiteral("/tmp");
    QTemporaryDir tmp(parent + QStringLiteral("/norvane-bench-XXXXXX"));
    // The second device is used only by the move case. Its validity is checked there, not here.
    QTemporaryDir other(QStringLiteral("/dev/shm/norvane-bench-XXXXXX"));
    const QByteArray c = QFile::encodeName(tmp.path());
    const QByteArray d = QFile::encodeName(other.path());
    if (!tmp.isValid()) {
        std::fprintf(stderr, "cannot create the test directory under %s\n", qPrintable(parent));
        return 1;
    }
    // Maps C: to the main temp folder and D: to the /dev/shm folder. The engine gets drive paths
    // while the tools get the matching host paths.
    QFile map(tmp.filePath(QStringLiteral("drives.ini")));
    map.open(QIODevice::WriteOnly);
    map.write("[C]\nPath=" + c + "\nType=fixed\n[D]\nPath=" + d + "\nType=ramdisk\n");
    map.close();
    platform::DriveMap::setInstance(platform::DriveMap::fromMapFile(map.fileName()));

    // The large file needs room for the source and two copies; scale it down when short.
    const qint64 treeBytes = qint64(kFolders) * kFilesPerFolder * (kSmallFile + 4096);
    // treeBytes counts each tree file at twice its data: 200 × 100 × 8192 = 163,840,000 bytes.
    qint64 bigSize = kGiB;
    const qint64 room = freeBytes(c) - 4 * treeBytes - 512LL * 1024 * 1024;
    if (room < 3 * bigSize) {
        // room keeps four trees plus 512 MiB aside. With 2 GiB free: room = 2,147,483,648 −
        // 655,360,000 − 536,870,912 = 955,252,736, which is below 3 GiB. So bigSize = room / 3,
        // rounded down to whole MiB, = 303 MiB.
        bigSize = std::max<qint64>(room / 3, 0) & ~(1024LL * 1024 - 1);
        std::fprintf(stderr, "bench_fileops: only %lld MiB free: the large file is %lld MiB\n",
                     static_cast<long long>(freeBytes(c) >> 20),
                     static_cast<long long>(bigSize >> 20));
    }
    // The large file is written only when the filter is empty or could match one of the two names
    // this case is reported under.
    if (bigSize > 0 &&
        (gOnly.isEmpty() || gOnly.startsWith(QLatin1String("copy_l")) ||
         gOnly.startsWith(QLatin1String("copy_1"))) &&
        writeFile(c + "/big.bin", bigSize)) {
        // cp gets the ref folder with a trailing slash, so it copies big.bin into that folder, as
        // the engine copies it into C:\ours.
        report(bigSize == kGiB ? "copy_1gib" : "copy_large_scaled",
               {[&] {
                    removeAll(c + "/ours");
                    removeAll(c + "/ref");
                    QDir().mkpath(QFile::decodeName(c + "/ours"));
                    QDir().mkpath(QFile::decodeName(c + "/ref"));
                },
                [&] { return engine(foCopy, "C:\\big.bin", "C:\\ours"); },
                [&] {
                    return tool(
                        "cp", {QFile::decodeName(c + "/big.bin"), QFile::decodeName(c + "/ref/")});
                }});
        // The big file and both copies are removed before the tree is made.
        removeAll(c + "/ours");
        removeAll(c + "/ref");
        QFile::remove(QFile::decodeName(c + "/big.bin"));
    }

    if (!makeTree(c + "/tree")) {
        std::fprintf(stderr, "cannot create the tree\n");
        return 1;
    }
    const QString tree = QFile::decodeName(c + "/tree");
    // Only ours is created in advance, as the engine's target, so the engine produces ours/tree.
    // cp -r creates ref itself as a copy of the tree.
    report("copy_tree_20k", {[&] {
                                 removeAll(c + "/ours");
                                 removeAll(c + "/ref");
                                 QDir().mkpath(QFile::decodeName(c + "/ours"));
                             },
                             [&] { return engine(foCopy, "C:\\tree", "C:\\ours"); },
                             [&] {
                                 return tool("cp", {"-r", tree, QFile::decodeName(c + "/ref")});
                             }});

    // Moving to another device cannot be a plain rename. The case needs a valid /dev/shm folder on
    // a device other than C:'s, with room for two trees, because both moved copies land there.
    if (other.isValid() && deviceOf(d) != deviceOf(c) && freeBytes(d) > 2 * treeBytes) {
        report("move_tree_20k_other_device",
               {[&] {
                    removeAll(d + "/ours");
                    removeAll(d + "/ref");
                    removeAll(c + "/ours");
                    removeAll(c + "/ref");
                    // Each side gets its own fresh copy of the tree, made untimed.
                    tool("cp", {"-r", tree, QFile::decodeName(c + "/ours")});
                    tool("cp", {"-r", tree, QFile::decodeName(c + "/ref")});
                },
                [&] { return engine(foMove, "C:\\ours", "D:\\"); },
                [&] {
                    return tool("mv", {QFile::decodeName(c + "/ref"), QFile::decodeName(d + "/")});
                }});
        removeAll(d + "/ours");
        removeAll(d + "/ref");
    } else {
        std::fprintf(stderr,
                     "bench_fileops: no second device with room at /dev/shm: no move case\n");
    }

    // Uses the same untimed copies as the move case. The engine deletes C:\ours while rm -rf
    // deletes ref.
    report("delete_tree_20k", {[&] {
                                   removeAll(c + "/ours");
                                   removeAll(c + "/ref");
                                   tool("cp", {"-r", tree, QFile::decodeName(c + "/ours")});
                                   tool("cp", {"-r", tree, QFile::decodeName(c + "/ref")});
                               },
                               [&] { return engine(foDelete, "C:\\ours", QString()); },
                               [&] {
                                   return tool("rm", {"-rf", QFile::decodeName(c + "/ref")});
                               }});
    return 0;
}
