/*
 * Tests how desktop entries are parsed, how Exec lines expand to argument vectors, how
 * applications are found for a MIME type and how shortcuts resolve. init gives each test a fresh
 * TestEnvironment and points XDG_DATA_DIRS at its sys1 and sys2 folders; cleanup drops both, so
 * each test sees only the files it writes. Each _data method fills rows that its matching test
 * fetches. resolveShortcut rebuilds a C: drive of real symlinks and desktop files for every row.
 */
#include "fileops/DesktopEntries.h"
#include "fileops/ShellLinks.h"
#include "support/DriveFixture.h"
#include "support/TestEnvironment.h"

#include <QTest>

#include <unistd.h>

// Desktop files read as data, Exec lines turned into argument vectors that never re-read
// a file name, and shortcuts resolved without running anything. Desktop files live in the
// test's own data folders.
class TestShellLinks : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;

    // Uses env, so it is valid only between init and cleanup.
    QString dataDir(const char* sub) const { return env->path() + u'/' + QLatin1String(sub); }
    static void write(const QString& path, const QByteArray& content) {
        // Parent folders are created first because nested folders such as applications/kde do not
        // exist yet.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private slots:
    void init() {
        env = std::make_unique<TestEnvironment>();
        // The list is colon-separated with sys1 before sys2. The tests below treat the data
        // folder, which is not listed here, as the user's own.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(dataDir("sys1") + u':' + dataDir("sys2")));
    }
    void cleanup() {
        env.reset();
        // Unset so that later tests and the rest of the process do not inherit the folders.
        qunsetenv("XDG_DATA_DIRS");
    }

    // The file is one argument whatever it holds; nothing of it is split or read as a code.
    void expandExec_data() {
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<QByteArray>>("argv");
        // The brackets are shell glob characters; the expected argument keeps them unchanged.
        const QByteArray plain = "/c/Bild[12].jpg";
        QTest::newRow("%f") << "viewer %f" << plain << QList<QByteArray>{"viewer", plain};
        QTest::newRow("%U") << "viewer --new %U" << plain
                            << QList<QByteArray>{"viewer", "--new", plain};
        QTest::newRow("%F and %u alike") << "v %F" << plain << QList<QByteArray>{"v", plain};
        QTest::newRow("code inside an argument")
            << "v --open=%f" << plain << QList<QByteArray>{"v", "--open=" + plain};
        // The codes %i, %c, %k and %d expand to nothing, and each argument they made is dropped
        // rather than left empty.
        QTest::newRow("other codes dropped")
            << "v %i %c %k %f %d" << plain << QList<QByteArray>{"v", plain};
        QTest::newRow("percent sign")
            << "v 100%% %f" << plain << QList<QByteArray>{"v", "100%", plain};
        // With no file code in the line, the file is appended as the last argument.
        QTest::newRow("no code: file added")
            << "v -x" << plain << QList<QByteArray>{"v", "-x", plain};
        QTest::newRow("quoted program")
            << "\"/opt/My App/run\" %f" << plain << QList<QByteArray>{"/opt/My App/run", plain};
        // After C++ unescaping, the Exec text reads sh -c "echo \"\$HOME\" \\\\" %f. The general
        // escape turns the four backslashes into two, then quoting turns them into one, and \" and
        // \$ lose their backslash, giving echo "$HOME" \.
        QTest::newRow("quoting escapes")
            << "sh -c \"echo \\\"\\$HOME\\\" \\\\\\\\\" %f" << plain
            << QList<QByteArray>{"sh", "-c", "echo \"$HOME\" \\", plain};
        // The general escape \s becomes a space, so the quoted word stays one argument, v x.
        QTest::newRow("general escapes")
            << "\"v\\sx\" %f" << plain << QList<QByteArray>{"v x", plain};
        // Names with separators, shell substitution, quotes, a newline followed by a literal %f,
        // bytes outside ASCII and a leading dash must each arrive as one unchanged argument.
        for (const QByteArray& hostile :
             {QByteArray("/c/a b;c.txt"), QByteArray("/c/$(touch x)`y`.txt"),
              QByteArray("/c/it's \"quoted\".txt"), QByteArray("/c/Zeile\nzwei %f.txt"),
              QByteArray("/c/\xf0\x9f\x98\x80.txt"), QByteArray("/c/caf\xe9.txt"),
              QByteArray("/c/-rf")})
            QTest::newRow(hostile.toPercentEncoding().constData())
                << "v %f" << hostile << QList<QByteArray>{"v", hostile};
    }
    void expandExec() {
        QFETCH(QString, exec);
        QFETCH(QByteArray, file);
        QFETCH(QList<QByteArray>, argv);
        // The Exec text goes through a minimal Application entry, so it is unescaped exactly as it
        // would be in a real file.
        const std::optional<TDesktopEntry> entry = ParseDesktopEntry(
            "[Desktop Entry]\nType=Application\nExec=" + exec.toUtf8() + '\n', QString());
        QVERIFY(entry);
        // Wrapping the expectation in an optional makes a nullopt result fail the comparison.
        QCOMPARE(ExpandExec(entry->Exec, file), std::optional<QList<QByteArray>>(argv));
    }

    void badExecLines_data() {
        QTest::addColumn<QString>("exec");
        QTest::newRow("empty") << "";
        // Once the codes are dropped, no program is left.
        QTest::newRow("only codes") << "%f %i";
        // The program name would come from the file, so the line is refused.
        QTest::newRow("program from the file") << "%f.sh";
        QTest::newRow("open quote") << "v \"%f";
    }
    void badExecLines() {
        QFETCH(QString, exec);
        QCOMPARE(ExpandExec(exec, "/c/x"), std::nullopt);
    }

    void parsesTheEntryGroup() {
        // The Other group comes before the entry group and an action group with its own Exec comes
        // after it; none of their keys may leak into the result.
        const QByteArray content = "# comment\n[Other]\nName=Falsch\nType=Link\n"
                                   "[Desktop Entry]\nName=Viewer\nName[de]=Betrachter\n"
                                   "Name[fr]=Visionneuse\nType=Application\n"
                                   "MimeType=image/png;image/jpeg;\nExec=v %f\n"
                                   "[Desktop Action new]\nExec=evil\n";
        // The locale de_DE.UTF-8 selects Name[de]; with en_US below, no localized key matches and
        // the plain Name is used.
        const std::optional<TDesktopEntry> entry = ParseDesktopEntry(content, "de_DE.UTF-8");
        QVERIFY(entry);
        QCOMPARE(entry->Name, QStringLiteral("Betrachter"));
        QCOMPARE(entry->Type, QStringLiteral("Application"));
        QCOMPARE(entry->Exec, QStringLiteral("v %f"));
        // The trailing semicolon adds no empty type.
        QCOMPARE(entry->MimeTypes, (QStringList{"image/png", "image/jpeg"}));
        QCOMPARE(ParseDesktopEntry(content, "en_US")->Name, QStringLiteral("Viewer"));
        QCOMPARE(ParseDesktopEntry("[Other]\nType=Link\n", QString()), std::nullopt);
        // A Desktop Entry group without Type gives no entry.
        QCOMPARE(ParseDesktopEntry("[Desktop Entry]\nName=x\n", QString()), std::nullopt);
    }

    // The applications for a type from every data folder, the user's first; a user's
    // Hidden entry hides the system's of the same id; inherited types count.
    void applicationsForType() {
        // The user's viewer.desktop shadows sys1's entry with the same id, so Old Viewer must not
        // appear.
        write(dataDir("data/applications/viewer.desktop"),
              "[Desktop Entry]\nType=Application\nName=zeta Viewer\nExec=zv %f\n"
              "MimeType=image/png;\n");
        write(dataDir("sys1/applications/viewer.desktop"),
              "[Desktop Entry]\nType=Application\nName=Old Viewer\nExec=old %f\n"
              "MimeType=image/png;\n");
        // Hidden in sys1 hides sys2's gone.desktop, even though that file lists image/png.
        write(dataDir("sys1/applications/gone.desktop"), "[Desktop Entry]\nType=Application\n"
                                                         "Name=Gone\nExec=g\nHidden=true\n");
        write(dataDir("sys2/applications/gone.desktop"),
              "[Desktop Entry]\nType=Application\nName=Gone\nExec=g %f\nMimeType=image/png;\n");
        // A file in a subfolder gets the id kde-alpha.desktop.
        write(dataDir("sys2/applications/kde/alpha.desktop"),
              "[Desktop Entry]\nType=Application\nName=Alpha\nExec=a %U\nMimeType=image/png;\n");
        write(dataDir("sys2/applications/text.desktop"),
              "[Desktop Entry]\nType=Application\nName=Editor\nExec=e %f\n"
              "MimeType=text/plain;\n");
        // A Link entry is left out even though it lists the type.
        write(dataDir("sys2/applications/link.desktop"),
              "[Desktop Entry]\nType=Link\nName=Web\nURL=file:///x\nMimeType=image/png;\n");
        const QList<TDesktopApplication> apps = ApplicationsForType(QStringLiteral("image/png"));
        QStringList names;
        for (const TDesktopApplication& app : apps)
            names << app.Name + u' ' + app.Id + u' ' + app.Exec;
        // The text editor, the Link, the hidden entry and the shadowed entry are all excluded.
        QCOMPARE(names,
                 (QStringList{"Alpha kde-alpha.desktop a %U", "zeta Viewer viewer.desktop zv %f"}));
        // The second argument lists parent types, so text/x-csrc finds the editor through
        // text/plain.
        QCOMPARE(ApplicationsForType(QStringLiteral("text/x-csrc"), {"text/plain"}).size(), 1);
    }

    // Links to folders and files resolve; what is dangling, outside the drives or not a link
    // resolves to nothing, and a desktop application is read, never run.
    void resolveShortcut_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("shortcut");
        QTest::newRow("link to folder") << "C:\\Ordner.lnk"
                                        << "C:\\Ordner" << true;
        QTest::newRow("link to file") << "C:\\Text.lnk"
                                      << "C:\\Ordner\\a b;c.txt" << true;
        QTest::newRow("relative link") << "C:\\Ordner\\up.lnk"
                                       << "C:\\Ordner\\a b;c.txt" << true;
        // A dangling link or one that leaves the drives resolves to nothing, yet its file still
        // counts as a shortcut.
        QTest::newRow("dangling") << "C:\\weg.lnk" << QString() << true;
        QTest::newRow("outside the drives") << "C:\\etc.lnk" << QString() << true;
        QTest::newRow("desktop link") << "C:\\Doku.desktop"
                                      << "C:\\Ordner\\Bild[12].jpg" << true;
        QTest::newRow("desktop link, localhost") << "C:\\Lokal.desktop"
                                                 << "C:\\Ordner" << true;
        QTest::newRow("desktop link to the web") << "C:\\Web.desktop" << QString() << true;
        // An Application entry is not a shortcut, even though it has a file URL.
        QTest::newRow("desktop application") << "C:\\Programm.desktop" << QString() << false;
        QTest::newRow("plain file") << "C:\\Ordner\\a b;c.txt" << QString() << false;
        QTest::newRow("missing") << "C:\\nichts.lnk" << QString() << false;
    }
    void resolveShortcut() {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(bool, shortcut);
        // Drive C is mapped to the fixture's c folder.
        DriveFixture fx("[C]\nPath=c\nType=fixed\n");
        fx.makeFile(QStringLiteral("c/Ordner/a b;c.txt"));
        fx.makeFile(QStringLiteral("c/Ordner/Bild[12].jpg"));
        // Host bytes are needed so the links can be made with ::symlink.
        const QByteArray c = fx.hostPath(QStringLiteral("c"));
        QVERIFY(::symlink(c + "/Ordner", c + "/Ordner.lnk") == 0);
        QVERIFY(::symlink(c + "/Ordner/a b;c.txt", c + "/Text.lnk") == 0);
        // The relative target with .. and ./ must resolve against the link's own folder.
        QVERIFY(::symlink("../Ordner/./a b;c.txt", c + "/Ordner/up.lnk") == 0);
        QVERIFY(::symlink(c + "/gone", c + "/weg.lnk") == 0);
        QVERIFY(::symlink("/etc", c + "/etc.lnk") == 0);
        // Encoding everything but the slashes keeps the temporary path valid inside the URL; the
        // brackets are encoded and must be decoded.
        fx.makeFile(QStringLiteral("c/Doku.desktop"), "[Desktop Entry]\nType=Link\nURL=file://" +
                                                          c.toPercentEncoding("/") +
                                                          "/Ordner/Bild%5B12%5D.jpg\n");
        fx.makeFile(QStringLiteral("c/Lokal.desktop"),
                    "[Desktop Entry]\nType=Link\nURL=file://localhost" + c + "/Ordner\n");
        fx.makeFile(QStringLiteral("c/Web.desktop"),
                    "[Desktop Entry]\nType=Link\nURL=https://example.org/\n");
        const QByteArray marker = c + "/ran";
        // If the Exec line ever ran, it would create the marker file that is checked below for
        // every row.
        fx.makeFile(QStringLiteral("c/Programm.desktop"),
                    "[Desktop Entry]\nType=Application\nExec=touch " + marker + "\nURL=file://" +
                        c + "/Ordner\n");
        QCOMPARE(ResolveShortcut(link), target);
        QVERIFY(!QFile::exists(QFile::decodeName(marker)));
        QCOMPARE(IsShortcutFile(link), shortcut);
    }

    void shortcutNames() {
        QVERIFY(IsShortcutName(QStringLiteral("a.LNK")));
        QVERIFY(IsShortcutName(QStringLiteral("b.desktop")));
        QVERIFY(!IsShortcutName(QStringLiteral("c.lnk.txt")));
        QVERIFY(!IsShortcutName(QStringLiteral("lnk")));
    }
};

QTEST_GUILESS_MAIN(TestShellLinks)
#include "tst_shelllinks.moc"
