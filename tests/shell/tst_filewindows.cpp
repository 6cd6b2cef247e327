/*
 * Runs the main window's two file windows on a fixture with only drive C, holding C:\T\DATA and
 * C:\T\OTHER, and checks several things: which window is active and how that shows, hiding and
 * showing the second window, sorting, the caption, the status bar panels, accessible names and the
 * divider rules. init builds a fresh fixture for each test slot, prepares the session and switches
 * the second file window on in Options. cleanup destroys the window before ending the session and
 * dropping the fixture. The helpers find widgets by object name or through the action registry, so
 * the tests depend on those names. Tests that need another start configuration write
 * program/NORVAXE.INI before calling start, and its values override the defaults set in init.
 */
#include "filelist/TDirView.h"
#include "filelist/ui/TOxIconView.h"
#include "filelist/ui/TOxListView.h"
#include "shell/DividerRules.h"
#include "shell/StoredColor.h"
#include "shell/TActionRegistry.h"
#include "shell/TFileWindowBar.h"
#include "shell/TNVWMain.h"
#include "shell/settings/TOptions.h"
#include "support/DriveFixture.h"
#include "support/MainWindowSession.h"
#include "tree/ui/TDriveView.h"

#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSizeGrip>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

// The two file windows of the main window: which one is active and how that shows, the
// second window shown and hidden, its two arrangements and the divider between them.
class TestFileWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<DriveFixture> fx;
    std::unique_ptr<TNVWMain> window;

    // Commands are reached by the names under which the registry holds them, the same names the
    // menus and keys trigger.
    QAction* action(const char* name) const {
        return window->Actions()->Action(QString::fromLatin1(name));
    }
    // The splitter holding both file windows: its orientation is the arrangement, and the first
    // entry of sizes() is the divider position.
    QSplitter* rightPanel() const { return window->findChild<QSplitter*>("PanelRight"); }
    // n is 1 or 2, matching the object names DirHist1 and DirHist2.
    QComboBox* box(int n) const {
        return window->findChild<QComboBox*>(QStringLiteral("DirHist%1").arg(n));
    }
    QToolButton* activateButton(int n) const {
        return window->findChild<QToolButton*>(QStringLiteral("btnLV%1Activate").arg(n));
    }
    // The bar above file window n; the tests read its history list.
    TFileWindowBar* bar(int n) const { return window->BarOf(window->FileWindow(n)); }
    // The Base role is the box's background, which is what the active-window marking changes.
    QColor boxColour(int n) const { return box(n)->palette().color(QPalette::Base); }

    // Every test that calls this starts in C:\T\DATA and waits for the window to be active,
    // because the focus checks and the Alt+digit key clicks need an active window.
    void start() {
        window = startMainWindow(*fx, {QStringLiteral("C:\\T\\DATA")});
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

private slots:
    void init() {
        // DATA holds one text file, and OTHER holds a text file and a log file, so a "*.txt" mask
        // shows a visible difference in OTHER.
        fx = std::make_unique<DriveFixture>("[C]\nPath=c\n");
        fx->makeFile(QStringLiteral("c/T/DATA/a.txt"));
        fx->makeFile(QStringLiteral("c/T/OTHER/b.txt"));
        fx->makeFile(QStringLiteral("c/T/OTHER/c.log"));
        prepareSession(*fx);
        // Set after prepareSession so that both windows are shown by default; an INI written by a
        // test with SecondFileWin=0 still hides the second one.
        Options().SecondFileWin = true;
    }
    void cleanup() {
        window.reset();
        endSession();
        fx.reset();
    }

    // The table expects the middle (extent / 2) for an unset position, 0, anything under 50 pixels
    // from either edge, and anything beyond the panel; 50 itself and 350 (exactly 50 from the far
    // edge of 400) are kept.
    void dividerPositions_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("extent");
        QTest::addColumn<int>("valid");
        QTest::newRow("30 of 400") << 30 << 400 << 200;
        QTest::newRow("not set") << -1 << 400 << 200;
        QTest::newRow("zero") << 0 << 400 << 200;
        QTest::newRow("49") << 49 << 400 << 200;
        QTest::newRow("50") << 50 << 400 << 50;
        QTest::newRow("50 from the far edge") << 350 << 400 << 350;
        QTest::newRow("49 from the far edge") << 351 << 400 << 200;
        QTest::newRow("beyond the panel") << 500 << 400 << 200;
        // With an extent of 90, position 50 lies only 40 from the far edge, so the table expects
        // the middle, 90 / 2 = 45.
        QTest::newRow("small panel") << 50 << 90 << 45;
    }
    void dividerPositions() {
        QFETCH(int, position);
        QFETCH(int, extent);
        QFETCH(int, valid);
        QCOMPARE(ValidDividerPosition(position, extent), valid);
    }

    // Every row expects position * newExtent / oldExtent truncated, for width and height alike:
    // 201 * 300 / 400 = 150.75 gives 150, and 201 * 401 / 400 = 201.5 gives 201.
    void dividerScaling_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("oldExtent");
        QTest::addColumn<int>("newExtent");
        QTest::addColumn<bool>("byHeight");
        QTest::addColumn<int>("scaled");
        QTest::newRow("wider") << 200 << 400 << 800 << false << 400;
        QTest::newRow("narrower, truncated") << 201 << 400 << 300 << false << 150;
        // 200 * 401 / 400 = 200.5 is truncated back to 200, so a one-pixel change does not move
        // the divider.
        QTest::newRow("one pixel wider") << 200 << 400 << 401 << false << 200;
        QTest::newRow("one pixel higher") << 201 << 400 << 401 << true << 201;
        QTest::newRow("two pixels higher") << 200 << 400 << 402 << true << 201;
        // An unset position (-1) stays unset instead of being scaled.
        QTest::newRow("not set") << -1 << 400 << 800 << false << -1;
        // With no old extent there is nothing to scale by, and the position comes back unchanged.
        QTest::newRow("no old extent") << 200 << 0 << 800 << false << 200;
    }
    void dividerScaling() {
        QFETCH(int, position);
        QFETCH(int, oldExtent);
        QFETCH(int, newExtent);
        QFETCH(bool, byHeight);
        QFETCH(int, scaled);
        QCOMPARE(ScaledDividerPosition(position, oldExtent, newExtent, byHeight), scaled);
    }

    // Side by side (0) or stacked (1); a stored position that is not valid puts the divider
    // in the middle.
    void arrangements_data() {
        QTest::addColumn<int>("style");
        QTest::newRow("side by side") << 0;
        QTest::newRow("stacked") << 1;
    }
    void arrangements() {
        QFETCH(int, style);
        // Splitter2X and Splitter2Y are both 30, under the 50-pixel minimum, so whichever one the
        // chosen style reads is invalid.
        fx->makeFile(QStringLiteral("program/NORVAXE.INI"),
                     QStringLiteral("[Window]\r\nDividerStyle=%1\r\nSplitter2X=30\r\n"
                                    "Splitter2Y=30\r\n")
                         .arg(style)
                         .toUtf8());
        start();
        QSplitter* panel = rightPanel();
        QCOMPARE(panel->orientation(), style == 0 ? Qt::Horizontal : Qt::Vertical);
        const int extent = style == 0 ? panel->width() : panel->height();
        // The invalid stored value yields the middle, and the option is rewritten to that value.
        QCOMPARE(panel->sizes().value(0), extent / 2);
        QCOMPARE(style == 0 ? Options().Splitter2X : Options().Splitter2Y, extent / 2);
        // A moved divider is kept and scaled with the panel.
        panel->setSizes({extent / 4, extent - extent / 4});
        const int moved = panel->sizes().value(0);
        emit panel->splitterMoved(moved, 1);
        QCOMPARE(style == 0 ? Options().Splitter2X : Options().Splitter2Y, moved);
        const QSize before = panel->size();
        // Growing both dimensions lets the same resize work for either orientation.
        window->resize(window->width() + 200, window->height() + 200);
        QTRY_VERIFY(panel->size() != before);
        const int now = style == 0 ? panel->width() : panel->height();
        // The expected value is computed in 64 bits and truncated, the same rule the
        // dividerScaling table checks.
        QTRY_COMPARE(style == 0 ? Options().Splitter2X : Options().Splitter2Y,
                     int(qint64(moved) * now / extent));
    }

    // Alt+1 and Alt+2 focus the windows; the focused one is active, its activate button
    // down, and the other's history box in "Color".
    void theActiveWindowShows() {
        // The marking colour is applied only with UseColor on; see withoutUseColorNoBoxIsMarked.
        Options().UseColor = true;
        start();
        // The stored Color option is converted the same way the window converts it, so the
        // comparison is exact.
        const QColor marked = ColorFromStored(Options().Color);
        QTest::keyClick(window.get(), Qt::Key_2, Qt::AltModifier);
        QTRY_VERIFY(window->LV2View->hasFocus());
        QCOMPARE(window->ActiveList(), window->LV2);
        QVERIFY(activateButton(2)->isChecked());
        QVERIFY(!activateButton(1)->isChecked());
        // The inactive window's box carries the marking, and the active one does not.
        QCOMPARE(boxColour(1), marked);
        QVERIFY(boxColour(2) != marked);
        QTest::keyClick(window.get(), Qt::Key_1, Qt::AltModifier);
        QTRY_VERIFY(window->LV1View->hasFocus());
        QCOMPARE(window->ActiveList(), window->LV1);
        QCOMPARE(boxColour(2), marked);
        QVERIFY(boxColour(1) != marked);
        // Entering a history box makes its window active.
        box(2)->setFocus();
        QTRY_COMPARE(window->ActiveList(), window->LV2);
        // With two windows and no AutoActivate, both activate buttons are visible.
        QVERIFY(activateButton(1)->isVisible());
        QVERIFY(activateButton(2)->isVisible());
        // A click on the activate button focuses its window.
        activateButton(1)->click();
        QTRY_VERIFY(window->LV1View->hasFocus());
        QCOMPARE(window->ActiveList(), window->LV1);
    }

    // With one window, the tree's focus marks the active history box.
    void enteringTheTreeWithOneWindow() {
        fx->makeFile(QStringLiteral("program/NORVAXE.INI"), "[Window]\r\nSecondFileWin=0\r\n");
        start();
        const QColor marked = ColorFromStored(Options().Color);
        window->TreeView1->setFocus();
        QTRY_VERIFY(window->TreeView1->hasFocus());
        // With the second window hidden, focus in the tree marks box 1, and focus back in the list
        // clears the mark.
        QTRY_COMPARE(boxColour(1), marked);
        window->LV1View->setFocus();
        QTRY_VERIFY(boxColour(1) != marked);
        // With a single file window there is nothing to switch between, so its activate button is
        // hidden.
        QVERIFY(!activateButton(1)->isVisible());
    }

    void withoutUseColorNoBoxIsMarked() {
        // Both the in-memory option and the INI say no colour, so neither source can turn the
        // marking on.
        Options().UseColor = false;
        fx->makeFile(QStringLiteral("program/NORVAXE.INI"), "[Window]\r\nUseColor=0\r\n");
        start();
        window->LV2View->setFocus();
        QTRY_COMPARE(window->ActiveList(), window->LV2);
        // With no marking, both boxes keep the same background whichever window is active.
        QCOMPARE(boxColour(1), boxColour(2));
    }

    // With "AutoActivate" the window under the mouse takes the focus, and the activate
    // buttons are not shown.
    void autoActivate() {
        fx->makeFile(QStringLiteral("program/NORVAXE.INI"), "[Window]\r\nAutoActivate=1\r\n");
        start();
        QVERIFY(Options().AutoActivate);
        // AutoActivate hides both activate buttons even though two windows are shown.
        QVERIFY(!activateButton(1)->isVisible());
        QVERIFY(!activateButton(2)->isVisible());
        window->LV1View->setFocus();
        QTRY_VERIFY(window->LV1View->hasFocus());
        QTest::mouseMove(window->LV2View->viewport(), QPoint(20, 20));
        // The Enter event is sent directly, so the test does not rely on the cursor move producing
        // one.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(window->LV2View->viewport(), &enter);
        QTRY_VERIFY(window->LV2View->hasFocus());
        QCOMPARE(window->ActiveList(), window->LV2);
        // Not while a name is typed into the history box's editor of a list.
        auto* editor = new QLineEdit(window->LV2View->viewport());
        editor->show();
        editor->setFocus();
        QTRY_VERIFY(editor->hasFocus());
        QCoreApplication::sendEvent(window->TreeView1->viewport(), &enter);
        // Checked at once rather than with QTRY, since any focus change from the sent event has
        // already happened by now.
        QVERIFY(editor->hasFocus());
        delete editor;

        // A list in an icon style shows its items in a view of its own: that view is no
        // editor, and the mouse over it activates its list.
        window->LV1View->SetViewStyle(2);
        QCOMPARE(window->LV1View->ItemView(), window->LV1View->IconView());
        window->LV1View->setFocus();
        QTRY_VERIFY(window->LV1View->IconView()->hasFocus());
        QCoreApplication::sendEvent(window->TreeView1->viewport(), &enter);
        // The tree takes the focus on Enter as well, so the icon view's own Enter below really has
        // to move the focus back.
        QTRY_VERIFY(window->TreeView1->hasFocus());
        QCoreApplication::sendEvent(window->LV1View->IconView()->viewport(), &enter);
        QTRY_VERIFY(window->LV1View->IconView()->hasFocus());
        QCOMPARE(window->ActiveList(), window->LV1);
    }

    // Hiding the second window while it has the focus moves the focus to LV1, which becomes
    // active; showing it again returns to the folder it showed, with LV1's mask.
    void hidingAndShowingTheSecondWindow() {
        start();
        QAction* second = action("SecondFileWin");
        QCOMPARE(second->text(), QStringLiteral("&Zweites Dateifenster"));
        QCOMPARE(second->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
        // The second window starts on the same folder as the first.
        QTRY_COMPARE(window->LV2->Path(), QStringLiteral("C:\\T\\DATA"));
        window->LV2View->setFocus();
        QTRY_COMPARE(window->ActiveList(), window->LV2);
        // The tree drives the active list, which here is LV2.
        window->TreeView1->SetDirectory(QStringLiteral("C:\\T\\OTHER"));
        QCOMPARE(window->LV2->Path(), QStringLiteral("C:\\T\\OTHER"));
        // The mask is set on LV1 only; LV2 should pick it up when it is shown again.
        window->LV1->SetMask(QStringLiteral("*.txt"));
        window->UpdateActions();
        QVERIFY(second->isChecked());
        second->trigger();
        QVERIFY(!window->findChild<QWidget*>("PanelRight2")->isVisible());
        QTRY_VERIFY(window->LV1View->hasFocus());
        QCOMPARE(window->ActiveList(), window->LV1);
        // Hiding clears LV2's path but keeps its folder in Options().Lists[1].StartDir, which is
        // where the later show reads it back.
        QVERIFY(window->LV2->Path().isEmpty());
        QCOMPARE(Options().Lists[1].StartDir, QStringLiteral("C:\\T\\OTHER"));
        QVERIFY(!second->isChecked());
        // The Alt+2 command is disabled while there is no second window.
        QVERIFY(!action("FocusLV2")->isEnabled());
        QVERIFY(!activateButton(1)->isVisible());

        second->trigger();
        QVERIFY(window->findChild<QWidget*>("PanelRight2")->isVisible());
        // The folder comes back from StartDir and the mask from LV1, so "c.log" stays hidden while
        // "b.txt" is listed.
        QCOMPARE(window->LV2->Path(), QStringLiteral("C:\\T\\OTHER"));
        QCOMPARE(window->LV2->Mask(), QStringLiteral("*.txt"));
        QTRY_VERIFY(!window->LV2->Loading() && window->LV2->IndexOf("b.txt") >= 0);
        QCOMPARE(window->LV2->IndexOf("c.log"), -1);
        // Showing the window does not take the focus away from LV1.
        QVERIFY(window->LV1View->hasFocus());
        QVERIFY(action("FocusLV2")->isEnabled());
    }

    // The sort commands sort the active list; their check marks follow the active list, and
    // with "SyncDisplay" the other list sorts alike.
    void sortCommands_data() {
        QTest::addColumn<bool>("sync");
        QTest::newRow("synchronised") << true;
        QTest::newRow("each its own") << false;
    }
    void sortCommands() {
        QFETCH(bool, sync);
        start();
        Options().SyncDisplay = sync;
        // The index into this array is the SortColumn value the lists report, so SortSize is
        // column 1 and SortDate is column 3.
        const char* const names[5] = {"SortName", "SortSize", "SortType", "SortDate", "SortAttr"};
        const QStringList captions{"&Name", "&Größe", "Datei&typ", "&Datum/Uhrzeit", "A&ttributen"};
        for (int column = 0; column < 5; ++column)
            QCOMPARE(action(names[column])->text(), captions.at(column));
        QCOMPARE(action("SortOrder")->text(), QStringLiteral("&Aufsteigend"));
        window->LV1View->setFocus();
        QTRY_COMPARE(window->ActiveList(), window->LV1);
        action("SortSize")->trigger();
        // SortOrder flips the active list from its ascending default to descending.
        action("SortOrder")->trigger();
        QCOMPARE(window->LV1->SortColumn(), 1);
        QVERIFY(!window->LV1->SortAscending());
        // Without sync, LV2 keeps its default sort: column 0, ascending.
        QCOMPARE(window->LV2->SortColumn(), sync ? 1 : 0);
        QCOMPARE(window->LV2->SortAscending(), !sync);
        QVERIFY(action("SortSize")->isChecked());
        QVERIFY(!action("SortName")->isChecked());
        QVERIFY(!action("SortOrder")->isChecked());
        window->LV2View->setFocus();
        QTRY_COMPARE(window->ActiveList(), window->LV2);
        // The check marks now reflect LV2, which matches LV1 only when sync is on.
        QCOMPARE(action("SortSize")->isChecked(), sync);
        QCOMPARE(action("SortName")->isChecked(), !sync);
        QCOMPARE(action("SortOrder")->isChecked(), !sync);
        action("SortDate")->trigger();
        // SortDate sorts the active LV2; LV1 follows it only with sync, and otherwise keeps its
        // size column.
        QCOMPARE(window->LV1->SortColumn(), sync ? 3 : 1);
        QVERIFY(action("SortDate")->isChecked());
    }

    // The title names the folder and, when the mask is not "*.*", the filter: a standard
    // filter by its name, any other by its mask.
    void captionCarriesTheFilter() {
        start();
        QCOMPARE(window->windowTitle(), QStringLiteral("Norvane Pro/LX - C:\\T\\DATA"));
        // A mask that is not "*.*" and matches no standard filter is shown literally, after two
        // blanks.
        window->LV1->SetMask(QStringLiteral("*.txt;a?b"));
        window->UpdateCaption();
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Norvane Pro/LX - C:\\T\\DATA  (*.txt;a?b)"));
        // A standard filter whose mask equals the current one puts its name into the title in
        // place of the mask.
        Options().StdFilters = {{QStringLiteral("Textdateien"), QStringLiteral("*.txt;a?b")}};
        window->UpdateCaption();
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Norvane Pro/LX - C:\\T\\DATA  (Textdateien)"));
        window->LV1->SetMask(QStringLiteral("*.*"));
        window->UpdateCaption();
        QCOMPARE(window->windowTitle(), QStringLiteral("Norvane Pro/LX - C:\\T\\DATA"));
    }

    // Panel 0 is its text and 15 pixels wide, at least a fifth of the bar; panel 1 half the
    // rest, also after the window was resized.
    void statusPanelWidths() {
        start();
        for (const int width : {900, 1400}) {
            // At 900 pixels, for example, the fifth is 180; if the text plus 15 is narrower, panel
            // 0 is 180 wide and panel 1 is (900 - 180) / 2 = 360.
            window->resize(width, 600);
            QTRY_COMPARE(window->statusBar()->width(), window->width());
            // The widths are checked after an explicit refresh, so both window sizes are measured
            // in the same state.
            window->RefreshStatusBar();
            auto* drive = window->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
            auto* contents = window->findChild<QLabel*>(QStringLiteral("StatusPanel1"));
            const int bar = window->statusBar()->width();
            const int first =
                qMax(drive->fontMetrics().horizontalAdvance(drive->text()) + 15, bar / 5);
            QCOMPARE(drive->width(), first);
            QCOMPARE(contents->width(), (bar - first) / 2);
        }
    }

    // While the active list loads, panel 1 counts its files in full hundreds.
    void loadingCountsTheFiles() {
        // 250 files plus the ".." entry give the 251 rows awaited below.
        for (int i = 0; i < 250; ++i)
            fx->makeFile(QStringLiteral("c/MANY/f%1.txt").arg(i));
        start();
        QStringList shown;
        // Records panel 1 each time the list appends a batch of items while loading.
        connect(window->LV1, &TDirView::ItemsAppended, this,
                [&] { shown << window->StatusText(1); });
        window->TreeView1->SetDirectory(QStringLiteral("C:\\MANY"));
        QTRY_VERIFY(!window->LV1->Loading() && window->LV1->Count() == 251);
        QVERIFY(!shown.isEmpty());
        QVERIFY2(shown.contains(QStringLiteral("200 Dateien")), qPrintable(shown.join(u'|')));
        for (const QString& text : std::as_const(shown))
            QVERIFY2(text == QStringLiteral("0 Dateien") || text == QStringLiteral("100 Dateien") ||
                         text == QStringLiteral("200 Dateien"),
                     qPrintable(text));
        window->RefreshStatusBar();
        // Once loading has finished, the refresh shows the exact count; the files are empty, hence
        // "0 Bytes", with a closing blank.
        QCOMPARE(window->StatusText(1), QStringLiteral("250 Dateien = 0 Bytes "));
    }

    // Every control a person or a screen reader meets has a German name: the tree, the
    // history boxes and buttons, the lists, the status panels, the splitters and their
    // handles.
    void everyControlHasAnAccessibleName() {
        start();
        int checked = 0;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // Item views are counted only when visible, and headers never; combo boxes, tool
            // buttons, splitters and handles, the status bar, its size grip and its labels are all
            // counted.
            const bool control = (qobject_cast<QAbstractItemView*>(w) &&
                                  !qobject_cast<QHeaderView*>(w) && w->isVisible()) ||
                                 qobject_cast<QComboBox*>(w) || qobject_cast<QToolButton*>(w) ||
                                 qobject_cast<QSplitter*>(w) || qobject_cast<QSplitterHandle*>(w) ||
                                 qobject_cast<QStatusBar*>(w) || qobject_cast<QSizeGrip*>(w) ||
                                 (qobject_cast<QLabel*>(w) && window->statusBar()->isAncestorOf(w));
            if (!control)
                continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            QVERIFY(a);
            QVERIFY2(!a->text(QAccessible::Name).isEmpty(),
                     qPrintable(w->objectName() + u' ' + w->metaObject()->className()));
            ++checked;
        }
        // At least 23 controls must be checked, so the loop cannot pass just by finding too few
        // widgets.
        QVERIFY(checked >= 2 * 6 + 3 + 2 * 2 + 4);
        QCOMPARE(box(1)->accessibleName(), QStringLiteral("Verzeichnisverlauf 1"));
        QCOMPARE(window->TreeView1->accessibleName(), QStringLiteral("Verzeichnisse"));
        QCOMPARE(window->findChild<QToolButton*>("btnGoLeft2")->accessibleName(),
                 QStringLiteral("Zurück"));
    }

    // The tree's width comes from "Splitter" and goes back there.
    void treeWidthIsKept() {
        fx->makeFile(QStringLiteral("program/NORVAXE.INI"), "[Window]\r\nSplitter=300\r\n");
        start();
        auto* splitter = window->findChild<QSplitter*>(QStringLiteral("MainSplitter"));
        // The stored value 300 is taken as the tree's width, the first entry of the main
        // splitter's sizes.
        QCOMPARE(splitter->sizes().value(0), 300);
        splitter->setSizes({260, splitter->width() - 260});
        // As with the right panel, setSizes does not emit the signal, so it is emitted by hand to
        // store the new width.
        emit splitter->splitterMoved(260, 1);
        QCOMPARE(Options().Splitter, 260);
        // The status bar's menu holds the abbreviated sizes.
        QVERIFY(window->statusBar()->actions().contains(action("SBAbbreviated")));
        // With ActionsContextMenu, a right-click on the status bar shows its actions as a menu.
        QCOMPARE(window->statusBar()->contextMenuPolicy(), Qt::ActionsContextMenu);
    }

    // A second window hidden at the start shows the first one's folder when it is shown.
    void showingASecondWindowHiddenAtStart() {
        fx->makeFile(QStringLiteral("program/NORVAXE.INI"), "[Window]\r\nSecondFileWin=0\r\n");
        start();
        QVERIFY(!window->findChild<QWidget*>("PanelRight2")->isVisible());
        // While hidden from the start, LV2 has no path and its focus command is disabled.
        QVERIFY(window->LV2->Path().isEmpty());
        QVERIFY(!action("FocusLV2")->isEnabled());
        action("SecondFileWin")->trigger();
        QVERIFY(window->findChild<QWidget*>("PanelRight2")->isVisible());
        // Without a folder of its own, the second window takes LV1's folder and enters it first in
        // its history.
        QCOMPARE(window->LV2->Path(), QStringLiteral("C:\\T\\DATA"));
        QTRY_VERIFY(!window->LV2->Loading() && window->LV2->IndexOf("a.txt") >= 0);
        QVERIFY(activateButton(2)->isVisible());
        QCOMPARE(bar(2)->History().Items().value(0), QStringLiteral("C:\\T\\DATA"));
        QTest::keyClick(window.get(), Qt::Key_2, Qt::AltModifier);
        QTRY_COMPARE(window->ActiveList(), window->LV2);
    }

    // "SBAbbreviated" switches the status bar between abbreviated sizes and full bytes.
    void abbreviatedSizesInTheStatusBar() {
        // Three files of 10,000 bytes each; 30,000 bytes divided by 1024 is 29.3, which the
        // abbreviated text shows as "29 KB".
        fx->makeFile(QStringLiteral("c/S/one.bin"), QByteArray(10000, 'x'));
        fx->makeFile(QStringLiteral("c/S/two.bin"), QByteArray(10000, 'x'));
        fx->makeFile(QStringLiteral("c/S/three.bin"), QByteArray(10000, 'x'));
        window = startMainWindow(*fx, {QStringLiteral("C:\\S")});
        // Four rows: the three files and the ".." entry.
        QTRY_VERIFY(!window->LV1->Loading() && window->LV1->Count() == 4);
        window->RefreshStatusBar();
        // Abbreviated sizes are on by default, so the first trigger switches them off.
        QVERIFY(Options().SBAbbreviated);
        QCOMPARE(window->StatusText(1), QStringLiteral("3 Dateien = 29 KB "));
        QAction* abbreviated = action("SBAbbreviated");
        window->UpdateActions();
        QVERIFY(abbreviated->isChecked());
        abbreviated->trigger();
        QVERIFY(!abbreviated->isChecked());
        const int index = window->LV1->IndexOf(QStringLiteral("two.bin"));
        // Selecting one file fills panel 2 with the selection's size.
        window->LV1->SetSelected(index, index, true);
        // In full, "Bytes" follows the text's closing blank.
        QTRY_COMPARE(window->StatusText(2), QStringLiteral("1 Datei ausgewählt = 10.000 Bytes"));
        // Full sizes use a dot as thousands separator and have no closing blank.
        QCOMPARE(window->StatusText(1), QStringLiteral("3 Dateien = 30.000 Bytes"));
    }
};

QTEST_MAIN(TestFileWindows)
#include "tst_filewindows.moc"
