#pragma once

#include "shell/TCommandContext.h"

#include "platform/WinPath.h"

#include <QMainWindow>

#include <QStringList>
#include <memory>

#include <array>
#include <exception>
#include <functional>
#include <vector>

class QAbstractItemView;
class QLabel;
class QSplitter;
class QSystemTrayIcon;
class QTimer;
class QToolBar;
class TActionRegistry;
class TFileCommands;
class TFKeyCommands;
class TFileOperationDialogs;
class TDriveBar;
class TDosCommands;
class TDosPanel;
class TDriveCommands;
class TFileWindowBar;
class THistoryCommands;
class TWindowCommands;
class TDirView;
class TNavigationCommands;
class TViewStyleCommands;
class TDriveView;
class TOxDriveComboBox;
class TOxListView;
class TShellCommands;
class TOxDirPanel;
class TPictureBox;
class TPictureCommands;
class TThumbnailProvider;
class TQuickViewCommands;
class TQuickViewPanel;
class TTextCommands;
class TTextFileView;
class THexEditor;
class TKeyboardMap;
class TSplashWindow;
struct TListSettings;
struct TOptions;

// Messages the main window posts to itself, numbered as the window messages they were.
enum TMainWindowMessage : int {
    UM_SYNC_COLUMNS = 0x400 + 0x142,
    UM_STARTUP_DONE = 0x400 + 0x144,
    UM_VIEW_FILE = 0x400 + 0x148,
    UM_COMBINE_FILE = 0x400 + 0x149,
    UM_QUICKVIEW_REFRESH = 0x400 + 0x14B,
};

// The main window: the directory tree (TreeView1) on the left, which drives the active one
// of two file windows (LV1, LV2), the status bar, the tray icon, and the program's spine from
// start-up (FormCreate, CompleteStartup, FormShow) to shut-down (PrepareClose, FormDestroy).
// The commands live in command classes that see the window as their TCommandContext and
// register their actions in the window's TActionRegistry.
class TNVWMain : public QMainWindow, public TCommandContext {
    Q_OBJECT

public:
    // args as the program got them (args[0] is the program); splash may be null and is
    // closed by FormShow.
    // programDir is where the default settings file and "EXCLUDE.TXT" are looked for
    // (a host directory; the program's own folder when empty).
    TNVWMain(const QStringList& args, TSplashWindow* splash = nullptr,
             const QString& programDir = QString());
    ~TNVWMain() override;

    // The routine through which the window reports to the user: kind 0 warning, 1 error,
    // 2 information, 3 confirmation, 4 custom; buttons a bit set; returns the result
    // (1 OK ... 10 Yes to all).
    int ShowMessageDlg(const QString& text, int kind, int helpContext, int buttons) override;

    TDriveView* TreeView1 = nullptr;
    // The drive box above the tree, linked to it.
    TOxDriveComboBox* DriveBox = nullptr;
    TDirView* LV1 = nullptr;
    TDirView* LV2 = nullptr;
    TOxListView* LV1View = nullptr;
    TOxListView* LV2View = nullptr;

    // TCommandContext
    TDirView* ActiveList() const override { return FActiveList; }
    TDirView* OtherList() const override;
    TOxListView* ViewOf(TDirView* list) const override;
    TDriveView* Tree() const override { return TreeView1; }
    TDirHistory& HistoryOf(TDirView* list) override;
    QWidget* FocusedControl() const override;
    bool SecondFileWinShown() const override;
    TDirView* FileWindow(int number) const override { return number == 2 ? LV2 : LV1; }
    void FocusList(TDirView* list) override;
    void ShowSecondFileWin(bool show) override;
    bool StartupFinished() const override { return FStartupFinished; }
    void StopUpdateTimer() override;
    void StartUpdateTimer() override;

    // The row above a file window with its history box and buttons.
    TFileWindowBar* BarOf(TDirView* list) const;

    // Every command of the window by its name.
    TActionRegistry* Actions() const { return FActions; }
    // The function keys and their bar "Programme" (ToolBarFKeys).
    TFKeyCommands* FKeyCommands() const { return FFKeyCommands; }
    // The drive commands, for RescanDriveExecute, which has no action.
    TDriveCommands* DriveCommands() const { return FDriveCommands; }
    // The quick view and its viewers' commands.
    TQuickViewCommands* QuickViewCommands() const { return FQuickViewCommands; }
    TTextCommands* TextCommands() const { return FTextCommands; }
    TThumbnailProvider* Thumbnails() const { return FThumbnails.get(); }
    // The command box and its commands (the keys Ctrl+Tab and Ctrl+Enter reach them here).
    TDosCommands* DosCommands() const { return FDosCommands; }
    // The update pass: every command's update function decides its enabled and checked
    // state. Runs on every tick of the update timer and when the focus, the active list,
    // its contents or its selection change.
    void UpdateActions();

    QString IniFileName() const { return FIniFileName; }
    QByteArray SelectionListFile() const { return FTempFileName; }
    const QStringList& ExcludeList() const { return FExcludeList; }
    QString StatusText(int panel) const;

    // Caption texts: the title, " - " and the active directory (a drive root by its name),
    // and the active list's mask when it filters.
    void UpdateCaption();
    // Refreshes the three panels; the drive's sizes are read anew, on a network drive only
    // when rereadRemote is set.
    void RefreshStatusBar(bool rereadRemote = true) override;
    // Through TFolderChooser, over this window and its tree.
    std::optional<QString>
    ChooseFolder(const QString& caption, const QString& start, int helpContext,
                 const std::function<void(TSelDirDialog&)>& adjust = {}) override;

    // Pushes the options into every control: runs each step that a control registered
    // with AddApplyStep, in order.
    void ApplyOptions();
    void AddApplyStep(std::function<void(const TOptions&)> step);

signals:
    // The start file was looked up (found or not) and the start-up is complete.
    void StartupShown();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void CompleteStartup();
    void FormShow();
    void ShowStartFile();
    void PrepareClose();
    void FormDestroy();

    void LoadAndApplySettings();
    void CollectAndSaveSettings();
    void RegisterApplySteps();
    void ApplyListOptions(TDirView* list, TOxListView* view, const TListSettings& settings);
    void ApplyListView(TOxListView* view, const TListSettings& settings);
    void CollectListSettings(TDirView* list, TOxListView* view, TListSettings& settings);
    void CreateControls();
    TOxListView* CreateFileWindow(TDirView* list, const QString& name);
    void ConnectList(TDirView* list);
    void InstallApplicationHooks();
    void ShowException(const std::exception& e);
    void CreateTree();
    void ConnectTreeFolderChanges();
    void ApplyTreeOptions(const TOptions& o);
    // Selects the directory's node in the tree, which points the active list at it. A
    // directory that cannot be read gives way to its drive's root, and that to C:.
    void SelectDirectory(const QString& directory);
    // The tree's selection changed: the active list loads the path, or only takes it when
    // the drive is not ready.
    void TreeDirectoryChanged(const QString& path, bool driveReady);
    void DeviceChanged();
    // ---- Drive box, drive bar and drive commands (TNVWMainDrives.cpp) ----
    // The tree with the drive box above it.
    QWidget* CreateTreePanel();
    // The drive bar ("ToolbarDrives" and its shortcuts) and the drive commands.
    void CreateDriveControls();
    // The drives changed: the drive box, the drive bar and an open overview read them again.
    void RefreshDriveControls();
    // The function-key bar and its commands.
    void CreateFKeyControls();
    void ApplyTray();
    void RestoreFromTray();

    void ListStartLoading(TDirView* list);
    void ListLoaded(TDirView* list);
    void ListError(TDirView* list, const QString& path, quint32 code);
    void SetActiveList(TDirView* list);
    void CreateCommands();
    // The file windows' own events: opening an item and keeping their columns alike.
    void ConnectListViews();
    // Opens the item at row of list: a folder (or "..") is entered; files, shortcuts and the
    // items of a recycle bin go to the shell commands (TShellCommands::ExecFile), whose
    // failure is shown as an exception.
    void ListExecFile(TDirView* list, int row);
    // list shows path: through the tree when it is the active list.
    void EnterDirectory(TDirView* list, const QString& path);
    // The floppy read test before a copy or move (TSourceCheck); false cancels it.
    bool VerifyFloppySources(QStringList& sources, QList<platform::FileIdentity>* identities);
    // After a drop on a list: the undo's engine, the other list, the tree and the status bar.
    void ListFilesDropped(TDirView* list, const QString& target, const QStringList& from,
                          Qt::DropAction effect);

    // ---- The quick view (TNVWMainQuickView.cpp) ----
    // The tree and the file windows above the quick view's panel, in one splitter.
    QWidget* CreateQuickViewArea(QWidget* panes);
    void CreateQuickViewCommands();
    // Shows or hides the panel below the file windows.
    void ShowQuickView(bool on);
    // Puts the quick view's panel below the panes or, with FileDisplayPos 1 and two file
    // windows, in place of the inactive file window.
    void PlaceQuickView();
    void CreateThumbnailProvider();
    void CollectQuickViewSettings(TOptions& o) const;

    // ---- Keys the window looks at first (TNVWMainKeys.cpp) ----
    void CreateKeyboardMap();
    // F4: the history box of a focused file window, the drive box of the focused tree, opened.
    bool OpenDropDownOf(QWidget* focused);

    // ---- File window bars and histories (TNVWMainWindows.cpp) ----
    QWidget* CreateFileWindowPanel(TDirView* list, TOxListView* view, int number);
    void ConnectBar(TFileWindowBar* bar, TDirView* list);
    void TriggerAction(const char* name);
    // The path a history records: in the letter case the file system stores, unless the
    // names are shown as stored ("FileNameDisplay" 0).
    QString HistoryPath(const QString& path) const;
    void RestoreHistories();
    // The histories and the tree's width into the options, before they are saved.
    void CollectWindowLayout(TOptions& o) const;
    // Marks the active window: its activate button down, the other history box (or, with
    // the tree focused and one window, the active one) in "Color" when "UseColor" is on;
    // activate buttons only with two windows and without "AutoActivate".
    void ShowActiveWindow();
    // The second window's visibility, the arrangement ("DividerStyle") and the divider.
    void ApplyArrangement(const TOptions& o);
    // Puts the divider at the stored position of the arrangement, made valid first.
    void PlaceDivider();
    // Minimum sizes, the divider's and the viewports' watching.
    void ArrangePanels();
    // Accessible names of the splitters, their handles and the status bar.
    void NameForScreenReaders();
    // Panel 0 as wide as its text and 15 pixels, at least a fifth of the window; panel 1
    // half of the rest.
    void SizeStatusPanels();
    // The name of the standard filter whose mask this is, else the mask itself.
    static QString FilterCaption(const QString& mask);
    // While the active list loads, panel 1 counts its files in hundreds.
    void CountLoadedFiles(TDirView* list);
    void RightPanelResized();
    void DividerMoved();
    // With "AutoActivate", the control the mouse moves over takes the focus (not while a
    // name is edited).
    void AutoActivateOver(QObject* watched, QEvent* event);
    // Both file windows' views and the tree.
    std::array<QAbstractItemView*, 3> ItemViews() const;

    QStringList FArgs;
    TSplashWindow* FSplash;
    QString FProgramDir;
    QString FIniFileName;
    QString FStartFileName;
    int FStartItem = -1;
    QByteArray FSearchPath;
    QByteArray FTempFileName;
    QString FBatchFileName;
    QStringList FExcludeList;
    bool FWindowCreated = false;
    bool FStartupFinished = false;
    bool FShown = false;
    bool FClosing = false;
    bool FAutoViewStartFile = true;
    bool FFormShowDone = false;
    int FErrorCount = 0;
    TDirView* FActiveList = nullptr;
    QSplitter* FMainSplitter = nullptr;
    QSplitter* FRightPanel = nullptr;
    TActionRegistry* FActions = nullptr;
    TNavigationCommands* FNavigationCommands = nullptr;
    TViewStyleCommands* FViewStyleCommands = nullptr;
    THistoryCommands* FHistoryCommands = nullptr;
    TFileWindowBar* FBars[2] = {};
    TWindowCommands* FWindowCommands = nullptr;
    TFileCommands* FFileCommands = nullptr;
    TShellCommands* FShellCommands = nullptr;
    TKeyboardMap* FKeyboardMap = nullptr;
    TFileOperationDialogs* FFileOperationDialogs = nullptr;
    QToolBar* FToolbarDrives = nullptr;
    TDriveBar* FDriveBar = nullptr;
    TDriveCommands* FDriveCommands = nullptr;
    TFKeyCommands* FFKeyCommands = nullptr;
    TDosPanel* FDosPanel = nullptr;
    TDosCommands* FDosCommands = nullptr;
    QSplitter* FBottomSplitter = nullptr;
    TQuickViewPanel* FQuickViewPanel = nullptr;
    TTextFileView* FTextView = nullptr;
    THexEditor* FHexView = nullptr;
    TPictureBox* FPictureBox = nullptr;
    TOxDirPanel* FDirPanel = nullptr;
    TQuickViewCommands* FQuickViewCommands = nullptr;
    TTextCommands* FTextCommands = nullptr;
    TPictureCommands* FPictureCommands = nullptr;
    // Shared with the lists' icon workers, which may still run when the window is gone.
    std::shared_ptr<TThumbnailProvider> FThumbnails;
    QSize FLastRightSize;
    int FPlacingDivider = 0;
    int FShownFileCount = 0;
    QWidget* FPanelRight1 = nullptr;
    QWidget* FPanelRight2 = nullptr;
    QLabel* FStatusPanels[3] = {};
    QTimer* FUpdateTimer = nullptr;
    std::vector<std::function<void(const TOptions&)>> FApplySteps;
    QSystemTrayIcon* FTrayIcon = nullptr;
};
