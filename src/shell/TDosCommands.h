#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class QAction;
class TActionRegistry;
class TCommandContext;
class TDosPanel;
struct TOptions;

// The commands of the command box (TDosPanel) and the console: DOS (Ctrl+D, an empty console
// in the active folder), DOSAusfuehren, the insertion commands DOSDateiAlles, DOSDateiName
// and DOSPfad, and the check items DOSClose and DOSCommandLine, which flip
// Options().DosClose and Options().CommandLine.
//
// A typed command runs in a terminal emulator (platform::terminalEmulator, "-e") as
// "/bin/sh <batch file>" with the active folder's host path as working directory; the batch
// file (CreateExecFile) calls the command interpreter with "-c". "X:" and "CD path" are
// handled here and move the tree; nothing changes the process's current directory.
//
// Paths handed to the shell are host paths: the full path and the path the insertion
// commands put in are host paths, quoted by QuoteDosName when they hold more than plain
// characters (a name with a control character is refused with an error beep). With Shift or
// Ctrl held, the insertion commands put in the Windows short (8.3) path, or its last
// component, quoted the same way.
class TDosCommands : public QObject {
    Q_OBJECT

public:
    // context, registry and panel must outlive the commands.
    TDosCommands(TCommandContext& context, TActionRegistry& registry, TDosPanel& panel,
                 QObject* parent = nullptr);

    TDosPanel& Panel() const { return FPanel; }
    // The host path of the batch file the last command ran through; empty before the first.
    QByteArray BatchFile() const { return FBatchFile; }

    // Shows the panel from o.CommandLine and ticks DOSClose and DOSCommandLine.
    void ApplyOptions(const TOptions& o);

    // Enter in the box (and DOSAusfuehren): a drive, a "CD path", or a command to run;
    // shiftHeld makes the console close after the command.
    void RunBoxCommand(bool shiftHeld);
    // Records command in the history and runs it in a console window; a batch file that
    // cannot be written and a start that fails are reported with a message.
    void ExecDosCommand(const QString& command, bool closeAfter);
    // Runs a command line in a console through the batch file, in workingDir (a host path),
    // without the history: the function keys' lines. The launcher's code; a batch file that
    // cannot be written gives LaunchAccessDenied with the thread's last error kept.
    quint32 RunInConsole(const QByteArray& commandLine, const QByteArray& workingDir,
                         bool closeAfter);

    void DOSExecute();
    void DOSAusfuehrenExecute();
    void DOSDateiAllesExecute();
    void DOSDateiNameExecute();
    void DOSPfadExecute();
    void DOSCloseExecute();
    void DOSCommandLineExecute();
    void DOSCommandLineUpdate();
    // The availability of every command of the box, also run when the box gets the focus.
    void DOSUpdate();

    // For the window's keys. Ctrl+Tab: focuses the box when the panel is shown; false when
    // it is not. Ctrl+Enter / Shift+Ctrl+Enter: the first selected item's name / full path,
    // quoted as above, in place of the box's selection; false without such an item or with
    // the panel hidden.
    bool FocusCmdBox();
    bool InsertNameAtCaret();
    bool InsertFullPathAtCaret();

private:
    enum class TInsert { FullPath, Name, TreePath };
    // The batch file in a terminal emulator, in folder (a host path).
    static quint32 StartBatchFile(const QByteArray& batchFile, const QByteArray& folder);
    void ChangeDrive(const QString& text, QChar letter);
    void ChangeDirectory(const QString& path);
    // Selects the tree's folder, expands it one level and scrolls it into view.
    void MoveTree(const QString& directory);
    // The text an insertion command puts in; nothing when there is none (no item, a name
    // with a control character: that one beeps).
    std::optional<QString> InsertionText(TInsert what, bool shortForm) const;
    void Insert(TInsert what);
    // The Windows path of the active list's first selected item, except the parent entry.
    std::optional<QString> FirstSelectedPath() const;
    bool TreeHasRealDirectory() const;
    void ShowPathError(const QString& text);

    TCommandContext& FContext;
    TDosPanel& FPanel;
    QAction* FDos = nullptr;
    QAction* FAusfuehren = nullptr;
    QAction* FDateiAlles = nullptr;
    QAction* FDateiName = nullptr;
    QAction* FPfad = nullptr;
    QAction* FClose = nullptr;
    QAction* FCommandLine = nullptr;
    QByteArray FBatchFile;
};
