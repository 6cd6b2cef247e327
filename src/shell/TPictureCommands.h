#pragma once

#include <QObject>
#include <QString>

#include <optional>

class QAction;
class QMenu;
class TActionRegistry;
class TPictureBox;
class TQuickViewCommands;
struct TOptions;

// The picture page's own commands: AlignPicture ("&Bild anpassen") scales the picture to the
// box, SetBKColor ("H&intergrundfarbe ...") chooses the colour of the empty part of the box;
// the page's menu ("PopupPicture") holds them with the display modes, freezing and "Datei
// anzeigen". The first status-bar panel shows the picture's size.
class TPictureCommands : public QObject {
    Q_OBJECT

public:
    TPictureCommands(TActionRegistry& registry, TPictureBox& box,
                     const TQuickViewCommands& quickView, QObject* parent = nullptr);

    void ApplyOptions(const TOptions& o);
    void CollectOptions(TOptions& o) const;
    // "Grösse: %ux%u Pixel" while the picture page shows a picture.
    std::optional<QString> StatusText() const;
    QMenu* Popup() const { return FPopup; }

    void AlignPictureExecute();
    void SetBKColorExecute();

private:
    void Update();

    TPictureBox& FBox;
    QAction* FAlignPicture = nullptr;
    QAction* FSetBKColor = nullptr;
    QMenu* FPopup = nullptr;
};
