#pragma once

#include "fileops/TOxNewFileTypes.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QAction;
class QMenu;
class TActionRegistry;
class TCommandContext;
class TDirView;

// Starting and opening files, the open-with dialog, the properties and the run dialog:
// OpenFile, FileOpenWith, Eigenschaften, AltEnter and ExecuteDialog. A file starts only by
// the launcher's rule (a program by content whose name does not say it is a document);
// anything else opens with the desktop's application for its type. Names go to programs
// as single arguments, never through a shell; only the run dialog's typed command line does.
class TShellCommands : public QObject {
    Q_OBJECT

public:
    // context and registry must outlive the commands.
    TShellCommands(TCommandContext& context, TActionRegistry& registry, QObject* parent = nullptr);

    // Executes the item at row of list (not a folder: the window enters those) and, with
    // several files selected, after the question "Möchten Sie tatsächlich %u Dateien
    // gleichzeitig ausführen?" every selected file. In a recycle-bin view the properties
    // show instead. A shortcut is resolved: one to a folder returns that folder for the
    // window to enter, one whose target is gone does nothing, others start their target.
    // Throws EExecFile ("Fehler Öffnen der Datei: " and the path, in the list language) when
    // a start fails; the files before it have started.
    std::optional<QString> ExecFile(TDirView* list, int row);

    // The focused list's selection (or its folder, or the tree's folder) in the properties.
    void PropertiesExecute();
    // The properties of these Windows paths; the warning beep for none.
    void ShowProperties(const QStringList& paths);
    // The first selected item of the active list, else its focused one, opened as by Enter.
    void OpenFileExecute();
    void FileOpenWithExecute();
    void ExecuteDialogExecute();
    // OpenFile and FileOpenWith: a selection in a list that is not a virtual folder.
    void ShellUpdate();

    // Adds an item per new-file type to a "Neu" menu (its caption the type's description);
    // the types are read when the first such menu is filled.
    void FillNewMenu(QMenu* menu);
    // Makes a file of the type at index in the active list's folder (with a folder selected
    // in the tree and a list of a disk folder; else the error beep), named as
    // TOxNewFileTypes::NewFileName says, and opens its name for editing. A file that cannot
    // be made is reported ("Fehler beim Anlegen der Datei: ...").
    void NewFromTypeExecute(int index);

signals:
    // OpenFile: the item at row of list is to be opened as Enter opens it (the window's
    // handler of the lists' OnExecFile, which comes back to ExecFile for files).
    void ExecFileRequested(TDirView* list, int row);

private:
    // Starts the file (a Windows path) with folder as working directory; a shortcut is
    // started as its target. Throws EExecFile when the start fails.
    void StartFile(const QString& path, const QString& folder);
    QString FullName(const TDirView& list, int row) const;
    // The paths the properties are shown for, by what has the focus.
    QStringList PropertiesPaths() const;

    TCommandContext& FContext;
    QAction* FOpenFile = nullptr;
    QAction* FOpenWith = nullptr;
    TOxNewFileTypes FNewTypes;
    bool FNewTypesLoaded = false;
};
