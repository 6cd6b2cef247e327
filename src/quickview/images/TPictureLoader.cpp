/*
 * Chooses a decoder by the file's extension, never by its content, using kFormats, and turns each
 * decoder's outcome into a TPictureLoadResult with status, image, error text and frame count. Load
 * reads the whole file, up to 1 GiB, and passes it to Decode; JPEG files are decoded straight from
 * the open file instead. TThumbnailLoader::Load keeps a JPEG scale in FScale between calls and
 * adjusts it from the width of each picture it gets back.
 */
#include "quickview/images/TPictureLoader.h"

#include "platform/RandomAccessFile.h"
#include "platform/Win32Error.h"
#include "quickview/images/PictureLimits.h"
#include "quickview/images/TJPEGDecoder.h"
#include "quickview/images/TPCXBitmap.h"
#include "quickview/images/TPNGDecoder.h"
#include "quickview/images/TPPMBitmap.h"
#include "quickview/images/TTGABitmap.h"

#include <QBuffer>
#include <QImageReader>

#include <cerrno>

namespace {

// No picture file the program shows is larger; a bigger one is not read into memory.
constexpr qint64 kMaxFileSize = qint64(1) << 30;

// None stands for an extension that is not in the table.
enum class TDecoder { None, Pcx, Tga, Pnm, Ani, Png, Jpeg, Qt };

struct TFormat {
    const char* Extension;
    TDecoder Decoder;
    const char* QtFormat;
};

// Extensions are stored upper case without a dot; the Qt entries also name the format handed to
// QImageReader.
constexpr TFormat kFormats[] = {
    {"PCX", TDecoder::Pcx, nullptr},   {"TGA", TDecoder::Tga, nullptr},
    {"PPM", TDecoder::Pnm, nullptr},   {"PGM", TDecoder::Pnm, nullptr},
    {"PBM", TDecoder::Pnm, nullptr},   {"ANI", TDecoder::Ani, nullptr},
    {"PNG", TDecoder::Png, nullptr},   {"JPG", TDecoder::Jpeg, nullptr},
    {"JPEG", TDecoder::Jpeg, nullptr}, {"BMP", TDecoder::Qt, "bmp"},
    {"DIB", TDecoder::Qt, "bmp"},      {"RLE", TDecoder::Qt, "bmp"},
    {"ICO", TDecoder::Qt, "ico"},      {"CUR", TDecoder::Qt, "cur"},
    {"GIF", TDecoder::Qt, "gif"},
};

const TFormat* formatFor(const QString& extension) {
    // ".jpeg" becomes "JPEG" and finds the JPEG decoder; "tif" finds nothing.
    QString name = extension.toUpper();
    if (name.startsWith(u'.'))
        name.remove(0, 1);
    for (const TFormat& format : kFormats) {
        if (name == QLatin1String(format.Extension))
            return &format;
    }
    return nullptr;
}

QString qtFormatError(const char* format) {
    const QByteArray name(format);
    if (name == "bmp")
        return QStringLiteral("Bitmap ist ungültig");
    if (name == "gif")
        return QStringLiteral("Ungültiges Grafikformat (GIF)");
    // ico and cur both give this text.
    return QStringLiteral("Symbol ist ungültig");
}

// Qt's reader for the named format, never guessing the format from the content.
TPictureLoadResult decodeWithQt(QByteArrayView data, const char* format) {
    QByteArray bytes = data.toByteArray();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    // Qt's own limit is lower than the program's pixel limit at 32 bits per pixel.
    reader.setAllocationLimit(int((MaxPicturePixels * 4) >> 20));
    TPictureLoadResult result;
    // imageCount may be 0 or negative when unknown; qMax below turns that into at least one frame.
    const int count = reader.imageCount();
    result.Image = reader.read();
    // A picture Qt read but that exceeds the program's size limit is refused like a broken one.
    if (result.Image.isNull() || !PictureSizeAllowed(result.Image.width(), result.Image.height())) {
        result.Image = QImage();
        result.Status = TPictureStatus::BadPicture;
        result.Error = qtFormatError(format);
        return result;
    }
    result.Status = TPictureStatus::Loaded;
    result.FrameCount = qMax(1, count);
    return result;
}

TPictureLoadResult fromDecode(TDecodeResult decoded) {
    TPictureLoadResult result;
    result.Status = decoded.Ok() ? TPictureStatus::Loaded : TPictureStatus::BadPicture;
    result.Image = std::move(decoded.Image);
    result.Error = decoded.Error;
    // A decoder result is always one frame; a failure counts none.
    result.FrameCount = decoded.Ok() ? 1 : 0;
    return result;
}

TPictureLoadResult decodeAni(QByteArrayView data) {
    // Shared ownership lets the result, and whatever takes it over, keep the cursor alive for its
    // animation.
    auto cursor = std::make_shared<TOxAniCursor>();
    TPictureLoadResult result;
    result.Status = TPictureStatus::BadPicture;
    // A cursor without frames has nothing to show: it is refused like a broken one.
    if (!cursor->Load(data) || cursor->Empty() || cursor->CurrentImage().isNull()) {
        result.Error = QStringLiteral("Ungültiges Grafikformat (*.ANI, *.CUR)");
        return result;
    }
    result.Status = TPictureStatus::Loaded;
    result.Image = cursor->CurrentImage();
    result.FrameCount = cursor->FrameCount();
    result.AniCursor = std::move(cursor);
    return result;
}

TPictureLoadResult unknownFormat() {
    TPictureLoadResult result;
    result.Status = TPictureStatus::UnknownFormat;
    result.Error = QStringLiteral("Unbekanntes Grafikformat");
    return result;
}

TPictureLoadResult cannotOpen(int error) {
    TPictureLoadResult result;
    result.Status = TPictureStatus::CannotOpen;
    // The errno value is turned into a Win32 code to get the system's text for it.
    result.Error = platform::systemErrorText(platform::win32ErrorFromErrno(error));
    return result;
}

// The whole file; false with error set (an errno value) when it cannot be read.
bool readFile(const QByteArray& hostPath, QByteArray& data, int& error) {
    platform::RandomAccessFile file;
    error = 0;
    if (!file.open(hostPath))
        error = file.error();
    else if (file.size() > kMaxFileSize)
        error = EFBIG;
    if (error != 0)
        return false;
    // The read may return fewer bytes than the size, so the array is cut to what was actually
    // read.
    data.resize(file.size());
    const qint64 read = file.read(0, data.data(), data.size());
    if (read < 0) {
        error = file.error();
        return false;
    }
    data.truncate(read);
    return true;
}

// JPEG files are read block by block as the library asks: thumbnails of large photos then
// never hold (and never touch the fresh memory for) the whole file.
TPictureLoadResult loadJpeg(const QByteArray& hostPath, int scale) {
    platform::RandomAccessFile file;
    if (!file.open(hostPath))
        return cannotOpen(file.error());
    return fromDecode(TJPEGDecoder::Decode(file, scale));
}

} // namespace

bool TPictureLoader::Knows(const QString& extension) {
    return formatFor(extension) != nullptr;
}

TPictureLoadResult TPictureLoader::Decode(QByteArrayView data, const QString& extension,
                                          int jpegScale) {
    const TFormat* format = formatFor(extension);
    switch (format ? format->Decoder : TDecoder::None) {
    case TDecoder::Pcx:
        return fromDecode(TPCXBitmap::Decode(data));
    case TDecoder::Tga:
        return fromDecode(TTGABitmap::Decode(data));
    case TDecoder::Pnm:
        return fromDecode(TPPMBitmap::Decode(data));
    case TDecoder::Ani:
        return decodeAni(data);
    case TDecoder::Png:
        return fromDecode(TPNGDecoder::Decode(data));
    case TDecoder::Jpeg:
        return fromDecode(TJPEGDecoder::Decode(data, jpegScale));
    case TDecoder::Qt:
        return decodeWithQt(data, format->QtFormat);
    case TDecoder::None:
        break;
    }
    return unknownFormat();
}

TPictureLoadResult TPictureLoader::Load(const QByteArray& hostPath, const QString& extension,
                                        int jpegScale) {
    if (!Knows(extension))
        return unknownFormat();
    // formatFor cannot return null here, since Knows was checked above.
    if (formatFor(extension)->Decoder == TDecoder::Jpeg)
        return loadJpeg(hostPath, jpegScale);
    QByteArray data;
    int error = 0;
    if (!readFile(hostPath, data, error))
        return cannotOpen(error);
    return Decode(data, extension, jpegScale);
}

// Only JPEG uses the stored scale; every other format loads at scale 0.
TPictureLoadResult TThumbnailLoader::Load(const QByteArray& hostPath, const QString& extension,
                                          int thumbnailWidth) {
    const TFormat* format = formatFor(extension);
    if (!format || format->Decoder != TDecoder::Jpeg)
        return TPictureLoader::Load(hostPath, extension, 0);
    // FScale is read and later stored separately, so concurrent calls may each adjust it.
    const int scale = FScale.load();
    TPictureLoadResult result = TPictureLoader::Load(hostPath, extension, scale);
    if (!result.Ok())
        return result;
    // For a 160-wide thumbnail: at scale 2 a picture 120 wide is reloaded at scale 0 and 1 is
    // stored; at scale 0 a picture 400 wide, more than 320, stores 1. The scale never rises above
    // 3.
    if (result.Image.width() < thumbnailWidth) {
        if (scale > 0) {
            result = TPictureLoader::Load(hostPath, extension, 0);
            FScale.store(scale - 1);
        }
    } else if (result.Image.width() > 2 * thumbnailWidth) {
        FScale.store(qMin(scale + 1, 3));
    }
    return result;
}
