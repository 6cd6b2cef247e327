/*
 * Turns the focused file of the active list, or the directory selected in the tree, into text on
 * the clipboard. The constructor registers six commands, one per TTextSource. Each command passes
 * its source to CopyAsTextExecute, which gets the text from TextOf, places it on the clipboard and
 * reports what the clipboard then holds. Only the first command registers CopyAsTextUpdate, and
 * that update sets the enabled state of the four file commands. FillMenu adds the actions in enum
 * order.
 */
#include "shell/TTextCopyCommands.h"

#include "filelist/TDirView.h"
#include "platform/ShortNames.h"
#include "platform/ui/MessageBox.h"
#include "shell/TActionRegistry.h"
#include "shell/TCommandContext.h"
#include "tree/ui/TDriveView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>

namespace {

// The focused item's full file name: in a recycle-bin view the record carries its own path.
std::optional<QString> FocusedFilePath(const TDirView& list) {
    // An index outside 0..Count()-1, such as -1 when nothing is focused, gives no path at all.
    const int index = list.FocusedIndex();
    if (index < 0 || index >= list.Count())
        return std::nullopt;
    const TFileRec& rec = list.Item(index);
    // A recycle-bin record with a non-empty parsing name uses that name as it is; any other record
    // joins the list path and the item name.
    if (list.IsRecycleBinView() && rec.Shell && !rec.Shell->ParsingName.isEmpty())
        return rec.Shell->ParsingName;
    const QString path = list.Path();
    // A backslash is added only when the path lacks one: "C:\" with "a.txt" gives "C:\a.txt", and
    // "C:\dir" with "a.txt" gives "C:\dir\a.txt".
    return path.endsWith(u'\\') ? path + rec.Name : path + u'\\' + rec.Name;
}

} // namespace

TTextCopyCommands::TTextCopyCommands(TCommandContext& context, TActionRegistry& registry,
                                     QObject* parent)
    : QObject(parent), FContext(context) {
    // Both arrays are indexed by TTextSource, so names[source] and captions[source] follow the
    // enum order FileName..DirPathDOS.
    const char* const names[6] = {"ClipBoard_asTextFileName",    "ClipBoard_asTextFilePath",
                                  "Clipboard_asTextDirPath",     "ClipBoard_asTextFileNameDOS",
                                  "ClipBoard_asTextFilePathDOS", "Clipboard_asTextDirPathDOS"};
    const QString captions[6] = {
        QStringLiteral("&Dateiname"),       QStringLiteral("Datei&pfad"),
        QStringLiteral("&Verzeichnispfad"), QStringLiteral("DOS D&ateiname"),
        QStringLiteral("DOS Da&teipfad"),   QStringLiteral("DOS Ver&zeichnispfad")};
    // Each lambda captures source by value, so each action converts its own index back to its own
    // TTextSource.
    for (int source = 0; source < 6; ++source) {
        // One update serves all six; it runs with the first.
        FActions[source] = registry.AddCommand(
            this, QString::fromLatin1(names[source]), captions[source], {},
            [this, source] { CopyAsTextExecute(TTextSource(source)); },
            source == 0 ? std::function<void()>([this] { CopyAsTextUpdate(); })
                        : std::function<void()>());
    }
}

std::optional<QString> TTextCopyCommands::TextOf(TTextSource source) const {
    // Directory sources never read the active list; a null tree or an empty directory gives no
    // text.
    if (source == DirPath || source == DirPathDOS) {
        const QString directory = FContext.Tree() ? FContext.Tree()->Directory() : QString();
        if (directory.isEmpty())
            return std::nullopt;
        return source == DirPath ? directory : platform::shortPathName(directory);
    }
    // The active list is dereferenced without a null check.
    const TDirView& list = *FContext.ActiveList();
    if (source == FileName) {
        const int index = list.FocusedIndex();
        if (index < 0 || index >= list.Count())
            return std::nullopt;
        return list.Item(index).Name;
    }
    const std::optional<QString> path = FocusedFilePath(list);
    // A missing path stays missing, FilePath returns the path unchanged, and only FilePathDOS
    // reaches the short-name conversion.
    if (!path || source == FilePath)
        return path;
    return platform::shortPathName(*path);
}

void TTextCopyCommands::CopyAsTextExecute(TTextSource source) {
    const std::optional<QString> text = TextOf(source);
    if (!text) {
        platform::messageBeep(platform::MessageError);
        return;
    }
    // FilePathDOS is the one source placed without an information beep.
    if (source != FilePathDOS)
        platform::messageBeep(platform::MessageInformation);
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->setText(*text);
    // The message quotes clipboard->text() read back, not *text, so it shows what the clipboard
    // really holds after setText.
    FContext.ShowMessageDlg(QStringLiteral("\"%1\" wurde als Text in die Zwischenablage gestellt")
                                .arg(clipboard->text()),
                            platform::MessageInformation, 0, platform::ButtonOK);
}

void TTextCopyCommands::CopyAsTextUpdate() {
    // The state comes from SelCount; the two directory commands are never touched here.
    const bool selection = FContext.ActiveList()->SelCount() > 0;
    for (TTextSource source : {FileName, FilePath, FileNameDOS, FilePathDOS})
        FActions[source]->setEnabled(selection);
}

void TTextCopyCommands::FillMenu(QMenu* menu) const {
    for (int source = 0; source < 6; ++source) {
        // The separator goes before index 3, so name, path and directory path come first and the
        // three DOS forms follow.
        if (source == FileNameDOS)
            menu->addSeparator();
        menu->addAction(FActions[source]);
    }
}
