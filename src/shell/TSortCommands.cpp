/*
 * Makes the five checkable column actions and the checkable direction action, registers them, and
 * keeps their check marks in step with the active list. Each execute first changes the active
 * list, then, with SyncDisplay set, copies column and direction to the other list, then sets the
 * check marks again. The column number passed to the list is the array position, so names and
 * captions have to stay in the list's column order.
 */
#include "shell/TSortCommands.h"

#include "filelist/TDirView.h"
#include "shell/TActionRegistry.h"
#include "shell/TCommandContext.h"
#include "shell/settings/TOptions.h"

#include <QAction>

TSortCommands::TSortCommands(TCommandContext& context, TActionRegistry& registry, QObject* parent)
    : QObject(parent), FContext(context) {
    const char* const names[5] = {"SortName", "SortSize", "SortType", "SortDate", "SortAttr"};
    const QString captions[5] = {QStringLiteral("&Name"), QStringLiteral("&Größe"),
                                 QStringLiteral("Datei&typ"), QStringLiteral("&Datum/Uhrzeit"),
                                 QStringLiteral("A&ttributen")};
    for (int column = 0; column < 5; ++column) {
        auto* action = new QAction(captions[column], this);
        action->setObjectName(QString::fromLatin1(names[column]));
        action->setCheckable(true);
        // The column is captured by value; the action at position 2, for instance, always sorts by
        // column 2.
        connect(action, &QAction::triggered, this, [this, column] { SortByExecute(column); });
        // One update sets every check mark; it runs with the first command.
        registry.Add(action, column == 0 ? std::function<void()>([this] { SortUpdate(); })
                                         : std::function<void()>());
        FColumns[column] = action;
    }
    // Checked means ascending, as SortUpdate sets it from SortAscending.
    FOrder = new QAction(QStringLiteral("&Aufsteigend"), this);
    FOrder->setObjectName(QStringLiteral("SortOrder"));
    FOrder->setCheckable(true);
    connect(FOrder, &QAction::triggered, this, &TSortCommands::SortOrderExecute);
    registry.Add(FOrder);
}

void TSortCommands::SortByExecute(int column) {
    FContext.ActiveList()->SetSortColumn(column);
    SyncSort();
    SortUpdate();
}

void TSortCommands::SortOrderExecute() {
    TDirView* list = FContext.ActiveList();
    // Ascending becomes descending and the other way round; the click's own check toggle is
    // overwritten by SortUpdate afterwards.
    list->SetSortAscending(!list->SortAscending());
    SyncSort();
    SortUpdate();
}

void TSortCommands::SyncSort() {
    // The option is read at each call, so switching it takes effect with the next sort.
    if (!Options().SyncDisplay)
        return;
    const TDirView* active = FContext.ActiveList();
    TDirView* other = FContext.OtherList();
    // SetSort sorts only where column or direction differ.
    other->SetSort(active->SortColumn(), active->SortAscending());
}

void TSortCommands::SortUpdate() {
    const TDirView* list = FContext.ActiveList();
    // Exactly the matching column is checked; a sort column outside 0 to 4 leaves all five
    // unchecked.
    for (int column = 0; column < 5; ++column)
        FColumns[column]->setChecked(list->SortColumn() == column);
    FOrder->setChecked(list->SortAscending());
}
