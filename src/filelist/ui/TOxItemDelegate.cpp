/*
 * Draws file-list items for the report view and the icon view alike, and runs their rename editor.
 * initStyleOption picks each item's icon (a row thumbnail, an icon in a cached frame, or the icon
 * list's entry, ghosted when the item is cut), its text colour and underline, and in the large
 * styles the icon-above, wrapped layout. paint and helpEvent each rebuild that option to find
 * where the base painting put the icon and the text. The editor is a line edit whose key filter
 * drops forbidden characters; setEditorData fills it once per editor, and setModelData hands the
 * text to the Commit hook instead of the model. The owning list sets the hooks and they are read
 * on each call, so an unset hook means no thumbnail, no drop highlight, the model's name in the
 * editor and no commit.
 */
#include "filelist/ui/TOxItemDelegate.h"

#include "filelist/TDirView.h"
#include "filelist/TDirViewModel.h"
#include "fileops/TCutMarks.h"
#include "platform/FileAttributes.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StockIcons.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <qdrawutil.h>

#include <algorithm>

// A character is invalid when it is one of the nine in the literal; each character of the typed
// text is tested on its own.
bool TFileNameKeyFilter::IsInvalidChar(QChar c) {
    return QStringView(u"\\/:*?\"<>|").contains(c);
}

bool TFileNameKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // A key press whose text holds any listed character is swallowed: returning true keeps it
        // from the editor. Keys with empty text, such as arrows, pass, since any_of over an empty
        // range is false.
        if (std::any_of(text.cbegin(), text.cend(), IsInvalidChar)) {
            platform::messageBeep(-1);
            return true;
        }
    }
    // Every other event, and the key presses that pass, reach the editor as usual.
    return QObject::eventFilter(watched, event);
}

TOxItemDelegate::TOxItemDelegate(const TListPresentation& presentation, QObject* parent)
    : QStyledItemDelegate(parent), FPresentation(presentation) {}

// An item the clipboard holds as cut (TCutMarks): the list's folder and the item's name.
bool TOxItemDelegate::IsCut(const QModelIndex& index) {
    const TCutMarks& marks = TCutMarks::Instance();
    // With nothing marked, neither the model nor the view needs to be looked up; this runs for
    // every painted item.
    if (marks.IsEmpty())
        return false;
    const auto* model = qobject_cast<const TDirViewModel*>(index.model());
    // Indexes of another model, or rows past the view's count, are never shown as cut.
    if (!model || index.row() >= model->DirView()->Count())
        return false;
    const TDirView* view = model->DirView();
    // Items of virtual folder lists and of the recycle bin are never shown as cut.
    if (view->IsVirtualFolderList() || view->IsRecycleBinView())
        return false;
    const TFileRec& rec = view->Item(index.row());
    if (rec.IsParentEntry)
        return false;
    const QString folder = view->Path();
    return marks.Contains(folder.endsWith(u'\\') ? folder + rec.Name : folder + u'\\' + rec.Name);
}

bool TOxItemDelegate::LargeStyle() const {
    // Icon and thumbnail styles put the icon above a wrapped name; small icon, list and report
    // keep it beside the text.
    return FPresentation.ViewStyle == vsxIcon || FPresentation.ViewStyle == vsxThumb;
}

void TOxItemDelegate::initStyleOption(QStyleOptionViewItem* option,
                                      const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // The drop target is drawn as selected by changing only this option, not the selection model,
    // and it applies to every column of that row.
    if (DropTargetRow && index.row() == DropTargetRow())
        option->state |= QStyle::State_Selected;
    if (index.column() == 0) {
        QIcon icon;
        bool ok = false;
        // A missing or non-numeric icon role gives -1, which means no icon outside the thumbnail
        // style.
        int iconIndex = index.data(TDirViewModel::IconIndexRole).toInt(&ok);
        if (!ok)
            iconIndex = -1;
        if (FPresentation.ViewStyle == vsxThumb) {
            QPixmap thumb = ThumbnailOf ? ThumbnailOf(index.row()) : QPixmap();
            if (thumb.isNull()) {
                // The parent entry shows the open-folder icon in its frame, whatever its own icon
                // role says.
                if (index.data(TDirViewModel::IsParentEntryRole).toBool())
                    iconIndex = platform::IconFolderOpen;
                // IconThumbFrame caches per size and icon index, so all rows without a thumbnail
                // and with the same icon share one pixmap.
                thumb = IconThumbFrame(FPresentation.ThumbSize, iconIndex);
            }
            icon = QIcon(thumb);
        } else if (iconIndex >= 0) {
            icon = platform::IconList::instance().icon(iconIndex);
        }
        // Only an icon that exists is ghosted; an item without an icon gets no decoration at all.
        if (!icon.isNull() && IsCut(index))
            icon = platform::ghostedIcon(icon);
        if (!icon.isNull()) {
            option->icon = icon;
            option->features |= QStyleOptionViewItem::HasDecoration;
        }
    }
    const quint32 attributes = index.data(TDirViewModel::AttributesRole).toUInt();
    // The compressed colour wins over dimming: an item that is both compressed and hidden takes
    // the compressed colour when one is set. Otherwise hidden items take the disabled text colour
    // of the same palette.
    if ((attributes & platform::FileAttributeCompressed) && FPresentation.CompressedColor.isValid())
        option->palette.setColor(QPalette::Text, FPresentation.CompressedColor);
    else if ((attributes & platform::FileAttributeHidden) && FPresentation.DimmHiddenFiles)
        option->palette.setColor(QPalette::Text,
                                 option->palette.color(QPalette::Disabled, QPalette::Text));
    // Only the name column of the item under the mouse is underlined; State_MouseOver arrives only
    // while the view tracks the mouse, which the list switches on together with HotTrack.
    if (FPresentation.HotTrack && index.column() == 0 && (option->state & QStyle::State_MouseOver))
        option->font.setUnderline(true);
    if (LargeStyle()) {
        option->decorationPosition = QStyleOptionViewItem::Top;
        option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop;
        // helpEvent reads WrapText to measure the name word-wrapped as well.
        option->features |= QStyleOptionViewItem::WrapText;
        option->textElideMode = Qt::ElideRight;
    }
}

void TOxItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    // The arrow is drawn over the finished standard painting, only in the parent entry's name cell
    // and never in the thumbnail style.
    if (index.column() != 0 || !FPresentation.ShowParentArrow ||
        FPresentation.ViewStyle == vsxThumb ||
        !index.data(TDirViewModel::IsParentEntryRole).toBool())
        return;
    QStyleOptionViewItem opt = option;
    // option arrives without initStyleOption applied, so a filled copy is needed to find where the
    // base painting placed the decoration.
    initStyleOption(&opt, index);
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect icon = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, widget);
    if (FPresentation.ViewStyle == vsxIcon) {
        // Centred on the large icon, a little below its middle.
        const QRect box(icon.center().x() - 16 + 8, icon.center().y() - 16 + 2, 32, 32);
        // The 32-pixel box is clipped to the icon grown by 4 pixels on each side. For a 32-pixel
        // icon at (0,0) the centre is (15,15), so the box starts at (7,1); its right edge at 38 is
        // cut to 35, which leaves it 29 wide and 32 high.
        DrawParentArrow(painter, box.intersected(icon.adjusted(-4, -4, 4, 4)), 32);
    } else {
        // In the small styles a fixed 16-pixel box sits 2 pixels up and left of the icon's corner.
        DrawParentArrow(painter, QRect(icon.left() - 2, icon.top() - 2, 16, 16), 16);
    }
}

// Points are fractions of the box, so the arrow scales to any box; size only picks the stroke: 4
// pixels at 32 and above, 2 below.
void TOxItemDelegate::DrawParentArrow(QPainter* painter, const QRect& box, int size) {
    const qreal w = box.width(), h = box.height();
    const QPointF o = box.topLeft();
    // A bent arrow: from the lower right to the left, then up into the head.
    QPainterPath shaft;
    shaft.moveTo(o + QPointF(0.92 * w, 0.88 * h));
    shaft.lineTo(o + QPointF(0.45 * w, 0.88 * h));
    shaft.lineTo(o + QPointF(0.45 * w, 0.40 * h));
    QPolygonF head;
    head << o + QPointF(0.14 * w, 0.44 * h) << o + QPointF(0.45 * w, 0.08 * h)
         << o + QPointF(0.76 * w, 0.44 * h);
    const qreal line = size >= 32 ? 4.0 : 2.0;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A white pass 2 pixels wider than the green one, plus a white-outlined head, gives a halo
    // that keeps the green arrow visible on any icon. The green pass must come second so that it
    // stays on top.
    painter->setPen(QPen(Qt::white, line + 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(shaft);
    painter->setBrush(Qt::white);
    painter->setPen(QPen(Qt::white, 2));
    painter->drawPolygon(head);
    const QColor green(0, 120, 0);
    painter->setPen(QPen(green, line, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(shaft);
    painter->setPen(Qt::NoPen);
    painter->setBrush(green);
    painter->drawPolygon(head);
    painter->restore();
}

QPixmap TOxItemDelegate::IconThumbFrame(const QSize& size, int iconIndex) {
    // A static cache per width, height and icon index, shared by every delegate; only this
    // function can reach it, and it only ever inserts.
    static QHash<QPair<quint64, int>, QPixmap> frames;
    // Width and height are packed into one 64-bit key: 96x72 gives (96 << 32) | 72.
    const quint64 sizeKey = (quint64(quint32(size.width())) << 32) | quint32(size.height());
    const auto key = qMakePair(sizeKey, iconIndex);
    auto it = frames.find(key);
    if (it != frames.end())
        return *it;
    QPixmap frame = EmptyThumbFrame(size);
    const QIcon icon = platform::IconList::instance().icon(iconIndex);
    if (!icon.isNull()) {
        QPainter painter(&frame);
        const QPixmap picture = icon.pixmap(32, 32);
        // The icon is drawn at its device-independent size, centred in the frame, so a high-DPI
        // pixmap is not painted at double size.
        QRect target(QPoint(0, 0), picture.deviceIndependentSize().toSize());
        target.moveCenter(frame.rect().center());
        painter.drawPixmap(target, picture);
    }
    frames.insert(key, frame);
    return frame;
}

QPixmap TOxItemDelegate::EmptyThumbFrame(const QSize& size) {
    // Keyed by size alone. IconThumbFrame paints onto the pixmap it gets from here; QPixmap's
    // implicit sharing detaches on painting, so the cached empty frame stays empty.
    static QHash<quint64, QPixmap> frames;
    const quint64 key = (quint64(quint32(size.width())) << 32) | quint32(size.height());
    auto it = frames.find(key);
    if (it != frames.end())
        return *it;
    QPixmap frame(size);
    const QPalette palette = QApplication::palette();
    // The application palette is read only when a size is first seen, so cached frames keep the
    // colours of that moment.
    frame.fill(palette.color(QPalette::Button));
    QPainter painter(&frame);
    qDrawWinPanel(&painter, frame.rect(), palette, false);
    // The painter is ended before the pixmap is stored, so the cache holds the finished drawing.
    painter.end();
    frames.insert(key, frame);
    return frame;
}

QSize TOxItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    // Outside the report style, a valid ItemSize replaces every item's measured size; in report,
    // or before the list sets it, the icon and text decide.
    if (FPresentation.ViewStyle != vsxReport && FPresentation.ItemSize.isValid())
        return FPresentation.ItemSize;
    return QStyledItemDelegate::sizeHint(option, index);
}

QString TOxItemDelegate::PlainTextTip(const QString& text) {
    // white-space:pre keeps runs of blanks and line breaks; the escaping shows < and & as typed,
    // and the leading tag makes Qt take the tip as rich text.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

bool TOxItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Only tooltip events on valid items are handled here; everything else goes to the base class.
    if (!event || event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStyle* style = view ? view->style() : QApplication::style();
    // room is the text rectangle the style gives the item. The name is measured in it with a
    // height of 10000, so wrapping can show how tall the name really needs to be.
    const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
    const QString text = opt.text;
    const int flags = (opt.features & QStyleOptionViewItem::WrapText) ? Qt::TextWordWrap : 0;
    const QRect needed = opt.fontMetrics.boundingRect(
        QRect(room.topLeft(), QSize(room.width(), 10000)), flags, text);
    // The tip shows only when the name needs more width or height than room, such as a name
    // wrapping to three lines in a two-line cell. An empty name, or one that fits, hides any tip
    // still shown and still counts as handled, so no base tooltip appears.
    if (text.isEmpty() || (needed.width() <= room.width() && needed.height() <= room.height())) {
        QToolTip::hideText();
        return true;
    }
    // option.rect limits the tip to this item: it goes when the mouse leaves the item.
    QToolTip::showText(event->globalPos(), PlainTextTip(text), view ? view->viewport() : nullptr,
                       option.rect);
    return true;
}

QWidget* TOxItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
    Q_UNUSED(option);
    Q_UNUSED(index);
    auto* editor = new QLineEdit(parent);
    // The filter is a child of the editor and goes with it.
    editor->installEventFilter(new TFileNameKeyFilter(editor));
    editor->setObjectName(QStringLiteral("RenameEditor"));
    editor->setAccessibleName(QStringLiteral("Neuer Name"));
    return editor;
}

void TOxItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line)
        return;
    // Only when the editor opens: later calls (the row changed) keep what is typed.
    if (line->property("started").toBool())
        return;
    // A dynamic property marks the editor; each new editor starts without it, so each one is
    // filled exactly once.
    line->setProperty("started", true);
    // A null string (no hook, or nothing handed over) falls back to EditRole; an empty but
    // non-null string starts the editor empty.
    QString text = TakeReopenText ? TakeReopenText() : QString();
    if (text.isNull())
        text = index.data(Qt::EditRole).toString();
    line->setText(text);
    // The whole name is selected, so typing replaces it.
    line->selectAll();
}

void TOxItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                   const QModelIndex& index) const {
    Q_UNUSED(model);
    // The model argument is ignored; the row and the text go to Commit, and with no Commit set the
    // typed name is dropped.
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && Commit)
        Commit(index.row(), line->text());
}
