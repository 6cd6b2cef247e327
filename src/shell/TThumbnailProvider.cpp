/*
 * Supplies thumbnail images. It returns a cached copy when there is one; otherwise it decodes the
 * file with the program's own loader or, failing that, with the external converter, and caches the
 * result. FConverter is shared between threads under FConverterMutex: Convert copies it under the
 * lock and runs the conversion outside it.
 */
#include "shell/TThumbnailProvider.h"

TThumbnailProvider::TThumbnailProvider(QByteArray cacheRoot, const TViewerLists& lists)
    : FCache(std::move(cacheRoot)), FLists(lists) {}

void TThumbnailProvider::SetConverter(const QString& program) {
    QMutexLocker lock(&FConverterMutex);
    FConverter = TExternalPictureConverter(program);
}

bool TThumbnailProvider::CanConvert(const QString& extension) {
    QMutexLocker lock(&FConverterMutex);
    return FConverter.Available() && FLists.ExternalPictures.contains(extension);
}

QImage TThumbnailProvider::Picture(const QByteArray& hostPath, const QString& name,
                                   const QSize& size) {
    // The cache's own files are never thumbnailed, nor looked up in it.
    const bool useCache = !FCache.Contains(hostPath);
    // The flavour depends on the larger edge, so a 96x64 request and a 64x96 request use the same
    // flavour.
    const TThumbnailCache::TFlavour flavour =
        TThumbnailCache::FlavourFor(qMax(size.width(), size.height()));
    if (useCache) {
        const QImage stored = FCache.Find(hostPath, flavour);
        if (!stored.isNull())
            return stored;
    }
    const QImage picture = Load(hostPath, ViewerExtension(name), size);
    // A null picture is never stored, so a failed load is tried again on the next request.
    if (useCache && !picture.isNull())
        FCache.Store(hostPath, picture, flavour);
    return picture;
}

QImage TThumbnailProvider::Load(const QByteArray& hostPath, const QString& extension,
                                const QSize& size) {
    // When the internal decoder fails, control falls through to the converter check instead of
    // returning an empty image.
    if (FLists.InternalPictures.contains(extension)) {
        const TPictureLoadResult result = FLoader.Load(hostPath, extension, size.width());
        if (result.Ok())
            return result.Image;
    }
    return CanConvert(extension) ? Convert(hostPath) : QImage();
}

QImage TThumbnailProvider::Convert(const QByteArray& hostPath) {
    TExternalPictureConverter converter;
    {
        QMutexLocker lock(&FConverterMutex);
        converter = FConverter;
    }
    const QByteArray png = converter.Convert(hostPath);
    if (png.isEmpty())
        return {};
    // The converter's output is decoded as PNG; empty output already returned a null image above.
    const TPictureLoadResult result = TPictureLoader::Decode(png, QStringLiteral(".PNG"));
    return result.Ok() ? result.Image : QImage();
}
