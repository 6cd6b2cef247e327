/*
 * Drives the clipboard text-copy commands as triggered actions of the main window and checks what
 * lands on the clipboard and in the automation log. init gives each test a fresh DriveFixture with
 * four files in C:\Program Files and a prepared session. start opens the window on a folder, and
 * focus sets selection and focus before the actions are updated. cleanup tears everything down:
 * window first, then the session environment, then the fixture.
 */
#include "filelist/TDirView.h"
#include "filelist/ui/TOxListView.h"
#include "shell/TActionRegistry.h"
#include "shell/TNVWMain.h"
#include "shell/TTextCopyCommands.h"
#include "support/DriveFixture.h"
#include "support/MainWindowSession.h"
#include "tree/ui/TDriveView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>

// The commands that put the focused item's name or path, or the tree's directory, on the
// clipboard as text, long or short, as the user starts them on a drive map of temporary
// folders; the automation log shows the beeps and the report.
class TestTextCopy : public QObject {
    Q_OBJECT

    std::unique_ptr<DriveFixture> fx;
    std::unique_ptr<TNVWMain> window;

    QAction* action(const QString& name) const { return window->Actions()->Action(name); }
    QString log() const { return automationLog(*fx); }
    void start(const QString& folder) {
        window = startMainWindow(*fx, {folder});
        // The commands act on the list's contents, so each test waits until LV1 has finished
        // loading.
        QTRY_VERIFY(!window->LV1->Loading());
    }
    // Selects the item called selected and puts the focus on the item called focused.
    void focus(const QString& selected, const QString& focused) {
        TOxListView* view = window->LV1View;
        const int row = window->LV1->IndexOf(selected);
        QVERIFY2(row >= 0, qPrintable(selected));
        // ClearAndSelect with Rows leaves just this row selected. The current index is then set
        // with NoUpdate, so moving the focus does not change that selection.
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect |
                                           QItemSelectionModel::Rows);
        view->selectionModel()->setCurrentIndex(
            view->model()->index(window->LV1->IndexOf(focused), 0), QItemSelectionModel::NoUpdate);
        // Called so that the enabled states the tests check follow the new selection.
        window->UpdateActions();
    }

private slots:
    void init() {
        fx = std::make_unique<DriveFixture>();
        fx->makeFile(QStringLiteral("c/Program Files/README.TXT"));
        fx->makeFile(QStringLiteral("c/Program Files/Long Document.txt"));
        // The %1 name checks that the report's own %1 formatting leaves such a path alone. The
        // next name checks that a character outside the BMP and a U+FEFF inside a name survive.
        fx->makeFile(QStringLiteral("c/Program Files/a%1b.txt"));
        fx->makeFile(QStringLiteral("c/Program Files/\U0001F600 \uFEFFLachen.txt"));
        prepareSession(*fx);
        // A known clipboard text, so noSource can show that the clipboard was left alone.
        QApplication::clipboard()->setText(QStringLiteral("vorher"));
    }
    void cleanup() {
        // The window goes first, while the session and the fixture it uses still exist. endSession
        // then restores the variables before the fixture's folder is removed.
        window.reset();
        endSession();
        fx.reset();
    }

    void captionsAndMenuOrder() {
        start(QStringLiteral("C:\\Program Files"));
        auto* commands = window->findChild<TTextCopyCommands*>();
        QVERIFY(commands);
        QMenu menu;
        // Fills an empty menu; separators are recorded as "-", and the & in each caption marks its
        // shortcut letter.
        commands->FillMenu(&menu);
        QStringList texts;
        for (QAction* item : menu.actions())
            texts << (item->isSeparator() ? QStringLiteral("-") : item->text());
        QCOMPARE(texts, (QStringList{"&Dateiname", "Datei&pfad", "&Verzeichnispfad", "-",
                                     "DOS D&ateiname", "DOS Da&teipfad", "DOS Ver&zeichnispfad"}));
    }

    // Each command's text, its beep and the report naming what the clipboard holds.
    void copiesText_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("beeps");
        QTest::newRow("name") << "ClipBoard_asTextFileName"
                              << "Long Document.txt"
                              << "Long Document.txt" << true;
        QTest::newRow("name of the parent entry") << "ClipBoard_asTextFileName"
                                                  << ".."
                                                  << ".." << true;
        QTest::newRow("path") << "ClipBoard_asTextFilePath"
                              << "Long Document.txt"
                              << "C:\\Program Files\\Long Document.txt" << true;
        QTest::newRow("path with a percent sign") << "ClipBoard_asTextFilePath"
                                                  << "a%1b.txt"
                                                  << "C:\\Program Files\\a%1b.txt" << true;
        QTest::newRow("emoji and BOM") << "ClipBoard_asTextFilePath"
                                       << "\U0001F600 \uFEFFLachen.txt"
                                       << "C:\\Program Files\\\U0001F600 \uFEFFLachen.txt" << true;
        // Directory rows leave focused empty; copiesText then focuses README.TXT, and the text
        // comes from the tree's directory.
        QTest::newRow("directory")
            << "Clipboard_asTextDirPath" << QString() << "C:\\Program Files" << true;
        // The DOS file-name command yields the whole short path, not only LONGDO~1.TXT.
        QTest::newRow("short name is the short path") << "ClipBoard_asTextFileNameDOS"
                                                      << "Long Document.txt"
                                                      << "C:\\PROGRA~1\\LONGDO~1.TXT" << true;
        QTest::newRow("short path, no beep") << "ClipBoard_asTextFilePathDOS"
                                             << "README.TXT"
                                             << "C:\\PROGRA~1\\README.TXT" << false;
        QTest::newRow("short directory")
            << "Clipboard_asTextDirPathDOS" << QString() << "C:\\PROGRA~1" << true;
    }
    void copiesText() {
        QFETCH(QString, command);
        QFETCH(QString, focused);
        QFETCH(QString, text);
        QFETCH(bool, beeps);
        start(QStringLiteral("C:\\Program Files"));
        focus(QStringLiteral("README.TXT"),
              focused.isEmpty() ? QStringLiteral("README.TXT") : focused);
        QVERIFY(action(command)->isEnabled());
        action(command)->trigger();
        QCOMPARE(QApplication::clipboard()->text(), text);
        // The expected log is an optional Default beep, then one information box quoting the
        // clipboard text. arg inserts the text once, so a %1 inside the path stays as it is.
        QCOMPARE(log(), QString((beeps ? "BEEP\tDefault\n" : "") +
                                QStringLiteral("MSG\tInformation\tOK\t0\t\"%1\" wurde als Text in "
                                               "die Zwischenablage gestellt\n")
                                    .arg(text)));
    }

    void driveRootKeepsItsBackslash() {
        start(QStringLiteral("C:\\"));
        action(QStringLiteral("Clipboard_asTextDirPath"))->trigger();
        // The root keeps its backslash, for both the long and the short directory path.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("C:\\"));
        action(QStringLiteral("Clipboard_asTextDirPathDOS"))->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("C:\\"));
    }

    // A file gone underneath has no short form: the empty text is placed and reported.
    void vanishedFileGivesEmptyShortText() {
        start(QStringLiteral("C:\\Program Files"));
        focus(QStringLiteral("Long Document.txt"), QStringLiteral("Long Document.txt"));
        // The file is removed after the list loaded it, so the item is still listed but has no
        // short form.
        QVERIFY(QFile::remove(fx->path(QStringLiteral("c/Program Files/Long Document.txt"))));
        action(QStringLiteral("ClipBoard_asTextFilePathDOS"))->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString());
        QCOMPARE(log(), QStringLiteral("MSG\tInformation\tOK\t0\t\"\" wurde als Text in die "
                                       "Zwischenablage gestellt\n"));
    }

    // Without a focused item the file commands beep and leave the clipboard alone; without a
    // selection they are disabled.
    void noSource() {
        start(QStringLiteral("C:\\Program Files"));
        focus(QStringLiteral("README.TXT"), QStringLiteral("README.TXT"));
        // Both the view's current index and the list's own focused index are cleared. README.TXT
        // stays selected, so the commands are enabled and trigger, which the beeps show.
        window->LV1View->selectionModel()->setCurrentIndex(QModelIndex(),
                                                           QItemSelectionModel::NoUpdate);
        window->LV1->SetFocusedIndex(-1);
        for (const char* name : {"ClipBoard_asTextFileName", "ClipBoard_asTextFilePath",
                                 "ClipBoard_asTextFileNameDOS", "ClipBoard_asTextFilePathDOS"})
            action(QString::fromLatin1(name))->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("vorher"));
        QCOMPARE(log(), QStringLiteral("BEEP\tError\n").repeated(4));

        window->LV1View->selectionModel()->clearSelection();
        window->UpdateActions();
        QVERIFY(!action(QStringLiteral("ClipBoard_asTextFileName"))->isEnabled());
        QVERIFY(!action(QStringLiteral("ClipBoard_asTextFilePathDOS"))->isEnabled());
        // The directory command works from the tree, so a missing selection leaves it enabled.
        QVERIFY(action(QStringLiteral("Clipboard_asTextDirPath"))->isEnabled());
    }
};

QTEST_MAIN(TestTextCopy)
#include "tst_textcopy.moc"
