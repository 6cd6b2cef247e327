/*
 * Drives clipboard and copy or move commands through the real main window, triggering its
 * registered actions by name as a user would. DriveFixture maps drive C to a temporary folder c
 * holding T with a.txt, b.txt, Sub and Target. The helpers start the window with command-line
 * arguments and wait until a file list has finished loading. They also select a single row and
 * translate drive paths to host paths. init builds a fresh fixture and session and empties the
 * clipboard. cleanup tears them down in reverse order, so each test runs on untouched folders.
 */
#include "filelist/TDirView.h"
#include "filelist/ui/TOxItemDelegate.h"
#include "filelist/ui/TOxListView.h"
#include "fileops/FileMimeData.h"
#include "fileops/TCutMarks.h"
#include "shell/TActionRegistry.h"
#include "shell/TNVWMain.h"
#include "shell/settings/TOptions.h"
#include "support/DriveFixture.h"
#include "support/MainWindowSession.h"
#include "tree/ui/TDriveView.h"
#include "tree/ui/TSelDirDialog.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

// Files through the clipboard and to other folders, as the user starts it (the window's
// actions by name) on a drive map of temporary folders.
class TestClipboardCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<DriveFixture> fx;
    // Created by start, so each test picks its command-line arguments. cleanup destroys it before
    // the session and the fixture it uses.
    std::unique_ptr<TNVWMain> window;

    // Waits for the window to become active and for the first list to finish loading before any
    // command is sent to it.
    void start(const QStringList& args) {
        window = startMainWindow(*fx, args);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        waitListed(window->LV1);
    }
    // QTRY_VERIFY keeps the event loop running until loading, a pending update and an update in
    // progress have all ended.
    static void waitListed(TDirView* list) {
        QTRY_VERIFY(!list->Loading() && !list->UpdatePending() && !list->Updating());
    }
    // Fails with the action's name if it is not registered. UpdateActions runs before trigger, so
    // the action's state is computed for the current selection and focus.
    void run(const char* name) {
        QAction* action = window->Actions()->Action(QString::fromLatin1(name));
        QVERIFY2(action, name);
        window->UpdateActions();
        action->trigger();
    }
    // ClearAndSelect with Rows drops any earlier selection and makes this row current. The
    // SelCount check confirms the list sees exactly one item.
    void selectOnly(TDirView* list, const QString& name) {
        TOxListView* view = window->ViewOf(list);
        const int row = list->IndexOf(name);
        QVERIFY2(row >= 0, qPrintable(name));
        view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
        QCOMPARE(list->SelCount(), 1);
    }
    // Host path of a file on drive C, which the fixture maps to its folder "c".
    QString host(const QString& relative) const {
        return fx->path(QStringLiteral("c/") + relative);
    }
    QString log() const { return automationLog(*fx); }

private slots:
    void init() {
        fx = std::make_unique<DriveFixture>("[C]\nPath=c\nType=fixed\n");
        fx->makeFile(QStringLiteral("c/T/a.txt"), "alpha");
        fx->makeFile(QStringLiteral("c/T/b.txt"), "beta");
        QDir().mkpath(host(QStringLiteral("T/Sub")));
        QDir().mkpath(host(QStringLiteral("T/Target")));
        prepareSession(*fx);
        // Emptied so data left by an earlier test is never pasted here.
        QApplication::clipboard()->clear();
    }
    void cleanup() {
        window.reset();
        endSession();
        fx.reset();
    }

    // Copied files stay, cut files move and leave the clipboard; the clipboard carries the
    // desktops' markers either way.
    void copyAndCutThroughTheClipboard_data() {
        QTest::addColumn<bool>("cut");
        QTest::newRow("copy") << false;
        QTest::newRow("cut") << true;
    }
    void copyAndCutThroughTheClipboard() {
        QFETCH(bool, cut);
        start({QStringLiteral("C:\\T")});
        window->LV1View->setFocus();
        selectOnly(window->LV1, QStringLiteral("a.txt"));
        run(cut ? "ClipBoardCut" : "ClipBoardCopy");
        const QMimeData* data = QApplication::clipboard()->mimeData();
        // The clipboard holds exactly the host path of a.txt.
        QCOMPARE(DroppedHostPaths(data),
                 QList<QByteArray>{QFile::encodeName(host(QStringLiteral("T/a.txt")))});
        QCOMPARE(IsCutData(data), cut);
        // The GNOME marker starts with "cut" or "copy" on its own line, followed by the file URI.
        QVERIFY(data->data(QStringLiteral("x-special/gnome-copied-files"))
                    .startsWith(cut ? "cut\nfile://" : "copy\nfile://"));
        // Cut items show ghosted in the list, copied ones do not.
        const QModelIndex a =
            window->LV1View->model()->index(window->LV1->IndexOf(QStringLiteral("a.txt")), 0);
        const QModelIndex b =
            window->LV1View->model()->index(window->LV1->IndexOf(QStringLiteral("b.txt")), 0);
        QCOMPARE(TOxItemDelegate::IsCut(a), cut);
        QVERIFY(!TOxItemDelegate::IsCut(b));
        // The cut mark is looked up by drive path, here spelled in a different case than the
        // listing.
        QCOMPARE(TCutMarks::Instance().Contains(QStringLiteral("c:\\t\\A.TXT")), cut);

        // Moves list 1 into Sub through the tree, then waits for the new listing before pasting.
        window->TreeView1->SetDirectory(QStringLiteral("C:\\T\\Sub"));
        QTRY_COMPARE(window->LV1->Path(), QStringLiteral("C:\\T\\Sub"));
        waitListed(window->LV1);
        window->LV1View->setFocus();
        run("ClipBoardPaste");
        QFile pasted(host(QStringLiteral("T/Sub/a.txt")));
        QVERIFY(pasted.open(QIODevice::ReadOnly));
        QCOMPARE(pasted.readAll(), QByteArray("alpha"));
        // After a copy the source stays; after a cut it is gone.
        QCOMPARE(QFileInfo::exists(host(QStringLiteral("T/a.txt"))), !cut);
        QVERIFY(window->LV1->IndexOf(QStringLiteral("a.txt")) >= 0);
        // A pasted cut empties the file list of the clipboard, while a copy stays available to
        // paste again.
        QCOMPARE(DroppedHostPaths(QApplication::clipboard()->mimeData()).isEmpty(), cut);
        // The move left no mark behind: the pasted copy is not ghosted.
        QVERIFY(TCutMarks::Instance().IsEmpty());
    }

    // Copies pasted into the folder they came from are duplicates under new names; files
    // another program cut (only its marker, hostile names) are moved here.
    void pasteIntoTheSameFolderAndFromOthers() {
        // The name holds the byte 0xFF, a blank and a '?', so the paste must work on raw bytes and
        // escaped URIs.
        const QByteArray raw = fx->hostPath(QStringLiteral("c/elsewhere")) + "/raw\xff b?.txt";
        QDir().mkpath(fx->path(QStringLiteral("c/elsewhere")));
        // Created with the raw bytes: Qt's own file names would not keep the 0xFF.
        const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
        start({QStringLiteral("C:\\T")});
        window->LV1View->setFocus();
        selectOnly(window->LV1, QStringLiteral("b.txt"));
        run("ClipBoardCopy");
        run("ClipBoardPaste");
        // Pasting a copy into its own folder adds a second "*b.txt" file and leaves the original's
        // content unchanged.
        QCOMPARE(QDir(host(QStringLiteral("T"))).entryList({QStringLiteral("*b.txt")}).size(), 2);
        QFile original(host(QStringLiteral("T/b.txt")));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), QByteArray("beta"));

        auto* other = new QMimeData;
        other->setData(QStringLiteral("x-special/gnome-copied-files"),
                       "cut\nfile://" + raw.toPercentEncoding("/"));
        other->setData(QStringLiteral("text/uri-list"), "file://" + raw.toPercentEncoding("/"));
        // The clipboard takes ownership of the QMimeData, so it is not deleted here.
        QApplication::clipboard()->setMimeData(other);
        // Another program's cut marks its items here too.
        QVERIFY(!TCutMarks::Instance().IsEmpty());
        window->LV1View->setFocus();
        run("ClipBoardPaste");
        // The source is gone and the file exists in T under the same raw name, so it was moved
        // rather than copied.
        QVERIFY(::access(raw.constData(), F_OK) != 0);
        const QByteArray moved = fx->hostPath(QStringLiteral("c/T")) + "/raw\xff b?.txt";
        QCOMPARE(::access(moved.constData(), F_OK), 0);
    }

    // Shift+Ctrl+Alt+T names every format the clipboard holds, one message each.
    void formatsOfTheClipboard() {
        start({QStringLiteral("C:\\T")});
        auto* data = new QMimeData;
        data->setText(QStringLiteral("x"));
        data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n");
        QApplication::clipboard()->setMimeData(data);
        // TestAction writes each clipboard format to the automation log, which is read back
        // through log().
        run("TestAction");
        QVERIFY(log().contains(QStringLiteral("text/plain")));
        QVERIFY(log().contains(QStringLiteral("x-special/gnome-copied-files")));
    }

    // To the second window without a dialog; to a chosen folder through the folder dialog,
    // which starts at the other window's folder.
    void copyAndMoveToFolders() {
        // The option and "/N" with two folders open a second file window, listing Sub.
        Options().SecondFileWin = true;
        start({QStringLiteral("/N"), QStringLiteral("C:\\T"), QStringLiteral("C:\\T\\Sub")});
        QTRY_COMPARE(window->LV2->Path(), QStringLiteral("C:\\T\\Sub"));
        waitListed(window->LV2);
        window->LV1View->setFocus();
        selectOnly(window->LV1, QStringLiteral("a.txt"));
        // CopyTo2FW copies into the second window's folder without asking, so the original stays.
        run("CopyTo2FW");
        QVERIFY(QFileInfo::exists(host(QStringLiteral("T/Sub/a.txt"))));
        QVERIFY(QFileInfo::exists(host(QStringLiteral("T/a.txt"))));
        QTRY_VERIFY(window->LV2->IndexOf(QStringLiteral("a.txt")) >= 0);

        window->LV1View->setFocus();
        selectOnly(window->LV1, QStringLiteral("b.txt"));
        QString caption;
        QString startedAt;
        // Queued before the blocking run("MoveTo"), this runs inside the dialog's own event loop.
        // It waits for the modal dialog, records its title and start folder, picks Target and
        // presses OK.
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<TSelDirDialog*>(QApplication::activeModalWidget()));
            auto* dialog = qobject_cast<TSelDirDialog*>(QApplication::activeModalWidget());
            caption = dialog->windowTitle();
            startedAt = dialog->Directory();
            dialog->SetDirectory(QStringLiteral("C:\\T\\Target"));
            dialog->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        });
        run("MoveTo");
        // The title names the single file being moved.
        QCOMPARE(caption, QStringLiteral("Datei \"b.txt\" verschieben nach"));
        // The dialog starts at the second window's folder.
        QCOMPARE(startedAt, QStringLiteral("C:\\T\\Sub"));
        QVERIFY(QFileInfo::exists(host(QStringLiteral("T/Target/b.txt"))));
        QVERIFY(!QFileInfo::exists(host(QStringLiteral("T/b.txt"))));
        QTRY_COMPARE(window->LV1->IndexOf(QStringLiteral("b.txt")), -1);
        // The undo puts it back.
        window->UpdateActions();
        // Undo of the move puts b.txt back in T.
        run("FileUndo");
        QVERIFY(QFileInfo::exists(host(QStringLiteral("T/b.txt"))));
    }
};

QTEST_MAIN(TestClipboardCommands)
#include "tst_clipboardcommands.moc"
