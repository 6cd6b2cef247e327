/*
 * Builds and reads the MIME data of file drags and clipboard copies: host paths are
 * percent-encoded into file URLs, and DroppedHostPaths decodes them back to the same bytes.
 * TFileDragData adds to a drag's URLs the identities, the mouse button and the source control,
 * which DraggedIdentities, DragSourceOf and DraggedWithRightButton read through a dynamic_cast
 * that gives empty, nullptr or false for data of any other origin. Clipboard data also carries
 * both desktops' cut markers, and IsCutData lets the KDE marker win when both are present.
 */
#include "fileops/FileMimeData.h"

#include <QMimeData>
#include <QUrl>

namespace {

const QString kGnomeFormat = QStringLiteral("x-special/gnome-copied-files");
const QString kKdeCutFormat = QStringLiteral("application/x-kde-cutselection");

QList<QUrl> fileUrls(const QList<QByteArray>& hostPaths) {
    QList<QUrl> urls;
    for (const QByteArray& path : hostPaths)
        urls.append(QUrl::fromEncoded("file://" + path.toPercentEncoding("/"), QUrl::StrictMode));
    return urls;
}

} // namespace

QMimeData* MakeFileDragData(const QList<QByteArray>& hostPaths) {
    auto* data = new QMimeData;
    data->setUrls(fileUrls(hostPaths));
    return data;
}

TFileDragData::TFileDragData(const QList<QByteArray>& hostPaths,
                             const QList<platform::FileIdentity>& identities, bool rightButton,
                             const QObject* source)
    : FHostPaths(hostPaths), FIdentities(identities), FRightButton(rightButton), FSource(source) {
    setUrls(fileUrls(hostPaths));
}

QList<platform::FileIdentity> DraggedIdentities(const QMimeData* data) {
    const auto* own = dynamic_cast<const TFileDragData*>(data);
    // Identities are handed out only while there is one per path and the URLs still decode to
    // exactly the paths the drag was built with.
    if (!own || own->Identities().size() != own->HostPaths().size() ||
        DroppedHostPaths(data) != own->HostPaths())
        return {};
    return own->Identities();
}

const QObject* DragSourceOf(const QMimeData* data) {
    const auto* own = dynamic_cast<const TFileDragData*>(data);
    return own ? own->Source() : nullptr;
}

bool DraggedWithRightButton(const QMimeData* data) {
    const auto* own = dynamic_cast<const TFileDragData*>(data);
    return own && own->RightButton();
}

QMimeData* MakeFileClipboardData(const QList<QByteArray>& hostPaths, bool cut) {
    auto* data = new QMimeData;
    const QList<QUrl> urls = fileUrls(hostPaths);
    data->setUrls(urls);
    QByteArray gnome = cut ? "cut" : "copy";
    for (const QUrl& url : urls)
        gnome += '\n' + url.toEncoded();
    data->setData(kGnomeFormat, gnome);
    data->setData(kKdeCutFormat, cut ? "1" : "0");
    return data;
}

QList<QByteArray> DroppedHostPaths(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    QList<QByteArray> paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        const QByteArray path =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        // A relative path or an embedded NUL rejects the whole list, just as a non-local URL does.
        if (!path.startsWith('/') || path.contains('\0'))
            return {};
        paths.append(path);
    }
    return paths;
}

bool IsCutData(const QMimeData* data) {
    if (!data)
        return false;
    if (data->hasFormat(kKdeCutFormat))
        return data->data(kKdeCutFormat).trimmed() == "1";
    if (data->hasFormat(kGnomeFormat))
        return data->data(kGnomeFormat).split('\n').value(0).trimmed() == "cut";
    return false;
}
