#pragma once

#include "quickview/TExternalPictureConverter.h"
#include "quickview/TViewerChoice.h"
#include "quickview/images/TPictureLoader.h"
#include "quickview/images/TThumbnailCache.h"

#include <QImage>
#include <QMutex>
#include <QSize>

// The pictures of the file lists' thumbnails (what the lists' icon workers ask the main
// window for): a thumbnail the desktop's shared cache holds for the file's present version is
// taken as it is; otherwise a picture the program decodes itself (JPEG at the adaptive scale)
// or, for the picture viewer's formats, one it converts is loaded and stored in the cache for
// the next time and for the other programs of the desktop. Safe on any thread: the lists'
// workers call it at once; the window keeps it by shared pointer so a worker still running
// at the end never outlives it.
class TThumbnailProvider {
public:
    TThumbnailProvider(QByteArray cacheRoot, const TViewerLists& lists);

    // The picture viewer the user configured (setting "IrfanViewPath"); empty: none.
    void SetConverter(const QString& program);
    // A file list finished loading: JPEGs start again at a quarter of their size.
    void ResetScale() { FLoader.Reset(); }
    int Scale() const { return FLoader.Scale(); }

    // The picture of the file for a thumbnail of size; a null image when it has none.
    QImage Picture(const QByteArray& hostPath, const QString& name, const QSize& size);

private:
    QImage Load(const QByteArray& hostPath, const QString& extension, const QSize& size);
    QImage Convert(const QByteArray& hostPath);
    bool CanConvert(const QString& extension);

    const TThumbnailCache FCache;
    const TViewerLists FLists;
    TThumbnailLoader FLoader;
    QMutex FConverterMutex;
    TExternalPictureConverter FConverter;
};
