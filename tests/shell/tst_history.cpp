#include "filelist/TDirView.h"
#include "filelist/ui/TOxListView.h"
#include "shell/TActionRegistry.h"
#include "shell/TDirHistory.h"
#include "shell/TFileWindowBar.h"
#include "shell/TNVWMain.h"
#include "shell/settings/TOptions.h"
#include "support/DriveFixture.h"
#include "support/MainWindowSession.h"
#include "tree/TDriveTreeModel.h"
#include "tree/ui/TDriveView.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

// The histories of the file windows in the running window: back and forward by command,
// key and button, their hints, the drop-downs, typed paths, and the stored histories.
class TestHistory : public QObject {
    Q_OBJECT

    std::unique_ptr<DriveFixture> fx;
    std::unique_ptr<TNVWMain> window;

    // Folder names a user may have: an ampersand (an accelerator in a menu), an emoji, a
    // byte-order mark, a line feed (shown as U+F000 + 10), a byte that is not UTF-8 (shown as
    // U+DC00 + byte).
    static QList<QPair<QByteArray, QString>> hostileDirs() {
        return {
            {"A&B", QStringLiteral("C:\\H\\A&B")},
            {"\xF0\x9F\x93\x81 Ordner", QString::fromUtf8("C:\\H\\\xF0\x9F\x93\x81 Ordner")},
            {"\xEF\xBB\xBF"
             "bom",
             QString::fromUtf8("C:\\H\\\xEF\xBB\xBF"
                               "bom")},
            {"line\nfeed", QStringLiteral("C:\\H\\line") + QChar(0xF00A) + QStringLiteral("feed")},
            {"bad\xFF", QStringLiteral("C:\\H\\bad") + QChar(0xDCFF)}};
    }

    QString dir(int i) const { return hostileDirs().at(i).second; }

    QAction* action(const char* name) const {
        return window->Actions()->Action(QString::fromLatin1(name));
    }
    TFileWindowBar* bar(int n) const { return window->BarOf(n == 1 ? window->LV1 : window->LV2); }
    QComboBox* box(int n) const {
        return window->findChild<QComboBox*>(QStringLiteral("DirHist%1").arg(n));
    }
    QToolButton* button(const QString& name) const { return window->findChild<QToolButton*>(name); }
    QString log() const { return automationLog(*fx); }

    // Goes to path through the tree, as a click on its node does.
    void visit(const QString& path) {
        QVERIFY(window->TreeView1->SetDirectory(path));
        QCOMPARE(window->ActiveList()->Path(), path);
    }

    void startAt(const QString& path) {
        window = startMainWindow(*fx, {path});
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void type(int n, const QString& text, Qt::Key key = Qt::Key_Return) {
        box(n)->setFocus();
        QTRY_VERIFY(box(n)->hasFocus());
        box(n)->lineEdit()->setText(text);
        QTest::keyClick(box(n), key);
    }

private slots:
    void init() {
        fx = std::make_unique<DriveFixture>("[C]\nPath=c\n[D]\nType=cdrom\n");
        fx->makeFile(QStringLiteral("c/T/x.txt"));
        QVERIFY(QDir().mkpath(fx->path(QStringLiteral("c/H"))));
        for (const auto& [host, windows] : hostileDirs())
            QCOMPARE(::mkdir(fx->hostPath(QStringLiteral("c/H/")) + host, 0755), 0);
        prepareSession(*fx);
        Options().SecondFileWin = true;
    }
    void cleanup() {
        window.reset();
        endSession();
        fx.reset();
    }

    // The commands carry the captions and keys the user knows them by.
    void commandsHaveTheirCaptionsAndKeys() {
        startAt(QStringLiteral("C:\\T"));
        QCOMPARE(action("GoPrev")->text(), QStringLiteral("Rückwärts"));
        QCOMPARE(action("GoPrev")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Left));
        QCOMPARE(action("GoNext")->text(), QStringLiteral("Nächstes  Verzeichnis (Alt-Rechts)"));
        QCOMPARE(action("GoNext")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Right));
    }

    // Walking back and forward moves through the visited folders without reordering them;
    // the hints name the targets as plain text, and the ends beep.
    void backAndForwardWalkTheHistory() {
        startAt(QStringLiteral("C:\\T"));
        for (int i = 0; i < 5; ++i)
            visit(dir(i));
        const TDirHistory& h = bar(1)->History();
        QCOMPARE(h.Items().mid(0, 6),
                 (QStringList{dir(4), dir(3), dir(2), dir(1), dir(0), QStringLiteral("C:\\T")}));
        QToolButton* back = button(QStringLiteral("btnGoLeft1"));
        QToolButton* forward = button(QStringLiteral("btnGoRight1"));
        QCOMPARE(TFileWindowBar::HintOf(back),
                 QStringLiteral("Zurück zu \"") + dir(3) + QStringLiteral("\" (Alt+Links)"));
        QCOMPARE(TFileWindowBar::HintOf(forward),
                 QStringLiteral("Weiter zum nächsten Verzeichnis (Alt+Rechts)"));
        // The tool tip is markup that shows the hint's text, whatever the path holds.
        QVERIFY(back->toolTip().contains(dir(3).toHtmlEscaped().section(u'\n', 0, 0)));

        window->LV1View->setFocus();
        QTest::keyClick(window->LV1View, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(window->LV1->Path(), dir(3));
        action("GoPrev")->trigger();
        QCOMPARE(window->LV1->Path(), dir(2));
        QCOMPARE(window->TreeView1->Directory(), dir(2));
        QCOMPARE(TFileWindowBar::HintOf(forward),
                 QStringLiteral("Weiter zu \"") + dir(3) + QStringLiteral("\" (Alt+Rechts)"));
        QCOMPARE(box(1)->currentText(), dir(2));
        QTest::keyClick(window->LV1View, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(window->LV1->Path(), dir(3));
        QCOMPARE(h.Index(), 1);
        QCOMPARE(h.Items().first(), dir(4));
        action("GoNext")->trigger();
        action("GoNext")->trigger();
        QCOMPARE(window->LV1->Path(), dir(4));
        QVERIFY(log().contains(QStringLiteral("BEEP\t")));
    }

    // A, B, C, back twice, then D from the tree: D, C, B, A.
    void openingAfterGoingBack() {
        startAt(dir(0));
        visit(dir(1));
        visit(dir(2));
        action("GoPrev")->trigger();
        action("GoPrev")->trigger();
        QCOMPARE(window->LV1->Path(), dir(0));
        visit(dir(3));
        const TDirHistory& h = bar(1)->History();
        QCOMPARE(h.Items().mid(0, 4), (QStringList{dir(3), dir(2), dir(1), dir(0)}));
        QCOMPARE(h.Index(), 0);
        QCOMPARE(box(1)->currentIndex(), 0);
    }

    // An entry opened from the history stands at least 30 pixels inside the tree's edges.
    void theOpenedNodeStandsInsideTheTree() {
        for (int i = 0; i < 80; ++i)
            QVERIFY(QDir().mkpath(fx->path(QStringLiteral("c/M/d%1").arg(i, 2, 10, QChar(u'0')))));
        startAt(QStringLiteral("C:\\M\\d79"));
        visit(QStringLiteral("C:\\M\\d00"));
        TDriveView* tree = window->TreeView1;
        tree->scrollToTop();
        action("GoPrev")->trigger();
        QCOMPARE(window->LV1->Path(), QStringLiteral("C:\\M\\d79"));
        const QModelIndex index = tree->currentIndex();
        QCOMPARE(index.data(TDriveTreeModel::PathRole).toString(), QStringLiteral("C:\\M\\d79"));
        const QRect rect = tree->visualRect(index);
        QVERIFY2(rect.top() >= 30, qPrintable(QString::number(rect.top())));
        QVERIFY2(
            rect.bottom() <= tree->viewport()->height() - 30,
            qPrintable(
                QStringLiteral("%1 of %2").arg(rect.bottom()).arg(tree->viewport()->height())));
        // Back near the top: the parent stands as high as the margin lets it.
        action("GoNext")->trigger();
        QCOMPARE(window->LV1->Path(), QStringLiteral("C:\\M\\d00"));
        const QRect near = tree->visualRect(tree->currentIndex());
        QVERIFY2(near.top() >= 30 && near.top() < 30 + 2 * near.height(),
                 qPrintable(QString::number(near.top())));
        QVERIFY(tree->visualRect(tree->currentIndex().parent()).top() >= 0);
    }

    // A folder deleted since it was visited is dropped, and the next older one opens.
    void aDeletedEntryIsDropped() {
        startAt(dir(0));
        visit(dir(1));
        visit(dir(2));
        QCOMPARE(::rmdir(fx->hostPath(QStringLiteral("c/H/")) + hostileDirs().at(1).first), 0);
        action("GoPrev")->trigger();
        QCOMPARE(window->LV1->Path(), dir(0));
        QCOMPARE(bar(1)->History().Items().mid(0, 2), (QStringList{dir(2), dir(0)}));
        QCOMPARE(box(1)->count(), bar(1)->History().Count());
    }

    // The back button's drop-down lists the older entries; choosing one goes there.
    void dropDownChoosesAnEntry() {
        startAt(dir(0));
        for (int i = 1; i < 5; ++i)
            visit(dir(i));
        QMenu* menu = button(QStringLiteral("btnGoLeft1"))->menu();
        emit menu->aboutToShow();
        const QList<QAction*> entries = menu->actions();
        QCOMPARE(entries.size(), 4);
        // An ampersand is shown, not taken as an accelerator.
        QCOMPARE(entries.last()->text(), QStringLiteral("C:\\H\\A&&B"));
        entries.at(2)->trigger();
        QCOMPARE(window->LV1->Path(), dir(1));
        QMenu* forwardMenu = button(QStringLiteral("btnGoRight1"))->menu();
        emit forwardMenu->aboutToShow();
        QCOMPARE(forwardMenu->actions().size(), 3);
        forwardMenu->actions().first()->trigger();
        QCOMPARE(window->LV1->Path(), dir(4));
    }

    // A typed path and Enter go there (any letter case, with or without the closing
    // backslash) and are recorded; a short text is ignored; a missing path is reported.
    void typedPaths() {
        startAt(QStringLiteral("C:\\T"));
        type(1, QStringLiteral("c:\\h\\a&b\\"));
        QCOMPARE(window->LV1->Path(), dir(0));
        QCOMPARE(bar(1)->History().Items().first(), dir(0));
        QCOMPARE(box(1)->currentText(), dir(0));
        type(1, QStringLiteral("C:"));
        QCOMPARE(window->LV1->Path(), dir(0));
        QVERIFY(log().isEmpty());
        type(1, dir(4));
        QCOMPARE(window->LV1->Path(), dir(4));
        // Enter on an empty box takes the current folder.
        type(1, QString());
        QCOMPARE(window->LV1->Path(), dir(4));
        QVERIFY(log().isEmpty());
        const QString cwd = QDir::currentPath();
        type(1, QStringLiteral("C:\\gibt es nicht"));
        QCOMPARE(window->LV1->Path(), dir(4));
        QCOMPARE(log(), QStringLiteral("MSG\tError\tOK,Help\t150\tAusgewählter Pfad nicht "
                                       "vorhanden:\\nC:\\gibt es nicht\n"));
        QCOMPARE(QDir::currentPath(), cwd);
    }

    // Escape gives the box the current folder back; leaving the box with a changed text
    // applies it.
    void escapeAndLeavingTheBox() {
        startAt(QStringLiteral("C:\\T"));
        type(1, QStringLiteral("C:\\H"), Qt::Key_Escape);
        QCOMPARE(box(1)->currentText(), QStringLiteral("C:\\T"));
        QCOMPARE(window->LV1->Path(), QStringLiteral("C:\\T"));
        QLineEdit* edit = box(1)->lineEdit();
        edit->setText(QStringLiteral("C:\\H"));
        window->LV1View->setFocus();
        QTRY_COMPARE(window->LV1->Path(), QStringLiteral("C:\\H"));
    }

    // A button of the second window makes that window active first, then acts on its own
    // history; entering a history box makes its window active.
    void buttonsActOnTheirOwnWindow() {
        startAt(QStringLiteral("C:\\T"));
        QTRY_VERIFY(!window->LV2->Path().isEmpty());
        window->LV2View->setFocus();
        QTRY_COMPARE(window->ActiveList(), window->LV2);
        visit(dir(0));
        visit(dir(1));
        QCOMPARE(window->LV2->Path(), dir(1));
        window->LV1View->setFocus();
        QTRY_COMPARE(window->ActiveList(), window->LV1);
        const QString lv1 = window->LV1->Path();
        QTest::mouseClick(button(QStringLiteral("btnGoLeft2")), Qt::LeftButton, {}, QPoint(4, 4));
        QCOMPARE(window->ActiveList(), window->LV2);
        QCOMPARE(window->LV2->Path(), dir(0));
        QCOMPARE(window->LV1->Path(), lv1);
        box(1)->setFocus();
        QTRY_COMPARE(window->ActiveList(), window->LV1);
    }

    // A folder reached in another letter case is recorded as the file system stores it,
    // unless names are shown as stored.
    void recordedInTheStoredCase_data() {
        QTest::addColumn<int>("display");
        QTest::addColumn<QString>("recorded");
        QTest::newRow("nice") << 3 << "C:\\H\\A&B";
        QTest::newRow("as stored") << 0 << "C:\\h\\a&b";
    }
    void recordedInTheStoredCase() {
        QFETCH(int, display);
        QFETCH(QString, recorded);
        fx->makeFile(QStringLiteral("program/NORVAXE.INI"),
                     QStringLiteral("[Window]\r\nFileNameDisplay=%1\r\n").arg(display).toUtf8());
        startAt(QStringLiteral("C:\\T"));
        QCOMPARE(Options().FileNameDisplay, display);
        QTRY_VERIFY(!window->LV2->Path().isEmpty() && !window->LV2->Loading());
        window->LV2->SetPath(QStringLiteral("C:\\h\\a&b"));
        QTRY_COMPARE(bar(2)->History().Items().value(0), recorded);
    }

    // Swapping the windows records each list's new folder in its own history.
    void swappingRecordsBothFolders() {
        startAt(dir(0));
        QTRY_VERIFY(window->LV2->Path() == dir(0) && !window->LV2->Loading());
        window->LV2->SetPath(dir(1));
        QTRY_VERIFY(!window->LV2->Loading() && !window->LV1->Loading());
        action("SwapWindows")->trigger();
        QCOMPARE(window->LV1->Path(), dir(1));
        QTRY_COMPARE(bar(1)->History().Items().value(0), dir(1));
        QTRY_COMPARE(bar(2)->History().Items().value(0), dir(0));
        QCOMPARE(box(1)->currentText(), dir(1));
        QCOMPARE(box(2)->currentText(), dir(0));
        QCOMPARE(window->windowTitle(), QStringLiteral("Norvane Pro/LX - ") + dir(1));
    }

    // The histories are stored with the settings and come back at the next start.
    void historiesAreStoredAndRestored() {
        startAt(QStringLiteral("C:\\T"));
        for (int i = 0; i < 5; ++i)
            visit(dir(i));
        const QStringList before = bar(1)->History().Stored();
        window->close();
        window.reset();
        Options() = TOptions();
        startAt(dir(4));
        QCOMPARE(bar(1)->History().Items().mid(0, before.size()), before);
        QCOMPARE(box(1)->count(), bar(1)->History().Count());
        action("GoPrev")->trigger();
        QCOMPARE(window->LV1->Path(), dir(3));
    }
};

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
