#pragma once

#include <QListView>

#include <functional>

// The items of a list in the icon, small-icon, list and thumbnail styles: a QListView that
// TOxListView lays over its report view, sharing its model and selection model. Keys, the
// mouse release and the start of an edit go to the owning list through the hooks, so both
// styles behave alike. Gaining the focus is reported to the owning list as its own focus
// event, so whoever watches the list sees it.
class TOxIconView : public QListView {
    Q_OBJECT

public:
    explicit TOxIconView(QWidget* owner);

    // True when the list handled the key.
    std::function<bool(QKeyEvent*)> KeyHook;
    std::function<void(QMouseEvent*)> ReleaseHook;
    // Whether an editor may open on the index; called before it opens, EditStarted after.
    std::function<bool(const QModelIndex&, EditTrigger)> CanEdit;
    std::function<void(const QModelIndex&)> EditStarted;
    // Dragging from and dropping on the icon styles is the owning list's.
    std::function<void()> StartDragHook;
    std::function<void(QDragMoveEvent*)> DragMoveHook;
    std::function<void(QDropEvent*)> DropHook;
    std::function<void()> DragLeaveHook;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
};
