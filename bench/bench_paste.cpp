// Pasting 20,000 small files (4 KiB) from the other file window, end to end as the user does
// it: the whole main window (offscreen), Ctrl+C on the second window's selection, Ctrl+V in
// the first, timed until the first window lists every copy; against `cp -r` of the same
// folder in the same run, warm cache, best of three. While the paste runs a 2 ms timer on the
// user-interface thread measures the longest time the window did not answer ("gap").

#include "filelist/TDirView.h"
#include "filelist/ui/TOxListView.h"
#include "shell/TActionRegistry.h"
#include "shell/TNVWMain.h"
#include "shell/TNorvaneApplication.h"
#include "tree/TDriveInfo.h"
#include "tree/ui/TDriveView.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kFiles = 20000;
constexpr int kRuns = 3;

// Writes file0.dat … file19999.dat of 4096 bytes each. Returns false on the first failed open or
// short write.
bool makeFiles(const QByteArray& dir) {
    const QByteArray block(4096, 'x');
    for (int i = 0; i < kFiles; ++i) {
        const QByteArray path = dir + "/file" + QByteArray::number(i) + ".dat";
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, block.constData(), size_t(block.size())) != block.size())
            return false;
        ::close(fd);
    }
    return true;
}

// A list has settled when it is not loading, has no update waiting and is not running one.
bool settled(TDirView* list) {
    return !list->Loading() && !list->UpdatePending() && !list->Updating();
}

// Serves events until done holds (or a minute passed).
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    // Processes events in slices of at most 5 ms. done() is asked once more after the minute, so a
    // condition met right at the deadline still counts.
    while (!done() && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    const QByteArray base = QFile::encodeName(root.path());
    // Everything lives under one temporary root: the C: folders, the program folder with its INI,
    // and the config and runtime folders.
    for (const char* sub : {"c/src", "c/home", "program", "config", "run"})
        QDir().mkpath(root.filePath(QString::fromLatin1(sub)));
    QFile map(root.filePath(QStringLiteral("drives.ini")));
    if (!map.open(QIODevice::WriteOnly) || map.write("[C]\nPath=c\nType=fixed\n") < 0)
        return 1;
    map.close();
    QFile ini(root.filePath(QStringLiteral("program/NORVAXE.INI")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[Window]\r\n") < 0)
        return 1;
    ini.close();
    // All these variables are set before the application object is created. They point the drive
    // map and the home, data, config, runtime and temp folders into the root.
    qputenv("NORVANE_DRIVES", QFile::encodeName(map.fileName()));
    qputenv("HOME", base + "/c/home");
    qputenv("XDG_DATA_HOME", base + "/c/home");
    qputenv("XDG_CONFIG_HOME", base + "/config");
    qputenv("XDG_RUNTIME_DIR", base + "/run");
    qputenv("TMPDIR", base + "/run");
    if (!makeFiles(base + "/c/src")) {
        std::fprintf(stderr, "cannot make the files\n");
        return 1;
    }
    // Makes one empty target per run, dst0 to dst2, so each paste starts from an empty folder.
    for (int i = 0; i < kRuns; ++i)
        QDir().mkpath(root.filePath(QStringLiteral("c/dst%1").arg(i)));

    TNorvaneApplication app(argc, argv);
    TDriveInfo::Create(platform::DriveMap::instance()).Load();
    TNVWMain window({QStringLiteral("norvane"), QStringLiteral("C:\\dst0")}, nullptr,
                    root.filePath(QStringLiteral("program")));
    window.show();
    window.activateWindow();
    // Startup must be finished, the first list settled and the window active. Otherwise the
    // program exits with 1 after a minute.
    if (!waitFor([&] {
            return window.StartupFinished() && settled(window.LV1) && window.isActiveWindow();
        }))
        return 1;
    window.ShowSecondFileWin(true);
    window.LV2->SetPath(QStringLiteral("C:\\src"));
    // The second window must list all kFiles before any run starts.
    if (!waitFor([&] { return settled(window.LV2) && window.LV2->Count() >= kFiles; })) {
        std::fprintf(stderr, "the second window did not list the files\n");
        return 1;
    }

    double ours = 1e9, ref = 1e9;
    qint64 worstGap = 0;
    for (int i = 0; i < kRuns; ++i) {
        const QString target = root.filePath(QStringLiteral("c/ref%1").arg(i));
        ::sync();
        QElapsedTimer clock;
        clock.start();
        // The reference is cp -r of the source into a fresh ref folder, timed after a sync.
        QProcess::execute(QStringLiteral("cp"),
                          {QStringLiteral("-r"), root.filePath(QStringLiteral("c/src")), target});
        ref = std::min(ref, clock.nsecsElapsed() / 1e9);

        // The first window on an empty folder, the second window's files selected and copied.
        window.TreeView1->SetDirectory(QStringLiteral("C:\\dst%1").arg(i));
        // Waits until the first list shows the new dstN folder and has settled.
        if (!waitFor([&] {
                return settled(window.LV1) &&
                       window.LV1->Path().endsWith(QStringLiteral("dst%1").arg(i));
            }))
            return 1;
        // The progress dialog of the run before took the activation with it.
        window.activateWindow();
        waitFor([&] { return window.isActiveWindow(); });
        // The second list gets the focus and then every entry selected. The copy action is
        // triggered only once all kFiles are selected and the actions have been refreshed.
        window.FocusList(window.LV2);
        waitFor([&] { return window.LV2View->hasFocus(); });
        window.LV2View->selectAll();
        waitFor([&] { return window.LV2->SelCount() >= kFiles; });
        window.UpdateActions();
        window.Actions()->Action(QStringLiteral("ClipBoardCopy"))->trigger();
        // The copy counts as done once the clipboard holds URLs.
        if (!waitFor([&] {
                const QMimeData* data = QGuiApplication::clipboard()->mimeData();
                return data && data->hasUrls();
            })) {
            std::fprintf(stderr, "the copy put no files on the clipboard\n");
            return 1;
        }
        window.FocusList(window.LV1);
        waitFor([&] { return window.LV1View->hasFocus(); });
        ::sync();

        // gap is the longest time between two ticks of the 2 ms probe. A tick runs only when the
        // event loop is served, so the gap shows the longest time the thread was busy.
        qint64 gap = 0;
        QElapsedTimer tick;
        QTimer probe;
        probe.setInterval(2);
        QObject::connect(&probe, &QTimer::timeout, [&] { gap = std::max(gap, tick.restart()); });
        // The clock restarts before the paste action is refreshed and looked up, so those steps
        // fall inside the measured time.
        clock.restart();
        tick.start();
        probe.start();
        window.UpdateActions();
        QAction* paste = window.Actions()->Action(QStringLiteral("ClipBoardPaste"));
        // When paste is disabled, the program prints whether the first list has focus and which
        // widget holds it, then ends with 1.
        if (!paste->isEnabled()) {
            std::fprintf(stderr, "paste not enabled: list focused %d, focus %s\n",
                         int(window.LV1View->hasFocus()),
                         QApplication::focusWidget()
                             ? qPrintable(QApplication::focusWidget()->objectName())
                             : "none");
            return 1;
        }
        paste->trigger();
        // The paste counts as finished when the first list has settled and lists at least kFiles
        // entries in its folder, which was empty before.
        const bool done =
            waitFor([&] { return settled(window.LV1) && window.LV1->Count() >= kFiles; });
        const double elapsed = clock.nsecsElapsed() / 1e9;
        probe.stop();
        if (!done) {
            std::fprintf(stderr, "the paste did not finish (%d listed, %d selected)\n",
                         window.LV1->Count(), window.LV2->SelCount());
            return 1;
        }
        // ours and ref are each the best of kRuns, while worstGap is the largest gap over all
        // runs.
        ours = std::min(ours, elapsed);
        worstGap = std::max(worstGap, gap);
    }
    std::printf(
        "paste_20k_from_other_window ours=%.4f ref=%.4f ratio=%.2f longest_ui_gap_ms=%lld\n", ours,
        ref, ours / ref, static_cast<long long>(worstGap));
    return 0;
}
