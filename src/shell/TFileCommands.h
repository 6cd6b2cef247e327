#pragma once

#include <QObject>
#include <QString>

class QAction;
class QKeySequence;
class TActionRegistry;
class TCommandContext;
class TDirView;
class TFileOperator;

// The commands that create, rename, duplicate and delete, on whichever of the tree and the
// active file list has the focus, and the undo of the engine that ran last: NewDir, NewFile,
// NewLink, CreateShortCut, CreateShortCutClipBoard, EditObject (F2), DuplicateFile,
// DeleteObject (Del), DeleteObjectPhysical (Shift+Del) and FileUndo (Ctrl+Z). Insert makes a
// new folder in the tree and a new file in a list.
//
// A label editor of the tree or a list opens on a key or click of the user only while a
// command allows it (EditAllowed) or "ClickEdits" is on. Change monitors are held while a
// command changes the disk and run again afterwards, also after an error.
class TFileCommands : public QObject {
    Q_OBJECT

public:
    // context and registry must outlive the commands.
    TFileCommands(TCommandContext& context, TActionRegistry& registry, QObject* parent = nullptr);

    void NewDirExecute();
    void NewFileExecute();
    void NewLinkExecute();
    void CreateShortCutExecute();
    void CreateShortCutClipBoardExecute();
    void EditExecute();
    void DuplicateFileExecute();
    void DeleteObjectExecute();
    void DeleteObjectPhysicalExecute();
    void FileUndoExecute();

    // The engine that ran last (the tree's or a list's), whose run the undo command takes
    // back; nullptr for none. The window sets it after renames and drops.
    TFileOperator* LastFileOperator() const { return FLastFileOperator; }
    void SetLastFileOperator(TFileOperator* engine) { FLastFileOperator = engine; }
    bool EditAllowed() const { return FEditAllowed; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class EditPermit;

    QAction* AddAction(const QString& name, const QString& caption, const QString& hint,
                       const QKeySequence& key, void (TFileCommands::*execute)(),
                       void (TFileCommands::*update)() = nullptr);
    bool TreeFocused() const;
    bool ListFocused() const;
    void DeleteFromTree(bool physical);
    void DeleteFromList(bool physical);
    // After a deletion in the active list: the other window, where one shows the other's
    // folder or one inside it, reads its folder again or moves to the nearest existing one.
    void FollowDeletion();
    void ValidateTreeAt(const QString& path);
    void Error(const QString& text, int helpContext = 0, bool withHelp = false);
    quint32 MaxNameLength(const QString& path) const;
    void DeleteUpdate();
    void FileUndoUpdate();
    void CreateShortCutClipBoardUpdate();
    bool ShortcutFailed(const QString& path, bool beep);

    TCommandContext& FContext;
    TActionRegistry& FRegistry;
    TFileOperator* FLastFileOperator = nullptr;
    bool FEditAllowed = false;
    bool FDeletePhysical = false;
    QAction* FDelete = nullptr;
    QAction* FDeletePhysicalAction = nullptr;
    QAction* FShortcut = nullptr;
    QAction* FUndo = nullptr;
    QAction* FPasteShortcut = nullptr;
};
