/*
 * Decodes a PNG held in memory through libpng. Decode creates the read and info structures with
 * pngError, pngWarning and a TPngContext. decode runs readHeader, which reads the header, checks
 * the size and sets the transformations; it then allocates the QImage and hands libpng one row
 * pointer per scan line, and readRows fills them. libpng errors longjmp back to the setjmp in
 * readHeader or readRows, leaving their text in the context, and MessageFor translates that text
 * through kRules. Once they are created, Decode destroys the structures whether decoding succeeded
 * or not.
 */
#include "quickview/images/TPNGDecoder.h"

#include "quickview/images/PictureLimits.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace {

// Everything the libpng calls share. Plain data only: the functions that may be left by
// longjmp own nothing with a destructor.
struct TPngContext {
    png_structp Png = nullptr;
    png_infop Info = nullptr;
    const png_byte* Data = nullptr;
    size_t Size = 0;
    size_t Pos = 0;
    // Fixed buffers: the handlers fill them just before a longjmp, and nothing in them needs
    // freeing.
    char Error[160] = {};
    char Warning[160] = {};
    png_uint_32 Width = 0;
    png_uint_32 Height = 0;
    bool Alpha = false;
    png_bytepp Rows = nullptr;
};

void copyMessage(char* target, const char* message) {
    // At most 159 characters are copied and the text is always terminated; a null message is
    // stored as an empty one.
    std::strncpy(target, message ? message : "", 159);
    target[159] = 0;
}

extern "C" void pngError(png_structp png, png_const_charp message) {
    auto* context = static_cast<TPngContext*>(png_get_error_ptr(png));
    copyMessage(context->Error, message);
    // This jumps back to the setjmp in readHeader or readRows, whichever set it last, because
    // libpng's error function must not return.
    png_longjmp(png, 1);
}

extern "C" void pngWarning(png_structp png, png_const_charp message) {
    // Only the last warning is kept; pngMessage uses it to name a bad header field.
    copyMessage(static_cast<TPngContext*>(png_get_error_ptr(png))->Warning, message);
}

extern "C" void pngRead(png_structp png, png_bytep target, size_t length) {
    auto* context = static_cast<TPngContext*>(png_get_io_ptr(png));
    // Pos never exceeds Size, so the subtraction cannot wrap. A request beyond the remaining bytes
    // becomes a libpng error whose text matches no rule and so gives the generic message.
    if (length > context->Size - context->Pos)
        png_error(png, "Read Error");
    std::memcpy(target, context->Data + context->Pos, length);
    context->Pos += length;
}

void setTransforms(TPngContext* context) {
    png_structp png = context->Png;
    const png_byte type = png_get_color_type(png, context->Info);
    // Alpha decides between ARGB32 and RGB32 in decode, so it must be known before
    // png_read_update_info.
    context->Alpha =
        (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, context->Info, PNG_INFO_tRNS);
    // Palette, low-bit grey and tRNS are expanded to 8-bit samples, 16-bit samples are scaled to 8
    // and grey becomes RGB, so every pixel ends up as three colour bytes plus alpha or filler.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(png); // QImage's 32-bit pixels lie in memory as B, G, R, A
#else
    png_set_swap_alpha(png);
#endif
    // Without alpha, a filler of 0xFF makes each pixel 4 bytes long, to match the 32-bit QImage
    // rows the data is written into.
    if (!context->Alpha)
        png_set_filler(png, 0xFF,
                       Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    // With interlace handling, png_read_image runs every pass into the same rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, context->Info);
}

// Reads the header and sets the transformations; false with context->Error on failure.
bool readHeader(TPngContext* context) {
    // The setjmp sits in the function whose calls can fail, so the jump lands in a frame that is
    // still live and turns into a false return.
    if (setjmp(png_jmpbuf(context->Png)))
        return false;
    png_set_read_fn(context->Png, context, pngRead);
    png_read_info(context->Png, context->Info);
    context->Width = png_get_image_width(context->Png, context->Info);
    context->Height = png_get_image_height(context->Png, context->Info);
    if (!PictureSizeAllowed(context->Width, context->Height)) {
        // This text contains "ihdr", so MessageFor reports it as faulty header information.
        copyMessage(context->Error, "Image size exceeds limit in IHDR");
        return false;
    }
    setTransforms(context);
    return true;
}

bool readRows(TPngContext* context) {
    if (setjmp(png_jmpbuf(context->Png)))
        return false;
    png_read_image(context->Png, context->Rows);
    return true;
}

struct TMessageRule {
    const char* Fragment;
    const char* Text;
};

// libpng's texts (lower case) and the program's message for each, checked in this order.
constexpr TMessageRule kRules[] = {
    {"missing plte", "Palette fehlt."},
    {"palette required", "Palette fehlt."},
    {"missing ihdr", "Abschnitt IHDR fehlt."},
    {"index", "Index des Abschnitts ist ungültig."},
    {"palette", "Ungültige Palette."},
    {"plte", "Ungültige Palette."},
    {"color type", "Ungültiger Farbentyp."},
    {"filter", "Unbekannter Filter"},
    {"interlace", "Interlace Methode unbekannt."},
    {"trns", "Transparenz-Informationen fehlerhaft."},
    {"out of place", "Ungültiger Abschnitt (Reihenfolge)."},
    {"duplicate", "Ungültiger Abschnitt (Reihenfolge)."},
    {"crc", "Abschnitt ungültig."},
    {"not a png", "Ungültiges PNG-Grafikformat: Kopfinformationen sind fehlerhaft."},
    {"ascii conversion", "Ungültiges PNG-Grafikformat: Kopfinformationen sind fehlerhaft."},
    {"signature", "Ungültiges PNG-Grafikformat: Kopfinformationen sind fehlerhaft."},
    {"ihdr", "Ungültiges PNG-Grafikformat: Kopfinformationen sind fehlerhaft."},
    {"invalid chunk type", "Ungültige oder unbekannter Abschnitt."},
    {"unknown critical", "Ungültige oder unbekannter Abschnitt."},
    {"chunk", "Abschnitt ungültig."},
    {"invalid length", "Abschnitt ungültig."},
    {"idat", "Datenbereich fehlerhaft."},
    {"image data", "Datenbereich fehlerhaft."},
    {"compress", "Datenbereich fehlerhaft."},
    {"zlib", "Datenbereich fehlerhaft."},
};

QString pngMessage(const TPngContext& context) {
    // libpng names a bad header field in a warning and then fails with "Invalid IHDR data":
    // the warning says which field it was.
    const bool header = std::strcmp(context.Error, "Invalid IHDR data") == 0 && context.Warning[0];
    return TPNGDecoder::MessageFor(header ? context.Warning : context.Error);
}

TDecodeResult decode(TPngContext& context) {
    if (!readHeader(&context))
        return TDecodeResult::Failure(pngMessage(context));
    // The size already passed PictureSizeAllowed; a null image here means the allocation failed,
    // which gives the generic message.
    QImage image(int(context.Width), int(context.Height),
                 context.Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return TDecodeResult::Failure(TPNGDecoder::MessageFor(""));
    // The row pointers live in decode's frame, which a jump inside readRows never leaves, so the
    // vector is always destroyed normally.
    std::vector<png_bytep> rows(context.Height);
    for (png_uint_32 y = 0; y < context.Height; ++y)
        rows[y] = image.scanLine(int(y));
    context.Rows = rows.data();
    if (!readRows(&context))
        return TDecodeResult::Failure(pngMessage(context));
    return TDecodeResult::Success(std::move(image));
}

} // namespace

QString TPNGDecoder::MessageFor(const char* libpngMessage) {
    // Matching ignores case because all the fragments are lower case.
    const QByteArray lower = QByteArray(libpngMessage).toLower();
    for (const TMessageRule& rule : kRules) {
        if (lower.contains(rule.Fragment))
            return QStringLiteral("PNG-Grafikfehler: ") + QString::fromUtf8(rule.Text);
    }
    return QStringLiteral("PNG-Grafikfehler: Daten können nicht gelesen werden.");
}

TDecodeResult TPNGDecoder::Decode(QByteArrayView data) {
    TPngContext context;
    context.Data = reinterpret_cast<const png_byte*>(data.data());
    context.Size = size_t(data.size());
    // The context's address becomes the error pointer; readHeader sets it as the read pointer too.
    context.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, pngError, pngWarning);
    if (context.Png)
        context.Info = png_create_info_struct(context.Png);
    // Info stays null both when the read structure could not be made and when the info structure
    // could not.
    if (!context.Info) {
        png_destroy_read_struct(&context.Png, nullptr, nullptr);
        return TDecodeResult::Failure(MessageFor(""));
    }
    TDecodeResult result = decode(context);
    png_destroy_read_struct(&context.Png, &context.Info, nullptr);
    return result;
}
