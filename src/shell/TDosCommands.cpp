/*
 * Connects the command box panel and the console to actions registered with the action registry.
 * Text typed in the box goes through RunBoxCommand, which classifies it as a drive change or a CD,
 * both of which move the tree, or as a command that is written into a batch file and started in a
 * terminal emulator in the active folder. The insertion commands build a quoted path or name from
 * the active list's first selected item or from the tree. DOSUpdate enables the actions and the
 * panel's tool buttons from the tree's folder, the selection, the box text and
 * Options().CommandLine.
 */
#include "shell/TDosCommands.h"

#include "filelist/TDirView.h"
#include "fileops/DosCommandLine.h"
#include "fileops/ui/TDosPanel.h"
#include "platform/Launcher.h"
#include "platform/ShortNames.h"
#include "platform/Win32Error.h"
#include "platform/WinPath.h"
#include "platform/ui/MessageBox.h"
#include "shell/LaunchErrorText.h"
#include "shell/TActionRegistry.h"
#include "shell/TCommandContext.h"
#include "shell/settings/TOptions.h"
#include "tree/TDriveInfo.h"
#include "tree/ui/TDriveView.h"
#include "tree/ui/TOxComboBox.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QToolButton>

namespace {

// The help context of the messages about a drive or folder typed into the box.
constexpr int kDosHelpContext = 100;

// The message names what failed to start and adds LaunchErrorText's explanation of the launcher's
// code on a second line.
QString launchFailureText(const QString& what, quint32 code) {
    return QStringLiteral("Fehler beim Ausführen von: ") + what + u'\n' + LaunchErrorText(code);
}

// With no backslash, lastIndexOf gives -1, so the whole string is returned; "C:\DIR\A.TXT" gives
// "A.TXT".
QString lastComponent(const QString& windowsPath) {
    return windowsPath.mid(windowsPath.lastIndexOf(u'\\') + 1);
}

// The host-path counterpart: the part after the last '/', or the whole array when there is none.
QByteArray lastHostComponent(const QByteArray& hostPath) {
    return hostPath.mid(hostPath.lastIndexOf('/') + 1);
}

// Read at the moment the command runs, so a menu click with Shift or Ctrl held also picks the
// short form.
bool shortFormHeld() {
    return QGuiApplication::keyboardModifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
}

} // namespace

// Each action gets an execute callback and, for DOS and DOSCommandLine, an update callback. The
// registry is not kept, so it is only needed here.
TDosCommands::TDosCommands(TCommandContext& context, TActionRegistry& registry, TDosPanel& panel,
                           QObject* parent)
    : QObject(parent), FContext(context), FPanel(panel) {
    FDos = registry.AddCommand(
        this, QStringLiteral("DOS"), QStringLiteral("D&OS-Shell"),
        QKeySequence(Qt::CTRL | Qt::Key_D), [this] { DOSExecute(); }, [this] { DOSUpdate(); });
    FDos->setToolTip(QStringLiteral("DOS-Fenster öffnen"));
    FDos->setStatusTip(QStringLiteral("DOS-Fenster öffnen"));
    FAusfuehren =
        registry.AddCommand(this, QStringLiteral("DOSAusfuehren"), QStringLiteral("Ausführen"), {},
                            [this] { DOSAusfuehrenExecute(); });
    FDateiAlles =
        registry.AddCommand(this, QStringLiteral("DOSDateiAlles"),
                            QStringLiteral("Pfad und Dateiname einfügen (Umsch+Strg+Eingabe)"), {},
                            [this] { DOSDateiAllesExecute(); });
    FDateiName = registry.AddCommand(this, QStringLiteral("DOSDateiName"),
                                     QStringLiteral("Dateiname einfügen (Strg+Eingabe)"), {},
                                     [this] { DOSDateiNameExecute(); });
    FPfad = registry.AddCommand(this, QStringLiteral("DOSPfad"), QStringLiteral("Pfad einfügen"),
                                {}, [this] { DOSPfadExecute(); });
    FClose = registry.AddCommand(this, QStringLiteral("DOSClose"),
                                 QStringLiteral("DOS-Fenster schließen"), {},
                                 [this] { DOSCloseExecute(); });
    FClose->setCheckable(true);
    FCommandLine = registry.AddCommand(
        this, QStringLiteral("DOSCommandLine"), QStringLiteral("DOS-Kommandozeile anzeigen"), {},
        [this] { DOSCommandLineExecute(); }, [this] { DOSCommandLineUpdate(); });
    FCommandLine->setCheckable(true);

    // The panel's context menu shares these action objects, so their enabled and checked states
    // show in the menu too.
    QMenu* popup = FPanel.PopupMenu();
    popup->addActions({FClose, FCommandLine});
    popup->addSeparator();
    popup->addAction(FAusfuehren);
    popup->addSeparator();
    popup->addActions({FDateiName, FPfad, FDateiAlles});
    popup->addSeparator();
    popup->addAction(QStringLiteral("Kopieren"), &FPanel, &TDosPanel::Copy);
    popup->addAction(QStringLiteral("Auschneiden"), &FPanel, &TDosPanel::Cut);
    popup->addAction(QStringLiteral("Einfügen"), &FPanel, &TDosPanel::Paste);

    // BoxEntered reruns DOSUpdate, so the buttons match the box's state each time the box is
    // entered.
    connect(&FPanel, &TDosPanel::ExecuteRequested, this, &TDosCommands::RunBoxCommand);
    connect(&FPanel, &TDosPanel::BoxEntered, this, &TDosCommands::DOSUpdate);
    // These object names must match the table in DOSUpdate, which enables the same tool buttons by
    // name; an unknown name does nothing.
    connect(&FPanel, &TDosPanel::ButtonClicked, this, [this](const QString& name) {
        if (name == u"DOSbtnExec")
            DOSAusfuehrenExecute();
        else if (name == u"DOSbtnPfadDatei")
            DOSDateiAllesExecute();
        else if (name == u"DOSbtnPfad")
            DOSPfadExecute();
        else if (name == u"DOSbtnDatei")
            DOSDateiNameExecute();
    });
}

// Visibility follows the option directly; the checks mirror the options for the menu.
void TDosCommands::ApplyOptions(const TOptions& o) {
    FPanel.setVisible(o.CommandLine);
    FCommandLine->setChecked(o.CommandLine);
    FClose->setChecked(o.DosClose);
}

// ---- Running what was typed ----

void TDosCommands::RunBoxCommand(bool shiftHeld) {
    // The box's whole text is classified each time; an empty text returns without touching the
    // history.
    const TDosCommand command = ClassifyDosCommand(FPanel.Text());
    switch (command.Kind) {
    case TDosCommandKind::Empty:
        return;
    case TDosCommandKind::Drive:
        // For a drive, Argument's first character is the letter and Text is what was typed, which
        // goes into the history.
        ChangeDrive(command.Text, command.Argument.at(0));
        return;
    case TDosCommandKind::ChangeDir:
        ChangeDirectory(command.Argument);
        return;
    case TDosCommandKind::Execute:
        // The console closes afterwards when the DosClose option is on or Shift was held; either
        // one is enough.
        ExecDosCommand(command.Text, Options().DosClose || shiftHeld);
        return;
    }
}

// Only an upper-case letter from A to Z that TDriveInfo reports valid passes; anything else gives
// the path error and leaves the tree alone.
void TDosCommands::ChangeDrive(const QString& text, QChar letter) {
    if (letter < u'A' || letter > u'Z' || !TDriveInfo::Instance().IsValid(letter)) {
        ShowPathError(QStringLiteral("Ausgewähltes Laufwerk nicht gültig: ") + u' ' + text);
        return;
    }
    MoveTree(QString(letter) + QStringLiteral(":\\"));
    // The drive goes into the box's history only when the tree shows a directory after the move.
    if (!FContext.Tree()->Directory().isEmpty())
        FPanel.PushHistory(text);
}

void TDosCommands::ChangeDirectory(const QString& path) {
    // A relative path is resolved against the active list's folder, not the tree's; an empty
    // result means the folder was not found.
    const QString folder = ResolveDosDirectory(FContext.ActiveList()->Path(), path);
    if (folder.isEmpty())
        ShowPathError(QStringLiteral("Ausgewählter Pfad nicht vorhanden:\n") + path);
    else
        MoveTree(folder);
    // The "CD" line is recorded even when the folder was not found.
    FPanel.PushHistory(QStringLiteral("CD ") + path);
}

void TDosCommands::MoveTree(const QString& directory) {
    TDriveView* tree = FContext.Tree();
    // SetDirectory gives no node when the folder cannot be shown; then nothing is expanded or
    // selected.
    if (TTreeNode* node = tree->SetDirectory(directory)) {
        tree->ExpandNode(node);
        tree->SelectNode(node);
    }
}

void TDosCommands::ShowPathError(const QString& text) {
    FContext.ShowMessageDlg(text, platform::MessageError, kDosHelpContext,
                            platform::ButtonOK | platform::ButtonHelp);
}

void TDosCommands::ExecDosCommand(const QString& command, bool closeAfter) {
    if (command.isEmpty())
        return;
    // AddDosHistory works on a copy of the panel's history, and its result decides whether the
    // command is pushed into the real one.
    QStringList history = FPanel.History();
    if (AddDosHistory(history, command, QString::fromUtf8(platform::commandInterpreter())))
        FPanel.PushHistory(command);
    const QByteArray batchFile = CreateExecFile(closeAfter, command);
    // FBatchFile keeps the previous file when writing fails, so BatchFile() names the last file
    // actually written.
    if (!batchFile.isEmpty())
        FBatchFile = batchFile;
    if (batchFile.isEmpty()) {
        // The system error text is read while the arguments are built, before the dialog can run
        // other calls that change the last error.
        FContext.ShowMessageDlg(QStringLiteral("Fehler beim Ausführen von: ") + command +
                                    QStringLiteral("\nDie Stapeldatei %1 kann nicht geschrieben "
                                                   "werden: %2")
                                        .arg(QString::fromLatin1(kDosBatchFileName),
                                             platform::systemErrorText(platform::lastError())),
                                platform::MessageError, 0, platform::ButtonOK);
        return;
    }
    // A folder with no host path is reported as LaunchPathNotFound without starting anything.
    const std::optional<QByteArray> folder = platform::toHostPath(FContext.ActiveList()->Path());
    const quint32 code =
        folder ? StartBatchFile(batchFile, *folder) : quint32(platform::LaunchPathNotFound);
    if (!platform::launchSucceeded(code))
        FContext.ShowMessageDlg(launchFailureText(command, code), platform::MessageError, 0,
                                platform::ButtonOK);
}

// No terminal emulator is reported as LaunchFileNotFound. Otherwise the argument list is the
// terminal, "-e", "/bin/sh" and the batch file, run with folder as working directory.
quint32 TDosCommands::StartBatchFile(const QByteArray& batchFile, const QByteArray& folder) {
    const QByteArray terminal = platform::terminalEmulator();
    if (terminal.isEmpty())
        return platform::LaunchFileNotFound;
    return platform::startProgram({terminal, "-e", "/bin/sh", batchFile}, folder);
}

// Shares ExecDosCommand's batch-file path but skips the history and reports errors only through
// the returned code.
quint32 TDosCommands::RunInConsole(const QByteArray& commandLine, const QByteArray& workingDir,
                                   bool closeAfter) {
    const QByteArray batchFile = CreateExecFile(closeAfter, commandLine);
    if (batchFile.isEmpty())
        return platform::LaunchAccessDenied;
    FBatchFile = batchFile;
    return StartBatchFile(batchFile, workingDir);
}

// ---- Actions ----

void TDosCommands::DOSExecute() {
    // Opens an empty console in the active list's folder; the failure message names the command
    // interpreter.
    const std::optional<QByteArray> folder = platform::toHostPath(FContext.ActiveList()->Path());
    const quint32 code =
        folder ? platform::openConsole(*folder) : quint32(platform::LaunchPathNotFound);
    if (!platform::launchSucceeded(code))
        FContext.ShowMessageDlg(
            launchFailureText(QString::fromUtf8(platform::commandInterpreter()), code),
            platform::MessageError, 0, platform::ButtonOK);
}

void TDosCommands::DOSAusfuehrenExecute() {
    // Only Shift counts here; Ctrl does not select close-after.
    RunBoxCommand(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
}

void TDosCommands::DOSDateiAllesExecute() {
    Insert(TInsert::FullPath);
}

void TDosCommands::DOSDateiNameExecute() {
    Insert(TInsert::Name);
}

void TDosCommands::DOSPfadExecute() {
    Insert(TInsert::TreePath);
}

// Toggles the shared option; the check mark is set from it rather than from the action's own
// toggled state.
void TDosCommands::DOSCloseExecute() {
    Options().DosClose = !Options().DosClose;
    FClose->setChecked(Options().DosClose);
}

void TDosCommands::DOSCommandLineExecute() {
    Options().CommandLine = !Options().CommandLine;
    // Hiding the panel does not clear its text or history.
    FPanel.setVisible(Options().CommandLine);
    DOSCommandLineUpdate();
}

void TDosCommands::DOSCommandLineUpdate() {
    FCommandLine->setChecked(Options().CommandLine);
    FClose->setChecked(Options().DosClose);
}

// Example: box shown, the tree in a real folder, nothing selected and text typed. Then DOS,
// DOSPfad and DOSAusfuehren are enabled, while DOSDateiAlles and DOSDateiName are not.
void TDosCommands::DOSUpdate() {
    const bool real = TreeHasRealDirectory();
    const bool on = Options().CommandLine;
    const bool item = on && real && FirstSelectedPath().has_value();
    FDos->setEnabled(real);
    FDateiAlles->setEnabled(item);
    FDateiName->setEnabled(item);
    FPfad->setEnabled(on && real);
    FAusfuehren->setEnabled(on && real && !FPanel.Text().isEmpty());
    const std::pair<const char*, QAction*> buttons[] = {{"DOSbtnExec", FAusfuehren},
                                                        {"DOSbtnPfadDatei", FDateiAlles},
                                                        {"DOSbtnPfad", FPfad},
                                                        {"DOSbtnDatei", FDateiName}};
    // Buttons are found by object name under the panel; a missing one is skipped.
    for (const auto& [name, action] : buttons) {
        if (auto* button = FPanel.findChild<QToolButton*>(QString::fromLatin1(name)))
            button->setEnabled(action->isEnabled());
    }
}

// ---- Inserting names ----

bool TDosCommands::TreeHasRealDirectory() const {
    const QString directory = FContext.Tree() ? FContext.Tree()->Directory() : QString();
    QString root;
    QString rest;
    return platform::splitWindowsRoot(directory, &root, &rest);
}

// Only the first selected item in list order counts. If it is the parent entry, the result is
// nothing, even when other items are selected.
std::optional<QString> TDosCommands::FirstSelectedPath() const {
    const TDirView& list = *FContext.ActiveList();
    if (list.SelCount() == 0)
        return std::nullopt;
    for (int i = 0; i < list.Count(); ++i) {
        const TFileRec& rec = list.Item(i);
        if (!rec.Selected)
            continue;
        if (rec.IsParentEntry)
            return std::nullopt;
        // In the recycle bin view, the shell's parsing name stands in for folder plus name when it
        // is present.
        if (list.IsRecycleBinView() && rec.Shell && !rec.Shell->ParsingName.isEmpty())
            return rec.Shell->ParsingName;
        const QString path = list.Path();
        // Examples: "C:\" with "a.txt" gives "C:\a.txt"; "C:\Dir" with "a.txt" gives
        // "C:\Dir\a.txt".
        return path.endsWith(u'\\') ? path + rec.Name : path + u'\\' + rec.Name;
    }
    return std::nullopt;
}

// TreePath takes the tree's directory; the other kinds take the first selected item. An empty path
// gives nothing without a beep.
std::optional<QString> TDosCommands::InsertionText(TInsert what, bool shortForm) const {
    const std::optional<QString> path = what == TInsert::TreePath
                                            ? std::optional<QString>(FContext.Tree()->Directory())
                                            : FirstSelectedPath();
    if (!path || path->isEmpty())
        return std::nullopt;
    QByteArray text;
    if (shortForm) {
        const QString shortPath = platform::shortPathName(*path);
        if (shortPath.isEmpty())
            return std::nullopt;
        // A name is cut from the short path at its last backslash, since shortPathName returns a
        // Windows path.
        text = (what == TInsert::Name ? lastComponent(shortPath) : shortPath).toUtf8();
    } else {
        const std::optional<QByteArray> host = platform::toHostPath(*path);
        if (!host)
            return std::nullopt;
        // A name is cut from the host path at its last '/'.
        text = what == TInsert::Name ? lastHostComponent(*host) : *host;
    }
    // Only QuoteDosName's refusal beeps; the earlier ways out return silently.
    const std::optional<QString> word = QuoteDosName(text);
    if (!word)
        platform::messageBeep(platform::MessageError);
    return word;
}

void TDosCommands::Insert(TInsert what) {
    if (const std::optional<QString> text = InsertionText(what, shortFormHeld()))
        FPanel.InsertText(*text);
}

// Needs both the option and the panel's actual visibility.
bool TDosCommands::FocusCmdBox() {
    if (!Options().CommandLine || !FPanel.isVisible())
        return false;
    FPanel.FocusBox();
    return true;
}

// Checks visibility only, never uses the short form, and reports through the return value whether
// any text was inserted.
bool TDosCommands::InsertNameAtCaret() {
    if (!FPanel.isVisible())
        return false;
    const std::optional<QString> text = InsertionText(TInsert::Name, false);
    if (text)
        FPanel.InsertAtCaret(*text);
    return text.has_value();
}

// Same as InsertNameAtCaret with the full host path of the first selected item.
bool TDosCommands::InsertFullPathAtCaret() {
    if (!FPanel.isVisible())
        return false;
    const std::optional<QString> text = InsertionText(TInsert::FullPath, false);
    if (text)
        FPanel.InsertAtCaret(*text);
    return text.has_value();
}
