#pragma once

#include "quickview/TExternalPictureConverter.h"
#include "quickview/TViewerChoice.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace platform {
class BackgroundJob;
}

class QAction;
class QKeySequence;
class QMenu;
class TActionRegistry;
class TCommandContext;
class THexEditor;
class TOxDirPanel;
class TPictureBox;
class TQuickViewPanel;
class TTextFileView;
struct TOptions;
struct TPictureLoadResult;

// The viewers the quick view chooses from; all are children of its panel.
struct TQuickViewers {
    TTextFileView& Text;
    THexEditor& Hex;
    TPictureBox& Picture;
    TOxDirPanel& Dir;
};

// The quick view: while "Datei anzeigen" (ViewFile, F11) is on, the focused item of the active
// file window is shown in the viewer its name and content call for (a folder's statistics,
// text, a picture decoded by the program or converted by the picture viewer the user
// configured, or hex; a sentence in the error panel when it cannot be shown). The display-mode
// commands force hex (DispHex, Ctrl+H) or text (DispText, Ctrl+T) or let the rules choose
// (DispAuto, Ctrl+O); FreezeDisplay keeps the shown item while the focus moves. Refreshes are
// requested by the window whenever the focused item may have changed and run once, after the events
// of the moment.
class TQuickViewCommands : public QObject {
    Q_OBJECT

public:
    // Every reference must outlive the commands. excluded holds the upper-case names of
    // the files never to be shown ("EXCLUDE.TXT").
    TQuickViewCommands(TCommandContext& context, TActionRegistry& registry, TQuickViewPanel& panel,
                       const TQuickViewers& viewers, const QStringList& excluded,
                       QObject* parent = nullptr);
    ~TQuickViewCommands() override;

    bool IsOn() const { return FOn; }
    // The Windows path of the item shown; empty when none is.
    QString CurrentPath() const { return FCurrentPath; }
    int DisplayMode() const { return FMode; }

    // Shows the focused item anew once the events of the moment are handled (coalesced).
    void RequestRefresh();
    // The refresh itself (what the posted request runs).
    void Refresh();
    // Offers a modified text for saving, then closes the viewer shown; the current path is
    // cleared.
    void CloseViewer();
    // When the text viewer shows a modified file: "Geänderte Datei ... speichern?"; Yes saves.
    // The modified flag is cleared either way.
    void AskToSave();

    void ApplyOptions(const TOptions& o);
    void CollectOptions(TOptions& o) const;

    // The display-mode entries and the quick view's own entries, for the viewers' menus;
    // addOwn adds a viewer's own entries before "Datei anzeigen".
    void AddDisplayEntries(QMenu* menu, const std::function<void()>& addOwn = {}) const;

    void ViewFileExecute();
    void DispAutoExecute();
    void DispTextExecute();
    void DispHexExecute();
    void FreezeDisplayExecute();

signals:
    // The quick view was switched on or off: the window shows or hides the panel.
    void Switched(bool on);
    // A file was shown or the viewer closed; the status bar reads the viewers again.
    void ViewerChanged();

private:
    QAction* AddAction(const QString& name, const QString& caption, const QKeySequence& key,
                       void (TQuickViewCommands::*execute)(),
                       void (TQuickViewCommands::*update)() = nullptr);
    void Update();
    void SetMode(int mode);
    void SwitchOn(bool on);
    // The Windows path of the active window's focused item (".." stands for its folder);
    // empty when there is none. isFolder tells whether it is a folder.
    QString FocusedPath(bool* isFolder) const;
    void ShowFile(const QString& path);
    void OpenText(const QString& path, const QByteArray& hostPath);
    void OpenHex(const QString& path, const QByteArray& hostPath);
    void OpenPicture(const QString& path, const QByteArray& hostPath);
    void OpenConverted(const QByteArray& hostPath);
    void CancelConversion();
    void ConversionDone(const TPictureLoadResult& result);
    void ShowFolder(const QString& path);
    void ShowCannotShow(const QString& path, const QString& reason);

    TCommandContext& FContext;
    TActionRegistry& FRegistry;
    TQuickViewPanel& FPanel;
    TTextFileView& FText;
    THexEditor& FHex;
    TPictureBox& FPicture;
    TOxDirPanel& FDir;
    TExternalPictureConverter FConverter;
    // The picture viewer's conversion running for the item shown, if any.
    std::shared_ptr<platform::BackgroundJob> FConversion;
    const QStringList& FExcluded;
    TViewerLists FLists;
    bool FOn = false;
    bool FFreeze = false;
    bool FRefreshPosted = false;
    // Word wrap switched on for a rich-text file, and the user's own state before.
    bool FWrapForced = false;
    bool FUserWrap = true;
    int FMode = dmAutomatic;
    QString FCurrentPath;
    QAction* FViewFile = nullptr;
    QAction* FDispAuto = nullptr;
    QAction* FDispText = nullptr;
    QAction* FDispHex = nullptr;
    QAction* FFreezeDisplay = nullptr;
};
