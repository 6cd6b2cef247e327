/*
 * A horizontal header that paints its own sort indicator after Qt has drawn each section.
 * IndicatorRectIn places the 8 x 8 square from the caption's text width, the style's header margin
 * and the column's text alignment. paintSection and IndicatorRect both rely on it, so the spot
 * that is drawn and the spot that is reported agree.
 */
#include "filelist/ui/TOxHeaderView.h"

#include <QPainter>
#include <QPolygon>

TOxHeaderView::TOxHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setObjectName(QStringLiteral("ListHeader"));
    // Qt's own arrow is hidden, but the header still keeps the sort section and order, which
    // IndicatorRectIn and paintSection read.
    setSortIndicatorShown(false);
    setSectionsClickable(true);
    setSectionsMovable(true);
    setStretchLastSection(false);
    setSectionResizeMode(QHeaderView::Interactive);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TOxHeaderView::SetShowColumnIcon(bool value) {
    FShowColumnIcon = value;
    viewport()->update();
}

QRect TOxHeaderView::IndicatorRect(int logicalIndex) const {
    // The section is taken in viewport coordinates, the same ones as the rect that paintSection
    // receives.
    const QRect section(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex),
                        height());
    return IndicatorRectIn(section, logicalIndex);
}

QRect TOxHeaderView::IndicatorRectIn(const QRect& section, int logicalIndex) const {
    // Only the sort section gets an indicator, and no section gets one without a model.
    if (!FShowColumnIcon || logicalIndex != sortIndicatorSection() || !model())
        return {};
    const QString caption = model()->headerData(logicalIndex, orientation()).toString();
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    const int text = fontMetrics().horizontalAdvance(caption);
    const Qt::Alignment align = model()
                                    ->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole)
                                    .value<Qt::Alignment>();
    const int top = section.center().y() - 4;
    // Example: a left-aligned caption 40 px wide in a section starting at 100, with margin 4, puts
    // the indicator at 100 + 4 + 40 + 6 = 150. A right-aligned caption gets the 8 px square ending
    // 6 px before the point where its text begins.
    int left = align & Qt::AlignRight ? section.right() - margin - text - 6 - 8
                                      : section.left() + margin + text + 6;
    // A column narrower than caption and indicator keeps the indicator inside.
    left = qBound(section.left() + 2, left, section.right() - 10);
    return QRect(left, top, 8, 8);
}

void TOxHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    const QRect indicator = IndicatorRectIn(rect, logicalIndex);
    if (indicator.isEmpty())
        return;
    painter->save();
    // The clip keeps the triangle inside its own section when the column is narrower than the
    // indicator.
    painter->setClipRect(rect);
    DrawSortTriangle(painter, indicator.topLeft(), sortIndicatorOrder() == Qt::AscendingOrder,
                     palette());
    painter->restore();
}

void TOxHeaderView::DrawSortTriangle(QPainter* painter, const QPoint& at, bool ascending,
                                     const QPalette& palette) {
    // The square is filled with the button colour first, so the header painting underneath does
    // not show through.
    painter->fillRect(QRect(at, QSize(8, 8)), palette.color(QPalette::Button));
    QPolygon triangle;
    if (ascending)
        triangle << at + QPoint(0, 7) << at + QPoint(4, 0) << at + QPoint(7, 7);
    else
        triangle << at + QPoint(0, 0) << at + QPoint(7, 0) << at + QPoint(4, 7);
    // With antialiasing off, the small triangle and its edge lines stay on whole pixels.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ascending ? QColor(0, 160, 0) : QColor(200, 0, 0));
    painter->drawPolygon(triangle);
    // Light edge on the side the light comes from (upper left), dark edge opposite.
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    if (ascending) {
        painter->setPen(light);
        painter->drawLine(at + QPoint(0, 7), at + QPoint(4, 0));
        painter->setPen(dark);
        painter->drawLine(at + QPoint(4, 0), at + QPoint(7, 7));
        painter->drawLine(at + QPoint(0, 7), at + QPoint(7, 7));
    } else {
        painter->setPen(light);
        painter->drawLine(at + QPoint(0, 0), at + QPoint(7, 0));
        painter->drawLine(at + QPoint(0, 0), at + QPoint(4, 7));
        painter->setPen(dark);
        painter->drawLine(at + QPoint(7, 0), at + QPoint(4, 7));
    }
}
