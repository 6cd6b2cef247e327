/*
 * Implements the directory tree widget by keeping a QTreeView in step with its TDriveTreeModel in
 * both directions. Model signals set the view's expansion and current row, and the view's
 * expanded, collapsed and current-row changes go back to the model; FSyncing marks changes the
 * view makes itself so that the current-row handler ignores them. A private delegate draws the
 * model's roles and strips invalid name characters while a label is edited. Edits end in
 * EditLabel, which renames through the folder operator and can reopen the editor with the rejected
 * text. Drops are carried out on a zero-delay timer, after the drag loop has returned.
 */
#include "tree/ui/TDriveView.h"

#include "fileops/TCutMarks.h"
#include "platform/ENorvaneError.h"
#include "platform/StockIconIndex.h"
#include "platform/ui/DropMenu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StockIcons.h"
#include "tree/TDriveTreeModel.h"
#include "tree/TTreeWatcher.h"
#include "tree/ui/TTreeDragDrop.h"
#include "tree/ui/TTreeFolderOperator.h"

#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// The characters no folder name may hold, in the order the error text lists them.
const QString kInvalidNameChars = QStringLiteral("\\/:*?\"<>|");

// Keeps the characters of text that are not in kInvalidNameChars, in their order: "a:b?c" gives
// "abc", and an empty text gives an empty result.
QString withoutInvalidChars(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text)
        if (!kInvalidNameChars.contains(c))
            result.append(c);
    return result;
}

// Draws what the model says of a node beyond its text: bold, dimmed for hidden
// directories, the compressed colour, and the icon of its image index.
class TDriveViewDelegate : public QStyledItemDelegate {
public:
    // The delegate is parented to the view, so FView stays valid for the delegate's whole life.
    explicit TDriveViewDelegate(TDriveView* view) : QStyledItemDelegate(view), FView(view) {}

protected:
    // Dimming wins over the compressed colour because of the else. A selected folder shows the
    // open-folder icon. The cut-marks lookup, which needs a full path, runs only when the
    // clipboard holds cut entries, and top-level nodes are never ghosted.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(TDriveTreeModel::BoldRole).toBool())
            option->font.setBold(true);
        if (index.data(TDriveTreeModel::DimmedRole).toBool())
            option->palette.setColor(QPalette::Text,
                                     option->palette.color(QPalette::Disabled, QPalette::Text));
        else if (index.data(TDriveTreeModel::CompressedRole).toBool())
            option->palette.setColor(QPalette::Text, FView->CompressedColor());
        int image = index.data(TDriveTreeModel::ImageIndexRole).toInt();
        if (image == platform::IconFolder && (option->state & QStyle::State_Selected))
            image = platform::IconFolderOpen;
        option->icon = platform::IconList::instance().icon(image);
        // A folder the clipboard holds as cut shows ghosted.
        if (!TCutMarks::Instance().IsEmpty()) {
            TTreeNode* node = FView->Model()->NodeOf(index);
            if (node && !node->IsTopLevel() &&
                TCutMarks::Instance().Contains(FView->Model()->GetDirFullPath(node)))
                option->icon = platform::ghostedIcon(option->icon);
        }
        // Forced because the icon is set here rather than through the decoration role, so the base
        // class may not have set this flag.
        option->features |= QStyleOptionViewItem::HasDecoration;
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setAccessibleName(QStringLiteral("Verzeichnisname"));
            // textEdited fires only for the user's own typing or pasting, not for setText, so the
            // setText below does not re-enter this handler. Example: typing ':' into "ab" leaves
            // "ab:" with the cursor at 3; the clean text "ab" is one shorter, so the cursor goes
            // to 2.
            QObject::connect(line, &QLineEdit::textEdited, line, [line](const QString& text) {
                const QString clean = withoutInvalidChars(text);
                if (clean == text)
                    return;
                platform::messageBeep(platform::MessageError);
                const int cursor = line->cursorPosition() - int(text.size() - clean.size());
                line->setText(clean);
                line->setCursorPosition(qMax(0, cursor));
            });
        }
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        QStyledItemDelegate::setEditorData(editor, index);
        auto* line = qobject_cast<QLineEdit*>(editor);
        // TakePendingEditText empties the field, so only the editor that EditLabel reopens starts
        // with that text; every other editor keeps the name the base class set.
        const QString pending = const_cast<TDriveView*>(FView)->TakePendingEditText();
        if (line && !pending.isEmpty())
            line->setText(pending);
    }
    // The model is not written: the view renames the folder, and the model follows.
    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        // EditLabel can throw EInvalidDirName or show a message box from inside this call.
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            const_cast<TDriveView*>(FView)->EditLabel(FView->Model()->NodeOf(index), line->text());
    }

private:
    TDriveView* FView;
};

} // namespace

// The watcher and folder operator take references to the model, so the model is created first.
// Repainting on cut-mark changes is needed because the delegate reads the cut marks only at paint
// time. A double click expands, and label edits start only from the edit key or a click on the
// selected row. Overwrite mode makes a drop land on a row rather than between rows, and hovering
// over a row expands it after 1000 ms.
TDriveView::TDriveView(TDriveInfo& info, platform::DriveMap& map, QWidget* parent)
    : QTreeView(parent) {
    FModel = new TDriveTreeModel(info, map, this);
    FWatcher = new TTreeWatcher(*FModel, map, this);
    FFolderOperator = new TTreeFolderOperator(*FModel, *FWatcher, this);
    setModel(FModel);
    setHeaderHidden(true);
    setItemDelegate(new TDriveViewDelegate(this));
    connect(&TCutMarks::Instance(), &TCutMarks::Changed, viewport(), qOverload<>(&QWidget::update));
    setEditTriggers(EditKeyPressed | SelectedClicked);
    setSelectionMode(SingleSelection);
    setExpandsOnDoubleClick(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(DragDrop);
    setDragDropOverwriteMode(true);
    setDropIndicatorShown(true);
    setAutoExpandDelay(1000);
    setAccessibleName(QStringLiteral("Verzeichnisse"));
    connect(FModel, &TDriveTreeModel::ExpansionChanged, this, &TDriveView::ModelExpansionChanged);
    connect(FModel, &TDriveTreeModel::DirectoryChanged, this, &TDriveView::ModelDirectoryChanged);
    connect(FModel, &TDriveTreeModel::DriveNotReady, this,
            [] { platform::messageBeep(platform::MessageError); });
    connect(this, &QTreeView::expanded, this, &TDriveView::ViewExpanded);
    connect(this, &QTreeView::collapsed, this, &TDriveView::ViewCollapsed);
}

TDriveView::~TDriveView() {
    // The monitors stop before the model they report on is destroyed.
    delete FFolderOperator;
    FFolderOperator = nullptr;
    delete FWatcher;
    FWatcher = nullptr;
}

QString TDriveView::Directory() const {
    return FModel->Directory();
}

TTreeNode* TDriveView::SetDirectory(const QString& path) {
    TTreeNode* node = FModel->SetDirectory(path);
    ShowSelection();
    return node;
}

void TDriveView::SelectNode(TTreeNode* node) {
    FModel->Select(node);
    ShowSelection();
}

bool TDriveView::ExpandNode(TTreeNode* node) {
    return node && FModel->Expand(node);
}

// FSyncing stops the setCurrentIndex below from selecting in the model again. ShowExpansion's
// expanded signals reach ViewExpanded, which returns at once because the nodes are already
// expanded in the model.
void TDriveView::CloneFrom(const TDriveView& other) {
    FModel->CloneFrom(*other.FModel);
    QScopedValueRollback guard(FSyncing, FSyncing + 1);
    ShowExpansion({});
    if (TTreeNode* node = FModel->Selected())
        selectionModel()->setCurrentIndex(FModel->IndexOf(node),
                                          QItemSelectionModel::ClearAndSelect);
}

// Expands the view's rows below parent as the model's nodes say.
void TDriveView::ShowExpansion(const QModelIndex& parent) {
    // The walk descends only into nodes the model marks expanded, so collapsed subtrees are never
    // visited. An invalid parent starts it at the top level.
    for (int row = 0; row < FModel->rowCount(parent); ++row) {
        const QModelIndex index = FModel->index(row, 0, parent);
        const TTreeNode* node = FModel->NodeOf(index);
        if (node && node->Data.Expanded) {
            setExpanded(index, true);
            ShowExpansion(index);
        }
    }
}

// Returns quietly for a null node, an empty text or an unchanged name. The invalid-character
// message lists each of the nine characters after a space.
void TDriveView::EditLabel(TTreeNode* node, const QString& text) {
    if (!node || text.isEmpty() || text == node->Data.DirName)
        return;
    if (withoutInvalidChars(text) != text) {
        QString message = QStringLiteral("Verzeichnisname enthält ungültige Zeichen: ");
        for (const QChar c : kInvalidNameChars)
            message += u' ' + QString(c);
        throw EInvalidDirName(message);
    }
    // The path is taken before the rename because the node pointer may no longer be valid once the
    // message box's event loop has run.
    const QString path = FModel->GetDirFullPath(node);
    const auto result = FFolderOperator->RenameDirectory(node, text);
    if (result == TTreeFolderOperator::RenameResult::Done)
        return;
    platform::messageBeep(platform::MessageError);
    const QString message =
        (result == TTreeFolderOperator::RenameResult::TargetExists
             ? QStringLiteral("Datei oder Verzeichnis ist bereits vorhanden: ")
             : QStringLiteral("Datei oder Verzeichnis kann nicht umbenannt werden: ")) +
        text;
    // Cancel, or closing the box, leaves the old name and ends here.
    const int answer = platform::showMessageBox(message, platform::MessageError, 0,
                                                platform::ButtonOK | platform::ButtonCancel, this);
    if (answer != platform::ResultOK)
        return;
    // After the editor that ends now has closed: the same folder, edited again with the text.
    QTimer::singleShot(0, this, [this, path, text] {
        TTreeNode* again = FModel->FindLoadedNode(path);
        if (!again || !FModel->CanEditLabel(again))
            return;
        const QModelIndex index = FModel->IndexOf(again);
        setCurrentIndex(index);
        FPendingEditText = text;
        edit(index);
        FPendingEditText.clear();
    });
}

// ---- Dragging and dropping ----

void TDriveView::startDrag(Qt::DropActions) {
    // The supported actions passed in are ignored: copy or move is always offered, with copy as
    // the default. A node without a host path cannot be dragged.
    TTreeNode* node = FModel->NodeOf(currentIndex());
    if (!node || !(FModel->flags(currentIndex()) & Qt::ItemIsDragEnabled))
        return;
    const std::optional<QByteArray> host = FModel->HostPathOf(node);
    if (!host)
        return;
    // These stay set only while exec runs. A drop on this same tree happens inside exec, so
    // DropEffectAt and dropEvent can recognise their own drag.
    FDragged = {FModel->GetDirFullPath(node)};
    FDraggedIdentity = {node->Data.Identity};
    auto* drag = new QDrag(this);
    drag->setMimeData(new TFileDragData({*host}, FDraggedIdentity,
                                        QGuiApplication::mouseButtons() & Qt::RightButton, this));
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    FDragged.clear();
    FDraggedIdentity.clear();
}

// Collects facts about the target row and the dragged entries, and leaves the choice to
// TreeDropEffect. A drop over empty space leaves the target facts at their defaults.
Qt::DropAction TDriveView::DropEffectAt(QDropEvent* event, QStringList* from) const {
    TTreeDropFacts facts;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (const TTreeNode* target = FModel->NodeOf(index)) {
        facts.TargetPath = FModel->GetDirFullPath(target);
        facts.TargetIsRecycleBin = target->Data.IsRecycleBin;
        facts.TargetIsShellItem = target->Data.ShellItem;
    }
    for (const QByteArray& host : DroppedHostPaths(event->mimeData())) {
        const QString path = platform::toWindowsPath(host);
        // A single entry without a Windows path rejects the whole drop.
        if (path.isEmpty())
            return Qt::IgnoreAction; // a place no drive holds
        facts.Dragged.append(path);
    }
    facts.Offered = event->possibleActions();
    facts.Control = event->modifiers().testFlag(Qt::ControlModifier);
    facts.Shift = event->modifiers().testFlag(Qt::ShiftModifier);
    facts.DDOption = FDDOption;
    // This is true only when the dropped list equals the list this tree is dragging, for example
    // exactly ["C:\A"] against ["C:\A"].
    facts.FromThisTree = !FDragged.isEmpty() && facts.Dragged == FDragged;
    if (from)
        *from = facts.Dragged;
    return TreeDropEffect(facts);
}

void TDriveView::dragEnterEvent(QDragEnterEvent* event) {
    // The base class runs first, and then acceptance depends only on whether the data carries host
    // paths.
    QTreeView::dragEnterEvent(event);
    if (DroppedHostPaths(event->mimeData()).isEmpty())
        event->ignore();
    else
        event->acceptProposedAction();
}

void TDriveView::dragMoveEvent(QDragMoveEvent* event) {
    // The view scrolls and opens nodes by itself; whether and how to drop is the tree's.
    QTreeView::dragMoveEvent(event);
    if (FBringToFront && !window()->isActiveWindow()) {
        window()->raise();
        window()->activateWindow();
    }
    // Rechecked on every move, because the effect depends on the row under the cursor and on the
    // Ctrl and Shift keys.
    const Qt::DropAction effect = DropEffectAt(event);
    if (effect == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(effect);
    event->accept();
}

void TDriveView::dropEvent(QDropEvent* event) {
    // The base dropEvent is not called, so this method stops auto-scrolling, leaves the drag state
    // and repaints to remove the drop indicator itself.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    QStringList from;
    const Qt::DropAction effect = DropEffectAt(event, &from);
    const TTreeNode* target = FModel->NodeOf(indexAt(event->position().toPoint()));
    // A drop on empty space, or one the rules reject, is refused.
    if (effect == Qt::IgnoreAction || !target) {
        event->ignore();
        return;
    }
    Qt::DropAction chosen = effect;
    if (event->buttons().testFlag(Qt::RightButton) || DraggedWithRightButton(event->mimeData())) {
        // The tree copies and moves; into a recycle bin it only deletes.
        Qt::DropActions possible = event->possibleActions() & (Qt::CopyAction | Qt::MoveAction);
        if (target->Data.IsRecycleBin)
            possible &= Qt::MoveAction;
        // The menu proposes the computed effect. Cancelling it returns IgnoreAction and refuses
        // the drop.
        chosen = platform::chooseDropEffect(
            possible, effect, viewport()->mapToGlobal(event->position().toPoint()), this);
        if (chosen == Qt::IgnoreAction) {
            event->ignore();
            return;
        }
    }
    event->setDropAction(chosen);
    event->accept();
    // Carried out once the drag has ended in its source, never inside its loop.
    const QString targetPath = FModel->GetDirFullPath(target);
    // What a drag of this program remembered names exactly the entries it carried.
    const QList<platform::FileIdentity> identities =
        from == FDragged ? FDraggedIdentity : DraggedIdentities(event->mimeData());
    // Everything is captured by value, and the target is looked up again by path, because the tree
    // may change before the timer fires; a target that has gone drops nothing.
    QTimer::singleShot(0, this, [this, from, targetPath, chosen, identities] {
        if (TTreeNode* node = FModel->FindLoadedNode(targetPath))
            FFolderOperator->DropFiles(from, node, chosen == Qt::MoveAction, identities);
    });
}

// Calling the base edit directly skips the edit gate. FSyncing keeps the editor's own change of
// current row from selecting the node in the model.
bool TDriveView::StartEdit(TTreeNode* node) {
    if (!node || !FModel->CanEditLabel(node))
        return false;
    // Edited where it stands: the selection, and with it the list, stays where it is. The
    // view's current row follows the editor meanwhile and returns when it closes.
    const QModelIndex index = FModel->IndexOf(node);
    scrollTo(index);
    QScopedValueRollback guard(FSyncing, FSyncing + 1);
    FEditingUnselected =
        QTreeView::edit(index, AllEditTriggers, nullptr) && state() == EditingState;
    return FEditingUnselected;
}

void TDriveView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTreeView::closeEditor(editor, hint);
    // std::exchange reads and resets the flag in one step, so the restore happens once for each
    // StartEdit.
    if (!std::exchange(FEditingUnselected, false))
        return;
    if (TTreeNode* selected = FModel->Selected()) {
        QScopedValueRollback guard(FSyncing, FSyncing + 1);
        selectionModel()->setCurrentIndex(FModel->IndexOf(selected),
                                          QItemSelectionModel::ClearAndSelect);
    }
}

bool TDriveView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // Only the edit key and a click on the selected row count as the user's. Programmatic edits
    // with AllEditTriggers pass without the gate.
    const bool byUser = trigger == EditKeyPressed || trigger == SelectedClicked;
    if (byUser && FEditGate && !FEditGate())
        return false;
    return QTreeView::edit(index, trigger, event);
}

QString TDriveView::TakePendingEditText() {
    return std::exchange(FPendingEditText, QString());
}

void TDriveView::SetCompressedColor(const QColor& color) {
    FCompressedColor = color;
    viewport()->update();
}

std::optional<bool> TDriveView::IsRecycleBin(const QString& path) const {
    return FModel->IsRecycleBin(path);
}

void TDriveView::SetHasNoChildren(const QString& path) {
    FModel->SetHasNoChildren(path);
}

void TDriveView::ShowSelection() {
    if (TTreeNode* node = FModel->Selected())
        scrollTo(FModel->IndexOf(node));
}

// ---- Expansion: the model decides, the view follows ----

void TDriveView::ModelExpansionChanged(const QModelIndex& index, bool expanded) {
    // Skipping a state the view already has avoids echoing the change back through ViewExpanded or
    // ViewCollapsed.
    if (!index.isValid() || isExpanded(index) == expanded)
        return;
    QScopedValueRollback guard(FSyncing, FSyncing + 1);
    setExpanded(index, expanded);
}

// Also while the view is brought in line: scrolling to a new current node expands its
// parents in the view, and the model must hear of it.
void TDriveView::ViewExpanded(const QModelIndex& index) {
    // Returns for a node the model already marks expanded, which covers expansions the view
    // replays from the model.
    TTreeNode* node = FModel->NodeOf(index);
    if (!node || node->Data.Expanded)
        return;
    // The node may be gone after the model's answer (a drive reset): look it up again.
    const QPersistentModelIndex kept(index);
    // When the model refuses, the row is collapsed again so that the view does not show an
    // expansion the model lacks.
    if (!FModel->Expand(node) && kept.isValid()) {
        QScopedValueRollback guard(FSyncing, FSyncing + 1);
        collapse(kept);
    }
}

void TDriveView::ViewCollapsed(const QModelIndex& index) {
    // Each collapse in the view is passed to the model, including collapses made while FSyncing is
    // raised.
    if (TTreeNode* node = FModel->NodeOf(index))
        FModel->Collapse(node);
}

// ---- Selection: the view's current node and the model's selection ----

void TDriveView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    // Current-row changes made by the view itself while syncing are not taken as a new selection.
    if (FSyncing)
        return;
    if (TTreeNode* node = FModel->NodeOf(current); node && node != FModel->Selected())
        FModel->Select(node);
}

void TDriveView::ModelDirectoryChanged(const QString& path, bool driveReady) {
    if (TTreeNode* node = FModel->Selected()) {
        const QModelIndex index = FModel->IndexOf(node);
        // The view is realigned to the model's selection first, under FSyncing, so currentChanged
        // does not select the node again.
        if (index != currentIndex()) {
            QScopedValueRollback guard(FSyncing, FSyncing + 1);
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        }
    }
    // Emitted even when the current row did not move, because the model also reports a repeated
    // selection.
    emit DirectoryChanged(path, driveReady);
}

// ---- Keys ----

void TDriveView::CollapseSubtree(TTreeNode* node) {
    // Children are collapsed before their parent, and only the expanded ones are visited, so the
    // recursion follows just the open branches.
    for (const auto& child : node->Children)
        if (child->Data.Expanded)
            CollapseSubtree(child.get());
    FModel->Collapse(node);
}

void TDriveView::keyPressEvent(QKeyEvent* event) {
    TTreeNode* node = FModel->NodeOf(currentIndex());
    // Keys with Ctrl or Alt, and any key without a current node, keep the base class's behaviour.
    if (!node || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QTreeView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (node->Data.Expanded)
            FModel->Collapse(node);
        else
            FModel->Expand(node);
        break;
    case Qt::Key_Asterisk:
        // Expands the current node itself; its children keep their own expanded state.
        FModel->Expand(node);
        ShowSelection();
        break;
    case Qt::Key_Slash:
        CollapseSubtree(node);
        ShowSelection();
        break;
    default:
        // Returns without accept, because the base class decides whether the key was used.
        QTreeView::keyPressEvent(event);
        return;
    }
    event->accept();
}
