// Counts a tree of 100,000 small files in 1,000 folders with the program's tree count (what the
// folder sizes of the lists and the directory panel use) and with `du -sxb` in the same run,
// warm cache, best of three runs.

#include "platform/TreeCount.h"

#include "BenchSupport.h"

#include <QProcess>

#include <cstdio>

namespace {

constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 100;

bool makeTree(const TBenchFolder& folder) {
    if (!folder.MakeFolder(QStringLiteral("tree")))
        return false;
    for (int i = 0; i < kFolders; ++i) {
        const QString parent = QStringLiteral("tree/%1").arg(i / 50);
        if (i % 50 == 0 && !folder.MakeFolder(parent))
            return false;
        if (!folder.MakeFolder(parent + QStringLiteral("/%1").arg(i), kFilesPerFolder))
            return false;
    }
    return true;
}

bool runDu(const QByteArray& dir) {
    QProcess du;
    du.start(QStringLiteral("du"), {"-sxb", QFile::decodeName(dir)});
    return du.waitForFinished(-1) && du.exitCode() == 0;
}

} // namespace

int main() {
    TBenchFolder folder;
    if (!makeTree(folder))
        return 1;
    const QByteArray tree = folder.Host(QStringLiteral("tree"));
    std::atomic<bool> cancel{false};
    platform::TreeCount count;
    const double own = best([&] { count = platform::countTree(tree, cancel); });
    const double du = best([&] { runDu(tree); });
    std::printf("tree count: %llu files, %llu folders, complete %d\n",
                static_cast<unsigned long long>(count.files),
                static_cast<unsigned long long>(count.folders), int(count.complete));
    std::printf("countTree %.3f s, du -sxb %.3f s, ratio %.2f\n", own, du, own / du);
    return 0;
}
