/*
 * The main window and command context: it builds two file lists (LV1, LV2) with their views, the
 * drive tree, the command box and a three-panel status bar, and it hands itself to every command
 * object. Start-up runs FormCreate (controls, hooks, commands), then CompleteStartup (settings,
 * start folders, watching). FormShow follows on the first show, and a posted UM_STARTUP_DONE
 * starts the 500 ms update timer. FActiveList is the list linked to the tree: a change of the
 * tree's folder moves that list, while the other list is set directly. Shut-down runs PrepareClose
 * once, from closeEvent or the destructor, stopping watches before settings are saved.
 */
#include "shell/TNVWMain.h"

#include "filelist/TDirMonitorWatch.h"
#include "filelist/TDirView.h"
#include "filelist/ui/TListColumnSync.h"
#include "filelist/ui/TListFileOperator.h"
#include "filelist/ui/TOxListView.h"
#include "fileops/DosCommandLine.h"
#include "fileops/FloppySourceCheck.h"
#include "fileops/ShellLinks.h"
#include "fileops/TFileOperator.h"
#include "fileops/ui/TDosPanel.h"
#include "fileops/ui/TFileOperationDialogs.h"
#include "platform/Automation.h"
#include "platform/DriveMap.h"
#include "platform/ENorvaneError.h"
#include "platform/Launcher.h"
#include "platform/ProgramTitle.h"
#include "platform/TempFiles.h"
#include "platform/Win32Error.h"
#include "platform/WinPath.h"
#include "platform/ui/MessageBox.h"
#include "shell/CommandLine.h"
#include "shell/StartupFiles.h"
#include "shell/StatusTexts.h"
#include "shell/TActionRegistry.h"
#include "shell/TClipboardCommands.h"
#include "shell/TDosCommands.h"
#include "shell/TFKeyCommands.h"
#include "shell/TFileCommands.h"
#include "shell/TFileWindowBar.h"
#include "shell/TFolderChooser.h"
#include "shell/TGotoCommands.h"
#include "shell/THistoryCommands.h"
#include "shell/TNavigationCommands.h"
#include "shell/TNorvaneApplication.h"
#include "shell/TPictureCommands.h"
#include "shell/TQuickViewCommands.h"
#include "shell/TShellCommands.h"
#include "shell/TShellContextMenu.h"
#include "shell/TSortCommands.h"
#include "shell/TSplashWindow.h"
#include "shell/TTextCommands.h"
#include "shell/TTextCopyCommands.h"
#include "shell/TViewStyleCommands.h"
#include "shell/TWindowCommands.h"
#include "shell/settings/TOptions.h"
#include "shell/settings/TSettingsStore.h"
#include "tree/TDriveInfo.h"
#include "tree/TDriveTreeModel.h"
#include "tree/TTreeWatcher.h"
#include "tree/ui/TDriveView.h"
#include "tree/ui/TTreeCommands.h"
#include "tree/ui/TTreeFolderOperator.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Base of the window caption, which UpdateCaption extends and which the tray icon's tooltip
// repeats.
const QString kTitle = QString::fromUtf8(platform::kProgramTitle);

// Exceptions the user causes by input are reported, but never counted as faults.
bool isUserInputError(const std::exception& e) {
    // These exceptions are shown like any other, but ShowException does not count them toward its
    // fault limit.
    return dynamic_cast<const ERenameFileFailed*>(&e) ||
           dynamic_cast<const EInvalidFileName*>(&e) || dynamic_cast<const EExecFile*>(&e) ||
           dynamic_cast<const EDragDrop*>(&e) || dynamic_cast<const EIUThread*>(&e) ||
           dynamic_cast<const ECreateShortCut*>(&e) || dynamic_cast<const EInvalidDirName*>(&e) ||
           dynamic_cast<const EInvalidPath*>(&e);
}

// The program's own errors give their prepared message; any other exception gives what() read as
// UTF-8.
QString exceptionText(const std::exception& e) {
    if (const auto* own = dynamic_cast<const ENorvaneError*>(&e))
        return own->message();
    return QString::fromUtf8(e.what());
}

// Selects and focuses the item alone and scrolls so the item after it shows too.
void selectItemAlone(QAbstractItemView* view, int row) {
    QAbstractItemModel* model = view->model();
    const QModelIndex index = model->index(row, 0);
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                       QItemSelectionModel::Rows);
    // The scroll target is clamped to the last row: with 10 rows, row 9 scrolls to row 9 itself.
    view->scrollTo(model->index(qMin(row + 1, model->rowCount() - 1), 0));
}

void focusItem(QAbstractItemView* view, int row) {
    // NoUpdate moves the current item without touching the selection.
    view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                            QItemSelectionModel::NoUpdate);
}

// An event whose type is the message number, handled in event(); posting it defers the step until
// the events already queued are done.
class TPostedMessage : public QEvent {
public:
    explicit TPostedMessage(int message) : QEvent(QEvent::Type(message)) {}
};

} // namespace

TNVWMain::TNVWMain(const QStringList& args, TSplashWindow* splash, const QString& programDir)
    : FArgs(args), FSplash(splash),
      FProgramDir(programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir) {
    setObjectName(QStringLiteral("NVWMain"));
    setWindowTitle(kTitle);
    // The whole window, and the start-up, is built inside the constructor.
    FormCreate();
}

TNVWMain::~TNVWMain() {
    // Focus moves while the controls go; the window is no longer there to follow it.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // FormDestroy calls PrepareClose, which does nothing when closeEvent already ran it.
    FormDestroy();
    // The default UI is a child of this window; clearing it keeps later file engines from reaching
    // it.
    TFileOperator::SetDefaultUi(nullptr);
}

// ---- Start-up ----

void TNVWMain::FormCreate() {
    // The search path is kept as raw bytes from the environment.
    FSearchPath = qgetenv("PATH");
    // Every file engine of the window asks and shows its progress through these dialogs.
    FFileOperationDialogs = new TFileOperationDialogs(this, this);
    TFileOperator::SetDefaultUi(FFileOperationDialogs);
    CreateControls();
    InstallApplicationHooks();
    // An empty result means the command interpreter was not found on the search path; the window
    // still starts, and only the message reports it.
    if (platform::findProgram(platform::commandInterpreter()).isEmpty()) {
        platform::messageBeep(platform::MessageError);
        ShowMessageDlg(QStringLiteral("Umgebungsvariable COMSPEC fehlt."), platform::MessageError,
                       0, platform::ButtonOK);
    }
    FBatchFileName = QString::fromLatin1(kDosBatchFileName);
    // LV1 begins as the active list; CompleteStartup links it to the tree.
    FActiveList = LV1;
    // The selection list file's name is handed to the function-key commands and removed again in
    // FormDestroy.
    FTempFileName = CreateSelectionListFile();
    FExcludeList = LoadExcludeList(FProgramDir);
    // Set before CompleteStartup so that errors raised during start-up are already shown;
    // UpdateActions also needs FStartupFinished.
    FWindowCreated = true;
    CompleteStartup();
}

void TNVWMain::CreateControls() {
    // The lists come first: each file window is bound to its list when it is made.
    LV1 = new TDirView(this);
    LV1->setObjectName(QStringLiteral("LV1"));
    LV2 = new TDirView(this);
    LV2->setObjectName(QStringLiteral("LV2"));
    // Each list watches its own folder; watching starts with the start-up's last step.
    for (TDirView* list : {LV1, LV2})
        list->SetDirWatch(new TDirMonitorWatch(list));
    FRightPanel = new QSplitter(Qt::Horizontal, this);
    FRightPanel->setObjectName(QStringLiteral("PanelRight"));
    LV1View = CreateFileWindow(LV1, QStringLiteral("Dateifenster 1"));
    LV2View = CreateFileWindow(LV2, QStringLiteral("Dateifenster 2"));
    FPanelRight1 = CreateFileWindowPanel(LV1, LV1View, 1);
    FRightPanel->addWidget(FPanelRight1);
    FPanelRight2 = CreateFileWindowPanel(LV2, LV2View, 2);
    FRightPanel->addWidget(FPanelRight2);
    // The tree must exist before the tree panel and the commands that use TreeView1.
    CreateTree();
    FMainSplitter = new QSplitter(Qt::Horizontal, this);
    FMainSplitter->setObjectName(QStringLiteral("MainSplitter"));
    FMainSplitter->addWidget(CreateTreePanel());
    FMainSplitter->addWidget(FRightPanel);
    // Extra width goes to the file windows; the tree keeps its 220 px start width.
    FMainSplitter->setStretchFactor(1, 1);
    FMainSplitter->setSizes({220, 680});
    ArrangePanels();
    // The command box runs along the bottom, below both panes and above the status bar.
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("MainArea"));
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    // The quick view's panel runs below the tree and the file windows.
    centralLayout->addWidget(CreateQuickViewArea(FMainSplitter), 1);
    FDosPanel = new TDosPanel(central);
    centralLayout->addWidget(FDosPanel);
    setCentralWidget(central);

    const QStringList panelNames{QStringLiteral("Laufwerk"), QStringLiteral("Inhalt"),
                                 QStringLiteral("Auswahl")};
    // Panel 0 shows the drive, 1 the contents, 2 the selection; the drive panel takes no stretch
    // and the other two share the rest of the width.
    for (int i = 0; i < 3; ++i) {
        FStatusPanels[i] = new QLabel(this);
        FStatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // The accessible name is the text itself, so a screen reader reads the numbers.
        FStatusPanels[i]->setAccessibleDescription(panelNames.at(i));
        statusBar()->addWidget(FStatusPanels[i], i == 0 ? 0 : 1);
    }
    FUpdateTimer = new QTimer(this);
    // The timer only starts when UM_STARTUP_DONE arrives, and StartUpdateTimer starts it only once
    // the window has been shown.
    FUpdateTimer->setInterval(500);
    // The tick does not query network drives: a dead share would stall every tick.
    connect(FUpdateTimer, &QTimer::timeout, this, [this] {
        UpdateActions();
        RefreshStatusBar(false);
    });
    ConnectList(LV1);
    ConnectList(LV2);
    ConnectListViews();
    RegisterApplySteps();
    // The tree's options are applied as one more apply step, whenever options are applied.
    AddApplyStep([this](const TOptions& o) { ApplyTreeOptions(o); });
    CreateCommands();
    resize(900, 600);
}

void TNVWMain::CreateFKeyControls() {
    QToolBar* bar = new QToolBar(QStringLiteral("Programme"), this);
    bar->setObjectName(QStringLiteral("ToolBarFKeys"));
    bar->setAccessibleName(QStringLiteral("Programme"));
    bar->setIconSize(QSize(16, 16));
    addToolBar(Qt::BottomToolBarArea, bar);
    FFKeyCommands = new TFKeyCommands(
        *this, bar, [this] { return FTempFileName; }, this);
    // Lines without a program run in a console through the command box's batch file.
    FFKeyCommands->SetConsoleRunner(
        [this](const QByteArray& line, const QByteArray& folder, bool closeAfter) {
            return FDosCommands->RunInConsole(line, folder, closeAfter);
        });
    AddApplyStep([this](const TOptions& o) { FFKeyCommands->ApplyOptions(o); });
}

void TNVWMain::CreateCommands() {
    // The registry is made first: every command object below registers its actions in it.
    FActions = new TActionRegistry(this);
    FNavigationCommands = new TNavigationCommands(*this, *FActions, this);
    FViewStyleCommands = new TViewStyleCommands(*this, *FActions, this);
    FHistoryCommands = new THistoryCommands(*this, *FActions, this);
    // A moved history makes the list's bar show its history box again.
    connect(FHistoryCommands, &THistoryCommands::HistoryMoved, this,
            [this](TDirView* list) { BarOf(list)->ShowHistory(); });
    FWindowCommands = new TWindowCommands(*this, *FActions, this);
    // The action is added to the status bar so its shortcut works within the window.
    statusBar()->addAction(FActions->Action(QStringLiteral("SBAbbreviated")));
    // Command objects that are not stored are owned through their Qt parent, this window.
    new TSortCommands(*this, *FActions, this);
    new TGotoCommands(*this, *FActions, this);
    new TTextCopyCommands(*this, *FActions, this);
    FShellCommands = new TShellCommands(*this, *FActions, this);
    connect(FShellCommands, &TShellCommands::ExecFileRequested, this, &TNVWMain::ListExecFile);
    auto* menus = new TShellContextMenu(*this, *FActions, *FShellCommands, this);
    for (TDirView* list : {LV1, LV2}) {
        connect(ViewOf(list), &TOxListView::PropertiesRequested, FShellCommands,
                &TShellCommands::PropertiesExecute);
        connect(ViewOf(list), &TOxListView::ContextMenuRequested, menus,
                [menus, list](const QPoint& at, bool onSelection) {
                    menus->ShowListMenu(list, at, onSelection);
                });
    }
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeView1, &QWidget::customContextMenuRequested, menus, [this, menus](QPoint at) {
        // A click beside every node gives a null node; the point is mapped from the viewport to
        // the screen.
        const QModelIndex index = TreeView1->indexAt(at);
        menus->ShowTreeMenu(index.isValid() ? TreeView1->Model()->NodeOf(index) : nullptr,
                            TreeView1->viewport()->mapToGlobal(at));
    });
    FFileCommands = new TFileCommands(*this, *FActions, this);
    new TClipboardCommands(*this, *FActions, *FFileCommands, this);
    // Made before the function-key controls, whose console runner calls FDosCommands.
    FDosCommands = new TDosCommands(*this, *FActions, *FDosPanel, this);
    statusBar()->addAction(FActions->Action(QStringLiteral("DOSCommandLine")));
    AddApplyStep([this](const TOptions& o) {
        FDosCommands->ApplyOptions(o);
        FDosPanel->SetHistory(o.CommandLines);
    });
    CreateQuickViewCommands();
    CreateDriveControls();
    CreateFKeyControls();
    new TTreeCommands(
        *TreeView1,
        [this](QAction* action, std::function<void()> update) {
            FActions->Add(action, std::move(update));
        },
        this);
    connect(LV1, &TDirView::SortChanged, this, [this] { UpdateActions(); });
    connect(LV2, &TDirView::SortChanged, this, [this] { UpdateActions(); });
    ConnectBar(FBars[0], LV1);
    ConnectBar(FBars[1], LV2);
    // Focus moving between controls can change the active window's frame and which actions apply.
    connect(qApp, &QApplication::focusChanged, this, [this] { ShowActiveWindow(); });
    connect(qApp, &QApplication::focusChanged, this, [this] { UpdateActions(); });
    connect(TreeView1, &TDriveView::DirectoryChanged, this, [this] { UpdateActions(); });
    // The keyboard map comes last, when all actions exist.
    CreateKeyboardMap();
}

void TNVWMain::UpdateActions() {
    // Calls during start-up, before FStartupFinished, and during application shut-down do nothing.
    if (FWindowCreated && FStartupFinished && !QCoreApplication::closingDown())
        FActions->RunUpdates();
}

void TNVWMain::CreateTree() {
    TreeView1 = new TDriveView(TDriveInfo::Instance(), platform::DriveMap::instance(), this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    connect(TreeView1, &TDriveView::DirectoryChanged, this, &TNVWMain::TreeDirectoryChanged);
    ConnectTreeFolderChanges();
    connect(TreeView1->Model(), &TDriveTreeModel::DiskChanged, this,
            [this] { RefreshStatusBar(); });
    // Another medium in a drive: the lists on it that the tree does not drive read it anew.
    connect(TreeView1->Model(), &TDriveTreeModel::InsertedDiskChanged, this, [this](QChar drive) {
        for (TDirView* list : {LV1, LV2})
            if (list != FActiveList && list->Path().startsWith(QString(drive) + u':'))
                list->Reload();
    });
    connect(TreeView1->Watcher(), &TTreeWatcher::OnChangePolling, this, [](QChar drive) {
        // The drive letter is passed to the format as a single byte.
        qWarning("Laufwerk %c: wird mangels Überwachungsplätzen regelmäßig neu gelesen.",
                 char(drive.unicode()));
    });
}

// A folder the tree renamed or deleted: the list the tree drives follows its selection by
// itself; the other list, when it shows that folder or one inside it, moves along with a
// rename and to the nearest existing folder after a delete.
void TNVWMain::ConnectTreeFolderChanges() {
    // Example with folder "C:\A": "C:\A" and "C:\A\B" are inside, "C:\AB" is not, because the
    // prefix compared is "C:\A\".
    const auto inside = [](const QString& path, const QString& folder) {
        return path.compare(folder, Qt::CaseSensitive) == 0 ||
               path.startsWith(folder.endsWith(u'\\') ? folder : folder + u'\\');
    };
    TTreeFolderOperator* ops = TreeView1->FolderOperator();
    connect(ops, &TTreeFolderOperator::FolderRenamed, this,
            [this, inside](const QString& oldPath, const QString& newPath) {
                // The tree's engine becomes the one that the file undo uses.
                FFileCommands->SetLastFileOperator(&TreeView1->FolderOperator()->FileOperator());
                TDirView* other = OtherList();
                if (SecondFileWinShown() && inside(other->Path(), oldPath))
                    other->SetPath(newPath + other->Path().mid(oldPath.size()));
                RefreshStatusBar();
            });
    // After a drop on the tree, the lists that show its target or a folder the items left
    // catch up at once rather than when their monitors report.
    connect(ops, &TTreeFolderOperator::FilesDropped, this,
            [this](const QString& target, const QStringList& from, bool moved) {
                FFileCommands->SetLastFileOperator(&TreeView1->FolderOperator()->FileOperator());
                for (TDirView* list : {LV1, LV2}) {
                    const QString path = list->Path();
                    bool shows = path.compare(target, Qt::CaseSensitive) == 0;
                    for (const QString& item : from) {
                        // The parent of each dropped item; "C:\A\f.txt" gives "C:\A".
                        const QString parent = item.left(qMax(2, int(item.lastIndexOf(u'\\'))));
                        shows = shows || (moved && path.compare(parent, Qt::CaseSensitive) == 0);
                    }
                    // Only a list that is on screen is updated: the active one, or the second when
                    // its window is shown.
                    if (shows && (list == FActiveList || SecondFileWinShown()))
                        list->Update();
                }
                RefreshStatusBar();
            });
    connect(ops, &TTreeFolderOperator::FolderDeleted, this, [this, inside](const QString& path) {
        TDirView* other = OtherList();
        if (SecondFileWinShown() && inside(other->Path(), path))
            other->SetPath(NearestExistingDirectory(other->Path()));
        RefreshStatusBar();
    });
}

void TNVWMain::ApplyTreeOptions(const TOptions& o) {
    TDriveTreeModel* model = TreeView1->Model();
    model->SetDimmHiddenDirs(o.HiddenGrey);
    model->SetVolDisplayStyle(o.LongVolNames ? doLongPrettyName : doPrettyName);
    model->SetAutoExpandDir(o.AutoExpandDir);
    model->SetShowMessageBox(o.MessageBox);
    // The stored value is clamped to 0 ... 3 before it becomes a display mode.
    model->SetFileNameDisplay(TNodeNameDisplay(qBound(0, o.FileNameDisplay, 3)));
    model->SetShowNetwork(o.ShowNetwork);
    TTreeWatcher* watcher = TreeView1->Watcher();
    watcher->SetChangeInterval(o.Reload);
    // Where watches run out, the disk is looked at as often as a change would be taken in.
    watcher->SetPollInterval(o.Reload);
    watcher->SetNoCheckDrives(o.NoCheckDrives);
    TreeView1->FolderOperator()->SetConfirmDelete(o.ConfirmPhysicalDel);
    TreeView1->FolderOperator()->SetConfirmOverwrite(o.ConfirmOverWrite);
    TreeView1->FolderOperator()->SetCdromAttr(o.CDROMAttr);
    // One check serves the tree and both file windows, so every drag and copy is verified the same
    // way.
    const TSourceCheck check = [this](QStringList& sources,
                                      QList<platform::FileIdentity>* identities) {
        return VerifyFloppySources(sources, identities);
    };
    TreeView1->FolderOperator()->SetSourceCheck(check);
    LV1View->FileOps()->SetSourceCheck(check);
    LV2View->FileOps()->SetSourceCheck(check);
    TreeView1->SetDDOption(o.DDOption);
    TreeView1->SetBringToFront(o.BringToFront);
    TreeView1->setAutoExpandDelay(o.DDExpandDelay);
    // The drive box goes with the tree.
    TreeView1->parentWidget()->setVisible(o.ShowDirWin);
}

TOxListView* TNVWMain::CreateFileWindow(TDirView* list, const QString& name) {
    // The window installs itself as the view's event filter, so eventFilter sees the view's
    // FocusIn and makes its list the active one.
    auto* view = new TOxListView(this);
    view->SetDirView(list);
    view->setObjectName(list->objectName() + QStringLiteral("View"));
    view->setAccessibleName(name);
    view->installEventFilter(this);
    return view;
}

void TNVWMain::ConnectList(TDirView* list) {
    connect(list, &TDirView::OnStartLoading, this, [this, list] { ListStartLoading(list); });
    connect(list, &TDirView::OnLoaded, this, [this, list] {
        ListLoaded(list);
        // Actions are updated after each load, since their state depends on the list's contents.
        UpdateActions();
    });
    connect(list, &TDirView::OnError, this,
            [this, list](const QString& path, quint32 code) { ListError(list, path, code); });
    connect(list, &TDirView::OnDirUpdated, this, [this] {
        UpdateActions();
        RefreshStatusBar();
    });
    // The folder sizes start once the events waiting now are handled: the idle time.
    connect(list, &TDirView::ScannersRequested, list, &TDirView::StartPendingScanners,
            Qt::QueuedConnection);
    connect(list, &TDirView::OnFileSizeChanged, this, [this, list] {
        // Only the active list's changes touch the status bar, which shows that list alone.
        if (list == FActiveList)
            RefreshStatusBar();
    });
    connect(list, &TDirView::OnSelectItemNew, this, [this, list] {
        if (list == FActiveList) {
            UpdateActions();
            RefreshStatusBar();
        }
    });
}

void TNVWMain::ConnectListViews() {
    new TListColumnSync(
        LV1View, LV2View, [] { return Options().SyncDisplay; }, this);
    for (TDirView* list : {LV1, LV2}) {
        connect(ViewOf(list), &TOxListView::OnExecFile, this,
                [this, list](int row) { ListExecFile(list, row); });
        // A renamed folder: the tree reads the list's folder again.
        connect(ViewOf(list), &TOxListView::OnEndRename, this,
                [this, list](const QString&, const QString& newName) {
                    // This list's engine becomes the one that the file undo uses.
                    FFileCommands->SetLastFileOperator(ViewOf(list)->FileOperator());
                    // The other window on the same drive may show the renamed entry too.
                    TDirView* other = list == LV1 ? LV2 : LV1;
                    // Lists on the same drive are matched by their first two characters, such as
                    // "C:".
                    if (SecondFileWinShown() && other->Path().left(2) == list->Path().left(2))
                        other->Update();
                    const int row = list->IndexOf(newName);
                    // Only a renamed folder makes the tree check the list's folder node, and only
                    // when that node is loaded.
                    if (row < 0 || !list->Item(row).IsDirectory)
                        return;
                    if (TTreeNode* node = TreeView1->Model()->FindLoadedNode(list->Path()))
                        TreeView1->Model()->ValidateDirectory(node);
                });
        connect(
            ViewOf(list), &TOxListView::FilesDropped, this,
            [this, list](const QString& target, const QStringList& from, Qt::DropAction effect) {
                ListFilesDropped(list, target, from, effect);
            });
    }
}

// After a drop on a list: the other list and the tree catch up with the folders the items
// came to and, after a move, left; the list's engine is the one an undo uses.
// With "VerifyFloppy", files from a floppy disk are read through first, the progress in the
// status bar; a file that cannot be read is left out or the whole operation cancelled.
bool TNVWMain::VerifyFloppySources(QStringList& sources,
                                   QList<platform::FileIdentity>* identities) {
    // Returning true lets the operation go on unchecked: the option is off, or no source lies on a
    // floppy.
    if (!Options().VerifyFloppy || !NeedsFloppySourceCheck(sources))
        return true;
    auto* bar = new QProgressBar;
    bar->setAccessibleName(QStringLiteral("Prüfen"));
    // One step per source file.
    bar->setRange(0, int(sources.size()));
    bar->setMaximumHeight(statusBar()->height());
    statusBar()->addWidget(bar, 1);
    bar->show();
    // The contents panel shows the file being read and gets its old text back afterwards.
    const QString before = FStatusPanels[1]->text();
    TSourceCheckUi ui;
    ui.Progress = [this, bar](const QString& path, int checked, int) {
        bar->setValue(checked);
        FStatusPanels[1]->setText(
            QStringLiteral("Prüfe \"%1\"").arg(path.mid(path.lastIndexOf(u'\\') + 1)));
        // Repaints the bar while the check runs; user input is left out, so no other command can
        // start meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    ui.AskOnError = [this](const QString& path) {
        const int answer = ShowMessageDlg(
            QStringLiteral("Fehler beim Prüfen der Datei \"%1\"").arg(path), platform::MessageError,
            350, platform::ButtonCancel | platform::ButtonIgnore | platform::ButtonHelp);
        // Any answer other than Ignore, closing the box included, cancels the whole operation.
        return answer == platform::ResultIgnore ? TSourceCheckAnswer::Ignore
                                                : TSourceCheckAnswer::Cancel;
    };
    const bool go = CheckFloppySources(sources, identities, ui);
    // Deleting the bar also takes it out of the status bar.
    delete bar;
    FStatusPanels[1]->setText(before);
    return go;
}

void TNVWMain::ListFilesDropped(TDirView* list, const QString& target, const QStringList& from,
                                Qt::DropAction effect) {
    FFileCommands->SetLastFileOperator(ViewOf(list)->FileOperator());
    // The drop target is always touched; after a move, each item's parent folder is touched as
    // well, once.
    QStringList touched{target};
    for (const QString& item : from) {
        const QString parent = item.left(qMax(2, int(item.lastIndexOf(u'\\'))));
        if (effect == Qt::MoveAction && !touched.contains(parent))
            touched.append(parent.size() == 2 ? parent + u'\\' : parent);
    }
    TDirView* other = list == LV1 ? LV2 : LV1;
    if (SecondFileWinShown()) {
        for (const QString& path : std::as_const(touched)) {
            // Compared without regard to case; one match is enough for a single update.
            if (other->Path().compare(path, Qt::CaseInsensitive) == 0) {
                other->Update();
                break;
            }
        }
    }
    for (const QString& path : std::as_const(touched)) {
        // Only folders the tree has loaded are checked; others are read when they are opened.
        if (TTreeNode* node = TreeView1->Model()->FindLoadedNode(path))
            TreeView1->Model()->ValidateDirectory(node);
    }
    RefreshStatusBar();
}

void TNVWMain::ListExecFile(TDirView* list, int row) {
    // A row outside the list is ignored.
    if (row < 0 || row >= list->Count())
        return;
    const TFileRec& rec = list->Item(row);
    // Files, shortcuts (also those to folders) and what lies in a recycle bin.
    if (!rec.IsDirectory || (!rec.IsParentEntry && IsShortcutName(rec.Name)) ||
        (list->IsRecycleBinView() && !rec.IsParentEntry)) {
        try {
            // An optional result names a folder to enter, such as the target of a shortcut.
            if (const std::optional<QString> folder = FShellCommands->ExecFile(list, row))
                EnterDirectory(list, *folder);
        } catch (const ENorvaneError& e) {
            ShowException(e);
        }
        return;
    }
    QString path = list->Path();
    // Example: "C:\A\B" gives "C:\A"; "C:\A" cuts at index 2 to "C:" and becomes "C:\". At "C:\"
    // the chopped "C:" has no backslash, so nothing happens.
    if (rec.IsParentEntry) {
        if (path.endsWith(u'\\'))
            path.chop(1);
        const qsizetype cut = path.lastIndexOf(u'\\');
        if (cut < 2)
            return;
        path = path.left(cut);
        if (path.size() == 2)
            path += u'\\';
    } else if (rec.Shell && !rec.Shell->ParsingName.isEmpty()) {
        // An item with a shell parsing name is entered by that name rather than by joining it to
        // the folder.
        path = rec.Shell->ParsingName;
    } else {
        path = (path.endsWith(u'\\') ? path : path + u'\\') + rec.Name;
    }
    EnterDirectory(list, path);
}

void TNVWMain::EnterDirectory(TDirView* list, const QString& path) {
    // The active list goes through the tree so the tree and the history follow; the other list is
    // set directly.
    if (list == FActiveList)
        SelectDirectory(path);
    else
        list->SetPath(path);
}

void TNVWMain::InstallApplicationHooks() {
    if (auto* app = TNorvaneApplication::Instance())
        app->SetExceptionHandler([this](const std::exception& e) { ShowException(e); });
    connect(&platform::DriveMap::instance(), &platform::DriveMap::changed, this,
            &TNVWMain::DeviceChanged);
    // An empty handler is installed for help requests.
    platform::setHelpHandler({});
}

void TNVWMain::CompleteStartup() {
    // Both lists hold back their reads until the start folders are known and watching is on.
    LV1->SuspendUpdates();
    LV2->SuspendUpdates();
    // The first pass finds the ini file and the auto-view flag, which are needed before settings
    // are loaded.
    const TCommandLineFirstPass first = CommandLineFirstPass(FArgs, DefaultIniFile(FProgramDir));
    FIniFileName = first.IniFile;
    FAutoViewStartFile = first.AutoViewStartFile;
    TreeView1->Model()->RefreshDrives(false, dsDisplayName | TDriveTreeModel::kIncludeFloppies);
    // LV1 is the active list, so it is linked to the tree before any folder is selected.
    LV1->SetTreeLink(TreeView1);
    LoadAndApplySettings();
    RestoreHistories();

    const TCommandLinePaths paths = CommandLineSecondPass(FArgs, first.FirstPathArg);
    TDriveInfo& drives = TDriveInfo::Instance();
    const TStartLocation start =
        ChooseFirstDirectory(paths.FirstPath, Options().Lists[0].StartDir, drives);
    FStartFileName = start.StartFileName;
    // The stored start folder of the first window is cleared once it has been used.
    Options().Lists[0].StartDir.clear();
    // A second path is used only when the second window is on and the path is an existing folder.
    if (!paths.SecondPath.isEmpty() && Options().SecondFileWin &&
        platform::windowsPathIsDirectory(paths.SecondPath)) {
        Options().Lists[1].StartDir = paths.SecondPath;
        LV2->SetPath(paths.SecondPath);
    }
    if (FSplash)
        FSplash->SetStatus(QStringLiteral("Dateien lesen"));
    SelectDirectory(start.Directory);

    TreeView1->Watcher()->SetWatchDirectory(true);
    LV1->SetWatchForChanges(true);
    LV2->SetWatchForChanges(true);
    LV1->ResumeUpdates();
    // The second list reads only when its window is shown.
    if (SecondFileWinShown())
        LV2->ResumeUpdates();
    FStartupFinished = true;

    if (SecondFileWinShown() && LV2->Path().isEmpty()) {
        const QString remembered = Options().Lists[1].StartDir;
        const QString second =
            remembered.isEmpty() ? LV1->Path() : ChooseSecondDirectory(remembered, drives);
        // The first window's list comes first: two lists reading at once would each take
        // about twice as long, and the first is the one the user looks at.
        if (LV1->Loading()) {
            // The helper object ends the connection after one load: deleteLater frees it and its
            // connections with it.
            auto* once = new QObject(this);
            connect(LV1, &TDirView::OnLoaded, once, [this, once, second] {
                once->deleteLater();
                // Something may have given LV2 a path in the meantime; that path is kept.
                if (LV2->Path().isEmpty())
                    LV2->SetPath(second);
            });
        } else {
            LV2->SetPath(second);
        }
    }
}

void TNVWMain::SelectDirectory(const QString& directory) {
    TDriveTreeModel* model = TreeView1->Model();
    QString root, rest;
    const bool rooted = platform::splitWindowsRoot(directory, &root, &rest);
    QString target = directory;
    // A path without a drive root, or on a drive that is not valid, starts at "C:\" instead.
    if (!rooted || !TDriveInfo::Instance().IsValid(directory.at(0).toUpper()))
        target = QStringLiteral("C:\\");
    try {
        // Looking the node up reads the drive and the folders on the way.
        TTreeNode* node = model->FindNodeToPath(target);
        // A folder that cannot be found or read falls back to its drive's root, or to C's root
        // when that root is unreadable too.
        if (!node || !TDriveInfo::IsShellFolderReadable(target)) {
            const QChar drive = target.at(0).toUpper();
            const bool rootReadable =
                TDriveInfo::IsShellFolderReadable(QString(drive) + QStringLiteral(":\\"));
            node = model->DriveRoot(rootReadable ? drive : QChar(u'C'));
        }
        if (!node)
            return;
        model->Expand(node);
        // Expanding may read the disk: the node is taken again by its path.
        TreeView1->SetDirectory(model->GetDirFullPath(node));
    } catch (const ENorvaneError&) {
        // Any error on the way leaves the tree at C's root when it has one.
        if (TTreeNode* c = model->DriveRoot(u'C'))
            TreeView1->SelectNode(c);
    }
}

void TNVWMain::TreeDirectoryChanged(const QString& path, bool driveReady) {
    // When the drive is not ready, the path is only set, not read, so the list shows the folder
    // without touching the drive.
    if (FActiveList->Path() != path || !driveReady) {
        if (driveReady)
            FActiveList->SetPath(path);
        else
            FActiveList->SetPathNoLoad(path);
    }
    // A load that replaces a running one starts later: the history takes the folder now.
    BarOf(FActiveList)->AddDirectory(HistoryPath(FActiveList->Path()));
    UpdateCaption();
    RefreshStatusBar();
}

void TNVWMain::showEvent(QShowEvent* event) {
    // Runs the first-show steps once, not when the window is shown again, for example from the
    // tray.
    QMainWindow::showEvent(event);
    if (!FFormShowDone) {
        FFormShowDone = true;
        FormShow();
    }
}

void TNVWMain::FormShow() {
    // The tree when it is shown, else the active list; a start file takes the list's focus.
    if (TreeView1->isVisible() && FStartFileName.isEmpty())
        TreeView1->setFocus();
    else
        ViewOf(FActiveList)->setFocus();
    if (Options().WindowState == 2)
        setWindowState(windowState() | Qt::WindowMaximized);
    FShown = true;
    RefreshStatusBar();
    UpdateActions();
    if (FSplash) {
        FSplash->close();
        FSplash = nullptr;
    }
    // Posted, so the update timer starts only after the events queued at first show.
    QCoreApplication::postEvent(this, new TPostedMessage(UM_STARTUP_DONE));
    // The start file can be looked up only once its directory is listed.
    if (FActiveList->Loading() || FActiveList->UpdatePending())
        connect(FActiveList, &TDirView::OnLoaded, this, &TNVWMain::ShowStartFile,
                Qt::SingleShotConnection);
    else
        ShowStartFile();
}

void TNVWMain::ShowStartFile() {
    FStartItem = -1;
    if (!FStartFileName.isEmpty()) {
        // A start file not found under its stored name is tried again under the name the host
        // gives the existing file.
        int index = FActiveList->IndexOf(FStartFileName);
        if (index < 0) {
            // The stored name of a file given by its short alias or another case.
            const QString dir = FActiveList->Path();
            const QString path =
                dir.endsWith(u'\\') ? dir + FStartFileName : dir + u'\\' + FStartFileName;
            if (const auto host = platform::toHostPath(path);
                host && platform::fileIdentity(*host, false))
                index = FActiveList->IndexOf(platform::toWindowsPath(*host).section(u'\\', -1));
        }
        if (index >= 0) {
            FStartItem = index;
            selectItemAlone(ViewOf(FActiveList), index);
        } else {
            // The list stays at the folder; only the message reports the missing file.
            ShowMessageDlg(QStringLiteral("Datei nicht gefunden:\n") + FStartFileName,
                           platform::MessageError, 0, platform::ButtonOK);
        }
    }
    if (FStartItem >= 0 && FAutoViewStartFile && !FActiveList->Item(FStartItem).IsDirectory) {
        // A start file ending in ".split" asks for combining; any other file is viewed.
        const bool split =
            FActiveList->Item(FStartItem).Name.toLower().endsWith(QLatin1String(".split"));
        QCoreApplication::postEvent(this,
                                    new TPostedMessage(split ? UM_COMBINE_FILE : UM_VIEW_FILE));
    } else if (FStartItem < 0 && Options().ViewFile) {
        QCoreApplication::postEvent(this, new TPostedMessage(UM_VIEW_FILE));
    }
    FStartFileName.clear();
    FStartItem = -1;
    emit StartupShown();
}

// ---- Messages and hooks ----

int TNVWMain::ShowMessageDlg(const QString& text, int kind, int helpContext, int buttons) {
    // Returns the platform's result code of the button pressed, such as ResultYes or ResultIgnore.
    return platform::showMessageBox(text, kind, helpContext, buttons, this);
}

std::optional<QString> TNVWMain::ChooseFolder(const QString& caption, const QString& start,
                                              int helpContext,
                                              const std::function<void(TSelDirDialog&)>& adjust) {
    // Each choice uses a new chooser, which reads the tree's current state.
    return TFolderChooser(*this, *TreeView1).ChooseFolder(caption, start, helpContext, adjust);
}

void TNVWMain::ShowException(const std::exception& e) {
    // No message appears before the window is built or while the application shuts down.
    if (!FWindowCreated || QCoreApplication::closingDown())
        return;
    ShowMessageDlg(exceptionText(e), platform::MessageError, 0, platform::ButtonOK);
    // Faults one to twenty only show their message; from the twenty-first on, each further fault
    // also asks whether to quit.
    if (isUserInputError(e) || ++FErrorCount <= 20)
        return;
    const int answer = ShowMessageDlg(
        QStringLiteral("Es sind bisher %1 Fehler aufgetreten. Soll das Programm jetzt beendet "
                       "werden?")
            .arg(FErrorCount),
        platform::MessageConfirmation, 0, platform::ButtonYes | platform::ButtonNo);
    if (answer == platform::ResultYes)
        close();
}

bool TNVWMain::event(QEvent* event) {
    switch (int(event->type())) {
    case UM_STARTUP_DONE:
        // Starts the periodic updates once start-up's queued events are done.
        FUpdateTimer->start();
        return true;
    case UM_VIEW_FILE:
        FQuickViewCommands->ViewFileExecute();
        return true;
    case UM_QUICKVIEW_REFRESH:
        FQuickViewCommands->RequestRefresh();
        return true;
    case UM_SYNC_COLUMNS: // the column order travels as a queued call of TListColumnSync
    case UM_COMBINE_FILE:
        // Column order and combining files arrive with their components.
        return true;
    default:
        return QMainWindow::event(event);
    }
}

void TNVWMain::DeviceChanged() {
    // Device changes before start-up has finished are ignored; start-up reads the drives itself.
    if (!FStartupFinished)
        return;
    TDriveInfo& drives = TDriveInfo::Instance();
    drives.Load();
    TDriveTreeModel* model = TreeView1->Model();
    model->RefreshDrives(true, dsImageIndex | dsSize | dsDisplayName);
    RefreshDriveControls();
    const QString remembered = FActiveList->Path();
    // When the refresh left the tree without a selection, the root of the active list's drive is
    // selected.
    if (!model->Selected() && !remembered.isEmpty())
        if (TTreeNode* root = model->DriveRoot(remembered.at(0).toUpper()))
            TreeView1->SelectNode(root);
    // The second list is looked at only while its window is shown; a null entry is skipped.
    for (TDirView* list : {FActiveList, SecondFileWinShown() ? LV2 : nullptr}) {
        if (!list || list->Path().isEmpty())
            continue;
        const QChar drive = list->Path().at(0).toUpper();
        if (!drives.IsValid(drive) || drives.Data(drive).DriveType != dtCDROM)
            continue;
        // A ready CD-ROM drive is read anew; an empty one leaves the list at its root without
        // reading.
        if (drives.GetDriveReadyViaShell(drive))
            list->Reload();
        else
            list->SetPathNoLoad(QString(drive) + QStringLiteral(":\\"));
    }
    RefreshStatusBar();
}

// ---- File list events ----

void TNVWMain::ListStartLoading(TDirView* list) {
    // The history takes the folder as the load starts.
    BarOf(list)->AddDirectory(HistoryPath(list->Path()));
    if (list == FActiveList) {
        FStatusPanels[1]->setText(QStringLiteral("%1 Dateien").arg(0));
        UpdateCaption();
    }
    // The second window's folder is remembered as its start folder for the next start.
    if (list == LV2)
        Options().Lists[1].StartDir = LV2->Path();
}

void TNVWMain::ListLoaded(TDirView* list) {
    if (platform::automation::isActive())
        platform::automation::logLoaded(list->objectName(), list->Path(), list->Count());
    RefreshStatusBar();
    const QString path = list->Path();
    // A folder that is gone (longer than a root such as "C:\") moves to the nearest existing
    // folder; the active list goes there through the tree.
    if (!list->PathValid() && path.size() > 3) {
        const QString nearest = NearestExistingDirectory(path);
        if (nearest != path) {
            if (list == FActiveList)
                SelectDirectory(nearest);
            else
                list->SetPath(nearest);
        }
        return;
    }
    TOxListView* view = ViewOf(list);
    // When nothing is selected or current, the first item gets the focus so the keys have a place
    // to start.
    if (list->SelCount() == 0 && !view->currentIndex().isValid() && list->Count() > 0)
        focusItem(view, 0);
}

void TNVWMain::ListError(TDirView* list, const QString& path, quint32 code) {
    Q_UNUSED(list);
    // Code 0, an empty path and a path on a drive that is not valid show no message.
    if (code == 0 || path.isEmpty() || !TDriveInfo::Instance().IsValid(path.at(0).toUpper()))
        return;
    // Code 5 is shown only when the option ConfirmAuthority is set.
    if (code == 5 && !Options().ConfirmAuthority)
        return;
    platform::messageBeep(platform::MessageError);
    ShowMessageDlg(QStringLiteral("Auf \"%1\" kann nicht zugegriffen werden:\n\n%2")
                       .arg(path, platform::systemErrorText(code)),
                   platform::MessageError, 0, platform::ButtonOK);
}

void TNVWMain::SetActiveList(TDirView* list) {
    if (list == FActiveList)
        return;
    // Only one list is linked to the tree at a time; the link moves with the active list.
    FActiveList->SetTreeLink(nullptr);
    FActiveList = list;
    FActiveList->SetTreeLink(TreeView1);
    // The quick view moves to the new active window and is refreshed there.
    if (FQuickViewCommands->IsOn()) {
        PlaceQuickView();
        FQuickViewCommands->RequestRefresh();
    }
    // The tree follows the list when it holds its directory; otherwise the list goes to the
    // tree's directory.
    if (TreeView1->Model()->FindLoadedNode(list->Path()))
        TreeView1->SetDirectory(list->Path());
    else if (!TreeView1->Directory().isEmpty())
        list->SetPath(TreeView1->Directory());
    UpdateCaption();
    RefreshStatusBar();
    ShowActiveWindow();
    UpdateActions();
}

bool TNVWMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FRightPanel && event->type() == QEvent::Resize)
        RightPanelResized();
    if (watched == statusBar() && event->type() == QEvent::Resize)
        SizeStatusPanels();
    // Called for every event this filter sees.
    AutoActivateOver(watched, event);
    // The file window that gets the focus becomes the active one.
    if (event->type() == QEvent::FocusIn) {
        if (watched == LV1View)
            SetActiveList(LV1);
        else if (watched == LV2View)
            SetActiveList(LV2);
    }
    return QMainWindow::eventFilter(watched, event);
}

TOxListView* TNVWMain::ViewOf(TDirView* list) const {
    return list == LV2 ? LV2View : LV1View;
}

TDirView* TNVWMain::OtherList() const {
    return FActiveList == LV2 ? LV1 : LV2;
}

QWidget* TNVWMain::FocusedControl() const {
    QWidget* focused = QApplication::focusWidget();
    // Returns null when the focus lies outside this window, for example in a dialog.
    return focused && isAncestorOf(focused) ? focused : nullptr;
}

bool TNVWMain::SecondFileWinShown() const {
    // Reads the option, not whether the panel is visible on screen.
    return Options().SecondFileWin;
}

void TNVWMain::StopUpdateTimer() {
    FUpdateTimer->stop();
}

void TNVWMain::StartUpdateTimer() {
    // The timer is not started before the window was shown.
    if (FShown)
        FUpdateTimer->start();
}

// ---- Caption and status bar ----

void TNVWMain::UpdateCaption() {
    QString caption = kTitle;
    const QString path = FActiveList->Path();
    if (!path.isEmpty()) {
        // A drive root such as "C:\" is shown by its volume name, any other folder by its path.
        const bool root = path.size() == 3 && path.endsWith(QLatin1String(":\\"));
        caption += QStringLiteral(" - ") +
                   (root ? TDriveInfo::Instance().VolumeName(path.at(0).toUpper(), doLongPrettyName)
                         : path);
        const QString mask = FActiveList->Mask();
        // A mask other than "*.*" is appended, for example "  (*.txt)" in the form FilterCaption
        // gives it.
        if (!mask.isEmpty() && mask != QLatin1String("*.*"))
            caption += QStringLiteral("  (%1)").arg(FilterCaption(mask));
    }
    setWindowTitle(caption);
    if (FTrayIcon)
        FTrayIcon->setToolTip(caption);
}

void TNVWMain::RefreshStatusBar(bool rereadRemote) {
    if (!FShown)
        return;
    const QString path = FActiveList->Path();
    std::optional<QString> viewer = FTextCommands->StatusText(FocusedControl());
    if (!viewer)
        viewer = FPictureCommands->StatusText();
    // A viewer's status text has priority over the drive panel.
    if (viewer) {
        FStatusPanels[0]->setText(*viewer);
    } else if (!path.isEmpty() && path.at(0).isLetter()) {
        const QChar drive = path.at(0).toUpper();
        TDriveInfo& drives = TDriveInfo::Instance();
        // Network drives are read only when rereadRemote asks for it; the timer's ticks pass
        // false.
        if (rereadRemote || drives.Data(drive).DriveType != dtRemote)
            drives.ReadDriveStatus(drive, dsSize);
        const TDriveInfoRec rec = drives.Data(drive);
        FStatusPanels[0]->setText(DrivePanelText(drive, rec.DriveReady, rec.Size, rec.Free));
    } else if (!path.isEmpty()) {
        FStatusPanels[0]->setText(FActiveList->PathValid()
                                      ? TDriveInfo::Instance().DisplayName(u'\\')
                                      : QStringLiteral("Laufwerk nicht bereit."));
    }
    SizeStatusPanels();
    // Virtual folders show only their count, and the selection panel is left as it was.
    if (FActiveList->IsVirtualFolderList()) {
        FStatusPanels[1]->setText(VirtualFolderPanelText(FActiveList->Count()));
        return;
    }
    const bool loading = FActiveList->Loading();
    // While loading, every number is 0 so no half-read totals appear.
    const int count = loading ? 0 : FActiveList->FileCount() + FActiveList->DirCount();
    const bool abbreviated = Options().SBAbbreviated;
    FStatusPanels[1]->setText(
        ContentsPanelText(count, loading ? 0 : FActiveList->TotalSize(), abbreviated));
    FStatusPanels[2]->setText(SelectionPanelText(loading ? 0 : FActiveList->SelCount(),
                                                 loading ? 0 : FActiveList->SelectedSize(),
                                                 abbreviated));
}

QString TNVWMain::StatusText(int panel) const {
    // Indices outside 0 ... 2 give an empty text.
    return panel >= 0 && panel < 3 ? FStatusPanels[panel]->text() : QString();
}

// ---- Tray ----

void TNVWMain::ApplyTray() {
    // Only where the desktop has a tray: elsewhere a hidden window could not come back.
    const bool wanted = Options().TrayApp && QSystemTrayIcon::isSystemTrayAvailable();
    if (!wanted) {
        // Removing the icon also removes its menu's connections through the icon.
        delete FTrayIcon;
        FTrayIcon = nullptr;
        return;
    }
    // An existing icon is kept; nothing is built twice.
    if (FTrayIcon)
        return;
    FTrayIcon = new QSystemTrayIcon(windowIcon(), this);
    FTrayIcon->setToolTip(windowTitle());
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("Wiederherstellen"), this, &TNVWMain::RestoreFromTray);
    menu->addAction(QStringLiteral("Beenden"), this, &QWidget::close);
    FTrayIcon->setContextMenu(menu);
    connect(FTrayIcon, &QSystemTrayIcon::activated, this, [this](auto reason) {
        // Only a plain click restores; other activations leave the window hidden.
        if (reason == QSystemTrayIcon::Trigger)
            RestoreFromTray();
    });
}

void TNVWMain::RestoreFromTray() {
    FTrayIcon->hide();
    showNormal();
    raise();
    activateWindow();
}

void TNVWMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && FTrayIcon && isMinimized()) {
        FTrayIcon->show();
        // Hidden after the state change has been handled, so the minimize is processed before the
        // window disappears.
        QTimer::singleShot(0, this, &QWidget::hide);
    }
}

// ---- Shut-down ----

void TNVWMain::closeEvent(QCloseEvent* event) {
    // A running load stops when its list goes with the window.
    PrepareClose();
    event->accept();
}

void TNVWMain::PrepareClose() {
    // A second call, such as from the destructor after closeEvent, returns at once.
    if (FClosing)
        return;
    FClosing = true;
    // The timer and all watches stop first, so nothing reads or refreshes while settings are
    // collected.
    FUpdateTimer->stop();
    TreeView1->Watcher()->SetWatchDirectory(false);
    LV1->SetWatchForChanges(false);
    LV2->SetWatchForChanges(false);
    const bool wasShown = FShown;
    // A modified text is offered for saving before anything goes.
    if (FQuickViewCommands)
        FQuickViewCommands->AskToSave();
    FShown = false;
    // Only a window that had been shown completely knows what to save.
    if (wasShown)
        CollectAndSaveSettings();
    hide();
    // From here ShowException shows nothing and the window counts as gone.
    FWindowCreated = false;
}

void TNVWMain::FormDestroy() {
    PrepareClose();
    if (auto* app = TNorvaneApplication::Instance())
        app->SetExceptionHandler({});
    if (!FTempFileName.isEmpty())
        platform::removeTempFile(FTempFileName);
    // The command box's batch file is a temporary file too and is removed along with the selection
    // list file.
    if (FDosCommands && !FDosCommands->BatchFile().isEmpty())
        platform::removeTempFile(FDosCommands->BatchFile());
    platform::removeCreatedTempFiles();
}
