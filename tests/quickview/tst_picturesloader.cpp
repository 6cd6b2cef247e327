/*
 * Checks the picture loader and the decoders it dispatches to: PNG and JPEG through their
 * libraries, BMP, ICO and GIF through Qt, and the program's own formats. Inputs come from
 * fixtures, from Qt encoding generated patterns, or from hand-built PNG chunks and a
 * libjpeg-written CMYK file. Results are compared pixel by pixel or within a colour tolerance, and
 * errors by exact text and TPictureStatus. initTestCase must run first: it sets up FDir, which the
 * file-loading tests write into. Further slots cover the thumbnail loader's adaptive JPEG scale,
 * animated cursors, and decoding on several threads at once.
 */
#include "PictureTestData.h"
#include "platform/Win32Error.h"
#include "quickview/images/TJPEGDecoder.h"
#include "quickview/images/TPNGDecoder.h"
#include "quickview/images/TPictureLoader.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QTest>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include <jerror.h>
#include <zlib.h>

// The picture loader: PNG through libpng and JPEG through libjpeg with their messages and
// scales, Qt's readers chosen by extension alone, files with hostile names, and the
// thumbnails' adaptive JPEG scale.
class TstPicturesLoader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pngMatchesSource_data();
    void pngMatchesSource();
    void pngHandBuilt();
    void pngErrors_data();
    void pngErrors();
    void jpegScales_data();
    void jpegScales();
    void jpegColourSpaces();
    void jpegErrors();
    void jpegFromFiles();
    void qtFormatsByExtensionOnly_data();
    void qtFormatsByExtensionOnly();
    void loadsFiles_data();
    void loadsFiles();
    void failuresOfTheFile();
    void animatedCursor();
    void thumbnailScale();
    void decodesOnManyThreadsAtOnce();

private:
    // Created in initTestCase; FDir is its "tmp" subdirectory, where the file tests write their
    // pictures and look for missing ones.
    std::unique_ptr<TestEnvironment> FEnvironment;
    QString FDir;
};

namespace {

// Encodes the image in memory with Qt's writer for the given format. A quality of -1 leaves Qt's
// default; a failed save leaves the array empty.
QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// The PNG chunk layout: a big-endian length of the data alone, the 4-letter type, the data, then a
// CRC-32 over type and data computed with zlib.
QByteArray pngChunk(const char* type, const QByteArray& data) {
    QByteArray body = QByteArray(type, 4) + data;
    QByteArray length(4, '\0'), crc(4, '\0');
    qToBigEndian(quint32(data.size()), length.data());
    qToBigEndian(
        quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
        crc.data());
    return length + body + crc;
}

// IHDR holds 13 bytes: width and height big-endian, bit depth, colour type, and at 10..12 the
// compression, filter and interlace methods. Compression stays 0.
QByteArray ihdr(quint32 width, quint32 height, int depth, int colourType, int filter = 0,
                int interlace = 0) {
    QByteArray data(13, '\0');
    qToBigEndian(width, data.data());
    qToBigEndian(height, data.data() + 4);
    data[8] = char(depth);
    data[9] = char(colourType);
    data[11] = char(filter);
    data[12] = char(interlace);
    return pngChunk("IHDR", data);
}

// A PNG from its chunks between the signature and IEND; raw scan lines are compressed into
// one IDAT (qCompress puts a length before the zlib stream).
QByteArray png(const QByteArray& header, const QByteArray& middle, const QByteArray& rawRows) {
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + header + middle +
           pngChunk("IDAT", qCompress(rawRows).mid(4)) + pngChunk("IEND", {});
}

// A CMYK JPEG as Adobe's programs write it (inverted samples), every pixel the same.
QByteArray cmykJpeg(const uchar cmyk[4], int width, int height) {
    // Compresses into a libjpeg memory buffer. The library allocates the buffer, and it is freed
    // with std::free only after its bytes are copied into the QByteArray.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    // jpeg_set_defaults reads in_color_space and input_components, so both must be set before this
    // call.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    QByteArray row;
    for (int x = 0; x < width; ++x)
        row += QByteArray(reinterpret_cast<const char*>(cmyk), 4);
    // The same row of width × 4 bytes is written once per scan line until next_scanline reaches
    // the height.
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = reinterpret_cast<JSAMPROW>(row.data());
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray result(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return result;
}

// Red rises with x, green with y, and blue is 200 on the left half only, so corners differ. For
// width 100, x = 50 gives red 127 and blue 0.
QImage pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x < width / 2) * 200));
    return image;
}

// Compares red, green and blue within the tolerance; alpha is ignored.
bool near(QRgb a, QRgb b, int tolerance) {
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The decoder reports libjpeg failures by message code, as defined in jerror.h.
QString jpegError(int code) {
    return QStringLiteral("JPEG error #%1").arg(code);
}

} // namespace

void TstPicturesLoader::initTestCase() {
    FEnvironment = std::make_unique<TestEnvironment>();
    FDir = FEnvironment->path() + QStringLiteral("/tmp");
}

void TstPicturesLoader::pngMatchesSource_data() {
    // format is the QImage format the PNG decoder must return. Only pictures with alpha come out
    // as ARGB32; grey, palette and 1-bit pictures become RGB32.
    QTest::addColumn<QImage>("source");
    QTest::addColumn<int>("format");
    QImage argb(3, 2, QImage::Format_ARGB32);
    argb.fill(qRgba(10, 20, 30, 40));
    argb.setPixel(2, 1, qRgba(255, 0, 0, 255));
    QTest::newRow("RGB") << pattern(7, 5) << int(QImage::Format_RGB32);
    QTest::newRow("alpha") << argb << int(QImage::Format_ARGB32);
    QImage grey = pattern(6, 4).convertToFormat(QImage::Format_Grayscale8);
    QTest::newRow("grey") << grey << int(QImage::Format_RGB32);
    QTest::newRow("palette") << pattern(6, 4).convertToFormat(QImage::Format_Indexed8)
                             << int(QImage::Format_RGB32);
    QImage mono(9, 3, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    mono.setPixel(8, 2, 1);
    QTest::newRow("1 bit") << mono << int(QImage::Format_RGB32);
    QImage deep(4, 2, QImage::Format_RGBA64);
    deep.fill(QColor(0x12, 0x34, 0x56, 0x78));
    // 16-bit samples with alpha must come out as 8-bit ARGB32. 0x12 stored as 16 bits must read
    // back as 0x12.
    QTest::newRow("16 bits with alpha") << deep << int(QImage::Format_ARGB32);
}

void TstPicturesLoader::pngMatchesSource() {
    QFETCH(QImage, source);
    QFETCH(int, format);
    const TDecodeResult result = TPNGDecoder::Decode(encoded(source, "png"));
    QVERIFY2(result.Ok(), qPrintable(result.Error));
    QCOMPARE(int(result.Image.format()), format);
    // pixel() returns ARGB values for both images, so an RGB32 result with alpha 255 compares
    // equal to an opaque source pixel.
    const QImage expected = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            QCOMPARE(result.Image.pixel(x, y), expected.pixel(x, y));
}

// Adam7 interlacing and 2-bit grey, and a palette with transparency, which Qt does not write.
void TstPicturesLoader::pngHandBuilt() {
    QByteArray rows;
    // Pass by pass for a 2 x 2 picture: pass 1 holds (0,0), pass 6 (1,0), pass 7 row 1.
    rows += QByteArray("\0\xC0", 2); // (0,0) = 3
    rows += QByteArray("\0\x40", 2); // (1,0) = 1
    rows += QByteArray("\0\x90", 2); // (0,1) = 2, (1,1) = 1
    // 2 × 2 pixels, depth 2, colour type 0 (grey), filter 0 and interlace method 1 (Adam7).
    const TDecodeResult result = TPNGDecoder::Decode(png(ihdr(2, 2, 2, 0, 0, 1), {}, rows));
    QVERIFY2(result.Ok(), qPrintable(result.Error));
    QCOMPARE(result.Image.pixel(0, 0), qRgb(255, 255, 255));
    QCOMPARE(result.Image.pixel(1, 0), qRgb(85, 85, 85));
    QCOMPARE(result.Image.pixel(0, 1), qRgb(170, 170, 170));
    QCOMPARE(result.Image.pixel(1, 1), qRgb(85, 85, 85));

    // Two palette entries, red and blue. tRNS gives an alpha only to entry 0, so entry 1 stays
    // opaque.
    const QByteArray palette = pngChunk("PLTE", QByteArray("\xff\0\0\0\0\xff", 6)) +
                               pngChunk("tRNS", QByteArray("\x80", 1));
    const TDecodeResult clear =
        TPNGDecoder::Decode(png(ihdr(2, 1, 8, 3), palette, QByteArray("\0\0\1", 3)));
    QVERIFY2(clear.Ok(), qPrintable(clear.Error));
    QCOMPARE(clear.Image.format(), QImage::Format_ARGB32);
    QCOMPARE(clear.Image.pixel(0, 0), qRgba(255, 0, 0, 0x80));
    QCOMPARE(clear.Image.pixel(1, 0), qRgba(0, 0, 255, 0xFF));
}

void TstPicturesLoader::pngErrors_data() {
    QTest::addColumn<QByteArray>("data");
    // message is the decoder's text without the "PNG-Grafikfehler: " prefix, which pngErrors adds.
    QTest::addColumn<QString>("message");
    const QByteArray row("\0\0\0\0", 4);
    // A valid 1 × 1 8-bit RGB picture: its row is the filter byte and three samples. Several rows
    // are built from it.
    const QByteArray good = png(ihdr(1, 1, 8, 2), {}, row);
    QTest::newRow("not a PNG") << QByteArray("GIF89a and more bytes")
                               << "Ungültiges PNG-Grafikformat: Kopfinformationen sind fehlerhaft.";
    // 20 bytes end inside IHDR, which runs from byte 8 to byte 32.
    QTest::newRow("ends in the header") << good.left(20) << "Daten können nicht gelesen werden.";
    QTest::newRow("colour type 5") << png(ihdr(1, 1, 8, 5), {}, row) << "Ungültiger Farbentyp.";
    QTest::newRow("interlace method 2")
        << png(ihdr(1, 1, 8, 2, 0, 2), {}, row) << "Interlace Methode unbekannt.";
    QTest::newRow("filter method 1") << png(ihdr(1, 1, 8, 2, 1), {}, row) << "Unbekannter Filter";
    QByteArray badCrc = good;
    // The IHDR CRC starts at 8 (signature) + 4 (length) + 4 (type) + 13 (data) = 29; flipping one
    // bit there breaks the checksum.
    badCrc[29] = char(badCrc[29] ^ 1);
    QTest::newRow("header checksum") << badCrc << "Abschnitt ungültig.";
    QTest::newRow("palette missing")
        << png(ihdr(1, 1, 8, 3), {}, QByteArray(2, '\0')) << "Palette fehlt.";
    QTest::newRow("palette of 1.5 entries")
        << png(ihdr(1, 1, 8, 3), pngChunk("PLTE", "abcd"), QByteArray(2, '\0'))
        << "Ungültige Palette.";
    // Each row's first byte picks its filter; 9 is not one of the defined filters 0..4.
    QTest::newRow("row filter 9") << png(ihdr(1, 1, 8, 2), {}, QByteArray("\x09\0\0\0", 4))
                                  << "Unbekannter Filter";
    QTest::newRow("data not zlib") << QByteArray("\x89PNG\r\n\x1a\n", 8) + ihdr(1, 1, 8, 2) +
                                          pngChunk("IDAT", "garbage!") + pngChunk("IEND", {})
                                   << "Datenbereich fehlerhaft.";
    QTest::newRow("too large for the program")
        << png(ihdr(100000, 100000, 8, 2), {}, row)
        << "Ungültiges PNG-Grafikformat: Kopfinformationen sind fehlerhaft.";
}

void TstPicturesLoader::pngErrors() {
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    const TDecodeResult result = TPNGDecoder::Decode(data);
    QCOMPARE(result.Error, QStringLiteral("PNG-Grafikfehler: ") + message);
    QVERIFY(result.Image.isNull());
}

void TstPicturesLoader::jpegScales_data() {
    QTest::addColumn<int>("scale");
    QTest::addColumn<QSize>("size");
    // Scale n decodes at 1/2^n. Sizes round up: 100 / 8 = 12.5 → 13 and 60 / 8 = 7.5 → 8. Scales
    // above 3 act as 3.
    QTest::newRow("1/1") << 0 << QSize(100, 60);
    QTest::newRow("1/2") << 1 << QSize(50, 30);
    QTest::newRow("1/4") << 2 << QSize(25, 15);
    QTest::newRow("1/8 rounds up") << 3 << QSize(13, 8);
    QTest::newRow("beyond 1/8 is 1/8") << 7 << QSize(13, 8);
}

void TstPicturesLoader::jpegScales() {
    QFETCH(int, scale);
    QFETCH(QSize, size);
    const QImage source = pattern(100, 60);
    const TDecodeResult result = TJPEGDecoder::Decode(encoded(source, "jpg", 95), scale);
    QVERIFY2(result.Ok(), qPrintable(result.Error));
    QCOMPARE(result.Image.size(), size);
    // ScaledSize must predict the decoded size without decoding.
    QCOMPARE(TJPEGDecoder::ScaledSize(source.size(), scale), size);
    QCOMPARE(result.Image.format(), QImage::Format_RGB32);
    // The picture's corners keep their colours at every scale.
    const QImage expected = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A tolerance of 24 covers JPEG loss and the difference between the library's scaling and Qt's
    // smooth scaling. Pixels one step inside the corners are compared.
    QVERIFY(near(result.Image.pixel(1, 1), expected.pixel(1, 1), 24));
    QVERIFY(near(result.Image.pixel(size.width() - 2, size.height() - 2),
                 expected.pixel(size.width() - 2, size.height() - 2), 24));
}

void TstPicturesLoader::jpegColourSpaces() {
    QImage grey(16, 16, QImage::Format_Grayscale8);
    grey.fill(90);
    TDecodeResult result = TJPEGDecoder::Decode(encoded(grey, "jpg", 95));
    QVERIFY2(result.Ok(), qPrintable(result.Error));
    QVERIFY(near(result.Image.pixel(5, 5), qRgb(90, 90, 90), 2));
    const QRgb pixel = result.Image.pixel(5, 5);
    // A grey JPEG must come out with three equal channels, not merely close ones.
    QVERIFY(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel));

    // Adobe CMYK is stored inverted: C 255, M 0, Y 0, K 255 there means no cyan ink, full
    // magenta and yellow, no black: red.
    const uchar red[4] = {255, 0, 0, 255};
    // Scale 1 halves the 16 × 8 picture to 8 × 4.
    result = TJPEGDecoder::Decode(cmykJpeg(red, 16, 8), 1);
    QVERIFY2(result.Ok(), qPrintable(result.Error));
    QCOMPARE(result.Image.size(), QSize(8, 4));
    QVERIFY(near(result.Image.pixel(3, 2), qRgb(255, 0, 0), 3));
}

void TstPicturesLoader::jpegErrors() {
    // An empty input and bytes without a JPEG start marker fail with libjpeg's own codes.
    QCOMPARE(TJPEGDecoder::Decode(QByteArray()).Error, jpegError(JERR_INPUT_EMPTY));
    QCOMPARE(TJPEGDecoder::Decode("no JPEG at all").Error, jpegError(JERR_NO_SOI));
    // The frame header says 60000 x 60000: refused before anything is allocated.
    QByteArray huge = encoded(pattern(16, 16), "jpg");
    // The frame header after FF C0 holds a 2-byte length and 1 byte of precision, so the
    // big-endian height starts at offset 5 and the width follows.
    const qsizetype frame = huge.indexOf("\xFF\xC0");
    QVERIFY(frame > 0);
    huge.replace(frame + 5, 4, QByteArray("\xEA\x60\xEA\x60", 4));
    const TDecodeResult refused = TJPEGDecoder::Decode(huge);
    QCOMPARE(refused.Error, jpegError(JERR_IMAGE_TOO_BIG));
    QVERIFY(refused.Image.isNull());
    // A file that ends early decodes as far as it goes, as the library's own tools do.
    const QByteArray whole = encoded(pattern(64, 64), "jpg");
    // Two thirds of the file must still give the whole 64 × 64 picture, with no error.
    const TDecodeResult cut = TJPEGDecoder::Decode(whole.left(whole.size() * 2 / 3));
    QVERIFY2(cut.Ok(), qPrintable(cut.Error));
    QCOMPARE(cut.Image.size(), QSize(64, 64));
}

// The loader reads JPEG files in blocks of 64 KiB: a picture larger than several blocks,
// with a comment that the library skips across a block's end, decodes as from memory; an
// empty file and a cut one end as they do from memory.
void TstPicturesLoader::jpegFromFiles() {
    // XORing every pixel with a value below 61 adds noise, so the JPEG stays large even at quality
    // 100.
    QImage noisy = pattern(900, 700);
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixel(x, y, noisy.pixel(x, y) ^ ((x * 7919 + y * 104729) % 61));
    // Two comments of 40000 bytes right after the start marker: the second crosses the
    // first block's end.
    QByteArray data = encoded(noisy, "jpg", 100);
    // FF FE starts a comment. Its length 0x9C42 = 40002 counts the two length bytes, leaving 40000
    // bytes of text.
    const QByteArray comment = QByteArray("\xFF\xFE\x9C\x42", 4) + QByteArray(40000, 'k');
    // Inserted right after the 2-byte start marker, so the comments come before every other
    // segment.
    data.insert(2, comment + comment);
    QVERIFY(data.size() > 4 * 64 * 1024);
    const QString dir = FDir + QStringLiteral("/jpeg");
    QVERIFY(QDir().mkpath(dir));
    // Load takes the path as host bytes, so the directory is encoded once here.
    const QByteArray host = QFile::encodeName(dir);
    QVERIFY(writeFile(dir + QStringLiteral("/gross.jpg"), data));
    QVERIFY(writeFile(dir + QStringLiteral("/leer.jpg"), {}));
    QVERIFY(writeFile(dir + QStringLiteral("/halb.jpeg"), data.left(data.size() / 2)));
    for (int scale = 0; scale <= 3; ++scale) {
        const TPictureLoadResult file =
            TPictureLoader::Load(host + "/gross.jpg", QStringLiteral("JPG"), scale);
        QVERIFY2(file.Ok(), qPrintable(file.Error));
        // Each scale read from the file must equal the in-memory decode of the same bytes at that
        // scale.
        QCOMPARE(file.Image, TJPEGDecoder::Decode(data, scale).Image);
    }
    const TPictureLoadResult empty =
        TPictureLoader::Load(host + "/leer.jpg", QStringLiteral("JPG"));
    // An empty file opens, so its failure is the decoder's (BadPicture) and not CannotOpen.
    QCOMPARE(empty.Status, TPictureStatus::BadPicture);
    QCOMPARE(empty.Error, jpegError(JERR_INPUT_EMPTY));
    const TPictureLoadResult half =
        TPictureLoader::Load(host + "/halb.jpeg", QStringLiteral("JPEG"));
    QVERIFY2(half.Ok(), qPrintable(half.Error));
    QCOMPARE(half.Image, TJPEGDecoder::Decode(data.left(data.size() / 2)).Image);
    const TPictureLoadResult missing =
        TPictureLoader::Load(host + "/fehlt.jpg", QStringLiteral("JPG"));
    // A missing file fails before any decoding, with the system's text for file not found.
    QCOMPARE(missing.Status, TPictureStatus::CannotOpen);
    QCOMPARE(missing.Error, platform::systemErrorText(platform::ERROR_FILE_NOT_FOUND));
}

void TstPicturesLoader::qtFormatsByExtensionOnly_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("extension");
    // The extension appears in upper case, lower case and with a leading dot; the loader must pick
    // the reader from it alone.
    QTest::addColumn<QString>("error"); // empty: it loads
    const QImage image = pattern(5, 3);
    const QByteArray bmp = encoded(image, "bmp");
    QTest::newRow("BMP") << bmp << "BMP" << QString();
    QTest::newRow("DIB") << bmp << ".dib" << QString();
    QTest::newRow("RLE") << bmp << "rle" << QString();
    QTest::newRow("ICO") << encoded(image, "ico") << "ICO" << QString();
    QByteArray cursor = encoded(image, "ico");
    // Bytes 2..3 of the icon header are the resource type; 2 marks a cursor.
    cursor[2] = 2;
    QTest::newRow("CUR") << cursor << "CUR" << QString();
    QTest::newRow("GIF")
        << QByteArray("GIF89a\x01\0\x01\0\x80\0\0\xff\xff\xff\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02"
                      "D\x01\0;",
                      35)
        << "GIF" << QString();
    // The loader does not look at the content: bytes of one format under another extension fail in
    // the reader that the extension names.
    QTest::newRow("PNG bytes named BMP") << encoded(image, "png") << "BMP"
                                         << "Bitmap ist ungültig";
    QTest::newRow("BMP bytes named PNG")
        << bmp << "PNG"
        << "PNG-Grafikfehler: Ungültiges PNG-Grafikformat: Kopfinformationen sind fehlerhaft.";
    QTest::newRow("BMP bytes named PCX") << bmp << "PCX"
                                         << "Ungültiges Grafikformat (PCX)";
    QTest::newRow("PNG bytes named ICO") << encoded(image, "png") << "ico"
                                         << "Symbol ist ungültig";
    // Metafiles and text are answered as unknown formats, even when the bytes would be a readable
    // picture.
    QTest::newRow("metafile") << QByteArray("\xD7\xCD\xC6\x9A", 4) << "WMF"
                              << "Unbekanntes Grafikformat";
    QTest::newRow("enhanced metafile") << QByteArray(" EMF", 4) << "EMF"
                                       << "Unbekanntes Grafikformat";
    QTest::newRow("text") << QByteArray("P1 1 1 0") << "TXT"
                          << "Unbekanntes Grafikformat";
}

void TstPicturesLoader::qtFormatsByExtensionOnly() {
    QFETCH(QByteArray, data);
    QFETCH(QString, extension);
    QFETCH(QString, error);
    const TPictureLoadResult result = TPictureLoader::Decode(data, extension);
    QCOMPARE(result.Error, error);
    QCOMPARE(result.Ok(), error.isEmpty());
    if (result.Ok()) {
        QVERIFY(result.Image.width() > 0);
        // Pictures read by Qt always report one frame.
        QCOMPARE(result.FrameCount, 1);
    }
}

// Hostile names: the loader takes the host path's bytes as they are.
void TstPicturesLoader::loadsFiles_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("plain") << QByteArray("Bild.pcx");
    QTest::newRow("line feed") << QByteArray("a\nb.PCX");
    QTest::newRow("not UTF-8") << QByteArray("caf\xe9.pcx");
    QTest::newRow("emoji and BOM") << QByteArray("\xef\xbb\xbf\xf0\x9f\x98\x80.pcx");
    QTest::newRow("question mark and dots") << QByteArray("a?b...pcx");
}

void TstPicturesLoader::loadsFiles() {
    QFETCH(QByteArray, name);
    // The name is appended as raw bytes, and fopen creates the file from them, so the file system
    // sees them as given.
    const QByteArray path = QFile::encodeName(FDir) + '/' + name;
    const QByteArray data = fixture(QStringLiteral("pcx24.pcx"));
    FILE* file = std::fopen(path.constData(), "wb");
    QVERIFY(file);
    QCOMPARE(std::fwrite(data.constData(), 1, size_t(data.size()), file), size_t(data.size()));
    std::fclose(file);
    // Upper case, a leading dot and mixed case must all select the PCX decoder.
    for (const char* extension : {"PCX", ".pcx", "Pcx"}) {
        const TPictureLoadResult result = TPictureLoader::Load(path, QLatin1String(extension));
        QVERIFY2(result.Ok(), qPrintable(result.Error));
        QCOMPARE(firstDifference(result.Image, reference(QStringLiteral("pcx24.ref.ppm"))),
                 QString());
    }
}

void TstPicturesLoader::failuresOfTheFile() {
    const QByteArray missing = QFile::encodeName(FDir) + "/fehlt.png";
    TPictureLoadResult result = TPictureLoader::Load(missing, QStringLiteral("PNG"));
    QCOMPARE(result.Status, TPictureStatus::CannotOpen);
    QCOMPARE(result.Error, platform::systemErrorText(platform::ERROR_FILE_NOT_FOUND));
    // A directory path cannot be read as a file: CannotOpen, with whatever system text the failure
    // gives.
    result = TPictureLoader::Load(QFile::encodeName(FDir), QStringLiteral("PNG"));
    QCOMPARE(result.Status, TPictureStatus::CannotOpen);
    QVERIFY(!result.Error.isEmpty());
    // An unknown extension is answered without opening the file.
    result = TPictureLoader::Load(missing, QStringLiteral("EMF"));
    QCOMPARE(result.Status, TPictureStatus::UnknownFormat);
    QCOMPARE(result.Error, QStringLiteral("Unbekanntes Grafikformat"));
    // A broken picture is the decoder's failure, not the file's.
    QVERIFY(writeFile(FDir + QStringLiteral("/kaputt.tga"), "not a targa"));
    // The file opens, but its content is not a TGA, so the status is BadPicture with the TGA
    // decoder's text.
    result = TPictureLoader::Load(QFile::encodeName(FDir) + "/kaputt.tga", QStringLiteral("TGA"));
    QCOMPARE(result.Status, TPictureStatus::BadPicture);
    QCOMPARE(result.Error, QStringLiteral("Ungültiges Grafikformat (TGA)"));
}

void TstPicturesLoader::animatedCursor() {
    // Two icon frames of different solid colours inside a "fram" list, wrapped in an ANI file.
    const QByteArray file = aniFile(
        aniHeader(2, 2, 3) + riffList("fram", riffChunk("icon", solidFrame(qRgb(1, 2, 3))) +
                                                  riffChunk("icon", solidFrame(qRgb(4, 5, 6)))));
    TPictureLoadResult result = TPictureLoader::Decode(file, QStringLiteral("ani"));
    QVERIFY2(result.Ok(), qPrintable(result.Error));
    QVERIFY(result.AniCursor);
    QCOMPARE(result.FrameCount, 2);
    // The first frame is the one shown.
    QCOMPARE(result.Image.pixel(0, 0), qRgb(1, 2, 3));
    QCOMPARE(result.AniCursor->TimerInterval(), 60);
    // Without frames there is nothing to show.
    result = TPictureLoader::Decode(aniFile(aniHeader(0, 0, 0)), QStringLiteral("ANI"));
    QCOMPARE(result.Status, TPictureStatus::BadPicture);
    QCOMPARE(result.Error, QStringLiteral("Ungültiges Grafikformat (*.ANI, *.CUR)"));
    QVERIFY(!result.AniCursor);
}

// A 400-pixel-wide JPEG: each load's width and the scale left for the next one.
void TstPicturesLoader::thumbnailScale() {
    QVERIFY(writeFile(FDir + QStringLiteral("/foto.jpg"), encoded(pattern(400, 300), "jpg")));
    QVERIFY(writeFile(FDir + QStringLiteral("/bild.pcx"), fixture(QStringLiteral("pcx24.pcx"))));
    const QByteArray jpeg = QFile::encodeName(FDir) + "/foto.jpg";
    struct TStep {
        // Thumbnail is the width asked for, Width the width the load must return, and ScaleAfter
        // the scale the loader keeps for its next load.
        int Thumbnail;
        int Width;
        int ScaleAfter;
    };
    const TStep steps[] = {
        {120, 400, 1}, // a quarter (100) is too narrow: full size, and a finer scale next
        {120, 200, 1}, // a half fits
        {90, 200, 2},  // a half is more than twice as wide: coarser next
        {10, 100, 3},  // coarser still
        {10, 50, 3},   // at most an eighth
    };
    TThumbnailLoader loader;
    // A new loader starts at scale 2, a quarter.
    QCOMPARE(loader.Scale(), 2);
    for (const TStep& step : steps) {
        const TPictureLoadResult result = loader.Load(jpeg, QStringLiteral("JPG"), step.Thumbnail);
        QVERIFY2(result.Ok(), qPrintable(result.Error));
        QCOMPARE(result.Image.width(), step.Width);
        QCOMPARE(loader.Scale(), step.ScaleAfter);
    }
    // A PCX load is not scaled: the picture keeps its width of 9, and the JPEG scale stays at 3.
    const TPictureLoadResult other =
        loader.Load(QFile::encodeName(FDir) + "/bild.pcx", QStringLiteral("PCX"), 10);
    QCOMPARE(other.Image.width(), 9);
    QCOMPARE(loader.Scale(), 3);
    // Reset puts the scale back to its starting value 2.
    loader.Reset();
    QCOMPARE(loader.Scale(), 2);
}

// The decoders share no state: the same files decoded on four threads at once, successes
// and the libraries' error paths (which unwind by longjmp) mixed, give the same results.
void TstPicturesLoader::decodesOnManyThreadsAtOnce() {
    struct TCase {
        QByteArray Data;
        QString Extension;
        TPictureLoadResult Expected;
    };
    QList<TCase> cases{
        {encoded(pattern(64, 48), "png"), QStringLiteral("PNG"), {}},
        {QByteArray("not a png at all"), QStringLiteral("PNG"), {}},
        {encoded(pattern(64, 48), "jpg"), QStringLiteral("JPG"), {}},
        {QByteArray("\xFF\xD8\xFF\xC0 broken", 11), QStringLiteral("JPEG"), {}},
        {fixture(QStringLiteral("pcx8.pcx")), QStringLiteral("PCX"), {}},
        {fixture(QStringLiteral("p6max65535.ppm")), QStringLiteral("PPM"), {}},
        {encoded(pattern(8, 8), "bmp"), QStringLiteral("BMP"), {}},
    };
    // Expected results come from one decode on this thread before any worker starts, all at scale
    // 1.
    for (TCase& c : cases)
        c.Expected = TPictureLoader::Decode(c.Data, c.Extension, 1);
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread starts at a different case, (round + t) % 7, so different decoders run at
        // the same moment. Mismatches are counted in an atomic and checked only after every thread
        // has joined.
        threads.emplace_back([&cases, &mismatches, t] {
            for (int round = 0; round < 40; ++round) {
                const TCase& c = cases[(round + t) % cases.size()];
                const TPictureLoadResult result = TPictureLoader::Decode(c.Data, c.Extension, 1);
                // A result must match both the error text and the pixels; a failing case must
                // match its null image too.
                if (result.Error != c.Expected.Error || result.Image != c.Expected.Image)
                    ++mismatches;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QCOMPARE(mismatches.load(), 0);
    // Makes sure the PNG and JPEG pairs each contain one success and one failure, so both success
    // paths and error paths ran on the threads.
    QVERIFY(cases[0].Expected.Ok() && !cases[1].Expected.Ok());
    QVERIFY(cases[2].Expected.Ok() && !cases[3].Expected.Ok());
}

QTEST_GUILESS_MAIN(TstPicturesLoader)
#include "tst_picturesloader.moc"
