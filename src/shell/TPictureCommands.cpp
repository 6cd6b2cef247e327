/*
 * Registers the picture page's two commands and builds the page's context menu around the quick
 * view's display entries. It also keeps the box's alignment and background colour in step with the
 * stored options. Alignment changes made here, and the menu's popup, go through Update, so the
 * checkmark reflects what the box really does.
 */
#include "shell/TPictureCommands.h"

#include "shell/StoredColor.h"
#include "shell/TActionRegistry.h"
#include "shell/TQuickViewCommands.h"
#include "shell/settings/TOptions.h"

#include "quickview/ui/TPictureBox.h"

#include <QAction>
#include <QColorDialog>
#include <QMenu>

TPictureCommands::TPictureCommands(TActionRegistry& registry, TPictureBox& box,
                                   const TQuickViewCommands& quickView, QObject* parent)
    : QObject(parent), FBox(box) {
    FAlignPicture = registry.AddCommand(
        this, QStringLiteral("AlignPicture"), QStringLiteral("&Bild anpassen"), {},
        [this] { AlignPictureExecute(); }, [this] { Update(); });
    FAlignPicture->setToolTip(QStringLiteral("Bild anpassen ein/aus"));
    FAlignPicture->setCheckable(true);
    FSetBKColor = registry.AddCommand(this, QStringLiteral("SetBKColor"),
                                      QStringLiteral("H&intergrundfarbe ..."), {},
                                      [this] { SetBKColorExecute(); }, {});
    FSetBKColor->setToolTip(QStringLiteral("Farbe für den leeren Bildbereich auswählen."));
    // The menu is parented to the box, so Qt deletes it with the box.
    FPopup = new QMenu(&FBox);
    FPopup->setObjectName(QStringLiteral("PopupPicture"));
    // The callback runs after the freeze entry and before ViewFile, which places the two picture
    // commands there in the menu.
    quickView.AddDisplayEntries(FPopup, [this] {
        FPopup->addAction(FAlignPicture);
        FPopup->addAction(FSetBKColor);
    });
    FBox.setContextMenuPolicy(Qt::CustomContextMenu);
    // Update runs before every popup because the box's alignment can change by other routes. at is
    // in box coordinates and is mapped to the screen.
    connect(&FBox, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        Update();
        FPopup->popup(FBox.mapToGlobal(at));
    });
}

void TPictureCommands::Update() {
    FAlignPicture->setChecked(FBox.AlignPicture());
}

void TPictureCommands::ApplyOptions(const TOptions& o) {
    FBox.SetAlignPicture(o.AlignPicture);
    FBox.SetBackgroundColor(ColorFromStored(o.PicBKColor));
    Update();
}

void TPictureCommands::CollectOptions(TOptions& o) const {
    o.AlignPicture = FBox.AlignPicture();
    o.PicBKColor = StoredFromColor(FBox.BackgroundColor());
}

std::optional<QString> TPictureCommands::StatusText() const {
    // While the box is hidden or empty there is no text. For example, a 640 by 480 picture gives
    // "Grösse: 640x480 Pixel".
    if (!FBox.isVisible() || !FBox.HasPicture())
        return std::nullopt;
    const QSize size = FBox.PictureSize();
    return QStringLiteral("Grösse: %1x%2 Pixel").arg(size.width()).arg(size.height());
}

void TPictureCommands::AlignPictureExecute() {
    FBox.SetAlignPicture(!FBox.AlignPicture());
    Update();
}

void TPictureCommands::SetBKColorExecute() {
    const QColor chosen =
        QColorDialog::getColor(FBox.BackgroundColor(), FBox.window(), QStringLiteral("Farbe"));
    // An invalid colour means the dialog was cancelled, and the old background stays.
    if (chosen.isValid())
        FBox.SetBackgroundColor(chosen);
}
