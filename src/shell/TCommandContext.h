#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;
class TDirHistory;
class TDirView;
class TDriveView;
class TOxListView;
class TSelDirDialog;

// What the main window tells its command classes: the active and the other file window, the
// tree, the focus, and the few services of the window a command needs. The command classes
// see the window only through this, so they do not depend on TNVWMain.
class TCommandContext {
public:
    virtual ~TCommandContext() = default;

    // The file window the file commands work on (LV1 at start) and the other one. Both
    // always exist; whether the other is shown says SecondFileWinShown.
    virtual TDirView* ActiveList() const = 0;
    virtual TDirView* OtherList() const = 0;
    virtual TOxListView* ViewOf(TDirView* list) const = 0;
    virtual TDriveView* Tree() const = 0;
    // The directory history of a file window (LV1's or LV2's).
    virtual TDirHistory& HistoryOf(TDirView* list) = 0;
    // The control of the window that has the focus, or nullptr.
    virtual QWidget* FocusedControl() const = 0;
    virtual bool SecondFileWinShown() const = 0;
    // LV1 (number 1) or LV2 (number 2).
    virtual TDirView* FileWindow(int number) const = 0;
    // Focuses the file window, which becomes the active one.
    virtual void FocusList(TDirView* list) = 0;
    // Shows or hides the second file window ("SecondFileWin"); hiding makes LV1 active.
    virtual void ShowSecondFileWin(bool show) = 0;
    virtual bool StartupFinished() const = 0;

    // The window's message box (kind, help context and buttons as platform::showMessageBox).
    virtual int ShowMessageDlg(const QString& text, int kind, int helpContext, int buttons) = 0;
    virtual void RefreshStatusBar(bool rereadRemote = true) = 0;
    // The folder choice dialog over the window, prepared as for every use (TFolderChooser):
    // the chosen folder, or nothing when cancelled.
    virtual std::optional<QString>
    ChooseFolder(const QString& caption, const QString& start, int helpContext,
                 const std::function<void(TSelDirDialog&)>& adjust = {}) = 0;
    // The update timer stops while a command rearranges both lists, and runs again after.
    virtual void StopUpdateTimer() = 0;
    virtual void StartUpdateTimer() = 0;
};
