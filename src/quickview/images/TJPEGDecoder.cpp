#include "quickview/images/TJPEGDecoder.h"

#include "platform/RandomAccessFile.h"
#include "quickview/images/PictureLimits.h"

#include <QSize>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include <jerror.h>

namespace {

constexpr qint64 kBlockSize = 64 * 1024;

// The library's source reading a file block by block (plain data, as below).
struct TFileSource {
    jpeg_source_mgr Manager{};
    const platform::RandomAccessFile* File = nullptr;
    qint64 Offset = 0; // of the next block
    JOCTET* Block = nullptr;
    bool Started = false;
};

// Plain data only: the functions that may be left by longjmp own nothing with a destructor.
struct TJpegContext {
    jpeg_decompress_struct Info{};
    jpeg_error_mgr Errors{};
    std::jmp_buf Jump{};
    int Code = 0;
    bool Cmyk = false;
    uchar* Bits = nullptr; // the first row of the target picture
    qsizetype BytesPerLine = 0;
    JSAMPLE* CmykRow = nullptr;    // one row of four-byte CMYK samples
    TFileSource* Source = nullptr; // set when reading a file, else the data is in memory
};

extern "C" void jpegErrorExit(j_common_ptr info) {
    auto* context = reinterpret_cast<TJpegContext*>(info->client_data);
    context->Code = info->err->msg_code;
    std::longjmp(context->Jump, 1);
}

extern "C" void jpegSilence(j_common_ptr) {}

extern "C" void sourceStart(j_decompress_ptr) {}
extern "C" void sourceTerminate(j_decompress_ptr) {}

// The next block; at the end of the file the library gets a made-up end marker and its
// warning, as its own readers do, so a cut file shows what it holds.
extern "C" boolean sourceFill(j_decompress_ptr info) {
    auto* source = reinterpret_cast<TFileSource*>(info->src);
    const qint64 read =
        source->File->read(source->Offset, reinterpret_cast<char*>(source->Block), kBlockSize);
    if (read < 0)
        ERREXIT(info, JERR_FILE_READ);
    if (read == 0 && !source->Started)
        ERREXIT(info, JERR_INPUT_EMPTY);
    source->Started = true;
    source->Offset += qMax<qint64>(read, 0);
    source->Manager.next_input_byte = source->Block;
    source->Manager.bytes_in_buffer = size_t(read);
    if (read == 0) {
        WARNMS(info, JWRN_JPEG_EOF);
        source->Block[0] = JOCTET(0xFF);
        source->Block[1] = JOCTET(JPEG_EOI);
        source->Manager.bytes_in_buffer = 2;
    }
    return TRUE;
}

// Skips within the block, or moves the file offset past it.
extern "C" void sourceSkip(j_decompress_ptr info, long count) {
    auto* source = reinterpret_cast<TFileSource*>(info->src);
    if (count <= 0)
        return;
    if (size_t(count) <= source->Manager.bytes_in_buffer) {
        source->Manager.next_input_byte += count;
        source->Manager.bytes_in_buffer -= size_t(count);
        return;
    }
    source->Offset += count - qint64(source->Manager.bytes_in_buffer);
    source->Manager.bytes_in_buffer = 0;
}

void attachSource(TJpegContext* context) {
    TFileSource* source = context->Source;
    source->Manager.init_source = sourceStart;
    source->Manager.fill_input_buffer = sourceFill;
    source->Manager.skip_input_data = sourceSkip;
    source->Manager.resync_to_restart = jpeg_resync_to_restart;
    source->Manager.term_source = sourceTerminate;
    context->Info.src = &source->Manager;
}

void chooseColorSpace(TJpegContext* context) {
    jpeg_decompress_struct& info = context->Info;
    context->Cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    info.out_color_space = context->Cmyk ? JCS_CMYK : JCS_EXT_BGRA;
#else
    info.out_color_space = context->Cmyk ? JCS_CMYK : JCS_EXT_ARGB;
#endif
}

// Reads the header and computes the output size; false with context->Code on failure.
bool readHeader(TJpegContext* context, QByteArrayView data, int scale) {
    if (setjmp(context->Jump))
        return false;
    // Progressive pictures keep all their coefficients in memory: a header that asks for
    // more than this ends in the library's error instead of a huge allocation.
    context->Info.mem->max_memory_to_use = 512L * 1024 * 1024;
    if (context->Source)
        attachSource(context);
    else
        jpeg_mem_src(&context->Info, reinterpret_cast<const unsigned char*>(data.data()),
                     static_cast<unsigned long>(data.size()));
    jpeg_read_header(&context->Info, TRUE);
    if (!PictureSizeAllowed(context->Info.image_width, context->Info.image_height)) {
        context->Code = JERR_IMAGE_TOO_BIG;
        return false;
    }
    context->Info.scale_num = 1;
    context->Info.scale_denom = 1u << scale;
    chooseColorSpace(context);
    jpeg_calc_output_dimensions(&context->Info);
    return true;
}

// CMYK as written by Adobe's programs is stored inverted; others are stored plainly.
void cmykToRgb(const JSAMPLE* cmyk, QRgb* row, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted)
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        row[x] = qRgb(c * k / 255, m * k / 255, y * k / 255);
    }
}

bool readRows(TJpegContext* context) {
    if (setjmp(context->Jump))
        return false;
    jpeg_decompress_struct& info = context->Info;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        uchar* target = context->Bits + context->BytesPerLine * info.output_scanline;
        JSAMPROW row = context->Cmyk ? context->CmykRow : target;
        jpeg_read_scanlines(&info, &row, 1);
        if (context->Cmyk)
            cmykToRgb(row, reinterpret_cast<QRgb*>(target), info.output_width,
                      info.saw_Adobe_marker);
    }
    jpeg_finish_decompress(&info);
    return true;
}

bool create(TJpegContext* context) {
    if (setjmp(context->Jump))
        return false;
    jpeg_create_decompress(&context->Info);
    return true;
}

QString jpegMessage(int code) {
    return QStringLiteral("JPEG error #%1").arg(code);
}

TDecodeResult decode(TJpegContext& context, QByteArrayView data, int scale) {
    if (!readHeader(&context, data, scale))
        return TDecodeResult::Failure(jpegMessage(context.Code));
    const jpeg_decompress_struct& info = context.Info;
    QImage image(int(info.output_width), int(info.output_height), QImage::Format_RGB32);
    if (image.isNull())
        return TDecodeResult::Failure(jpegMessage(JERR_OUT_OF_MEMORY));
    std::vector<JSAMPLE> cmykRow(context.Cmyk ? size_t(info.output_width) * 4 : 0);
    context.Bits = image.bits();
    context.BytesPerLine = image.bytesPerLine();
    context.CmykRow = cmykRow.data();
    if (!readRows(&context))
        return TDecodeResult::Failure(jpegMessage(context.Code));
    return TDecodeResult::Success(std::move(image));
}

} // namespace

QSize TJPEGDecoder::ScaledSize(QSize size, int scale) {
    const int denominator = 1 << qBound(0, scale, 3);
    return QSize((size.width() + denominator - 1) / denominator,
                 (size.height() + denominator - 1) / denominator);
}

namespace {

TDecodeResult decodeWith(QByteArrayView data, TFileSource* source, int scale) {
    TJpegContext context;
    context.Source = source;
    context.Info.err = jpeg_std_error(&context.Errors);
    context.Errors.error_exit = jpegErrorExit;
    context.Errors.output_message = jpegSilence;
    context.Info.client_data = &context;
    if (!create(&context))
        return TDecodeResult::Failure(jpegMessage(context.Code));
    TDecodeResult result = decode(context, data, qBound(0, scale, 3));
    jpeg_destroy_decompress(&context.Info);
    return result;
}

} // namespace

TDecodeResult TJPEGDecoder::Decode(QByteArrayView data, int scale) {
    return decodeWith(data, nullptr, scale);
}

TDecodeResult TJPEGDecoder::Decode(const platform::RandomAccessFile& file, int scale) {
    std::vector<JOCTET> block(kBlockSize);
    TFileSource source;
    source.File = &file;
    source.Block = block.data();
    return decodeWith(QByteArrayView(), &source, scale);
}
