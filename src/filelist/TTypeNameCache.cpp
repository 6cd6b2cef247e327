#include "filelist/TTypeNameCache.h"

#include "filelist/TFileRec.h"

TTypeNameCache::TTypeNameCache(QString fallback) : FFallback(std::move(fallback)) {}

QString TTypeNameCache::TypeName(const QString& fullExtension) {
    auto it = FNames.constFind(fullExtension);
    if (it == FNames.constEnd())
        it = FNames.insert(fullExtension, LookUp(fullExtension));
    return it.value();
}

QString TTypeNameCache::FolderTypeName() {
    if (FFolderTypeName.isEmpty())
        FFolderTypeName = FDatabase.mimeTypeForName(QStringLiteral("inode/directory")).comment();
    return FFolderTypeName;
}

QString TTypeNameCache::LookUp(const QString& fullExtension) const {
    if (!fullExtension.isEmpty()) {
        // Matching by name only; the name is a stand-in carrying the extension.
        const QList<QMimeType> types =
            FDatabase.mimeTypesForFileName(QStringLiteral("x.") + fullExtension.toLower());
        if (!types.isEmpty()) {
            const QString comment = types.constFirst().comment();
            if (!comment.isEmpty())
                return comment.left(kMaxTypeNameLength);
        }
    }
    // The text names the extension as the list's extension field holds it, cut to its five
    // characters; the cache itself stays keyed by the whole extension.
    return FFallback.arg(ExtensionOf(u'.' + fullExtension)).trimmed().left(kMaxTypeNameLength);
}
