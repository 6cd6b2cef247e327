#pragma once

#include "platform/KnownFolders.h"

#include <QObject>

class QAction;
class TActionRegistry;
class TCommandContext;

// The commands of the "Springen" menu: the special folders of the desktop (GotoDesktop,
// GotoProgramms, GotoPersonalFiles, GotoPersonalPictures, GotoStartMenu, GotoTemplates,
// GotoFavorites, GotoFonts, GotoSendTo, GotoTempDir) opened in the tree, the recycle bin
// (GotoRecycleBin) in the active list, and the control panel and the printers
// (GotoControlPanel, GotoPrinter), which this platform does not have.
class TGotoCommands : public QObject {
    Q_OBJECT

public:
    // context and registry must outlive the commands.
    TGotoCommands(TCommandContext& context, TActionRegistry& registry, QObject* parent = nullptr);

    // Opens the folder's node in the tree (expanded, scrolled into view, selected). Without
    // a folder on this desktop: "Das Verzeichnis konnte nicht ermittelt werden."; when the
    // tree has no node for it (no drive holds it): an error beep and "Verzeichnis "%s"
    // nicht gefunden.", both with help context 206.
    void GotoSpecialFolder(platform::SpecialFolder folder);
    // The recycle bin view ("X:\RECYCLED") of the active list's drive, or of the first
    // drive that has a trash; a message when none has one.
    void GotoRecycleBinExecute();
    // Each says that this platform has no such folder.
    void GotoControlPanelExecute();
    void GotoPrinterExecute();
    // Both hidden when the desktop's policy forbids the settings folders ("NoSetFolders").
    void SetFoldersUpdate();

private:
    QAction* AddAction(const QString& name, const QString& caption,
                       const std::function<void()>& execute, bool withUpdate = false);

    TCommandContext& FContext;
    TActionRegistry& FRegistry;
    QAction* FControlPanel = nullptr;
    QAction* FPrinter = nullptr;
};
