#include "tree/TDriveTreeModel.h"

#include "tree/TreeModelSlots.h"

#include <QCoreApplication>
#include <QPointer>

#include <thread>

// Expanding a folder of a remote drive reads it on a thread of its own, so that a share that
// answers slowly, or not at all, never holds the window.

void TDriveTreeModel::StartRemoteRead(TTreeNode* node) {
    const QString path = GetDirFullPath(node);
    const std::optional<QByteArray> host = HostPathOf(node);
    if (!host || FRemoteReading.contains(path))
        return;
    const size_t slot = size_t(treemodel::slotOf(GetDrive(node)));
    const std::shared_ptr<std::atomic<bool>> busy = FRemoteBusy[slot];
    if (busy->exchange(true)) {
        FRemoteQueued[slot] = path; // read when the drive's running read is done
        return;
    }
    FRemoteReading.insert(path);
    TSubDirReadOptions options;
    options.ParentIsRoot = IsDriveRoot(node);
    options.ProbeChildren = false; // one more round trip per folder
    for (const auto& child : node->Children)
        options.KnownNames.insert(child->Data.DirName);
    // The thread holds only its own data and the model's address as a guarded pointer,
    // which is looked at on the model's thread alone.
    const QPointer<TDriveTreeModel> model(this);
    std::thread([reader = FReader, host = *host, options, busy, model, path, slot] {
        auto listing = std::make_shared<TSubDirListing>(reader->ReadSubDirectories(host, options));
        busy->store(false);
        if (QCoreApplication* app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app,
                [model, path, slot, listing] {
                    if (model)
                        model->RemoteReadDone(path, slot, *listing);
                },
                Qt::QueuedConnection);
        }
    }).detach();
}

void TDriveTreeModel::RemoteReadDone(const QString& path, size_t slot,
                                     const TSubDirListing& listing) {
    FRemoteReading.remove(path);
    if (TTreeNode* node = FindLoadedNode(path)) {
        ApplyListing(node, listing);
        if (listing.Error != 0)
            ReportReadError(node, listing.Error);
        if (node->Children.empty() && node->Data.Expanded) {
            node->Data.Expanded = false;
            emit ExpansionChanged(IndexOf(node), false);
        }
    }
    const QString next = std::exchange(FRemoteQueued[slot], QString());
    if (TTreeNode* waiting = next.isEmpty() ? nullptr : FindLoadedNode(next);
        waiting && !waiting->Data.Scanned)
        StartRemoteRead(waiting);
}
