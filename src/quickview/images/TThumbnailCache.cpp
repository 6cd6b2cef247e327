#include "quickview/images/TThumbnailCache.h"

#include "platform/AtomicWrite.h"
#include "platform/FileSystemOps.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>

namespace {

const char* FolderOf(TThumbnailCache::TFlavour flavour) {
    return flavour == TThumbnailCache::Large ? "large" : "normal";
}

// What the entry records of the file: its modification time in whole seconds and its size.
struct TFileStamp {
    qint64 MTime = 0;
    qint64 Size = 0;
};

bool StampOf(const QByteArray& hostPath, TFileStamp* stamp) {
    platform::fsops::EntryStat entry;
    if (platform::fsops::statTarget(hostPath, entry) != 0 ||
        entry.type != platform::fsops::EntryType::File)
        return false;
    stamp->MTime = entry.modifiedNs >= 0 ? entry.modifiedNs / 1000000000
                                         : -((-entry.modifiedNs + 999999999) / 1000000000);
    stamp->Size = entry.size;
    return true;
}

// The characters a path keeps unescaped in a URI (RFC 3986's unreserved ones, the
// sub-delimiters, ':', '@' and '/').
bool KeptInUri(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("-._~!$&'()*+,;=:@/").contains(c);
}

} // namespace

TThumbnailCache::TThumbnailCache(QByteArray root) : FRoot(std::move(root)) {
    while (FRoot.size() > 1 && FRoot.endsWith('/'))
        FRoot.chop(1);
}

QByteArray TThumbnailCache::DefaultRoot() {
    QByteArray base = qgetenv("XDG_CACHE_HOME");
    if (base.isEmpty() || !base.startsWith('/'))
        base = QFile::encodeName(QDir::homePath()) + "/.cache";
    return base + "/thumbnails";
}

int TThumbnailCache::EdgeOf(TFlavour flavour) {
    return flavour == Large ? 256 : 128;
}

TThumbnailCache::TFlavour TThumbnailCache::FlavourFor(int edge) {
    return edge > EdgeOf(Normal) ? Large : Normal;
}

QByteArray TThumbnailCache::UriOf(const QByteArray& hostPath) {
    QByteArray uri("file://");
    uri.reserve(hostPath.size() + 16);
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : hostPath) {
        if (KeptInUri(c)) {
            uri += c;
        } else {
            const auto byte = quint8(c);
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 15];
        }
    }
    return uri;
}

QByteArray TThumbnailCache::EntryPath(const QByteArray& uri, TFlavour flavour) const {
    const QByteArray md5 = QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex();
    return FRoot + '/' + FolderOf(flavour) + '/' + md5 + ".png";
}

bool TThumbnailCache::Contains(const QByteArray& hostPath) const {
    return hostPath.startsWith(FRoot + '/');
}

QImage TThumbnailCache::Find(const QByteArray& hostPath, TFlavour flavour) const {
    TFileStamp stamp;
    if (!StampOf(hostPath, &stamp))
        return {};
    const QByteArray uri = UriOf(hostPath);
    // The keys are read with the picture: Qt's reader splits keys with "::" when asked
    // before reading.
    QImageReader reader(QFile::decodeName(EntryPath(uri, flavour)), "png");
    reader.setDecideFormatFromContent(false);
    const QImage entry = reader.read();
    if (entry.isNull() || entry.text(QStringLiteral("Thumb::URI")).toUtf8() != uri ||
        entry.text(QStringLiteral("Thumb::MTime")).toLongLong() != stamp.MTime)
        return {};
    const QString size = entry.text(QStringLiteral("Thumb::Size"));
    if (!size.isEmpty() && size.toLongLong() != stamp.Size)
        return {};
    return entry;
}

bool TThumbnailCache::MakeFolder(TFlavour flavour) const {
    const QByteArray folder = FRoot + '/' + FolderOf(flavour);
    // Mostly the folder is there and one call tells. Otherwise every missing level is made
    // for the user alone, as the desktops expect of this cache.
    int error = platform::fsops::makeDirectory(folder, nullptr, 0700);
    for (qsizetype slash = folder.indexOf('/', 1); error == ENOENT;
         slash = folder.indexOf('/', slash + 1)) {
        error =
            platform::fsops::makeDirectory(slash < 0 ? folder : folder.left(slash), nullptr, 0700);
        if (slash < 0)
            break;
        if (error == 0 || error == EEXIST)
            error = ENOENT;
    }
    if (error != EEXIST)
        return error == 0;
    platform::fsops::EntryStat entry;
    return platform::fsops::statEntry(folder, entry) == 0 &&
           entry.type == platform::fsops::EntryType::Directory;
}

bool TThumbnailCache::Store(const QByteArray& hostPath, const QImage& picture,
                            TFlavour flavour) const {
    TFileStamp stamp;
    if (picture.isNull() || Contains(hostPath) || !StampOf(hostPath, &stamp) ||
        !MakeFolder(flavour))
        return false;
    const int edge = EdgeOf(flavour);
    QImage thumb = picture.width() > edge || picture.height() > edge
                       ? picture.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       : picture;
    const QByteArray uri = UriOf(hostPath);
    thumb.setText(QStringLiteral("Thumb::URI"), QString::fromLatin1(uri));
    thumb.setText(QStringLiteral("Thumb::MTime"), QString::number(stamp.MTime));
    thumb.setText(QStringLiteral("Thumb::Size"), QString::number(stamp.Size));
    thumb.setText(QStringLiteral("Software"), QStringLiteral("Norvane Pro/LX"));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Light compression: a thumbnail is small and read often, and the default level costs
    // a fifth of the time of decoding a photo at an eighth of its size.
    QImageWriter writer(&buffer, "png");
    writer.setQuality(80);
    if (!writer.write(thumb))
        return false;
    return platform::writeCacheFile(EntryPath(uri, flavour), png) == 0;
}
