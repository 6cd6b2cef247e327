// The hex viewer on a 1 GiB file of real data (not sparse), warm cache: the time to open it
// and paint the first screen, the memory that costs, and the search for a marker near the
// end against `grep -c -F` (and `grep -c -i -F` for the search that ignores case) on the same
// file in the same run. Run off-screen (QT_QPA_PLATFORM=offscreen).

#include "BenchSupport.h"
#include "quickview/ui/THexEditor.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>

namespace {

constexpr qint64 kSize = 1024LL * 1024 * 1024;
constexpr qint64 kBlock = 1024 * 1024;
const QByteArray kMarker("Norvane-Marke-7f3a");

// Resident memory of this process in KiB, from /proc/self/status.
qint64 residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Text-like lines without the marker, each block a little different, and the marker
// 1000 bytes before the end.
bool writeDataFile(const QByteArray& path) {
    const int fd = open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    QByteArray block;
    while (block.size() < kBlock)
        block += "Zeile " + QByteArray::number(block.size()) + " abcdefghij KLMNOP 0123456789\n";
    block.truncate(kBlock);
    for (qint64 done = 0; done < kSize; done += kBlock) {
        std::snprintf(block.data(), 16, "%014lld", done);
        if (done + kBlock == kSize)
            block.replace(kBlock - 1000, kMarker.size(), kMarker);
        if (write(fd, block.constData(), size_t(kBlock)) != kBlock)
            return close(fd), false;
    }
    return close(fd) == 0;
}

// grep's time for the same search; -1 when grep is missing or fails.
double grepSeconds(const QByteArray& path, bool ignoreCase) {
    const QString grep = QStandardPaths::findExecutable(QStringLiteral("grep"));
    if (grep.isEmpty())
        return -1;
    QStringList args{QStringLiteral("-c"), QStringLiteral("-F")};
    if (ignoreCase)
        args << QStringLiteral("-i");
    args << QString::fromLatin1(kMarker) << QFile::decodeName(path);
    bool ok = true;
    const double time = best([&] {
        QProcess process;
        process.start(grep, args);
        ok = process.waitForFinished(-1) && process.readAllStandardOutput().trimmed() == "1" && ok;
    });
    return ok ? time : -1;
}

void printRow(const char* what, double seconds, double grep) {
    const double mbs = kSize / 1e6 / seconds;
    if (grep > 0)
        std::printf("%-38s %9.3f s %9.0f MB/s %9.3f s %9.0f MB/s %7.2f\n", what, seconds, mbs, grep,
                    kSize / 1e6 / grep, grep / seconds);
    else
        std::printf("%-38s %9.3f s %9.0f MB/s %11s\n", what, seconds, mbs, "-");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TBenchFolder folder;
    if (!folder.MakeFolder(QStringLiteral("data")))
        return 1;
    const QByteArray path = folder.Host(QStringLiteral("data/one-gib.bin"));
    if (!writeDataFile(path)) {
        std::fprintf(stderr, "cannot write the 1 GiB file\n");
        return 1;
    }
    THexEditor editor;
    editor.resize(900, 700);
    editor.show();
    editor.grab(); // the widget's own first paint, without a file
    const qint64 rssBefore = residentKiB();
    QString error;
    double openPaint = 0;
    openPaint = seconds([&] {
        editor.Open(QFile::decodeName(path), &error);
        editor.grab();
    });
    const qint64 rssAfter = residentKiB();
    if (!editor.IsOpen()) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(error));
        return 1;
    }
    editor.SetBytesPerLine(64);
    editor.resize(2400, 1000);
    const double wideRepaint = best([&] { editor.grab(); });
    editor.SetBytesPerLine(16);
    editor.resize(900, 700);
    const double exact = best([&] { editor.Find(kMarker, false, false, kSize - 1, 0); });
    const double folded = best([&] { editor.Find(kMarker, false, true, kSize - 1, 0); });
    const double command = best([&] {
        editor.SetSelStart(0);
        editor.Search(QString::fromLatin1(kMarker), false, false);
    });
    const bool found = editor.SelEnd() == kSize - 1000;
    const double grepExact = grepSeconds(path, false);
    const double grepFolded = grepSeconds(path, true);

    std::printf("Hex viewer, 1 GiB file of data, warm cache, best of 3\n");
    std::printf("%-38s %11s %14s %11s %14s %7s\n", "", "viewer", "", "grep", "", "ratio");
    std::printf("%-38s %9.3f s   (goal < 0.1 s)\n", "open + first screen", openPaint);
    std::printf("%-38s %9.3f s\n", "repaint, 64 bytes a line, 2400x1000", wideRepaint);
    std::printf("%-38s %9.1f MB  (goal < 10 MB)\n", "resident memory added",
                (rssAfter - rssBefore) / 1024.0);
    printRow("find marker near end, exact", exact, grepExact);
    printRow("find marker near end, ignoring case", folded, grepFolded);
    printRow("search command (ignores case)", command, grepFolded);
    std::printf("%-38s %s\n", "marker found by the search command", found ? "yes" : "NO");
    std::printf("ratio = grep time / viewer time (above 1: the viewer is faster)\n");
    editor.Close();
    QFile::remove(QFile::decodeName(path));
    return found ? 0 : 1;
}
