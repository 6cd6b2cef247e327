#pragma once

#include <QObject>

class QAction;
class TActionRegistry;
class TCommandContext;

// The window commands of the main window: showing the second file window (SecondFileWin,
// Ctrl+R), focusing either file window (FocusLV1 Alt+1, FocusLV2 Alt+2), the status bar's
// abbreviated sizes (SBAbbreviated) and the folder sizes in the file windows (ViewDirSize).
class TWindowCommands : public QObject {
    Q_OBJECT

public:
    // context and registry must outlive the commands.
    TWindowCommands(TCommandContext& context, TActionRegistry& registry, QObject* parent = nullptr);

    // "&Zweites Dateifenster": shows or hides the second file window; checked while shown.
    void SecondFileWinExecute();
    void SecondFileWinUpdate();
    // Focus the first or the second file window, which becomes the active one; the second
    // only while it is shown.
    void FocusLV1Execute();
    void FocusLV2Execute();
    void FocusLV2Update();
    // "&Abgekürzte Größen": the status bar gives sizes abbreviated or in full bytes; checked
    // while abbreviated.
    void SBAbbreviatedExecute();
    void SBAbbreviatedUpdate();
    // "&Verzeichnisgröße anzeigen" (Ctrl+G): both file windows count and show the sizes of
    // their folders (setting DirSize); checked while on.
    void ViewDirSizeExecute();
    void ViewDirSizeUpdate();

private:
    QAction* AddAction(const QString& name, const QString& caption, const QKeySequence& key,
                       void (TWindowCommands::*execute)(),
                       void (TWindowCommands::*update)() = nullptr);

    TCommandContext& FContext;
    TActionRegistry& FRegistry;
    QAction* FSecondFileWin = nullptr;
    QAction* FFocusLV2 = nullptr;
    QAction* FSBAbbreviated = nullptr;
    QAction* FViewDirSize = nullptr;
};
