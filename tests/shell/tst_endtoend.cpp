/*
 * Runs the built program as a separate process against a temporary directory that holds a drive
 * map, an automation log, config, runtime and home folders, all passed through the environment.
 * One test starts it offscreen with a file argument, waits until it has made its temporary folder,
 * sends a termination signal, then checks for a normal exit, saved settings and removed temporary
 * files. The other starts it on an Xvfb server and reads the main window's caption back through
 * xwininfo, and is skipped when either tool is missing.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// The program itself, started as a person starts it and stopped as a desktop stops it.
class TestEndToEnd : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString path(const QString& relative) const { return dir.filePath(relative); }

    QProcessEnvironment environment() const {
        // Every run points the program at files inside the temporary directory, so it never
        // touches the real config or drives, and offscreen lets it run without a display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("NORVANE_DRIVES"), path(QStringLiteral("drives.ini")));
        env.insert(QStringLiteral("NORVANE_AUTOMATION"), path(QStringLiteral("automation.log")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("run")));
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        // Leaks of the desktop libraries at exit are not the program's to judge here.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        return env;
    }

    static void write(const QString& file, const QByteArray& content) {
        // Parent folders are made first; a failed QVERIFY here only returns from the helper,
        // though the test is still marked failed.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

private slots:
    void initTestCase() {
        write(path(QStringLiteral("drives.ini")), "[C]\nPath=c\nType=fixed\n[D]\nType=cdrom\n");
        write(path(QStringLiteral("c/T/DATA/README.TXT")), "hallo");
        QDir().mkpath(path(QStringLiteral("run")));
        // The runtime folder is owner-only, as XDG_RUNTIME_DIR requires.
        QFile::setPermissions(path(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void terminationClosesLikeTheUser_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void terminationClosesLikeTheUser() {
        QFETCH(int, signal);
        const QString ini = path(QStringLiteral("settings.ini"));
        // A settings file with CRLF line ends and only a Window section; the program writes its
        // values into it on exit.
        write(ini, "[Window]\r\n");
        QProcess program;
        program.setProcessEnvironment(environment());
        program.start(QStringLiteral(NORVANE_BINARY),
                      {QStringLiteral("/I=") + ini, QStringLiteral("C:\\T\\DATA\\README.TXT"),
                       QStringLiteral("/N")});
        QVERIFY(program.waitForStarted());
        // The selection list file exists once the window has been created.
        const QString runDir = path(QStringLiteral("run"));
        // Waits up to 20 s for the program's norvane-* folder in the runtime folder, then for
        // NVW32.TMP inside it, so the signal comes only after the window exists.
        QTRY_VERIFY_WITH_TIMEOUT(
            !QDir(runDir).entryList({QStringLiteral("norvane-*")}, QDir::Dirs).isEmpty(), 20000);
        const QString temp =
            QDir(runDir).entryList({QStringLiteral("norvane-*")}, QDir::Dirs).first();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(runDir + u'/' + temp + QStringLiteral("/NVW32.TMP")),
                                 20000);
        QTest::qWait(500);
        ::kill(pid_t(program.processId()), signal);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        // The settings were saved, and the temporary files removed.
        QFile saved(ini);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        // Reload=1500, plus StartDir set to the folder of the opened file, show that the settings
        // were written.
        QVERIFY(text.contains("Reload=1500\r\n"));
        QVERIFY(text.contains("StartDir=C:\\T\\DATA\r\n"));
        QVERIFY(QFile::exists(path(QStringLiteral("config/Norvane Pro/Norvane Pro.conf"))));
        // The temporary folder may be gone or left empty; either passes.
        QVERIFY(!QDir(runDir + u'/' + temp).exists() || QDir(runDir + u'/' + temp).isEmpty());
    }

    // Under X11 the window manager reads the caption as the design gives it, with nothing
    // appended by the toolkit.
    void x11CaptionReadsExactlyAsGiven() {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString xwininfo = QStandardPaths::findExecutable(QStringLiteral("xwininfo"));
        if (xvfb.isEmpty() || xwininfo.isEmpty())
            QSKIP("Xvfb or xwininfo is not installed");
        QProcess server;
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY(server.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 20000);
        // With -displayfd 1 Xvfb prints its display number on stdout; a leading colon turns it
        // into DISPLAY.
        const QString display = u':' + QString::fromLatin1(server.readLine().trimmed());

        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(NORVANE_BINARY),
                      {QStringLiteral("/I=") + path(QStringLiteral("settings.ini")),
                       QStringLiteral("C:\\T\\DATA")});
        QVERIFY(program.waitForStarted());
        // xwininfo lists each window as: id "name": ("class" ...) geometry
        const QRegularExpression mainWindow(QStringLiteral("\"(Norvane Pro/LX - [^\"]*)\""));
        QString caption;
        // Polls xwininfo for up to 60 s because the window maps only after startup; each try
        // reruns the tool and keeps the latest capture.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QProcess info;
                info.setProcessEnvironment(env);
                info.start(xwininfo, {QStringLiteral("-root"), QStringLiteral("-tree")});
                info.waitForFinished(5000);
                const auto match =
                    mainWindow.match(QString::fromUtf8(info.readAllStandardOutput()));
                caption = match.captured(1);
                return match.hasMatch();
            }(),
            60000);
        // The product name must occur once and no em dash may appear, which rules out any suffix
        // added by the toolkit.
        QVERIFY2(caption.count(QStringLiteral("Norvane Pro")) == 1, qPrintable(caption));
        QVERIFY2(!caption.contains(QChar(0x2014)), qPrintable(caption));
        program.terminate();
        QVERIFY(program.waitForFinished(20000));
        server.terminate();
        server.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
