// The main window's quick view: the panel below the tree and the file windows with the text and hex
// viewers, and what the window tells it.
#include "shell/TNVWMain.h"
#include "shell/TPictureCommands.h"
#include "shell/TQuickViewCommands.h"
#include "shell/TTextCommands.h"
#include "shell/TThumbnailProvider.h"
#include "shell/settings/TOptions.h"

#include "filelist/TDirView.h"
#include "filelist/ui/TListIconLoader.h"
#include "filelist/ui/TOxListView.h"
#include "platform/Locale.h"
#include "quickview/images/TThumbnailCache.h"
#include "quickview/ui/THexEditor.h"
#include "quickview/ui/TOxDirPanel.h"
#include "quickview/ui/TPictureBox.h"
#include "quickview/ui/TQuickViewPanel.h"
#include "quickview/ui/TTextFileView.h"

#include <QBoxLayout>
#include <QSplitter>

// Stacks panes over the quick view panel in a vertical splitter and returns the splitter for the
// caller to place. The panel starts hidden, and PlaceQuickView decides later where it stands and
// whether it shows.
QWidget* TNVWMain::CreateQuickViewArea(QWidget* panes) {
    FBottomSplitter = new QSplitter(Qt::Vertical, this);
    FBottomSplitter->setObjectName(QStringLiteral("SplitterBottom"));
    FBottomSplitter->setAccessibleName(QStringLiteral("Teiler Dateianzeige"));
    FBottomSplitter->addWidget(panes);
    FQuickViewPanel = new TQuickViewPanel(FBottomSplitter);
    FTextView = new TTextFileView(FQuickViewPanel);
    FHexView = new THexEditor(FQuickViewPanel);
    FPictureBox = new TPictureBox(FQuickViewPanel);
    FDirPanel = new TOxDirPanel(FQuickViewPanel);
    for (QWidget* viewer :
         std::initializer_list<QWidget*>{FTextView, FHexView, FPictureBox, FDirPanel})
        FQuickViewPanel->AddViewer(viewer);
    FBottomSplitter->addWidget(FQuickViewPanel);
    // With stretch factor 1 on the panes, resizing the window grows or shrinks the file windows,
    // not the viewer; with collapsing off, neither side can be dragged to zero.
    FBottomSplitter->setStretchFactor(0, 1);
    FBottomSplitter->setChildrenCollapsible(false);
    for (int i = 0; i < FBottomSplitter->count(); ++i)
        FBottomSplitter->handle(i)->setAccessibleName(QStringLiteral("Teiler Dateianzeige"));
    FQuickViewPanel->hide();
    return FBottomSplitter;
}

void TNVWMain::CreateQuickViewCommands() {
    // Needs CreateQuickViewArea to have run first, since it dereferences the panel and all four
    // viewers. The text and picture commands take the quick view commands, so those are built
    // first.
    FQuickViewCommands = new TQuickViewCommands(*this, *FActions, *FQuickViewPanel,
                                                {*FTextView, *FHexView, *FPictureBox, *FDirPanel},
                                                FExcludeList, this);
    FTextCommands = new TTextCommands(*this, *FActions, *FQuickViewPanel, *FTextView, *FHexView,
                                      *FQuickViewCommands, this);
    FPictureCommands = new TPictureCommands(*FActions, *FPictureBox, *FQuickViewCommands, this);
    CreateThumbnailProvider();
    connect(FQuickViewCommands, &TQuickViewCommands::Switched, this, &TNVWMain::ShowQuickView);
    connect(FQuickViewCommands, &TQuickViewCommands::ViewerChanged, this, [this] {
        UpdateActions();
        RefreshStatusBar(false);
    });
    for (TDirView* list : {LV1, LV2}) {
        // Changes in the active list refresh the viewer, but not while the list is loading; the
        // OnLoaded connection below covers the end of a load.
        connect(ViewOf(list), &TOxListView::OnChange, this, [this, list] {
            if (list == FActiveList && FQuickViewCommands->IsOn() && !list->Loading())
                FQuickViewCommands->RequestRefresh();
        });
        connect(list, &TDirView::OnLoaded, this, [this, list] {
            if (list == FActiveList && FQuickViewCommands->IsOn())
                FQuickViewCommands->RequestRefresh();
        });
    }
    // The viewers' caret and selection show in the status bar.
    connect(FTextView, &QPlainTextEdit::cursorPositionChanged, this,
            [this] { RefreshStatusBar(false); });
    connect(FHexView, &THexEditor::StateChanged, this, [this] { RefreshStatusBar(false); });
    // A folder's counts arrive later: the commands that depend on the viewer follow.
    connect(FDirPanel, &TOxDirPanel::CountsShown, this, [this] { UpdateActions(); });
    AddApplyStep([this](const TOptions& o) {
        FQuickViewCommands->ApplyOptions(o);
        FTextCommands->ApplyOptions(o);
        FPictureCommands->ApplyOptions(o);
        FThumbnails->SetConverter(o.IrfanViewPath);
        PlaceQuickView();
    });
}

// The thumbnails of both file windows come from one provider; the JPEG scale starts again
// whenever a list has loaded.
void TNVWMain::CreateThumbnailProvider() {
    // The provider is held by a shared_ptr and each lambda captures its own copy, so the icon
    // loaders keep it alive after the window has let it go.
    FThumbnails = std::make_shared<TThumbnailProvider>(
        TThumbnailCache::DefaultRoot(),
        TViewerLists::Standard(platform::userLanguage() == QLocale::German));
    const std::shared_ptr<TThumbnailProvider> provider = FThumbnails;
    for (TDirView* list : {LV1, LV2}) {
        ViewOf(list)->IconLoader()->SetPictureProvider(
            [provider](const QByteArray& hostPath, const QString& name, const QSize& size) {
                return provider->Picture(hostPath, name, size);
            });
        connect(list, &TDirView::OnLoaded, this, [provider] { provider->ResetScale(); });
    }
}

void TNVWMain::ShowQuickView(bool on) {
    // Placing comes first, so the active view scrolls only after the panel has taken its space,
    // and the current item stays visible.
    PlaceQuickView();
    if (on) {
        if (QAbstractItemView* view = ViewOf(FActiveList)->ItemView())
            view->scrollTo(view->currentIndex());
    }
}

void TNVWMain::PlaceQuickView() {
    const bool on = FQuickViewCommands->IsOn();
    QWidget* host = nullptr;
    // Example: quick view on, FileDisplayPos 1, two windows shown and LV1 active gives
    // FPanelRight2 as the host, the inactive window's panel.
    if (on && Options().FileDisplayPos == 1 && SecondFileWinShown())
        host = FActiveList == LV1 ? FPanelRight2 : FPanelRight1;
    // The file window in whose place the viewers stand gives way with its bar.
    for (QWidget* panel : {FPanelRight1, FPanelRight2}) {
        // Every direct child of both panels except the quick view panel is hidden in the host and
        // shown elsewhere, so moving the host back restores the file window and its bar.
        for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child != FQuickViewPanel)
                child->setVisible(panel != host);
    }
    if (host) {
        if (FQuickViewPanel->parentWidget() != host)
            static_cast<QBoxLayout*>(host->layout())->addWidget(FQuickViewPanel, 1);
        FQuickViewPanel->show();
        return;
    }
    // A panel that stood in a file window's place is moved back below the panes and then counts as
    // not shown, so its height is set anew.
    const bool wasInWindow = FQuickViewPanel->parentWidget() != FBottomSplitter;
    if (wasInWindow)
        FBottomSplitter->addWidget(FQuickViewPanel);
    const bool shown = FQuickViewPanel->isVisible() && !wasInWindow;
    FQuickViewPanel->setVisible(on);
    if (on && !shown) {
        // Example: HSplitter 40 gives a height of 60. A splitter 500 high gets sizes 440 and 60;
        // one 120 high gets 100 and 60, because the panes keep at least 100.
        const int height = qMax(Options().HSplitter, 60);
        const int total = FBottomSplitter->height();
        FBottomSplitter->setSizes({qMax(total - height, 100), height});
    }
}

void TNVWMain::CollectQuickViewSettings(TOptions& o) const {
    FQuickViewCommands->CollectOptions(o);
    FTextCommands->CollectOptions(o);
    FPictureCommands->CollectOptions(o);
    // The height is stored only while the panel stands in the bottom splitter; in a file window's
    // place its height does not match the divider.
    if (FQuickViewPanel->isVisible() && FQuickViewPanel->parentWidget() == FBottomSplitter)
        o.HSplitter = FQuickViewPanel->height();
}
