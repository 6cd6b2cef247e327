#pragma once

#include <QHeaderView>

// The header of a report-style list: draws its own sort indicator, an 8 x 8 triangle on the
// button face with light and dark edges (ascending a green one pointing up, descending a red
// one pointing down), right of a left-aligned caption and left of a right-aligned one. Qt's
// own indicator stays hidden; the sort column and order are the header's sortIndicator.
class TOxHeaderView : public QHeaderView {
    Q_OBJECT

public:
    explicit TOxHeaderView(QWidget* parent = nullptr);

    // With ShowColumnIcon off no indicator is drawn.
    bool ShowColumnIcon() const { return FShowColumnIcon; }
    void SetShowColumnIcon(bool value);

    // The width a section needs for its caption, without the indicator.
    int CaptionWidth(int logicalIndex) const {
        return sectionSizeFromContents(logicalIndex).width();
    }
    // The room the indicator takes beside a caption.
    static constexpr int kIndicatorRoom = 8 + 6;
    // Where the indicator of a section stands (empty when it shows none).
    QRect IndicatorRect(int logicalIndex) const;

    // The indicator: 8 x 8 at topLeft.
    static void DrawSortTriangle(QPainter* painter, const QPoint& topLeft, bool ascending,
                                 const QPalette& palette);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QRect IndicatorRectIn(const QRect& section, int logicalIndex) const;

    bool FShowColumnIcon = true;
};
