#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QAction;
class QKeyEvent;
class QKeySequence;
class QMenu;
class QWidget;
class TActionRegistry;
class TCommandContext;
class TFindDialog;
class THexEditor;
class THexEditorMenus;
class TQuickViewCommands;
class TQuickViewPanel;
class TReplaceDialog;
class TTextFileView;
struct TOptions;

// The commands of the quick view's text and hex viewers: saving (TextFileSave, Ctrl+S), the
// text clipboard and undo routed by the focus (to the text viewer, the command box or a path
// box, the hex viewer), delete, select all, search and replace (the hex viewer searches bytes),
// sort, word wrap (Ctrl+W), the code page (TextAnsi, TextDOS8) and the line ends (TextCRLF,
// TextLF), the hex viewer's code, offset and width entries, and both viewers' popup menus.
//
// Keys that mean a file command elsewhere (Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z, Ctrl+A, Del, Ctrl+F,
// F3) reach these commands through the keyboard map while a viewer has the focus
// (HandleViewerKey), so each key still belongs to one action.
class TTextCommands : public QObject {
    Q_OBJECT

public:
    // Every reference must outlive the commands.
    TTextCommands(TCommandContext& context, TActionRegistry& registry, TQuickViewPanel& panel,
                  TTextFileView& text, THexEditor& hex, TQuickViewCommands& quickView,
                  QObject* parent = nullptr);

    // A key at a focused viewer. With claim set it only answers whether the viewer's command
    // takes the key (so no window shortcut fires for it); otherwise it runs the command and
    // answers whether the key was used.
    bool HandleViewerKey(QWidget* focused, const QKeyEvent* key, bool claim);

    // Panel 0 of the status bar while a viewer has the focus or a text was just shown:
    // "Zeile %u / Spalte %u", "Offset: %u" or "%u Zeilen"; nothing otherwise.
    std::optional<QString> StatusText(QWidget* focused) const;

    void ApplyOptions(const TOptions& o);
    void CollectOptions(TOptions& o) const;

    void TextFileSaveExecute();
    void TextCopyExecute();
    void TextCutExecute();
    void TextPasteExecute();
    void TextUndoExecute();
    void TextDeleteExecute();
    void TextSelectAllExecute();
    void TextSearchExecute();
    void TextSearchNextExecute();
    void TextReplaceExecute();
    void TextSortExecute();
    void WordWrapExecute();
    void TextAnsiExecute();
    void TextDOS8Execute();
    void TextCRLFExecute();
    void TextLFExecute();

private:
    QAction* AddAction(const QString& name, const QString& caption, const QKeySequence& key,
                       void (TTextCommands::*execute)());
    void CreateHexEntries();
    void CreatePopupMenus();
    void Update();
    bool TextFocused() const;
    bool HexFocused() const;
    bool TextWritable() const;
    // The focused one-line text field of the window (the command box, a path box), or null.
    QWidget* FocusedLineEdit() const;
    void SetTranslation(int translation);
    void SetLineEnds(int format);
    // Runs the search of the find dialog in the visible viewer.
    void Search(const QString& text, bool matchCase, bool wholeWord);
    void Replace(const QString& text, const QString& with, bool matchCase, bool wholeWord,
                 bool all);

    TCommandContext& FContext;
    TActionRegistry& FRegistry;
    TQuickViewPanel& FPanel;
    TTextFileView& FText;
    THexEditor& FHex;
    TQuickViewCommands& FQuickView;
    THexEditorMenus* FHexMenus = nullptr;
    TFindDialog* FFindDialog = nullptr;
    TReplaceDialog* FReplaceDialog = nullptr;
    QMenu* FTextPopup = nullptr;
    QMenu* FHexPopup = nullptr;
    QString FSearchText;
    bool FMatchCase = false;
    bool FWholeWord = false;
    QAction* FSave = nullptr;
    QAction* FCopy = nullptr;
    QAction* FCut = nullptr;
    QAction* FPaste = nullptr;
    QAction* FUndo = nullptr;
    QAction* FDelete = nullptr;
    QAction* FSelectAll = nullptr;
    QAction* FSearch = nullptr;
    QAction* FSearchNext = nullptr;
    QAction* FReplace = nullptr;
    QAction* FSort = nullptr;
    QAction* FWordWrap = nullptr;
    QAction* FAnsi = nullptr;
    QAction* FDos8 = nullptr;
    QAction* FCrLf = nullptr;
    QAction* FLf = nullptr;
};
