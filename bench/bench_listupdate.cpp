// One external change in a shown folder of 100,000 empty files: the time from the update
// request (the change monitor's report after its settling delay) until the list shows the
// change, against one platform enumeration of the folder in the same run, warm cache, best
// of three. Also the longest gap of a 10 ms timer on the user-interface thread during the
// updates: the window must stay responsive while the list catches up. A second case adds
// and removes 10,000 files at once (its time includes creating them).

#include "BenchSupport.h"
#include "filelist/TDirView.h"
#include "platform/DriveMap.h"
#include "platform/FindFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sys/stat.h>

namespace {

constexpr int kFiles = 100000;

void runUntil(TDirView& view, void (TDirView::*signal)(), const std::function<void()>& start) {
    QEventLoop loop;
    const QMetaObject::Connection done = QObject::connect(&view, signal, &loop, &QEventLoop::quit);
    start();
    loop.exec();
    QObject::disconnect(done);
}

// The longest time between two ticks of a 10 ms timer while it runs.
class TGapMeter {
public:
    TGapMeter() {
        QObject::connect(&FTimer, &QTimer::timeout,
                         [this] { FLongest = std::max(FLongest, FClock.restart()); });
    }
    void Start() {
        FClock.start();
        FTimer.start(10);
    }
    void Stop() {
        FLongest = std::max(FLongest, FClock.elapsed());
        FTimer.stop();
    }
    qint64 Longest() const { return FLongest; }

private:
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLongest = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TBenchFolder folder;
    if (!folder.MakeFolder(QStringLiteral("c"), kFiles) || !folder.MapDriveC(QStringLiteral("c")))
        return 1;
    const QByteArray dir = folder.Host(QStringLiteral("c"));

    const double ref = best([&] {
        platform::enumerateDirectory(dir, [](const platform::FindRecord&) { return true; });
    });

    TDirView view;
    runUntil(view, &TDirView::OnLoaded, [&] { view.Load(QStringLiteral("C:\\")); });
    view.SetSelected(10, 20, true);
    view.SetFocusedIndex(15);

    // Each run adds or removes one file: the update must show exactly that.
    int run = 0;
    bool wrong = false;
    TGapMeter gaps;
    const double ours = best([&] {
        const QByteArray name = "Document 050000 neu.txt";
        const bool add = run++ % 2 == 0;
        if (add)
            createNamedFile(dir, name);
        else
            removeNamedFile(dir, name);
        gaps.Start();
        runUntil(view, &TDirView::OnDirUpdated, [&] { view.Update(); });
        gaps.Stop();
        const bool shown = view.IndexOf(QString::fromLatin1(name)) >= 0;
        wrong = wrong || shown != add || view.Count() != kFiles + 1 + (add ? 1 : 0);
    });
    if (wrong)
        std::fprintf(stderr, "the update did not show the change\n");
    std::printf("listupdate_100k_one_change ours=%.4f ref=%.4f ratio=%.2f max_ui_gap_ms=%lld\n",
                ours, ref, ours / ref, static_cast<long long>(gaps.Longest()));
    std::fflush(stdout);

    // A burst: 10,000 files appear at once, and go again.
    constexpr int kBurst = 10000;
    TGapMeter burstGaps;
    const double burst = seconds([&] {
        for (int i = 0; i < kBurst; ++i)
            createNamedFile(dir, "Burst " + QByteArray::number(i) + ".txt");
        burstGaps.Start();
        runUntil(view, &TDirView::OnDirUpdated, [&] { view.Update(); });
        burstGaps.Stop();
    });
    wrong = wrong || view.Count() < kFiles + kBurst;
    for (int i = 0; i < kBurst; ++i)
        removeNamedFile(dir, "Burst " + QByteArray::number(i) + ".txt");
    burstGaps.Start();
    runUntil(view, &TDirView::OnDirUpdated, [&] { view.Update(); });
    burstGaps.Stop();
    std::printf("listupdate_100k_burst_10k ours=%.4f ref=%.4f ratio=%.2f max_ui_gap_ms=%lld\n",
                burst, ref, burst / ref, static_cast<long long>(burstGaps.Longest()));
    std::fflush(stdout);
    return wrong ? 1 : 0;
}
