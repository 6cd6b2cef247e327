/*
 * Exercises the quick view panel inside the main window: which viewer shows the focused item, the
 * display modes, pictures and the external converter, folder statistics, folder sizes, the panel's
 * place, exclusion, freezing, saving edited text, and the keys while a viewer has the focus. Each
 * test calls start itself, so options can be set before the window opens. start builds a fixture
 * of texts, binary data, pictures and a Sub folder, and writes an exclude list after the session
 * is prepared. focusItem moves the first list's current row, run triggers a registry action after
 * UpdateActions, and the helpers find the panel and its viewers by type. cleanup resets the
 * options the tests change and drops window, session and fixture in that order.
 */
#include "filelist/TDirView.h"
#include "filelist/ui/TOxListView.h"
#include "platform/WinPath.h"
#include "quickview/ui/THexEditor.h"
#include "quickview/ui/TOxDirPanel.h"
#include "quickview/ui/TPictureBox.h"
#include "quickview/ui/TQuickViewPanel.h"
#include "quickview/ui/TTextFileView.h"
#include "shell/TActionRegistry.h"
#include "shell/TNVWMain.h"
#include "shell/TQuickViewCommands.h"
#include "shell/settings/TOptions.h"
#include "support/DriveFixture.h"
#include "support/MainWindowSession.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QTest>

// The quick view in the whole window: which viewer shows the focused item, the display modes,
// freezing, saving a changed text, and the keys that belong to the viewers while they have the
// focus.
class TestQuickView : public QObject {
    Q_OBJECT

    std::unique_ptr<DriveFixture> fx;
    // Kept as a member so cleanup can drop it even when a test stops early.
    std::unique_ptr<TNVWMain> window;

    void start(const QStringList& arguments = {QStringLiteral("C:\\T")}) {
        fx = std::make_unique<DriveFixture>("[C]\nPath=c\nType=fixed\n");
        fx->makeFile(QStringLiteral("c/T/a.txt"), "alpha\r\nbeta\r\n");
        // The length is given because the data holds a zero byte, at which a plain char string
        // would end.
        fx->makeFile(QStringLiteral("c/T/b.dat"), QByteArray("\x01\x02\x00\x03xyz", 7));
        fx->makeFile(QStringLiteral("c/T/setup.exe"), "plain words");
        fx->makeFile(QStringLiteral("c/T/notes"), "unix\nlines\n");
        fx->makeFile(QStringLiteral("c/T/Geheim.txt"), "never shown");
        fx->makeFile(QString::fromUtf8("c/T/a?b \xF0\x9F\x98\x80.txt"), "emoji");
        // A 40x30 picture, saved as PNG and BMP; showsPictures expects exactly this size.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(fx->path(QStringLiteral("c/T/bild.png")), "PNG"));
        QVERIFY(picture.save(fx->path(QStringLiteral("c/T/BILD2.BMP")), "BMP"));
        // 200 bytes of one value, which the PCX decoder must reject.
        fx->makeFile(QStringLiteral("c/T/kaputt.pcx"), QByteArray(200, '\x07'));
        fx->makeFile(QStringLiteral("c/T/scan.tif"), "II*\0 not really a tiff");
        fx->makeFile(QStringLiteral("c/T/ebene.psd"), "8BPS not really a picture");
        fx->makeFile(QStringLiteral("c/T/code.c"), "int main() { return 0; }\n");
        // Sub holds 20000 + 5 = 20005 bytes in two files and one folder, which the folder
        // statistics and folder sizes expect.
        fx->makeFile(QStringLiteral("c/T/Sub/x.dat"), QByteArray(20000, 'x'));
        fx->makeFile(QStringLiteral("c/T/Sub/Deeper/y.dat"), QByteArray(5, 'y'));
        prepareSession(*fx);
        // The exclude list names "geheim.TXT" in a different case from the file Geheim.txt.
        fx->makeFile(QStringLiteral("program/EXCLUDE.TXT"), "geheim.TXT\n");
        window = startMainWindow(*fx, arguments);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        TDirView* list = window->LV1;
        // Also waits until the list is no longer updating before any test focuses an item.
        QTRY_VERIFY(!list->Loading() && !list->UpdatePending() && !list->Updating());
    }

    // The name the list shows for a file of the fixture's folder T (names a Windows path
    // cannot hold, such as "a?b", are mapped).
    QString listedName(const QString& hostName) const {
        // The last section after a backslash is the file name.
        return platform::toWindowsPath(fx->hostPath(QStringLiteral("c/T/") + hostName))
            .section(u'\\', -1);
    }

    void focusItem(const QString& hostName) {
        TOxListView* view = window->LV1View;
        const QString name = hostName == QLatin1String("..") ? hostName : listedName(hostName);
        int row = window->LV1->IndexOf(name);
        // ".." means row 0, and only when the first item is the parent entry; otherwise row -1
        // fails below.
        if (hostName == QLatin1String(".."))
            row = window->LV1->Count() > 0 && window->LV1->Item(0).IsParentEntry ? 0 : -1;
        QVERIFY2(row >= 0, qPrintable(name));
        view->setFocus();
        // ClearAndSelect with Rows makes the row current and the only selected one, as a click
        // would.
        view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect |
                                                    QItemSelectionModel::Rows);
    }

    void run(const char* name) {
        QAction* action = window->Actions()->Action(QString::fromLatin1(name));
        QVERIFY2(action, name);
        // Brings the enabled state up to date, since trigger does nothing on an action that is
        // still disabled.
        window->UpdateActions();
        action->trigger();
    }

    TQuickViewPanel* panel() const { return window->findChild<TQuickViewPanel*>(); }
    TPictureBox* pictureBox() const { return window->findChild<TPictureBox*>(); }
    TOxDirPanel* dirPanel() const { return window->findChild<TOxDirPanel*>(); }
    QString visibleViewerName() const {
        // Empty while no viewer shows, so QTRY_COMPARE can poll for a name.
        return panel()->VisibleViewer() ? panel()->VisibleViewer()->objectName() : QString();
    }
    TTextFileView* textView() const { return window->findChild<TTextFileView*>(); }
    THexEditor* hexView() const { return window->findChild<THexEditor*>(); }
    QString shownPath() const { return window->QuickViewCommands()->CurrentPath(); }

private slots:
    void cleanup() {
        // Options() outlives the test, so values changed by a test are put back here.
        Options().FileDisplayPos = 0;
        Options().DirSize = false;
        // endSession runs only when a window was started.
        if (window) {
            window.reset();
            endSession();
        }
        fx.reset();
    }

    // The rules choose the viewer for each focused item; the display modes override them.
    void showsTheFocusedItem_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("viewer");
        QTest::newRow("text by extension") << "a.txt"
                                           << "DispAuto"
                                           << "TextFileView1";
        QTest::newRow("binary content") << "b.dat"
                                        << "DispAuto"
                                        << "HexEditor1";
        // setup.exe holds plain text yet goes to the hex viewer: for it the extension decides, not
        // the content.
        QTest::newRow("a program is hex whatever it holds") << "setup.exe"
                                                            << "DispAuto"
                                                            << "HexEditor1";
        // notes has no extension, so its content decides.
        QTest::newRow("text by content") << "notes"
                                         << "DispAuto"
                                         << "TextFileView1";
        QTest::newRow("hostile name") << QString::fromUtf8("a?b \xF0\x9F\x98\x80.txt") << "DispAuto"
                                      << "TextFileView1";
        QTest::newRow("forced text") << "b.dat"
                                     << "DispText"
                                     << "TextFileView1";
        QTest::newRow("forced hex") << "a.txt"
                                    << "DispHex"
                                    << "HexEditor1";
    }
    void showsTheFocusedItem() {
        QFETCH(QString, name);
        QFETCH(QString, mode);
        QFETCH(QString, viewer);
        start();
        focusItem(name);
        // ViewFile toggles the panel: on here, off at the end, when the shown path is empty again.
        run("ViewFile");
        QVERIFY(panel()->isVisible());
        run(mode.toLatin1().constData());
        QTRY_COMPARE(shownPath(), QStringLiteral("C:\\T\\") + listedName(name));
        QVERIFY(panel()->VisibleViewer());
        QCOMPARE(panel()->VisibleViewer()->objectName(), viewer);
        if (viewer == QLatin1String("TextFileView1")) {
            QVERIFY(!textView()->toPlainText().isEmpty());
            // The text viewer puts the line count, ending in " Zeilen", into status field 0.
            QVERIFY(window->StatusText(0).endsWith(QLatin1String(" Zeilen")));
        } else {
            QVERIFY(hexView()->IsOpen());
        }
        run("ViewFile");
        QVERIFY(!panel()->isVisible());
        QVERIFY(shownPath().isEmpty());
    }

    // Pictures show in the picture page with their size in the status bar; a picture the
    // program cannot decode shows why; a name that merely starts like a picture's is no picture.
    void showsPictures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<QString>("text");
        QTest::newRow("PNG") << "bild.png"
                             << "ScrollBox1"
                             << "Grösse: 40x30 Pixel";
        QTest::newRow("BMP, upper case") << "BILD2.BMP"
                                         << "ScrollBox1"
                                         << "Grösse: 40x30 Pixel";
        QTest::newRow("broken PCX") << "kaputt.pcx"
                                    << "ErrorPanel"
                                    << "C:\\T\\kaputt.pcx: Ungültiges Grafikformat (PCX)";
        // code.c must reach the text viewer and not the picture page.
        QTest::newRow(".c is no picture") << "code.c"
                                          << "TextFileView1"
                                          << "";
        QTest::newRow("TIF without a picture viewer") << "scan.tif"
                                                      << "TextFileView1"
                                                      << "";
    }
    void showsPictures() {
        QFETCH(QString, name);
        QFETCH(QString, viewer);
        QFETCH(QString, text);
        start();
        focusItem(name);
        run("ViewFile");
        // These names need no mapping, so the path is compared with the host name as it stands.
        QTRY_COMPARE(shownPath(), QStringLiteral("C:\\T\\") + name);
        QTRY_COMPARE(visibleViewerName(), viewer);
        if (viewer == QLatin1String("ScrollBox1")) {
            QTRY_COMPARE(window->StatusText(0), text);
            QCOMPARE(pictureBox()->PictureSize(), QSize(40, 30));
        } else if (viewer == QLatin1String("ErrorPanel")) {
            QCOMPARE(panel()->ErrorText(), text);
        }
    }

    // The picture viewer the user configured converts what the program cannot decode: run
    // with the picture and a PNG to write; a failing one gives the viewer's message.
    void convertsThroughThePictureViewer() {
        start();
        const QString script = fx->path(QStringLiteral("convert.sh"));
        const QString png = fx->path(QStringLiteral("c/T/bild.png"));
        // The script copies bild.png to its second argument when the first ends in .tif, and exits
        // with 1 for anything else.
        fx->makeFile(QStringLiteral("convert.sh"), "#!/bin/sh\ncase \"$1\" in *.tif) cat '" +
                                                       png.toUtf8() +
                                                       "' > \"$2\";; *) exit 1;; esac\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Options().IrfanViewPath = script;
        // The window reads the new converter path only through ApplyOptions.
        window->ApplyOptions();
        focusItem(QStringLiteral("scan.tif"));
        run("ViewFile");
        QTRY_COMPARE(visibleViewerName(), QStringLiteral("ScrollBox1"));
        QTRY_COMPARE(pictureBox()->PictureSize(), QSize(40, 30));
        // The log records the converter's run with its path.
        QVERIFY(automationLog(*fx).contains(QStringLiteral("RUN\t") + script));
        // The converter fails for this one: its message, with the error beep.
        focusItem(QStringLiteral("ebene.psd"));
        QTRY_COMPARE(visibleViewerName(), QStringLiteral("ErrorPanel"));
        QCOMPARE(
            panel()->ErrorText(),
            QStringLiteral("Fehlermeldung des Bildbetrachters: nicht unterstütztes Grafikformat."));
        // Put back here, since cleanup does not reset this option.
        Options().IrfanViewPath.clear();
        window->ApplyOptions();
    }

    // A folder shows its statistics, counted in the background; ".." stands for the folder
    // the window shows.
    void showsFolderStatistics() {
        start();
        focusItem(QStringLiteral("Sub"));
        run("ViewFile");
        QTRY_COMPARE(visibleViewerName(), QStringLiteral("DirPanel"));
        QCOMPARE(dirPanel()->DirName(), QStringLiteral("C:\\T\\Sub"));
        // Polled because counting runs in the background.
        QTRY_COMPARE(dirPanel()->ValueText(TOxDirPanel::rFiles), QStringLiteral("2"));
        QCOMPARE(dirPanel()->ValueText(TOxDirPanel::rFolders), QStringLiteral("1"));
        // 20000 + 5 bytes, shown with a dot as thousands separator.
        QVERIFY(dirPanel()->ValueText(TOxDirPanel::rTotal).contains(QStringLiteral("20.005")));
        focusItem(QStringLiteral(".."));
        QTRY_COMPARE(dirPanel()->DirName(), QStringLiteral("C:\\T"));
        // "?" stands while counting; the test waits until a count replaces it.
        QTRY_VERIFY(dirPanel()->ValueText(TOxDirPanel::rFiles) != QLatin1String("?"));
    }

    // Ctrl+G: both windows count their folders' sizes, and stop showing them again.
    void folderSizesInTheLists() {
        start();
        run("ViewDirSize");
        QVERIFY(Options().DirSize);
        TDirView* list = window->LV1;
        // 20000 + 5 = 20005 once the background count has finished.
        QTRY_COMPARE(list->Item(list->IndexOf(QStringLiteral("Sub"))).Size, qint64(20005));
        run("ViewDirSize");
        QVERIFY(!Options().DirSize);
        // Switching sizes off at once sets the folder's size back to -1.
        QCOMPARE(list->Item(list->IndexOf(QStringLiteral("Sub"))).Size, qint64(-1));
    }

    // With FileDisplayPos 1 and two file windows the viewers stand in place of the inactive
    // window, which comes back when the quick view goes off; with one window they stay below.
    void standsInPlaceOfTheInactiveWindow() {
        // Set before start, so the window is built with these options.
        Options().SecondFileWin = true;
        Options().FileDisplayPos = 1;
        start({QStringLiteral("/N"), QStringLiteral("C:\\T"), QStringLiteral("C:\\T")});
        focusItem(QStringLiteral("a.txt"));
        run("ViewFile");
        QTRY_COMPARE(shownPath(), QStringLiteral("C:\\T\\a.txt"));
        QWidget* second = window->findChild<QWidget*>(QStringLiteral("PanelRight2"));
        QVERIFY(second && second->isVisible());
        // The panel has moved into the second window's place and hides its view.
        QCOMPARE(panel()->parentWidget(), second);
        QVERIFY(panel()->isVisible());
        QVERIFY(!window->LV2View->isVisible());
        QVERIFY(window->LV1View->isVisible());
        run("ViewFile");
        QVERIFY(!panel()->isVisible());
        QVERIFY(window->LV2View->isVisible());
        // With the quick view off, the panel is back in SplitterBottom.
        QCOMPARE(panel()->parentWidget()->objectName(), QStringLiteral("SplitterBottom"));
    }

    // An excluded file is never opened; freezing keeps what is shown while the focus moves.
    void excludedAndFrozen() {
        start();
        focusItem(QStringLiteral("Geheim.txt"));
        run("ViewFile");
        // The exclude entry differs from the file name in case, so the match ignores case.
        QTRY_COMPARE(panel()->VisibleViewer(), static_cast<QWidget*>(panel()->ErrorPanel()));
        QCOMPARE(panel()->ErrorText(),
                 QStringLiteral("Die Datei \"Geheim.txt\" wurde von der Anzeige ausgeschlossen."));
        // An empty file name shows the file was never opened.
        QVERIFY(textView()->FileName().isEmpty());
        focusItem(QStringLiteral("a.txt"));
        QTRY_COMPARE(shownPath(), QStringLiteral("C:\\T\\a.txt"));
        run("FreezeDisplay");
        focusItem(QStringLiteral("b.dat"));
        // Gives the focus change time to act; a frozen display must still show a.txt.
        QTest::qWait(50);
        QCOMPARE(shownPath(), QStringLiteral("C:\\T\\a.txt"));
        run("FreezeDisplay");
        QTRY_COMPARE(shownPath(), QStringLiteral("C:\\T\\b.dat"));
    }

    // A changed text is offered for saving when the focus moves on; Yes writes it with the
    // old content kept in the .bak file.
    void changedTextIsOfferedForSaving() {
        start();
        QFile answers(fx->path(QStringLiteral("answers")));
        QVERIFY(answers.open(QIODevice::WriteOnly));
        answers.write("Yes\n");
        answers.close();
        // The environment variable points at a file of prepared answers, so the save question is
        // answered Yes without a dialog.
        qputenv("NORVANE_ANSWERS", answers.fileName().toLocal8Bit());
        focusItem(QStringLiteral("a.txt"));
        run("ViewFile");
        QTRY_COMPARE(panel()->VisibleViewer(), static_cast<QWidget*>(textView()));
        QVERIFY(!textView()->isReadOnly());
        textView()->setFocus();
        // Four characters typed at column 1 put the cursor in column 5, as the status bar shows.
        QTest::keyClicks(textView(), QStringLiteral("neu "));
        QVERIFY(textView()->document()->isModified());
        QCOMPARE(window->StatusText(0), QStringLiteral("Zeile 1 / Spalte 5"));
        focusItem(QStringLiteral("b.dat"));
        QTRY_COMPARE(shownPath(), QStringLiteral("C:\\T\\b.dat"));
        // Unset after the save so later tests get no prepared answers.
        qunsetenv("NORVANE_ANSWERS");
        QVERIFY(automationLog(*fx).contains(
            QStringLiteral("Geänderte Datei \"C:\\T\\a.txt\" speichern?")));
        QFile saved(fx->path(QStringLiteral("c/T/a.txt")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The line ends CR LF are kept as the file had them.
        QCOMPARE(saved.readAll(), QByteArray("neu alpha\r\nbeta\r\n"));
        QFile backup(fx->path(QStringLiteral("c/T/a.bak")));
        QVERIFY(backup.open(QIODevice::ReadOnly));
        QCOMPARE(backup.readAll(), QByteArray("alpha\r\nbeta\r\n"));
    }

    // While a viewer has the focus, the clipboard and delete keys are the viewer's: Ctrl+C
    // copies text (not the file), Del in a read-only viewer deletes nothing, Ctrl+Z undoes
    // typing; the hex viewer copies its selection and shows the offset.
    void viewerKeys() {
        start();
        focusItem(QStringLiteral("b.dat"));
        run("ViewFile");
        run("DispText");
        QTRY_COMPARE(panel()->VisibleViewer(), static_cast<QWidget*>(textView()));
        // b.dat is forced to text but its content is not text, so the viewer opens read-only.
        QVERIFY(textView()->isReadOnly()); // not text by content
        textView()->setFocus();
        QTRY_VERIFY(textView()->hasFocus());
        QApplication::clipboard()->clear();
        QTest::keyClick(textView(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(textView(), Qt::Key_C, Qt::ControlModifier);
        // The copied text ends with the file's last bytes, xyz; no URLs means no file was copied.
        QVERIFY(QApplication::clipboard()->text().endsWith(QLatin1String("xyz")));
        QVERIFY(!QApplication::clipboard()->mimeData()->hasUrls());
        QTest::keyClick(textView(), Qt::Key_Delete);
        // Del in the read-only viewer leaves the file on disk.
        QVERIFY(QFile::exists(fx->path(QStringLiteral("c/T/b.dat"))));
        // Ctrl+Tab does not leave the text viewer for the command box.
        QTest::keyClick(textView(), Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(textView()->hasFocus());
        // Ctrl+Tab is answered with a beep and no message.
        QVERIFY(automationLog(*fx).contains(QLatin1String("BEEP")));
        QVERIFY(!automationLog(*fx).contains(QLatin1String("MSG")));

        run("DispHex");
        QTRY_COMPARE(panel()->VisibleViewer(), static_cast<QWidget*>(hexView()));
        hexView()->setFocus();
        QTRY_VERIFY(hexView()->hasFocus());
        // The hex viewer shows the offset of its cursor in status field 0.
        QTRY_COMPARE(window->StatusText(0), QStringLiteral("Offset: 0"));
        // Two Shift+Right select bytes for the copy that follows.
        QTest::keyClick(hexView(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(hexView(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(hexView(), Qt::Key_C, Qt::ControlModifier);
        QVERIFY(!QApplication::clipboard()->text().isEmpty());
        QVERIFY(!QApplication::clipboard()->mimeData()->hasUrls());
    }
};

// QTEST_MAIN makes the application object the widgets need.
QTEST_MAIN(TestQuickView)
#include "tst_quickview.moc"
