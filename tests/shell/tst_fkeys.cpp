#include "filelist/TDirView.h"
#include "filelist/ui/TOxListView.h"
#include "platform/Launcher.h"
#include "platform/NameMapping.h"
#include "shell/LaunchErrorText.h"
#include "shell/TFKeyBar.h"
#include "shell/TFKeyCommands.h"
#include "shell/TNVWMain.h"
#include "support/DriveFixture.h"
#include "support/MainWindowSession.h"

#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The function keys in the window: the bar "Programme", the menus, and running an entry
// with a recorder script as the program, on a drive map of temporary folders. Only the
// fixture's own folder is on PATH; every started program is a recorder.
class TestFKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<DriveFixture> fx;
    std::unique_ptr<TNVWMain> window;
    QByteArray savedPath;

    QString log() const { return automationLog(*fx); }
    TFKeyCommands* keys() const { return window->FKeyCommands(); }
    QToolButton* button(int n) const {
        return window->findChild<QToolButton*>(QStringLiteral("btnF%1").arg(n));
    }
    QToolButton* label() const { return window->findChild<QToolButton*>("FkeyLabel"); }
    void start() {
        window = startMainWindow(*fx, {QStringLiteral("C:\\Ordner")});
        QTRY_VERIFY(!window->LV1->Loading());
        window->FocusList(window->LV1);
    }
    // Sets entry n of set and applies the options as the options dialog does.
    void setEntry(int set, int n, const QString& caption, const QString& program,
                  const QString& params) {
        Options().FKeys[size_t(set)][size_t(n - 1)] = {caption, program, params};
        window->ApplyOptions();
    }
    // A script that records its working directory and arguments, one "[arg]" a line, into
    // <path>.out.
    QByteArray makeRecorder(const QString& relative) {
        const QByteArray out = fx->hostPath(relative) + ".out";
        fx->makeFile(relative, "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; "
                               "done; } > " +
                                   platform::shellQuote(out) + '\n');
        ::chmod(fx->hostPath(relative).constData(), 0755);
        return fx->hostPath(relative);
    }
    static QByteArray waitForOutput(const QByteArray& recorder) {
        QFile out(QFile::decodeName(recorder + ".out"));
        for (int i = 0; i < 500 && (!out.exists() || out.size() == 0); ++i)
            QTest::qWait(20);
        // The script writes in one go, but give it its last line.
        QTest::qWait(50);
        return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
    }
    void select(const QStringList& names, const QString& focused) {
        TOxListView* view = window->LV1View;
        view->selectionModel()->clearSelection();
        for (const QString& name : names) {
            const int row = window->LV1->IndexOf(name);
            QVERIFY2(row >= 0, qPrintable(name));
            view->selectionModel()->select(view->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        view->selectionModel()->setCurrentIndex(
            view->model()->index(window->LV1->IndexOf(focused), 0), QItemSelectionModel::NoUpdate);
    }

private slots:
    void init() {
        fx = std::make_unique<DriveFixture>("[C]\nPath=c\nType=fixed\n");
        QDir().mkpath(fx->path(QStringLiteral("bin")));
        QDir().mkpath(fx->path(QStringLiteral("c/Ordner/Sub")));
        fx->makeFile(QStringLiteral("c/Ordner/a b.txt"), "x");
        fx->makeFile(QStringLiteral("c/Ordner/Bild[12].jpg"), "x");
        savedPath = qgetenv("PATH");
        qputenv("PATH", fx->hostPath(QStringLiteral("bin")));
        prepareSession(*fx);
    }
    void cleanup() {
        window.reset();
        endSession();
        qputenv("PATH", savedPath);
        fx.reset();
    }

    void captions_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("n");
        QTest::addColumn<bool>("useProgIcons");
        QTest::addColumn<QString>("shown");
        QTest::newRow("icons: without &") << "E&ditor" << 3 << true << "Editor";
        QTest::newRow("no icons: with number") << "E&ditor" << 3 << false << "F3 Editor";
        QTest::newRow("every & goes") << "&A&&b" << 12 << true << "Ab";
        QTest::newRow("no caption") << "" << 7 << true << "F7";
        QTest::newRow("no caption, no icons") << "" << 7 << false << "F7";
    }
    void captions() {
        QFETCH(QString, caption);
        QFETCH(int, n);
        QFETCH(bool, useProgIcons);
        QFETCH(QString, shown);
        QCOMPARE(FKeyButtonCaption({caption, QStringLiteral("p"), {}}, n, useProgIcons), shown);
    }

    void defined_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("params");
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("defined");
        QTest::newRow("caption and program") << "E"
                                             << "p"
                                             << "" << -1 << true;
        QTest::newRow("caption and parameters") << "E"
                                                << ""
                                                << "x" << -1 << true;
        QTest::newRow("icon instead of caption") << ""
                                                 << "p"
                                                 << "" << 0 << true;
        QTest::newRow("nothing to run") << "E"
                                        << ""
                                        << "" << 0 << false;
        QTest::newRow("neither caption nor icon") << ""
                                                  << "p"
                                                  << "x" << -1 << false;
    }
    void defined() {
        QFETCH(QString, caption);
        QFETCH(QString, program);
        QFETCH(QString, params);
        QFETCH(int, icon);
        QFETCH(bool, defined);
        QCOMPARE(FKeyDefined({caption, program, params, icon}), defined);
    }

    // The bar shows one set: enabled buttons for its defined entries, visible ones for
    // entries defined in either set; clicking the label shows the other set.
    void bar() {
        start();
        Options().UseProgIcons = false;
        Options().FKeys[0][2] = {QStringLiteral("E&ditor"), QStringLiteral("C:\\x\\ed"),
                                 QStringLiteral("[!]")};
        Options().FKeys[1][4] = {QStringLiteral("Packen"), {}, QStringLiteral("zip [F]")};
        window->ApplyOptions();
        auto* toolbar = window->findChild<QToolBar*>("ToolBarFKeys");
        QVERIFY(toolbar);
        QCOMPARE(toolbar->windowTitle(), QStringLiteral("Programme"));
        QCOMPARE(label()->text(), QStringLiteral("Umsch"));
        QCOMPARE(label()->toolTip(),
                 QStringLiteral("Anklicken zeigt die nächste Tastenbelegung an."));
        QCOMPARE(button(3)->text(), QStringLiteral("F3 Editor"));
        QCOMPARE(button(3)->toolTip(), QStringLiteral("C:\\x\\ed [!]  (Umsch+F3)"));
        QVERIFY(button(3)->isEnabled());
        // The toolbar lays its buttons out on its next turn.
        QTRY_VERIFY(button(3)->isVisible());
        QCOMPARE(button(5)->text(), QStringLiteral("F5"));
        QVERIFY(!button(5)->isEnabled());
        QVERIFY(button(5)->isVisible());
        QVERIFY(!button(1)->isVisible());
        QVERIFY(button(3)->width() >= 40);
        for (int n = 1; n <= 12; ++n)
            QVERIFY(!button(n)->accessibleName().isEmpty());

        QTest::mouseClick(label(), Qt::LeftButton);
        QCOMPARE(keys()->ShownSet(), 1);
        QCOMPARE(label()->text(), QStringLiteral("Strg      "));
        QCOMPARE(button(5)->text(), QStringLiteral("F5 Packen"));
        QCOMPARE(button(5)->toolTip(), QStringLiteral(" zip [F]  (Strg+F5)"));
        QVERIFY(button(5)->isEnabled());
        QVERIFY(!button(3)->isEnabled());
        QTest::mouseClick(label(), Qt::LeftButton);
        QCOMPARE(keys()->ShownSet(), 0);
        QCOMPARE(label()->text(), QStringLiteral("Umsch"));

        Options().UseProgIcons = true;
        window->ApplyOptions();
        QCOMPARE(button(3)->text(), QStringLiteral("Editor"));
        // The two sets' widest caption decides.
        QVERIFY(button(5)->width() >= button(5)->fontMetrics().horizontalAdvance("Packen"));
    }

    // With program icons, an entry gets its program's icon, or the command interpreter's
    // for parameters only; a program that is not there gives none.
    void icons() {
        makeRecorder(QStringLiteral("bin/werkzeug"));
        start();
        Options().UseProgIcons = true;
        Options().FKeys[0][0] = {QStringLiteral("A"), QStringLiteral("werkzeug"), {}};
        Options().FKeys[0][1] = {QStringLiteral("B"), {}, QStringLiteral("ls")};
        Options().FKeys[0][2] = {QStringLiteral("C"), QStringLiteral("fehlt"), {}};
        qputenv("COMSPEC", fx->hostPath(QStringLiteral("bin/werkzeug")));
        window->ApplyOptions();
        qunsetenv("COMSPEC");
        QCOMPARE(keys()->Entry(0, 1).IconIndex, 0);
        QCOMPARE(keys()->Entry(0, 2).IconIndex, 0);
        QCOMPARE(keys()->Entry(0, 3).IconIndex, -1);
        QCOMPARE(button(1)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QCOMPARE(button(3)->toolButtonStyle(), Qt::ToolButtonTextOnly);
        // An icon alone defines an entry without caption.
        Options().FKeys[0][3] = {{}, QStringLiteral("werkzeug"), {}};
        window->ApplyOptions();
        QVERIFY(button(4)->isEnabled());
        QCOMPARE(button(4)->text(), QStringLiteral("F4"));
    }

    // Running an entry starts the program itself with one argument per placeholder value,
    // in the tree's current directory; a program given as a Windows path is found through
    // the drive map, a plain name along PATH only.
    void run_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QByteArrayList>("selected");
        QTest::addColumn<QByteArray>("focused");
        // Numbered names count in the list's order: folders first, then by name.
        QTest::addColumn<QByteArray>("output");
        const QString rec = QStringLiteral("C:\\Werkzeuge\\rec");
        QTest::newRow("windows path, item with blank")
            << rec << "[!] [F]" << QByteArrayList{} << QByteArray("a b.txt")
            << QByteArray("%D\n[%D/a b.txt]\n[a b.txt]\n");
        QTest::newRow("brackets in the name")
            << rec << "-x [F] [V]" << QByteArrayList{"Bild[12].jpg"} << QByteArray("a b.txt")
            << QByteArray("%D\n[-x]\n[Bild[12].jpg]\n[%D]\n");
        QTest::newRow("bytes that are not UTF-8")
            << rec << "[!]" << QByteArrayList{} << QByteArray("caf\xE9.txt")
            << QByteArray("%D\n[%D/caf\xE9.txt]\n");
        QTest::newRow("emoji, BOM, line feed")
            << rec << "[1] [2] [3]"
            << QByteArrayList{"\xEF\xBB\xBF"
                              "bom",
                              "Zeile\nzwei.txt", "\xF0\x9F\x98\x80 x.txt"}
            << QByteArray("a b.txt")
            << QByteArray("%D\n[\xF0\x9F\x98\x80 x.txt]\n[\xEF\xBB\xBF"
                          "bom]\n[Zeile\nzwei.txt]\n");
        QTest::newRow("plain name along PATH")
            << "rec2"
            << "[1] [2]" << QByteArrayList{"a b.txt", "Sub"} << QByteArray("a b.txt")
            << QByteArray("%D\n[Sub]\n[a b.txt]\n");
        QTest::newRow("gone from its place, found along PATH")
            << "C:\\Weg\\rec2"
            << "\"[!]\"" << QByteArrayList{} << QByteArray("Sub") << QByteArray("%D\n[]\n");
    }
    void run() {
        QFETCH(QString, program);
        QFETCH(QString, params);
        QFETCH(QByteArrayList, selected);
        QFETCH(QByteArray, focused);
        QFETCH(QByteArray, output);
        const QByteArray rec = program.contains(QStringLiteral("Werkzeuge"))
                                   ? makeRecorder(QStringLiteral("c/Werkzeuge/rec"))
                                   : makeRecorder(QStringLiteral("bin/rec2"));
        const QByteArray dir = fx->hostPath(QStringLiteral("c/Ordner"));
        for (const QByteArray& name : selected + QByteArrayList{focused}) {
            if (::access((dir + '/' + name).constData(), F_OK) == 0)
                continue;
            const int fd = ::open((dir + '/' + name).constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        start();
        setEntry(0, 5, QStringLiteral("Los"), program, params);
        QStringList shown;
        for (const QByteArray& name : selected)
            shown << platform::hostNameToWindows(name);
        select(shown, platform::hostNameToWindows(focused));
        QVERIFY(keys()->RunEntry(0, 5));
        output.replace("%D", dir);
        QCOMPARE(waitForOutput(rec), output);
        QVERIFY(log().startsWith(QStringLiteral("RUN\t") + QFile::decodeName(rec)));
    }

    // "[*]" hands over the list file made at start-up, holding the selected names.
    void selectionList() {
        const QByteArray rec = makeRecorder(QStringLiteral("bin/rec2"));
        start();
        setEntry(0, 7, QStringLiteral("Liste"), QStringLiteral("rec2"), QStringLiteral("@[*]"));
        select({QStringLiteral("Bild[12].jpg"), QStringLiteral("a b.txt")},
               QStringLiteral("a b.txt"));
        QVERIFY(keys()->RunEntry(0, 7));
        const QByteArray list = window->SelectionListFile();
        QVERIFY(list.endsWith("/NVW32.TMP"));
        QCOMPARE(waitForOutput(rec),
                 fx->hostPath(QStringLiteral("c/Ordner")) + "\n[@" + list + "]\n");
        QFile file(QFile::decodeName(list));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("a b.txt\nBild[12].jpg\n"));
    }

    // A program without a folder is never taken from the current directory.
    void notFromCurrentDirectory() {
        makeRecorder(QStringLiteral("c/Ordner/rec3"));
        start();
        setEntry(1, 2, QStringLiteral("X"), QStringLiteral("rec3"), QStringLiteral("[!]"));
        QVERIFY(keys()->RunEntry(1, 2));
        QCOMPARE(log(), QStringLiteral("MSG\tError\tOK\t0\tFehler beim Ausführen von: rec3\\n") +
                            QString(LaunchErrorText(platform::LaunchFileNotFound))
                                .replace(u'\n', QStringLiteral("\\n")) +
                            u'\n');
        QVERIFY(!QFile::exists(fx->path(QStringLiteral("c/Ordner/rec3.out"))));
    }

    // An undefined entry is not run and says so (the key goes on); a number outside 1 to
    // 12 beeps.
    void undefined() {
        start();
        setEntry(0, 5, {}, QStringLiteral("rec"), {});
        QVERIFY(!keys()->RunEntry(0, 5));
        QVERIFY(!keys()->RunEntry(1, 5));
        QVERIFY(log().isEmpty());
        QVERIFY(!keys()->RunEntry(0, 13));
        QCOMPARE(log(), QStringLiteral("BEEP\tDefault\n"));
    }

    // Without a program the parameters are a shell line, its values quoted, run in a
    // console in the tree's directory, closed afterwards as "DosClose" says.
    void shellLine() {
        start();
        QByteArray line;
        QByteArray dir;
        bool closeAfter = false;
        keys()->SetConsoleRunner([&](const QByteArray& l, const QByteArray& d, bool c) {
            line = l;
            dir = d;
            closeAfter = c;
            return quint32(platform::LaunchSucceeded);
        });
        Options().DosClose = true;
        setEntry(1, 1, QStringLiteral("Zeigen"), {}, QStringLiteral("cat [F] | less"));
        select({QStringLiteral("a b.txt")}, QStringLiteral("a b.txt"));
        QVERIFY(keys()->RunEntry(1, 1));
        QCOMPARE(line, QByteArray("cat 'a b.txt' | less"));
        QCOMPARE(dir, fx->hostPath(QStringLiteral("c/Ordner")));
        QVERIFY(closeAfter);
    }

    // From the keyboard: Shift+F5 in the list runs the Shift set's entry; Ctrl+F1 a line of the
    // Ctrl set, through the batch file in a console; Ctrl held shows the Ctrl set on the bar.
    void keysRunEntries() {
        const QByteArray rec = makeRecorder(QStringLiteral("bin/rec2"));
        const QByteArray terminal = makeRecorder(QStringLiteral("bin/term"));
        qputenv("NORVANE_TERMINAL", terminal);
        start();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        setEntry(0, 5, QStringLiteral("Los"), QStringLiteral("rec2"), QStringLiteral("[F]"));
        setEntry(1, 1, QStringLiteral("Zeigen"), {}, QStringLiteral("cat [F]"));
        select({QStringLiteral("a b.txt")}, QStringLiteral("a b.txt"));
        window->LV1View->setFocus();
        QTRY_VERIFY(window->LV1View->hasFocus());
        QTest::keyClick(window->LV1View, Qt::Key_F5, Qt::ShiftModifier);
        QCOMPARE(waitForOutput(rec), fx->hostPath(QStringLiteral("c/Ordner")) + "\n[a b.txt]\n");

        QTest::keyPress(window->LV1View, Qt::Key_Control);
        QCOMPARE(keys()->ShownSet(), 1);
        QTest::keyRelease(window->LV1View, Qt::Key_Control, Qt::ControlModifier);
        QCOMPARE(keys()->ShownSet(), 0);

        QTest::keyClick(window->LV1View, Qt::Key_F1, Qt::ControlModifier);
        const QList<QByteArray> started = waitForOutput(terminal).split('\n');
        qunsetenv("NORVANE_TERMINAL");
        QCOMPARE(started.value(0), fx->hostPath(QStringLiteral("c/Ordner")));
        QCOMPARE(started.value(1), QByteArray("[-e]"));
        QFile batch(QFile::decodeName(started.value(3).mid(1).chopped(1)));
        QVERIFY(batch.fileName().endsWith(QStringLiteral("/NVWPTMP.CMD")));
        QVERIFY(batch.open(QIODevice::ReadOnly));
        QVERIFY(batch.readAll().contains("-c 'cat '\\''a b.txt'\\'''"));
    }

    // A cancelled question ends the run without a start or a message.
    void cancelledPrompt() {
        const QByteArray rec = makeRecorder(QStringLiteral("bin/rec2"));
        start();
        QStringList asked;
        TFKeyPrompts prompts;
        prompts.AskText = [&](const QString& title, const QString& prompt) {
            asked << title << prompt;
            return std::optional<QString>();
        };
        keys()->SetPrompts(prompts);
        setEntry(0, 1, QStringLiteral("Frage"), QStringLiteral("rec2"), QStringLiteral("-o [?]"));
        QVERIFY(keys()->RunEntry(0, 1));
        QCOMPARE(asked, (QStringList{QStringLiteral("Parameter eingeben:"),
                                     QStringLiteral("Parameter -o [?] ersetzen durch:")}));
        QVERIFY(log().isEmpty());
        QVERIFY(!QFile::exists(QFile::decodeName(rec + ".out")));
    }

    // The menus list the defined entries of both sets with their keys; the divider only
    // when both sets have some; choosing one runs it, as its button does.
    void menus() {
        const QByteArray rec = makeRecorder(QStringLiteral("bin/rec2"));
        start();
        QMenu menu;
        keys()->FillMenu(&menu);
        setEntry(0, 2, QStringLiteral("&Zwei"), QStringLiteral("rec2"), QStringLiteral("[F]"));
        QStringList shown;
        for (QAction* item : menu.actions()) {
            if (item->isVisible())
                shown << item->objectName() + u'=' + item->text();
        }
        QCOMPARE(shown, QStringList{QStringLiteral("MenuSF2=&Zwei\tUmsch+F2")});
        QCOMPARE(menu.actions().size(), 25);
        setEntry(1, 12, QStringLiteral("Z"), {}, QStringLiteral("x"));
        QVERIFY(menu.actions().at(12)->isSeparator());
        QVERIFY(menu.actions().at(12)->isVisible());
        QCOMPARE(menu.actions().at(24)->text(), QStringLiteral("Z\tStrg+F12"));
        select({QStringLiteral("a b.txt")}, QStringLiteral("a b.txt"));
        menu.actions().at(1)->trigger();
        const QByteArray expected = fx->hostPath(QStringLiteral("c/Ordner")) + "\n[a b.txt]\n";
        QCOMPARE(waitForOutput(rec), expected);
        // The bar's button runs the entry of the shown set as well.
        QVERIFY(QFile::remove(QFile::decodeName(rec + ".out")));
        QTRY_VERIFY(button(2)->isVisible());
        QTest::mouseClick(button(2), Qt::LeftButton);
        QCOMPARE(waitForOutput(rec), expected);
    }
};

QTEST_MAIN(TestFKeys)
#include "tst_fkeys.moc"
