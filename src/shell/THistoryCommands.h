#pragma once

#include <QObject>
#include <QString>

class QAction;
class TActionRegistry;
class TCommandContext;
class TDirView;
struct TTreeNode;

// The history commands of the main window: back (GoPrev, Alt+Left) and forward (GoNext,
// Alt+Right) in the active window's history, an entry chosen from a history box or a
// button's drop-down, and a path typed into a history box. An entry opens by selecting its
// node in the tree, which the active list follows.
class THistoryCommands : public QObject {
    Q_OBJECT

public:
    // context and registry must outlive the commands.
    THistoryCommands(TCommandContext& context, TActionRegistry& registry,
                     QObject* parent = nullptr);

    // "Rückwärts": the next older entry; a beep at the oldest.
    void GoPrevExecute();
    // "Nächstes  Verzeichnis (Alt-Rechts)": the next newer entry; a beep at the newest.
    void GoNextExecute();
    // Opens the active history's entry at index. An entry whose folder is gone is removed
    // and the entry that takes its place tried, until one opens or none is left.
    void GoToEntry(int index);
    // A path typed into the active history box: a text of at most two characters is
    // ignored; a folder that exists or that the tree knows is expanded and selected;
    // otherwise "Ausgewählter Pfad nicht vorhanden:" and the path (error, help context 150,
    // OK and Help). The process's current directory is never changed: the program works
    // with full paths only, and a second thread or helper must not see it move.
    void ApplyTypedPath(const QString& text);

signals:
    // The history of list moved (index or entries): its box shows it again.
    void HistoryMoved(TDirView* list);

private:
    // Opens path in the active list through the tree; false when the tree has no node
    // for it (the folder is gone).
    bool OpenEntry(const QString& path);
    // Scrolls the tree so that node stands at least 30 pixels inside the top and bottom
    // edges, its parent at the top where that is possible.
    void ScrollWithMargin(TTreeNode* node);

    TCommandContext& FContext;
};
