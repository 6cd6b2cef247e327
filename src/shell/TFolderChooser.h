#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;
class TDriveView;
class TSelDirDialog;

// The main window's folder chooser: every use of the folder choice dialog goes through it.
// The dialog is made for one use, prepared (Prepare), centred over the main window, given
// its caption, help topic and start folder, run modally and freed; its size is kept in the
// options ("SelDir") when it closes and given back to the next one.
class TFolderChooser {
public:
    // owner is the main window the dialog is centred over; mainTree the tree whose display
    // settings, nodes and selection the dialog takes over. Both must outlive the chooser.
    TFolderChooser(QWidget& owner, const TDriveView& mainTree);

    // Runs the dialog captioned caption (its own caption when empty), started at start (the
    // folder or its deepest existing ancestor; the main tree's selection when empty), with
    // the help topic helpContext. adjust, when given, sees the prepared dialog just before
    // it is shown (for example to caption and show ChkCustom1). Returns the chosen folder,
    // or nothing when the dialog was cancelled.
    std::optional<QString> ChooseFolder(const QString& caption, const QString& start,
                                        int helpContext,
                                        const std::function<void(TSelDirDialog&)>& adjust = {});

    // What every use does first: the tree takes over the main tree's display settings and
    // nodes (without its change monitors), the bookmark menu the bookmarks, and the stored
    // size is applied when a width was stored.
    void Prepare(TSelDirDialog& dialog) const;

private:
    // Centred over the owner's frame, kept on the owner's screen.
    void CentreOverOwner(TSelDirDialog& dialog) const;

    QWidget& FOwner;
    const TDriveView& FMainTree;
};
