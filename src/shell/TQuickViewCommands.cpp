/*
 * Drives the quick view. Switching on, changing mode while on, and unfreezing all end in
 * RequestRefresh, which posts a single queued Refresh. Refresh reads the focused item's path and
 * closes the previous viewer. It then sends folders to the directory panel and files through
 * ChooseViewer to the text, picture, external-converter or hex viewer; any failure ends as an
 * error sentence in the panel. FCurrentPath remembers what is shown, so a refresh for the same
 * item does nothing. CloseViewer clears it, offers unsaved text for saving and cancels a running
 * background conversion.
 */
#include "shell/TQuickViewCommands.h"

#include "shell/TActionRegistry.h"
#include "shell/TCommandContext.h"
#include "shell/settings/TOptions.h"

#include "filelist/TDirView.h"
#include "fileops/ShellLinks.h"
#include "platform/BackgroundJob.h"
#include "platform/Locale.h"
#include "platform/Win32Error.h"
#include "platform/WinPath.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "quickview/TextContentTest.h"
#include "quickview/images/TPictureLoader.h"
#include "quickview/ui/THexEditor.h"
#include "quickview/ui/TOxDirPanel.h"
#include "quickview/ui/TPictureBox.h"
#include "quickview/ui/TQuickViewPanel.h"
#include "quickview/ui/TTextFileView.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMetaObject>

namespace {

// Help context id shared by the save question and the save-error message.
constexpr int kHelpText = 190;

// Returns the text after the last backslash; a path without one comes back whole.
QString FileNameOf(const QString& path) {
    return path.section(u'\\', -1);
}

// Expects the extension in upper case with its dot, like the ".LNK" test in ShowFile.
bool IsRichTextExtension(const QString& extension) {
    return extension == QLatin1String(".RTF") || extension == QLatin1String(".WRI");
}

} // namespace

TQuickViewCommands::TQuickViewCommands(TCommandContext& context, TActionRegistry& registry,
                                       TQuickViewPanel& panel, const TQuickViewers& viewers,
                                       const QStringList& excluded, QObject* parent)
    : QObject(parent), FContext(context), FRegistry(registry), FPanel(panel), FText(viewers.Text),
      FHex(viewers.Hex), FPicture(viewers.Picture), FDir(viewers.Dir), FExcluded(excluded),
      FLists(TViewerLists::Standard(platform::userLanguage() == QLocale::German)) {
    FViewFile = AddAction(QStringLiteral("ViewFile"), QStringLiteral("Datei a&nzeigen"),
                          QKeySequence(Qt::Key_F11), &TQuickViewCommands::ViewFileExecute,
                          &TQuickViewCommands::Update);
    FViewFile->setToolTip(QStringLiteral("Datei anzeigen"));
    FViewFile->setCheckable(true);
    FDispAuto = AddAction(QStringLiteral("DispAuto"), QStringLiteral("A&utomatisch"),
                          QKeySequence(Qt::CTRL | Qt::Key_O), &TQuickViewCommands::DispAutoExecute);
    FDispText = AddAction(QStringLiteral("DispText"), QStringLiteral("&Textanzeige"),
                          QKeySequence(Qt::CTRL | Qt::Key_T), &TQuickViewCommands::DispTextExecute);
    FDispHex = AddAction(QStringLiteral("DispHex"), QStringLiteral("&Hexadezimale Anzeige"),
                         QKeySequence(Qt::CTRL | Qt::Key_H), &TQuickViewCommands::DispHexExecute);
    // The group keeps the three mode actions mutually exclusive, and Update still sets each
    // checkmark from FMode.
    auto* modes = new QActionGroup(this);
    for (QAction* mode : {FDispAuto, FDispText, FDispHex}) {
        mode->setCheckable(true);
        modes->addAction(mode);
    }
    FDispAuto->setChecked(true);
    FFreezeDisplay = AddAction(QStringLiteral("FreezeDisplay"), QStringLiteral("Anzeige &fixieren"),
                               {}, &TQuickViewCommands::FreezeDisplayExecute);
    FFreezeDisplay->setToolTip(QStringLiteral(
        "Automatische Aktualisierung der Dateianzeige bei Fokuswechsel unterbinden. "));
    FFreezeDisplay->setCheckable(true);
}

TQuickViewCommands::~TQuickViewCommands() {
    CancelConversion();
}

// Wraps member-function pointers as registry callbacks. A null update pointer becomes an empty
// std::function, so the command gets no update callback.
QAction* TQuickViewCommands::AddAction(const QString& name, const QString& caption,
                                       const QKeySequence& key,
                                       void (TQuickViewCommands::*execute)(),
                                       void (TQuickViewCommands::*update)()) {
    return FRegistry.AddCommand(
        this, name, caption, key, [this, execute] { (this->*execute)(); },
        update ? std::function<void()>([this, update] { (this->*update)(); })
               : std::function<void()>());
}

void TQuickViewCommands::Update() {
    FViewFile->setChecked(FOn);
    // Freezing is only offered while the view is on.
    FFreezeDisplay->setEnabled(FOn);
    FFreezeDisplay->setChecked(FFreeze);
    FDispAuto->setChecked(FMode == dmAutomatic);
    FDispText->setChecked(FMode == dmText);
    FDispHex->setChecked(FMode == dmHex);
}

void TQuickViewCommands::ApplyOptions(const TOptions& o) {
    // A stored mode outside dmAutomatic..dmText, such as a damaged setting, falls back to
    // dmAutomatic.
    FMode = o.FileDisplay >= dmAutomatic && o.FileDisplay <= dmText ? o.FileDisplay : dmAutomatic;
    FUserWrap = o.WordWrap;
    // A running conversion keeps the converter copy its lambda captured, so replacing FConverter
    // here does not touch that job.
    FConverter = TExternalPictureConverter(o.IrfanViewPath);
    Update();
}

void TQuickViewCommands::CollectOptions(TOptions& o) const {
    o.FileDisplay = FMode;
    o.ViewFile = FOn;
    // While wrap is forced on for a rich-text file, the user's own setting is saved rather than
    // the forced one.
    o.WordWrap = FWrapForced ? FUserWrap : FText.WordWrap();
}

void TQuickViewCommands::AddDisplayEntries(QMenu* menu, const std::function<void()>& addOwn) const {
    menu->addAction(FDispAuto);
    menu->addAction(FDispText);
    menu->addAction(FDispHex);
    menu->addSeparator();
    menu->addAction(FFreezeDisplay);
    if (addOwn)
        addOwn();
    menu->addAction(FViewFile);
}

// ---- Switching ----

void TQuickViewCommands::ViewFileExecute() {
    const TDirView* list = FContext.ActiveList();
    // The view only switches on when the active list has a focused item. Pressing while off with
    // nothing focused reaches SwitchOn's no-change path, which just resets the checkmark.
    SwitchOn(!FOn && list->FocusedIndex() >= 0);
}

void TQuickViewCommands::SwitchOn(bool on) {
    if (on == FOn) {
        Update();
        return;
    }
    // On switching off, freeze is dropped and keyboard focus moves from the panel back to the list
    // before the viewer closes.
    if (!on) {
        FFreeze = false;
        // Asked here before CloseViewer; that call's own AskToSave then finds the modified flag
        // cleared and returns at once.
        AskToSave();
        QWidget* focused = FContext.FocusedControl();
        if (focused && FPanel.isAncestorOf(focused))
            FContext.FocusList(FContext.ActiveList());
        CloseViewer();
        FPanel.ShowViewer(nullptr);
    }
    FOn = on;
    Update();
    // The signal goes out before the refresh is posted; the refresh itself runs later from the
    // event loop.
    emit Switched(on);
    if (on)
        RequestRefresh();
}

void TQuickViewCommands::SetMode(int mode) {
    if (mode == FMode) {
        Update();
        return;
    }
    FMode = mode;
    Update();
    // While on, the viewer is closed so the next refresh reopens the same item under the new mode.
    // CloseViewer clears FCurrentPath, which would otherwise make Refresh skip the unchanged item.
    if (FOn) {
        CloseViewer();
        RequestRefresh();
        return;
    }
    // While off, choosing text or hex also switches the view on if an item is focused; choosing
    // automatic leaves it off.
    if (mode != dmAutomatic)
        SwitchOn(FContext.ActiveList()->FocusedIndex() >= 0);
}

void TQuickViewCommands::DispAutoExecute() {
    SetMode(dmAutomatic);
}

void TQuickViewCommands::DispTextExecute() {
    SetMode(dmText);
}

void TQuickViewCommands::DispHexExecute() {
    SetMode(dmHex);
}

void TQuickViewCommands::FreezeDisplayExecute() {
    if (!FOn)
        return;
    FFreeze = !FFreeze;
    Update();
    // Unfreezing catches up with whatever item got focus while the display was frozen.
    if (!FFreeze)
        RequestRefresh();
}

// ---- Showing the focused item ----

void TQuickViewCommands::RequestRefresh() {
    // At most one queued Refresh at a time. For example, three focus changes in one event round
    // give one refresh, because Refresh clears the flag only when it runs.
    if (FRefreshPosted)
        return;
    FRefreshPosted = true;
    QMetaObject::invokeMethod(this, &TQuickViewCommands::Refresh, Qt::QueuedConnection);
}

QString TQuickViewCommands::FocusedPath(bool* isFolder) const {
    const TDirView* list = FContext.ActiveList();
    const int index = list->FocusedIndex();
    *isFolder = false;
    if (index < 0 || index >= list->Count())
        return {};
    const TFileRec& rec = list->Item(index);
    *isFolder = rec.IsDirectory;
    // The parent entry stands for the list's own folder, and isFolder keeps the entry's directory
    // flag.
    if (rec.IsParentEntry)
        return list->Path();
    // A shell item's parsing name takes precedence over the folder joined with the name.
    if (rec.Shell && !rec.Shell->ParsingName.isEmpty())
        return rec.Shell->ParsingName;
    const QString folder = list->Path();
    // A folder that already ends in a backslash, such as a drive root "C:\", gets no second one.
    return (folder.endsWith(u'\\') ? folder : folder + u'\\') + rec.Name;
}

void TQuickViewCommands::Refresh() {
    FRefreshPosted = false;
    // The posted flag is cleared first, so a request made while the list is still loading can post
    // again.
    if (!FOn || FContext.ActiveList()->Loading())
        return;
    bool isFolder = false;
    const QString path = FocusedPath(&isFolder);
    // An unchanged path or a frozen display leaves the current viewer untouched. An empty path
    // that is already current keeps its error sentence.
    if (path == FCurrentPath || FFreeze)
        return;
    CloseViewer();
    FCurrentPath = path;
    if (path.isEmpty())
        FPanel.ShowError(QStringLiteral("Keine anzuzeigende Datei ausgewählt."));
    else if (isFolder)
        ShowFolder(path);
    else
        ShowFile(path);
    emit ViewerChanged();
}

void TQuickViewCommands::ShowFile(const QString& path) {
    QString shown = path;
    // A shortcut is shown as its target; one that does not resolve is shown as the .LNK file
    // itself.
    if (ViewerExtension(path) == QLatin1String(".LNK")) {
        const QString target = ResolveShortcut(path);
        if (!target.isEmpty())
            shown = target;
    }
    // The exclusion test uses the listed path, not the resolved target, so an excluded shortcut
    // stays excluded.
    if (IsExcludedFromView(path, FExcluded)) {
        FPanel.ShowError(QStringLiteral("Die Datei \"%1\" wurde von der Anzeige ausgeschlossen.")
                             .arg(FileNameOf(path)));
        return;
    }
    // A path without a host form is reported with the system's path-not-found text.
    const std::optional<QByteArray> host = platform::toHostPath(shown);
    if (!host) {
        ShowCannotShow(shown, platform::systemErrorText(platform::ERROR_PATH_NOT_FOUND));
        return;
    }
    // Text viewing is always supported, and the external picture viewer only when a converter is
    // configured. The content test is handed over as a callback and is not run here.
    const TViewerSupport support{true, FConverter.Available()};
    const TViewerKind kind = ChooseViewer(
        shown, FMode, FLists, support, [&] { return IsTextFileAt(QString::fromUtf8(*host)).text; });
    switch (kind) {
    case TViewerKind::Text:
        return OpenText(shown, *host);
    case TViewerKind::Picture:
        return OpenPicture(shown, *host);
    case TViewerKind::ExternalPicture:
        return OpenConverted(*host);
    case TViewerKind::Hex:
        return OpenHex(shown, *host);
    }
}

void TQuickViewCommands::ShowFolder(const QString& path) {
    FDir.Relayout();
    FPanel.ShowViewer(&FDir);
    FDir.SetDirName(path);
}

void TQuickViewCommands::OpenPicture(const QString& path, const QByteArray& hostPath) {
    platform::WaitCursor wait;
    // Scrolled back and shown before loading, so a new picture does not open at the previous
    // scroll position.
    FPicture.ScrollToTopLeft();
    FPanel.ShowViewer(&FPicture);
    const QString extension = ViewerExtension(path);
    const TPictureLoadResult result = TPictureLoader::Load(hostPath, extension);
    if (result.Ok()) {
        FPicture.ShowPicture(result.Image, result.AniCursor);
        return;
    }
    // Cleared so the previous picture does not remain behind the error.
    FPicture.Clear();
    // A file that cannot be opened is reported at once, without trying the converter.
    if (result.Status == TPictureStatus::CannotOpen)
        return ShowCannotShow(path, result.Error);
    // What the program cannot decode itself may still be the picture viewer's.
    if (FConverter.Available() && FLists.ExternalPictures.contains(extension))
        return OpenConverted(hostPath);
    // An unknown format gives "path: Unbekanntes Grafikformat"; any other failure appends the
    // loader's error text.
    FPanel.ShowError(path + QStringLiteral(": ") +
                     (result.Status == TPictureStatus::UnknownFormat
                          ? QStringLiteral("Unbekanntes Grafikformat")
                          : result.Error));
}

// The picture viewer converts on a worker thread; the picture is shown when it arrives,
// unless the quick view has moved on meanwhile (closing the viewer cancels the job).
void TQuickViewCommands::OpenConverted(const QByteArray& hostPath) {
    FPicture.ScrollToTopLeft();
    FPicture.Clear();
    FPanel.ShowViewer(&FPicture);
    // Only one conversion exists at a time; the previous one is cancelled before the new one
    // starts.
    CancelConversion();
    FConversion = platform::startBackgroundJob(
        this,
        [this, converter = FConverter,
         hostPath](const std::atomic<bool>&) -> platform::BackgroundResult {
            TPictureLoadResult result;
            const QByteArray png = converter.Convert(hostPath, &result.Error);
            // When the converter yields no PNG bytes, result keeps only the converter's error
            // text.
            if (!png.isEmpty())
                result = TPictureLoader::Decode(png, QStringLiteral(".PNG"));
            // The job's result is a callable that hands the decoded picture or the failure to
            // ConversionDone.
            return [this, result] { ConversionDone(result); };
        });
}

void TQuickViewCommands::CancelConversion() {
    if (FConversion)
        FConversion->cancel();
    FConversion.reset();
}

void TQuickViewCommands::ConversionDone(const TPictureLoadResult& result) {
    FConversion.reset();
    if (result.Ok())
        FPicture.ShowPicture(result.Image, result.AniCursor);
    else
        FPanel.ShowError(
            QStringLiteral("Fehlermeldung des Bildbetrachters: nicht unterstütztes Grafikformat."));
    emit ViewerChanged();
}

void TQuickViewCommands::OpenText(const QString& path, const QByteArray& hostPath) {
    platform::WaitCursor wait;
    // Rich text reads best wrapped; the user's own choice comes back for the next plain file.
    const bool rich = IsRichTextExtension(ViewerExtension(path));
    // Wrap is forced only when it was off, so the user's state is recorded as off. For example, an
    // RTF file with wrap off turns wrap on, and the next plain file turns it off again.
    if (rich && !FText.WordWrap()) {
        FUserWrap = false;
        FWrapForced = true;
        FText.SetWordWrap(true);
    } else if (!rich && FWrapForced) {
        FWrapForced = false;
        FText.SetWordWrap(FUserWrap);
    }
    FPanel.ShowViewer(&FText);
    QString error;
    if (!FText.SetFileName(QString::fromUtf8(hostPath), &error)) {
        ShowCannotShow(path, error);
        return;
    }
}

void TQuickViewCommands::OpenHex(const QString& path, const QByteArray& hostPath) {
    platform::WaitCursor wait;
    FPanel.ShowViewer(&FHex);
    QString error;
    if (!FHex.Open(hostPath, &error)) {
        // The editor is closed after a failed open so it shows nothing stale behind the error.
        FHex.Close();
        ShowCannotShow(path, error);
    }
}

void TQuickViewCommands::ShowCannotShow(const QString& path, const QString& reason) {
    FPanel.ShowError(QStringLiteral("Die Datei \"%1\" kann nicht angezeigt werden.").arg(path) +
                     u' ' + reason);
}

void TQuickViewCommands::AskToSave() {
    if (!FPanel.IsShowing(&FText) || FText.FileName().isEmpty() || !FText.document()->isModified())
        return;
    const int answer =
        FContext.ShowMessageDlg(QStringLiteral("Geänderte Datei \"%1\" speichern?")
                                    .arg(platform::toWindowsPath(FText.FileName().toUtf8())),
                                platform::MessageConfirmation, kHelpText,
                                platform::ButtonYes | platform::ButtonNo | platform::ButtonHelp);
    if (answer == platform::ResultYes) {
        QString error;
        if (!FText.SaveFile(&error))
            FContext.ShowMessageDlg(QStringLiteral("Fehler beim Speichern der Datei: \n") +
                                        platform::toWindowsPath(FText.FileName().toUtf8()),
                                    platform::MessageError, kHelpText,
                                    platform::ButtonOK | platform::ButtonHelp);
    }
    // Cleared even after No or a failed save, so the same edit is not asked about twice in a row.
    FText.document()->setModified(false);
}

void TQuickViewCommands::CloseViewer() {
    if (FPanel.IsShowing(&FText)) {
        AskToSave();
        FText.SetFileName(QString(), nullptr);
    } else if (FPanel.IsShowing(&FHex)) {
        FHex.Close();
    } else if (FPanel.IsShowing(&FDir)) {
        FDir.SetDirName(QString());
    } else {
        // When none of the other three viewers is shown, the picture box is cleared.
        FPicture.Clear();
    }
    // Cancelled whatever viewer was shown, so a conversion result cannot appear after the view has
    // moved on.
    CancelConversion();
    // Clearing the path makes the next Refresh show the focused item even when it is the same one.
    FCurrentPath.clear();
}
