#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QAction;
class QMenu;
class TActionRegistry;
class TCommandContext;

// The six commands of "Als Te&xt kopieren": the focused item of the active list (its stored
// name, its full path, or that path's short form) or the tree's selected directory (its path
// or short form) goes on the clipboard as plain text, and the text read back is reported.
class TTextCopyCommands : public QObject {
    Q_OBJECT

public:
    enum TTextSource { FileName, FilePath, DirPath, FileNameDOS, FilePathDOS, DirPathDOS };

    // context and registry must outlive the commands.
    TTextCopyCommands(TCommandContext& context, TActionRegistry& registry,
                      QObject* parent = nullptr);

    // Without a source (no focused item, no tree selection) an error beep and nothing else;
    // else an information beep (none for FilePathDOS), the text on the clipboard, and the
    // message naming the text read back. A short form that cannot be had is an empty text,
    // placed and reported all the same.
    void CopyAsTextExecute(TTextSource source);
    // The four file commands are enabled while the active list has a selection.
    void CopyAsTextUpdate();

    // Adds the six commands to menu in their menu order, the directory path before a
    // separator and the short forms after it.
    void FillMenu(QMenu* menu) const;

    // The text of a source as it is placed, or nothing when the source is missing.
    std::optional<QString> TextOf(TTextSource source) const;

private:
    TCommandContext& FContext;
    QAction* FActions[6] = {};
};
