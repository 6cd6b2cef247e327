#include "shell/TFileWindowBar.h"
#include "support/TestEnvironment.h"
#include "tree/ui/TOxComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// The history box of a file window is the program's combo box: arrow keys open its list
// rather than walking the history, and typed text is not completed from older paths.
class TestHistoryBox : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<TFileWindowBar> bar;

private slots:
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }
    void init() {
        bar = std::make_unique<TFileWindowBar>(1);
        for (const char* path : {"C:\\alt", "C:\\a?b", "C:\\neu"})
            bar->AddDirectory(QString::fromLatin1(path));
        bar->show();
        bar->Box()->setFocus();
    }
    void cleanup() { bar.reset(); }

    void arrowKeysOpenTheList_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("down") << int(Qt::Key_Down);
        QTest::newRow("up") << int(Qt::Key_Up);
    }
    void arrowKeysOpenTheList() {
        QFETCH(int, key);
        auto* box = qobject_cast<TOxComboBox*>(bar->Box());
        QVERIFY(box);
        QSignalSpy chosen(bar.get(), &TFileWindowBar::EntryChosen);
        QTest::keyClick(box, Qt::Key(key));
        QVERIFY(box->ListOpen());
        QCOMPARE(box->currentText(), QStringLiteral("C:\\neu"));
        QCOMPARE(chosen.count(), 0);
        QTest::keyClick(box->view(), Qt::Key_Escape);
        QVERIFY(!box->ListOpen());
        QCOMPARE(chosen.count(), 0);
    }

    void typedPathsAreNotCompleted() {
        auto* box = qobject_cast<TOxComboBox*>(bar->Box());
        QVERIFY(box);
        QVERIFY(!box->AutoComplete());
        box->lineEdit()->clear();
        QTest::keyClicks(box, QStringLiteral("C:\\a"));
        QCOMPARE(box->currentText(), QStringLiteral("C:\\a"));
    }

    // The marking of the window without the focus paints the field of the box.
    void markingColourFillsTheField() {
        bar->SetBoxColor(QColor(255, 0, 0));
        QLineEdit* edit = bar->Box()->lineEdit();
        edit->clear();
        const QImage image = bar->Box()->grab().toImage();
        const QPoint inField = edit->geometry().center() + QPoint(edit->width() / 4, 0);
        QCOMPARE(image.pixelColor(inField), QColor(255, 0, 0));
    }
};

QTEST_MAIN(TestHistoryBox)
#include "tst_historybox.moc"
