/*
 * Registers the window commands through AddAction, which wraps member-function pointers into
 * registry callbacks and adds an update only when one is given. Each toggle flips a window state
 * or an option, then calls its own update at once so the check mark matches. Toggles that affect
 * the status bar then refresh it. FocusLV1 has no update, so it stays enabled.
 */
#include "shell/TWindowCommands.h"

#include "filelist/TDirView.h"
#include "shell/TActionRegistry.h"
#include "shell/TCommandContext.h"
#include "shell/settings/TOptions.h"

#include <QAction>

TWindowCommands::TWindowCommands(TCommandContext& context, TActionRegistry& registry,
                                 QObject* parent)
    : QObject(parent), FContext(context), FRegistry(registry) {
    FSecondFileWin =
        AddAction(QStringLiteral("SecondFileWin"), QStringLiteral("&Zweites Dateifenster"),
                  QKeySequence(Qt::CTRL | Qt::Key_R), &TWindowCommands::SecondFileWinExecute,
                  &TWindowCommands::SecondFileWinUpdate);
    // The registry returns a plain action, so the toggles become checkable here, after
    // registration.
    FSecondFileWin->setCheckable(true);
    AddAction(QStringLiteral("FocusLV1"), QStringLiteral("Dateifenster &1"),
              QKeySequence(Qt::ALT | Qt::Key_1), &TWindowCommands::FocusLV1Execute);
    FFocusLV2 = AddAction(QStringLiteral("FocusLV2"), QStringLiteral("Dateifenster &2"),
                          QKeySequence(Qt::ALT | Qt::Key_2), &TWindowCommands::FocusLV2Execute,
                          &TWindowCommands::FocusLV2Update);
    FSBAbbreviated =
        AddAction(QStringLiteral("SBAbbreviated"), QStringLiteral("&Abgekürzte Größen"), {},
                  &TWindowCommands::SBAbbreviatedExecute, &TWindowCommands::SBAbbreviatedUpdate);
    FSBAbbreviated->setCheckable(true);
    FViewDirSize =
        AddAction(QStringLiteral("ViewDirSize"), QStringLiteral("&Verzeichnisgröße anzeigen"),
                  QKeySequence(Qt::CTRL | Qt::Key_G), &TWindowCommands::ViewDirSizeExecute,
                  &TWindowCommands::ViewDirSizeUpdate);
    FViewDirSize->setCheckable(true);
}

QAction* TWindowCommands::AddAction(const QString& name, const QString& caption,
                                    const QKeySequence& key, void (TWindowCommands::*execute)(),
                                    void (TWindowCommands::*update)()) {
    // The lambdas call through the member pointers; a null update gives an empty std::function, so
    // that command is registered without an update.
    return FRegistry.AddCommand(
        this, name, caption, key, [this, execute] { (this->*execute)(); },
        update ? std::function<void()>([this, update] { (this->*update)(); })
               : std::function<void()>());
}

void TWindowCommands::SecondFileWinExecute() {
    // The new state is the inverse of the current one; the update right after sets the check mark
    // without waiting for the registry's update pass.
    FContext.ShowSecondFileWin(!FContext.SecondFileWinShown());
    SecondFileWinUpdate();
}

void TWindowCommands::SecondFileWinUpdate() {
    FSecondFileWin->setChecked(FContext.SecondFileWinShown());
}

void TWindowCommands::FocusLV1Execute() {
    FContext.FocusList(FContext.FileWindow(1));
}

void TWindowCommands::FocusLV2Execute() {
    // The shown-state is checked again here, so a call made while the second window is hidden does
    // nothing.
    if (FContext.SecondFileWinShown())
        FContext.FocusList(FContext.FileWindow(2));
}

void TWindowCommands::FocusLV2Update() {
    FFocusLV2->setEnabled(FContext.SecondFileWinShown());
}

void TWindowCommands::SBAbbreviatedExecute() {
    // The setting is flipped before the update and the refresh, so both read the new value.
    Options().SBAbbreviated = !Options().SBAbbreviated;
    SBAbbreviatedUpdate();
    FContext.RefreshStatusBar(false);
}

void TWindowCommands::SBAbbreviatedUpdate() {
    FSBAbbreviated->setChecked(Options().SBAbbreviated);
}

void TWindowCommands::ViewDirSizeExecute() {
    Options().DirSize = !Options().DirSize;
    // Both windows get the new setting, including window 2 while it is hidden, so it already
    // matches when it is shown.
    for (int number : {1, 2})
        FContext.FileWindow(number)->SetShowSubDirSize(Options().DirSize);
    ViewDirSizeUpdate();
    FContext.RefreshStatusBar(false);
}

void TWindowCommands::ViewDirSizeUpdate() {
    FViewDirSize->setChecked(Options().DirSize);
}
