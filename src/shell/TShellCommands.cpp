/*
 * Provides the file-list shell commands: opening, open-with, properties, the run dialog and
 * creating new files from loaded types. OpenFileExecute only emits ExecFileRequested with a row.
 * ExecFile does the opening: it returns a folder path for its caller to enter, or starts files
 * itself, asking first when several selected files would start together. Launch failures in
 * StartFile are thrown as EExecFile, while the dialog commands report failures in message boxes.
 * FillNewMenu loads the new-file types once, and each of its entries calls NewFromTypeExecute with
 * its index into that list.
 */
#include "shell/TShellCommands.h"

#include "filelist/TDirView.h"
#include "filelist/ui/TIconUpdateThread.h"
#include "filelist/ui/TListFileOperator.h"
#include "filelist/ui/TOxListView.h"
#include "fileops/ShellLinks.h"
#include "fileops/ui/TOpenWithDialog.h"
#include "fileops/ui/TOxRunDialog.h"
#include "fileops/ui/TPropertiesDialog.h"
#include "platform/ENorvaneError.h"
#include "platform/Launcher.h"
#include "platform/Locale.h"
#include "platform/WinPath.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StockIcons.h"
#include "shell/LaunchErrorText.h"
#include "shell/TActionRegistry.h"
#include "shell/TCommandContext.h"
#include "tree/ui/TDriveView.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>

#include <cerrno>

namespace {

QString OpenErrorPrefix() {
    // Any list language other than English or French gets the German text.
    switch (platform::listLanguage()) {
    case platform::ListLanguage::English:
        return QStringLiteral("Can't open file: ");
    case platform::ListLanguage::French:
        return QStringLiteral("Ne peux ouvrir le fichier: ");
    default:
        return QStringLiteral("Fehler Öffnen der Datei: ");
    }
}

QString JoinPath(const QString& folder, const QString& name) {
    // A folder that already ends in a backslash gets no second one, as with a drive root.
    return folder.endsWith(u'\\') ? folder + name : folder + u'\\' + name;
}

QByteArray HostOf(const QString& path) {
    // An empty array stands for a path with no host form; StartFile treats it as file not found.
    return platform::toHostPath(path).value_or(QByteArray());
}

} // namespace

TShellCommands::TShellCommands(TCommandContext& context, TActionRegistry& registry, QObject* parent)
    : QObject(parent), FContext(context) {
    // The text after the tab is only shown in the menu; this command binds no key.
    FOpenFile = registry.AddCommand(
        this, QStringLiteral("OpenFile"), QStringLiteral("&Öffnen\tEingabe"), {},
        [this] { OpenFileExecute(); }, [this] { ShellUpdate(); });
    FOpenWith =
        registry.AddCommand(this, QStringLiteral("FileOpenWith"), QStringLiteral("Öffnen &mit ..."),
                            {}, [this] { FileOpenWithExecute(); });
    QAction* properties = registry.AddCommand(this, QStringLiteral("Eigenschaften"),
                                              QStringLiteral("E&igenschaften\tAlt+Eingabe"), {},
                                              [this] { PropertiesExecute(); });
    properties->setStatusTip(
        QStringLiteral("Eigenschaften / Attribute anzeigen und ändern (Alt-Eingabe)"));
    QAction* altEnter = registry.AddCommand(
        this, QStringLiteral("AltEnter"), QStringLiteral("&Eigenschaften"),
        QKeySequence(Qt::ALT | Qt::Key_Return), [this] { PropertiesExecute(); });
    // Both the main Return key and the keypad Enter key with Alt open the properties.
    altEnter->setShortcuts(
        {QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
    registry.AddCommand(this, QStringLiteral("ExecuteDialog"), QStringLiteral("Aus&führen..."), {},
                        [this] { ExecuteDialogExecute(); });
}

QString TShellCommands::FullName(const TDirView& list, int row) const {
    const TFileRec& rec = list.Item(row);
    // A shell item's parsing name takes precedence over the folder joined with the name.
    if (rec.Shell && !rec.Shell->ParsingName.isEmpty())
        return rec.Shell->ParsingName;
    return JoinPath(list.Path(), rec.Name);
}

std::optional<QString> TShellCommands::ExecFile(TDirView* list, int row) {
    // An out-of-range row does nothing and enters no folder.
    if (row < 0 || row >= list->Count())
        return std::nullopt;
    // Alt held (Alt and a double click) asks for the properties, as in a recycle bin.
    if (list->IsRecycleBinView() || (QApplication::keyboardModifiers() & Qt::AltModifier)) {
        PropertiesExecute();
        return std::nullopt;
    }
    const TFileRec& rec = list->Item(row);
    const QString path = FullName(*list, row);
    // A name is resolved only when it looks like a shortcut and the file really is one. A target
    // that is a folder is returned to be entered, and a target that is gone does nothing.
    if (IsShortcutName(rec.Name) && IsShortcutFile(path)) {
        const QString target = ResolveShortcut(path);
        if (target.isEmpty())
            return std::nullopt;
        if (platform::windowsPathIsDirectory(target))
            return target;
    } else if (rec.IsDirectory) {
        // A folder is not started; its path goes back to the caller to be entered.
        return path;
    }
    // Only files are gathered, so selected folders are neither counted nor started.
    QList<int> files;
    for (int i = 0; i < list->Count(); ++i) {
        if (list->Item(i).Selected && !list->Item(i).IsDirectory)
            files << i;
    }
    // A single start happens when at most one file is selected or the clicked row is not selected.
    // For example, a double click on an unselected file while three files are selected starts just
    // that one.
    if (files.size() <= 1 || !list->Item(row).Selected) {
        StartFile(path, list->Path());
        return std::nullopt;
    }
    const QString question =
        QStringLiteral("Möchten Sie tatsächlich %1 Dateien gleichzeitig ausführen?")
            .arg(files.size());
    // Any answer other than OK cancels the whole batch.
    if (FContext.ShowMessageDlg(question, platform::MessageConfirmation, 0,
                                platform::ButtonOK | platform::ButtonCancel) != platform::ResultOK)
        return std::nullopt;
    // A StartFile that throws ends the loop, so the remaining files are not started.
    for (int i : files)
        StartFile(FullName(*list, i), list->Path());
    return std::nullopt;
}

void TShellCommands::StartFile(const QString& path, const QString& folder) {
    QString file = path;
    if (IsShortcutFile(path)) {
        file = ResolveShortcut(path);
        // A shortcut whose target is gone, or one to a folder among several files.
        if (file.isEmpty() || platform::windowsPathIsDirectory(file))
            return;
    }
    const QByteArray host = HostOf(file);
    // A path with no host form gives LaunchFileNotFound without calling openFile.
    const quint32 code = host.isEmpty() ? quint32(platform::LaunchFileNotFound)
                                        : platform::openFile(host, HostOf(folder));
    if (!platform::launchSucceeded(code))
        throw EExecFile(OpenErrorPrefix() + file);
}

void TShellCommands::OpenFileExecute() {
    TDirView* list = FContext.ActiveList();
    int row = -1;
    // The first selected row wins; the focused row is used only when nothing is selected.
    for (int i = 0; i < list->Count() && row < 0; ++i) {
        if (list->Item(i).Selected)
            row = i;
    }
    if (row < 0)
        row = list->FocusedIndex();
    if (row >= 0)
        emit ExecFileRequested(list, row);
}

void TShellCommands::FileOpenWithExecute() {
    TDirView* list = FContext.ActiveList();
    const int row = list->FocusedIndex();
    // The parent entry ".." cannot be opened with another program.
    if (row < 0 || list->Item(row).IsParentEntry)
        return;
    const QString path = FullName(*list, row);
    TOpenWithDialog dialog(path, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The list's folder is passed as the working folder of the chosen program.
    const quint32 code = dialog.StartChosen(HostOf(list->Path()));
    if (!platform::launchSucceeded(code))
        FContext.ShowMessageDlg(
            QStringLiteral("Fehler beim Ausführen der Datei \"%1\" aufgetreten.")
                    .arg(dialog.ChosenProgram()) +
                u'\n' + LaunchErrorText(code),
            platform::MessageError, 0, platform::ButtonOK);
}

QStringList TShellCommands::PropertiesPaths() const {
    TDriveView* tree = FContext.Tree();
    QWidget* focused = FContext.FocusedControl();
    // With the tree focused, only its folder counts, and nothing at all while a name is being
    // edited there.
    if (tree && focused == tree) {
        if (tree->IsEditing() || tree->Directory().isEmpty())
            return {};
        return {tree->Directory()};
    }
    TDirView* list = FContext.ActiveList();
    QStringList paths;
    for (int i = 0; i < list->Count(); ++i) {
        if (list->Item(i).Selected)
            paths << FullName(*list, i);
    }
    const int focusedRow = list->FocusedIndex();
    // With nothing selected, a focused folder other than ".." is selected and used.
    if (paths.isEmpty() && focusedRow >= 0 && list->Item(focusedRow).IsDirectory &&
        !list->Item(focusedRow).IsParentEntry) {
        list->SetSelected(focusedRow, focusedRow, true);
        paths << FullName(*list, focusedRow);
    }
    // As a last fallback the list's own folder is used, except in virtual folder lists.
    if (paths.isEmpty() && !list->IsVirtualFolderList() && !list->Path().isEmpty())
        paths << list->Path();
    return paths;
}

void TShellCommands::PropertiesExecute() {
    ShowProperties(PropertiesPaths());
}

void TShellCommands::ShowProperties(const QStringList& paths) {
    if (paths.isEmpty()) {
        // With nothing to show, a warning beep replaces the dialog.
        platform::messageBeep(platform::MessageWarning);
        return;
    }
    TPropertiesDialog dialog(paths, QApplication::activeWindow());
    dialog.exec();
}

void TShellCommands::ExecuteDialogExecute() {
    TOxRunDialog dialog(QApplication::activeWindow());
    dialog.SetDirectory(FContext.ActiveList()->Path());
    // The callback reports a failed launch itself and still returns the code to the dialog.
    dialog.OnRunFile = [this](const QString& line, const QString& directory) {
        const quint32 code = platform::runCommandLine(line.toUtf8(), HostOf(directory));
        if (!platform::launchSucceeded(code))
            FContext.ShowMessageDlg(QStringLiteral("Fehler beim Ausführen von: ") + line + u'\n' +
                                        LaunchErrorText(code),
                                    platform::MessageError, 0, platform::ButtonOK);
        return code;
    };
    dialog.exec();
}

void TShellCommands::ShellUpdate() {
    const TDirView* list = FContext.ActiveList();
    // Open and open-with need at least one selected item in a list that is not a virtual folder
    // list.
    const bool enabled = list->SelCount() > 0 && !list->IsVirtualFolderList();
    FOpenFile->setEnabled(enabled);
    FOpenWith->setEnabled(enabled);
}

void TShellCommands::FillNewMenu(QMenu* menu) {
    // The types are loaded on the first fill only; later fills reuse the list already loaded.
    if (!FNewTypesLoaded) {
        FNewTypes.Load();
        FNewTypesLoaded = true;
    }
    const QList<TOxNewFileType>& types = FNewTypes.Types();
    for (int index = 0; index < types.size(); ++index) {
        // A description may hold "&"; it is shown, not taken as a mnemonic.
        QString caption = types.at(index).Description;
        QAction* item = menu->addAction(caption.replace(u'&', QStringLiteral("&&")));
        item->setData(index);
        // The type's icon as the lists show it; a plain document where the theme has none.
        platform::IconList& icons = platform::IconList::instance();
        // The icon is looked up for the dummy name "x" followed by the type's extension, so it
        // matches the icon the lists show for such a file.
        const int icon = icons.themeIconIndex(
            TIconUpdateThread::IconNamesFor(QStringLiteral("x") + types.at(index).Extension));
        item->setIcon(icons.icon(icon >= 0 ? icon : platform::IconDocument));
        // The index is captured by value, and NewFromTypeExecute checks it against the list again.
        connect(item, &QAction::triggered, this, [this, index] { NewFromTypeExecute(index); });
    }
}

void TShellCommands::NewFromTypeExecute(int index) {
    TDirView* list = FContext.ActiveList();
    const QList<TOxNewFileType>& types = FNewTypes.Types();
    // Refused with an error beep without a tree folder, in recycle-bin or virtual lists, or when
    // the list's path is not valid.
    if (index < 0 || index >= types.size() || !FContext.Tree() ||
        FContext.Tree()->Directory().isEmpty() || list->IsRecycleBinView() ||
        list->IsVirtualFolderList() || !list->PathValid()) {
        platform::messageBeep(platform::MessageError);
        return;
    }
    const TOxNewFileType& type = types.at(index);
    const QString name = TOxNewFileTypes::NewFileName(list->Path(), type);
    // Finding no free name counts as ENOENT. The message then shows "Neu " followed by the
    // description and the extension, because there is no name to show.
    const int error =
        name.isEmpty() ? ENOENT : TOxNewFileTypes::CreateFile(list->Path(), name, type);
    if (error != 0) {
        FContext.ShowMessageDlg(
            QStringLiteral("Fehler beim Anlegen der Datei: \"%1\".")
                .arg(name.isEmpty() ? QStringLiteral("Neu ") + type.Description + type.Extension
                                    : name),
            platform::MessageError, 0, platform::ButtonOK);
        return;
    }
    // The entry is added to the list directly. When it gets a row, it alone is selected and
    // renaming starts at once.
    const int row = list->AddEntry(name);
    TOxListView* view = FContext.ViewOf(list);
    if (row >= 0) {
        view->FileOps()->SelectOnly(row);
        view->StartRename();
    }
    // The status bar is refreshed whether or not the new row appeared.
    FContext.RefreshStatusBar(false);
}
