#pragma once

#include <QByteArray>
#include <QImage>

// The desktop's shared thumbnail cache ($XDG_CACHE_HOME/thumbnails): a picture another
// program of the desktop has thumbnailed is not decoded again, and the thumbnails this program
// makes serve the others. An entry is a PNG named after the MD5 of the file's URI in "normal"
// (at most 128 pixels a side) or "large" (256), carrying the URI and the file's modification
// time; an entry whose time no longer matches the file is stale and is made anew. Entries are
// written for the user alone (folders 0700, files 0600) and appear whole or not at all.
// Every member is const and reads or writes only the disk, so one cache serves any thread.
class TThumbnailCache {
public:
    enum TFlavour { Normal, Large };

    // root is the cache folder (normally DefaultRoot()); it is created when first written.
    explicit TThumbnailCache(QByteArray root);
    // $XDG_CACHE_HOME/thumbnails, or ~/.cache/thumbnails.
    static QByteArray DefaultRoot();

    // The largest side of a flavour's pictures (128, 256), and the flavour that serves a
    // thumbnail of edge pixels.
    static int EdgeOf(TFlavour flavour);
    static TFlavour FlavourFor(int edge);
    // "file://" and the absolute host path, percent-encoded as the desktops do it (bytes that
    // are not UTF-8 stay bytes, escaped).
    static QByteArray UriOf(const QByteArray& hostPath);
    // Where the entry of a URI lies.
    QByteArray EntryPath(const QByteArray& uri, TFlavour flavour) const;
    // Whether a path lies in the cache itself: its own files are never thumbnailed.
    bool Contains(const QByteArray& hostPath) const;

    // The thumbnail of the file at hostPath when the cache holds one that still describes it
    // (URI, modification time and, when recorded, size); a null image otherwise.
    QImage Find(const QByteArray& hostPath, TFlavour flavour) const;
    // Stores picture, reduced to the flavour's size (never enlarged), as the thumbnail of the
    // file at hostPath. False when the file or the cache cannot be written.
    bool Store(const QByteArray& hostPath, const QImage& picture, TFlavour flavour) const;

private:
    bool MakeFolder(TFlavour flavour) const;

    QByteArray FRoot;
};
