/*
 * Builds the drive controls of the main window: the left panel with the drive box stacked over the
 * directory tree, the drive toolbar with its hidden shortcut menu, and the drive commands. Both
 * the box and the bar are bound to TreeView1, so the tree must exist before CreateTreePanel and
 * CreateDriveControls run, and FActions must exist before CreateDriveControls. An apply step sets
 * the box's style and rebuilds the bar whenever options are applied. RefreshDriveControls reads
 * all three again after the drives change.
 */
#include "shell/TNVWMain.h"

#include "shell/TActionRegistry.h"
#include "shell/TDriveCommands.h"
#include "shell/settings/TOptions.h"
#include "tree/TDriveInfo.h"
#include "tree/ui/TDriveBar.h"
#include "tree/ui/TDriveView.h"
#include "tree/ui/TOxDriveComboBox.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// ---- The drive controls: drive box, drive bar, drive commands ----

QWidget* TNVWMain::CreateTreePanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelLeft"));
    DriveBox = new TOxDriveComboBox(TDriveInfo::Instance(), panel);
    DriveBox->setObjectName(QStringLiteral("DriveBox"));
    DriveBox->SetDropDownCount(18);
    DriveBox->SetDriveView(TreeView1);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(DriveBox);
    // Stretch factor 1 gives the tree all the height the drive box leaves.
    layout->addWidget(TreeView1, 1);
    return panel;
}

void TNVWMain::CreateDriveControls() {
    FToolbarDrives = addToolBar(QStringLiteral("Laufwerke"));
    FToolbarDrives->setObjectName(QStringLiteral("ToolbarDrives"));
    FToolbarDrives->setAccessibleName(QStringLiteral("Laufwerke"));
    FToolbarDrives->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FToolbarDrives->setIconSize(QSize(16, 16));
    // The button that shows the drives a short toolbar has no room for.
    for (QToolButton* more : FToolbarDrives->findChildren<QToolButton*>())
        more->setAccessibleName(QStringLiteral("Weitere Laufwerke"));
    // The drive shortcuts live in a menu that is never shown; the window carries them.
    auto* shortCuts = new QMenu(QStringLiteral("ShortCuts"), this);
    shortCuts->setObjectName(QStringLiteral("ShortCuts"));
    // The bar takes the hidden menu so the drive shortcuts stay reachable through this window even
    // when the toolbar is hidden.
    FDriveBar = new TDriveBar(TDriveInfo::Instance(), FToolbarDrives, shortCuts, this, this);
    FDriveBar->SetDriveView(TreeView1);

    QAction* show = FToolbarDrives->toggleViewAction();
    show->setObjectName(QStringLiteral("ShowToolBarDrives"));
    show->setText(QStringLiteral("&Laufwerke"));
    // The toolbar's own toggle action goes into the registry, so it can be found and updated by
    // the name ShowToolBarDrives like the other commands.
    FActions->Add(show);
    FDriveCommands = new TDriveCommands(*this, *FActions, this, this);

    AddApplyStep([this](const TOptions& o) {
        DriveBox->SetDisplayStyle(o.LongVolNames ? doLongPrettyName : doPrettyName);
        DriveBox->SetShowNetwork(o.ShowNetwork);
        FDriveBar->Rebuild();
    });
}

void TNVWMain::RefreshDriveControls() {
    DriveBox->BuildList();
    FDriveBar->Rebuild();
    FDriveCommands->DrivesChanged();
}
