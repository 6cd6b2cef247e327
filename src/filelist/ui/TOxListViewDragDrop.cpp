// Dragging items out of a file list and dropping files on it.

#include "filelist/TDirView.h"
#include "filelist/ui/TListFileOperator.h"
#include "filelist/ui/TOxIconView.h"
#include "filelist/ui/TOxListView.h"
#include "fileops/FileMimeData.h"
#include "platform/ui/DropMenu.h"
#include "platform/ui/MessageBox.h"

#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QTimer>

using namespace platform;

namespace {

// Cuts the path at its last backslash but keeps a drive root whole: "C:\A\B" has its slash at 4
// and gives "C:\A", while "C:\A" has it at 2 and gives "C:\". A path with no backslash also gives
// its first three characters.
QString parentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'\\');
    return slash <= 2 ? path.left(3) : path.left(slash);
}

} // namespace

// Qt's offered actions are ignored; StartDragFrom always offers copy, move and link itself.
void TOxListView::startDrag(Qt::DropActions) {
    StartDragFrom(this);
}

// Only the items of a disk folder travel: a recycle bin's items leave it by restoring, and a
// virtual folder's are no files.
void TOxListView::StartDragFrom(QAbstractItemView* view) {
    // Dragging() keeps a second drag from starting while exec below still runs its own event loop.
    if (!FView || FView->IsVirtualFolderList() || FView->IsRecycleBinView() || Dragging())
        return;
    QList<QByteArray> hosts;
    QList<FileIdentity> identities;
    for (int row = 0; row < FView->Count(); ++row) {
        const TFileRec& rec = FView->Item(row);
        if (!rec.Selected || rec.IsParentEntry)
            continue;
        // An item that has no host path or no identity any more is left out of the drag, not
        // failed on.
        const std::optional<QByteArray> host = toHostPath(FullPath(rec.Name));
        const std::optional<FileIdentity> identity =
            host ? fileIdentity(*host, false) : std::nullopt;
        if (!identity)
            continue; // gone meanwhile
        hosts.append(*host);
        identities.append(*identity);
    }
    if (hosts.isEmpty())
        return;
    // The button is stored in the drag data so that DropIn can offer the drop menu even when the
    // drop event no longer reports the right button.
    const bool rightButton = QGuiApplication::mouseButtons().testFlag(Qt::RightButton);
    auto* drag = new QDrag(view);
    drag->setMimeData(new TFileDragData(hosts, identities, rightButton, this));
    // exec blocks until the drag ends, so Dragging() is true for the whole drag, including a drop
    // onto this same list.
    FDragging = true;
    // Whatever the drop did, the target did it: a moved item leaves this list when its
    // folder is read again, never because this list deleted it.
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    FDragging = false;
}

void TOxListView::dragEnterEvent(QDragEnterEvent* event) {
    // Only data that yields host paths is accepted, and only while a list is shown.
    if (FView && !DroppedHostPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TOxListView::dragMoveEvent(QDragMoveEvent* event) {
    // The view scrolls by itself; whether and how to drop is the list's.
    QTreeView::dragMoveEvent(event);
    DragMoveIn(this, event);
}

void TOxListView::DragMoveIn(QAbstractItemView* view, QDragMoveEvent* event) {
    // Raising the window is tried on each move until the window is active.
    if (FBringToFront && !window()->isActiveWindow()) {
        window()->raise();
        window()->activateWindow();
    }
    const Qt::DropAction effect = DropEffectAt(view, event, nullptr);
    // A folder item under the mouse is where the drop goes: it shows as the drop target.
    int row = -1;
    const QModelIndex index = view->indexAt(event->position().toPoint());
    // Only a directory item outside a recycle bin is marked, matching the spots DropEffectAt
    // treats as Directory. A refused drop marks nothing.
    if (effect != Qt::IgnoreAction && index.isValid() && index.row() < FView->Count() &&
        !FView->IsRecycleBinView() && FView->Item(index.row()).IsDirectory)
        row = index.row();
    SetDropRow(row);
    if (effect == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(effect);
    event->accept();
}

void TOxListView::SetDropRow(int row) {
    // Repaints only on a change, and repaints both viewports because either one may be showing the
    // items.
    if (row == FDropRow)
        return;
    FDropRow = row;
    viewport()->update();
    FIconView->viewport()->update();
}

void TOxListView::dragLeaveEvent(QDragLeaveEvent* event) {
    SetDropRow(-1);
    QTreeView::dragLeaveEvent(event);
}

Qt::DropAction TOxListView::DropEffectAt(QAbstractItemView* view, QDropEvent* event,
                                         TDropPlan* plan) const {
    if (!FView)
        return Qt::IgnoreAction;
    TDropPlan found;
    found.HostPaths = DroppedHostPaths(event->mimeData());
    // One dragged path with no Windows form refuses the whole drop.
    for (const QByteArray& host : std::as_const(found.HostPaths)) {
        const QString path = toWindowsPath(host);
        if (path.isEmpty())
            return Qt::IgnoreAction; // a place no drive holds
        found.Dragged.append(path);
    }
    TListDropFacts facts;
    facts.Dragged = found.Dragged;
    facts.Offered = event->possibleActions();
    facts.Control = event->modifiers().testFlag(Qt::ControlModifier);
    facts.Shift = event->modifiers().testFlag(Qt::ShiftModifier);
    facts.DDOption = FDDOption;
    facts.ListIsDiskFolder = !FView->IsVirtualFolderList() && FView->PathValid();
    facts.ListIsRecycleBin = FView->IsRecycleBinView();
    facts.FromThisList = DragSourceOf(event->mimeData()) == this;
    facts.TargetPath = FView->Path();
    const QModelIndex index = view->indexAt(event->position().toPoint());
    // In a recycle bin the item under the cursor is not looked at, so the bin itself is the
    // target.
    if (index.isValid() && index.row() < FView->Count() && !facts.ListIsRecycleBin) {
        const TFileRec& rec = FView->Item(index.row());
        if (rec.IsParentEntry) {
            facts.Spot = TListDropSpot::ParentEntry;
            facts.TargetPath = parentOf(FView->Path());
        } else if (rec.IsDirectory) {
            facts.Spot = TListDropSpot::Directory;
            facts.TargetPath = FullPath(rec.Name);
            facts.TargetIsRecycleBin = rec.IsRecycleBin;
        }
    }
    const Qt::DropAction effect = ListDropEffect(facts);
    // Drag moves pass no plan, so identities are looked up only at the drop.
    if (plan) {
        found.TargetPath = facts.TargetPath;
        found.IntoRecycleBin = facts.ListIsRecycleBin || facts.TargetIsRecycleBin;
        found.FromThisList = facts.FromThisList;
        found.Spot = facts.Spot;
        // What a drag of this program remembered; for a drag from elsewhere, the entries as
        // they are at the drop.
        found.Identities = DraggedIdentities(event->mimeData());
        // Entries that cannot be found get an empty FileIdentity, so Identities stays
        // index-aligned with HostPaths.
        if (found.Identities.isEmpty()) {
            for (const QByteArray& host : std::as_const(found.HostPaths))
                found.Identities.append(fileIdentity(host, false).value_or(FileIdentity{}));
        }
        *plan = found;
    }
    return effect;
}

void TOxListView::dropEvent(QDropEvent* event) {
    // The base dropEvent is not called, so the view's auto-scroll and drag state are ended here.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    DropIn(this, event);
}

void TOxListView::DropIn(QAbstractItemView* view, QDropEvent* event) {
    SetDropRow(-1);
    TDropPlan plan;
    Qt::DropAction effect = DropEffectAt(view, event, &plan);
    if (effect == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    // The menu is shown if the right button is held now or was held when this program's drag
    // began.
    const bool withMenu =
        event->buttons().testFlag(Qt::RightButton) || DraggedWithRightButton(event->mimeData());
    if (withMenu) {
        Qt::DropActions possible = event->possibleActions();
        // Into a recycle bin the menu offers only move. Onto this list's own background it offers
        // only copy, which is a duplicate.
        if (plan.IntoRecycleBin)
            possible &= Qt::MoveAction;
        else if (plan.FromThisList && plan.Spot == TListDropSpot::Background)
            possible &= Qt::CopyAction;
        const QPoint at = view->viewport()->mapToGlobal(event->position().toPoint());
        effect = chooseDropEffect(possible, effect, at, this);
        if (effect == Qt::IgnoreAction) {
            event->ignore();
            return;
        }
    }
    event->setDropAction(effect);
    event->accept();
    // Carried out once the drag has ended in its source, never inside its loop.
    QTimer::singleShot(0, this,
                       [this, plan, effect, withMenu] { CarryOutDrop(plan, effect, withMenu); });
}

void TOxListView::CarryOutDrop(const TDropPlan& plan, Qt::DropAction effect, bool fromMenu) {
    if (!FView)
        return;
    // Copying this list's items onto its own background duplicates them. A plain drop asks first,
    // with the count and a singular or plural noun. A drop from the menu has already been chosen
    // there, so it is not asked again.
    const bool duplicate =
        plan.FromThisList && plan.Spot == TListDropSpot::Background && effect == Qt::CopyAction;
    if (duplicate && !fromMenu) {
        const int count = int(plan.Dragged.size());
        const QString question =
            QStringLiteral("%1 %2 duplizieren?")
                .arg(count)
                .arg(count == 1 ? QStringLiteral("Datei") : QStringLiteral("Dateien"));
        if (showMessageBox(question, MessageConfirmation, 0, ButtonYes | ButtonNo, this) !=
            ResultYes)
            return;
    }
    TListFileOperator::TDropRequest request;
    request.HostPaths = plan.HostPaths;
    request.Identities = plan.Identities;
    request.Target = plan.TargetPath;
    request.Effect = effect;
    request.IntoRecycleBin = plan.IntoRecycleBin;
    request.Duplicate = duplicate;
    // FilesDropped fires only when DropFiles did something on disk.
    if (FFileOps->DropFiles(request) != TListFileOperator::DropResult::NothingDone)
        emit FilesDropped(plan.TargetPath, plan.Dragged, effect);
}
