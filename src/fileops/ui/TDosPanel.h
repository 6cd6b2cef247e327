#pragma once

#include <QByteArray>
#include <QList>
#include <QWidget>

class QMenu;
class QToolButton;
class TOxComboBox;

// The command panel along the bottom of the main window ("DOSPanel"): the history box
// "DOSCmdBox" in which the user types a console command, and the buttons "DOSbtnExec",
// "DOSbtnPfadDatei", "DOSbtnPfad" and "DOSbtnDatei" (panel "DOSPanelButtons"). The panel
// only holds and edits the text; what Enter and the buttons mean is its owner's business,
// which it is told through the signals. Files dropped on the box (a copy drop of files) are
// appended as one quoted word each (QuoteDosName) and a blank.
class TDosPanel : public QWidget {
    Q_OBJECT

public:
    explicit TDosPanel(QWidget* parent = nullptr);

    TOxComboBox* CmdBox() const { return FCmdBox; }
    QString Text() const;
    void SetText(const QString& text);

    // The history, newest first.
    QStringList History() const;
    void SetHistory(const QStringList& entries);
    // Puts entry at the top of the history; the box text stays as it is.
    void PushHistory(const QString& entry);

    // The context menu of the box (DOSPopUp); the owner fills it. Shown on a right click.
    QMenu* PopupMenu() const { return FPopup; }

    // Inserts text as the insertion commands do: when the caret is at 0 with nothing
    // selected and the box lacks the focus, at the end; otherwise in place of the selection.
    // Then the box has the focus, the caret at the end and no selection.
    void InsertText(const QString& text);
    // The key form: in place of the selection at the caret, then focus, caret at the end and
    // no selection.
    void InsertAtCaret(const QString& text);
    // Appends each host path as one quoted word and a blank. A path with a control character
    // refuses the whole drop with an error beep; false then.
    bool AppendPaths(const QList<QByteArray>& hostPaths);

    bool BoxHasFocus() const;
    void FocusBox();
    // The text actions of the box: Cut with nothing selected beeps; Paste takes the
    // clipboard text up to its first carriage return, without line feeds, in place of the
    // selection; Undo undoes the last edit of the text.
    void Copy();
    void Cut();
    void Paste();
    void Undo();
    void SelectAll();

signals:
    // Enter in the box (swallowed), with whether Shift was held.
    void ExecuteRequested(bool shiftHeld);
    // A button was clicked: "DOSbtnExec", "DOSbtnPfadDatei", "DOSbtnPfad", "DOSbtnDatei".
    void ButtonClicked(const QString& name);
    // The box received the focus.
    void BoxEntered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* AddButton(QWidget* parent, const char* name, const QString& caption,
                           const QString& hint);
    bool HandleDrop(QEvent* event);
    void FinishInsert();

    TOxComboBox* FCmdBox = nullptr;
    QMenu* FPopup = nullptr;
};
