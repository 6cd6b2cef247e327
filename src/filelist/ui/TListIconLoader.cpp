/*
 * Feeds the icon worker with the rows around the visible part of the list and puts its answers
 * back into the list. Every trigger (a scroll in either view, a style change, a load, an item
 * change) only arms a zero-interval single-shot timer, so a burst of triggers costs one StartNow
 * once the event loop runs. StartNow gives the worker a generation number, the folder's host path
 * for thumbnails and the job list. Results carry that generation back and are dropped when Stop,
 * or a change of folder or thumbnail size, has bumped it since. Thumbnails are cached by file name
 * together with the write time they were made for.
 */
#include "filelist/ui/TListIconLoader.h"

#include "filelist/TDirView.h"
#include "filelist/ui/TOxIconView.h"
#include "filelist/ui/TOxListView.h"
#include "platform/ui/StockIcons.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QScrollBar>

// The loader is a child of the list and the worker is a child of the loader, so Qt deletes both
// with the list.
TListIconLoader::TListIconLoader(TOxListView& list)
    : QObject(&list), FList(list), FWorker(new TIconUpdateThread(this)) {
    FTimer.setSingleShot(true);
    FTimer.setInterval(0);
    connect(&FTimer, &QTimer::timeout, this, &TListIconLoader::StartNow);
    connect(FWorker, &TIconUpdateThread::IconResolved, this, &TListIconLoader::IconResolved);
    connect(FWorker, &TIconUpdateThread::ThumbnailReady, this, &TListIconLoader::ThumbnailReady);
    // The scroll bars of both the list and its icon view are watched, since the visible rows can
    // change in either one.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(&FList),
                                    static_cast<QAbstractItemView*>(FList.IconView())}) {
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this,
                &TListIconLoader::Schedule);
        connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                &TListIconLoader::Schedule);
    }
    connect(&FList, &TOxListView::ViewStyleChanged, this, &TListIconLoader::Schedule);
}

void TListIconLoader::SetPictureProvider(TPictureProvider provider) {
    FWorker->SetPictureProvider(std::move(provider));
    Schedule();
}

void TListIconLoader::SetThumbFrameSize(int frameSize) {
    FFrameSize = qMax(0, frameSize);
}

// Switching lists cuts only this loader's connections to the old list, stops pending work and
// empties the thumbnail cache. A null view leaves the loader idle, because Schedule then does
// nothing.
void TListIconLoader::Attach(TDirView* view) {
    if (FView)
        disconnect(FView, nullptr, this, nullptr);
    FView = view;
    Stop();
    FThumbs.clear();
    FThumbFolder.clear();
    if (!view)
        return;
    connect(view, &TDirView::OnStartLoading, this, &TListIconLoader::LoadStarted);
    for (auto signal : {&TDirView::OnLoaded, &TDirView::ItemsReset, &TDirView::ItemsAppended,
                        &TDirView::ItemsInserted, &TDirView::ItemsRemoved})
        connect(view, signal, this, &TListIconLoader::Schedule);
    connect(view, &TDirView::OrderChanged, this, &TListIconLoader::Schedule);
    connect(view, &TDirView::ItemsChanged, this, &TListIconLoader::Schedule);
    Schedule();
}

// A reload of the same folder keeps the cached thumbnails, and their stamps later decide whether
// each one is still valid. Another folder empties the cache.
void TListIconLoader::LoadStarted() {
    Stop();
    if (FView && FView->Path() != FThumbFolder) {
        FThumbs.clear();
        FThumbFolder.clear();
    }
}

void TListIconLoader::Schedule() {
    // While the timer runs it already covers this request, so repeated triggers before the event
    // loop turns collapse into one StartNow.
    if (FView && !FTimer.isActive())
        FTimer.start();
}

void TListIconLoader::Stop() {
    FTimer.stop();
    // Bumping the generation makes every result already on its way from the worker fail the check
    // in IconResolved and ThumbnailReady.
    ++FGeneration;
    FWorker->Stop();
}

bool TListIconLoader::Busy() const {
    return FTimer.isActive() || FWorker->Busy();
}

void TListIconLoader::StartNow() {
    // Nothing starts during a load. OnLoaded schedules again once the load has ended.
    if (!FView || FView->Loading())
        return;
    const bool thumbs = FList.ShownViewStyle() == vsxThumb;
    const QSize size = FList.Presentation().ThumbSize;
    if (thumbs && (FThumbFolder != FView->Path() || FThumbSize != size)) {
        FThumbs.clear();
        FThumbFolder = FView->Path();
        FThumbSize = size;
        // The folder is translated once, not on every scroll.
        const bool disk =
            FView->PathValid() && !FView->IsVirtualFolderList() && !FView->IsRecycleBinView();
        FThumbHost =
            disk ? platform::toHostPath(FThumbFolder).value_or(QByteArray()) : QByteArray();
        ++FGeneration; // what comes back for another size or folder is of no use
    }
    // The queue is replaced, the item at hand is finished: its result still belongs to this
    // folder, so the generation stays and nothing done is thrown away.
    FWorker->SetThumbnailLook(size, FFrameSize, QApplication::palette());
    FWorker->Start(FGeneration, thumbs ? FThumbHost : QByteArray(), VisibleJobs());
}

// The rows from the first visible one to a page beyond the last visible one, in that order.
QList<TIconJob> TListIconLoader::VisibleJobs() const {
    QList<TIconJob> jobs;
    QAbstractItemView* view = FList.ItemView();
    const int count = FView->Count();
    if (!view || count == 0)
        return jobs;
    const QRect area = view->viewport()->rect();
    int first = 0;
    // Two probes near the top-left corner find the first visible row, the second in case the first
    // hits the spacing between items. If both miss, row 0 is used.
    for (const QPoint probe : {area.topLeft() + QPoint(2, 2), area.topLeft() + QPoint(20, 20)}) {
        const QModelIndex index = view->indexAt(probe);
        if (index.isValid()) {
            first = index.row();
            break;
        }
    }
    int lastVisible = first;
    // Rows after the first count as visible while their rect meets the viewport, and the walk
    // stops at the first row that does not.
    while (lastVisible + 1 < count &&
           view->visualRect(view->model()->index(lastVisible + 1, 0)).intersects(area))
        ++lastVisible;
    // Example: with rows 10 to 29 visible, page is 20. In list style end is 29 + 40 = 69,
    // otherwise 29 + 20 = 49, and either is clamped to the last row.
    const int page = lastVisible - first + 1;
    const int end =
        qMin(count - 1, lastVisible + (FList.ShownViewStyle() == vsxList ? 2 : 1) * page);
    const bool thumbs = FList.ShownViewStyle() == vsxThumb;
    for (int row = first; row <= end; ++row) {
        const TFileRec& rec = FView->Item(row);
        // Folders and the parent entry never get a job.
        if (rec.IsDirectory || rec.IsParentEntry)
            continue;
        TIconJob job{row, rec.Name, rec.LastWriteTime, rec.IconPending, false};
        if (thumbs) {
            const auto thumb = FThumbs.constFind(rec.Name);
            // A thumbnail is needed when none is cached or when the cached one belongs to another
            // write time of the file.
            job.NeedThumbnail = thumb == FThumbs.constEnd() || thumb->Stamp != rec.LastWriteTime;
        }
        // Rows that need neither are left out, so a page that is fully served gives an empty job
        // list.
        if (job.NeedIcon || job.NeedThumbnail)
            jobs << job;
    }
    return jobs;
}

// The item's row now: where it stood when the job was made, unless the list changed since.
int TListIconLoader::RowOf(int row, const QString& name) const {
    if (!FView)
        return -1;
    // The stored row is trusted only while the same name still stands there. Otherwise the row is
    // found again by its name.
    if (row >= 0 && row < FView->Count() && FView->Item(row).Name == name)
        return row;
    return FView->IndexOf(name);
}

void TListIconLoader::IconResolved(quint64 generation, int row, const QString& name,
                                   const QStringList& iconNames) {
    // Answers from an older generation, and answers that arrive during a load, are dropped.
    if (generation != FGeneration || !FView || FView->Loading())
        return;
    row = RowOf(row, name);
    if (row >= 0)
        FView->SetItemIcon(row, platform::IconList::instance().themeIconIndex(iconNames));
}

void TListIconLoader::ThumbnailReady(quint64 generation, int row, const QString& name,
                                     quint64 stamp, const QImage& thumbnail) {
    if (generation != FGeneration || !FView || FView->Loading())
        return;
    // The thumbnail is cached under its name and stamp even if its row is gone. A null image
    // stored here gives a null pixmap, which marks a file with no picture.
    FThumbs.insert(name, TThumb{stamp, QPixmap::fromImage(thumbnail)});
    row = RowOf(row, name);
    if (row >= 0)
        FList.ItemView()->update(FList.ItemView()->model()->index(row, 0));
}

QPixmap TListIconLoader::Thumbnail(int row) const {
    if (!FView || row < 0 || row >= FView->Count())
        return {};
    const TFileRec& rec = FView->Item(row);
    const auto thumb = FThumbs.constFind(rec.Name);
    // A cached picture made for an older write time counts as none.
    return thumb != FThumbs.constEnd() && thumb->Stamp == rec.LastWriteTime ? thumb->Picture
                                                                            : QPixmap();
}

bool TListIconLoader::ThumbnailDone(int row) const {
    if (!FView || row < 0 || row >= FView->Count())
        return false;
    const TFileRec& rec = FView->Item(row);
    const auto thumb = FThumbs.constFind(rec.Name);
    return thumb != FThumbs.constEnd() && thumb->Stamp == rec.LastWriteTime;
}
