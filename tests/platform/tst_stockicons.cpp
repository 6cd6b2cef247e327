/*
 * Checks that stock icons exist with no icon theme installed. The test case points Qt's theme
 * lookup at an empty folder. Each stock index in the shared IconList must then render at 16 and 32
 * pixels, and drawStockIcon must give every index its own image and return null outside
 * 0..StockIconCount-1.
 */
#include "platform/ui/StockIcons.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

class TestStockIcons : public QObject {
    Q_OBJECT

    QTemporaryDir FEmptyThemes;

private slots:
    // No icon theme at all: every stock icon must come from the built-in drawings.
    void initTestCase() {
        // Search paths, fallback paths and both theme names all lead nowhere, so a theme icon on
        // the host cannot stand in for a missing built-in drawing.
        QIcon::setThemeSearchPaths({FEmptyThemes.path()});
        QIcon::setFallbackSearchPaths({});
        QIcon::setThemeName(QStringLiteral("norvane-no-theme"));
        QIcon::setFallbackThemeName(QStringLiteral("norvane-no-theme"));
    }

    void everyStockIndexHasAnIconWithoutTheme() {
        const IconList& list = IconList::instance();
        // The list may hold added icons too, so only a lower bound is checked.
        QVERIFY(list.count() >= StockIconCount);
        for (int index = 0; index < StockIconCount; ++index) {
            const QIcon icon = list.icon(index);
            QVERIFY2(!icon.isNull(), qPrintable(QString::number(index)));
            for (const int size : {16, 32}) {
                const QImage image = icon.pixmap(size, size).toImage();
                QCOMPARE(image.size(), QSize(size, size));
                // Something is drawn: not every pixel is transparent.
                bool drawn = false;
                // The scan stops at the first pixel with nonzero alpha; a fully transparent image
                // leaves drawn false and the message names the index.
                for (int y = 0; y < size && !drawn; ++y)
                    for (int x = 0; x < size && !drawn; ++x)
                        drawn = qAlpha(image.pixel(x, y)) != 0;
                QVERIFY2(drawn, qPrintable(QString::number(index)));
            }
        }
    }

    // Each stock icon has a drawing of its own; index 5 and 6 (the two floppies) too.
    void fallbackDrawingsDiffer() {
        QList<QImage> images;
        for (int index = 0; index < StockIconCount; ++index) {
            const QImage image = drawStockIcon(index, 16).toImage();
            // Each image is compared with every earlier one, so any equal pair fails, not just
            // neighbours.
            for (int earlier = 0; earlier < images.size(); ++earlier)
                QVERIFY2(image != images.at(earlier),
                         qPrintable(QString("%1 and %2").arg(earlier).arg(index)));
            images.append(image);
        }
        QVERIFY(drawStockIcon(StockIconCount, 16).isNull());
        QVERIFY(drawStockIcon(-1, 16).isNull());
    }

    void addedIconsFollowTheStockIcons() {
        IconList& list = IconList::instance();
        const int before = list.count();
        QIcon extra(drawStockIcon(IconComputer, 16));
        const int index = list.add(extra);
        // add appends, so with before entries the new icon lands at index before.
        QCOMPARE(index, before);
        QVERIFY(index >= StockIconCount);
        QCOMPARE(list.count(), before + 1);
        QCOMPARE(list.icon(index).cacheKey(), extra.cacheKey());
        QVERIFY(list.icon(index + 1).isNull());
        QVERIFY(list.icon(-1).isNull());
    }
};

QTEST_MAIN(TestStockIcons)
#include "tst_stockicons.moc"
