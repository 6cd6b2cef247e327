/*
 * Checks the program's own decoders for PCX, TGA, netpbm and icon images, mostly against reference
 * pictures that netpbm read from the same fixture files. Each test slot gets its rows from a
 * matching _data slot. Some rows use fixtures as they are; others patch a few header bytes, or
 * build a whole file with plainPcx24, tgaHeader or topDownTga. A decode goes either through the
 * loader, which picks the decoder from the extension, or straight to one decoder class. The checks
 * cover three things: firstDifference must find no differing pixel, broken input must give the
 * format's exact error text with a null image, and every shorter prefix of a fixture must end in a
 * picture or that error.
 */
#include "PictureTestData.h"
#include "quickview/images/TIconImage.h"
#include "quickview/images/TPCXBitmap.h"
#include "quickview/images/TPPMBitmap.h"
#include "quickview/images/TPictureLoader.h"
#include "quickview/images/TTGABitmap.h"

#include <QTest>

// The program's own decoders (PCX, TGA, netpbm, icon images) against netpbm's reading of
// the same files, their rules for palettes and layouts, and their refusal of broken data.
class TstPicturesDecoders : public QObject {
    Q_OBJECT

private slots:
    void matchesNetpbm_data();
    void matchesNetpbm();
    void pcxVariants_data();
    void pcxVariants();
    void pcxPalettes();
    void tgaLayouts_data();
    void tgaLayouts();
    void tgaSixteenBitColours();
    void pnmSamples_data();
    void pnmSamples();
    void pnmPackedRow();
    void iconImages_data();
    void iconImages();
    void refusesBrokenData_data();
    void refusesBrokenData();
    void refusesHugeSizes_data();
    void refusesHugeSizes();
    void everyPrefixEndsCleanly_data();
    void everyPrefixEndsCleanly();
};

namespace {

// Compared character for character with TDecodeResult::Error, so these texts must stay the same as
// the ones the decoders produce.
const QString kPcxError = QStringLiteral("Ungültiges Grafikformat (PCX)");
const QString kTgaError = QStringLiteral("Ungültiges Grafikformat (TGA)");
const QString kPpmError = QStringLiteral("Ungültiges Grafikformat (PPM)");
const QString kAniError = QStringLiteral("Ungültiges Grafikformat (*.ANI, *.CUR)");

// Goes through TPictureLoader::Decode, so the extension picks the decoder, and keeps only Image
// and Error. That way loader results can be checked with the same Ok() and Error tests as direct
// decoder calls.
TDecodeResult decode(const QByteArray& data, const QString& extension) {
    const TPictureLoadResult result = TPictureLoader::Decode(data, extension);
    return {result.Image, result.Error};
}

// An uncompressed 24-bit PCX of picture: red, green and blue planes per row.
QByteArray plainPcx24(const QImage& picture, int bytesPerLine) {
    // Header bytes left at zero include xmin/ymin at 4..7 and byte 2, the encoding; zero there
    // means no run-length data. Byte 0 is the PCX marker 10, byte 1 the version and byte 3 the
    // bits per plane.
    QByteArray header(128, '\0');
    header[0] = 10;
    header[1] = 5;
    header[3] = 8;
    // xmax and ymax hold the last coordinate, not the size: a 9-pixel-wide picture stores 8.
    header.replace(8, 2, le16(quint32(picture.width() - 1)));
    header.replace(10, 2, le16(quint32(picture.height() - 1)));
    // Byte 65 is the number of planes and bytes 66..67 the bytes per line of each plane; three
    // 8-bit planes make 24-bit colour.
    header[65] = 3;
    header.replace(66, 2, le16(quint32(bytesPerLine)));
    QByteArray data = header;
    // Each row is written as three planes, red, green and blue, each bytesPerLine long. Bytes past
    // the width keep 0x55, so the padded variant only passes if the decoder ignores them.
    for (int y = 0; y < picture.height(); ++y) {
        for (int shift : {16, 8, 0}) {
            QByteArray plane(bytesPerLine, '\x55');
            for (int x = 0; x < picture.width(); ++x)
                plane[x] = char(picture.pixel(x, y) >> shift);
            data += plane;
        }
    }
    return data;
}

// A TGA header of the given type, size, depth and descriptor, with a colour map of
// mapLength entries of mapBits.
QByteArray tgaHeader(int type, int width, int height, int bits, int descriptor = 0,
                     int mapLength = 0, int mapBits = 0) {
    // The standard 18-byte TGA header. Byte 0 (the ID length) and the colour map origin at 3..4
    // stay zero.
    QByteArray header(18, '\0');
    // The colour map type is 1 only when entries are given; the map length and entry size at 5..7
    // go in either way.
    header[1] = char(mapLength > 0 ? 1 : 0);
    header[2] = char(type);
    header.replace(5, 2, le16(quint32(mapLength)));
    header[7] = char(mapBits);
    header.replace(12, 2, le16(quint32(width)));
    header.replace(14, 2, le16(quint32(height)));
    header[16] = char(bits);
    header[17] = char(descriptor);
    return header;
}

// The rows of an uncompressed TGA's pixel data reversed, with bit 5 set: the same picture
// stored top to bottom.
QByteArray topDownTga(const QByteArray& bottomUp, int rowBytes) {
    // Reads the height, and skips the ID field and colour map to find where pixels start. For
    // example, 256 map entries of 24 bits take 256 × 3 = 768 bytes, because (24 + 7) / 8 = 3.
    const int height = qFromLittleEndian<quint16>(bottomUp.constData() + 14);
    const int mapBytes = bottomUp[1] == 1 ? qFromLittleEndian<quint16>(bottomUp.constData() + 5) *
                                                ((quint8(bottomUp[7]) + 7) / 8)
                                          : 0;
    const qsizetype start = 18 + quint8(bottomUp[0]) + mapBytes;
    QByteArray result = bottomUp.left(start);
    // Bit 5 (0x20) of the image descriptor marks rows stored from the top down.
    result[17] = char(result[17] | 0x20);
    // Copies rows from the last stored to the first. rowBytes must equal width × bytes per pixel,
    // which is why callers pass 9 * 3 and 11. Anything after the last row in the source is not
    // copied, and only uncompressed data can be reordered this way.
    for (int row = height - 1; row >= 0; --row)
        result += bottomUp.mid(start + qsizetype(row) * rowBytes, rowBytes);
    return result;
}

} // namespace

// Each row names a fixture, its netpbm reference, and the QImage format the decoder must choose,
// stored as int so QFETCH can compare it.
void TstPicturesDecoders::matchesNetpbm_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("ref");
    QTest::addColumn<int>("format");
    const int mono = QImage::Format_Mono, indexed = QImage::Format_Indexed8,
              rgb = QImage::Format_RGB32;
    QTest::newRow("PCX 1-bit, width 13") << "pcx1.pcx"
                                         << "pcx1.ref.pbm" << mono;
    QTest::newRow("PCX 4-bit planes") << "pcx4.pcx"
                                      << "pcx4.ref.ppm" << indexed;
    QTest::newRow("PCX 8-bit palette") << "pcx8.pcx"
                                       << "pcx8.ref.ppm" << indexed;
    QTest::newRow("PCX 24-bit planes") << "pcx24.pcx"
                                       << "pcx24.ref.ppm" << rgb;
    QTest::newRow("TGA type 1") << "map8.tga"
                                << "map8.ref.ppm" << indexed;
    QTest::newRow("TGA type 9") << "map8rle.tga"
                                << "map8rle.ref.ppm" << indexed;
    QTest::newRow("TGA type 2") << "rgb24.tga"
                                << "rgb24.ref.ppm" << rgb;
    QTest::newRow("TGA type 10") << "rgb24rle.tga"
                                 << "rgb24rle.ref.ppm" << rgb;
    QTest::newRow("TGA type 3") << "grey8.tga"
                                << "grey8.ref.ppm" << indexed;
    QTest::newRow("TGA type 11") << "grey8rle.tga"
                                 << "grey8rle.ref.ppm" << indexed;
    QTest::newRow("P1") << "p1.pbm"
                        << "mono.ref.pbm" << mono;
    QTest::newRow("P1 digits without blanks") << "p1packed.pbm"
                                              << "mono.ref.pbm" << mono;
    QTest::newRow("P4") << "p4.pbm"
                        << "mono.ref.pbm" << mono;
    QTest::newRow("P2") << "p2.pgm"
                        << "grey.ref.pgm" << indexed;
    QTest::newRow("P5") << "p5.pgm"
                        << "grey.ref.pgm" << indexed;
    QTest::newRow("P3") << "p3.ppm"
                        << "rgb.ref.ppm" << rgb;
    QTest::newRow("P6") << "p6.ppm"
                        << "rgb.ref.ppm" << rgb;
    QTest::newRow("P6 header on one line") << "p6oneline.ppm"
                                           << "rgb.ref.ppm" << rgb;
    QTest::newRow("P2 maximum 15 scaled") << "p2max15.pgm"
                                          << "p2max15.ref.pgm" << indexed;
    QTest::newRow("P5 maximum 1000") << "p5max1000.pgm"
                                     << "p5max1000.ref.pgm" << indexed;
    QTest::newRow("P6 16-bit samples") << "p6max65535.ppm"
                                       << "p6max65535.ref.ppm" << rgb;
}

void TstPicturesDecoders::matchesNetpbm() {
    QFETCH(QString, file);
    QFETCH(QString, ref);
    QFETCH(int, format);
    // An empty array means the fixture could not be read; the file name is printed so the failing
    // row shows which file.
    const QByteArray data = fixture(file);
    QVERIFY2(!data.isEmpty(), qPrintable(file));
    // The extension is the text after the last dot, such as "pcx" from "pcx1.pcx", so lower-case
    // extensions reach the loader here.
    const TDecodeResult result = decode(data, file.section(u'.', -1));
    QVERIFY2(result.Ok(), qPrintable(result.Error));
    QCOMPARE(int(result.Image.format()), format);
    const QImage expected = reference(ref);
    QVERIFY(!expected.isNull());
    // firstDifference returns an empty string when every pixel matches; otherwise the text
    // describes the first mismatch.
    QCOMPARE(firstDifference(result.Image, expected), QString());
}

// Uncompressed data, the other first byte, and lines longer than the picture is wide.
void TstPicturesDecoders::pcxVariants_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("ref");
    const QImage rgb = reference(QStringLiteral("pcx24.ref.ppm"));
    // The first row has lines exactly as wide as the picture. The second pads each plane with 3
    // extra 0x55 bytes, which must not show up as pixels.
    QTest::newRow("24-bit without run-length") << plainPcx24(rgb, rgb.width()) << "pcx24.ref.ppm";
    QTest::newRow("24-bit, padded lines") << plainPcx24(rgb, rgb.width() + 3) << "pcx24.ref.ppm";
    // Both fixtures get 205 instead of 10 as first byte; the decoder must accept either marker and
    // give the same picture.
    for (const char* name : {"pcx1", "pcx8"}) {
        QByteArray data = fixture(QLatin1String(name) + QLatin1String(".pcx"));
        data[0] = char(205);
        // The 1-bit fixture's reference is a PBM, the 8-bit one a PPM.
        const QString suffix =
            QLatin1String(name) == QLatin1String("pcx1") ? ".ref.pbm" : ".ref.ppm";
        QTest::addRow("%s starting with 205", name) << data << QLatin1String(name) + suffix;
    }
}

void TstPicturesDecoders::pcxVariants() {
    QFETCH(QByteArray, data);
    QFETCH(QString, ref);
    // Calls the PCX decoder directly, so no extension is involved.
    const TDecodeResult result = TPCXBitmap::Decode(data);
    QVERIFY2(result.Ok(), qPrintable(result.Error));
    QCOMPARE(firstDifference(result.Image, reference(ref)), QString());
}

void TstPicturesDecoders::pcxPalettes() {
    // 8-bit without the palette marker: black, or greys with the grey-scale information.
    QByteArray noMarker = fixture(QStringLiteral("pcx8.pcx"));
    // The 256-colour palette sits in the last 768 bytes, after one marker byte at size - 769.
    // Clearing that byte means the palette is not found, and the decoder falls back to black.
    noMarker[noMarker.size() - 769] = 0;
    TDecodeResult result = TPCXBitmap::Decode(noMarker);
    QVERIFY(result.Ok());
    // Only row 0 is checked: every pixel there must be black, whatever its index.
    for (int x = 0; x < result.Image.width(); ++x)
        QCOMPARE(result.Image.pixel(x, 0), qRgb(0, 0, 0));
    // Bytes 68..69 hold the palette information; 2 means grey-scale, so with no palette each index
    // n becomes the grey (n, n, n).
    noMarker.replace(68, 2, le16(2));
    result = TPCXBitmap::Decode(noMarker);
    const int index = result.Image.pixelIndex(3, 2);
    QCOMPARE(result.Image.pixel(3, 2), qRgb(index, index, index));

    // 4-bit with the grey-scale information: index x 16; version 3: the system's colours.
    QByteArray planes = fixture(QStringLiteral("pcx4.pcx"));
    // Decoded once with the header untouched, so its indices can be compared after the grey-scale
    // flag is set.
    const QImage colours = TPCXBitmap::Decode(planes).Image;
    planes.replace(68, 2, le16(2));
    result = TPCXBitmap::Decode(planes);
    for (int x = 0; x < 11; ++x) {
        // A 4-bit index times 16 gives the grey, so index 15 shows as 240 and index 0 as black.
        const int grey = result.Image.pixelIndex(x, 1) * 16;
        QCOMPARE(result.Image.pixel(x, 1), qRgb(grey, grey, grey));
        // The grey-scale flag may change colours only; the index of every pixel must stay as it
        // was.
        QCOMPARE(result.Image.pixelIndex(x, 1), colours.pixelIndex(x, 1));
    }
    // With version byte 3 the decoder ignores the header's 16-colour palette and uses a fixed
    // table, in which entry 7 is light grey and entry 9 red.
    planes[1] = 3;
    result = TPCXBitmap::Decode(planes);
    QCOMPARE(result.Image.color(7), qRgb(192, 192, 192));
    QCOMPARE(result.Image.color(9), qRgb(255, 0, 0));
}

void TstPicturesDecoders::tgaLayouts_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("ref");
    // Reverses the uncompressed fixtures' rows and sets the top-down bit; the picture must stay
    // the same as the bottom-up original.
    QTest::newRow("24 bits, rows top to bottom")
        << topDownTga(fixture(QStringLiteral("rgb24.tga")), 9 * 3) << "rgb24.ref.ppm";
    QTest::newRow("8 bits mapped, rows top to bottom")
        << topDownTga(fixture(QStringLiteral("map8.tga")), 11) << "map8.ref.ppm";

    // 32 bits (the alpha byte not shown), uncompressed and as one run-length packet per
    // pixel; then one packet that runs across all rows.
    const QImage rgb = reference(QStringLiteral("rgb.ref.ppm"));
    // Descriptor 0x28 combines the top-down bit 0x20 with 8 in the low four bits, the number of
    // attribute (alpha) bits per pixel.
    QByteArray plain = tgaHeader(2, rgb.width(), rgb.height(), 32, 0x28);
    QByteArray packed = tgaHeader(10, rgb.width(), rgb.height(), 32, 0x28);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = rgb.pixel(x, y);
            // TGA stores each pixel as blue, green, red, then alpha. The alpha byte varies as x *
            // 9, so a decoder that used it would differ from the opaque reference.
            const QByteArray pixel =
                QByteArray(1, char(qBlue(c))) + char(qGreen(c)) + char(qRed(c)) + char(x * 9);
            plain += pixel;
            // A packet header of 0 is a raw packet of 0 + 1 = 1 pixel, so every pixel gets its own
            // packet.
            packed += QByteArray(1, '\0') + pixel;
        }
    }
    QTest::newRow("32 bits") << plain << "rgb.ref.ppm";
    QTest::newRow("32 bits, raw packets") << packed << "rgb.ref.ppm";
}

void TstPicturesDecoders::tgaLayouts() {
    QFETCH(QByteArray, data);
    QFETCH(QString, ref);
    // Calls the TGA decoder directly, without the loader.
    const TDecodeResult result = TTGABitmap::Decode(data);
    QVERIFY2(result.Ok(), qPrintable(result.Error));
    QCOMPARE(firstDifference(result.Image, reference(ref)), QString());
}

void TstPicturesDecoders::tgaSixteenBitColours() {
    // A 16-bit colour map: 0x7FFF is (248, 248, 248), 0x001F blue 248.
    QByteArray mapped = tgaHeader(1, 2, 1, 8, 0x20, 2, 16) + le16(0x7FFF) + le16(0x001F);
    mapped += QByteArray("\x00\x01", 2);
    TDecodeResult result = TTGABitmap::Decode(mapped);
    QVERIFY2(result.Ok(), qPrintable(result.Error));
    QCOMPARE(result.Image.pixel(0, 0), qRgb(248, 248, 248));
    QCOMPARE(result.Image.pixel(1, 0), qRgb(0, 0, 248));

    // 15- and 16-bit pixels take two bytes each; a run of 4 runs on into the second row.
    for (int bits : {15, 16}) {
        // Type 10, 2 × 3 pixels, top-down. 0x83 has the run bit set and a count of 3 + 1 = 4, all
        // 0x7C00, which is red 31 → 248. Then 0x01 is a raw packet of 2 pixels: green 0x03E0, and
        // 0x8001, whose blue 1 becomes 8.
        QByteArray direct = tgaHeader(10, 2, 3, bits, 0x20) + QByteArray(1, char(0x83)) +
                            le16(0x7C00) + QByteArray(1, char(0x01)) + le16(0x03E0) + le16(0x8001);
        result = TTGABitmap::Decode(direct);
        QVERIFY2(result.Ok(), qPrintable(result.Error));
        QCOMPARE(result.Image.pixel(1, 1), qRgb(248, 0, 0));
        QCOMPARE(result.Image.pixel(0, 2), qRgb(0, 248, 0));
        // The top bit of 0x8001 must not make the pixel transparent: it compares equal to an
        // opaque qRgb, at both 15 and 16 bits.
        QCOMPARE(result.Image.pixel(1, 2), qRgb(0, 0, 8));
    }
}

void TstPicturesDecoders::pnmSamples_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QRgb>("first");
    QTest::addColumn<QRgb>("last");
    // Samples are scaled to 0..255 as sample × 255 / maximum, rounded to nearest: 7 × 255 / 15 =
    // 119.
    QTest::newRow("maximum 15: 15 is white, 7 rounds to 119")
        << QByteArray("P2 2 1 15 15 7") << qRgb(255, 255, 255) << qRgb(119, 119, 119);
    // 200 is above the maximum 100 and is treated as 100, so it shows as 255. 50 × 255 / 100 =
    // 127.5 rounds to 128.
    QTest::newRow("sample above the maximum counts as the maximum")
        << QByteArray("P2 2 1 100 200 50") << qRgb(255, 255, 255) << qRgb(128, 128, 128);
    // A '#' starts a comment up to the line's end even right after the magic or a digit, and it
    // ends the number before it.
    QTest::newRow("comments between and right after numbers")
        << QByteArray("P3#c\n1#x\n 2 255 1 2 3 #y\n4 5 6") << qRgb(1, 2, 3) << qRgb(4, 5, 6);
    // The length is given because the samples contain a zero byte. The maximum 65535 makes each
    // sample two bytes, high byte first: 0x8000 is 32768 × 255 / 65535 ≈ 127.5 → 128.
    QTest::newRow("16-bit binary samples, big-endian")
        << QByteArray("P5 2 1 65535\n\xFF\xFF\x80\x00", 17) << qRgb(255, 255, 255)
        << qRgb(128, 128, 128);
    // 9 pixels need 2 bytes. The set top bits make pixels 0 and 8 black, and the other 7 bits of
    // the second byte are padding the decoder must skip.
    QTest::newRow("P4 last byte padded")
        << QByteArray("P4 9 1\n\x80\x80", 9) << qRgb(0, 0, 0) << qRgb(0, 0, 0);
}

void TstPicturesDecoders::pnmSamples() {
    QFETCH(QByteArray, data);
    QFETCH(QRgb, first);
    QFETCH(QRgb, last);
    const TDecodeResult result = TPPMBitmap::Decode(data);
    QVERIFY2(result.Ok(), qPrintable(result.Error));
    QCOMPARE(result.Image.pixel(0, 0), first);
    // Only the first and the last pixel of each picture are compared.
    QCOMPARE(result.Image.pixel(result.Image.width() - 1, result.Image.height() - 1), last);
}

// A plain bitmap row 0, 1, 1, 0, 1 packs into 0x68, written with or without blanks.
void TstPicturesDecoders::pnmPackedRow() {
    // Plain PBM digits may be separated by blanks or run together; both forms must give the same
    // packed row.
    for (const QByteArray& data :
         {QByteArray("P1\n5 1\n0 1 1 0 1\n"), QByteArray("P1 5 1 01101")}) {
        const TDecodeResult result = TPPMBitmap::Decode(data);
        QVERIFY2(result.Ok(), qPrintable(result.Error));
        QCOMPARE(result.Image.format(), QImage::Format_Mono);
        // The scan line holds the PBM bits as they are, leftmost pixel in the top bit: 0,1,1,0,1
        // gives 0110 1000 = 0x68.
        QCOMPARE(int(result.Image.constScanLine(0)[0]), 0x68);
        // In the result a 0 bit shows white and a 1 bit black, as in PBM.
        QCOMPARE(result.Image.pixel(0, 0), qRgb(255, 255, 255));
        QCOMPARE(result.Image.pixel(1, 0), qRgb(0, 0, 0));
    }
}

// Icon images at every depth: a 2 x 2 image whose top-left pixel is masked; the others show
// their colours opaque. A 32-bit image with alpha keeps it and needs no mask.
void TstPicturesDecoders::iconImages_data() {
    QTest::addColumn<QByteArray>("image");
    // The QList<QRgb> column needs QList<QRgb> known to the meta-type system; the check compares
    // the whole list at once.
    QTest::addColumn<QList<QRgb>>("pixels"); // top-left, top-right, bottom-left, bottom-right
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255),
               white = qRgb(255, 255, 255);
    // Masked pixels must come out as fully transparent black, all four channels 0.
    const QRgb clear = qRgba(0, 0, 0, 0);
    // Mask rows are 4 bytes, one 32-bit aligned row each; 0x80 sets the bit of the leftmost pixel.
    // Rows are given top first, and maskTop is paired with the top row.
    const QByteArray maskTop("\x80\0\0\0", 4), maskNone(4, '\0');
    const QList<QRgb> palette{red, green, blue, white};
    // Pads a row to a multiple of 4 bytes, the DIB row alignment: 6 bytes of 24-bit data become 8.
    auto row = [](std::initializer_list<int> bytes) {
        QByteArray r;
        for (int b : bytes)
            r += char(b);
        r.resize(((r.size() + 3) / 4) * 4, '\0');
        return r;
    };
    // Palette red, white: 0x40 gives the top row indices 0, 1 (red, then white) and 0x80 gives the
    // bottom row 1, 0. The masked red becomes clear.
    QTest::newRow("1 bit") << iconDib(2, 2, 1, {red, white}, {row({0x40}), row({0x80})},
                                      {maskTop, maskNone})
                           << QList<QRgb>{clear, white, white, red};
    QTest::newRow("4 bits") << iconDib(2, 2, 4, palette, {row({0x01}), row({0x23})},
                                       {maskTop, maskNone})
                            << QList<QRgb>{clear, green, blue, white};
    QTest::newRow("8 bits") << iconDib(2, 2, 8, palette, {row({0, 1}), row({2, 3})},
                                       {maskTop, maskNone})
                            << QList<QRgb>{clear, green, blue, white};
    // 24-bit rows list blue, green, red per pixel: 0,0,255 is red and 255,0,0 is blue.
    QTest::newRow("24 bits") << iconDib(
                                    2, 2, 24, {},
                                    {row({0, 0, 255, 0, 255, 0}), row({255, 0, 0, 255, 255, 255})},
                                    {maskTop, maskNone})
                             << QList<QRgb>{clear, green, blue, white};
    // With no mask rows, the 32-bit alpha bytes pass through: 0x80 on the red pixel and 0 on the
    // white one. The colours are compared without premultiplying.
    QTest::newRow("32 bits with alpha, no mask")
        << iconDib(
               2, 2, 32, {},
               {row({0, 0, 255, 0x80, 0, 255, 0, 255}), row({255, 0, 0, 255, 255, 255, 255, 0})},
               {})
        << QList<QRgb>{qRgba(255, 0, 0, 0x80), green, blue, qRgba(255, 255, 255, 0)};
}

void TstPicturesDecoders::iconImages() {
    QFETCH(QByteArray, image);
    QFETCH(QList<QRgb>, pixels);
    // Calls the icon decoder directly; the loader reaches it only through cursor files.
    const TDecodeResult result = TIconImage::Decode(image);
    QVERIFY2(result.Ok(), qPrintable(result.Error));
    QCOMPARE(result.Image.size(), QSize(2, 2));
    const QList<QRgb> actual{result.Image.pixel(0, 0), result.Image.pixel(1, 0),
                             result.Image.pixel(0, 1), result.Image.pixel(1, 1)};
    QCOMPARE(actual, pixels);
}

void TstPicturesDecoders::refusesBrokenData_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("error");
    const QByteArray pcx = fixture(QStringLiteral("pcx8.pcx"));
    // Takes the array by value, so each row patches its own copy and the fixture stays intact.
    auto patched = [](QByteArray data, int at, const QByteArray& bytes) {
        data.replace(at, bytes.size(), bytes);
        return data;
    };
    // The first byte must be one of the two markers that pcxVariants accepts, 10 or 205.
    QTest::newRow("PCX first byte 11") << patched(pcx, 0, "\x0b") << "PCX" << kPcxError;
    QTest::newRow("PCX 2 bits per pixel") << patched(pcx, 3, "\x02") << "PCX" << kPcxError;
    QTest::newRow("PCX 8 bits, 2 planes") << patched(pcx, 65, "\x02") << "PCX" << kPcxError;
    // Offset 4 is xmin; setting it to 20 puts it above the fixture's xmax.
    QTest::newRow("PCX xmax below xmin") << patched(pcx, 4, le16(20)) << "PCX" << kPcxError;
    // A line length of 4 bytes cannot hold the fixture's width.
    QTest::newRow("PCX lines shorter than the width")
        << patched(pcx, 66, le16(4)) << "PCX" << kPcxError;
    // One byte short of the 128-byte header.
    QTest::newRow("PCX short header") << pcx.left(127) << "PCX" << kPcxError;
    QTest::newRow("PCX uncompressed, data too short")
        << patched(pcx, 2, QByteArray(1, '\0')).left(128 + 50 + 769) << "PCX" << kPcxError;
    const QByteArray tga = fixture(QStringLiteral("rgb24.tga"));
    // Type 0 declares no image data, and type 4 is not a type the decoder reads.
    QTest::newRow("TGA type 0") << patched(tga, 2, QByteArray(1, '\0')) << "TGA" << kTgaError;
    QTest::newRow("TGA type 4") << patched(tga, 2, "\x04") << "TGA" << kTgaError;
    QTest::newRow("TGA 12 bits") << patched(tga, 16, "\x0c") << "TGA" << kTgaError;
    QTest::newRow("TGA one byte short") << tga.left(tga.size() - 1) << "TGA" << kTgaError;
    QTest::newRow("TGA colour map past the end")
        << patched(fixture(QStringLiteral("map8.tga")), 5, le16(5000)) << "TGA" << kTgaError;
    QTest::newRow("TGA raw packet past the end")
        << tgaHeader(10, 4, 1, 24) + "\x03" + QByteArray(6, 'x') << "TGA" << kTgaError;
    QTest::newRow("PNM no magic") << QByteArray("X6 1 1 255 abc") << "PPM" << kPpmError;
    QTest::newRow("PNM P7") << QByteArray("P7 1 1 255 abc") << "PPM" << kPpmError;
    QTest::newRow("PNM empty") << QByteArray() << "PGM" << kPpmError;
    QTest::newRow("PNM junk for a number") << QByteArray("P2 2 x 255 1 2") << "PGM" << kPpmError;
    QTest::newRow("PNM maximum 0") << QByteArray("P2 1 1 0 0") << "PGM" << kPpmError;
    // 16-bit samples end at 65535, so 65536 is out of range; 0 would divide by zero when scaling.
    QTest::newRow("PNM maximum 65536") << QByteArray("P2 1 1 65536 0") << "PGM" << kPpmError;
    QTest::newRow("PNM width 0") << QByteArray("P5 0 1 255 ") << "PGM" << kPpmError;
    // A P3 pixel needs three samples; the data ends after two.
    QTest::newRow("PNM plain sample missing") << QByteArray("P3 1 1 255 1 2") << "PPM" << kPpmError;
    QTest::newRow("PNM plain bit 2") << QByteArray("P1 2 1 0 2") << "PBM" << kPpmError;
    QTest::newRow("PNM binary one byte short")
        << QByteArray("P6 1 1 255\nab") << "PPM" << kPpmError;
    // A maximum above 255 makes each binary sample two bytes, and only one follows.
    QTest::newRow("PNM 16-bit one byte short") << QByteArray("P5 1 1 256\na") << "PGM" << kPpmError;
    QTest::newRow("icon compressed bitmap")
        << patched(iconDib(1, 1, 24, {}, {QByteArray(4, '\0')}, {QByteArray(4, '\0')}), 16, le32(1))
        << "icon" << kAniError;
    QTest::newRow("icon 16 bits") << iconDib(1, 1, 16, {}, {QByteArray(4, '\0')},
                                             {QByteArray(4, '\0')})
                                  << "icon" << kAniError;
    QTest::newRow("icon mask missing")
        << iconDib(1, 1, 24, {}, {QByteArray(4, '\0')}, {}) << "icon" << kAniError;
    QTest::newRow("icon header size 12")
        << patched(iconDib(1, 1, 24, {}, {QByteArray(4, '\0')}, {QByteArray(4, '\0')}), 0, le32(12))
        << "icon" << kAniError;
}

void TstPicturesDecoders::refusesBrokenData() {
    QFETCH(QByteArray, data);
    QFETCH(QString, extension);
    QFETCH(QString, error);
    // "icon" is not an extension the loader knows, so these rows call the icon decoder directly.
    const TDecodeResult result =
        extension == QLatin1String("icon") ? TIconImage::Decode(data) : decode(data, extension);
    QCOMPARE(result.Error, error);
    // A failure must also leave no partial picture behind.
    QVERIFY(result.Image.isNull());
}

// Sizes beyond the pixel limit are refused from the header, before any allocation; the
// files are tiny, so a decoder that allocated first would fail under the sanitizer's limit
// or take far too long.
void TstPicturesDecoders::refusesHugeSizes_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("extension");
    QByteArray pcx = fixture(QStringLiteral("pcx24.pcx"));
    // Offsets 8..11 are xmax and ymax: 65535 each, with xmin and ymin 0, is 65536 × 65536 pixels.
    pcx.replace(8, 4, le16(65535) + le16(65535));
    pcx.replace(66, 2, le16(65535));
    QTest::newRow("PCX 65536 x 65536") << pcx << "PCX";
    QByteArray tall = fixture(QStringLiteral("pcx1.pcx"));
    // Only ymax and the line length change, so the picture is as wide as before but 65536 rows
    // tall with 65535 bytes per line.
    tall.replace(10, 2, le16(65535));
    tall.replace(66, 2, le16(65535));
    QTest::newRow("PCX narrow but with long lines") << tall << "PCX";
    QTest::newRow("TGA 65535 x 65535")
        << tgaHeader(10, 65535, 65535, 32) + QByteArray(100, '\xff') << "TGA";
    QTest::newRow("PNM 100000 x 100000") << QByteArray("P5 100000 100000 255\n") << "PGM";
    // The width does not fit in 32 bits.
    QTest::newRow("PNM 4294967296 wide") << QByteArray("P4 4294967296 1\n\0", 17) << "PBM";
    // Plain P1 claims 20000 × 20000 pixels but gives only four digits.
    QTest::newRow("PNM plain, 20000 x 20000") << QByteArray("P1 20000 20000 0 1 1 0") << "PBM";
}

void TstPicturesDecoders::refusesHugeSizes() {
    QFETCH(QByteArray, data);
    QFETCH(QString, extension);
    const TDecodeResult result = decode(data, extension);
    // Only failure and a null image are required here; the message is not compared.
    QVERIFY(!result.Ok());
    QVERIFY(result.Image.isNull());
}

// Every prefix of a fixture decodes to a picture or ends in the format's error.
void TstPicturesDecoders::everyPrefixEndsCleanly_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error");
    // Plain netpbm files may lose the last number's end and still be whole pictures (with
    // a different last value): that many prefixes may decode.
    QTest::addColumn<int>("wholePrefixes");
    // PCX and TGA prefixes must never decode: every one of them has to give the format's error.
    for (const char* name : {"pcx1.pcx", "pcx4.pcx", "pcx8.pcx", "pcx24.pcx"})
        QTest::newRow(name) << name << kPcxError << 0;
    for (const char* name : {"map8rle.tga", "rgb24rle.tga", "grey8.tga"})
        QTest::newRow(name) << name << kTgaError << 0;
    // These counts are exact: a decoder that accepted more or fewer truncated plain files fails
    // the comparison.
    QTest::newRow("p1packed.pbm") << "p1packed.pbm" << kPpmError << 1;
    QTest::newRow("p3.ppm") << "p3.ppm" << kPpmError << 3;
    for (const char* name : {"p5max1000.pgm", "p6max65535.ppm"})
        QTest::newRow(name) << name << kPpmError << 0;
}

void TstPicturesDecoders::everyPrefixEndsCleanly() {
    QFETCH(QString, file);
    QFETCH(QString, error);
    QFETCH(int, wholePrefixes);
    const QByteArray data = fixture(file);
    QVERIFY(!data.isEmpty());
    int pictures = 0;
    // Lengths run from 0, the empty input, up to one byte short of the whole file, so the complete
    // file is never decoded here.
    for (qsizetype length = 0; length < data.size(); ++length) {
        const TDecodeResult result = decode(data.left(length), file.section(u'.', -1));
        if (result.Ok()) {
            ++pictures;
            QVERIFY(!result.Image.isNull());
        } else {
            // Every failing prefix must give the format's own text, never another message.
            QCOMPARE(result.Error, error);
        }
    }
    QCOMPARE(pictures, wholePrefixes);
}

QTEST_GUILESS_MAIN(TstPicturesDecoders)
#include "tst_picturesdecoders.moc"
