/*
 * Tests the main window's folder chooser through its TCommandContext interface, by driving the
 * real modal dialog. Each test calls choose, which queues a zero-delay timer. The timer finds the
 * active TSelDirDialog, hands it to a checking callback and then clicks a named button to close
 * it. init builds a fresh two-drive fixture with a few folders and starts the window in C:\T\old
 * at a fixed size and place. cleanup tears these down in reverse order.
 */
#include "shell/TCommandContext.h"
#include "shell/TFolderChooser.h"
#include "shell/TNVWMain.h"
#include "shell/settings/TOptions.h"
#include "support/DriveFixture.h"
#include "support/MainWindowSession.h"
#include "support/TestEnvironment.h"
#include "tree/TDriveTreeModel.h"
#include "tree/TTreeWatcher.h"
#include "tree/ui/TDriveView.h"
#include "tree/ui/TSelDirDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// The main window's folder chooser: the dialog prepared from the main tree, centred over the
// window, started where asked, and its size kept from one use to the next and across starts.
class TestFolderChooser : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<DriveFixture> fx;
    std::unique_ptr<TNVWMain> window;

    // Runs the chooser; while its dialog is open, look sees it, and then the button named
    // press closes it.
    std::optional<QString> choose(const QString& caption, const QString& start,
                                  const std::function<void(TSelDirDialog&)>& look,
                                  const QString& press,
                                  const std::function<void(TSelDirDialog&)>& adjust = {}) {
        // Set only when the timer found a modal TSelDirDialog and ran look, so the check after
        // ChooseFolder fails the test if the dialog never appeared.
        bool looked = false;
        // A zero-delay single shot runs only once an event loop processes events, so it fires
        // inside the dialog's modal loop started by ChooseFolder below. Capturing locals by
        // reference holds because choose does not return before ChooseFolder does.
        QTimer::singleShot(0, window.get(), [&] {
            auto* dialog = qobject_cast<TSelDirDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            look(*dialog);
            looked = true;
            dialog->findChild<QPushButton*>(press)->click();
        });
        TCommandContext& context = *window;
        // 350 is the help context the first test expects to read back from the dialog; adjust is
        // passed on so a test can change the dialog before it shows.
        auto result = context.ChooseFolder(caption, start, 350, adjust);
        // QVERIFY expands to a bare return on failure, which cannot compile in a function
        // returning optional, so it runs inside an immediately called lambda.
        [&] { QVERIFY(looked); }();
        return result;
    }

private slots:
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }
    void init() {
        // Two fixed drives, C and D, mapped onto the fixture folders c and cd.
        fx = std::make_unique<DriveFixture>("[C]\nPath=c\nType=fixed\n[D]\nPath=cd\nType=fixed\n");
        for (const char* dir : {"c/T/old/deep", "c/U", "c/.versteckt"})
            QVERIFY(QDir().mkpath(fx->path(QString::fromLatin1(dir))));
        prepareSession(*fx);
        // The main tree's folder C:\T\old is what the dialog shows when no start folder is given.
        window = startMainWindow(*fx, {QStringLiteral("C:\\T\\old")});
        // A known size and position give a predictable frame centre for the centring test.
        window->resize(900, 600);
        window->move(50, 40);
    }
    void cleanup() {
        window.reset();
        endSession();
        fx.reset();
    }

    // Columns are the start folder, the button pressed, the folder the dialog shows, and the
    // returned path, where an empty result stands for no value.
    void startsWhereAskedAndReturnsTheChoice_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("result");
        QTest::newRow("OK") << "C:\\U"
                            << "btnOK"
                            << "C:\\U"
                            << "C:\\U";
        // Cancelling returns no value even though the dialog showed C:\U.
        QTest::newRow("cancelled") << "C:\\U"
                                   << "btnCancel"
                                   << "C:\\U"
                                   << "";
        // C:\T\weg\x does not exist, so the dialog is expected to show, and return, the nearest
        // existing ancestor C:\T.
        QTest::newRow("missing start") << "C:\\T\\weg\\x"
                                       << "btnOK"
                                       << "C:\\T"
                                       << "C:\\T";
        QTest::newRow("no start: the main tree's folder") << ""
                                                          << "btnOK"
                                                          << "C:\\T\\old"
                                                          << "C:\\T\\old";
    }
    void startsWhereAskedAndReturnsTheChoice() {
        QFETCH(QString, start);
        QFETCH(QString, press);
        QFETCH(QString, shown);
        QFETCH(QString, result);
        // The caption holds quotes and a question mark to check that it becomes the title
        // unchanged.
        const auto chosen = choose(
            "Ziel \"a?b\" kopieren nach", start,
            [&](TSelDirDialog& dialog) {
                QCOMPARE(dialog.windowTitle(), QStringLiteral("Ziel \"a?b\" kopieren nach"));
                QCOMPARE(dialog.HelpContext(), 350);
                QCOMPARE(dialog.Directory(), shown);
                QVERIFY(dialog.isModal());
            },
            press);
        // value_or turns an empty optional into an empty string, and the next check tells a
        // returned empty path apart from no value.
        QCOMPARE(chosen.value_or(QString()), result);
        QCOMPARE(chosen.has_value(), !result.isEmpty());
    }

    void takesTheMainTreeWithoutItsMonitors() {
        Options().HiddenGrey = true;
        Options().LongVolNames = true;
        // The second entry has an empty path and the text "-"; the bookmark menu still counts two
        // actions, the first numbered "&1  Unten".
        Options().StdDirs = {{"C:\\U", "Unten"}, {"", "-"}};
        window->ApplyOptions();
        TDriveView* main = window->TreeView1;
        // Precondition: the main tree watches drive C, so the later check shows that opening the
        // dialog did not stop it.
        QVERIFY(main->Watcher()->WatchThreadActive(u'C'));
        choose(
            {}, {},
            [&](TSelDirDialog& dialog) {
                TDriveTreeModel* model = dialog.DriveView()->Model();
                QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Verzeichnis auswählen"));
                QVERIFY(model->DimmHiddenDirs());
                QCOMPARE(model->VolDisplayStyle(), doLongPrettyName);
                // The main tree's nodes, read there, are the dialog's own copies.
                TTreeNode* deep = model->FindLoadedNode("C:\\T\\old\\deep");
                QVERIFY(deep);
                // Different node pointers for the same path show that the dialog copies the nodes
                // rather than sharing them.
                QVERIFY(deep != main->Model()->FindLoadedNode("C:\\T\\old\\deep"));
                QVERIFY(!dialog.DriveView()->Watcher()->WatchDirectory());
                QVERIFY(!dialog.DriveView()->Watcher()->WatchThreadActive(u'C'));
                QVERIFY(main->Watcher()->WatchThreadActive(u'C'));
                const QList<QAction*> bookmarks =
                    dialog.findChild<QMenu*>("MnBookmarks")->actions();
                QCOMPARE(bookmarks.size(), 2);
                QCOMPARE(bookmarks.first()->text(), QStringLiteral("&1  Unten"));
            },
            "btnCancel");
        // Choosing in the dialog leaves the main tree where it was.
        QCOMPARE(main->Directory(), QStringLiteral("C:\\T\\old"));
    }

    void centredOverTheWindowAndAdjustedBeforeShowing() {
        const QPoint centre = window->frameGeometry().center();
        choose(
            "Extrahieren", "C:\\U",
            [&](TSelDirDialog& dialog) {
                QVERIFY(dialog.ChkCustom1()->isVisible());
                QCOMPARE(dialog.ChkCustom1()->text(), QStringLiteral("mit &Verzeichnisstruktur"));
                const QPoint shown = dialog.geometry().center();
                // geometry excludes the window frame while frameGeometry includes it, so the two
                // centres are compared within a small tolerance.
                QVERIFY2((shown - centre).manhattanLength() < 40,
                         qPrintable(QStringLiteral("%1,%2 / %3,%4")
                                        .arg(shown.x())
                                        .arg(shown.y())
                                        .arg(centre.x())
                                        .arg(centre.y())));
            },
            "btnOK",
            [](TSelDirDialog& dialog) {
                dialog.ChkCustom1()->setText("mit &Verzeichnisstruktur");
                dialog.ChkCustom1()->show();
            });
    }

    void sizeIsKeptAndComesBackAtTheNextStart() {
        choose(
            {}, "C:\\U",
            [](TSelDirDialog& dialog) {
                // 420 by 460 is the size on first use; the resize made here is stored in the
                // options even though the dialog is cancelled.
                QCOMPARE(dialog.size(), QSize(420, 460));
                dialog.resize(530, 440);
            },
            "btnCancel");
        QCOMPARE(Options().SelDirSize, QSize(530, 440));
        choose(
            {}, "C:\\U", [](TSelDirDialog& dialog) { QCOMPARE(dialog.size(), QSize(530, 440)); },
            "btnOK");

        // Stored at exit, read at the next start.
        window->close();
        window.reset();
        // Options are reset to defaults before the restart, so the size seen afterwards must come
        // from what was stored when the window closed.
        Options() = TOptions();
        window = startMainWindow(*fx, {});
        QCOMPARE(Options().SelDirSize, QSize(530, 440));
        choose(
            {}, "C:\\U", [](TSelDirDialog& dialog) { QCOMPARE(dialog.size(), QSize(530, 440)); },
            "btnCancel");
    }
};

QTEST_MAIN(TestFolderChooser)
#include "tst_folderchooser.moc"
