#pragma once

#include <QObject>

class QAction;
class TActionRegistry;
class TCommandContext;

// The sort commands of the "Sortieren nach" menu: the active list's sort column (SortName,
// SortSize, SortType, SortDate, SortAttr for the columns 0 ... 4) and its direction
// (SortOrder). The check marks follow the active list. With "SyncDisplay" the other list
// takes over the active list's column and direction after each of them.
class TSortCommands : public QObject {
    Q_OBJECT

public:
    // context and registry must outlive the commands.
    TSortCommands(TCommandContext& context, TActionRegistry& registry, QObject* parent = nullptr);

    // Sorts the active list by column (0 ... 4), then synchronises.
    void SortByExecute(int column);
    // Flips the active list's direction, then synchronises; checked while ascending.
    void SortOrderExecute();
    // The check marks: the active list's column and direction.
    void SortUpdate();

private:
    // With "SyncDisplay", the other list sorts as the active one where it differs.
    void SyncSort();

    TCommandContext& FContext;
    QAction* FColumns[5] = {};
    QAction* FOrder = nullptr;
};
