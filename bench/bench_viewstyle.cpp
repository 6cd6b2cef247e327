// A shown list of 100,000 files: switching it between the view styles (report and list
// should take at most 0.3 s, the icon styles at most 1 s) and sorting it again by each
// column (at most 0.1 s), each until the list has laid out and painted its items, against
// `ls -l` of the same folder in the same run (warm cache, best of three).

#include "BenchSupport.h"
#include "filelist/TDirView.h"
#include "filelist/TDirViewModel.h"
#include "filelist/ui/TOxListView.h"
#include "platform/DriveMap.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/stat.h>

namespace {

constexpr int kFiles = 100000;

// Until the list has laid out its items and painted what shows.
void settle(TOxListView& list) {
    QCoreApplication::processEvents();
    list.ItemView()->viewport()->repaint();
    QCoreApplication::processEvents();
}

void print(const char* name, double ours, double ref, double goal) {
    std::printf("viewstyle_100k_%s ours=%.4f ref=%.4f ratio=%.2f goal=%.1f%s\n", name, ours, ref,
                ours / ref, goal, ours <= goal ? "" : " SLOWER_THAN_GOAL");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString parent = qEnvironmentVariableIsSet("NORVANE_BENCH_DIR")
                               ? qEnvironmentVariable("NORVANE_BENCH_DIR")
                               : QStringLiteral("/tmp");
    QTemporaryDir tmp(parent + QStringLiteral("/norvane-bench-XXXXXX"));
    const QByteArray dir = QFile::encodeName(tmp.path() + QStringLiteral("/c"));
    if (!tmp.isValid() || mkdir(dir.constData(), 0755) != 0 || !createEmptyFiles(dir, kFiles)) {
        std::fprintf(stderr, "cannot create the test directory under %s\n", qPrintable(parent));
        return 1;
    }
    const QString mapPath = tmp.path() + QStringLiteral("/drives.ini");
    QFile map(mapPath);
    if (!map.open(QIODevice::WriteOnly) || map.write("[C]\nPath=" + dir + "\nType=fixed\n") < 0)
        return 1;
    map.close();
    platform::DriveMap::setInstance(platform::DriveMap::fromMapFile(mapPath));

    const double ref = best([&] {
        QProcess ls;
        ls.setStandardOutputFile(QProcess::nullDevice());
        ls.start(QStringLiteral("ls"), {QStringLiteral("-l"), QFile::decodeName(dir)});
        ls.waitForFinished(-1);
    });

    TDirView view;
    TOxListView list;
    list.SetDirView(&view);
    list.resize(1000, 700);
    list.show();
    QEventLoop loop;
    QObject::connect(&view, &TDirView::OnLoaded, &loop, &QEventLoop::quit);
    view.Load(QStringLiteral("C:\\"));
    loop.exec();
    if (view.Count() != kFiles + 1) {
        std::fprintf(stderr, "the list holds %d items\n", view.Count());
        return 1;
    }
    view.SetSelected(10, 20, true);
    settle(list);

    struct TCase {
        const char* Name;
        int Style;
        double Goal;
    };
    const TCase styles[] = {{"to_list", vsxList, 0.3},
                            {"to_report", vsxReport, 0.3},
                            {"to_large_icons", vsxIcon, 1.0},
                            {"to_small_icons", vsxSmallIcon, 1.0},
                            {"to_thumbnails", vsxThumb, 1.0}};
    bool wrong = false;
    for (const TCase& c : styles) {
        // Each run starts from the other family of styles, so every run really switches.
        const int from = c.Style == vsxReport ? vsxList : vsxReport;
        double result = 1e9;
        for (int run = 0; run < 4; ++run) {
            list.SetViewStyle(from);
            settle(list);
            const double time = seconds([&] {
                list.SetViewStyle(c.Style);
                settle(list);
            });
            if (run > 0)
                result = std::min(result, time);
        }
        wrong = wrong || list.ShownViewStyle() != c.Style || view.SelCount() != 11;
        print(c.Name, result, ref, c.Goal);
    }

    list.SetViewStyle(vsxReport);
    settle(list);
    const char* columns[] = {"sort_name", "sort_size", "sort_type", "sort_date", "sort_attr"};
    for (int column = 0; column < 5; ++column) {
        bool ascending = false;
        const double time = best([&] {
            ascending = !ascending;
            list.model()->sort(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
            settle(list);
        });
        wrong = wrong || view.SortColumn() != column || view.SelCount() != 11;
        print(columns[column], time, ref, 0.1);
    }
    if (wrong)
        std::fprintf(stderr, "a switch or sort lost the style or the selection\n");
    return wrong ? 1 : 0;
}
