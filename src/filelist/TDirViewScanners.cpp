// The folder sizes of a list: the scanners that count its directories in the background.

#include "filelist/TDirView.h"

#include "filelist/TSubDirScanner.h"
#include "platform/WinPath.h"

using namespace platform;

void TDirView::SetMaxSubDirScanner(int value) {
    FMaxSubDirScanner = qMax(1, value);
    StartWaitingScanners();
}

void TDirView::StartScanners() {
    RequestScanners(true);
}

void TDirView::StartPendingScanners() {
    if (!FScannersPending)
        return;
    FScannersPending = false;
    if (ScanningAllowed())
        CreateScanners();
}

void TDirView::StopScanners() {
    // Each one's job is cancelled as it goes; its thread ends by itself.
    FScanners.clear();
}

// Only folders of the disk: a recycle bin lists items from elsewhere, a virtual folder has
// no host folders, and a load in progress has no items to keep yet.
bool TDirView::ScanningAllowed() const {
    return FPathValid && !FLoading && !FVirtualNode && !FIsRecycleBinView && FShowDirectories &&
           FShowSubDirSize;
}

// restart: the running scanners stop first (a new start of all); otherwise they go on and
// only folders without one get a scanner (after an update).
void TDirView::RequestScanners(bool restart) {
    if (!ScanningAllowed())
        return;
    if (!FAutoStartThreads) {
        if (!FScannersPending) {
            FScannersPending = true;
            emit ScannersRequested();
        }
        return;
    }
    FScannersPending = false;
    if (restart)
        StopScanners();
    CreateScanners();
}

void TDirView::CreateScanners() {
    const std::optional<QByteArray> hostDir = toHostPath(FPath);
    if (!hostDir)
        return;
    QSet<QString> scanned;
    for (const auto& scanner : FScanners)
        scanned.insert(scanner->Name());
    for (const TFileRec& rec : FItems) {
        if (!rec.IsDirectory || rec.IsParentEntry || rec.SizeKnown() || scanned.contains(rec.Name))
            continue;
        if (const std::optional<QByteArray> host = toHostPathIn(*hostDir, rec.Name))
            FScanners.push_back(std::make_unique<TSubDirScanner>(rec.Name, *host));
    }
    StartWaitingScanners();
}

void TDirView::StartWaitingScanners() {
    int running = int(std::count_if(FScanners.begin(), FScanners.end(),
                                    [](const auto& scanner) { return scanner->Started(); }));
    for (const auto& scanner : FScanners) {
        if (running >= FMaxSubDirScanner)
            break;
        if (scanner->Started())
            continue;
        scanner->Start(this, [this](TSubDirScanner* ended, std::optional<quint64> bytes) {
            ScannerEnded(ended, bytes);
        });
        ++running;
    }
}

// Runs only for a scanner of the current items: stopping one drops its result.
void TDirView::ScannerEnded(TSubDirScanner* scanner, std::optional<quint64> bytes) {
    if (bytes) {
        // Found again by name: sorts and updates move items.
        const int index = IndexOf(scanner->Name());
        if (index >= 0 && Item(index).IsDirectory && !Item(index).SizeKnown())
            SetItemSize(index, qint64(qMin<quint64>(*bytes, quint64(INT64_MAX))));
    }
    std::erase_if(FScanners, [scanner](const auto& held) { return held.get() == scanner; });
    StartWaitingScanners();
    if (FScanners.empty() && FSort.Column == scSize && !FLoading)
        Sort();
}

// The sizes found leave the directories and the totals; the files' sizes stay.
void TDirView::ForgetSubDirSizes() {
    for (TFileRec& rec : FItems) {
        if (!rec.IsDirectory || !rec.SizeKnown())
            continue;
        if (rec.Selected)
            FSelectedSize -= qMin(FSelectedSize, quint64(rec.Size));
        rec.Size = -1;
        rec.SubDirSizeKnown = false;
    }
    FTotalSize = 0;
    for (const TFileRec& rec : FItems) {
        if (rec.SizeKnown())
            FTotalSize += quint64(rec.Size);
    }
}
