/*
 * Registers the back and forward actions and opens history entries through the tree, which the
 * active list follows. GoPrevExecute and GoNextExecute step the active list's TDirHistory one
 * index older or newer and hand the index to GoToEntry. GoToEntry lets the history call OpenEntry
 * for each entry it tries, so entries whose folder is gone drop out. Every move, and every typed
 * path in ApplyTypedPath, ends with HistoryMoved so the list's history box shows the history
 * again.
 */
#include "shell/THistoryCommands.h"

#include "filelist/TDirView.h"
#include "platform/ENorvaneError.h"
#include "platform/WinPath.h"
#include "platform/ui/MessageBox.h"
#include "shell/TActionRegistry.h"
#include "shell/TCommandContext.h"
#include "shell/TDirHistory.h"
#include "tree/TDriveTreeModel.h"
#include "tree/TTreeNode.h"
#include "tree/ui/TDriveView.h"

#include <QAction>
#include <QScrollBar>

namespace {

// Pixels a history target keeps from the tree's top and bottom edges in ScrollWithMargin.
constexpr int kScrollMargin = 30;
// Help topic of the "path not found" message for typed paths.
constexpr int kHelpPathNotFound = 150;

// A typed path names a folder with or without its closing backslash; a drive root keeps it.
QString withoutClosingBackslash(QString path) {
    // Example: "C:\Daten\\" becomes "C:\Daten" and "C:\" stays as it is (size 3); a path ending in
    // two backslashes, such as the network root "\\", is left alone.
    while (path.size() > 3 && path.endsWith(u'\\') && !path.endsWith(QLatin1String("\\\\")))
        path.chop(1);
    return path;
}

} // namespace

THistoryCommands::THistoryCommands(TCommandContext& context, TActionRegistry& registry,
                                   QObject* parent)
    : QObject(parent), FContext(context) {
    // The lambda captures registry by reference; it is called only inside this constructor, while
    // that reference is valid.
    const auto add = [&](const QString& name, const QString& caption, const QKeySequence& key,
                         void (THistoryCommands::*execute)()) {
        auto* action = new QAction(caption, this);
        action->setObjectName(name);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, execute);
        registry.Add(action);
    };
    add(QStringLiteral("GoPrev"), QStringLiteral("Rückwärts"), QKeySequence(Qt::ALT | Qt::Key_Left),
        &THistoryCommands::GoPrevExecute);
    add(QStringLiteral("GoNext"), QStringLiteral("Nächstes  Verzeichnis (Alt-Rechts)"),
        QKeySequence(Qt::ALT | Qt::Key_Right), &THistoryCommands::GoNextExecute);
}

// Older entries have higher indices, so going back adds one.
void THistoryCommands::GoPrevExecute() {
    const TDirHistory& history = FContext.HistoryOf(FContext.ActiveList());
    if (!history.CanGoBack()) {
        platform::messageBeep(-1);
        return;
    }
    GoToEntry(history.Index() + 1);
}

// Newer entries have lower indices, so going forward subtracts one.
void THistoryCommands::GoNextExecute() {
    const TDirHistory& history = FContext.HistoryOf(FContext.ActiveList());
    if (!history.CanGoForward()) {
        platform::messageBeep(-1);
        return;
    }
    GoToEntry(history.Index() - 1);
}

void THistoryCommands::GoToEntry(int index) {
    TDirView* list = FContext.ActiveList();
    // The history calls OpenEntry with each entry it tries; a false answer removes that entry and
    // the next one is tried.
    FContext.HistoryOf(list).Go(index, [this](const QString& path) { return OpenEntry(path); });
    // Emitted whether or not an entry opened, since entries may have been removed.
    emit HistoryMoved(list);
}

bool THistoryCommands::OpenEntry(const QString& path) {
    TDirView* list = FContext.ActiveList();
    // The list already shows the entry: it counts as opened and nothing moves.
    if (path == list->Path())
        return true;
    // A node read before may outlive its folder: the disk decides, not the tree.
    const bool networkRoot = path == QLatin1String("\\\\");
    // The network root "\\" is not a folder on disk, so it skips the directory check; any other
    // path must exist as a directory, or the entry is dropped.
    if (!networkRoot && !platform::windowsPathIsDirectory(path))
        return false;
    TDriveView* tree = FContext.Tree();
    TTreeNode* node = nullptr;
    try {
        node = tree->Model()->FindNodeToPath(path);
    } catch (const ENorvaneError&) {
        return false;
    }
    if (!node)
        return false;
    // Selecting the node makes the tree set the active list's path; the scroll uses the model's
    // selection afterwards.
    tree->SelectNode(node);
    if (TTreeNode* selected = tree->Model()->Selected())
        ScrollWithMargin(selected);
    return true;
}

void THistoryCommands::ScrollWithMargin(TTreeNode* node) {
    TDriveView* tree = FContext.Tree();
    TDriveTreeModel* model = tree->Model();
    const QModelIndex index = model->IndexOf(node);
    // The parent goes to the top first, so as much of the branch as fits stays in view above the
    // node.
    if (index.parent().isValid())
        tree->scrollTo(index.parent(), QAbstractItemView::PositionAtTop);
    const int height = tree->viewport()->height();
    const QRect rect = tree->visualRect(index);
    QScrollBar* bar = tree->verticalScrollBar();
    // Scrolling is by rows or pixels as the view is set; the distance in pixels is turned
    // into the bar's unit by the row height.
    const int step =
        tree->verticalScrollMode() == QAbstractItemView::ScrollPerItem ? qMax(1, rect.height()) : 1;
    // Example: viewport 400 px high, row bottom at 390, margin 30: 390 - 400 + 30 = 20 pixels too
    // low. Per pixel the bar moves 20; per item with 20 px rows it moves (20 + 19) / 20 = 1 row.
    // The rounding is always up, so the margin is met.
    if (rect.bottom() > height - kScrollMargin)
        bar->setValue(bar->value() + (rect.bottom() - height + kScrollMargin + step - 1) / step);
    else if (rect.top() < kScrollMargin)
        bar->setValue(bar->value() - (kScrollMargin - rect.top() + step - 1) / step);
}

void THistoryCommands::ApplyTypedPath(const QString& text) {
    // Two characters or fewer, such as "C:", are ignored without a message.
    if (text.size() <= 2)
        return;
    const QString path = withoutClosingBackslash(text);
    TDriveView* tree = FContext.Tree();
    TDriveTreeModel* model = tree->Model();
    TTreeNode* node = nullptr;
    try {
        node = model->FindNodeToPath(path);
    } catch (const ENorvaneError&) {
        node = nullptr;
    }
    if (!node) {
        // The message shows the text as typed, not the trimmed path.
        FContext.ShowMessageDlg(QStringLiteral("Ausgewählter Pfad nicht vorhanden:\n") + text,
                                platform::MessageError, kHelpPathNotFound,
                                platform::ButtonOK | platform::ButtonHelp);
        // The box drops the typed text and shows the history again.
        emit HistoryMoved(FContext.ActiveList());
        return;
    }
    model->Expand(node);
    // Expanding may read the disk: the node is taken again by its path.
    tree->SetDirectory(model->GetDirFullPath(node));
    emit HistoryMoved(FContext.ActiveList());
}
