#pragma once

#include <QObject>
#include <QPoint>

#include <memory>

class QMenu;
class TActionRegistry;
class TCommandContext;
class TDirView;
class TShellCommands;
struct TTreeNode;

// The context menus of the file lists and the tree: the verbs of the items (Öffnen, Öffnen
// mit ..., Ausschneiden, Kopieren, Verknüpfung erstellen, Löschen, Umbenennen, Eigenschaften)
// and, after a separator, the program's own entries (the list's custom menu: Zusammensetzen,
// Aufteilen, the archive extraction, Anzeigen; the tree's: Aktualisieren). A verb or entry
// whose command the window does not have is left out; the window's commands are triggered by
// name, so the menus do what the menu bar does.
class TShellContextMenu : public QObject {
    Q_OBJECT

public:
    // All must outlive the menus.
    TShellContextMenu(TCommandContext& context, TActionRegistry& registry, TShellCommands& commands,
                      QObject* parent = nullptr);

    // The menu for list: onSelection for its selected items, else for its folder. Nothing
    // when the list shows no folder of the disk and nothing is selected.
    std::unique_ptr<QMenu> ListMenu(TDirView* list, bool onSelection);
    // The menu for node of the tree (the selected node when null); nothing without a node.
    std::unique_ptr<QMenu> TreeMenu(TTreeNode* node);

    // Builds and shows the menu at globalPos.
    void ShowListMenu(TDirView* list, const QPoint& globalPos, bool onSelection);
    void ShowTreeMenu(TTreeNode* node, const QPoint& globalPos);

private:
    // Adds the window's command of that name, when it exists, with caption.
    void AddCommand(QMenu* menu, const char* name, const QString& caption);
    void AddCustomListEntries(QMenu* menu, TDirView* list);

    TCommandContext& FContext;
    TActionRegistry& FRegistry;
    TShellCommands& FCommands;
};
