/*
 * Holds the commands of the text viewer and the hex editor: saving, clipboard, undo, delete,
 * select all, search, replace and sort, word wrap, code page and line ends, plus the hex editor's
 * own entries and both popup menus. All enabled and check states come from one Update, which is
 * registered as the save action's update and is also run before a popup or a key command. Most
 * commands act on whatever has the focus, the text view, the hex editor or a line edit (also a
 * combo box's), as FocusedControl reports it. The search text and its options are shared by the
 * find dialog, the replace dialog and F3. The constructor must make the actions first, then the
 * hex entries, then the popups, which use both.
 */
#include "shell/TTextCommands.h"

#include "shell/ClipboardFiles.h"
#include "shell/TActionRegistry.h"
#include "shell/TCommandContext.h"
#include "shell/TQuickViewCommands.h"
#include "shell/settings/TOptions.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "quickview/ui/TFindDialog.h"
#include "quickview/ui/THexEditor.h"
#include "quickview/ui/THexEditorMenus.h"
#include "quickview/ui/TQuickViewPanel.h"
#include "quickview/ui/TReplaceDialog.h"
#include "quickview/ui/TTextFileView.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

namespace {

// Help context passed with the save error message.
constexpr int kHelpText = 190;
constexpr int kHelpHex = 280;

// Gives the line edit of a QLineEdit or of a combo box; a combo box that is not editable has none,
// and any other widget gives null.
QLineEdit* LineEditOf(QWidget* widget) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit;
    if (auto* box = qobject_cast<QComboBox*>(widget))
        return box->lineEdit();
    return nullptr;
}

// True for the ancestor itself and any widget inside it; false for a null widget.
bool Inside(const QWidget* widget, const QWidget* ancestor) {
    return widget && (widget == ancestor || ancestor->isAncestorOf(widget));
}

} // namespace

TTextCommands::TTextCommands(TCommandContext& context, TActionRegistry& registry,
                             TQuickViewPanel& panel, TTextFileView& text, THexEditor& hex,
                             TQuickViewCommands& quickView, QObject* parent)
    : QObject(parent), FContext(context), FRegistry(registry), FPanel(panel), FText(text),
      FHex(hex), FQuickView(quickView) {
    // Ctrl+S is a real shortcut on the action, unlike the clipboard and search keys, whose
    // captions only show them.
    FSave = AddAction(QStringLiteral("TextFileSave"), QStringLiteral("&Speichern"),
                      QKeySequence(Qt::CTRL | Qt::Key_S), &TTextCommands::TextFileSaveExecute);
    FSave->setToolTip(QStringLiteral("Textdatei speichern"));
    // The clipboard, undo, delete and search keys are routed by the keyboard map; the
    // captions name them.
    FCopy = AddAction(QStringLiteral("TextCopy"), QStringLiteral("&Kopieren\tStrg-C"), {},
                      &TTextCommands::TextCopyExecute);
    FCut = AddAction(QStringLiteral("TextCut"), QStringLiteral("&Auschneiden\tStrg-X"), {},
                     &TTextCommands::TextCutExecute);
    FPaste = AddAction(QStringLiteral("TextPaste"), QStringLiteral("Einf&ügen\tStrg-V"), {},
                       &TTextCommands::TextPasteExecute);
    FUndo = AddAction(QStringLiteral("TextUndo"), QStringLiteral("&Rückgängig\tStrg-Z"), {},
                      &TTextCommands::TextUndoExecute);
    FUndo->setToolTip(QStringLiteral("Änderung der Textdatei rückgängig machen"));
    FDelete = AddAction(QStringLiteral("TextDelete"), QStringLiteral("&Löschen"), {},
                        &TTextCommands::TextDeleteExecute);
    FSelectAll = AddAction(QStringLiteral("TextSelectAll"), QStringLiteral("&Alles markieren"), {},
                           &TTextCommands::TextSelectAllExecute);
    FSearch = AddAction(QStringLiteral("TextSearch"), QStringLiteral("S&uchen\tStrg-F"), {},
                        &TTextCommands::TextSearchExecute);
    FSearchNext = AddAction(QStringLiteral("TextSearchNext"), QStringLiteral("Weiter suchen\tF3"),
                            {}, &TTextCommands::TextSearchNextExecute);
    FReplace = AddAction(QStringLiteral("TextReplace"), QStringLiteral("&Ersetzen"), {},
                         &TTextCommands::TextReplaceExecute);
    FSort = AddAction(QStringLiteral("TextSort"), QStringLiteral("S&ortieren"), {},
                      &TTextCommands::TextSortExecute);
    FWordWrap = AddAction(QStringLiteral("WordWrap"), QStringLiteral("&Zeilenumbruch"),
                          QKeySequence(Qt::CTRL | Qt::Key_W), &TTextCommands::WordWrapExecute);
    FWordWrap->setToolTip(QStringLiteral("Zeilenumbruch ein/aus"));
    FWordWrap->setCheckable(true);
    FAnsi = AddAction(QStringLiteral("TextAnsi"), QStringLiteral("&ANSI"), {},
                      &TTextCommands::TextAnsiExecute);
    FDos8 = AddAction(QStringLiteral("TextDOS8"), QStringLiteral("&DOS8"), {},
                      &TTextCommands::TextDOS8Execute);
    FCrLf = AddAction(QStringLiteral("TextCRLF"), QStringLiteral("&Windows/DOS\tCRLF"), {},
                      &TTextCommands::TextCRLFExecute);
    FLf = AddAction(QStringLiteral("TextLF"), QStringLiteral("&Unix \tLF"), {},
                    &TTextCommands::TextLFExecute);
    // All four are checkable, but Update sets their marks from the view, so the initial ANSI mark
    // holds only until the first Update.
    for (QAction* check : {FAnsi, FDos8, FCrLf, FLf})
        check->setCheckable(true);
    FAnsi->setChecked(true);
    // The hex entries must exist before CreatePopupMenus, which fills the hex popup from
    // FHexMenus.
    CreateHexEntries();
    CreatePopupMenus();
    // The save action is registered last, with the one update that serves every action of this
    // class; AddAction left it out so it is not added twice.
    FRegistry.Add(FSave, [this] { Update(); });
}

QAction* TTextCommands::AddAction(const QString& name, const QString& caption,
                                  const QKeySequence& key, void (TTextCommands::*execute)()) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setShortcut(key);
    // The member function pointer is captured, so each action calls its own execute through the
    // same lambda form.
    connect(action, &QAction::triggered, this, [this, execute] { (this->*execute)(); });
    // Registered with one update for all of them (the save action's), once it exists.
    if (name != QLatin1String("TextFileSave"))
        FRegistry.Add(action);
    return action;
}

// ---- State ----

bool TTextCommands::TextFocused() const {
    // The focused widget counts when it is the text view or any widget inside it.
    return Inside(FContext.FocusedControl(), &FText);
}

bool TTextCommands::HexFocused() const {
    return Inside(FContext.FocusedControl(), &FHex);
}

bool TTextCommands::TextWritable() const {
    // Writable needs the text view shown, a file loaded (a non-empty name) and the view not
    // read-only.
    return FPanel.IsShowing(&FText) && !FText.FileName().isEmpty() && !FText.isReadOnly();
}

QWidget* TTextCommands::FocusedLineEdit() const {
    QWidget* focused = FContext.FocusedControl();
    // Returns the focused widget itself, which may be a combo box, so callers run LineEditOf on
    // the result again.
    return LineEditOf(focused) ? focused : nullptr;
}

void TTextCommands::Update() {
    const bool textShown = FPanel.IsShowing(&FText);
    const bool hexShown = FPanel.IsShowing(&FHex);
    const bool writable = TextWritable();
    const bool selection = textShown && FText.textCursor().hasSelection();
    QLineEdit* edit = LineEditOf(FocusedLineEdit());
    // Copy is possible from a text selection with the text focused, from a selection in a focused
    // line edit, or from a hex selection with the hex editor focused.
    const bool canCopy = (TextFocused() && selection) || (edit && edit->hasSelectedText()) ||
                         (HexFocused() && FHex.HasSelection());
    FCopy->setEnabled(canCopy);
    // Any focused line edit counts here; whether it is read-only is checked only when
    // TextCutExecute runs.
    FCut->setEnabled(canCopy && (edit || (TextFocused() && writable)));
    FPaste->setEnabled(ClipboardHoldsText() && ((TextFocused() && writable) || edit));
    FSave->setEnabled(writable && FText.document()->isModified());
    FSearch->setEnabled(textShown || hexShown);
    FSearchNext->setEnabled(textShown || hexShown);
    FReplace->setEnabled(writable);
    // Select all needs at least one block and a loaded file.
    FSelectAll->setEnabled(textShown && FText.blockCount() > 0 && !FText.FileName().isEmpty());
    FDelete->setEnabled(selection && writable);
    FSort->setEnabled(selection && writable);
    FUndo->setEnabled(TextFocused() && FText.document()->isUndoAvailable());
    // Code page and line ends can be changed only for plain text; the check marks below still
    // follow the view even while disabled.
    const bool plain = textShown && FText.PlainText();
    for (QAction* action : {FAnsi, FDos8, FCrLf, FLf})
        action->setEnabled(plain);
    FAnsi->setChecked(FText.Translation() == ttlANSI);
    FDos8->setChecked(FText.Translation() == ttlDOS8);
    FCrLf->setChecked(FText.FileFormat() == ffDOS);
    FLf->setChecked(FText.FileFormat() == ffUNIX);
    FWordWrap->setChecked(FText.WordWrap());
}

// The text caret is reported first, one-based: a caret at the start of the third line gives "Zeile
// 3 / Spalte 1"; then the hex offset; then, when a file is shown without focus, its line count;
// otherwise nothing.
std::optional<QString> TTextCommands::StatusText(QWidget* focused) const {
    if (Inside(focused, &FText) && FPanel.IsShowing(&FText)) {
        const QTextCursor cursor = FText.textCursor();
        return QStringLiteral("Zeile %1 / Spalte %2")
            .arg(cursor.blockNumber() + 1)
            .arg(cursor.positionInBlock() + 1);
    }
    if (Inside(focused, &FHex) && FPanel.IsShowing(&FHex))
        return QStringLiteral("Offset: %1").arg(FHex.CursorPos());
    if (FPanel.IsShowing(&FText) && !FText.FileName().isEmpty())
        return QStringLiteral("%1 Zeilen").arg(FText.LineCount());
    return std::nullopt;
}

void TTextCommands::ApplyOptions(const TOptions& o) {
    FText.SetTextFont(o.TextFontName, o.TextFontSize, o.TextFontStyle);
    FText.SetWordWrap(o.WordWrap);
    FText.SetMakeBackup(o.BAKFiles);
    FHex.SetOffsetDisplay(TOffsetDisplayStyle(o.HexOffsetDisplay));
    FHex.SetBytesPerLine(o.HexBytesPerLine);
    FHex.SetBytesPerColumn(o.HexBytesPerCol);
    FHex.SetTranslation(TTranslationType(o.HexTranslation));
    // Update runs after the options, so the word-wrap mark follows the new setting.
    Update();
}

void TTextCommands::CollectOptions(TOptions& o) const {
    // Only the hex settings are written back; the text font, word wrap and backup settings are not
    // collected here.
    o.HexOffsetDisplay = int(FHex.OffsetDisplay());
    o.HexBytesPerLine = FHex.BytesPerLine();
    o.HexBytesPerCol = FHex.BytesPerColumn();
    o.HexTranslation = int(FHex.Translation());
}

// ---- Keys ----

bool TTextCommands::HandleViewerKey(QWidget* focused, const QKeyEvent* key, bool claim) {
    // Returns false, leaving the key to the widget, when the focus is not in a shown viewer or the
    // key maps to no command.
    const bool text = Inside(focused, &FText) && FPanel.IsShowing(&FText);
    const bool hex = Inside(focused, &FHex) && FPanel.IsShowing(&FHex);
    if (!text && !hex)
        return false;
    // Only Shift, Ctrl and Alt are compared, so Ctrl+Shift+C is not Ctrl+C and maps to nothing,
    // while other modifiers such as the keypad flag are ignored.
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    QAction* command = nullptr;
    if (modifiers == Qt::ControlModifier) {
        switch (key->key()) {
        case Qt::Key_C:
            command = FCopy;
            break;
        case Qt::Key_X:
            // The hex editor gets only copy, search and F3; cut, paste, undo and select all apply
            // to the text view.
            command = text ? FCut : nullptr;
            break;
        case Qt::Key_V:
            command = text ? FPaste : nullptr;
            break;
        case Qt::Key_Z:
            command = text ? FUndo : nullptr;
            break;
        case Qt::Key_A:
            command = text ? FSelectAll : nullptr;
            break;
        case Qt::Key_F:
            command = FSearch;
            break;
        default:
            break;
        }
    } else if (modifiers == Qt::NoModifier) {
        if (key->key() == Qt::Key_F3)
            command = FSearchNext;
        else if (key->key() == Qt::Key_Delete)
            command = FDelete;
    }
    if (!command)
        return false;
    // With claim set the caller only asks whether the key would be handled; nothing runs.
    if (claim)
        return true;
    // A writable text deletes the character after the caret when nothing is selected.
    if (command == FDelete && text && TextWritable() && !FText.textCursor().hasSelection())
        return false;
    // The states are refreshed first, since they may be stale at the time of the key.
    Update();
    // Undo, copy, cut and paste always run, as their execute methods check for themselves and beep
    // (undo may pass on to FileUndo); other disabled commands just beep.
    if (command->isEnabled() || command == FUndo || command == FCopy || command == FCut ||
        command == FPaste)
        command->trigger();
    else
        platform::messageBeep(platform::MessageError);
    return true;
}

// ---- Save, clipboard, undo ----

void TTextCommands::TextFileSaveExecute() {
    // Nothing happens for a text that cannot be written or has no changes.
    if (!TextWritable() || !FText.document()->isModified())
        return;
    QString error;
    // A failed save is reported with the current quick-view path and a help button; Update runs
    // afterwards either way to set the save action's state.
    if (!FText.SaveFile(&error))
        FContext.ShowMessageDlg(
            QStringLiteral("Fehler beim Speichern der Datei: \n") + FQuickView.CurrentPath(),
            platform::MessageError, kHelpText, platform::ButtonOK | platform::ButtonHelp);
    Update();
}

void TTextCommands::TextCopyExecute() {
    // The text selection is tried first, then the line edit's, then the hex selection, which is
    // put on the clipboard as text.
    if (TextFocused() && FText.textCursor().hasSelection()) {
        FText.copy();
    } else if (QLineEdit* edit = LineEditOf(FocusedLineEdit()); edit && edit->hasSelectedText()) {
        edit->copy();
    } else if (HexFocused() && FHex.HasSelection()) {
        QApplication::clipboard()->setText(FHex.SelectedText());
    } else {
        platform::messageBeep(platform::MessageError);
    }
}

void TTextCommands::TextCutExecute() {
    // Cutting from the text needs it writable; cutting from a line edit needs one that is not
    // read-only.
    if (TextFocused() && TextWritable() && FText.textCursor().hasSelection()) {
        FText.cut();
    } else if (QLineEdit* edit = LineEditOf(FocusedLineEdit());
               edit && edit->hasSelectedText() && !edit->isReadOnly()) {
        edit->cut();
    } else {
        platform::messageBeep(platform::MessageError);
    }
}

void TTextCommands::TextPasteExecute() {
    if (TextFocused() && TextWritable()) {
        FText.paste();
        return;
    }
    if (QLineEdit* edit = LineEditOf(FocusedLineEdit()); edit && !edit->isReadOnly()) {
        // One line of the clipboard: up to its first CR, without line feeds.
        QString line = QApplication::clipboard()->text();
        // With no CR, indexOf gives -1 and left(-1) keeps the whole text: "a\r\nb" gives "a",
        // while "a\nb" gives "ab".
        line = line.left(line.indexOf(u'\r'));
        line.remove(u'\n');
        edit->insert(line);
        return;
    }
    platform::messageBeep(platform::MessageError);
}

void TTextCommands::TextUndoExecute() {
    // The text's own undo needs the focus, a loaded file and an available step; otherwise the
    // registry's FileUndo runs if it is enabled, else the error beep.
    if (TextFocused() && !FText.FileName().isEmpty() && FText.document()->isUndoAvailable()) {
        FText.undo();
        return;
    }
    QAction* fileUndo = FRegistry.Action(QStringLiteral("FileUndo"));
    if (fileUndo && fileUndo->isEnabled())
        fileUndo->trigger();
    else
        platform::messageBeep(platform::MessageError);
}

void TTextCommands::TextDeleteExecute() {
    if (TextWritable() && FText.textCursor().hasSelection())
        FText.textCursor().removeSelectedText();
    else
        platform::messageBeep(platform::MessageError);
}

void TTextCommands::TextSelectAllExecute() {
    // Without the text view shown, nothing happens and there is no beep.
    if (FPanel.IsShowing(&FText))
        FText.selectAll();
}

// ---- Word wrap, code page, line ends ----

void TTextCommands::WordWrapExecute() {
    FText.SetWordWrap(!FText.WordWrap());
    Update();
}

void TTextCommands::SetTranslation(int translation) {
    // Choosing the code page already in use only refreshes the marks and does not read the file
    // again.
    if (int(FText.Translation()) == translation) {
        Update();
        return;
    }
    // The file is read again through the new code page.
    FQuickView.CloseViewer();
    FText.SetTranslation(TTextTranslation(translation));
    Update();
    FQuickView.RequestRefresh();
}

void TTextCommands::TextAnsiExecute() {
    SetTranslation(ttlANSI);
}

void TTextCommands::TextDOS8Execute() {
    SetTranslation(ttlDOS8);
}

void TTextCommands::SetLineEnds(int format) {
    // Changing the line ends only sets the view's format; unlike the code page, the file is not
    // read again.
    FText.SetFileFormat(TFileFormat(format));
    Update();
}

void TTextCommands::TextCRLFExecute() {
    SetLineEnds(ffDOS);
}

void TTextCommands::TextLFExecute() {
    SetLineEnds(ffUNIX);
}

// ---- Search, replace, sort ----

void TTextCommands::TextSearchExecute() {
    if (!FPanel.IsShowing(&FText) && !FPanel.IsShowing(&FHex))
        return;
    // The dialog is filled with the last search text and is raised and activated each time, as it
    // stays open modeless.
    FFindDialog->SetFindText(FSearchText);
    FFindDialog->show();
    FFindDialog->raise();
    FFindDialog->activateWindow();
}

void TTextCommands::TextSearchNextExecute() {
    // F3 before any search opens the dialog instead of searching.
    if (FSearchText.isEmpty())
        TextSearchExecute();
    else
        Search(FSearchText, FMatchCase, FWholeWord);
}

void TTextCommands::TextReplaceExecute() {
    if (!TextWritable())
        return;
    FReplaceDialog->SetFindText(FSearchText);
    FReplaceDialog->show();
    FReplaceDialog->raise();
    FReplaceDialog->activateWindow();
}

void TTextCommands::Search(const QString& text, bool matchCase, bool wholeWord) {
    // The text and options are stored before searching, so F3 and both dialogs reuse them even
    // when nothing is found.
    FSearchText = text;
    FMatchCase = matchCase;
    FWholeWord = wholeWord;
    // Both viewers report a text they do not find themselves (beep and message).
    if (FPanel.IsShowing(&FText)) {
        FText.FindText(text, matchCase, wholeWord);
        return;
    }
    if (FPanel.IsShowing(&FHex))
        THexEditor::ReportSearchResult(FHex.Search(text, matchCase, wholeWord), FPanel.window());
}

void TTextCommands::Replace(const QString& text, const QString& with, bool matchCase,
                            bool wholeWord, bool all) {
    // The search settings are stored even when the text is not writable, so F3 uses them next.
    FSearchText = text;
    FMatchCase = matchCase;
    FWholeWord = wholeWord;
    if (TextWritable())
        FText.ReplaceText(text, with, matchCase, wholeWord, all);
}

void TTextCommands::TextSortExecute() {
    if (TextWritable() && FText.textCursor().hasSelection())
        FText.SortSelection();
    else
        platform::messageBeep(platform::MessageError);
}

// ---- Hex entries and popup menus ----

void TTextCommands::CreateHexEntries() {
    FHexMenus = new THexEditorMenus(&FHex, this);
    for (QAction* action : FHexMenus->Actions())
        FRegistry.Add(action);
}

void TTextCommands::CreatePopupMenus() {
    // Both dialogs belong to the panel's window and send their requests straight to Search and
    // Replace.
    FFindDialog = new TFindDialog(FPanel.window());
    FReplaceDialog = new TReplaceDialog(FPanel.window());
    connect(FFindDialog, &TFindDialog::findRequested, this, &TTextCommands::Search);
    connect(FReplaceDialog, &TReplaceDialog::replaceRequested, this, &TTextCommands::Replace);
    // The popups are children of their views, so they go when the views do.
    FTextPopup = new QMenu(&FText);
    FTextPopup->setObjectName(QStringLiteral("PopupTextView"));
    for (QAction* action : {FCopy, FCut, FPaste, FUndo, FDelete, FSelectAll})
        FTextPopup->addAction(action);
    FTextPopup->addSeparator();
    for (QAction* action : {FSearch, FSearchNext, FReplace, FSort})
        FTextPopup->addAction(action);
    FTextPopup->addSeparator();
    FTextPopup->addAction(FSave);
    FTextPopup->addSeparator();
    // The quick view's display entries end both popups.
    FQuickView.AddDisplayEntries(FTextPopup);
    FHexPopup = new QMenu(&FHex);
    FHexPopup->setObjectName(QStringLiteral("PopupHexEditor"));
    FHexMenus->FillMenu(FHexPopup);
    FHexPopup->addSeparator();
    FHexPopup->addAction(FCopy);
    FHexPopup->addAction(FSearch);
    FHexPopup->addAction(FSearchNext);
    FHexPopup->addSeparator();
    FQuickView.AddDisplayEntries(FHexPopup);
    // The hex popup is handed to the hex editor, while the text view uses the custom context menu
    // signal so that Update runs first.
    FHex.SetPopupMenu(FHexPopup);
    FText.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&FText, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        Update();
        // at is in the text view's coordinates and is mapped to the screen; popup does not block,
        // unlike exec.
        FTextPopup->popup(FText.mapToGlobal(at));
    });
}
