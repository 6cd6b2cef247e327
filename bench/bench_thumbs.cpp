// Thumbnail decoding: a 24-megapixel JPEG (6000 x 4000, gradients and noise, quality 90,
// written here with libjpeg) decoded by the picture loader at 1/8 and at full size, each the
// best of 5, against `djpeg -scale 1/8` and plain `djpeg` on the same file in the same run
// (djpeg's defaults: accurate integer DCT, fancy upsampling; the loader uses the same).

#include "BenchSupport.h"
#include "quickview/images/TPictureLoader.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <random>
#include <vector>

#include <jpeglib.h>

namespace {

// compare expects kWidth >> scale by kHeight >> scale, so scale 3 must give 750 x 500.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// False only when the file cannot be opened or fails to close; libjpeg's standard error manager
// handles errors while compressing.
bool writeJpeg(const QByteArray& path) {
    FILE* file = std::fopen(path.constData(), "wb");
    if (!file)
        return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    // The fixed seed makes every run write the same picture, so timings compare across runs.
    std::mt19937 random(7);
    std::vector<JSAMPLE> row(size_t(kWidth) * 3);
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int x = 0; x < kWidth; ++x) {
            // random() % 24 is 0..23, so the noise is -12..11; qBound keeps each sample in 0..255.
            const int noise = int(random() % 24) - 12;
            // Red rises with x: at x = 3000 it is 3000 * 255 / 6000 = 127 before noise.
            row[size_t(x) * 3] = JSAMPLE(qBound(0, x * 255 / kWidth + noise, 255));
            row[size_t(x) * 3 + 1] = JSAMPLE(qBound(0, y * 255 / kHeight + noise, 255));
            // Blue is a 40-pixel checkerboard: x = 45, y = 10 gives (1 + 0) % 2 = 1, so 160 plus
            // noise.
            row[size_t(x) * 3 + 2] = JSAMPLE(qBound(0, ((x / 40 + y / 40) % 2) * 160 + noise, 255));
        }
        JSAMPROW line = row.data();
        // One row per call; each call advances next_scanline, which ends the loop after kHeight
        // rows.
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

// djpeg's best time of 5; -1 when djpeg is missing or fails.
double djpegSeconds(const QString& djpeg, const QStringList& options, const QByteArray& path) {
    bool ok = true;
    const double time = best(
        [&] {
            QProcess process;
            process.start(djpeg, options + QStringList{QStringLiteral("-outfile"),
                                                       QStringLiteral("/dev/null"),
                                                       QFile::decodeName(path)});
            // ok is and-ed over all five runs, so a single failed run marks the reference as
            // failed.
            ok = process.waitForFinished(-1) && process.exitCode() == 0 && ok;
        },
        5);
    // compare prints "ref=-" for this -1, as for any reference not above zero.
    return ok ? time : -1;
}

void compare(const char* name, const QByteArray& path, int scale, const QStringList& options,
             const QString& djpeg) {
    bool ok = true;
    // The same shift the loader's scale applies: 6000 >> 3 = 750.
    const QSize expected(kWidth >> scale, kHeight >> scale);
    const double ours = best(
        [&] {
            const TPictureLoadResult result =
                TPictureLoader::Load(path, QStringLiteral("JPG"), scale);
            ok = ok && result.Ok() && result.Image.size() == expected;
        },
        5);
    // djpeg is empty when findExecutable did not find it, and then djpeg is never started.
    const double ref = djpeg.isEmpty() ? -1 : djpegSeconds(djpeg, options, path);
    if (!ok)
        std::printf("%s decode failed\n", name);
    else if (ref > 0)
        std::printf("%s ours=%.3f ref=%.3f ratio=%.2f\n", name, ours, ref, ours / ref);
    else
        std::printf("%s ours=%.3f ref=- (djpeg missing)\n", name, ours);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TBenchFolder folder;
    const QByteArray path = folder.Host(QStringLiteral("foto.jpg"));
    if (!writeJpeg(path)) {
        std::fprintf(stderr, "cannot write the test picture\n");
        return 1;
    }
    const QString djpeg = QStandardPaths::findExecutable(QStringLiteral("djpeg"));
    // Scale 3 is the loader's 1/8, matching djpeg's -scale 1/8.
    compare("thumbs_jpeg_24mp_scale_1/8", path, 3,
            {QStringLiteral("-scale"), QStringLiteral("1/8")}, djpeg);
    compare("thumbs_jpeg_24mp_full", path, 0, {}, djpeg);
    return 0;
}
