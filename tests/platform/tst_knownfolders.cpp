/*
 * Tests the known-folder lookup: `parseUserDirs` turns user-dirs.dirs text into a key-to-path map
 * with `$HOME` replaced, and `specialFolderHostPath` resolves each `SpecialFolder` from that file,
 * from the XDG data folder or from fixed locations. Before every test, `init` builds a fresh
 * temporary tree and points `HOME`, `XDG_CONFIG_HOME`, `TMPDIR` and `XDG_RUNTIME_DIR` into it, so
 * no lookup touches the real user folders. Most checks create a folder before expecting its path,
 * because a lookup result depends on which folders exist at the moment of the call.
 */
#include "platform/KnownFolders.h"
#include "platform/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

class TestKnownFolders : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;
    // Encoded path of the fake home folder inside the temporary tree; `HOME` points here during
    // each test.
    QByteArray FHome;

    // `mkpath` also creates missing parents. A failed `QVERIFY` in this void helper returns only
    // from the helper, but it still marks the running test as failed.
    void makeDir(const QByteArray& path) { QVERIFY(QDir().mkpath(QFile::decodeName(path))); }
    // Creates the config folder first. The file is closed when it leaves scope, so its content is
    // on disk before any lookup reads it.
    void writeUserDirs(const QByteArray& configDir, const QByteArray& content) {
        makeDir(configDir);
        QFile file(QFile::decodeName(configDir + "/user-dirs.dirs"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private slots:
    // Runs before each test, so folders made by one test never reach the next. `XDG_DATA_HOME` is
    // unset so data folders fall back to ~/.local/share, and the temp variables make the temp
    // folder land inside the tree, where `fixedFolders` checks its prefix.
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        const QByteArray root = QFile::encodeName(FDir->path());
        FHome = root + "/home";
        makeDir(FHome);
        qputenv("HOME", FHome);
        qputenv("XDG_CONFIG_HOME", root + "/config");
        qunsetenv("XDG_DATA_HOME");
        qputenv("TMPDIR", root);
        qputenv("XDG_RUNTIME_DIR", root);
    }
    // Runs after each test; `removeCreatedTempFiles` is called while the tree still exists, and
    // its failure fails the test.
    void cleanup() {
        QVERIFY(removeCreatedTempFiles());
        FDir.reset();
    }

    // Each row is one line of the file, the key to look up and the expected path, with home given
    // as "/h".
    void parseUserDirs_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("expected"); // empty: no entry
        // Worked example: "$HOME/Desktop" with home "/h" gives "/h/Desktop".
        QTest::newRow("$HOME") << QByteArray("XDG_DESKTOP_DIR=\"$HOME/Desktop\"")
                               << QByteArray("XDG_DESKTOP_DIR") << QByteArray("/h/Desktop");
        QTest::newRow("${HOME} and blank")
            << QByteArray("XDG_DOCUMENTS_DIR=\"${HOME}/Meine Dokumente\"")
            << QByteArray("XDG_DOCUMENTS_DIR") << QByteArray("/h/Meine Dokumente");
        // A trailing slash is dropped: "/srv/Musik/" gives "/srv/Musik", and "$HOME/" below gives
        // plain "/h".
        QTest::newRow("absolute") << QByteArray("XDG_MUSIC_DIR=\"/srv/Musik/\"")
                                  << QByteArray("XDG_MUSIC_DIR") << QByteArray("/srv/Musik");
        QTest::newRow("home itself") << QByteArray("XDG_PUBLICSHARE_DIR=\"$HOME/\"")
                                     << QByteArray("XDG_PUBLICSHARE_DIR") << QByteArray("/h");
        // An unquoted value with blanks around the whole line is still accepted.
        QTest::newRow("bare value") << QByteArray("  XDG_VIDEOS_DIR=/bare/path  ")
                                    << QByteArray("XDG_VIDEOS_DIR") << QByteArray("/bare/path");
        // A backslash-quote becomes a quote, and "\$USER" stays literal text rather than being
        // expanded.
        QTest::newRow("escapes") << QByteArray("XDG_X_DIR=\"$HOME/\\\"q\\\"/\\$USER\"")
                                 << QByteArray("XDG_X_DIR") << QByteArray("/h/\"q\"/$USER");
        // Only `$HOME` is substituted; other variables are kept as written.
        QTest::newRow("other variable kept") << QByteArray("XDG_X_DIR=\"/a/$USER\"")
                                             << QByteArray("XDG_X_DIR") << QByteArray("/a/$USER");
        // The remaining rows must yield no entry at all: a comment, command substitution, a longer
        // variable name starting with HOME, a relative path, and a key that is not an XDG key.
        QTest::newRow("comment") << QByteArray("# XDG_X_DIR=\"/a\"") << QByteArray("XDG_X_DIR")
                                 << QByteArray();
        QTest::newRow("command substitution")
            << QByteArray("XDG_X_DIR=\"$(rm -rf ~)/x\"") << QByteArray("XDG_X_DIR") << QByteArray();
        QTest::newRow("longer variable name")
            << QByteArray("XDG_X_DIR=\"$HOMEX/y\"") << QByteArray("XDG_X_DIR") << QByteArray();
        QTest::newRow("relative") << QByteArray("XDG_X_DIR=\"Desktop\"") << QByteArray("XDG_X_DIR")
                                  << QByteArray();
        QTest::newRow("not an XDG key")
            << QByteArray("PATH=\"/evil\"") << QByteArray("PATH") << QByteArray();
    }
    // The header comment and blank line around each row check that the parser skips them. The size
    // check proves that nothing besides the one expected key was produced.
    void parseUserDirs() {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, expected);
        const QHash<QByteArray, QByteArray> dirs =
            platform::parseUserDirs("# written by xdg-user-dirs-update\n\n" + line + '\n', "/h");
        QCOMPARE(dirs.value(key), expected);
        QCOMPARE(dirs.size(), expected.isEmpty() ? 0 : 1);
    }

    // The configured "Schreibtisch" wins even though "Desktop" also exists. Creating "Dokumente"
    // afterwards changes the next Personal lookup, so results are not kept between calls.
    void userDirsFromTheConfigFile() {
        writeUserDirs(qgetenv("XDG_CONFIG_HOME"), "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                                  "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
        makeDir(FHome + "/Schreibtisch");
        makeDir(FHome + "/Desktop");
        makeDir(FHome + "/Pictures");
        QCOMPARE(specialFolderHostPath(SpecialFolder::Desktop), FHome + "/Schreibtisch");
        // Configured but missing: the documents are the home directory, as a personal
        // folder always exists.
        QCOMPARE(specialFolderHostPath(SpecialFolder::Personal), FHome);
        // Not configured: the usual name below home, when it exists.
        QCOMPARE(specialFolderHostPath(SpecialFolder::MyPictures), FHome + "/Pictures");
        // Templates is neither configured nor present under its usual name, so the result is
        // empty.
        QCOMPARE(specialFolderHostPath(SpecialFolder::Templates), QByteArray());
        makeDir(FHome + "/Dokumente");
        QCOMPARE(specialFolderHostPath(SpecialFolder::Personal), FHome + "/Dokumente");
    }

    // With `XDG_CONFIG_HOME` unset, the file is read from ~/.config.
    void configHomeDefaultsToDotConfig() {
        qunsetenv("XDG_CONFIG_HOME");
        writeUserDirs(FHome + "/.config", "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n");
        makeDir(FHome + "/Vorlagen");
        QCOMPARE(specialFolderHostPath(SpecialFolder::Templates), FHome + "/Vorlagen");
    }

    // Until a data folder exists the result is empty. Setting `XDG_DATA_HOME` then moves StartMenu
    // there, while Fonts has no folder below the new data path.
    void dataFolders() {
        QCOMPARE(specialFolderHostPath(SpecialFolder::StartMenu), QByteArray());
        makeDir(FHome + "/.local/share/applications");
        makeDir(FHome + "/.local/share/fonts");
        QCOMPARE(specialFolderHostPath(SpecialFolder::StartMenu),
                 FHome + "/.local/share/applications");
        QCOMPARE(specialFolderHostPath(SpecialFolder::Fonts), FHome + "/.local/share/fonts");

        const QByteArray data = QFile::encodeName(FDir->path()) + "/data";
        qputenv("XDG_DATA_HOME", data);
        makeDir(data + "/applications");
        QCOMPARE(specialFolderHostPath(SpecialFolder::StartMenu), data + "/applications");
        // No fonts of the user's own: the system's, never anything below home.
        QVERIFY(!specialFolderHostPath(SpecialFolder::Fonts).startsWith(FHome));
    }

    // Profile is home, ProgramFiles is "/usr", and Favorites and SendTo have no folder. Temp is
    // the same as `tempDirectory()` and lies below `TMPDIR` with a "norvane-" prefix.
    void fixedFolders() {
        QCOMPARE(specialFolderHostPath(SpecialFolder::Profile), FHome);
        QCOMPARE(specialFolderHostPath(SpecialFolder::ProgramFiles), QByteArray("/usr"));
        QCOMPARE(specialFolderHostPath(SpecialFolder::Favorites), QByteArray());
        QCOMPARE(specialFolderHostPath(SpecialFolder::SendTo), QByteArray());
        const QByteArray temp = specialFolderHostPath(SpecialFolder::Temp);
        QCOMPARE(temp, tempDirectory());
        QVERIFY(temp.startsWith(QFile::encodeName(FDir->path()) + "/norvane-"));
    }
};

// Entry point without a GUI application object.
QTEST_GUILESS_MAIN(TestKnownFolders)
#include "tst_knownfolders.moc"
