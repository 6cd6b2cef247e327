#pragma once

#include "quickview/images/TDecodeResult.h"
#include "quickview/images/TOxAniCursor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

#include <atomic>
#include <memory>

enum class TPictureStatus {
    Loaded,        // Image holds the picture
    CannotOpen,    // the file could not be opened or read: Error is the system's text
    BadPicture,    // the decoder refused the data: Error is its German message
    UnknownFormat, // no decoder for the extension: Error is "Unbekanntes Grafikformat"
};

struct TPictureLoadResult {
    TPictureStatus Status = TPictureStatus::UnknownFormat;
    QImage Image; // the picture; for an animated cursor its frame 0
    // Set for an animated cursor (".ANI"); the picture view animates it.
    std::shared_ptr<TOxAniCursor> AniCursor;
    int FrameCount = 0; // 1 for a still picture, the frames of an animated one
    QString Error;      // empty exactly when Status is Loaded

    bool Ok() const { return Status == TPictureStatus::Loaded; }
};

// The one entry point for pictures of the quick view and the thumbnails: picks the decoder
// by extension, never by content. The program's own decoders take ".PCX", ".TGA", ".PPM",
// ".PGM", ".PBM", ".ANI"; libpng ".PNG"; libjpeg ".JPG" and ".JPEG" (at jpegScale 0-3: 1/1
// to 1/8); Qt's readers ".BMP", ".DIB", ".RLE" (bitmaps), ".ICO", ".CUR" and ".GIF" (the
// caller decides whether GIF is tried). Any other extension, among them ".WMF" and ".EMF",
// is an UnknownFormat. Re-entrant: no shared state, safe on any thread.
class TPictureLoader {
public:
    // Reads the file at hostPath and decodes it. extension is matched case-insensitively,
    // with or without its dot.
    static TPictureLoadResult Load(const QByteArray& hostPath, const QString& extension,
                                   int jpegScale = 0);
    // The same for bytes already in memory.
    static TPictureLoadResult Decode(QByteArrayView data, const QString& extension,
                                     int jpegScale = 0);
    // Whether Load has a decoder for extension.
    static bool Knows(const QString& extension);
};

// The thumbnails' JPEG scale, adapted as pictures are loaded: 2 (a quarter) at the start
// and after Reset(); a JPEG decoded narrower than the thumbnail is decoded again at full
// size and lowers the scale by one for the next; one decoded wider than twice the
// thumbnail raises it by one (at most 3). Other formats load at full size. Shared by the
// thumbnail workers of both file windows: the scale is one atomic value, and two workers
// adapting it at once only make it step twice.
class TThumbnailLoader {
public:
    TPictureLoadResult Load(const QByteArray& hostPath, const QString& extension,
                            int thumbnailWidth);
    int Scale() const { return FScale.load(); }
    void Reset() { FScale.store(2); }

private:
    std::atomic<int> FScale{2};
};
