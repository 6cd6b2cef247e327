/*
 * Tests the main window's jump actions on a drive fixture whose C folder holds a fake home
 * directory. init saves HOME and XDG_DATA_HOME, points them into the fixture and starts the window
 * in C:\start; cleanup restores them after the window and fixture are gone. Each test triggers an
 * action from the window's registry. It then checks the action's caption, the automation log of
 * messages, and where the tree and the list end up.
 */
#include "filelist/TDirView.h"
#include "platform/KnownFolders.h"
#include "shell/TActionRegistry.h"
#include "shell/TNVWMain.h"
#include "shell/settings/TOptions.h"
#include "support/DriveFixture.h"
#include "support/MainWindowSession.h"
#include "tree/ui/TDriveView.h"

#include <QAction>
#include <QTest>

// The jumps of the "Springen" menu on a drive whose folder holds the home directory: the
// desktop's special folders open in the tree, missing ones are reported, the recycle bin
// opens the list's bin view, and what this platform lacks is said plainly.
class TestGoto : public QObject {
    Q_OBJECT

    std::unique_ptr<DriveFixture> fx;
    std::unique_ptr<TNVWMain> window;
    // Saved so cleanup can restore the host environment.
    QByteArray savedHome;
    QByteArray savedDataHome;

    QAction* action(const QString& name) const { return window->Actions()->Action(name); }
    QString log() const { return automationLog(*fx); }

private slots:
    void init() {
        savedHome = qgetenv("HOME");
        savedDataHome = qgetenv("XDG_DATA_HOME");
        fx = std::make_unique<DriveFixture>("[C]\nPath=c\n[D]\nPath=cd\nType=fixed\n");
        // Templates, favourites and send-to folders are deliberately not created, so those jumps
        // expect the not-determined message.
        for (const char* dir :
             {"c/home/Desktop", "c/home/Documents", "c/home/Pictures",
              "c/home/.local/share/applications", "c/home/.local/share/fonts",
              "c/home/.local/share/Trash/files", "c/home/.local/share/Trash/info", "c/start"})
            QVERIFY(QDir().mkpath(fx->path(QString::fromLatin1(dir))));
        prepareSession(*fx);
        // Set before the window starts, so folder lookups in the window resolve under the
        // fixture's c/home.
        qputenv("HOME", fx->hostPath(QStringLiteral("c/home")));
        qputenv("XDG_DATA_HOME", fx->hostPath(QStringLiteral("c/home/.local/share")));
        window = startMainWindow(*fx, {QStringLiteral("C:\\start")});
    }
    void cleanup() {
        window.reset();
        endSession();
        fx.reset();
        qputenv("HOME", savedHome);
        // An empty saved value is treated as unset, so the variable is removed instead of set to
        // an empty string.
        if (savedDataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", savedDataHome);
    }

    // Each jump with its caption; a folder on a drive opens in tree and list, a folder this
    // desktop does not have is reported, and one outside every drive is not found.
    void specialFolders_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        const QString notDetermined =
            QStringLiteral("MSG\tError\tOK\t206\tDas Verzeichnis konnte nicht ermittelt werden.\n");
        QTest::newRow("desktop") << "GotoDesktop"
                                 << "&Desktop"
                                 << "C:\\home\\Desktop" << QString();
        QTest::newRow("personal") << "GotoPersonalFiles"
                                  << "&Eigene Dateien"
                                  << "C:\\home\\Documents" << QString();
        QTest::newRow("pictures") << "GotoPersonalPictures"
                                  << "Eigene &Bilder"
                                  << "C:\\home\\Pictures" << QString();
        QTest::newRow("start menu") << "GotoStartMenu"
                                    << "&Startmenü"
                                    << "C:\\home\\.local\\share\\applications" << QString();
        QTest::newRow("fonts") << "GotoFonts"
                               << "S&chriftarten"
                               << "C:\\home\\.local\\share\\fonts" << QString();
        QTest::newRow("templates missing") << "GotoTemplates"
                                           << "&Vorlagen" << QString() << notDetermined;
        QTest::newRow("favourites") << "GotoFavorites"
                                    << "&Favoriten" << QString() << notDetermined;
        QTest::newRow("send to") << "GotoSendTo"
                                 << "Senden &an" << QString() << notDetermined;
        // Programs resolves to /usr, outside every drive, so the log expects a beep followed by a
        // not-found message.
        QTest::newRow("programs outside the drives")
            << "GotoProgramms"
            << "&Programme" << QString()
            << "BEEP\tError\nMSG\tError\tOK\t206\tVerzeichnis \"/usr\" nicht gefunden.\n";
    }
    void specialFolders() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, path);
        QFETCH(QString, message);
        QCOMPARE(action(name)->text(), caption);
        action(name)->trigger();
        QCOMPARE(log(), message);
        // A failed jump leaves both tree and list at the start folder C:\start.
        const QString expected = path.isEmpty() ? QStringLiteral("C:\\start") : path;
        QCOMPARE(window->TreeView1->Directory(), expected);
        QCOMPARE(window->LV1->Path(), expected);
    }

    // The program's temporary directory opens where a drive holds it.
    void temporaryDirectory() {
        QCOMPARE(action(QStringLiteral("GotoTempDir"))->text(), QStringLiteral("&TEMP"));
        const QString temp = platform::specialFolderPath(platform::SpecialFolder::Temp);
        action(QStringLiteral("GotoTempDir"))->trigger();
        // The temporary directory depends on the host: empty means the not-found message is
        // expected; otherwise the list must show it.
        if (temp.isEmpty())
            QVERIFY(log().contains(QStringLiteral("nicht gefunden")));
        else
            QCOMPARE(window->LV1->Path(), temp);
    }

    // The recycle bin is the list's view of the drive's trash.
    void recycleBin() {
        QCOMPARE(action(QStringLiteral("GotoRecycleBin"))->text(), QStringLiteral("P&apierkorb"));
        // Moving to D first makes the later change of the list's path to the bin visible.
        window->TreeView1->SetDirectory(QStringLiteral("D:\\"));
        QCOMPARE(window->LV1->Path(), QStringLiteral("D:\\"));
        action(QStringLiteral("GotoRecycleBin"))->trigger();
        // The bin is shown under the path C:\RECYCLED, while the fixture's trash folders lie under
        // c/home/.local/share/Trash.
        QCOMPARE(window->LV1->Path(), QStringLiteral("C:\\RECYCLED"));
        // The list loads in the background, so the test waits for loading to end before checking
        // the bin view.
        QTRY_VERIFY(!window->LV1->Loading());
        QVERIFY(window->LV1->IsRecycleBinView());
        QVERIFY(log().isEmpty());
    }

    void controlPanelAndPrintersAreNotAvailable_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("control panel") << "GotoControlPanel"
                                       << "S&ystemsteuerung";
        QTest::newRow("printers") << "GotoPrinter"
                                  << "D&rucker";
    }
    void controlPanelAndPrintersAreNotAvailable() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QCOMPARE(action(name)->text(), caption);
        action(name)->trigger();
        QVERIFY(log().startsWith(QStringLiteral("MSG\tInformation\tOK\t0\t")));
        QVERIFY(log().contains(QStringLiteral("auf dieser Plattform nicht")));
        // No RUN record in the log means the action started nothing.
        QVERIFY(!log().contains(QStringLiteral("RUN\t")));
    }
};

QTEST_MAIN(TestGoto)
#include "tst_goto.moc"
