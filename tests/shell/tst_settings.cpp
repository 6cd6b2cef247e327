/*
 * Tests the settings store by driving its free functions against a temporary INI file and a
 * redirected native settings store. Each test gets a fresh temporary directory from init(); ini()
 * names the INI file inside it, and nativeValue() reads back what went to the native store.
 * ReadSettings and WriteSettings work on a store opened with TOxRegistry::OnIniFile, whose Flush
 * must succeed before the file is read back. LoadSettings and SaveSettings take only the path and
 * pick the INI file or the native store by UseRegistry. changedOptions() supplies options unlike
 * the defaults, so a round trip shows each key is both written and read.
 */
#include "shell/settings/TOxRegistry.h"
#include "shell/settings/TSettingsStore.h"
#include "support/DriveFixture.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates before writing, so each call replaces the whole file with the given bytes.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
}

// Options with a value other than the default in every field the store knows.
TOptions changedOptions() {
    TOptions o;
    o.FirstStart = false;
    o.TrayApp = true;
    o.WindowState = 1;
    o.Bounds = QRect(10, 20, 640, 480);
    o.Splitter = 250;
    o.HSplitter = 120;
    o.Splitter2X = 300;
    o.Splitter2Y = 200;
    o.LongVolNames = false;
    o.OverviewRemovable = true;
    o.FontName = QStringLiteral("DejaVu Sans");
    o.FontSize = 10;
    o.FontStyle = 3;
    o.TextFontName = QStringLiteral("DejaVu Sans Mono");
    o.TextFontSize = 11;
    o.TextFontStyle = 1;
    o.Color = 0x00FF00;
    o.UseColor = false;
    o.PicBKColor = 0;
    // Flips each flag through a member pointer, so each one ends up unlike its default whatever
    // that default is.
    for (bool TOptions::*flag : {&TOptions::ConfirmLogicalDel,
                                 &TOptions::ConfirmPhysicalDel,
                                 &TOptions::ConfirmOverWrite,
                                 &TOptions::CommandLine,
                                 &TOptions::BringToFront,
                                 &TOptions::RestoreInitDir,
                                 &TOptions::CDROMAttr,
                                 &TOptions::VerifyFloppy,
                                 &TOptions::HiddenGrey,
                                 &TOptions::TurboIcon,
                                 &TOptions::DosClose,
                                 &TOptions::SortByExt,
                                 &TOptions::RowSelect,
                                 &TOptions::ShowDirs,
                                 &TOptions::ShowFilter,
                                 &TOptions::DragImages,
                                 &TOptions::SelDirs,
                                 &TOptions::ClickEdits,
                                 &TOptions::AutoSort,
                                 &TOptions::LinkOnExeDrag,
                                 &TOptions::DirSize,
                                 &TOptions::Grid,
                                 &TOptions::SingleClickExec,
                                 &TOptions::DirsOnTop,
                                 &TOptions::AutoScrollTree,
                                 &TOptions::SelBothFileWin,
                                 &TOptions::ShowExtension,
                                 &TOptions::SortDirTime,
                                 &TOptions::SBAbbreviated,
                                 &TOptions::AutoActivate,
                                 &TOptions::ConfirmAuthority,
                                 &TOptions::AutoExpandDir,
                                 &TOptions::UseProgIcons,
                                 &TOptions::ViewFile,
                                 &TOptions::ShowNetwork,
                                 &TOptions::AbbreviatedSize,
                                 &TOptions::AttrUnderline,
                                 &TOptions::MessageBox,
                                 &TOptions::UseCompressedColor,
                                 &TOptions::BAKFiles,
                                 &TOptions::SimpleRefresh,
                                 &TOptions::WordWrap,
                                 &TOptions::AlignPicture,
                                 &TOptions::ShowDirWin})
        o.*flag = !(o.*flag);
    // These stay as they steer what else is read.
    o.RestoreInitDir = true;
    o.SyncDisplay = false;
    o.scRestoreFilter = true;
    o.Reload = 2000;
    o.DDOption = 2;
    o.DDExpandDelay = 500;
    o.DateTime = 2;
    o.FileDisplay = 1;
    o.FileDisplayPos = 1;
    o.FileNameDisplay = 0;
    o.CompressedColor = 255;
    o.NoCheckDrives = QStringLiteral("AB\\");
    o.MaxSDS = 5;
    o.DividerStyle = 0;
    o.IrfanViewPath = QStringLiteral("/usr/bin/viewer");
    o.CompareProgPath = QStringLiteral("/usr/bin/meld");
    // Both file windows get values that differ by l, such as widths 200 and 201 and StartDir
    // C:\Work0 and C:\Work1, so the checks can tell the two list sections apart.
    for (int l = 0; l < 2; ++l) {
        TListSettings& s = o.Lists[size_t(l)];
        s.ColWidths = {200 + l, 60, 90, 140, 40};
        s.ColOrder = {4, 3, 2, 1, 0};
        s.ViewStyle = 2;
        s.SortAscending = false;
        s.SortColumn = 3;
        s.StartDir = QStringLiteral("C:\\Work%1").arg(l);
        s.RecentDirs = {QStringLiteral("C:\\A%1").arg(l), QStringLiteral("C:\\B")};
        s.Mask = QStringLiteral("*.txt;*.doc");
        s.AttrList = QStringLiteral("+-*+");
        s.SizeFrom = 10;
        s.SizeTo = 1000;
        s.DateFrom = 40;
        s.DateTo = 50000;
    }
    o.ZipColWidths = {1, 2, 3, 4, 5};
    // The parameters hold a mark of their own, which must survive the write and the later split at
    // the first two marks.
    o.FKeys[0][0] = {QStringLiteral("Edit"), QStringLiteral("/usr/bin/vi"),
                     QStringLiteral("[F] » more"), -1};
    // Index 11 of the second set becomes key F12, with an empty parameter string.
    o.FKeys[1][11] = {QStringLiteral("Top"), QStringLiteral("top"), QString(), -1};
    o.CommandLines = {QStringLiteral("ls -l"), QStringLiteral("make")};
    o.MaskHistory = {QStringLiteral("*.cpp"), QStringLiteral("*.h")};
    o.StdDirs = {{QStringLiteral("C:\\Projekte"), QStringLiteral("Projekte")}};
    o.StdFilters = {{QStringLiteral("Texte"), QStringLiteral("*.txt")}};
    o.DateSinceList = 7;
    o.HexOffsetDisplay = 0;
    o.HexBytesPerLine = 32;
    o.HexBytesPerCol = 4;
    o.HexTranslation = 2;
    o.FindDialogPos = QPoint(30, 40);
    o.SelDirSize = QSize(400, 300);
    o.ExportFileName = QStringLiteral("liste.txt");
    o.ExportFormatIndex = 2;
    o.ExportSettings = QStringLiteral("X-X-X-X");
    o.PrintFontName = QStringLiteral("Arial");
    o.PrintFontSize = 9;
    o.PrintOrientation = 1;
    o.PrintSettings = QStringLiteral("X-X-X");
    o.Toolbars.insert(QStringLiteral("ToolbarDatei"), QStringLiteral("XX-X"));
    o.ToolbarState = QByteArray("\x01\x02state", 7);
    return o;
}

} // namespace

// Each private slot is one test; QTest calls init() before each, so no test sees files or native
// values left by another.
class TestSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;

    // The INI file lives in the current test's temporary directory and does not exist until a test
    // writes it.
    QString ini() const { return dir->filePath(QStringLiteral("NORVAXE.INI")); }

    // A registry value as the native store holds it.
    QVariant nativeValue(const QString& key) const {
        // Reads with the same organisation and application names as the code under test, through
        // the path that init() redirected.
        QSettings native(QSettings::NativeFormat, QSettings::UserScope,
                         QStringLiteral("Norvane Pro"), QStringLiteral("Norvane Pro"));
        return native.value(key);
    }

private slots:
    void init() {
        // Replacing the pointer destroys the previous QTemporaryDir, which removes that test's
        // files.
        dir = std::make_unique<QTemporaryDir>();
        // Points native user-scope settings at a folder in the temporary directory, so values read
        // and written there start out empty for each test.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           dir->filePath(QStringLiteral("native")));
    }

    void everyKeyRoundTrips() {
        const TOptions changed = changedOptions();
        // Opens and flushes a store on the still-absent file before the options are written.
        TOxRegistry::OnIniFile(ini())->Flush();
        {
            // The store lives in its own scope so it is destroyed once flushed, before the file is
            // read back.
            auto store = TOxRegistry::OnIniFile(ini());
            WriteSettings(*store, changed);
            QVERIFY(store->Flush());
        }
        // Holds the file produced by the changed options; each expected key is later searched for
        // followed by CRLF, so it must be a whole line, e.g. Color 0x00FF00 must appear as
        // Color=65280 and WindowState 1 as Maximized=1.
        const QByteArray first = readFile(ini());
        TOptions read;
        // Cleared so the read takes the path of a later start; with FirstStart set, reading also
        // looks up function-key programs along the search path.
        read.FirstStart = false;
        // A 1920x1080 screen holds the 10,20,640,480 bounds, so they come back uncorrected.
        ReadSettings(*TOxRegistry::OnIniFile(ini()), read, TLoadContext{QSize(1920, 1080)});
        // The archive list's widths are only written, never read.
        QCOMPARE(read.ZipColWidths, TOptions().ZipColWidths);
        // Copying the widths back lets the second write match the first one line for line.
        read.ZipColWidths = changed.ZipColWidths;
        // Removing the file makes the second write start from nothing, so no key left from the
        // first write can hide a missing one.
        QFile::remove(ini());
        {
            auto store = TOxRegistry::OnIniFile(ini());
            WriteSettings(*store, read);
            QVERIFY(store->Flush());
        }
        // Comparing line by line makes a failure show the first line that differs rather than a
        // whole-file mismatch.
        const QList<QByteArray> again = readFile(ini()).split('\n');
        const QList<QByteArray> lines = first.split('\n');
        QCOMPARE(again.size(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i)
            QCOMPARE(again.at(i), lines.at(i));
        // Every key carries its changed value, not a default.
        for (const char* line : {"TrayApp=1",
                                 "Maximized=1",
                                 "Left=10",
                                 "Top=20",
                                 "Width=640",
                                 "Height=480",
                                 "Splitter=250",
                                 "HSplitter=120",
                                 "Splitter2X=300",
                                 "Splitter2Y=200",
                                 "LongVolNames=0",
                                 "OverviewRemovable=1",
                                 "FontName=DejaVu Sans",
                                 "FontStyle=3",
                                 "TextFontSize=11",
                                 "Color=65280",
                                 "UseColor=0",
                                 "PicBKColor=0",
                                 "ConfirmLogicalDel=0",
                                 "Grid=1",
                                 "ViewFile=1",
                                 "ShowNetwork=0",
                                 "AbbreviatedSize=0",
                                 "AttrUnderline=1",
                                 "MessageBox=0",
                                 "Reload=2000",
                                 "DDOption=2",
                                 "DDExpandDelay=500",
                                 "DateTime=2",
                                 "FileDisplay=1",
                                 "FileDisplayPos=1",
                                 "FileNameDisplay=0",
                                 "CompressedColor=255",
                                 "BAKFiles=0",
                                 "NoCheckDrives=AB",
                                 "MaxSDS=5",
                                 "SimpleRefresh=1",
                                 "WordWrap=0",
                                 "AlignPicture=0",
                                 "SecondFileWin=1",
                                 "ShowDirWin=0",
                                 "DividerStyle=0",
                                 "StartDir=C:\\Work0",
                                 "StartDir=C:\\Work1",
                                 "ColWidth0=200",
                                 "ColWidth0=201",
                                 "ColOrder0=4",
                                 "ViewStyle=2",
                                 "SortAscending=0",
                                 "SortColumn=3",
                                 "F1=Edit\xc2\xbb/usr/bin/vi\xc2\xbb[F] \xc2\xbb more",
                                 "F12=Top\xc2\xbbtop\xc2\xbb",
                                 "CommandLines1=make",
                                 "RecentDir0=C:\\A0",
                                 "RecentDir0=C:\\A1",
                                 "StdDirs0=C:\\Projekte",
                                 "StdDirCap0=Projekte",
                                 "Filter0=Texte",
                                 "Mask0=*.txt",
                                 "Mask1=*.h",
                                 "MaskList=*.txt;*.doc",
                                 "AttrList2=+-*+",
                                 "SizeToList=1000",
                                 "DateFromList2=40",
                                 "DateSinceList=7",
                                 "OffsetDisplay=0",
                                 "BytesPerLine=32",
                                 "BytesPerCol=4",
                                 "Translation=2",
                                 "IrfanViewPath=/usr/bin/viewer",
                                 "CompareProgPath=/usr/bin/meld",
                                 "[DirFindWin]\r\nTop=40\r\nLeft=30",
                                 "[SelDir]\r\nWidth=400\r\nHeight=300",
                                 "Filename=liste.txt",
                                 "FormatIndex=2",
                                 "Settings=X-X-X-X",
                                 "FontName=Arial",
                                 "Orientation=1",
                                 "Settings=X-X-X",
                                 "ToolbarDatei=XX-X",
                                 "[ZipLV]\r\nColWidth0=1"})
            QVERIFY2(first.contains(QByteArray(line) + "\r\n"), line);
    }

    void firstStartWritesTheDefaults() {
        TOptions options;
        // With no INI file present the load keeps the defaults, sets FirstStart and reports the
        // missing file with the path in the message.
        const TLoadReport report = LoadSettings(options, ini(), TLoadContext{});
        QVERIFY(options.FirstStart);
        QVERIFY(report.IniMissing);
        QCOMPARE(report.Message,
                 QStringLiteral("Die Initialisierungsdatei %1 ist nicht vorhanden. Es werden die "
                                "Standardeinstellungen verwendet.")
                     .arg(ini()));
        // An empty string from SaveSettings means the save succeeded.
        QCOMPARE(SaveSettings(options, ini()), QString());
        const QByteArray text = readFile(ini());
        // Default values as written, e.g. Reload 1500 and the [FKeyShift] section, which exists
        // even though no key was set.
        for (const char* line :
             {"[Window]\r\n", "Color=-2147483626\r\n", "PicBKColor=8421504\r\n", "Reload=1500\r\n",
              "FontName=MS Sans Serif\r\n", "CompressedColor=16711680\r\n", "[FKeyShift]\r\n"})
            QVERIFY2(text.contains(line), line);
        // Each of F1 to F12 is written as two marks with nothing between them: empty caption,
        // program and parameters.
        for (int n = 1; n <= 12; ++n)
            QVERIFY(text.contains(QStringLiteral("F%1=»»\r\n").arg(n).toUtf8()));
        // The save also writes these two values to the native store besides the INI file.
        QCOMPARE(nativeValue(QStringLiteral("UseRegistry")).toBool(), false);
        QCOMPARE(nativeValue(QStringLiteral("ShowLogo")).toBool(), true);

        // A second load finds the file just saved, reports nothing and clears FirstStart.
        TOptions second;
        const TLoadReport again = LoadSettings(second, ini(), TLoadContext{});
        QVERIFY(!again.IniMissing);
        QVERIFY(again.Message.isEmpty());
        QVERIFY(!second.FirstStart);
        QCOMPARE(second.Reload, 1500);
    }

    void registryStoreLeavesTheIniAlone() {
        TOptions options;
        // With UseRegistry set, the save goes to the native store and no INI file is created.
        options.UseRegistry = true;
        options.Reload = 3000;
        QCOMPARE(SaveSettings(options, ini()), QString());
        QVERIFY(!QFile::exists(ini()));
        TOptions read;
        // UseRegistry and Reload come back from the native store; IniMissing stays false even
        // though the file is absent.
        const TLoadReport report = LoadSettings(read, ini(), TLoadContext{});
        QVERIFY(!report.IniMissing);
        QVERIFY(read.UseRegistry);
        QCOMPARE(read.Reload, 3000);
        // Loading from the native store does not create the INI file either.
        QVERIFY(!QFile::exists(ini()));
    }

    void windowStateAndBoundsAreCorrected_data() {
        QTest::addColumn<QByteArray>("window");
        QTest::addColumn<int>("state");
        QTest::addColumn<QRect>("bounds");
        // Maximized=1 reads back as state 0 without a tray icon and as 1 with one; with no
        // position stored, the bounds stay an empty QRect.
        QTest::newRow("minimised without tray")
            << QByteArray("Maximized=1\r\nTrayApp=0\r\n") << 0 << QRect();
        QTest::newRow("minimised with tray")
            << QByteArray("Maximized=1\r\nTrayApp=1\r\n") << 1 << QRect();
        // A width of 20 is widened to 512 on the 1024x768 screen used below, while the other three
        // values are kept.
        QTest::newRow("narrow") << QByteArray("Left=0\r\nTop=0\r\nWidth=20\r\nHeight=300\r\n") << 0
                                << QRect(0, 0, 512, 300);
        // Left 5000 lies beyond the 1024 width and Top 760 plus height 300 passes 768, so the
        // window moves to 50,50 and keeps its size.
        QTest::newRow("off screen")
            << QByteArray("Left=5000\r\nTop=760\r\nWidth=300\r\nHeight=300\r\n") << 0
            << QRect(50, 50, 300, 300);
    }
    void windowStateAndBoundsAreCorrected() {
        QFETCH(QByteArray, window);
        writeFile(ini(), "[Window]\r\n" + window);
        TOptions o;
        // Each row reads from a store opened on a file holding only its [Window] keys.
        ReadSettings(*TOxRegistry::OnIniFile(ini()), o, TLoadContext{QSize(1024, 768)});
        QTEST(o.WindowState, "state");
        QTEST(o.Bounds, "bounds");
    }

    void storedValuesThatWouldBreakAreIgnored() {
        // Each value is out of range, unreadable or malformed: zero and negative hex layout,
        // DateTime 9, ViewStyle 12, a non-numeric Reload, a column order with a repeated index, a
        // four-place attribute list of two characters, and MaxSDS 0.
        writeFile(ini(),
                  "[HexEditor]\r\nBytesPerLine=0\r\nBytesPerCol=-3\r\n"
                  "[Window]\r\nDateTime=9\r\nViewStyle=12\r\nReload=abc\r\nRestoreInitDir=1\r\n"
                  "[List]\r\nColOrder0=0\r\nColOrder1=0\r\n"
                  "[CurrentFilter]\r\nAttrList=+-\r\n"
                  "[FileList]\r\nSettings=XX\r\n[Others]\r\nMaxSDS=0\r\n");
        TOptions o;
        // Set before reading so the [CurrentFilter] section is read, which the AttrList check
        // depends on.
        o.scRestoreFilter = true;
        ReadSettings(*TOxRegistry::OnIniFile(ini()), o, TLoadContext{});
        const TOptions defaults;
        QCOMPARE(o.HexBytesPerLine, defaults.HexBytesPerLine);
        QCOMPARE(o.HexBytesPerCol, defaults.HexBytesPerCol);
        QCOMPARE(o.DateTime, defaults.DateTime);
        // The out-of-range ViewStyle 12 becomes 3 and Reload abc becomes 1500.
        QCOMPARE(o.Lists[0].ViewStyle, 3);
        QCOMPARE(o.Reload, 1500);
        // The duplicated column index drops the whole stored order in favour of the identity order
        // 0 to 4.
        QCOMPARE(o.Lists[0].ColOrder, (std::array<int, 5>{0, 1, 2, 3, 4}));
        QCOMPARE(o.Lists[0].AttrList, QStringLiteral("****"));
        QCOMPARE(o.ExportSettings, defaults.ExportSettings);
        QCOMPARE(o.MaxSDS, 3);
    }

    void synchronisedWindowsShareTheFirstWindowsView() {
        // With SyncDisplay=1 the second window takes the first window's widths, view style and
        // sort column, so the 99, 0 and 4 stored under [List2] are ignored.
        writeFile(ini(), "[Window]\r\nSyncDisplay=1\r\nViewStyle=2\r\nSortColumn=1\r\n"
                         "[List]\r\nColWidth0=150\r\n"
                         "[List2]\r\nColWidth0=99\r\nViewStyle=0\r\nSortColumn=4\r\n");
        TOptions o;
        ReadSettings(*TOxRegistry::OnIniFile(ini()), o, TLoadContext{});
        QCOMPARE(o.Lists[1].ColWidths[0], 150);
        QCOMPARE(o.Lists[1].ViewStyle, 2);
        QCOMPARE(o.Lists[1].SortColumn, 1);
        QFile::remove(ini());
        auto store = TOxRegistry::OnIniFile(ini());
        // Writing the synchronised options back shows which keys [List2] still gets.
        WriteSettings(*store, o);
        QVERIFY(store->Flush());
        const QByteArray text = readFile(ini());
        // Keeps the text from the [List2] header to the end of the file.
        const QByteArray list2 = text.mid(text.indexOf("[List2]"));
        QVERIFY(list2.contains("ColWidth0=150"));
        // The search for the next section starts past the header's own bracket; left(-1) keeps the
        // whole remainder when [List2] is the last section, so neither ViewStyle nor ColOrder may
        // appear anywhere in it.
        QVERIFY(!list2.left(list2.indexOf("\r\n[", 3)).contains("ViewStyle"));
        QVERIFY(!list2.left(list2.indexOf("\r\n[", 3)).contains("ColOrder"));
    }

    void deletedHistoryStaysDeletedAndNetworkDirsAreNotKept() {
        writeFile(ini(),
                  "[RecentDir]\r\nRecentDir0=C:\\A\r\nRecentDir1=C:\\B\r\nRecentDir2=C:\\C\r\n"
                  "[Mask]\r\nMask0=*.a\r\nMask1=*.b\r\n");
        TOptions o;
        ReadSettings(*TOxRegistry::OnIniFile(ini()), o, TLoadContext{});
        // All three stored recent directories are read, so the shortened list below is a real
        // deletion.
        QCOMPARE(o.Lists[0].RecentDirs.size(), 3);
        o.Lists[0].RecentDirs = {QStringLiteral("C:\\A")};
        o.MaskHistory.clear();
        o.Lists[0].StartDir = QStringLiteral("\\\\SERVER\\SHARE\\DIR");
        // Saving over the existing file must drop the keys of removed entries rather than leave
        // the old ones behind.
        QCOMPARE(SaveSettings(o, ini()), QString());
        const QByteArray text = readFile(ini());
        QVERIFY(!text.contains("RecentDir1"));
        QVERIFY(!text.contains("Mask0"));
        QVERIFY(text.contains("StartDir=C:\\\r\n"));
    }

    void functionKeysSplitAtTheFirstTwoMarks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("params");
        // Two marks with nothing around them give three empty parts.
        QTest::newRow("empty") << "»»"
                               << ""
                               << ""
                               << "";
        QTest::newRow("full") << "Edit»vi»[F]"
                              << "Edit"
                              << "vi"
                              << "[F]";
        // Only the first two marks split; the rest, marks included, stays in the parameters.
        QTest::newRow("mark in parameters") << "A»b»x » y»z"
                                            << "A"
                                            << "b"
                                            << "x » y»z";
        // Without any mark the whole text becomes the caption.
        QTest::newRow("caption only") << "Nur"
                                      << "Nur"
                                      << ""
                                      << "";
    }
    void functionKeysSplitAtTheFirstTwoMarks() {
        QFETCH(QString, text);
        const TFKeyEntry entry = ParseFKeyEntry(text);
        QTEST(entry.Caption, "caption");
        QTEST(entry.Program, "program");
        QTEST(entry.Params, "params");
    }

    // A program found along the search path is stored as every other path is, as a
    // Windows path; a relative entry of the search path is never searched.
    void firstStartFindsFunctionKeyPrograms() {
        DriveFixture drives;
        const QString bin = drives.path(QStringLiteral("c/usr/bin"));
        QDir().mkpath(bin);
        // The program exists only under the fixture's drive C folder, so a successful lookup must
        // turn that folder into a C: path.
        writeFile(bin + QStringLiteral("/tool"), "#!/bin/sh\n");
        // A second program sits in a folder reached only through a relative search-path entry.
        QDir().mkpath(dir->filePath(QStringLiteral("relbin")));
        writeFile(dir->filePath(QStringLiteral("relbin/rel")), "#!/bin/sh\n");
        // F2, F3 and F4 of [FKeyShift] land in FKeys[0] at indexes 1, 2 and 3.
        writeFile(ini(),
                  "[FKeyShift]\r\nF2=Tool\xc2\xbbtool\xc2\xbb\r\nF3=Gone\xc2\xbbmissing\xc2\xbb\r\n"
                  "F4=Rel\xc2\xbbrel\xc2\xbb\r\n");
        const QString previous = QDir::currentPath();
        // The temporary directory becomes the current directory, so relbin would resolve there if
        // relative entries were searched; the previous directory is restored right after reading.
        QDir::setCurrent(dir->path());
        TOptions o;
        TLoadContext context;
        // The search path holds a missing folder, a relative entry and the folder with the
        // program, in that order.
        context.SearchPath = "/nonexistent:relbin:" + bin.toLocal8Bit();
        ReadSettings(*TOxRegistry::OnIniFile(ini()), o, context);
        QDir::setCurrent(previous);
        QCOMPARE(o.FKeys[0][1].Program, QStringLiteral("C:\\usr\\bin\\tool"));
        // A program found nowhere keeps its name as stored.
        QCOMPARE(o.FKeys[0][2].Program, QStringLiteral("missing"));
        // Found only through the relative entry, which is skipped, so the bare name stays.
        QCOMPARE(o.FKeys[0][3].Program, QStringLiteral("rel"));
        o.FirstStart = false;
        // Cleared so the value checked next can only come from the file.
        o.FKeys[0][1] = {};
        ReadSettings(*TOxRegistry::OnIniFile(ini()), o, context);
        // With FirstStart cleared no lookup runs and the bare name is kept.
        QCOMPARE(o.FKeys[0][1].Program, QStringLiteral("tool"));
    }
};

// Runs the tests with a QCoreApplication, as none of them needs a window.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
