/*
 * Supplies the stock icons and the process-wide icon list. For each stock index, themedIcon tries
 * the names from themeNames in order. When the theme has none of them, fallbackIcon renders
 * drawStock's drawing at 16 and 32 pixels through drawStockIcon. IconList fills its list with
 * these in index order on first use and afterwards only appends, so an index once handed out keeps
 * naming the same icon. themeIconIndex remembers, for each name, the index it got or -1, and
 * ghostedIcon keeps its own cache keyed by the source icon's cache key.
 */
#include "platform/ui/StockIcons.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace platform {

namespace {

// Theme names per stock index, most specific first.
QStringList themeNames(int index) {
    // An index without a case gives an empty list, so themedIcon goes straight to the drawing.
    switch (index) {
    case IconFile:
        return {"text-x-generic", "unknown"};
    case IconDocument:
        return {"x-office-document", "text-x-generic"};
    case IconProgram:
        return {"application-x-executable"};
    case IconFolder:
        return {"folder"};
    case IconFolderOpen:
        return {"folder-open", "folder"};
    // Both floppy indices share these names; only their drawn fallbacks differ.
    case IconFloppy525:
    case IconFloppy:
        return {"media-floppy", "drive-removable-media"};
    case IconRemovableDrive:
        return {"drive-removable-media", "drive-removable-media-usb"};
    case IconFixedDrive:
        return {"drive-harddisk"};
    case IconNetworkDrive:
        return {"folder-remote", "network-server"};
    case IconNetworkDriveOffline:
        return {"network-offline", "network-error"};
    case IconCdRom:
        return {"media-optical", "drive-optical"};
    case IconRamDisk:
        return {"media-flash", "drive-harddisk-solidstate"};
    case IconNetworkNeighbourhood:
        return {"network-workgroup", "network-server"};
    case IconEntireNetwork:
        return {"network-wired", "applications-internet"};
    case IconComputer:
        return {"computer"};
    default:
        return {};
    }
}

// The drawings, on a 16-unit grid that the painter scales to the pixmap size.
void drawPage(QPainter& p, bool withLines) {
    // The outline cuts off the top-right corner from (10,1) to (13,4); the two lines after it draw
    // the fold.
    QPainterPath page;
    page.moveTo(3, 1);
    page.lineTo(10, 1);
    page.lineTo(13, 4);
    page.lineTo(13, 15);
    page.lineTo(3, 15);
    page.closeSubpath();
    p.setPen(QPen(Qt::darkGray, 0.8));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawLine(QPointF(10, 1), QPointF(10, 4));
    p.drawLine(QPointF(10, 4), QPointF(13, 4));
    if (withLines) {
        p.setPen(QPen(QColor(40, 80, 200), 0.8));
        // y takes 6, 8, 10 and 12: four text lines.
        for (int y = 6; y <= 13; y += 2)
            p.drawLine(QPointF(5, y), QPointF(11, y));
    }
}

void drawProgram(QPainter& p) {
    p.setPen(QPen(Qt::darkGray, 0.8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1, 2, 14, 12));
    // The strip is inset by 0.4 on each side (1.4 = 1 + 0.4, and the width 13.2 = 14 - 0.8), so
    // the frame's pen stays visible around it.
    p.fillRect(QRectF(1.4, 2.4, 13.2, 2.6), QColor(0, 0, 140));
}

void drawFolder(QPainter& p, bool open) {
    p.setPen(QPen(QColor(120, 90, 0), 0.8));
    p.setBrush(QColor(230, 190, 60));
    p.drawRect(QRectF(1, 4, 13, 10));
    p.drawRect(QRectF(1, 2.5, 5, 1.5));
    if (open) {
        // The flap reaches x 15.5, past the body's right edge at 14, and is drawn over the body.
        QPolygonF flap{{3, 7}, {15.5, 7}, {13.5, 14}, {1, 14}};
        p.setBrush(QColor(250, 220, 110));
        p.drawPolygon(flap);
    }
}

// large is true only for IconFloppy525: a dark body with a round hub, where the other floppy has a
// blue body with a rectangular shutter at the top.
void drawFloppy(QPainter& p, bool large) {
    p.setPen(QPen(Qt::black, 0.8));
    p.setBrush(large ? QColor(40, 40, 40) : QColor(60, 60, 150));
    p.drawRect(QRectF(2, 2, 12, 12));
    p.setBrush(large ? QColor(200, 200, 200) : QColor(190, 190, 200));
    if (large)
        p.drawEllipse(QPointF(8, 8), 2, 2);
    else
        p.drawRect(QRectF(5, 2, 6, 4));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 9, 8, 5));
}

void drawDriveBox(QPainter& p, const QColor& body, const QColor& light) {
    p.setPen(QPen(Qt::black, 0.8));
    p.setBrush(body);
    p.drawRect(QRectF(1, 6, 14, 6));
    p.fillRect(QRectF(11, 9.5, 2, 1.2), light);
}

// broken, used for the offline network drive, adds a red cross in the top-left corner.
void drawNetworkCable(QPainter& p, bool broken) {
    p.setPen(QPen(QColor(0, 120, 0), 1.2));
    p.drawLine(QPointF(8, 12), QPointF(8, 15));
    p.drawLine(QPointF(3, 15), QPointF(13, 15));
    if (broken) {
        p.setPen(QPen(Qt::red, 1.6));
        p.drawLine(QPointF(1, 1), QPointF(6, 6));
        p.drawLine(QPointF(6, 1), QPointF(1, 6));
    }
}

void drawDisc(QPainter& p) {
    p.setPen(QPen(Qt::darkGray, 0.8));
    p.setBrush(QColor(210, 215, 230));
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 8), 1.5, 1.5);
}

void drawChip(QPainter& p) {
    p.setPen(QPen(Qt::black, 0.8));
    p.setBrush(QColor(0, 110, 60));
    p.drawRect(QRectF(1, 5, 14, 6));
    p.setBrush(QColor(30, 30, 30));
    // x takes 2, 6 and 10 for three blocks; the pin loop below takes 2 to 14 in steps of 2, for
    // seven pins.
    for (int x = 2; x < 14; x += 4)
        p.drawRect(QRectF(x, 6, 2.5, 4));
    p.setPen(QPen(QColor(200, 170, 40), 0.8));
    for (int x = 2; x <= 14; x += 2)
        p.drawLine(QPointF(x, 11), QPointF(x, 13));
}

// screen is the inner area: the frame extends one unit beyond it on each side, and the stand hangs
// below its centre.
void drawMonitor(QPainter& p, const QRectF& screen) {
    p.setPen(QPen(Qt::black, 0.8));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(screen.adjusted(-1, -1, 1, 1));
    p.fillRect(screen, QColor(0, 128, 128));
    p.drawLine(QPointF(screen.center().x(), screen.bottom() + 1),
               QPointF(screen.center().x(), screen.bottom() + 2.5));
}

void drawGlobe(QPainter& p) {
    p.setPen(QPen(QColor(0, 60, 140), 0.8));
    p.setBrush(QColor(90, 160, 230));
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 3, 6.5);
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
}

// Each case draws on the 16-unit grid that drawStockIcon has already scaled. An index with no case
// draws nothing, which leaves a transparent image.
void drawStock(QPainter& p, int index) {
    switch (index) {
    case IconFile:
        return drawPage(p, false);
    case IconDocument:
        return drawPage(p, true);
    case IconProgram:
        return drawProgram(p);
    case IconFolder:
    case IconFolderOpen:
        return drawFolder(p, index == IconFolderOpen);
    case IconFloppy525:
    case IconFloppy:
        return drawFloppy(p, index == IconFloppy525);
    case IconRemovableDrive:
        return drawDriveBox(p, QColor(170, 170, 190), Qt::darkGray);
    case IconFixedDrive:
        return drawDriveBox(p, QColor(190, 190, 190), Qt::green);
    case IconNetworkDrive:
    case IconNetworkDriveOffline:
        drawDriveBox(p, QColor(190, 190, 190), Qt::green);
        return drawNetworkCable(p, index == IconNetworkDriveOffline);
    case IconCdRom:
        return drawDisc(p);
    case IconRamDisk:
        return drawChip(p);
    case IconNetworkNeighbourhood:
        drawMonitor(p, QRectF(2, 2, 6, 4.5));
        drawMonitor(p, QRectF(8, 8, 6, 4.5));
        return;
    case IconEntireNetwork:
        return drawGlobe(p);
    case IconComputer:
        drawMonitor(p, QRectF(3, 2, 10, 7));
        p.fillRect(QRectF(2, 12.5, 12, 2.5), QColor(200, 200, 200));
        return;
    default:
        return;
    }
}

QIcon fallbackIcon(int index) {
    QIcon icon;
    for (const int size : {16, 32})
        icon.addPixmap(drawStockIcon(index, size));
    return icon;
}

QIcon themedIcon(int index) {
    for (const QString& name : themeNames(index)) {
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    return fallbackIcon(index);
}

} // namespace

QPixmap drawStockIcon(int index, int size) {
    // Only the index is checked; size is used as given. The scale below maps the grid to it: at
    // size 32 the factor is 2, so the point (13,4) lands at (26,8).
    if (index < 0 || index >= StockIconCount)
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The fill makes every area that is not drawn on transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    drawStock(painter, index);
    // Painting is ended before the image is converted, so the pixmap holds the finished drawing.
    painter.end();
    return QPixmap::fromImage(image);
}

IconList::IconList() {
    // Stock icon i lands at index i, so the first add() returns StockIconCount.
    for (int index = 0; index < StockIconCount; ++index)
        FIcons.append(themedIcon(index));
}

IconList& IconList::instance() {
    static IconList list;
    return list;
}

QIcon IconList::icon(int index) const {
    return index >= 0 && index < FIcons.size() ? FIcons.at(index) : QIcon();
}

int IconList::add(const QIcon& icon) {
    FIcons.append(icon);
    return int(FIcons.size()) - 1;
}

// Example: for {"a","b"} where the theme lacks "a", "a" is cached as -1 and "b" is added at index
// N. On a later call "a" is skipped without asking the theme, and "b" returns N. Empty names are
// neither looked up nor cached.
int IconList::themeIconIndex(const QStringList& names) {
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        const auto known = FThemeIndexes.constFind(name);
        if (known != FThemeIndexes.constEnd()) {
            if (*known >= 0)
                return *known;
            continue;
        }
        const int index = QIcon::hasThemeIcon(name) ? add(QIcon::fromTheme(name)) : -1;
        FThemeIndexes.insert(name, index);
        if (index >= 0)
            return index;
    }
    return -1;
}

QIcon ghostedIcon(const QIcon& icon) {
    // The cache only grows. A null icon is returned as it is and never cached.
    static QHash<qint64, QIcon> made;
    if (icon.isNull())
        return icon;
    const auto found = made.constFind(icon.cacheKey());
    if (found != made.cend())
        return *found;
    QIcon ghosted;
    for (const int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setOpacity(0.45);
        icon.paint(&painter, QRect(0, 0, size, size));
        painter.end();
        ghosted.addPixmap(pixmap);
    }
    made.insert(icon.cacheKey(), ghosted);
    return ghosted;
}

} // namespace platform
