#pragma once

#include <QObject>

class QAction;
class TActionRegistry;
class TCommandContext;

// The view-style commands of the main window: IconReport ("&Detaillliste"), IconListe
// ("&Liste"), SmallIcons ("&Kleine Symbole"), LargeIcons ("&Große Symbole") and IconThumb
// ("M&iniaturansicht"). Each sets the style of the active file window, and of both when
// "SyncDisplay" is on; none does anything while either list loads. The action of the active
// window's style carries the check mark.
class TViewStyleCommands : public QObject {
    Q_OBJECT

public:
    // context and registry must outlive the commands.
    TViewStyleCommands(TCommandContext& context, TActionRegistry& registry,
                       QObject* parent = nullptr);

    void IconReportExecute();
    void IconListeExecute();
    void SmallIconsExecute();
    void LargeIconsExecute();
    void IconThumbExecute();
    // Checks the action of the active window's style.
    void ViewStyleUpdate();

private:
    QAction* AddAction(const QString& name, const QString& caption, int style,
                       void (TViewStyleCommands::*execute)());
    void SetViewStyle(int style);

    TCommandContext& FContext;
    TActionRegistry& FRegistry;
    QAction* FActions[5] = {}; // by style
};
