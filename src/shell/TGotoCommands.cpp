/*
 * Registers the "Springen" commands as actions in the shared registry and carries them out against
 * the command context's tree and active list. Each special folder's action goes through
 * GotoSpecialFolder. That method looks up the host folder, turns it into a Windows path, finds its
 * tree node and selects it by path. The recycle bin action tries drives in turn until one has a
 * trash. The control panel and printer actions only show a message, and the registry runs one
 * update that sets both actions' visibility.
 */
#include "shell/TGotoCommands.h"

#include "filelist/TDirView.h"
#include "platform/DriveMap.h"
#include "platform/ENorvaneError.h"
#include "platform/TrashFolders.h"
#include "platform/WinPath.h"
#include "platform/ui/MessageBox.h"
#include "shell/TActionRegistry.h"
#include "shell/TCommandContext.h"
#include "shell/settings/TOptions.h"
#include "tree/TDriveTreeModel.h"
#include "tree/TTreeNode.h"
#include "tree/ui/TDriveView.h"

#include <QAction>
#include <QFile>

namespace {

// Help topic passed to both messages of GotoSpecialFolder.
constexpr int kHelpSpecialFolder = 206;

} // namespace

TGotoCommands::TGotoCommands(TCommandContext& context, TActionRegistry& registry, QObject* parent)
    : QObject(parent), FContext(context), FRegistry(registry) {
    using platform::SpecialFolder;
    // Registered without an update function; only the control panel action gets one.
    AddAction(QStringLiteral("GotoRecycleBin"), QStringLiteral("P&apierkorb"),
              [this] { GotoRecycleBinExecute(); });
    // withUpdate makes the registry run SetFoldersUpdate for this action; that update also sets
    // the printer action's visibility, so the printer needs no update of its own.
    FControlPanel = AddAction(
        QStringLiteral("GotoControlPanel"), QStringLiteral("S&ystemsteuerung"),
        [this] { GotoControlPanelExecute(); }, true);
    FPrinter = AddAction(QStringLiteral("GotoPrinter"), QStringLiteral("D&rucker"),
                         [this] { GotoPrinterExecute(); });
    // One row per special-folder command: the action's object name, its menu caption (with &
    // marking the accelerator) and the folder it opens.
    const struct {
        const char* name;
        const char* caption;
        SpecialFolder folder;
    } folders[] = {
        {"GotoDesktop", "&Desktop", SpecialFolder::Desktop},
        // Installed programs keep their files below /usr.
        {"GotoProgramms", "&Programme", SpecialFolder::ProgramFiles},
        {"GotoPersonalFiles", "&Eigene Dateien", SpecialFolder::Personal},
        {"GotoPersonalPictures", "Eigene &Bilder", SpecialFolder::MyPictures},
        {"GotoStartMenu", "&Startmenü", SpecialFolder::StartMenu},
        {"GotoTemplates", "&Vorlagen", SpecialFolder::Templates},
        {"GotoFavorites", "&Favoriten", SpecialFolder::Favorites},
        {"GotoFonts", "S&chriftarten", SpecialFolder::Fonts},
        {"GotoSendTo", "Senden &an", SpecialFolder::SendTo},
        {"GotoTempDir", "&TEMP", SpecialFolder::Temp},
    };
    // The loop makes one action per row, all sharing GotoSpecialFolder.
    for (const auto& f : folders) {
        // The folder is copied out of the row so the lambda captures a value rather than the loop
        // variable.
        const SpecialFolder folder = f.folder;
        // Names are plain ASCII; captions are decoded as UTF-8 because some hold umlauts
        // ("Startmenü").
        AddAction(QString::fromLatin1(f.name), QString::fromUtf8(f.caption),
                  [this, folder] { GotoSpecialFolder(folder); });
    }
}

QAction* TGotoCommands::AddAction(const QString& name, const QString& caption,
                                  const std::function<void()>& execute, bool withUpdate) {
    // Parented to the commands object, which owns and frees the action.
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, execute);
    // An empty std::function tells the registry that the action has no update step.
    FRegistry.Add(action, withUpdate ? std::function<void()>([this] { SetFoldersUpdate(); })
                                     : std::function<void()>());
    return action;
}

void TGotoCommands::GotoSpecialFolder(platform::SpecialFolder folder) {
    // An empty result means this desktop has no such folder, reported with its own message.
    const QByteArray host = platform::specialFolderHostPath(folder);
    if (host.isEmpty()) {
        FContext.ShowMessageDlg(QStringLiteral("Das Verzeichnis konnte nicht ermittelt werden."),
                                platform::MessageError, kHelpSpecialFolder, platform::ButtonOK);
        return;
    }
    // Empty when no drive holds the host folder; the lookup is then skipped and the message names
    // the host path instead.
    const QString path = platform::toWindowsPath(host);
    TDriveView* tree = FContext.Tree();
    TDriveTreeModel* model = tree->Model();
    TTreeNode* node = nullptr;
    // FindNodeToPath may read the disk and throw; a failure counts the same as a missing node.
    try {
        node = path.isEmpty() ? nullptr : model->FindNodeToPath(path);
    } catch (const ENorvaneError&) {
        node = nullptr;
    }
    if (!node) {
        // A folder no drive holds has no Windows path: its place on the host is named.
        platform::messageBeep(platform::MessageError);
        FContext.ShowMessageDlg(QStringLiteral("Verzeichnis \"%1\" nicht gefunden.")
                                    .arg(path.isEmpty() ? QFile::decodeName(host) : path),
                                platform::MessageError, kHelpSpecialFolder, platform::ButtonOK);
        return;
    }
    // Expanded first so the folder's subfolders show once it is selected.
    model->Expand(node);
    // Expanding may read the disk: the node is taken again by its path.
    tree->SetDirectory(model->GetDirFullPath(node));
}

// Drive candidates: the active list's own drive first when its path starts with a letter and
// colon, then every drive letter the drive map knows. A drive listed twice does no harm, because
// the first drive with a trash ends the search.
void TGotoCommands::GotoRecycleBinExecute() {
    TDirView* list = FContext.ActiveList();
    const QString current = list->Path();
    QList<QChar> drives;
    if (current.size() >= 2 && current.at(1) == u':')
        drives << current.at(0).toUpper();
    drives << platform::DriveMap::instance().letters();
    for (const QChar drive : std::as_const(drives)) {
        // Drives without trash folders are passed over.
        if (platform::trashFoldersOfDrive(drive).isEmpty())
            continue;
        // Example: drive D gives "D:\RECYCLED".
        const QString bin = QString(drive) + QStringLiteral(":\\RECYCLED");
        // The tree shows the bin where it lists it; otherwise the list shows it alone.
        if (TTreeNode* node = FContext.Tree()->Model()->FindLoadedNode(bin))
            FContext.Tree()->SelectNode(node);
        else
            list->SetPath(bin);
        return;
    }
    // Reached only when no candidate drive has a trash; help context 0 gives the message no help
    // topic.
    FContext.ShowMessageDlg(QStringLiteral("Auf keinem Laufwerk ist ein Papierkorb vorhanden."),
                            platform::MessageInformation, 0, platform::ButtonOK);
}

// No folder is opened; the command only informs.
void TGotoCommands::GotoControlPanelExecute() {
    FContext.ShowMessageDlg(
        QStringLiteral("Eine Systemsteuerung gibt es auf dieser Plattform nicht.\n"
                       "Die Einstellungen nimmt die Arbeitsumgebung selbst vor."),
        platform::MessageInformation, 0, platform::ButtonOK);
}

void TGotoCommands::GotoPrinterExecute() {
    FContext.ShowMessageDlg(
        QStringLiteral("Einen Druckerordner gibt es auf dieser Plattform nicht.\n"
                       "Drucker richtet die Arbeitsumgebung selbst ein."),
        platform::MessageInformation, 0, platform::ButtonOK);
}

// Run by the registry as the control panel action's update, so it reads the option anew each time
// updates run.
void TGotoCommands::SetFoldersUpdate() {
    FControlPanel->setVisible(!Options().NoSetFolders);
    FPrinter->setVisible(!Options().NoSetFolders);
}
