// Loading a 10 MB text file (many lines, some accented UTF-8) into the text viewer until it
// has painted, and saving it back, against `wc -l`, `iconv -f utf-8 -t utf-16` and `cp` on the
// same file in the same run (warm cache, best of three), and the load against a bare
// QPlainTextEdit given the decoded text, which is the floor Qt sets.

#include "BenchSupport.h"
#include "quickview/TTextCodec.h"
#include "quickview/ui/TTextFileView.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr qsizetype kBytes = 10 * 1024 * 1024;

QByteArray sampleText() {
    QByteArray text;
    text.reserve(kBytes + 200);
    for (int line = 0; text.size() < kBytes; ++line) {
        text += "Zeile " + QByteArray::number(line) + ": ";
        text += line % 7 == 0 ? "Grüße aus Köln, Straße 12 – Überweisung fällig\n"
                              : "the quick brown fox jumps over the lazy dog, 0123456789\n";
    }
    return text;
}

double runTool(const QString& program, const QStringList& args) {
    return best([&] {
        QProcess tool;
        tool.setStandardOutputFile(QProcess::nullDevice());
        tool.start(program, args);
        tool.waitForFinished(-1);
    });
}

void print(const char* name, double ours, const char* refName, double ref) {
    std::printf("textview_10mb_%s ours=%.4f ref=%.4f ratio=%.2f (ref: %s)\n", name, ours, ref,
                ours / ref, refName);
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
    const QString file = tmp.path() + QStringLiteral("/big.txt");
    const QByteArray text = sampleText();
    QFile out(file);
    if (!tmp.isValid() || !out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) {
        std::fprintf(stderr, "cannot write the test file under %s\n", qPrintable(parent));
        return 1;
    }
    out.close();

    const double wc = runTool(QStringLiteral("wc"), {QStringLiteral("-l"), file});
    const double iconv =
        runTool(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("utf-8"),
                                          QStringLiteral("-t"), QStringLiteral("utf-16"), file});
    const double cp = runTool(QStringLiteral("cp"), {file, file + QStringLiteral(".copy")});

    const double decode = best([&] {
        const TRawText raw = TTextCodec::decode(text, ttlANSI);
        TTextCodec::splitLines(raw.text);
    });

    TTextFileView view;
    view.SetMakeBackup(false);
    view.SetLoadQuestion([](double) { return true; });
    view.resize(1000, 700);
    view.show();
    bool wrong = false;
    // Emptying the viewer of the last run is left out of the time.
    double load = 1e9;
    for (int run = 0; run < 4; ++run) {
        view.SetFileName(QString());
        QCoreApplication::processEvents();
        const double time = seconds([&] {
            wrong = wrong || !view.SetFileName(file);
            QCoreApplication::processEvents();
            view.viewport()->repaint();
        });
        if (run > 0)
            load = std::min(load, time);
    }
    wrong = wrong || view.isReadOnly() || view.LineCount() != text.count('\n');

    // Qt's own floor: a plain QPlainTextEdit given the decoded text in one piece.
    QPlainTextEdit bare;
    bare.setLineWrapMode(QPlainTextEdit::NoWrap);
    bare.resize(1000, 700);
    bare.show();
    const QString decoded = QString::fromUtf8(text);
    double qtFloor = 1e9;
    for (int run = 0; run < 4; ++run) {
        bare.clear();
        QCoreApplication::processEvents();
        const double time = seconds([&] {
            bare.setPlainText(decoded);
            QCoreApplication::processEvents();
            bare.viewport()->repaint();
        });
        if (run > 0)
            qtFloor = std::min(qtFloor, time);
    }
    const double save = best([&] { wrong = wrong || !view.SaveFile(); });
    QFile back(file);
    wrong = wrong || !back.open(QIODevice::ReadOnly) || back.readAll() != text;

    print("decode_and_split", decode, "iconv -f utf-8 -t utf-16", iconv);
    print("load_until_painted", load, "iconv -f utf-8 -t utf-16", iconv);
    print("load_until_painted_vs_wc", load, "wc -l", wc);
    print("load_until_painted_vs_qt", load, "QPlainTextEdit::setPlainText", qtFloor);
    print("save", save, "cp", cp);
    if (wrong)
        std::fprintf(stderr, "the viewer did not load or save the file as it was\n");
    return wrong ? 1 : 0;
}
