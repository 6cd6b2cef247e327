/*
 * Runs the programmable function keys. ApplyOptions copies both entry sets from the options, finds
 * one icon per entry and relabels the bar and menus. Clicking the bar's label toggles FShownSet; a
 * button, menu item or caller goes through RunEntry, which takes a snapshot of the lists, tree and
 * list file in CollectValues. Start then expands the parameters with the questions from Prompts
 * and either runs them as a console line or starts the resolved program with an argument vector,
 * reporting a failed launch in a message dialog. UpdateMenus does nothing until FillMenu has built
 * the items.
 */
#include "shell/TFKeyCommands.h"

#include "filelist/TDirView.h"
#include "platform/Launcher.h"
#include "platform/TempFiles.h"
#include "platform/WinPath.h"
#include "platform/ui/MessageBox.h"
#include "shell/LaunchErrorText.h"
#include "shell/TCommandContext.h"
#include "tree/ui/TDriveView.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QToolBar>

namespace {

// An empty path gives empty bytes without asking the mapper; a path toHostPath cannot map also
// gives empty bytes, which callers take as "no host path".
QByteArray HostOf(const QString& path) {
    return path.isEmpty() ? QByteArray() : platform::toHostPath(path).value_or(QByteArray());
}

// Joins with exactly one backslash: "C:\" and "a" give "C:\a", "C:\dir" and "a" give "C:\dir\a".
QString JoinPath(const QString& folder, const QString& name) {
    return folder.endsWith(u'\\') ? folder + name : folder + u'\\' + name;
}

// An item by its host path and host name; an item of a virtual folder by its own path.
TFKeyItem ItemOf(const TDirView& list, int row) {
    // A shell item with a parsing name is mapped by that name, any other by list path plus record
    // name; an unmappable item gets an empty path and, since lastIndexOf then yields -1, an empty
    // name.
    const TFileRec& rec = list.Item(row);
    const bool parsing = rec.Shell && !rec.Shell->ParsingName.isEmpty();
    const QByteArray path =
        HostOf(parsing ? rec.Shell->ParsingName : JoinPath(list.Path(), rec.Name));
    return {path, path.mid(path.lastIndexOf('/') + 1), rec.IsDirectory};
}

// Keeps the list's order; an empty result makes CollectValues fall back to the focused row.
QList<TFKeyItem> SelectedItems(const TDirView& list) {
    QList<TFKeyItem> items;
    for (int i = 0; i < list.Count(); ++i) {
        if (list.Item(i).Selected)
            items.append(ItemOf(list, i));
    }
    return items;
}

} // namespace

TFKeyCommands::TFKeyCommands(TCommandContext& context, QToolBar* toolbar,
                             std::function<QByteArray()> selectionListFile, QObject* parent)
    : QObject(parent), FContext(context), FBar(new TFKeyBar(toolbar, this)),
      FSelectionListFile(std::move(selectionListFile)) {
    FConsoleRunner = [](const QByteArray& line, const QByteArray& dir, bool) {
        return platform::runCommandLine(line, dir, true);
    };
    // 1 - FShownSet switches between 0 and 1.
    connect(FBar, &TFKeyBar::LabelClicked, this, [this] { SetShownSet(1 - FShownSet); });
    // The click runs key n of whichever set is shown at that moment.
    connect(FBar, &TFKeyBar::ButtonClicked, this, [this](int n) { RunEntry(FShownSet, n); });
    // A bar hidden while the set changed is labelled when it shows again.
    connect(toolbar, &QToolBar::visibilityChanged, this, [this](bool visible) {
        // force is needed because SetShownSet does not relabel a hidden bar; without it a set
        // change made while hidden would stay unlabelled.
        if (visible)
            SetShownSet(FShownSet, true);
    });
}

void TFKeyCommands::ApplyOptions(const TOptions& options) {
    FEntries = options.FKeys;
    FUseProgIcons = options.UseProgIcons;
    FDosClose = options.DosClose;
    for (size_t set = 0; set < 2; ++set) {
        for (size_t i = 0; i < 12; ++i) {
            // FindIcon reads FUseProgIcons, so that field must be assigned before this loop; with
            // it off every icon is null and every IconIndex becomes -1.
            FIcons[set][i] = FindIcon(FEntries[set][i]);
            // The bar holds the icon; the index says only whether there is one.
            FEntries[set][i].IconIndex = FIcons[set][i].isNull() ? -1 : 0;
        }
    }
    // Forced so the new entries reach the bar even when the set is unchanged or the bar is hidden.
    SetShownSet(FShownSet, true);
    UpdateMenus();
}

// n counts from 1; there is no range check here, so callers must keep set in 0..1 and n in 1..12,
// as RunEntry does before calling.
const TFKeyEntry& TFKeyCommands::Entry(int set, int n) const {
    return FEntries[size_t(set)][size_t(n - 1)];
}

// An entry with parameters only gets the command interpreter's icon. The theme is asked by file
// name first ("/usr/bin/gedit" asks for "gedit"), then the file icon provider for that file.
QIcon TFKeyCommands::FindIcon(const TFKeyEntry& entry) const {
    if (!FUseProgIcons)
        return {};
    QByteArray host;
    if (!entry.Program.isEmpty())
        host = ProgramPath(entry.Program);
    else if (!entry.Params.isEmpty())
        host = platform::findProgram(platform::commandInterpreter());
    if (host.isEmpty())
        return {};
    const QFileInfo info(QFile::decodeName(host));
    const QIcon themed = QIcon::fromTheme(info.fileName());
    return themed.isNull() ? QFileIconProvider().icon(info) : themed;
}

// Examples: "/usr/bin/vim" is used as it stands, "vim" is looked up along PATH, and
// "C:\Tools\ed.exe" is mapped to the host, falling back to "ed.exe" along PATH when the mapped
// file does not exist. A backslash or colon marks a Windows path; a name ending in a backslash
// yields empty bytes.
QByteArray TFKeyCommands::ProgramPath(const QString& program) const {
    const bool windowsPath = program.contains(u'\\') || program.contains(u':');
    if (program.startsWith(u'/'))
        return QFile::encodeName(program);
    if (!windowsPath)
        return platform::findProgram(QFile::encodeName(program));
    const QByteArray host = HostOf(program);
    if (!host.isEmpty() && QFileInfo::exists(QFile::decodeName(host)))
        return host;
    // Gone from its stored place: looked up by its name along PATH, as Windows would.
    const QString name = program.mid(program.lastIndexOf(u'\\') + 1);
    return name.isEmpty() ? QByteArray() : platform::findProgram(QFile::encodeName(name));
}

bool TFKeyCommands::RunEntry(int set, int n) {
    // Checked before Entry, which indexes without bounds checks.
    if (set < 0 || set > 1 || n < 1 || n > 12) {
        platform::messageBeep(-1);
        return false;
    }
    const TFKeyEntry& entry = Entry(set, n);
    // Returning false lets the key go on to its usual handling.
    if (!FKeyDefined(entry))
        return false;
    Start(entry, CollectValues());
    return true;
}

void TFKeyCommands::Start(const TFKeyEntry& entry, const TFKeyValues& values) {
    // Both kinds of entry start in the host form of the tree's current directory; it is empty when
    // that directory cannot be mapped.
    const QByteArray workingDir = values.TreeDir;
    if (entry.Program.isEmpty()) {
        // An empty optional ends the run here without a launch error.
        const auto line = ExpandFKeyCommandLine(entry.Params, values, Prompts());
        if (!line)
            return;
        // The error names the command interpreter because the line runs through it.
        const quint32 code = FConsoleRunner(*line, workingDir, FDosClose);
        if (!platform::launchSucceeded(code))
            ShowLaunchError(QFile::decodeName(platform::commandInterpreter()), code);
        return;
    }
    const auto arguments = ExpandFKeyArguments(entry.Params, values, Prompts());
    if (!arguments)
        return;
    // The program is started itself, whatever kind it is: the host knows no console
    // programs that would need the command interpreter in between.
    const QByteArray program = ProgramPath(entry.Program);
    // A program that cannot be resolved is reported as file-not-found without any start attempt.
    const quint32 code =
        program.isEmpty()
            ? quint32(platform::LaunchFileNotFound)
            : platform::startProgram(QList<QByteArray>{program} + *arguments, workingDir);
    if (!platform::launchSucceeded(code))
        ShowLaunchError(entry.Program, code);
}

void TFKeyCommands::ShowLaunchError(const QString& file, quint32 code) {
    FContext.ShowMessageDlg(QStringLiteral("Fehler beim Ausführen von: ") + file + u'\n' +
                                LaunchErrorText(code),
                            platform::MessageError, 0, platform::ButtonOK);
}

// The item is the first selected one, else the focused row when it lies within the list, else left
// default. The other list's selection is gathered only while the second file window is shown.
TFKeyValues TFKeyCommands::CollectValues() const {
    TFKeyValues v;
    TDirView* active = FContext.ActiveList();
    v.Selected = SelectedItems(*active);
    if (!v.Selected.isEmpty())
        v.Item = v.Selected.first();
    else if (const int focused = active->FocusedIndex(); focused >= 0 && focused < active->Count())
        v.Item = ItemOf(*active, focused);
    v.SecondFileWinShown = FContext.SecondFileWinShown();
    if (v.SecondFileWinShown)
        v.OtherSelected = SelectedItems(*FContext.OtherList());
    v.TreeDir = HostOf(FContext.Tree()->Directory());
    v.Lv1Dir = HostOf(FContext.FileWindow(1)->Path());
    v.Lv2Dir = HostOf(FContext.FileWindow(2)->Path());
    v.ActiveDir = HostOf(active->Path());
    v.SelectionListFile = FSelectionListFile ? FSelectionListFile() : QByteArray();
    // The list file's Windows form, for display in expanded parameters.
    v.SelectionListShown = platform::toWindowsPath(v.SelectionListFile);
    return v;
}

void TFKeyCommands::SetPrompts(const TFKeyPrompts& prompts) {
    FPrompts = prompts;
}

// Each question left unset is filled with a default that uses the parent, when it is a widget, as
// dialog owner; functions given to SetPrompts are kept. It is built anew on each run.
TFKeyPrompts TFKeyCommands::Prompts() const {
    TFKeyPrompts p = FPrompts;
    QWidget* window = qobject_cast<QWidget*>(parent());
    if (!p.AskText) {
        p.AskText = [window](const QString& title, const QString& prompt) {
            bool ok = false;
            const QString text =
                QInputDialog::getText(window, title, prompt, QLineEdit::Normal, QString(), &ok);
            // Cancel gives no value; OK with an empty field gives an empty string, which is a
            // distinct answer.
            return ok ? std::optional<QString>(text) : std::nullopt;
        };
    }
    if (!p.ChooseFile) {
        p.ChooseFile = [window](const QString& title, const QByteArray& start) {
            const QString chosen =
                QFileDialog::getOpenFileName(window, title, QFile::decodeName(start));
            // An empty choice means the dialog was cancelled.
            return chosen.isEmpty() ? std::nullopt
                                    : std::optional<QByteArray>(QFile::encodeName(chosen));
        };
    }
    if (!p.ChooseFolder) {
        p.ChooseFolder = [this](const QString& title,
                                const QByteArray& start) -> std::optional<QByteArray> {
            // The folder chooser works in Windows paths: the start is converted to that form and
            // the result back to a host path; a choice that cannot be mapped counts as cancelled.
            const auto chosen = FContext.ChooseFolder(title, platform::toWindowsPath(start), 0);
            if (!chosen)
                return std::nullopt;
            const QByteArray host = HostOf(*chosen);
            return host.isEmpty() ? std::nullopt : std::optional<QByteArray>(host);
        };
    }
    if (!p.WriteList)
        p.WriteList = platform::rewriteTempFile;
    if (!p.ShowError) {
        p.ShowError = [this](const QString& text) {
            FContext.ShowMessageDlg(text, platform::MessageError, 0, platform::ButtonOK);
        };
    }
    return p;
}

// A set outside 0..1 is ignored. A change while the bar is hidden only records FShownSet; the
// visibilityChanged handler relabels later.
void TFKeyCommands::SetShownSet(int set, bool force) {
    if (set < 0 || set > 1)
        return;
    const bool changed = set != FShownSet;
    FShownSet = set;
    if (force || (changed && FBar->ToolBar()->isVisible()))
        FBar->Show(FEntries, FIcons, FShownSet, FUseProgIcons);
}

// The divider goes before the Ctrl group; its pointer also tells UpdateMenus that the items exist.
// Each item captures set and n by value and runs through RunEntry.
void TFKeyCommands::FillMenu(QMenu* menu) {
    for (int set = 0; set < 2; ++set) {
        if (set == 1) {
            FMenuDivider = menu->addSeparator();
            FMenuDivider->setObjectName(QStringLiteral("MenuFKeyDivider"));
        }
        for (int n = 1; n <= 12; ++n) {
            QAction* item = menu->addAction(QStringLiteral("&%1").arg(n));
            item->setObjectName(
                (set == 0 ? QStringLiteral("MenuSF%1") : QStringLiteral("MenuCF%1")).arg(n));
            connect(item, &QAction::triggered, this, [this, set, n] { RunEntry(set, n); });
            FMenuItems[size_t(set)][size_t(n - 1)] = item;
        }
    }
    UpdateMenus();
}

void TFKeyCommands::UpdateMenus() {
    if (!FMenuDivider)
        return;
    std::array<bool, 2> any{};
    for (int set = 0; set < 2; ++set) {
        const QString key = set == 0 ? QStringLiteral("Umsch+F%1") : QStringLiteral("Strg+F%1");
        for (int n = 1; n <= 12; ++n) {
            const TFKeyEntry& entry = Entry(set, n);
            QAction* item = FMenuItems[size_t(set)][size_t(n - 1)];
            // Example: caption "&Editor", set 1 and n 4 give "&Editor\tStrg+F4"; the text after
            // the tab shows in the shortcut column.
            item->setText(entry.Caption + u'\t' + key.arg(n));
            item->setVisible(FKeyDefined(entry));
            any[size_t(set)] = any[size_t(set)] || FKeyDefined(entry);
        }
    }
    // The divider shows only when both groups have at least one visible item.
    FMenuDivider->setVisible(any[0] && any[1]);
}
