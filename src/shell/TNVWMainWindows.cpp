// The main window's file windows: the row of history box and buttons above each list,
// the histories with their storage, and how a button or the box makes its window active.

#include "filelist/TDirView.h"
#include "filelist/ui/TOxListView.h"
#include "shell/TActionRegistry.h"
#include "shell/TFileWindowBar.h"
#include "shell/THistoryCommands.h"
#include "shell/TNVWMain.h"
#include "shell/settings/TOptions.h"

#include <QAction>
#include <QVBoxLayout>

QWidget* TNVWMain::CreateFileWindowPanel(TDirView* list, TOxListView* view, int number) {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelRight%1").arg(number));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new TFileWindowBar(number, panel);
    FBars[list == LV2 ? 1 : 0] = bar;
    layout->addWidget(bar);
    layout->addWidget(view, 1);
    return panel;
}

TFileWindowBar* TNVWMain::BarOf(TDirView* list) const {
    return FBars[list == LV2 ? 1 : 0];
}

TDirHistory& TNVWMain::HistoryOf(TDirView* list) {
    return BarOf(list)->History();
}

void TNVWMain::ConnectBar(TFileWindowBar* bar, TDirView* list) {
    connect(bar, &TFileWindowBar::Entered, this, [this, list] { SetActiveList(list); });
    connect(bar, &TFileWindowBar::PathTyped, this, [this, list](const QString& text) {
        SetActiveList(list);
        FHistoryCommands->ApplyTypedPath(text);
    });
    connect(bar, &TFileWindowBar::EntryChosen, this, [this, list](int index) {
        SetActiveList(list);
        FHistoryCommands->GoToEntry(index);
    });
    const auto focusThen = [this, list](const char* name) {
        return [this, list, name] {
            FocusWindow(list);
            TriggerAction(name);
        };
    };
    connect(bar, &TFileWindowBar::BackClicked, this, focusThen("GoPrev"));
    connect(bar, &TFileWindowBar::ForwardClicked, this, focusThen("GoNext"));
    connect(bar, &TFileWindowBar::UpClicked, this, focusThen("DirUp"));
    connect(bar, &TFileWindowBar::RootClicked, this, focusThen("DirRoot"));
    connect(bar, &TFileWindowBar::ActivateClicked, this, [this, list] { FocusWindow(list); });
}

void TNVWMain::FocusWindow(TDirView* list) {
    ViewOf(list)->setFocus(Qt::OtherFocusReason);
    // The focus arrives later when the window is not the active one: the list is made
    // active here, so the command that follows works on it.
    SetActiveList(list);
    UpdateActions();
}

void TNVWMain::TriggerAction(const char* name) {
    if (QAction* action = FActions->Action(QString::fromLatin1(name)))
        action->trigger();
}

void TNVWMain::RestoreHistories() {
    FBars[0]->History().Restore(Options().Lists[0].RecentDirs);
    FBars[1]->History().Restore(Options().Lists[1].RecentDirs);
    for (TFileWindowBar* bar : FBars)
        bar->ShowHistory();
}

void TNVWMain::CollectHistories(TOptions& o) const {
    o.Lists[0].RecentDirs = FBars[0]->History().Stored();
    if (SecondFileWinShown())
        o.Lists[1].RecentDirs = FBars[1]->History().Stored();
}
