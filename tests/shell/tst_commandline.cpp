/*
 * Tests the command-line parsing and start-folder helpers with QtTest data rows against a drive
 * map built from kMap in a temporary fixture. init builds a fresh fixture holding the folders and
 * files that the rows name, then loads a TDriveInfo from DriveMap::instance(). The
 * directory-choice tests pass that TDriveInfo by reference. cleanup drops the drive info before
 * the fixture it was loaded from. Each test feeds in arguments or paths and compares the returned
 * paths, indexes and flags with its row.
 */
#include "platform/DriveMap.h"
#include "shell/CommandLine.h"
#include "support/DriveFixture.h"
#include "tree/TDriveInfo.h"

#include <QTest>

using namespace platform;

namespace {

// Maps C and D to plain subfolders, E as removable, F as cdrom and the share \\SERVER\SHARE to
// "share". No A: drive appears here, and the "remembered on A" row relies on that.
const QByteArray kMap = "[C]\nPath=c\n"
                        "[D]\nPath=d\n"
                        "[E]\nPath=e\nType=removable\n"
                        "[F]\nPath=cd\nType=cdrom\n"
                        "[Network]\nPresent=1\n\\\\SERVER\\SHARE=share\n";

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

    std::unique_ptr<DriveFixture> fx;
    // Built after the fixture so that Load reads this fixture's map, and reset before it in
    // cleanup.
    std::unique_ptr<TDriveInfo> drives;

    // init creates my.ini, so rows that use $INI name a file that exists.
    QString ini() const { return fx->path(QStringLiteral("my.ini")); }

private slots:
    void init() {
        fx = std::make_unique<DriveFixture>(kMap);
        // C:\Work\Gone is never created, so the "nearest existing" row has to walk up to C:\Work.
        for (const char* dir : {"d/Data", "e/Stick", "cd/Disc", "c/Work/Sub", "share"})
            QDir().mkpath(fx->path(QString::fromLatin1(dir)));
        fx->makeFile(QStringLiteral("d/Data/README.TXT"));
        fx->makeFile(QStringLiteral("d/Data/Long Document.txt"));
        fx->makeFile(QStringLiteral("e/A.TXT"));
        fx->makeFile(QStringLiteral("my.ini"));
        // Load runs before any test reaches ChooseFirstDirectory or ChooseSecondDirectory through
        // *drives.
        drives = std::make_unique<TDriveInfo>(DriveMap::instance());
        drives->Load();
    }
    void cleanup() {
        drives.reset();
        fx.reset();
    }

    void firstPass_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("customIni");
        QTest::addColumn<int>("firstPath");
        QTest::addColumn<bool>("autoView");
        // firstPath is an index into args, where args[0] is the program name. With no switches it
        // is 1. Each recognised leading switch moves it one further, so "/I=$INI /N" gives 3.
        QTest::newRow("nothing") << QStringList{"nv"} << false << 1 << true;
        QTest::newRow("ini") << QStringList{"nv", "/I=$INI", "D:\\DATA"} << true << 2 << true;
        QTest::newRow("ini lower case") << QStringList{"nv", "/i=$INI"} << true << 2 << true;
        // C:\NONE.INI does not exist, so the switch is not taken as the ini file: IniFile stays
        // the default and the switch itself counts as the first path argument.
        QTest::newRow("missing ini is a path argument")
            << QStringList{"nv", "/I=C:\\NONE.INI", "D:\\DATA"} << false << 1 << true;
        QTest::newRow("/N first") << QStringList{"nv", "/N", "D:\\DATA"} << false << 2 << false;
        // /N after a path still clears AutoViewStartFile but leaves the first path index at 1.
        QTest::newRow("/N after") << QStringList{"nv", "D:\\DATA", "/n"} << false << 1 << false;
        QTest::newRow("ini and /N")
            << QStringList{"nv", "/I=$INI", "/N", "D:\\DATA"} << true << 3 << false;
    }
    void firstPass() {
        QFETCH(QStringList, args);
        QFETCH(bool, customIni);
        // Puts the fixture's real ini path into the row, because the fixture folder differs on
        // every run.
        args.replaceInStrings(QStringLiteral("$INI"), ini());
        // "/def.ini" is the default, and it is expected back whenever no existing /I= file is
        // given.
        const TCommandLineFirstPass pass = CommandLineFirstPass(args, QStringLiteral("/def.ini"));
        QCOMPARE(pass.IniFile, customIni ? ini() : QStringLiteral("/def.ini"));
        QTEST(pass.FirstPathArg, "firstPath");
        QTEST(pass.AutoViewStartFile, "autoView");
    }

    void pathArguments_data() {
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QString>("expected");
        QTest::newRow("drive root") << "D:\\"
                                    << "D:\\";
        // An existing path comes back in the stored spelling of its drive letter and each
        // component, not in the typed case.
        QTest::newRow("stored spelling") << "d:\\DATA\\readme.txt"
                                         << "D:\\Data\\README.TXT";
        QTest::newRow("missing kept as given") << "D:\\Nowhere\\x"
                                               << "D:\\Nowhere\\x";
        QTest::newRow("unc") << "\\\\SERVER\\SHARE"
                             << "\\\\SERVER\\SHARE";
        // Relative paths and switches yield an empty string, meaning the argument is not a usable
        // path.
        QTest::newRow("relative") << "DATA"
                                  << "";
        QTest::newRow("dot relative") << ".\\DATA"
                                      << "";
        QTest::newRow("switch") << "/N"
                                << "";
        QTest::newRow("host path") << "$ROOT/d/Data"
                                   << "D:\\Data";
    }
    void pathArguments() {
        QFETCH(QString, arg);
        // $ROOT becomes the fixture's host root, so the "host path" row passes a real host folder
        // that must map back to D:\Data.
        arg.replace(QStringLiteral("$ROOT"), fx->path(QString()));
        QTEST(PathArgument(arg), "expected");
    }

    void secondPassNeedsAFirstPath() {
        QStringList args{"nv", "DATA", "D:\\DATA"};
        // The argument at the first index is relative, and both paths stay empty even though a
        // valid absolute path follows it.
        QCOMPARE(CommandLineSecondPass(args, 1).FirstPath, QString());
        QCOMPARE(CommandLineSecondPass(args, 1).SecondPath, QString());
        args = {"nv", "D:\\DATA", "C:\\WORK", "E:\\"};
        // Only two paths are taken: the third argument, E:\, is ignored.
        const TCommandLinePaths paths = CommandLineSecondPass(args, 1);
        QCOMPARE(paths.FirstPath, QStringLiteral("D:\\Data"));
        QCOMPARE(paths.SecondPath, QStringLiteral("C:\\Work"));
    }

    void firstDirectory_data() {
        QTest::addColumn<QString>("firstPath");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("startFile");
        QTest::newRow("directory") << "D:\\Data"
                                   << ""
                                   << "D:\\Data"
                                   << "";
        QTest::newRow("file") << "D:\\Data\\README.TXT"
                              << ""
                              << "D:\\Data"
                              << "README.TXT";
        // A file directly in a drive root keeps the trailing backslash on its directory, "E:\".
        QTest::newRow("file in root") << "E:\\A.TXT"
                                      << ""
                                      << "E:\\"
                                      << "A.TXT";
        QTest::newRow("short name") << "D:\\Data\\LONGDO~1.TXT"
                                    << ""
                                    << "D:\\Data"
                                    << "LONGDO~1.TXT";
        QTest::newRow("invalid drive") << "Q:\\X"
                                       << ""
                                       << "C:\\"
                                       << "";
        QTest::newRow("remembered") << ""
                                    << "C:\\Work"
                                    << "C:\\Work"
                                    << "";
        // A remembered folder on a removable drive, a cdrom or the unmapped A: is not reopened,
        // and the result is C:\. A remembered mapped share is kept.
        QTest::newRow("remembered on removable") << ""
                                                 << "E:\\Stick"
                                                 << "C:\\"
                                                 << "";
        QTest::newRow("remembered on cd") << ""
                                          << "F:\\Disc"
                                          << "C:\\"
                                          << "";
        QTest::newRow("remembered on A") << ""
                                         << "A:\\"
                                         << "C:\\"
                                         << "";
        QTest::newRow("remembered on unc") << ""
                                           << "\\\\SERVER\\SHARE"
                                           << "\\\\SERVER\\SHARE"
                                           << "";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "C:\\"
                                 << "";
    }
    void firstDirectory() {
        QFETCH(QString, firstPath);
        QFETCH(QString, remembered);
        const TStartLocation start = ChooseFirstDirectory(firstPath, remembered, *drives);
        QTEST(start.Directory, "directory");
        QTEST(start.StartFileName, "startFile");
    }

    void secondDirectory_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        QTest::newRow("existing") << "C:\\Work\\Sub"
                                  << "C:\\Work\\Sub";
        // C:\Work\Gone\Deeper is missing, so the result is its nearest existing ancestor.
        QTest::newRow("nearest existing") << "C:\\Work\\Gone\\Deeper"
                                          << "C:\\Work";
        QTest::newRow("removable") << "E:\\Stick"
                                   << "C:\\";
        QTest::newRow("empty") << ""
                               << "C:\\";
        QTest::newRow("unknown drive") << "Q:\\"
                                       << "C:\\";
        // Paths that cannot get shorter end the walk at "C:\" instead of looping.
        QTest::newRow("drive relative") << "D:foo"
                                        << "C:\\";
        // The share is not in the map, so no ancestor exists and the result is C:\.
        QTest::newRow("share gone") << "\\\\SRV\\GONE\\x"
                                    << "C:\\";
        // A mapped share whose subfolders are gone stops at the share root, not at C:\.
        QTest::newRow("share root gone") << "\\\\SERVER\\SHARE\\Gone\\Deeper"
                                         << "\\\\SERVER\\SHARE";
    }
    void secondDirectory() {
        QFETCH(QString, given);
        QTEST(ChooseSecondDirectory(given, *drives), "expected");
    }

    void parentDirectories_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("parent");
        QTest::newRow("nested") << "C:\\A\\B"
                                << "C:\\A";
        QTest::newRow("first level") << "C:\\A"
                                     << "C:\\";
        // A root is its own parent.
        QTest::newRow("root") << "C:\\"
                              << "C:\\";
        // A UNC path's parent is taken at its last backslash, as with drive paths.
        QTest::newRow("unc") << "\\\\S\\X\\A"
                             << "\\\\S\\X";
    }
    void parentDirectories() {
        QFETCH(QString, path);
        QTEST(ParentDirectory(path), "parent");
    }
};

// No widgets are needed here, so a GUI-less application runs the tests.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
