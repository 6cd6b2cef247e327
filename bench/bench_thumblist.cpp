// Thumbnails of a folder of 2,500 photos: the list is paged through in the thumbnail style,
// each page waiting for its thumbnails, while a timer on the user-interface thread measures the
// longest time the window did not answer ("gap"). First with an empty thumbnail cache (every
// picture decoded: JPEG at the adaptive scale), then again with the cache filled. The reference
// is `djpeg -scale 1/8` over the same files, two at a time (the machine's two cores).

#include "BenchSupport.h"

#include "filelist/TDirView.h"
#include "filelist/ui/TListIconLoader.h"
#include "filelist/ui/TOxListView.h"
#include "quickview/TViewerChoice.h"
#include "shell/TThumbnailProvider.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kPictures = 2500;

bool MakePictures(const QString& dir) {
    QImage photo(1600, 1200, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient gradient(0, 0, 1600, 1200);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(220, 180, 90));
    painter.fillRect(photo.rect(), gradient);
    painter.end();
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < photo.height(); y += 3)
        for (int x = 0; x < photo.width(); x += 3)
            photo.setPixel(x, y, random->generate() | 0xff000000);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        if (!photo.save(&buffer, "JPG", 85))
            return false;
    }
    for (int i = 0; i < kPictures; ++i) {
        QFile file(dir + QStringLiteral("/Foto %1.jpg").arg(i, 4, 10, QChar(u'0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size())
            return false;
    }
    return true;
}

// Serves events until done holds (or two minutes passed), looking every 10 ms: the window's
// own loop idles meanwhile, as it does for a user, instead of spinning.
bool WaitFor(const std::function<bool()>& done) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done())
            loop.quit();
    });
    check.start(10);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Pages through the list until every item had its thumbnail made; the seconds it took.
double PageThrough(TOxListView& view, TDirView& list, qint64* worstGap) {
    QElapsedTimer tick;
    tick.start();
    qint64 gap = 0;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] { gap = std::max(gap, tick.restart()); });
    probe.start();
    const double took = seconds([&] {
        QAbstractItemView* items = view.ItemView();
        QScrollBar* bar = items->verticalScrollBar();
        bar->setValue(0);
        for (;;) {
            WaitFor([&] { return !view.IconLoader()->Busy(); });
            if (bar->value() >= bar->maximum())
                break;
            bar->setValue(bar->value() + bar->pageStep());
        }
    });
    probe.stop();
    *worstGap = gap;
    int made = 0;
    for (int row = 0; row < list.Count(); ++row)
        made += view.IconLoader()->ThumbnailDone(row) ? 1 : 0;
    if (made < kPictures)
        std::fprintf(stderr, "only %d of %d thumbnails made\n", made, kPictures);
    return took;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    QDir().mkpath(root.filePath(QStringLiteral("c/photos")));
    QFile map(root.filePath(QStringLiteral("drives.ini")));
    if (!map.open(QIODevice::WriteOnly) || map.write("[C]\nPath=c\nType=fixed\n") < 0)
        return 1;
    map.close();
    qputenv("NORVANE_DRIVES", QFile::encodeName(map.fileName()));
    QApplication app(argc, argv);
    if (!MakePictures(root.filePath(QStringLiteral("c/photos"))))
        return 1;

    const QString djpeg = QStringLiteral("djpeg");
    const double ref = seconds([&] {
        QProcess shell;
        shell.setWorkingDirectory(root.filePath(QStringLiteral("c/photos")));
        shell.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral("-c"), QStringLiteral("ls | xargs -d '\\n' -P2 -n 50 sh -c "
                                                          "'for f; do djpeg -scale 1/8 -outfile "
                                                          "/dev/null \"$f\"; done' _")});
        shell.waitForFinished(-1);
    });

    TDirView list;
    TOxListView view;
    view.SetDirView(&list);
    view.resize(1200, 900);
    view.SetViewStyle(vsxThumb);
    view.show();
    auto provider = std::make_shared<TThumbnailProvider>(
        QFile::encodeName(root.filePath(QStringLiteral("cache/thumbnails"))),
        TViewerLists::Standard(true));
    view.IconLoader()->SetPictureProvider(
        [provider](const QByteArray& host, const QString& name, const QSize& size) {
            return provider->Picture(host, name, size);
        });
    list.SetPath(QStringLiteral("C:\\photos"));
    WaitFor([&] { return !list.Loading() && list.Count() >= kPictures; });

    qint64 coldGap = 0;
    const double cold = PageThrough(view, list, &coldGap);
    // The same folder again: every thumbnail now comes from the shared cache.
    list.Reload(false);
    WaitFor([&] { return !list.Loading(); });
    view.IconLoader()->Stop();
    TDirView again;
    view.SetDirView(&again);
    again.SetPath(QStringLiteral("C:\\photos"));
    WaitFor([&] { return !again.Loading() && again.Count() >= kPictures; });
    qint64 warmGap = 0;
    const double warm = PageThrough(view, again, &warmGap);
    std::printf("thumbnails_2500_jpeg_cold ours=%.4f ref=%.4f ratio=%.2f longest_ui_gap_ms=%lld\n",
                cold, ref, cold / ref, static_cast<long long>(coldGap));
    std::printf(
        "thumbnails_2500_jpeg_cached ours=%.4f ref=%.4f ratio=%.2f longest_ui_gap_ms=%lld\n", warm,
        ref, warm / ref, static_cast<long long>(warmGap));
    return 0;
}
