/*
 * Five checkable view-style actions, indexed by their style value and joined in an exclusive
 * QActionGroup. Each Execute passes its style to SetViewStyle. SetViewStyle applies the style to
 * the active view, and also to the other view when SyncDisplay is on. ViewStyleUpdate then sets
 * the check marks from the active view's actual style.
 */
#include "shell/TViewStyleCommands.h"

#include "filelist/TDirView.h"
#include "filelist/ui/TOxListView.h"
#include "shell/TActionRegistry.h"
#include "shell/TCommandContext.h"
#include "shell/settings/TOptions.h"

#include <QAction>
#include <QActionGroup>

TViewStyleCommands::TViewStyleCommands(TCommandContext& context, TActionRegistry& registry,
                                       QObject* parent)
    : QObject(parent), FContext(context), FRegistry(registry) {
    AddAction(QStringLiteral("IconThumb"), QStringLiteral("M&iniaturansicht"), vsxThumb,
              &TViewStyleCommands::IconThumbExecute);
    AddAction(QStringLiteral("LargeIcons"), QStringLiteral("&Große Symbole"), vsxIcon,
              &TViewStyleCommands::LargeIconsExecute);
    AddAction(QStringLiteral("SmallIcons"), QStringLiteral("&Kleine Symbole"), vsxSmallIcon,
              &TViewStyleCommands::SmallIconsExecute);
    AddAction(QStringLiteral("IconListe"), QStringLiteral("&Liste"), vsxList,
              &TViewStyleCommands::IconListeExecute);
    AddAction(QStringLiteral("IconReport"), QStringLiteral("&Detaillliste"), vsxReport,
              &TViewStyleCommands::IconReportExecute);
    // The group makes the check marks exclusive, so triggering one action unchecks the other four.
    auto* group = new QActionGroup(this);
    for (QAction* action : FActions)
        group->addAction(action);
}

QAction* TViewStyleCommands::AddAction(const QString& name, const QString& caption, int style,
                                       void (TViewStyleCommands::*execute)()) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, execute);
    // One update function checks all five; it runs with the first one registered.
    FRegistry.Add(action, style == vsxThumb ? std::function<void()>([this] { ViewStyleUpdate(); })
                                            : std::function<void()>());
    // ViewStyleUpdate walks indexes 0 to 4, so the five style values have to fill exactly those
    // slots or an entry stays null.
    FActions[style] = action;
    return action;
}

void TViewStyleCommands::IconReportExecute() {
    SetViewStyle(vsxReport);
}

void TViewStyleCommands::IconListeExecute() {
    SetViewStyle(vsxList);
}

void TViewStyleCommands::SmallIconsExecute() {
    SetViewStyle(vsxSmallIcon);
}

void TViewStyleCommands::LargeIconsExecute() {
    SetViewStyle(vsxIcon);
}

void TViewStyleCommands::IconThumbExecute() {
    SetViewStyle(vsxThumb);
}

void TViewStyleCommands::SetViewStyle(int style) {
    TDirView* active = FContext.ActiveList();
    TDirView* other = FContext.OtherList();
    // Triggering a checkable action has already moved its check mark; the update puts the mark
    // back on the style that did not change.
    if (active->Loading() || other->Loading()) {
        ViewStyleUpdate();
        return;
    }
    FContext.ViewOf(active)->SetViewStyle(style);
    if (Options().SyncDisplay)
        FContext.ViewOf(other)->SetViewStyle(style);
    ViewStyleUpdate();
}

void TViewStyleCommands::ViewStyleUpdate() {
    // If the view reports a style outside 0..4, no action is checked.
    const int style = FContext.ViewOf(FContext.ActiveList())->ViewStyle();
    for (int n = 0; n < 5; ++n)
        FActions[n]->setChecked(n == style);
}
