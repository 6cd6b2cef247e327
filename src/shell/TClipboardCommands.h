#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QKeySequence;
class TActionRegistry;
class TCommandContext;
class TFileCommands;

// Files to and from the clipboard and to another folder: ClipBoardCopy (Ctrl+C), ClipBoardCut
// (Ctrl+X), ClipBoardPaste (Ctrl+V), ClipBoardDelete, CopyTo (Ctrl+K), MoveTo (Ctrl+M),
// CopyTo2FW (Ctrl+Alt+K) and MoveTo2FW (Ctrl+Alt+M). The clipboard carries the files with
// the desktops' cut and copy markers, so files travel to and from other file managers. A
// text field with the focus keeps its own text clipboard (it takes the keys first).
class TClipboardCommands : public QObject {
    Q_OBJECT

public:
    // context, registry and files must outlive the commands; files learns which engine ran
    // last, for the undo.
    TClipboardCommands(TCommandContext& context, TActionRegistry& registry, TFileCommands& files,
                       QObject* parent = nullptr);

    void CopyExecute();
    void CutExecute();
    void PasteExecute();
    void ClearExecute();
    void CopyToExecute();
    void MoveToExecute();
    void CopyTo2FWExecute();
    void MoveTo2FWExecute();
    void TestActionExecute();

private:
    // The cut marks of the tree and the lists follow the clipboard (TCutMarks).
    void ShowCutMarks();
    QAction* AddAction(const QString& name, const QString& caption, const QKeySequence& key,
                       void (TClipboardCommands::*execute)(),
                       void (TClipboardCommands::*update)() = nullptr);
    bool TreeFocused() const;
    bool ListFocused() const;
    // The Windows paths the command works on: the tree's folder or the active list's
    // selection; empty with nothing to work on.
    QStringList Sources(bool* fromTree) const;
    void PutOnClipboard(bool cut);
    // Copies or moves the sources into target through the tree's engine.
    void TransferTo(const QString& target, bool move, const QStringList& sources);
    void Transfer(bool move);
    void Transfer2FW(bool move);
    void Update();

    TCommandContext& FContext;
    TActionRegistry& FRegistry;
    TFileCommands& FFiles;
    QString FLastTarget;
    QAction* FCopy = nullptr;
    QAction* FCut = nullptr;
    QAction* FPaste = nullptr;
    QAction* FClear = nullptr;
};
