// From exec to a ready list: the program is started on a folder of 100,000 empty files (its
// own settings, drive map and runtime folder in a temporary directory) and timed until its
// first file window reports the folder loaded (the "LOADED" line of its automation log),
// against `ls -l` of the same folder in the same run, warm cache, best of three. Runs on the
// display it finds; without one it starts Xvfb when installed, else it uses the offscreen
// platform and says so.

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

constexpr int kFiles = 100000;

bool write(const QString& file, const QByteArray& content) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

// A display for the program: the one given, or a private Xvfb (stopped by the destructor).
class TDisplay {
public:
    TDisplay() {
        if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
            FPlatform = QStringLiteral("xcb");
            FDisplay = qEnvironmentVariable("DISPLAY");
            return;
        }
        FDisplay = QStringLiteral(":%1").arg(90 + QCoreApplication::applicationPid() % 9);
        FServer.start(QStringLiteral("Xvfb"),
                      {FDisplay, QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("1280x1024x24")});
        if (!FServer.waitForStarted(3000)) {
            FPlatform = QStringLiteral("offscreen");
            return;
        }
        // Up once its socket is there.
        const QString socket = QStringLiteral("/tmp/.X11-unix/X") + FDisplay.mid(1);
        for (int i = 0; i < 200 && !QFile::exists(socket); ++i)
            QThread::msleep(10);
        FPlatform = QStringLiteral("xcb");
    }
    ~TDisplay() {
        if (FServer.state() != QProcess::NotRunning) {
            FServer.terminate();
            FServer.waitForFinished(3000);
        }
    }
    QString Platform() const { return FPlatform; }
    QString Display() const { return FDisplay; }

private:
    QProcess FServer;
    QString FPlatform;
    QString FDisplay;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString parent = qEnvironmentVariableIsSet("NORVANE_BENCH_DIR")
                               ? qEnvironmentVariable("NORVANE_BENCH_DIR")
                               : QStringLiteral("/tmp");
    QTemporaryDir tmp(parent + QStringLiteral("/norvane-bench-XXXXXX"));
    const QString base = tmp.path();
    const QByteArray dir = QFile::encodeName(base + QStringLiteral("/c"));
    if (!tmp.isValid() || mkdir(dir.constData(), 0755) != 0 || !createEmptyFiles(dir, kFiles)) {
        std::fprintf(stderr, "cannot create the test directory under %s\n", qPrintable(parent));
        return 1;
    }
    const QString log = base + QStringLiteral("/automation.log");
    const QString ini = base + QStringLiteral("/settings.ini");
    if (!write(base + QStringLiteral("/drives.ini"), "[C]\nPath=" + dir + "\nType=fixed\n") ||
        !QDir().mkpath(base + QStringLiteral("/run")) ||
        !QFile::setPermissions(base + QStringLiteral("/run"),
                               QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return 1;

    const TDisplay display;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), display.Platform());
    env.insert(QStringLiteral("DISPLAY"), display.Display());
    env.insert(QStringLiteral("NORVANE_DRIVES"), base + QStringLiteral("/drives.ini"));
    env.insert(QStringLiteral("NORVANE_AUTOMATION"), log);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), base + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), base + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), base + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), base + QStringLiteral("/run"));
    env.insert(QStringLiteral("HOME"), base + QStringLiteral("/home"));

    bool failed = false;
    const auto startToReady = [&] {
        QFile::remove(log);
        write(ini, "[Window]\r\n");
        QProcess program;
        program.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        program.start(QStringLiteral(NORVANE_BINARY),
                      {QStringLiteral("/I=") + ini, QStringLiteral("C:\\")});
        bool ready = false;
        while (!ready && clock.elapsed() < 60000 && program.state() != QProcess::NotRunning) {
            QFile file(log);
            ready = file.open(QIODevice::ReadOnly) && file.readAll().contains("LOADED\tLV1\t");
            if (!ready)
                QThread::usleep(500);
        }
        const double elapsed = double(clock.nsecsElapsed()) / 1e9;
        failed = failed || !ready;
        program.terminate();
        if (!program.waitForFinished(20000))
            program.kill();
        return elapsed;
    };
    const double ref = best([&] {
        if (std::system(("ls -l '" + dir + "' >/dev/null").constData()) != 0)
            failed = true;
    });
    startToReady(); // warm the caches and the program's own files once
    double ours = 1e9;
    for (int i = 0; i < 3; ++i)
        ours = std::min(ours, startToReady());
    if (failed)
        std::fprintf(stderr, "the program did not report the list loaded\n");
    std::printf("startup_100k ours=%.4f ref=%.4f ratio=%.2f platform=%s\n", ours, ref, ours / ref,
                qPrintable(display.Platform()));
    std::fflush(stdout);
    return failed ? 1 : 0;
}
