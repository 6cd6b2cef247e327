// Loads a directory of 100,000 empty files through a file list (enumerate, filter, build the
// records, sort by name, until OnLoaded) against `ls -l` of the same directory in the same
// run, warm cache, best of three. Also reports the heap the loaded list holds per entry
// beyond the names, and times a re-sort by size and a mask change on the loaded list.

#include "BenchSupport.h"
#include "filelist/TDirView.h"
#include "platform/DriveMap.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kFiles = 100000;

void runUntilLoaded(TDirView& view, const std::function<void()>& start) {
    QEventLoop loop;
    const QMetaObject::Connection done =
        QObject::connect(&view, &TDirView::OnLoaded, &loop, &QEventLoop::quit);
    start();
    if (view.Loading())
        loop.exec();
    QObject::disconnect(done);
}

void lsLong(const QByteArray& dir) {
    const QByteArray command = "ls -l '" + dir + "' >/dev/null";
    if (std::system(command.constData()) != 0)
        std::fprintf(stderr, "ls -l failed\n");
}

size_t heapInUse() {
    malloc_trim(0);
    return mallinfo2().uordblks;
}

// What the names alone take: the same names as deep copies.
size_t namesHeap(const TDirView& view) {
    const size_t before = heapInUse();
    std::vector<QString> names;
    names.reserve(size_t(view.Count()));
    for (int i = 0; i < view.Count(); ++i)
        names.emplace_back(view.Item(i).Name.constData(), view.Item(i).Name.size());
    const size_t after = heapInUse();
    return after - before;
}

long peakKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void report(const char* name, double ours, double ref) {
    std::printf("%s ours=%.4f ref=%.4f ratio=%.2f\n", name, ours, ref, ours / ref);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TBenchFolder folder;
    if (!folder.MakeFolder(QStringLiteral("c"), kFiles) || !folder.MapDriveC(QStringLiteral("c")))
        return 1;
    const QByteArray dir = folder.Host(QStringLiteral("c"));

    const double ref = best([&] { lsLong(dir); });
    TDirView view;
    const size_t heapBefore = heapInUse();
    const double ours =
        best([&] { runUntilLoaded(view, [&] { view.Load(QStringLiteral("C:\\")); }); });
    if (view.Count() != kFiles + 1)
        std::fprintf(stderr, "listed %d entries, expected %d\n", view.Count(), kFiles + 1);
    const size_t heapLoaded = heapInUse();
    const size_t names = namesHeap(view);
    const double perEntry = (double(heapLoaded - heapBefore) - double(names)) / view.Count();
    std::printf("dirload_100k ours=%.4f ref=%.4f ratio=%.2f peak_kib=%ld bytes_per_entry=%.0f\n",
                ours, ref, ours / ref, peakKib(), perEntry);
    std::fflush(stdout);

    bool descending = false;
    report("dirload_100k_resort_size", best([&] {
               view.SetSort(scSize, descending);
               descending = !descending;
           }),
           ours);
    view.SetSort(scName, true);
    // A new mask brings the loaded list up to date without a load: until OnDirUpdated.
    bool narrow = false;
    report("dirload_100k_mask_change", best([&] {
               narrow = !narrow;
               QEventLoop loop;
               const QMetaObject::Connection done =
                   QObject::connect(&view, &TDirView::OnDirUpdated, &loop, &QEventLoop::quit);
               view.SetMask(narrow ? QStringLiteral("*0.txt") : QStringLiteral("*.*"));
               if (view.Updating() || view.Loading())
                   loop.exec();
               QObject::disconnect(done);
           }),
           ours);
    view.SetMask(QStringLiteral("*.*"));
    return 0;
}
