/*
 * Converts between stored integer colours and QColor in both directions, and resolves negative
 * stored values through the application palette.
 */
#include "shell/StoredColor.h"

#include <QApplication>
#include <QTest>

class TestStoredColor : public QObject {
    Q_OBJECT

private slots:
    void fixedColours_data() {
        QTest::addColumn<qint32>("stored");
        QTest::addColumn<QColor>("color");
        QTest::newRow("grey") << qint32(8421504) << QColor(128, 128, 128);
        QTest::newRow("blue") << qint32(16711680) << QColor(0, 0, 255);
        QTest::newRow("red") << qint32(255) << QColor(255, 0, 0);
        // The stored value keeps red in the low byte and blue in the third: 0x00336699 gives red
        // 0x99, green 0x66, blue 0x33.
        QTest::newRow("mixed") << qint32(0x00336699) << QColor(0x99, 0x66, 0x33);
    }
    void fixedColours() {
        QFETCH(qint32, stored);
        QFETCH(QColor, color);
        QCOMPARE(ColorFromStored(stored), color);
        QCOMPARE(StoredFromColor(color), stored);
    }

    void systemColoursFollowThePalette() {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Midlight, QColor(1, 2, 3));
        palette.setColor(QPalette::Button, QColor(4, 5, 6));
        // The palette changes before the lookups, so these stored values must be read from the
        // current palette at call time, not turned into fixed RGB.
        QApplication::setPalette(palette);
        QCOMPARE(ColorFromStored(-2147483626), QColor(1, 2, 3)); // 3-D light
        QCOMPARE(ColorFromStored(-2147483633), QColor(4, 5, 6)); // button face
    }
};

QTEST_MAIN(TestStoredColor)
#include "tst_storedcolor.moc"
