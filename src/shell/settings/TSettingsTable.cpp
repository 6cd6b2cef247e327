/*
 * Builds a fixed table of rows, one per setting or group of settings; each row names its section
 * and key and carries a read lambda and a write lambda bound to fields of TOptions. ReadSettings
 * and WriteSettings walk the table in order, so order matters: some rows consult fields that
 * earlier rows have already read, such as TrayApp, SyncDisplay, RestoreInitDir, SecondFileWin,
 * scRestoreFilter, NoNetHood and FirstStart. Most reads pass the field's current value as the
 * default, so a missing key keeps the default the record was built with. Validity checks drop
 * values out of range and keep the default instead.
 */
#include "shell/settings/TSettingsTable.h"

#include "shell/settings/TOxRegistry.h"

#include "platform/NameMapping.h"
#include "platform/WinPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using Cond = bool (*)(const TOptions&);

// The default condition of a row: read or write without a test.
bool always(const TOptions&) {
    return true;
}
bool notSynced(const TOptions& o) {
    return !o.SyncDisplay;
}
// The condition for reading a start directory: it is restored only when RestoreInitDir has already
// been read as on.
bool restoreInitDir(const TOptions& o) {
    return o.RestoreInitDir;
}
// Under the NoNetHood policy the ShowNetwork value is not written, so the value in the store stays
// as it was.
bool showNetworkAllowed(const TOptions& o) {
    return !o.NoNetHood;
}

const QString kWindow = QStringLiteral("Window");
const QString kList = QStringLiteral("List");
const QString kList2 = QStringLiteral("List2");
const QString kOthers = QStringLiteral("Others");
const QString kCurrentFilter = QStringLiteral("CurrentFilter");

// The section, key and member pointer are captured by value, so each row stays valid after the
// table is built. readIf and writeIf see the options as read so far, which is why row order
// matters.
TSettingRow boolRow(const QString& section, const QString& key, bool TOptions::*field,
                    Cond readIf = always, Cond writeIf = always) {
    return {section, key,
            [=](const TOxRegistry& s, TOptions& o, const TLoadContext&) {
                if (readIf(o))
                    o.*field = s.ReadBool(section, key, o.*field);
            },
            [=](TOxRegistry& s, const TOptions& o) {
                if (writeIf(o))
                    s.WriteBool(section, key, o.*field);
            }};
}

// Without a check any number is accepted. With one, for example FontSize stored as 0, inRange(0,
// 1, 200) fails and the default 8 stays.
TSettingRow intRow(const QString& section, const QString& key, int TOptions::*field,
                   bool (*valid)(int) = nullptr) {
    return {section, key,
            [=](const TOxRegistry& s, TOptions& o, const TLoadContext&) {
                const int value = s.ReadInteger(section, key, o.*field);
                // A value that would break its component is ignored; the default stays.
                if (!valid || valid(value))
                    o.*field = value;
            },
            [=](TOxRegistry& s, const TOptions& o) { s.WriteInteger(section, key, o.*field); }};
}

TSettingRow stringRow(const QString& section, const QString& key, QString TOptions::*field,
                      Cond readIf = always) {
    return {section, key,
            [=](const TOxRegistry& s, TOptions& o, const TLoadContext&) {
                if (readIf(o))
                    o.*field = s.ReadString(section, key, o.*field);
            },
            [=](TOxRegistry& s, const TOptions& o) { s.WriteString(section, key, o.*field); }};
}

// A string that is taken only when it has exactly the given length.
TSettingRow fixedStringRow(const QString& section, const QString& key, QString TOptions::*field,
                           int length) {
    // The read default is empty, so a missing key also fails the length test; for example
    // ExportSettings stored as "XXXX" (4 characters, 7 required) leaves "-XXXXXX" in place.
    return {section, key,
            [=](const TOxRegistry& s, TOptions& o, const TLoadContext&) {
                const QString value = s.ReadString(section, key, QString());
                if (value.size() == length)
                    o.*field = value;
            },
            [=](TOxRegistry& s, const TOptions& o) { s.WriteString(section, key, o.*field); }};
}

// Both ends are included: inRange(2, 0, 2) is true.
bool inRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// ---- Window ----

QList<TSettingRow> windowRows() {
    // TrayApp comes first because the Maximized row below looks at it.
    QList<TSettingRow> rows;
    rows << boolRow(kWindow, QStringLiteral("TrayApp"), &TOptions::TrayApp);
    rows << TSettingRow{kWindow, QStringLiteral("Maximized"),
                        [](const TOxRegistry& s, TOptions& o, const TLoadContext&) {
                            // An out-of-range value such as 5 becomes 0; a stored 1 becomes 0 as
                            // well when TrayApp was read as off.
                            const int state =
                                s.ReadInteger(kWindow, QStringLiteral("Maximized"), o.WindowState);
                            // Minimised stays only where the tray can bring the window back.
                            o.WindowState = inRange(state, 0, 2) ? state : 0;
                            if (o.WindowState == 1 && !o.TrayApp)
                                o.WindowState = 0;
                        },
                        [](TOxRegistry& s, const TOptions& o) {
                            s.WriteInteger(kWindow, QStringLiteral("Maximized"), o.WindowState);
                        }};
    rows << TSettingRow{kWindow, QStringLiteral("Left"),
                        [](const TOxRegistry& s, TOptions& o, const TLoadContext& c) {
                            // The stored bounds count only when Width exists; otherwise Bounds
                            // stays empty. Missing Left, Top or Height then read as 0 and are
                            // fixed by CorrectedBounds.
                            if (!s.ValueExists(kWindow, QStringLiteral("Width")))
                                return;
                            const QRect stored(s.ReadInteger(kWindow, QStringLiteral("Left"), 0),
                                               s.ReadInteger(kWindow, QStringLiteral("Top"), 0),
                                               s.ReadInteger(kWindow, QStringLiteral("Width"), 0),
                                               s.ReadInteger(kWindow, QStringLiteral("Height"), 0));
                            o.Bounds = CorrectedBounds(stored, c.Screen);
                        },
                        [](TOxRegistry& s, const TOptions& o) {
                            // Empty bounds write nothing, so bounds already in the store are kept.
                            if (o.Bounds.isEmpty())
                                return;
                            s.WriteInteger(kWindow, QStringLiteral("Left"), o.Bounds.left());
                            s.WriteInteger(kWindow, QStringLiteral("Top"), o.Bounds.top());
                            s.WriteInteger(kWindow, QStringLiteral("Width"), o.Bounds.width());
                            s.WriteInteger(kWindow, QStringLiteral("Height"), o.Bounds.height());
                        }};
    // The splitter positions have no range check; -1 for Splitter2X and Splitter2Y passes through
    // as stored.
    rows << intRow(kWindow, QStringLiteral("Splitter"), &TOptions::Splitter);
    rows << intRow(kWindow, QStringLiteral("HSplitter"), &TOptions::HSplitter);
    rows << intRow(kWindow, QStringLiteral("Splitter2X"), &TOptions::Splitter2X);
    rows << intRow(kWindow, QStringLiteral("Splitter2Y"), &TOptions::Splitter2Y);
    rows << boolRow(kWindow, QStringLiteral("LongVolNames"), &TOptions::LongVolNames);
    rows << boolRow(kWindow, QStringLiteral("OverviewRemovable"), &TOptions::OverviewRemovable);
    rows << stringRow(kWindow, QStringLiteral("FontName"), &TOptions::FontName);
    rows << intRow(kWindow, QStringLiteral("FontSize"), &TOptions::FontSize,
                   [](int v) { return inRange(v, 1, 200); });
    rows << intRow(kWindow, QStringLiteral("FontStyle"), &TOptions::FontStyle);
    rows << stringRow(kWindow, QStringLiteral("TextFontName"), &TOptions::TextFontName);
    rows << intRow(kWindow, QStringLiteral("TextFontSize"), &TOptions::TextFontSize,
                   [](int v) { return inRange(v, 1, 200); });
    rows << intRow(kWindow, QStringLiteral("TextFontStyle"), &TOptions::TextFontStyle);
    // Colours are stored as decimal integers, so a system colour with the top bit set is written
    // as a negative number and read back the same way.
    rows << intRow(kWindow, QStringLiteral("Color"), &TOptions::Color);
    rows << boolRow(kWindow, QStringLiteral("UseColor"), &TOptions::UseColor);
    rows << intRow(kWindow, QStringLiteral("PicBKColor"), &TOptions::PicBKColor);
    // All these flags live in "Window" and are read in this order. SyncDisplay and RestoreInitDir
    // are set here, before the column, view and start-directory rows that depend on them.
    const std::pair<const char*, bool TOptions::*> flags[] = {
        {"ConfirmLogicalDel", &TOptions::ConfirmLogicalDel},
        {"ConfirmPhysicalDel", &TOptions::ConfirmPhysicalDel},
        {"ConfirmOverWrite", &TOptions::ConfirmOverWrite},
        {"CommandLine", &TOptions::CommandLine},
        {"BringToFront", &TOptions::BringToFront},
        {"RestoreInitDir", &TOptions::RestoreInitDir},
        {"CDROMAttr", &TOptions::CDROMAttr},
        {"VerifyFloppy", &TOptions::VerifyFloppy},
        {"HiddenGrey", &TOptions::HiddenGrey},
        {"TurboIcon", &TOptions::TurboIcon},
        {"DosClose", &TOptions::DosClose},
        {"SortByExt", &TOptions::SortByExt},
        {"RowSelect", &TOptions::RowSelect},
        {"ShowDirs", &TOptions::ShowDirs},
        {"ShowFilter", &TOptions::ShowFilter},
        {"DragImages", &TOptions::DragImages},
        {"SelDirs", &TOptions::SelDirs},
        {"SyncDisplay", &TOptions::SyncDisplay},
        {"ClickEdits", &TOptions::ClickEdits},
        {"AutoSort", &TOptions::AutoSort},
        {"LinkOnExeDrag", &TOptions::LinkOnExeDrag},
        {"DirSize", &TOptions::DirSize},
        {"Grid", &TOptions::Grid},
        {"SingleClickExec", &TOptions::SingleClickExec},
        {"DirsOnTop", &TOptions::DirsOnTop},
        {"AutoScrollTree", &TOptions::AutoScrollTree},
        {"SelBothFileWin", &TOptions::SelBothFileWin},
        {"scRestoreFilter", &TOptions::scRestoreFilter},
        {"ShowExtension", &TOptions::ShowExtension},
        {"SortDirTime", &TOptions::SortDirTime},
        {"SBAbbreviated", &TOptions::SBAbbreviated},
        {"AutoActivate", &TOptions::AutoActivate},
        {"ConfirmAuthority", &TOptions::ConfirmAuthority},
        {"AutoExpandDir", &TOptions::AutoExpandDir},
        {"UseProgIcons", &TOptions::UseProgIcons},
        {"ViewFile", &TOptions::ViewFile},
    };
    for (const auto& [key, field] : flags)
        rows << boolRow(kWindow, QString::fromLatin1(key), field);
    // The read default is whether a network is present, not the current field; under the NoNetHood
    // policy the read is skipped and the value seeded by LoadSettings stays.
    rows << TSettingRow{kWindow, QStringLiteral("ShowNetwork"),
                        [](const TOxRegistry& s, TOptions& o, const TLoadContext& c) {
                            if (o.NoNetHood)
                                return;
                            o.ShowNetwork = s.ReadBool(kWindow, QStringLiteral("ShowNetwork"),
                                                       c.NetworkPresent);
                        },
                        [](TOxRegistry& s, const TOptions& o) {
                            if (showNetworkAllowed(o))
                                s.WriteBool(kWindow, QStringLiteral("ShowNetwork"), o.ShowNetwork);
                        }};
    return rows;
}

// ---- The file windows ----

QString listSection(int list) {
    // Any index other than 0 maps to "List2".
    return list == 0 ? kList : kList2;
}

// The key is empty because the row covers ten keys, ColWidth0..4 and ColOrder0..4.
TSettingRow columnRow(int list) {
    const QString section = listSection(list);
    return {
        section, QString(),
        [=](const TOxRegistry& s, TOptions& o, const TLoadContext&) {
            TListSettings& l = o.Lists[size_t(list)];
            // columnRow(0) runs just before this row, so the first window's stored columns are
            // already in place to be copied.
            if (list == 1 && o.SyncDisplay) {
                // Synchronised windows share the first window's columns and sort.
                l.ColWidths = o.Lists[0].ColWidths;
                l.ColOrder = o.Lists[0].ColOrder;
                return;
            }
            // Each order entry defaults to its own position, so missing keys give the identity
            // order {0,1,2,3,4}.
            std::array<int, 5> order;
            for (int n = 0; n < 5; ++n) {
                l.ColWidths[size_t(n)] = s.ReadInteger(section, QStringLiteral("ColWidth%1").arg(n),
                                                       l.ColWidths[size_t(n)]);
                order[size_t(n)] = s.ReadInteger(section, QStringLiteral("ColOrder%1").arg(n), n);
            }
            // Only a permutation of the five columns is an order.
            if (std::is_permutation(order.begin(), order.end(), std::array{0, 1, 2, 3, 4}.begin()))
                l.ColOrder = order;
        },
        [=](TOxRegistry& s, const TOptions& o) {
            const TListSettings& l = o.Lists[size_t(list)];
            for (int n = 0; n < 5; ++n)
                s.WriteInteger(section, QStringLiteral("ColWidth%1").arg(n),
                               l.ColWidths[size_t(n)]);
            // When the windows are synchronised, the second window's widths are still written but
            // its order is not, so the order stored earlier stays in the store.
            if (list == 1 && o.SyncDisplay)
                return;
            for (int n = 0; n < 5; ++n)
                s.WriteInteger(section, QStringLiteral("ColOrder%1").arg(n), l.ColOrder[size_t(n)]);
        }};
}

// View style and sort: the first window's live in "Window", the second's in "List2".
TSettingRow viewRow(int list) {
    // The section is chosen here; the key of the row is ViewStyle, but the lambdas also handle
    // SortAscending and SortColumn.
    const QString section = list == 0 ? kWindow : kList2;
    return {section, QStringLiteral("ViewStyle"),
            [=](const TOxRegistry& s, TOptions& o, const TLoadContext&) {
                TListSettings& l = o.Lists[size_t(list)];
                // viewRow(0) precedes this row, so the first window's view and sort are already
                // read.
                if (list == 1 && o.SyncDisplay) {
                    l.ViewStyle = o.Lists[0].ViewStyle;
                    l.SortAscending = o.Lists[0].SortAscending;
                    l.SortColumn = o.Lists[0].SortColumn;
                    return;
                }
                const int style = s.ReadInteger(section, QStringLiteral("ViewStyle"), l.ViewStyle);
                // Only styles 0 to 4 and sort columns 0 to 4 are taken; anything else keeps the
                // current value.
                if (inRange(style, 0, 4))
                    l.ViewStyle = style;
                l.SortAscending =
                    s.ReadBool(section, QStringLiteral("SortAscending"), l.SortAscending);
                const int column =
                    s.ReadInteger(section, QStringLiteral("SortColumn"), l.SortColumn);
                if (inRange(column, 0, 4))
                    l.SortColumn = column;
            },
            [=](TOxRegistry& s, const TOptions& o) {
                // Nothing is written for a synchronised second window, so its own stored view and
                // sort stay for when synchronisation is turned off.
                if (list == 1 && o.SyncDisplay)
                    return;
                const TListSettings& l = o.Lists[size_t(list)];
                s.WriteInteger(section, QStringLiteral("ViewStyle"), l.ViewStyle);
                s.WriteBool(section, QStringLiteral("SortAscending"), l.SortAscending);
                s.WriteInteger(section, QStringLiteral("SortColumn"), l.SortColumn);
            }};
}

// The read default is empty rather than the current field, so with RestoreInitDir on a missing key
// clears StartDir; the write happens whatever RestoreInitDir is.
TSettingRow startDirRow(int list) {
    const QString section = list == 0 ? kWindow : kList2;
    return {section, QStringLiteral("StartDir"),
            [=](const TOxRegistry& s, TOptions& o, const TLoadContext&) {
                if (restoreInitDir(o))
                    o.Lists[size_t(list)].StartDir =
                        s.ReadString(section, QStringLiteral("StartDir"), QString());
            },
            [=](TOxRegistry& s, const TOptions& o) {
                // A network path may be gone at the next start.
                QString dir = o.Lists[size_t(list)].StartDir;
                // A path starting with two backslashes, such as "\\srv\share\x", is stored as
                // "C:\".
                if (dir.startsWith(QLatin1String("\\\\")))
                    dir = QStringLiteral("C:\\");
                s.WriteString(section, QStringLiteral("StartDir"), dir);
            }};
}

// Writes the archive list's five column widths as ColWidth0..4 in "ZipLV".
TSettingRow zipColumnsRow() {
    return {QStringLiteral("ZipLV"), QString(),
            [](const TOxRegistry&, TOptions&, const TLoadContext&) {},
            [](TOxRegistry& s, const TOptions& o) {
                for (int n = 0; n < 5; ++n)
                    s.WriteInteger(QStringLiteral("ZipLV"), QStringLiteral("ColWidth%1").arg(n),
                                   o.ZipColWidths[size_t(n)]);
            }};
}

// ---- Numbered entries ----

// Entries key0, key1, ... up to max, until the first missing or empty one.
QStringList readNumbered(const TOxRegistry& s, const QString& section, const QString& key,
                         int max) {
    // Stops at the first empty entry; for example Mask0 "*.txt", Mask1 empty and Mask2 "*.c" give
    // just ["*.txt"], and at most max entries are read.
    QStringList entries;
    for (int n = 0; n < max; ++n) {
        const QString value = s.ReadString(section, key + QString::number(n), QString());
        if (value.isEmpty())
            break;
        entries.append(value);
    }
    return entries;
}

void writeNumbered(TOxRegistry& s, const QString& section, const QString& key,
                   const QStringList& entries, int max) {
    // Erasing first removes entries past the new count (five stored and three now leave keys 3 and
    // 4 gone); everything else in the section goes too, so the section must hold only this list.
    s.EraseSection(section);
    for (int n = 0; n < entries.size() && n < max; ++n)
        s.WriteString(section, key + QString::number(n), entries.at(n));
}

// The field is replaced as a whole, so a missing section gives an empty list.
TSettingRow numberedRow(const QString& section, const QString& key, QStringList TOptions::*field,
                        int max) {
    return {
        section, QString(),
        [=](const TOxRegistry& s, TOptions& o, const TLoadContext&) {
            o.*field = readNumbered(s, section, key, max);
        },
        [=](TOxRegistry& s, const TOptions& o) { writeNumbered(s, section, key, o.*field, max); }};
}

// Both sections use the same key prefix "RecentDir". The second window's list is read and written
// only when SecondFileWin is on, and buildTable places the SecondFileWin row before this one.
TSettingRow recentDirRow(int list) {
    const QString section = list == 0 ? QStringLiteral("RecentDir") : QStringLiteral("RecentDir2");
    return {section, QString(),
            [=](const TOxRegistry& s, TOptions& o, const TLoadContext&) {
                if (list == 0 || o.SecondFileWin)
                    o.Lists[size_t(list)].RecentDirs =
                        readNumbered(s, section, QStringLiteral("RecentDir"), 100);
            },
            [=](TOxRegistry& s, const TOptions& o) {
                if (list == 0 || o.SecondFileWin)
                    writeNumbered(s, section, QStringLiteral("RecentDir"),
                                  o.Lists[size_t(list)].RecentDirs, 100);
            }};
}

// A fresh list is built, so entries from the defaults never mix with stored ones; at most 100
// pairs are read.
TSettingRow pairsRow(const QString& section, const QString& firstKey, const QString& secondKey,
                     QList<QPair<QString, QString>> TOptions::*field, bool stopWhenEitherEmpty) {
    return {section, QString(),
            [=](const TOxRegistry& s, TOptions& o, const TLoadContext&) {
                (o.*field).clear();
                for (int n = 0; n < 100; ++n) {
                    const QString a =
                        s.ReadString(section, firstKey + QString::number(n), QString());
                    const QString b =
                        s.ReadString(section, secondKey + QString::number(n), QString());
                    // With stopWhenEitherEmpty, a filter name without a mask ends the list.
                    // Otherwise, for StdDirs, a directory with an empty caption is kept and only a
                    // pair with both parts empty ends the list.
                    const bool stop = stopWhenEitherEmpty ? (a.isEmpty() || b.isEmpty())
                                                          : (a.isEmpty() && b.isEmpty());
                    if (stop)
                        break;
                    (o.*field).append({a, b});
                }
            },
            [=](TOxRegistry& s, const TOptions& o) {
                // The section is erased first so pairs beyond the new count disappear, as in
                // writeNumbered.
                s.EraseSection(section);
                for (int n = 0; n < (o.*field).size() && n < 100; ++n) {
                    s.WriteString(section, firstKey + QString::number(n), (o.*field)[n].first);
                    s.WriteString(section, secondKey + QString::number(n), (o.*field)[n].second);
                }
            }};
}

// ---- Function keys ----

// The Windows path of a program found in an absolute folder of the search path; the name
// as it was when none holds it. A relative entry depends on the current folder at start
// and is never searched: what is stored here is stored for good.
QString programOnSearchPath(const QString& name, const QByteArray& searchPath) {
    // The Windows-style name is turned into the host's bytes, then matched against each absolute
    // entry of the colon-separated path.
    const QByteArray hostName = platform::windowsNameToHost(name);
    for (const QByteArray& dir : searchPath.split(':')) {
        // An entry such as "bin" is skipped, so "/usr/bin:bin:/opt/x" searches only /usr/bin and
        // /opt/x, in that order.
        if (!dir.startsWith('/'))
            continue;
        const QByteArray candidate = dir + '/' + hostName;
        // Only a regular file counts; a directory of the same name is passed over.
        if (QFileInfo(QFile::decodeName(candidate)).isFile()) {
            const QString windowsPath = platform::toWindowsPath(candidate);
            // When the found file has no Windows path the search goes on with the next folder; the
            // first folder that gives one wins.
            if (!windowsPath.isEmpty())
                return windowsPath;
        }
    }
    return name;
}

// Set 0 is Shift and set 1 is Ctrl; the keys are F1 to F12.
TSettingRow fkeyRow(int set) {
    const QString section = set == 0 ? QStringLiteral("FKeyShift") : QStringLiteral("FKeyCtrl");
    return {section, QString(),
            [=](const TOxRegistry& s, TOptions& o, const TLoadContext& c) {
                for (int n = 0; n < 12; ++n) {
                    const QString key = QStringLiteral("F%1").arg(n + 1);
                    // The default is the current entry's own text, so a missing key parses back to
                    // the same caption, program and parameters; IconIndex always restarts at -1
                    // because ParseFKeyEntry builds a new entry.
                    TFKeyEntry entry = ParseFKeyEntry(
                        s.ReadString(section, key, FKeyEntryText(o.FKeys[size_t(set)][size_t(n)])));
                    // On a first start a program named without a folder is looked up.
                    if (o.FirstStart && !entry.Program.isEmpty() &&
                        !entry.Program.contains(u'\\') && !entry.Program.contains(u'/')) {
                        entry.Program = programOnSearchPath(entry.Program, c.SearchPath);
                    }
                    o.FKeys[size_t(set)][size_t(n)] = entry;
                }
            },
            [=](TOxRegistry& s, const TOptions& o) {
                // All twelve keys are always written, empty entries as "»»".
                for (int n = 0; n < 12; ++n)
                    s.WriteString(section, QStringLiteral("F%1").arg(n + 1),
                                  FKeyEntryText(o.FKeys[size_t(set)][size_t(n)]));
            }};
}

// ---- Current filters ----

TSettingRow currentFilterRow(int list) {
    // The first window's keys carry no suffix and the second's end in "2", as in MaskList and
    // MaskList2.
    const QString suffix = list == 0 ? QString() : QStringLiteral("2");
    return {kCurrentFilter, QStringLiteral("MaskList") + suffix,
            [=](const TOxRegistry& s, TOptions& o, const TLoadContext&) {
                // scRestoreFilter is one of the flags read earlier. Without it nothing is read,
                // although the write below still stores the filter.
                if (!o.scRestoreFilter)
                    return;
                TListSettings& l = o.Lists[size_t(list)];
                l.Mask = s.ReadString(kCurrentFilter, QStringLiteral("MaskList") + suffix, l.Mask);
                const QString attr =
                    s.ReadString(kCurrentFilter, QStringLiteral("AttrList") + suffix, QString());
                // The attribute pattern is taken only at exactly four characters, one for each
                // attribute.
                if (attr.size() == 4)
                    l.AttrList = attr;
                // Sizes and packed dates are taken as read, with no range check.
                l.SizeFrom = s.ReadInteger(kCurrentFilter, QStringLiteral("SizeFromList") + suffix,
                                           l.SizeFrom);
                l.SizeTo =
                    s.ReadInteger(kCurrentFilter, QStringLiteral("SizeToList") + suffix, l.SizeTo);
                l.DateFrom = s.ReadInteger(kCurrentFilter, QStringLiteral("DateFromList") + suffix,
                                           l.DateFrom);
                l.DateTo =
                    s.ReadInteger(kCurrentFilter, QStringLiteral("DateToList") + suffix, l.DateTo);
            },
            [=](TOxRegistry& s, const TOptions& o) {
                const TListSettings& l = o.Lists[size_t(list)];
                s.WriteString(kCurrentFilter, QStringLiteral("MaskList") + suffix, l.Mask);
                s.WriteString(kCurrentFilter, QStringLiteral("AttrList") + suffix, l.AttrList);
                s.WriteInteger(kCurrentFilter, QStringLiteral("SizeFromList") + suffix, l.SizeFrom);
                s.WriteInteger(kCurrentFilter, QStringLiteral("SizeToList") + suffix, l.SizeTo);
                s.WriteInteger(kCurrentFilter, QStringLiteral("DateFromList") + suffix, l.DateFrom);
                s.WriteInteger(kCurrentFilter, QStringLiteral("DateToList") + suffix, l.DateTo);
            }};
}

// ---- Dialogs and toolbars ----

TSettingRow pointRow(const QString& section, QPoint TOptions::*field) {
    return {section, QString(),
            [=](const TOxRegistry& s, TOptions& o, const TLoadContext&) {
                // Only a stored Top makes the point count; a missing Left then reads as -1.
                if (s.ValueExists(section, QStringLiteral("Top")))
                    o.*field = QPoint(s.ReadInteger(section, QStringLiteral("Left"), -1),
                                      s.ReadInteger(section, QStringLiteral("Top"), -1));
            },
            [=](TOxRegistry& s, const TOptions& o) {
                // A negative x, as in the default (-1, -1), means no position is known, and
                // nothing is written.
                if ((o.*field).x() < 0)
                    return;
                s.WriteInteger(section, QStringLiteral("Top"), (o.*field).y());
                s.WriteInteger(section, QStringLiteral("Left"), (o.*field).x());
            }};
}

TSettingRow sizeRow(const QString& section, QSize TOptions::*field) {
    return {section, QString(),
            [=](const TOxRegistry& s, TOptions& o, const TLoadContext&) {
                // Both sides must be at least 50: 40 × 300 is rejected and the size stays empty.
                const QSize size(s.ReadInteger(section, QStringLiteral("Width"), -1),
                                 s.ReadInteger(section, QStringLiteral("Height"), -1));
                if (size.width() >= 50 && size.height() >= 50)
                    o.*field = size;
            },
            [=](TOxRegistry& s, const TOptions& o) {
                // The default QSize() is invalid, so nothing is written until a size has been set.
                if (!(o.*field).isValid())
                    return;
                s.WriteInteger(section, QStringLiteral("Width"), (o.*field).width());
                s.WriteInteger(section, QStringLiteral("Height"), (o.*field).height());
            }};
}

// Only these names are read back; writing stores every entry of the map.
const QStringList& toolbarNames() {
    static const QStringList names{
        QStringLiteral("ToolbarDatei"),      QStringLiteral("ToolbarDateianzeige"),
        QStringLiteral("ToolbarAuswahl"),    QStringLiteral("ToolbarAnsicht"),
        QStringLiteral("ToolbarBearbeiten"), QStringLiteral("ToolBarNetwork"),
        QStringLiteral("ToolBarArchive")};
    return names;
}

TSettingRow toolbarsRow() {
    const QString section = QStringLiteral("Toolbars");
    return {section, QString(),
            [=](const TOxRegistry& s, TOptions& o, const TLoadContext&) {
                // Each string is checked against its toolbar's button count when applied.
                for (const QString& name : toolbarNames()) {
                    const QString value = s.ReadString(section, name, QString());
                    if (!value.isEmpty())
                        o.Toolbars.insert(name, value);
                }
            },
            [=](TOxRegistry& s, const TOptions& o) {
                for (auto it = o.Toolbars.cbegin(); it != o.Toolbars.cend(); ++it)
                    s.WriteString(section, it.key(), it.value());
            }};
}

TSettingRow toolbarStateRow() {
    const QString section = QStringLiteral("ToolbarPositions");
    return {section, QStringLiteral("State"),
            [=](const TOxRegistry& s, TOptions& o, const TLoadContext&) {
                // Stored as Base64 text; a missing key decodes to an empty array.
                o.ToolbarState = QByteArray::fromBase64(
                    s.ReadString(section, QStringLiteral("State"), QString()).toLatin1());
            },
            [=](TOxRegistry& s, const TOptions& o) {
                // An empty state writes nothing, so a state stored earlier stays.
                if (!o.ToolbarState.isEmpty())
                    s.WriteString(section, QStringLiteral("State"),
                                  QString::fromLatin1(o.ToolbarState.toBase64()));
            }};
}

// The order of the rows is the order of reading; flags that later rows test, such as SecondFileWin
// before recentDirRow and scRestoreFilter before currentFilterRow, must stay ahead of them.
QList<TSettingRow> buildTable() {
    QList<TSettingRow> rows = windowRows();
    rows << boolRow(kList, QStringLiteral("AbbreviatedSize"), &TOptions::AbbreviatedSize);
    rows << boolRow(kList, QStringLiteral("AttrUnderline"), &TOptions::AttrUnderline);
    rows << boolRow(kWindow, QStringLiteral("MessageBox"), &TOptions::MessageBox);
    rows << sizeRow(QStringLiteral("SelDir"), &TOptions::SelDirSize);
    rows << intRow(kWindow, QStringLiteral("Reload"), &TOptions::Reload,
                   [](int v) { return inRange(v, 100, 600000); });
    rows << intRow(kWindow, QStringLiteral("DDOption"), &TOptions::DDOption);
    rows << intRow(kWindow, QStringLiteral("DDExpandDelay"), &TOptions::DDExpandDelay);
    rows << intRow(kWindow, QStringLiteral("DateTime"), &TOptions::DateTime,
                   [](int v) { return inRange(v, 0, 2); });
    rows << intRow(kWindow, QStringLiteral("FileDisplay"), &TOptions::FileDisplay,
                   [](int v) { return inRange(v, 0, 2); });
    rows << intRow(kWindow, QStringLiteral("FileDisplayPos"), &TOptions::FileDisplayPos,
                   [](int v) { return inRange(v, 0, 1); });
    rows << intRow(kWindow, QStringLiteral("FileNameDisplay"), &TOptions::FileNameDisplay,
                   [](int v) { return inRange(v, 0, 3); });
    rows << boolRow(kWindow, QStringLiteral("UseCompressedColor"), &TOptions::UseCompressedColor);
    rows << intRow(kWindow, QStringLiteral("CompressedColor"), &TOptions::CompressedColor);
    rows << boolRow(kOthers, QStringLiteral("BAKFiles"), &TOptions::BAKFiles);
    rows << TSettingRow{
        kOthers, QStringLiteral("NoCheckDrives"),
        [](const TOxRegistry& s, TOptions& o, const TLoadContext&) {
            // Upper-cased on read and always left holding a backslash; for example a stored "ab"
            // becomes "AB\".
            QString drives =
                s.ReadString(kOthers, QStringLiteral("NoCheckDrives"), QString()).toUpper();
            if (!drives.contains(u'\\'))
                drives += u'\\';
            o.NoCheckDrives = drives;
        },
        [](TOxRegistry& s, const TOptions& o) {
            QString drives = o.NoCheckDrives;
            // Every backslash is removed before writing, so "AB\" is stored as "AB".
            drives.remove(u'\\');
            s.WriteString(kOthers, QStringLiteral("NoCheckDrives"), drives);
        }};
    // Zero or a negative value keeps the default 3.
    rows << intRow(kOthers, QStringLiteral("MaxSDS"), &TOptions::MaxSDS,
                   [](int v) { return v >= 1; });
    rows << boolRow(kOthers, QStringLiteral("SimpleRefresh"), &TOptions::SimpleRefresh);
    rows << boolRow(kWindow, QStringLiteral("WordWrap"), &TOptions::WordWrap);
    rows << boolRow(kWindow, QStringLiteral("AlignPicture"), &TOptions::AlignPicture);
    rows << boolRow(kWindow, QStringLiteral("SecondFileWin"), &TOptions::SecondFileWin);
    rows << boolRow(kWindow, QStringLiteral("ShowDirWin"), &TOptions::ShowDirWin);
    rows << intRow(kWindow, QStringLiteral("DividerStyle"), &TOptions::DividerStyle,
                   [](int v) { return inRange(v, 0, 1); });
    // columnRow(0) and viewRow(0) each stay ahead of their second-window rows, which copy from
    // them when synchronised.
    rows << startDirRow(0) << startDirRow(1);
    rows << columnRow(0) << columnRow(1) << zipColumnsRow();
    rows << viewRow(0) << viewRow(1);
    rows << fkeyRow(0) << fkeyRow(1);
    rows << numberedRow(QStringLiteral("CommandLines"), QStringLiteral("CommandLines"),
                        &TOptions::CommandLines, 10);
    rows << recentDirRow(0) << recentDirRow(1);
    rows << pairsRow(QStringLiteral("StdDirs"), QStringLiteral("StdDirs"),
                     QStringLiteral("StdDirCap"), &TOptions::StdDirs, false);
    rows << pairsRow(QStringLiteral("StdFilter"), QStringLiteral("Filter"), QStringLiteral("Mask"),
                     &TOptions::StdFilters, true);
    rows << numberedRow(QStringLiteral("Mask"), QStringLiteral("Mask"), &TOptions::MaskHistory, 10);
    rows << currentFilterRow(0) << currentFilterRow(1);
    rows << intRow(kCurrentFilter, QStringLiteral("DateSinceList"), &TOptions::DateSinceList);
    const QString hex = QStringLiteral("HexEditor");
    rows << intRow(hex, QStringLiteral("OffsetDisplay"), &TOptions::HexOffsetDisplay,
                   [](int v) { return inRange(v, 0, 3); });
    rows << intRow(hex, QStringLiteral("BytesPerLine"), &TOptions::HexBytesPerLine,
                   [](int v) { return inRange(v, 1, 256); });
    rows << intRow(hex, QStringLiteral("BytesPerCol"), &TOptions::HexBytesPerCol,
                   [](int v) { return inRange(v, 1, 256); });
    rows << intRow(hex, QStringLiteral("Translation"), &TOptions::HexTranslation,
                   [](int v) { return inRange(v, 0, 4); });
    rows << stringRow(kOthers, QStringLiteral("IrfanViewPath"), &TOptions::IrfanViewPath);
    rows << stringRow(kOthers, QStringLiteral("CompareProgPath"), &TOptions::CompareProgPath);
    rows << pointRow(QStringLiteral("DirFindWin"), &TOptions::FindDialogPos);
    const QString fileList = QStringLiteral("FileList");
    rows << stringRow(fileList, QStringLiteral("Filename"), &TOptions::ExportFileName);
    rows << intRow(fileList, QStringLiteral("FormatIndex"), &TOptions::ExportFormatIndex,
                   [](int v) { return inRange(v, 0, 2); });
    rows << fixedStringRow(fileList, QStringLiteral("Settings"), &TOptions::ExportSettings, 7);
    const QString printList = QStringLiteral("PrintList");
    rows << stringRow(printList, QStringLiteral("FontName"), &TOptions::PrintFontName);
    rows << intRow(printList, QStringLiteral("FontSize"), &TOptions::PrintFontSize);
    rows << intRow(printList, QStringLiteral("Orientation"), &TOptions::PrintOrientation);
    rows << fixedStringRow(printList, QStringLiteral("Settings"), &TOptions::PrintSettings, 5);
    rows << toolbarsRow() << toolbarStateRow();
    return rows;
}

} // namespace

// Built on the first call and shared afterwards; the static initialisation runs once, even when
// the first calls come from several threads.
const QList<TSettingRow>& SettingsTable() {
    static const QList<TSettingRow> table = buildTable();
    return table;
}

// Each row sees the options as changed by all rows before it.
void ReadSettings(const TOxRegistry& store, TOptions& options, const TLoadContext& context) {
    for (const TSettingRow& row : SettingsTable())
        row.Read(store, options, context);
}

// Changes only the store's memory; the caller writes it with Flush.
void WriteSettings(TOxRegistry& store, const TOptions& options) {
    for (const TSettingRow& row : SettingsTable())
        row.Write(store, options);
}

// A width or height under 50 becomes half the screen's. For example bounds (1900, 10, 30, 400) on
// a 1920 × 1080 screen get width 960, and because 1920 − 1900 = 20 is under 50, left moves to 50,
// giving (50, 10, 960, 400).
QRect CorrectedBounds(const QRect& bounds, const QSize& screen) {
    QRect r = bounds;
    if (r.width() < 50)
        r.setWidth(screen.width() / 2);
    if (r.height() < 50)
        r.setHeight(screen.height() / 2);
    // Only the top-left corner is tested against the bottom and right edges; a negative top or
    // left is left as it is.
    if (screen.height() - r.top() < 50)
        r.moveTop(50);
    if (screen.width() - r.left() < 50)
        r.moveLeft(50);
    return r;
}
