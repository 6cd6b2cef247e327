/*
 * Tests TOxComboBox as an editable combo with five items. It checks prefix completion while
 * typing, with the completed rest selected, and that completion does not happen on deleting keys,
 * when switched off or when the text is set by code. It also checks the list opened by the arrow
 * keys, the flag in the CloseUp signal for Enter and Esc, and the computed drop-down width. init()
 * builds, fills and shows a fresh combo with no current item and empty edit text before each test.
 */
#include "support/TestEnvironment.h"
#include "tree/ui/TOxComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

// The program's combo box: completion while typing, the list opened by the arrow keys, the
// report of how the list closed, and the width of the list.
class TestOxComboBox : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Replaced in every init(), so settings from one test never reach the next.
    std::unique_ptr<TOxComboBox> combo;

    // Types text into the combo: ASCII through QTest, anything else as one key event that
    // carries the text, as an input method delivers it.
    void type(const QString& text) {
        // A character outside the BMP takes two UTF-16 units. It is sent as one event carrying
        // both, and i then skips the low surrogate.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].unicode() < 0x80) {
                QTest::keyClicks(combo.get(), QString(text[i]));
                continue;
            }
            const qsizetype length = text[i].isHighSurrogate() ? 2 : 1;
            // The key code is unknown; only the event's text tells the combo what was typed.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, length));
            QApplication::sendEvent(combo.get(), &press);
            i += length - 1;
        }
    }

    void fill(const QStringList& items) {
        // The combo is cleared first, so the new list replaces the items instead of adding to
        // them.
        combo->clear();
        combo->addItems(items);
    }

private slots:
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }
    void init() {
        combo = std::make_unique<TOxComboBox>();
        combo->setEditable(true);
        // Apfel and apfelbaum differ in case and length, and a. ends in a dot, so completion is
        // checked for case, the first of several matches, and exact matches.
        fill({QStringLiteral("Apfel"), QStringLiteral("apfelbaum"), QStringLiteral("Birne"),
              QString::fromUtf8("\xF0\x9F\x8D\x8C Banane"), QStringLiteral("a.")});
        // No current item and no text, so each test starts from nothing typed.
        combo->setCurrentIndex(-1);
        combo->clearEditText();
        combo->resize(120, combo->sizeHint().height());
        combo->show();
        combo->activateWindow();
        combo->setFocus();
    }
    void cleanup() { combo.reset(); }

    void typingCompletesFromTheItems_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("index");
        // Ap matches both Apfel and apfelbaum; the earlier item wins and the rest, fel, is left
        // selected.
        QTest::newRow("first of two") << "Ap"
                                      << "Apfel"
                                      << "fel" << 0;
        // Lower-case b completes to Birne in the item's own case.
        QTest::newRow("letter case ignored") << "b"
                                             << "Birne"
                                             << "irne" << 2;
        QTest::newRow("longer prefix") << "apfelb"
                                       << "apfelbaum"
                                       << "aum" << 1;
        // A non-ASCII first character is matched as a whole and completes that item.
        QTest::newRow("emoji") << QString::fromUtf8("\xF0\x9F\x8D\x8C")
                               << QString::fromUtf8("\xF0\x9F\x8D\x8C Banane") << " Banane" << 3;
        // Typing a whole item leaves nothing to select, and that item becomes current.
        QTest::newRow("whole item") << "Birne"
                                    << "Birne"
                                    << "" << 2;
        // The text a. matches item 4 exactly; the dot is not dropped.
        QTest::newRow("trailing dot") << "a."
                                      << "a."
                                      << "" << 4;
        // Without a match the typed text stays and no item is current.
        QTest::newRow("no match") << "xy"
                                  << "xy"
                                  << "" << -1;
    }
    void typingCompletesFromTheItems() {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QFETCH(int, index);
        type(typed);
        QCOMPARE(combo->currentText(), text);
        QCOMPARE(combo->lineEdit()->selectedText(), selected);
        QCOMPARE(combo->currentIndex(), index);
        // Completing must not open the list.
        QVERIFY(!combo->ListOpen());
    }

    void typingOnReplacesTheCompletion() {
        QTest::keyClicks(combo.get(), QStringLiteral("a"));
        // The lower-case a completes to Apfel, the first item that starts with it.
        QCOMPARE(combo->currentText(), QStringLiteral("Apfel"));
        // The completed rest is selected, so the next letter replaces it and completes anew.
        QTest::keyClicks(combo.get(), QStringLiteral("pfelb"));
        // pfelb replaces the selected fel, which makes apfelb; that now matches only apfelbaum.
        QCOMPARE(combo->currentText(), QStringLiteral("apfelbaum"));
    }

    void deletingKeysDoNotComplete_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Backspace") << int(Qt::Key_Backspace);
        QTest::newRow("Delete") << int(Qt::Key_Delete);
    }
    void deletingKeysDoNotComplete() {
        QFETCH(int, key);
        QTest::keyClicks(combo.get(), QStringLiteral("Bi"));
        QCOMPARE(combo->currentText(), QStringLiteral("Birne"));
        // Removing the completed part leaves what was typed.
        QTest::keyClick(combo.get(), Qt::Key(key));
        QCOMPARE(combo->currentText(), QStringLiteral("Bi"));
    }

    void noCompletionWhenOffOrSetByTheProgram() {
        combo->SetAutoComplete(false);
        QTest::keyClicks(combo.get(), QStringLiteral("Bi"));
        QCOMPARE(combo->currentText(), QStringLiteral("Bi"));
        combo->SetAutoComplete(true);
        // Text set by code is not completed even with completion on.
        combo->setEditText(QStringLiteral("Ap"));
        QCOMPARE(combo->currentText(), QStringLiteral("Ap"));
    }

    void arrowKeysOpenTheClosedList_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("down") << int(Qt::Key_Down);
        QTest::newRow("up") << int(Qt::Key_Up);
    }
    void arrowKeysOpenTheClosedList() {
        QFETCH(int, key);
        // Birne is current before the list opens.
        combo->setCurrentIndex(2);
        QTest::keyClick(combo.get(), Qt::Key(key));
        QVERIFY(combo->ListOpen());
        QVERIFY(combo->view()->isVisible());
        // The selection stays where it was.
        QCOMPARE(combo->currentIndex(), 2);
        // Closed again, so the list does not stay open into cleanup.
        combo->hidePopup();
    }

    void closeUpSaysWhetherAnItemWasChosen_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("selectionOk");
        QTest::addColumn<int>("index");
        // Enter takes the highlighted row 3 and reports true; Esc keeps the index 1 set before
        // opening and reports false.
        QTest::newRow("Enter") << int(Qt::Key_Return) << true << 3;
        QTest::newRow("Esc") << int(Qt::Key_Escape) << false << 1;
    }
    void closeUpSaysWhetherAnItemWasChosen() {
        QFETCH(int, key);
        QFETCH(bool, selectionOk);
        QFETCH(int, index);
        combo->setCurrentIndex(1);
        QSignalSpy closeUp(combo.get(), &TOxCustomComboBox::CloseUp);
        combo->showPopup();
        // Only the list's highlight moves; the combo's current index is still 1 at this point.
        combo->view()->setCurrentIndex(combo->model()->index(3, 0));
        QTest::keyClick(combo->view(), Qt::Key(key));
        QVERIFY(!combo->ListOpen());
        QCOMPARE(closeUp.count(), 1);
        QCOMPARE(closeUp.first().at(0).toBool(), selectionOk);
        QCOMPARE(combo->currentIndex(), index);
    }

    void dropDownWidth_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("fixed");
        // Whether the width makes room for a scroll bar.
        QTest::addColumn<bool>("scrollBar");
        // With ten rows visible, eleven items need room for a scroll bar unless the width is
        // fixed.
        QTest::newRow("fits") << 5 << 0 << false;
        QTest::newRow("as many as rows") << 10 << 0 << false;
        QTest::newRow("more than rows") << 11 << 0 << true;
        QTest::newRow("fixed width with more than rows") << 11 << 400 << false;
    }
    void dropDownWidth() {
        QFETCH(int, items);
        QFETCH(int, fixed);
        QFETCH(bool, scrollBar);
        QStringList texts;
        for (int i = 0; i < items; ++i)
            texts << QStringLiteral("Eintrag %1").arg(i);
        // The last text is the longest, so it sets the width.
        texts.last() = QStringLiteral("Ein viel l\u00E4ngerer Eintrag am Ende der Liste");
        fill(texts);
        // A narrow control makes the text width, not the control's width, decide the result.
        combo->resize(60, combo->height());
        combo->SetDropDownFixedWidth(fixed);
        QCOMPARE(combo->DropDownCount(), 10);
        int expected = fixed;
        if (fixed <= 0) {
            // Longest text plus 8 pixels, plus the style's scroll bar extent when there are more
            // items than rows. For example, an advance of 250 and an extent of 15 give 273 for
            // eleven items.
            expected = combo->fontMetrics().horizontalAdvance(texts.last()) + 8;
            if (scrollBar)
                expected +=
                    combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, combo->view());
        }
        QCOMPARE(combo->DropDownWidth(), expected);
        combo->showPopup();
        // The popup window is at least as wide as the computed width.
        QVERIFY(combo->view()->window()->width() >= expected);
        QCOMPARE(combo->view()->verticalScrollBar()->isVisible(), items > 10);
        combo->hidePopup();
        // Never narrower than the control.
        combo->SetDropDownFixedWidth(10);
        QCOMPARE(combo->DropDownWidth(), combo->width());
    }
};

QTEST_MAIN(TestOxComboBox)
#include "tst_oxcombobox.moc"
