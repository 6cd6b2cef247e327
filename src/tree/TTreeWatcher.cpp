/*
 * Keeps one change monitor and one settling timer per drive slot, and follows the tree model to
 * decide which drives are watched and which folders each monitor covers. Expanding a drive root,
 * the first read of a root, and selecting a directory on a ready drive all lead to
 * StartWatchThread, which MayWatch gates; inserted or removed rows collapse through a zero-delay
 * timer into one UpdateFolders pass. A monitor's report goes to ChangeReported, which starts or
 * moves that drive's timer; TimerFired validates the drive's root and emits OnChangeDetected.
 * Leaving a floppy drive for another drive frees the floppy's monitor and timer.
 */
#include "tree/TTreeWatcher.h"

#include "platform/DriveMap.h"
#include "tree/TDiscMonitor.h"
#include "tree/TDriveInfo.h"
#include "tree/TDriveTreeModel.h"

#include <QTimer>

namespace {

// A second report within the settling time waits at least this long.
constexpr int kBurstInterval = 2000;

// Accepts slots 0..27, so the network "\" fits too: '\\' (92) minus 'A' (65) gives 27; anything
// outside yields -1, and every WatchOf caller treats that as no watch.
int slotOf(QChar drive) {
    const int slot = drive.toUpper().unicode() - u'A';
    return slot >= 0 && slot < 28 ? slot : -1;
}

} // namespace

TTreeWatcher::TTreeWatcher(TDriveTreeModel& model, platform::DriveMap& map, QObject* parent)
    : QObject(parent), FModel(model), FMap(map) {
    // The model's selection changes reach DirectoryChanged, which frees a floppy's monitor on
    // leaving it and starts the new drive's.
    connect(&FModel, &TDriveTreeModel::DirectoryChanged, this, &TTreeWatcher::DirectoryChanged);
    connect(&FModel, &TDriveTreeModel::ExpansionChanged, this,
            [this](const QModelIndex& index, bool expanded) {
                const TTreeNode* node = FModel.NodeOf(index);
                if (expanded && FWatchDirectory && node && node->IsTopLevel())
                    StartWatchThread(FModel.GetDrive(node));
            });
    // Zero interval and single shot: every rowsInserted or rowsRemoved in one pass of the event
    // loop restarts the same pending timeout, so a large read costs one UpdateFolders.
    FFoldersTimer = new QTimer(this);
    FFoldersTimer->setSingleShot(true);
    FFoldersTimer->setInterval(0);
    connect(FFoldersTimer, &QTimer::timeout, this, &TTreeWatcher::UpdateFolders);
    // A drive's root read for the first time (by a lookup as well as by expanding it) gets
    // its monitor; every folder read or removed changes what the monitors watch.
    connect(&FModel, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent) {
        const TTreeNode* node = FModel.NodeOf(parent);
        if (FWatchDirectory && node && node->IsTopLevel())
            StartWatchThread(FModel.GetDrive(node));
        FFoldersTimer->start();
    });
    connect(&FModel, &QAbstractItemModel::rowsRemoved, FFoldersTimer, qOverload<>(&QTimer::start));
}

TTreeWatcher::~TTreeWatcher() {
    // The monitors end their threads before the model they report on goes.
    for (TDriveWatch& watch : FWatches)
        watch.Monitor.reset();
}

// Both overloads index the 28-entry array only after slotOf has checked the range.
TTreeWatcher::TDriveWatch* TTreeWatcher::WatchOf(QChar drive) {
    const int slot = slotOf(drive);
    return slot < 0 ? nullptr : &FWatches[size_t(slot)];
}

const TTreeWatcher::TDriveWatch* TTreeWatcher::WatchOf(QChar drive) const {
    const int slot = slotOf(drive);
    return slot < 0 ? nullptr : &FWatches[size_t(slot)];
}

void TTreeWatcher::SetWatchDirectory(bool value) {
    if (value == FWatchDirectory)
        return;
    FWatchDirectory = value;
    if (value)
        StartAllWatchThreads();
    else
        StopAllWatchThreads();
}

void TTreeWatcher::SetChangeInterval(int milliseconds) {
    if (milliseconds <= 0)
        return;
    // Only timers that already exist are adjusted; a timer created later is started with
    // FChangeInterval by ChangeReported.
    FChangeInterval = milliseconds;
    for (TDriveWatch& watch : FWatches)
        if (watch.Timer && watch.Timer->interval() != milliseconds)
            watch.Timer->setInterval(milliseconds);
}

void TTreeWatcher::SetNoCheckDrives(const QString& letters) {
    // Stored upper-cased, because MayWatch upper-cases the letter before looking it up here.
    FNoCheckDrives = letters.toUpper();
    // Each listed letter loses its monitor and timer at once, whether or not it had them; any
    // character outside the 28 slots is passed over.
    for (const QChar letter : std::as_const(FNoCheckDrives))
        if (WatchOf(letter))
            FreeWatchThread(letter);
}

bool TTreeWatcher::MayWatch(QChar drive) const {
    drive = drive.toUpper();
    // The drive must also have a root node in the model, so a drive the tree has never read is not
    // watched.
    return FWatchDirectory && slotOf(drive) >= 0 && drive != TDriveInfo::NetworkDrive &&
           !FNoCheckDrives.contains(drive) && FModel.DriveRoot(drive);
}

// The host roots of the other mapped letters, handed to the monitor as exclusions; a letter mapped
// to the same host root as this drive is not listed, and neither is one with no host root.
QList<QByteArray> TTreeWatcher::OtherRoots(QChar drive) const {
    const QByteArray own = FMap.hostRoot(drive);
    QList<QByteArray> roots;
    for (const QChar letter : FMap.letters()) {
        const QByteArray other = FMap.hostRoot(letter);
        if (letter != drive && !other.isEmpty() && other != own)
            roots.append(other);
    }
    return roots;
}

void TTreeWatcher::StartWatchThread(QChar drive) {
    drive = drive.toUpper();
    if (!MayWatch(drive))
        return;
    TDriveWatch& watch = *WatchOf(drive);
    // The monitor and its three connections are made once per drive; a stopped monitor keeps them
    // and is only restarted below.
    if (!watch.Monitor) {
        watch.Monitor = std::make_unique<TDiscMonitor>();
        watch.Monitor->SetFilters(moDirName);
        watch.Monitor->SetSubTree(true);
        connect(watch.Monitor.get(), &TDiscMonitor::OnChange, this,
                [this, drive] { ChangeReported(drive); });
        connect(watch.Monitor.get(), &TDiscMonitor::OnInvalid, this,
                [this, drive] { Invalid(drive); });
        connect(watch.Monitor.get(), &TDiscMonitor::OnPolling, this,
                [this, drive] { emit OnChangePolling(drive); });
    }
    // A running monitor is left as it is; each start from stopped reapplies directory, exclusions,
    // poll interval and the current folder list, so settings changed meanwhile take effect then.
    if (watch.Monitor->Active())
        return;
    watch.Monitor->SetDirectory(QString(drive) + QStringLiteral(":\\"));
    watch.Monitor->SetExcluded(OtherRoots(drive));
    watch.Monitor->SetPollInterval(FPollInterval);
    watch.Monitor->SetFolders(ReadFolders(drive));
    watch.Monitor->Start();
}

// The host paths of the drive's folders whose subfolders the tree has read.
QList<QByteArray> TTreeWatcher::ReadFolders(QChar drive) const {
    QList<QByteArray> folders;
    const TTreeNode* root = FModel.DriveRoot(drive);
    if (!root)
        return folders;
    std::vector<const TTreeNode*> pending;
    for (const auto& child : root->Children)
        pending.push_back(child.get());
    while (!pending.empty()) {
        const TTreeNode* node = pending.back();
        pending.pop_back();
        if (!node->Data.Scanned)
            continue;
        if (const auto host = FModel.HostPathOf(node))
            folders.append(*host);
        for (const auto& child : node->Children)
            pending.push_back(child.get());
    }
    return folders;
}

void TTreeWatcher::UpdateFolders() {
    for (int slot = 0; slot < int(FWatches.size()); ++slot) {
        TDriveWatch& watch = FWatches[size_t(slot)];
        // Only running monitors are updated; a stopped one receives its folders again on its next
        // start.
        if (watch.Monitor && watch.Monitor->Active())
            watch.Monitor->SetFolders(ReadFolders(QChar(u'A' + slot)));
    }
}

void TTreeWatcher::StopWatchThread(QChar drive) {
    // Stopping keeps the monitor and its timer, unlike FreeWatchThread.
    if (TDriveWatch* watch = WatchOf(drive); watch && watch->Monitor)
        watch->Monitor->Stop();
}

void TTreeWatcher::FreeWatchThread(QChar drive) {
    TDriveWatch* watch = WatchOf(drive);
    if (!watch)
        return;
    watch->Monitor.reset();
    // Deleting the timer also drops a timeout it still had pending for this drive.
    delete watch->Timer;
    watch->Timer = nullptr;
}

void TTreeWatcher::StartAllWatchThreads() {
    // A: and B: are left out of this loop and started only when the selected directory is on one
    // of them; the network slot is never started here.
    for (QChar letter = u'C'; letter <= u'Z'; letter = QChar(letter.unicode() + 1))
        if (FModel.DriveStatus(letter).Scanned)
            StartWatchThread(letter);
    const QString selected = FModel.Directory();
    if (!selected.isEmpty() && (selected.at(0) == u'A' || selected.at(0) == u'B'))
        StartWatchThread(selected.at(0));
}

void TTreeWatcher::StopAllWatchThreads() {
    // Stops letters A..Z only; the network slot never gets a monitor because MayWatch refuses it.
    for (QChar letter = u'A'; letter <= u'Z'; letter = QChar(letter.unicode() + 1))
        StopWatchThread(letter);
}

bool TTreeWatcher::WatchThreadActive(QChar drive) const {
    const TDriveWatch* watch = WatchOf(drive);
    return watch && watch->Monitor && watch->Monitor->Active();
}

TDiscMonitor* TTreeWatcher::Monitor(QChar drive) const {
    const TDriveWatch* watch = WatchOf(drive);
    return watch ? watch->Monitor.get() : nullptr;
}

bool TTreeWatcher::WatchThreadPolling(QChar drive) const {
    const TDriveWatch* watch = WatchOf(drive);
    return watch && watch->Monitor && watch->Monitor->Polling();
}

const QTimer* TTreeWatcher::ChangeTimer(QChar drive) const {
    const TDriveWatch* watch = WatchOf(drive);
    return watch ? watch->Timer : nullptr;
}

void TTreeWatcher::ChangeReported(QChar drive) {
    TDriveWatch* watch = WatchOf(drive);
    if (!watch)
        return;
    if (!watch->Timer) {
        watch->Timer = new QTimer(this);
        watch->Timer->setSingleShot(true);
        // The settling times are compared with each other: no coarse rounding.
        watch->Timer->setTimerType(Qt::PreciseTimer);
        connect(watch->Timer, &QTimer::timeout, this, [this, drive] { TimerFired(drive); });
    }
    QTimer* timer = watch->Timer;
    // With FChangeInterval 1000: a report at 0 ms starts the timer for 1000; a report at 300 ms
    // finds it running with 1000, not the burst 2000, and restarts it to fire at 2300; a report at
    // 800 ms finds 2000 and leaves it. After it fires, the next report starts over at 1000. With
    // FChangeInterval 3000 the burst equals it, so later reports never move the timer.
    if (!timer->isActive()) {
        timer->start(FChangeInterval);
        return;
    }
    // A pending validation moves once, when the burst interval differs from the running one.
    const int burst = qMax(FChangeInterval, kBurstInterval);
    if (timer->interval() != burst)
        timer->start(burst);
}

void TTreeWatcher::TimerFired(QChar drive) {
    // The drive's root may have left the model since the report; then nothing is validated or
    // emitted.
    TTreeNode* root = FModel.DriveRoot(drive);
    if (!root)
        return;
    FModel.ValidateDirectory(root);
    emit OnChangeDetected(drive);
}

void TTreeWatcher::Invalid(QChar drive) {
    // The monitor is stopped, not freed, so a later StartWatchThread can reuse it.
    StopWatchThread(drive);
    emit OnChangeInvalid(drive);
}

void TTreeWatcher::DirectoryChanged(const QString& path, bool driveReady) {
    // Guards the at(0) below.
    if (path.isEmpty())
        return;
    const QChar drive = path.at(0).toUpper();
    const QChar previous = FLastDrive;
    FLastDrive = drive;
    // FLastDrive keeps the drive of the previous path, so leaving a floppy drive for another drive
    // frees the floppy's monitor and timer.
    if (!previous.isNull() && previous != drive) {
        const TTreeNode* root = FModel.DriveRoot(previous);
        if (root && FModel.GetDriveTypeToNode(root) == dtFloppy)
            FreeWatchThread(previous);
    }
    if (driveReady && FWatchDirectory)
        StartWatchThread(drive);
}
