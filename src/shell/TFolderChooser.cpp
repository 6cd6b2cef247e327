/*
 * Opens a folder selection dialog for the owner window, seeded with the main tree, the stored
 * bookmarks and the stored size, and centred over the owner within its screen. A caller's adjust
 * callback runs after these defaults, so it can override any of them. The dialog's size is stored
 * when it finishes, whether it was accepted or not.
 */
#include "shell/TFolderChooser.h"

#include "platform/DriveMap.h"
#include "shell/settings/TOptions.h"
#include "tree/TDriveInfo.h"
#include "tree/ui/TDriveView.h"
#include "tree/ui/TSelDirDialog.h"

#include <QScreen>
#include <QWidget>

namespace {

// The form's own size, until the user has sized it once.
const QSize kDefaultSize(420, 460);

} // namespace

TFolderChooser::TFolderChooser(QWidget& owner, const TDriveView& mainTree)
    : FOwner(owner), FMainTree(mainTree) {}

std::optional<QString>
TFolderChooser::ChooseFolder(const QString& caption, const QString& start, int helpContext,
                             const std::function<void(TSelDirDialog&)>& adjust) {
    TSelDirDialog dialog(TDriveInfo::Instance(), platform::DriveMap::instance(), &FOwner);
    Prepare(dialog);
    CentreOverOwner(dialog);
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    dialog.SetHelpContext(helpContext);
    if (!start.isEmpty())
        dialog.SetDirectory(start);
    if (adjust)
        adjust(dialog);
    QObject::connect(&dialog, &QDialog::finished, &dialog,
                     [&dialog] { Options().SelDirSize = dialog.size(); });
    // A cancelled dialog yields no value, which is distinct from an empty path.
    if (!dialog.Execute())
        return std::nullopt;
    return dialog.Directory();
}

void TFolderChooser::Prepare(TSelDirDialog& dialog) const {
    dialog.TakeOverTree(FMainTree);
    dialog.SetBookmarks(Options().StdDirs);
    const QSize stored = Options().SelDirSize;
    // A width of zero or less means there is no stored size yet; a default QSize is (-1,-1).
    dialog.resize(stored.width() > 0 ? stored : kDefaultSize);
}

void TFolderChooser::CentreOverOwner(TSelDirDialog& dialog) const {
    QRect bounds(QPoint(), dialog.size());
    bounds.moveCenter(FOwner.frameGeometry().center());
    if (QScreen* screen = FOwner.screen()) {
        const QRect available = screen->availableGeometry();
        // Clamps the form into the available area: a 420-wide form at left 1800 on a screen ending
        // at 1919 moves to 1500, and a form wider than the screen is placed at its left edge.
        bounds.moveLeft(
            qMax(available.left(), qMin(bounds.left(), available.right() + 1 - bounds.width())));
        bounds.moveTop(
            qMax(available.top(), qMin(bounds.top(), available.bottom() + 1 - bounds.height())));
    }
    dialog.move(bounds.topLeft());
}
