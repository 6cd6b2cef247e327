/*
 * Builds the context menus of the file lists and the tree as QMenu objects that the caller owns
 * through unique_ptr. Most list entries stand for actions in the registry: AddCommand copies a
 * registered action's enabled state when the menu is built and forwards the new item's trigger to
 * that action, so the entry runs the same command as the menu bar. Rename, the folder's properties
 * and every tree entry are instead wired by lambdas straight to the view, the model or
 * TShellCommands, and these lambdas capture a path rather than a node. ShowListMenu and
 * ShowTreeMenu build a menu, run it with exec and destroy it when exec returns.
 */
#include "shell/TShellContextMenu.h"

#include "filelist/TDirView.h"
#include "filelist/ui/TOxListView.h"
#include "platform/ui/MessageBox.h"
#include "shell/TActionRegistry.h"
#include "shell/TCommandContext.h"
#include "shell/TShellCommands.h"
#include "tree/TDriveTreeModel.h"
#include "tree/ui/TDriveView.h"

#include <QAction>
#include <QMenu>

TShellContextMenu::TShellContextMenu(TCommandContext& context, TActionRegistry& registry,
                                     TShellCommands& commands, QObject* parent)
    : QObject(parent), FContext(context), FRegistry(registry), FCommands(commands) {}

void TShellContextMenu::AddCommand(QMenu* menu, const char* name, const QString& caption) {
    // Commands are looked up by object name; when the registry has no action of that name, no item
    // is added.
    QAction* command = FRegistry.Action(QString::fromLatin1(name));
    if (!command)
        return;
    QAction* item = menu->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    // The enabled state is copied only once, so the item does not follow later changes while the
    // menu is open; this is why ListMenu runs the updates before it adds anything.
    item->setEnabled(command->isEnabled());
    connect(item, &QAction::triggered, command, &QAction::trigger);
}

std::unique_ptr<QMenu> TShellContextMenu::ListMenu(TDirView* list, bool onSelection) {
    // Runs every registered update, so the enabled states that AddCommand and AddCustomListEntries
    // read match the current focus and selection.
    FRegistry.RunUpdates();
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("ListContextMenu"));
    // A list counts as a disk folder only when it is not a virtual folder and its path is valid.
    const bool diskFolder = !list->IsVirtualFolderList() && list->PathValid();
    // This is the folder menu, used for a click beside the selection or when nothing is selected;
    // without a disk folder it returns null (the QMenu made above is freed), and ShowListMenu then
    // shows nothing.
    if (!onSelection || list->SelCount() == 0) {
        if (!diskFolder)
            return nullptr;
        AddCommand(menu.get(), "ClipBoardPaste", QStringLiteral("&Einfügen"));
        AddCommand(menu.get(), "CreateShortCutClipBoard", QStringLiteral("Verkn&üpfung einfügen"));
        QMenu* newMenu = menu->addMenu(QStringLiteral("&Neu"));
        newMenu->setObjectName(QStringLiteral("LVPopupNeu"));
        AddCommand(newMenu, "NewFile", QStringLiteral("&Datei"));
        AddCommand(newMenu, "NewDir", QStringLiteral("&Verzeichnis"));
        AddCommand(newMenu, "NewLink", QStringLiteral("Ver&knüpfung"));
        newMenu->addSeparator();
        // The new-file types follow after the separator, one entry per type.
        FCommands.FillNewMenu(newMenu);
        menu->addSeparator();
        // The folder is copied when the menu is built, so Eigenschaften shows the folder the menu
        // was opened for even if the list moves before the click.
        const QString folder = list->Path();
        QAction* properties = menu->addAction(QStringLiteral("E&igenschaften"));
        properties->setObjectName(QStringLiteral("Eigenschaften"));
        connect(properties, &QAction::triggered, this,
                [this, folder] { FCommands.ShowProperties({folder}); });
        return menu;
    }
    AddCommand(menu.get(), "OpenFile", QStringLiteral("&Öffnen"));
    AddCommand(menu.get(), "FileOpenWith", QStringLiteral("Öffnen &mit ..."));
    menu->addSeparator();
    AddCommand(menu.get(), "ClipBoardCut", QStringLiteral("&Ausschneiden"));
    AddCommand(menu.get(), "ClipBoardCopy", QStringLiteral("&Kopieren"));
    menu->addSeparator();
    AddCommand(menu.get(), "CreateShortCut", QStringLiteral("Verknüpfung &erstellen"));
    AddCommand(menu.get(), "DeleteObject", QStringLiteral("&Löschen"));
    // Rename only for one item the list would let the user edit.
    TOxListView* view = FContext.ViewOf(list);
    // The check looks at the focused row, and the item appears only when exactly one item is
    // selected.
    if (list->SelCount() == 1 && view->CanRename(list->FocusedIndex())) {
        QAction* rename = menu->addAction(QStringLiteral("&Umbenennen"));
        rename->setObjectName(QStringLiteral("EditObject"));
        connect(rename, &QAction::triggered, view, &TOxListView::StartRename);
    }
    menu->addSeparator();
    AddCommand(menu.get(), "Eigenschaften", QStringLiteral("E&igenschaften"));
    // FocusedIndex is negative when no item has the focus; AddCustomListEntries reads the item at
    // that index, so it runs only for a focused item in a disk folder.
    if (list->FocusedIndex() >= 0 && diskFolder)
        AddCustomListEntries(menu.get(), list);
    return menu;
}

void TShellContextMenu::AddCustomListEntries(QMenu* menu, TDirView* list) {
    const TFileRec& focused = list->Item(list->FocusedIndex());
    // True only when the command exists and is enabled as the updates in ListMenu left it.
    const auto enabled = [this](const char* name) {
        const QAction* command = FRegistry.Action(QString::fromLatin1(name));
        return command && command->isEnabled();
    };
    // The separator is added first and removed again at the end when nothing follows it.
    menu->addSeparator();
    // Combining or splitting is offered only for a file outside a recycle-bin view, and at most
    // one of them: with both enabled, CombineFile wins.
    const bool fileItem = !focused.IsDirectory && !list->IsRecycleBinView();
    if (fileItem && enabled("CombineFile"))
        AddCommand(menu, "CombineFile", QStringLiteral("&Zusammensetzen"));
    else if (fileItem && enabled("SplitFile"))
        AddCommand(menu, "SplitFile", QStringLiteral("Auf&teilen"));
    if (enabled("ArchiveExtractFiles"))
        AddCommand(menu, "ArchiveExtractFiles", QStringLiteral("&Dateien extrahieren ..."));
    // ViewFile is added whenever the registry has it, enabled or not, because AddCommand copies
    // its state without filtering on it.
    AddCommand(menu, "ViewFile", QStringLiteral("A&nzeigen"));
    // Nothing of the program's own was there after all: no trailing separator.
    if (menu->actions().constLast()->isSeparator())
        menu->removeAction(menu->actions().constLast());
}

std::unique_ptr<QMenu> TShellContextMenu::TreeMenu(TTreeNode* node) {
    TDriveView* tree = FContext.Tree();
    TDriveTreeModel* model = tree->Model();
    // With no node given, the tree's current index is used; NodeOf may still give null, and then
    // the path stays empty.
    if (!node)
        node = model->NodeOf(tree->currentIndex());
    // An empty path leaves only the Aktualisieren entry in the menu, and that entry then beeps.
    const QString path = node ? model->GetDirFullPath(node) : QString();
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("TreeContextMenu"));
    if (!path.isEmpty()) {
        QAction* open = menu->addAction(QStringLiteral("&Öffnen"));
        open->setObjectName(QStringLiteral("OpenFile"));
        // Öffnen makes the tree go to the captured path.
        connect(open, &QAction::triggered, this, [tree, path] { tree->SetDirectory(path); });
        QAction* rename = menu->addAction(QStringLiteral("&Umbenennen"));
        rename->setObjectName(QStringLiteral("EditObject"));
        // Whether renaming is possible is decided from the node as it was when the menu was built.
        rename->setEnabled(model->CanEditLabel(node));
        // The node is looked up again: the tree may have been read anew meanwhile.
        connect(rename, &QAction::triggered, this, [tree, model, path] {
            if (TTreeNode* now = model->FindLoadedNode(path))
                tree->StartEdit(now);
        });
        menu->addSeparator();
        QAction* properties = menu->addAction(QStringLiteral("E&igenschaften"));
        properties->setObjectName(QStringLiteral("Eigenschaften"));
        connect(properties, &QAction::triggered, this,
                [this, path] { FCommands.ShowProperties({path}); });
        menu->addSeparator();
    }
    // The program's own entry: read the node's folder again.
    QAction* refresh = menu->addAction(QStringLiteral("&Aktualisieren"));
    refresh->setObjectName(QStringLiteral("Aktualisieren"));
    // An empty path, or a path whose node is no longer loaded, gives the error beep; otherwise
    // ValidateDirectory is run on the node found now.
    connect(refresh, &QAction::triggered, this, [model, path] {
        if (TTreeNode* now = path.isEmpty() ? nullptr : model->FindLoadedNode(path))
            model->ValidateDirectory(now);
        else
            platform::messageBeep(platform::MessageError);
    });
    return menu;
}

// exec blocks until the menu closes, so the lambdas that capture this, the tree or the model run
// while the menu still exists; the menu is destroyed right after.
void TShellContextMenu::ShowListMenu(TDirView* list, const QPoint& globalPos, bool onSelection) {
    if (std::unique_ptr<QMenu> menu = ListMenu(list, onSelection))
        menu->exec(globalPos);
}

void TShellContextMenu::ShowTreeMenu(TTreeNode* node, const QPoint& globalPos) {
    if (std::unique_ptr<QMenu> menu = TreeMenu(node))
        menu->exec(globalPos);
}
