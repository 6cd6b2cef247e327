// The main window's file windows: the row of history box and buttons above each list, the
// histories with their storage, the active window and how it shows, the second window with
// its arrangements and divider, and the caption's filter and the status bar's panels.

#include "filelist/TDirView.h"
#include "filelist/ui/TOxIconView.h"
#include "filelist/ui/TOxListView.h"
#include "platform/WinPath.h"
#include "shell/DividerRules.h"
#include "shell/StatusTexts.h"
#include "shell/StoredColor.h"
#include "shell/TActionRegistry.h"
#include "shell/TFileWindowBar.h"
#include "shell/THistoryCommands.h"
#include "shell/TNVWMain.h"
#include "shell/settings/TOptions.h"
#include "tree/ui/TDriveView.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSizeGrip>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

QWidget* TNVWMain::CreateFileWindowPanel(TDirView* list, TOxListView* view, int number) {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelRight%1").arg(number));
    panel->setAccessibleName(QStringLiteral("Bereich Dateifenster %1").arg(number));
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
            FocusList(list);
            TriggerAction(name);
        };
    };
    connect(bar, &TFileWindowBar::BackClicked, this, focusThen("GoPrev"));
    connect(bar, &TFileWindowBar::ForwardClicked, this, focusThen("GoNext"));
    connect(bar, &TFileWindowBar::UpClicked, this, focusThen("DirUp"));
    connect(bar, &TFileWindowBar::RootClicked, this, focusThen("DirRoot"));
    connect(bar, &TFileWindowBar::ActivateClicked, this, [this, list] { FocusList(list); });
}

void TNVWMain::FocusList(TDirView* list) {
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

QString TNVWMain::HistoryPath(const QString& path) const {
    // Shown as the file system stores it, unless the names are shown as stored anyway.
    if (path.isEmpty() || Options().FileNameDisplay == 0)
        return path;
    const auto host = platform::toHostPath(path);
    const QString stored = host ? platform::toWindowsPath(*host) : QString();
    return stored.isEmpty() ? path : stored;
}

void TNVWMain::RestoreHistories() {
    FBars[0]->History().Restore(Options().Lists[0].RecentDirs);
    FBars[1]->History().Restore(Options().Lists[1].RecentDirs);
    for (TFileWindowBar* bar : FBars)
        bar->ShowHistory();
}

void TNVWMain::CollectWindowLayout(TOptions& o) const {
    if (TreeView1->isVisible())
        o.Splitter = FMainSplitter->sizes().value(0, o.Splitter);
    o.Lists[0].RecentDirs = FBars[0]->History().Stored();
    if (SecondFileWinShown())
        o.Lists[1].RecentDirs = FBars[1]->History().Stored();
}

// ---- The active window ----

std::array<QAbstractItemView*, 3> TNVWMain::ItemViews() const {
    return {LV1View, LV2View, TreeView1};
}

void TNVWMain::ShowActiveWindow() {
    const TOptions& o = Options();
    const bool two = SecondFileWinShown();
    // The focus widget, not hasFocus: the window need not be the desktop's active one.
    const bool treeFocused = QApplication::focusWidget() == TreeView1;
    for (TDirView* list : {LV1, LV2}) {
        TFileWindowBar* bar = BarOf(list);
        const bool active = list == FActiveList;
        bar->SetActive(active);
        bar->SetActivateButtonVisible(two && !o.AutoActivate);
        const bool coloured = o.UseColor && (!active || (treeFocused && !two));
        bar->SetBoxColor(coloured ? ColorFromStored(o.Color) : QColor());
    }
}

void TNVWMain::AutoActivateOver(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Enter && event->type() != QEvent::MouseMove)
        return;
    if (!Options().AutoActivate || !isActiveWindow() || QApplication::activePopupWidget())
        return;
    // A name being edited (an editor inside a list or the tree) keeps the focus wherever
    // the mouse goes.
    QWidget* focused = QApplication::focusWidget();
    QAbstractItemView* control = nullptr;
    for (QAbstractItemView* view : ItemViews()) {
        // A list in an icon style shows its items in a view of its own, which is no editor.
        auto* list = qobject_cast<TOxListView*>(view);
        QAbstractItemView* shown = list ? list->ItemView() : view;
        if (focused && focused != view && focused != shown && view->isAncestorOf(focused))
            return;
        if (watched == view->viewport() || watched == shown->viewport())
            control = view;
    }
    if (control && control->isVisible() && !control->hasFocus())
        control->setFocus(Qt::MouseFocusReason);
}

// ---- The second file window and the divider ----

void TNVWMain::ShowSecondFileWin(bool show) {
    if (show == SecondFileWinShown() && FPanelRight2->isVisible() == show)
        return;
    QWidget* hadFocus = FocusedControl();
    Options().SecondFileWin = show;
    if (show) {
        ApplyArrangement(Options());
        LV2->SetMask(LV1->Mask());
        LV2->ResumeUpdates();
        const QString path = LV2->Path();
        const QString remembered = Options().Lists[1].StartDir;
        if (!path.isEmpty() && platform::windowsPathIsDirectory(path))
            LV2->Reload();
        else if (!remembered.isEmpty() && platform::windowsPathIsDirectory(remembered))
            LV2->SetPath(remembered);
        else
            LV2->SetPath(LV1->Path());
    } else {
        if (hadFocus && FPanelRight2->isAncestorOf(hadFocus)) {
            LV1View->setFocus(Qt::OtherFocusReason);
            hadFocus = LV1View;
        }
        SetActiveList(LV1);
        const QString remembered = LV2->Path();
        // Stops LV2's load, update and watching and empties it.
        LV2->SetPathNoLoad(QString());
        Options().Lists[1].StartDir = remembered;
        FPanelRight2->setVisible(false);
    }
    PlaceQuickView();
    if (hadFocus)
        hadFocus->setFocus(Qt::OtherFocusReason);
    ShowActiveWindow();
    UpdateActions();
}

void TNVWMain::ApplyArrangement(const TOptions& o) {
    // The tree's width ("Splitter"), kept inside the minimum widths of both sides.
    // Before the window is shown the splitter has no size of its own yet: the window's.
    const int total = FMainSplitter->isVisible() ? FMainSplitter->width() : width();
    const int tree =
        qBound(kMinDividerPane, o.Splitter, qMax(kMinDividerPane, total - 2 * kMinDividerPane));
    FMainSplitter->setSizes({tree, qMax(kMinDividerPane, total - tree)});
    FPanelRight2->setVisible(o.SecondFileWin);
    FRightPanel->setOrientation(o.DividerStyle == 0 ? Qt::Horizontal : Qt::Vertical);
    PlaceDivider();
}

void TNVWMain::ArrangePanels() {
    // The tree keeps 50 pixels and leaves the file windows 50 of the window.
    TreeView1->setMinimumWidth(kMinDividerPane);
    FRightPanel->setMinimumWidth(kMinDividerPane);
    FMainSplitter->setChildrenCollapsible(false);
    FRightPanel->setChildrenCollapsible(false);
    FRightPanel->installEventFilter(this);
    connect(FRightPanel, &QSplitter::splitterMoved, this, &TNVWMain::DividerMoved);
    connect(FMainSplitter, &QSplitter::splitterMoved, this,
            [this] { Options().Splitter = FMainSplitter->sizes().value(0); });
    for (QAbstractItemView* view : ItemViews())
        view->viewport()->installEventFilter(this);
    for (TOxListView* view : {LV1View, LV2View})
        view->IconView()->viewport()->installEventFilter(this);
    statusBar()->installEventFilter(this);
    NameForScreenReaders();
    for (TDirView* list : {LV1, LV2}) {
        connect(list, &TDirView::ItemsAppended, this, [this, list] { CountLoadedFiles(list); });
        connect(list, &TDirView::OnStartLoading, this, [this] { FShownFileCount = 0; });
    }
}

void TNVWMain::NameForScreenReaders() {
    FMainSplitter->setAccessibleName(QStringLiteral("Verzeichnisbaum und Dateifenster"));
    FRightPanel->setAccessibleName(QStringLiteral("Dateifenster"));
    // Handle 0 stands before the first pane and is never shown; it is named all the same.
    for (int i = 0; i < FMainSplitter->count(); ++i)
        FMainSplitter->handle(i)->setAccessibleName(QStringLiteral("Teiler Verzeichnisbaum"));
    for (int i = 0; i < FRightPanel->count(); ++i)
        FRightPanel->handle(i)->setAccessibleName(QStringLiteral("Teiler Dateifenster"));
    statusBar()->setAccessibleName(QStringLiteral("Statusleiste"));
    // The status bar's menu: abbreviated sizes.
    statusBar()->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QSizeGrip* grip : statusBar()->findChildren<QSizeGrip*>())
        grip->setAccessibleName(QStringLiteral("Fenstergröße ändern"));
}

void TNVWMain::PlaceDivider() {
    if (!SecondFileWinShown())
        return;
    const bool stacked = FRightPanel->orientation() == Qt::Vertical;
    const int extent = stacked ? FRightPanel->height() : FRightPanel->width();
    if (extent <= 0)
        return;
    int& stored = stacked ? Options().Splitter2Y : Options().Splitter2X;
    stored = ValidDividerPosition(stored, extent);
    ++FPlacingDivider;
    FRightPanel->setSizes({stored, qMax(0, extent - stored - FRightPanel->handleWidth())});
    --FPlacingDivider;
}

void TNVWMain::RightPanelResized() {
    const QSize now = FRightPanel->size();
    if (FLastRightSize.isValid() && FLastRightSize != now) {
        TOptions& o = Options();
        o.Splitter2X =
            ScaledDividerPosition(o.Splitter2X, FLastRightSize.width(), now.width(), false);
        o.Splitter2Y =
            ScaledDividerPosition(o.Splitter2Y, FLastRightSize.height(), now.height(), true);
    }
    FLastRightSize = now;
    PlaceDivider();
}

void TNVWMain::DividerMoved() {
    if (FPlacingDivider || !SecondFileWinShown())
        return;
    const int position = FRightPanel->sizes().value(0);
    if (FRightPanel->orientation() == Qt::Vertical)
        Options().Splitter2Y = position;
    else
        Options().Splitter2X = position;
}

// ---- Caption and status bar ----

QString TNVWMain::FilterCaption(const QString& mask) {
    for (const auto& [name, filterMask] : std::as_const(Options().StdFilters))
        if (filterMask == mask && !name.isEmpty())
            return name;
    return mask;
}

void TNVWMain::SizeStatusPanels() {
    const int width = statusBar()->width();
    QLabel* drive = FStatusPanels[0];
    const int first = qMax(drive->fontMetrics().horizontalAdvance(drive->text()) + 15, width / 5);
    drive->setFixedWidth(first);
    FStatusPanels[1]->setFixedWidth(qMax(0, (width - first) / 2));
}

void TNVWMain::CountLoadedFiles(TDirView* list) {
    if (list != FActiveList || !list->Loading())
        return;
    // Batches arrive in time slices, not file by file: the panel shows each full hundred
    // once it is passed, as a count after every hundredth file would.
    const int count = list->Count() - (list->Count() > 0 && list->Item(0).IsParentEntry);
    const int hundreds = count / 100 * 100;
    if (hundreds > FShownFileCount) {
        FShownFileCount = hundreds;
        FStatusPanels[1]->setText(QStringLiteral("%1 Dateien").arg(hundreds));
    }
}
