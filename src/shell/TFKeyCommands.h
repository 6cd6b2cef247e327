#pragma once

#include "shell/FKeyPlaceholders.h"
#include "shell/TFKeyBar.h"

#include <QObject>

#include <functional>

class QMenu;
class QToolBar;
class TCommandContext;
class TDirView;

// The programmable function keys: runs entry n of a set (Shift+Fn, Ctrl+Fn, the bar's
// buttons, the menu items), keeps the shown set, the bar and the function-key menus.
// An entry with a program starts that program itself with the expanded parameters as its
// argument vector; one without runs its parameters as a shell line in a console. Both start
// in the host directory of the tree's current directory.
class TFKeyCommands : public QObject {
    Q_OBJECT

public:
    // Runs a shell line in a console; closeAfter as the option "DosClose". Returns the
    // launcher's code.
    using TConsoleRunner = std::function<quint32(const QByteArray& commandLine,
                                                 const QByteArray& workingDir, bool closeAfter)>;

    // context must outlive the commands; toolbar is filled with the bar. selectionListFile
    // gives the host path of the list file "[*]" writes (made at start-up; may be empty).
    TFKeyCommands(TCommandContext& context, QToolBar* toolbar,
                  std::function<QByteArray()> selectionListFile, QObject* parent = nullptr);

    // Takes the entries from the options, finds their icons (with "UseProgIcons": the
    // program's, or the command interpreter's for an entry with parameters only) and
    // relabels bar and menus.
    void ApplyOptions(const TOptions& options);

    // Runs entry n (1 to 12) of set (0 Shift, 1 Ctrl). False when the entry is not
    // defined (the key then goes on to its usual handling); n outside 1 to 12 beeps.
    // A failed start is reported; a cancelled question ends the run silently.
    bool RunEntry(int set, int n);
    // Shows set on the bar: relabels when the bar is visible and the set changed, or when
    // force is set.
    void SetShownSet(int set, bool force = false);
    int ShownSet() const { return FShownSet; }
    // The entry with its icon index found.
    const TFKeyEntry& Entry(int set, int n) const;

    // Adds MenuSF1 ... MenuSF12, a divider and MenuCF1 ... MenuCF12 to menu: caption, tab
    // and "Umsch+Fn" or "Strg+Fn", only for defined entries; the divider only when both
    // groups show items. The items follow later option changes.
    void FillMenu(QMenu* menu);

    // Replaces the console runner (default: the launcher's console command line).
    void SetConsoleRunner(TConsoleRunner runner) { FConsoleRunner = std::move(runner); }
    // Replaces the questions of the placeholders ("[?]", "[?F]", "[?V]"); empty functions
    // keep the window's dialogs.
    void SetPrompts(const TFKeyPrompts& prompts);

    TFKeyBar* Bar() const { return FBar; }

private:
    TFKeyValues CollectValues() const;
    TFKeyPrompts Prompts() const;
    QIcon FindIcon(const TFKeyEntry& entry) const;
    // The host path of the program to start: a Windows path through the drive map, a
    // plain name along PATH only; a stored path that is gone is looked up along PATH.
    QByteArray ProgramPath(const QString& program) const;
    void Start(const TFKeyEntry& entry, const TFKeyValues& values);
    void ShowLaunchError(const QString& file, quint32 code);
    void UpdateMenus();

    TCommandContext& FContext;
    TFKeyBar* FBar;
    std::function<QByteArray()> FSelectionListFile;
    TFKeyTable FEntries;
    TFKeyIcons FIcons;
    bool FUseProgIcons = true;
    bool FDosClose = false;
    int FShownSet = 0;
    TConsoleRunner FConsoleRunner;
    TFKeyPrompts FPrompts;
    std::array<std::array<QAction*, 12>, 2> FMenuItems{};
    QAction* FMenuDivider = nullptr;
};
