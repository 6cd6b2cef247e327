#pragma once

#include <QObject>

#include <functional>

class TOxListView;

// Keeps the columns of two lists alike while the owner wants it (the main window's
// "SyncDisplay"): a header click in one copies its sort column and direction to the other
// and gives the clicked list the focus; a column resize in the report style copies the five
// widths; a column move gives the list the focus and then, from the event loop, copies the
// column order (UM_SYNC_COLUMNS). Copies go through the lists' setters, which fire nothing,
// so a copy never comes back.
class TListColumnSync : public QObject {
    Q_OBJECT

public:
    // Both lists must outlive the object. enabled is asked at every change.
    TListColumnSync(TOxListView* first, TOxListView* second, std::function<bool()> enabled,
                    QObject* parent = nullptr);

    // Copies the column order of from to to (the handler of UM_SYNC_COLUMNS).
    static void SyncColumnOrder(TOxListView* from, TOxListView* to);

private:
    void Connect(TOxListView* from, TOxListView* to);
    void ColumnClicked(TOxListView* from, TOxListView* to);
    void ColumnResized(TOxListView* from, TOxListView* to);
    void ColumnMoved(TOxListView* from, TOxListView* to);

    std::function<bool()> FEnabled;
};
