/*
 * A list view for the icon styles that passes its input to hooks set by the owning list: keys,
 * mouse release, editing, drag start and drops. Every hook is optional. A key hook that returns
 * true swallows the key, and without drop hooks, drags and drops are ignored. Focus arriving here
 * is reported to the parent widget as well.
 */
#include "filelist/ui/TOxIconView.h"

#include "fileops/FileMimeData.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>

TOxIconView::TOxIconView(QWidget* owner) : QListView(owner) {
    setObjectName(QStringLiteral("OxIconView"));
    setViewMode(QListView::ListMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setLayoutMode(QListView::SinglePass);
    // One size for every item: the view lays out 100,000 items without measuring each.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionRectVisible(true);
    setTextElideMode(Qt::ElideRight);
}

void TOxIconView::keyPressEvent(QKeyEvent* event) {
    if (KeyHook && KeyHook(event))
        return;
    QListView::keyPressEvent(event);
}

void TOxIconView::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (ReleaseHook)
        ReleaseHook(event);
}

void TOxIconView::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    // The parent gets a FocusIn of its own, so it sees focus arrive as if it had been focused
    // itself.
    if (QWidget* owner = parentWidget()) {
        QFocusEvent forwarded(QEvent::FocusIn, event->reason());
        QCoreApplication::sendEvent(owner, &forwarded);
    }
}

bool TOxIconView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // CanEdit can veto any edit request except the plain query made with NoEditTriggers.
    if (trigger != NoEditTriggers && CanEdit && !CanEdit(index, trigger))
        return false;
    // EditStarted fires only when the view changes into editing state, not on calls made while an
    // editor is already open.
    const bool wasEditing = state() == EditingState;
    if (!QListView::edit(index, trigger, event))
        return false;
    // A click on a selected item only schedules the editor; it opens later through edit().
    if (!wasEditing && state() == EditingState && EditStarted)
        EditStarted(index);
    return true;
}

void TOxIconView::startDrag(Qt::DropActions) {
    if (StartDragHook)
        StartDragHook();
}

void TOxIconView::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry host paths are accepted, and only when there is a move hook to decide
    // on them.
    if (DragMoveHook && !DroppedHostPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TOxIconView::dragMoveEvent(QDragMoveEvent* event) {
    // The view scrolls by itself; whether and how to drop is the list's.
    QListView::dragMoveEvent(event);
    if (DragMoveHook)
        DragMoveHook(event);
    else
        event->ignore();
}

void TOxIconView::dragLeaveEvent(QDragLeaveEvent* event) {
    if (DragLeaveHook)
        DragLeaveHook();
    QListView::dragLeaveEvent(event);
}

void TOxIconView::dropEvent(QDropEvent* event) {
    // Auto-scroll and the drag state are ended by hand, because the base dropEvent that would do
    // this is never called.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    if (DropHook)
        DropHook(event);
    else
        event->ignore();
}
