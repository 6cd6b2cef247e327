#pragma once

#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>

// Stored colours: a fixed colour is 0x00BBGGRR, a system colour has the top bit set and
// its index in the low byte.
inline constexpr qint32 SystemColor(int index) {
    return qint32(0x80000000u | quint32(index));
}
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_3DLIGHT = 22;

// One programmable function key: caption, program and parameters; the icon index is
// found when the bar is built.
struct TFKeyEntry {
    QString Caption; // at most 25 characters
    QString Program; // at most 200 characters
    QString Params;  // at most 80 characters
    int IconIndex = -1;
};

// What a file window stores: columns, view and sort, its start directory, its filter.
struct TListSettings {
    std::array<int, 5> ColWidths{110, 80, 110, 130, 35};
    std::array<int, 5> ColOrder{0, 1, 2, 3, 4};
    int ViewStyle = 3; // report
    bool SortAscending = true;
    int SortColumn = 0;
    QString StartDir;
    QStringList RecentDirs;
    // The current filter, restored only when "scRestoreFilter" is on.
    QString Mask;
    QString AttrList = QStringLiteral("****"); // hidden, read-only, system, archive
    int SizeFrom = 0;
    int SizeTo = 2147483647;
    int DateFrom = 33;  // 1 January 1980, MS-DOS packed
    int DateTo = 61343; // 31 December 2099
};

// The one options record of the program, created with its defaults before the main
// window exists. The settings store loads it at start-up and saves it at exit; every
// component reads its options here and ApplyOptions pushes them into the controls.
// Besides the options proper it holds what the main window stores (bounds, histories,
// dialog settings), so one load and one save cover everything.
struct TOptions {
    // Kept in the user's native store whatever the settings live in.
    bool UseRegistry = false;
    bool ShowLogo = true;

    // Window
    bool TrayApp = false;
    int WindowState = 0; // 0 normal, 1 minimised, 2 maximised ("Maximized")
    QRect Bounds;        // normal window bounds; empty until stored or known
    int Splitter = 200;  // width of the tree panel
    int HSplitter = 150; // height of the quick view panel
    int Splitter2X = -1;
    int Splitter2Y = -1;
    bool LongVolNames = true;
    // The drive overview lists removable media too (its "chkRemovable").
    bool OverviewRemovable = false;
    QString FontName = QStringLiteral("MS Sans Serif");
    int FontSize = 8;
    int FontStyle = 0; // bit 0 bold, bit 1 italic
    QString TextFontName = QStringLiteral("Courier New");
    int TextFontSize = 9;
    int TextFontStyle = 0;
    qint32 Color = SystemColor(COLOR_3DLIGHT);
    bool UseColor = true;
    qint32 PicBKColor = 8421504; // grey
    bool ConfirmLogicalDel = true;
    bool ConfirmPhysicalDel = true;
    bool ConfirmOverWrite = true;
    bool CommandLine = true;
    bool BringToFront = false;
    bool RestoreInitDir = true;
    bool CDROMAttr = true;
    bool VerifyFloppy = true;
    bool HiddenGrey = false;
    bool TurboIcon = false;
    bool DosClose = false;
    bool SortByExt = false;
    bool RowSelect = false;
    bool ShowDirs = true;
    bool ShowFilter = true;
    bool DragImages = true;
    bool SelDirs = true;
    bool SyncDisplay = true;
    bool ClickEdits = true;
    bool AutoSort = true;
    bool LinkOnExeDrag = false;
    bool DirSize = false;
    bool Grid = false;
    bool SingleClickExec = false;
    bool DirsOnTop = false;
    bool AutoScrollTree = true;
    bool SelBothFileWin = true;
    bool scRestoreFilter = false;
    bool ShowExtension = true;
    bool SortDirTime = false;
    bool SBAbbreviated = true;
    bool AutoActivate = false;
    bool ConfirmAuthority = true;
    bool AutoExpandDir = true;
    bool UseProgIcons = true;
    bool ViewFile = false;
    bool ShowNetwork = true; // set to "network present" at start
    bool AbbreviatedSize = true;
    bool AttrUnderline = false;
    bool MessageBox = true;
    int Reload = 1500;
    int DDOption = 1;
    int DDExpandDelay = 1000;
    int DateTime = 0;
    int FileDisplay = 0;
    int FileDisplayPos = 0;
    // As stored: where letter case matters, "readme" and "README" are two files.
    int FileNameDisplay = 0;
    bool UseCompressedColor = true;
    qint32 CompressedColor = 16711680; // blue
    bool BAKFiles = true;
    QString NoCheckDrives;
    int MaxSDS = 3;
    bool SimpleRefresh = false;
    bool WordWrap = true;
    bool AlignPicture = true;
    bool SecondFileWin = true;
    bool ShowDirWin = true;
    int DividerStyle = 1;
    QString IrfanViewPath;
    QString CompareProgPath;

    // The two file windows; "List" and "List2" of the store.
    std::array<TListSettings, 2> Lists;
    std::array<int, 5> ZipColWidths{110, 80, 80, 130, 60};

    // Function keys: [0] with Shift, [1] with Ctrl; F1 .. F12.
    std::array<std::array<TFKeyEntry, 12>, 2> FKeys;

    QStringList CommandLines;                  // newest first, at most 10
    QStringList MaskHistory;                   // newest first, at most 10
    QList<QPair<QString, QString>> StdDirs;    // directory, caption
    QList<QPair<QString, QString>> StdFilters; // name, mask
    int DateSinceList = -1;

    // Hex viewer; values out of range are not taken from the store.
    int HexOffsetDisplay = 1; // decimal
    int HexBytesPerLine = 16;
    int HexBytesPerCol = 2;
    int HexTranslation = 0;

    // Dialog positions and sizes; empty until stored.
    QPoint FindDialogPos{-1, -1};
    QSize SelDirSize;

    // File list export and printing.
    QString ExportFileName = QStringLiteral("Dateiliste.txt");
    int ExportFormatIndex = 0;
    QString ExportSettings =
        QStringLiteral("-XXXXXX"); // path, name, size, date, type, attr, header
    QString PrintFontName;
    int PrintFontSize = 0;
    int PrintOrientation = -1;
    QString PrintSettings = QStringLiteral("XXXXX"); // name, type, size, date, attributes

    // Visibility of each toolbar's customisable buttons, by toolbar name.
    QMap<QString, QString> Toolbars;
    // Toolbar positions as the main window saves them.
    QByteArray ToolbarState;

    // Read from the desktop's policies, never written.
    bool NoRun = false;
    bool NoFind = false;
    bool NoViewContextMenu = false;
    bool NoSetFolders = false;
    bool NoNetHood = false;
    bool NoNetConnectDisconnect = false;

    // Set at start when the native store held no "UseRegistry": the program runs for the
    // first time.
    bool FirstStart = true;

    TOptions();
};

// The process-wide options record.
TOptions& Options();

// A function-key entry as stored: caption + "»" + program + "»" + parameters. Only the
// first two "»" separate, so parameters may contain "»".
TFKeyEntry ParseFKeyEntry(const QString& text);
QString FKeyEntryText(const TFKeyEntry& entry);
