#pragma once

#include "tree/ui/TFormDriveOverView.h"

#include <QObject>
#include <QPointer>

class QAction;
class QWidget;
class TActionRegistry;
class TCommandContext;

// The drive commands of the main window: the drive overview (DriveOverview, F6), the
// commands that hand drives to the system's tools (DiscCopy, DiskFormat, NetConnect,
// NetDisconnect) and reading the tree's drive completely (RescanDriveExecute, which the
// search calls before it searches a drive never read completely; it has no menu entry).
//
// This system has no floppy copy and no network connection dialog: those commands say so in
// a message box. DiskFormat starts the desktop's disk tool ("gnome-disks") when there is one.
class TDriveCommands : public QObject {
    Q_OBJECT

public:
    // context and registry must outlive the commands; dialogParent owns the dialogs.
    TDriveCommands(TCommandContext& context, TActionRegistry& registry, QWidget* dialogParent,
                   QObject* parent = nullptr);

    // "&Laufwerksübersicht ...": the modal overview; its "chkRemovable" starts with the
    // remembered state (Options().OverviewRemovable), which is stored again when it closes.
    void DriveOverviewExecute();
    // The drives changed (a device came or went): an open overview reads them again.
    void DrivesChanged();
    // The overview while it is shown, else nullptr.
    TFormDriveOverView* Overview() const { return FOverview; }

    void DiscCopyExecute();
    // Frees the tree's change monitors of A: and B: (where valid), then starts the disk tool;
    // a start that fails says why.
    void DiskFormatExecute();
    void NetConnectExecute();
    void NetDisconnectExecute();
    // Disabled by the "NoNetConnectDisconnect" policy.
    void NetUpdate();

    // Reads the drive of the tree's selection completely (full scan for the moment, the
    // setting restored afterwards, also when the scan fails), then selects the directory
    // again, or the drive's root when it is gone. Without a selection: error beep and
    // "Kein Verzeichnis fokusiert.".
    void RescanDriveExecute();

    // The text of the commands this system cannot carry out.
    static QString NotAvailableText();

private:
    void NotAvailable();

    TCommandContext& FContext;
    QWidget* FDialogParent;
    QPointer<TFormDriveOverView> FOverview;
    QAction* FNetConnect = nullptr;
    QAction* FNetDisconnect = nullptr;
};
