/*
 * Registers the drive-related commands: the modal drive overview, disk copy, disk format and the
 * two network commands. It also offers a full rescan of the tree's current drive. Copy and the
 * network commands only show a not-available message; formatting starts the desktop disk tool.
 * DrivesChanged refreshes the overview only while its dialog is open, through the FOverview
 * pointer that DriveOverviewExecute sets around exec.
 */
#include "shell/TDriveCommands.h"

#include "platform/Launcher.h"
#include "platform/ui/MessageBox.h"
#include "shell/LaunchErrorText.h"
#include "shell/TActionRegistry.h"
#include "shell/TCommandContext.h"
#include "shell/settings/TOptions.h"
#include "tree/TDriveInfo.h"
#include "tree/TDriveTreeModel.h"
#include "tree/TTreeWatcher.h"
#include "tree/ui/TDriveView.h"
#include "tree/ui/TFormDriveOverView.h"

#include <QAction>

namespace {

// The desktop's disk tool, which formats media among other things.
const QByteArray kDiskTool = QByteArrayLiteral("gnome-disks");

// Restores the tree's full-scan setting on every way out.
class TFullScanScope {
public:
    // Remembers the model's setting at construction and forces a full scan until destruction.
    explicit TFullScanScope(TDriveTreeModel& model) : FModel(model), FWas(model.FullDriveScan()) {
        model.SetFullDriveScan(true);
    }
    ~TFullScanScope() { FModel.SetFullDriveScan(FWas); }
    TFullScanScope(const TFullScanScope&) = delete;
    TFullScanScope& operator=(const TFullScanScope&) = delete;

private:
    TDriveTreeModel& FModel;
    bool FWas;
};

} // namespace

// Only the network actions are kept, because NetUpdate has to enable both of them.
TDriveCommands::TDriveCommands(TCommandContext& context, TActionRegistry& registry,
                               QWidget* dialogParent, QObject* parent)
    : QObject(parent), FContext(context), FDialogParent(dialogParent) {
    registry.AddCommand(this, QStringLiteral("DriveOverview"),
                        QStringLiteral("&Laufwerksübersicht ..."), QKeySequence(Qt::Key_F6),
                        [this] { DriveOverviewExecute(); });
    registry.AddCommand(this, QStringLiteral("DiscCopy"), QStringLiteral("Diskette &kopieren"), {},
                        [this] { DiscCopyExecute(); });
    registry.AddCommand(this, QStringLiteral("DiskFormat"), QStringLiteral("Diskette &formatieren"),
                        {}, [this] { DiskFormatExecute(); });
    // One update decides both network commands; it runs with the first.
    FNetConnect = registry.AddCommand(
        this, QStringLiteral("NetConnect"), QStringLiteral("Netzwerklaufwerk &verbinden ..."), {},
        [this] { NetConnectExecute(); }, [this] { NetUpdate(); });
    FNetDisconnect = registry.AddCommand(this, QStringLiteral("NetDisconnect"),
                                         QStringLiteral("Netzwerklaufwerk &trennen ..."), {},
                                         [this] { NetDisconnectExecute(); });
    for (auto [action, hint] : {std::pair{FNetConnect, "Netzwerklaufwerk verbinden."},
                                std::pair{FNetDisconnect, "Netzwerklaufwerk trennen."}}) {
        action->setToolTip(QString::fromUtf8(hint));
        action->setStatusTip(QString::fromUtf8(hint));
    }
}

QString TDriveCommands::NotAvailableText() {
    return QStringLiteral("Diese Funktion steht auf diesem System nicht zur Verfügung.");
}

void TDriveCommands::NotAvailable() {
    FContext.ShowMessageDlg(NotAvailableText(), platform::MessageInformation, 0,
                            platform::ButtonOK);
}

// ---- Overview ----

void TDriveCommands::DriveOverviewExecute() {
    // The dialog lives on the stack, so FOverview is set only for the duration of exec and cleared
    // right after; DrivesChanged can reach it only in between.
    TFormDriveOverView dialog(TDriveInfo::Instance(), FDialogParent);
    dialog.SetShowRemovable(Options().OverviewRemovable);
    FOverview = &dialog;
    dialog.exec();
    FOverview = nullptr;
    // The removable setting is read back however the dialog was closed.
    Options().OverviewRemovable = dialog.ShowRemovable();
}

void TDriveCommands::DrivesChanged() {
    if (FOverview)
        FOverview->FillList();
}

// ---- The system's tools ----

void TDriveCommands::DiscCopyExecute() {
    NotAvailable();
}

void TDriveCommands::DiskFormatExecute() {
    // The watch threads for A and B are freed before the tool is looked for, so they are freed
    // even when the tool is missing.
    TDriveInfo& drives = TDriveInfo::Instance();
    // A monitor would keep the medium busy while it is formatted.
    for (const QChar drive : {QChar(u'A'), QChar(u'B')})
        if (drives.IsValid(drive))
            FContext.Tree()->Watcher()->FreeWatchThread(drive);
    const QByteArray tool = platform::findProgram(kDiskTool);
    if (tool.isEmpty()) {
        NotAvailable();
        return;
    }
    // The tool is started without a working folder or arguments; only a failed start is reported.
    const quint32 code = platform::startProgram({tool});
    if (!platform::launchSucceeded(code))
        FContext.ShowMessageDlg(QStringLiteral("Fehler beim Ausführen von: ") +
                                    QString::fromLocal8Bit(kDiskTool) + u'\n' +
                                    LaunchErrorText(code),
                                platform::MessageError, 0, platform::ButtonOK);
}

void TDriveCommands::NetConnectExecute() {
    NotAvailable();
}

void TDriveCommands::NetDisconnectExecute() {
    NotAvailable();
}

void TDriveCommands::NetUpdate() {
    // Both actions follow the option alone, though running either one only shows the not-available
    // message.
    const bool allowed = !Options().NoNetConnectDisconnect;
    FNetConnect->setEnabled(allowed);
    FNetDisconnect->setEnabled(allowed);
}

// ---- Reading a drive completely ----

void TDriveCommands::RescanDriveExecute() {
    TDriveView* tree = FContext.Tree();
    TDriveTreeModel* model = tree->Model();
    const QString directory = model->Directory();
    // Needs both a directory and a selected node; otherwise it beeps, then shows the message.
    if (directory.isEmpty() || !model->Selected()) {
        platform::messageBeep(platform::MessageError);
        FContext.ShowMessageDlg(QStringLiteral("Kein Verzeichnis fokusiert."),
                                platform::MessageError, 0, platform::ButtonOK);
        return;
    }
    const QChar drive = model->GetDrive(model->Selected());
    {
        const TFullScanScope fullScan(*model);
        model->ScanDrive(drive);
    }
    // If the folder is gone after the rescan, the tree goes to the first three characters, e.g.
    // "C:\Data\X" becomes "C:\".
    if (TTreeNode* node = model->FindNodeToPath(directory))
        tree->SelectNode(node);
    else
        tree->SetDirectory(directory.left(3));
}
