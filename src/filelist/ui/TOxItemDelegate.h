#pragma once

#include <QColor>
#include <QSize>
#include <QStyledItemDelegate>

#include <functional>

class QPainter;

// The view styles of a list (ViewStyleEx): large icons, small icons, list, report, and
// thumbnails (large icons with the thumbnail images).
enum TViewStyleEx : int { vsxIcon, vsxSmallIcon, vsxList, vsxReport, vsxThumb };

// What a list's items look like beyond their texts; the list owns it and its delegates read
// it on every paint.
struct TListPresentation {
    int ViewStyle = vsxReport;
    bool DimmHiddenFiles = false; // hidden items in the grey-text colour
    QColor CompressedColor;       // compressed items' text colour; invalid: not coloured
    bool ShowParentArrow = true;  // the arrow over the ".." entry's icon
    QSize ThumbSize{96, 72};
    QSize ItemSize;        // every item's size in the icon styles (the grid); invalid in report
    bool HotTrack = false; // the name under the mouse is underlined (single-click opening)
};

// Refuses the characters a file name cannot hold (\ / : * ? " < > |) as they are typed into
// a rename editor, with a beep. Text that arrives otherwise (pasted) is checked when the
// rename is confirmed.
class TFileNameKeyFilter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The characters of "\/:*?"<>|".
    static bool IsInvalidChar(QChar c);
};

// Paints an item of a file list (icon, text colours, the ".." arrow, the empty thumbnail
// frame) and makes its rename editor. The editor starts with the model's EditRole, or with
// the text the list hands over when it reopens the editor after a failed rename; on
// confirmation the typed text goes to the list through the commit function, never into
// the model.
class TOxItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // presentation is the list's and must outlive the delegate.
    TOxItemDelegate(const TListPresentation& presentation, QObject* parent);

    // Called with the row and the typed text when an edit is confirmed.
    std::function<void(int row, const QString& text)> Commit;
    // When set, the next editor starts with this text instead of the model's.
    std::function<QString()> TakeReopenText;
    // In the thumbnail style: the thumbnail made for a row, or a null pixmap while there is
    // none (the item then shows its icon in an empty frame).
    std::function<QPixmap(int row)> ThumbnailOf;
    // The row a drag points at: drawn as selected while the drag is over it.
    std::function<int()> DropTargetRow;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // In the icon styles every item has the grid's size, so names are cut at the grid and
    // not at the first item's width.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

    // Label tips: a name the item shows cut off appears whole in a tooltip, as plain text.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // A tooltip text that shows text exactly as it is: never read as markup, blanks kept.
    static QString PlainTextTip(const QString& text);

    // The arrow drawn over the ".." entry's icon at size 16 or 32 (own drawing).
    static void DrawParentArrow(QPainter* painter, const QRect& icon, int size);
    // The thumbnail shown until a picture is loaded: button face with a raised border.
    static QPixmap EmptyThumbFrame(const QSize& size);
    // The thumbnail of an item without a picture: its icon (32 pixels) in the empty frame.
    static QPixmap IconThumbFrame(const QSize& size, int iconIndex);
    // Whether the item is one the clipboard holds as cut (TCutMarks): its icon is ghosted.
    static bool IsCut(const QModelIndex& index);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    bool LargeStyle() const;

    const TListPresentation& FPresentation;
};
