// The main window's side of the settings: loading them at start-up, pushing them into the
// controls, and collecting them from the controls before they are saved at exit.

#include "filelist/TDirView.h"
#include "filelist/ui/TListFileOperator.h"
#include "filelist/ui/TOxListView.h"
#include "fileops/ui/TDosPanel.h"
#include "platform/DriveMap.h"
#include "platform/ui/MessageBox.h"
#include "shell/StoredColor.h"
#include "shell/TNVWMain.h"
#include "shell/TSplashWindow.h"
#include "shell/settings/TOptions.h"
#include "shell/settings/TSettingsStore.h"

#include <QApplication>
#include <QScreen>
#include <QSplitter>

namespace {

TSelAttr selAttrOf(QChar c) {
    // One AttrList character maps as follows: '+' gives SelYes, '-' gives SelNo, and any other
    // character gives SelDontCare. charOf writes SelDontCare back as '*'.
    return c == u'+' ? SelYes : c == u'-' ? SelNo : SelDontCare;
}

QChar charOf(TSelAttr attr) {
    return attr == SelYes ? u'+' : attr == SelNo ? u'-' : u'*';
}

// "AttrList": hidden, read-only, system, archive.
TFilterCriteria criteriaFrom(const TListSettings& s, TFilterCriteria criteria) {
    // The four at() calls need AttrList to hold at least four characters. Criteria fields not set
    // here keep the values the list already had.
    criteria.SelHidden = selAttrOf(s.AttrList.at(0));
    criteria.SelReadOnly = selAttrOf(s.AttrList.at(1));
    criteria.SelSysFile = selAttrOf(s.AttrList.at(2));
    criteria.SelArchive = selAttrOf(s.AttrList.at(3));
    criteria.SelFileSizeFrom = s.SizeFrom;
    criteria.SelFileSizeTo = s.SizeTo;
    // The dates are narrowed to 16 bits, so only the low 16 bits of the stored values survive.
    criteria.SelFileDateFrom = quint16(s.DateFrom);
    criteria.SelFileDateTo = quint16(s.DateTo);
    return criteria;
}

} // namespace

void TNVWMain::LoadAndApplySettings() {
    // A broken store must not stop the start: what was read so far is used.
    try {
        TLoadContext context;
        if (QScreen* screen = QApplication::primaryScreen())
            context.Screen = screen->size();
        context.SearchPath = FSearchPath;
        context.NetworkPresent = platform::DriveMap::instance().networkPresent();
        // A load report message is shown, but whatever was loaded is still applied.
        const TLoadReport report = LoadSettings(Options(), FIniFileName, context);
        if (!report.Message.isEmpty())
            ShowMessageDlg(report.Message, platform::MessageError, 0, platform::ButtonOK);
        if (FSplash)
            FSplash->SetStatus(QStringLiteral("Verzeichnisse lesen"));
        // Runs every registered apply step, so the controls and command objects that register
        // steps must already exist.
        ApplyOptions();
        // The toolbars as they were left, shown or hidden.
        if (!Options().ToolbarState.isEmpty())
            restoreState(Options().ToolbarState);
    } catch (const std::exception&) {
    }
}

void TNVWMain::AddApplyStep(std::function<void(const TOptions&)> step) {
    // Steps run in the order they were added and are never removed; a step added twice runs twice.
    FApplySteps.push_back(std::move(step));
}

void TNVWMain::ApplyOptions() {
    for (const auto& step : FApplySteps)
        step(Options());
}

void TNVWMain::RegisterApplySteps() {
    // Window-level steps come first: geometry, tray, arrangement and the active-window marking.
    // After them, each file window takes its own list settings, Lists[0] for LV1 and Lists[1] for
    // LV2.
    AddApplyStep([this](const TOptions& o) {
        // An empty Bounds leaves the window where it is.
        if (!o.Bounds.isEmpty())
            setGeometry(o.Bounds);
        ApplyTray();
        ApplyArrangement(o);
        ShowActiveWindow();
    });
    AddApplyStep([this](const TOptions& o) {
        ApplyListOptions(LV1, LV1View, o.Lists[0]);
        ApplyListOptions(LV2, LV2View, o.Lists[1]);
    });
}

void TNVWMain::ApplyListOptions(TDirView* list, TOxListView* view, const TListSettings& s) {
    const TOptions& o = Options();
    list->SetDirsOnTop(o.DirsOnTop);
    list->SetSortByExtension(o.SortByExt);
    list->SetSortDirTime(o.SortDirTime);
    list->SetSortAfterUpdate(o.AutoSort);
    list->SetShowDirectories(o.ShowDirs);
    list->SetShowExtension(o.ShowExtension);
    list->SetFileNameDisplay(TFileNameDisplay(o.FileNameDisplay));
    list->SetAbbreviatedSize(o.AbbreviatedSize);
    list->SetAttrSpace(o.AttrUnderline ? QStringLiteral("_") : QString());
    list->SetDateTimeDisplay(TDateTimeDisplay(o.DateTime));
    list->SetShowMaskInHeader(o.ShowFilter);
    list->SetMaxSubDirScanner(o.MaxSDS);
    list->SetShowSubDirSize(o.DirSize);
    list->SetChangeInterval(o.Reload);
    list->SetNoCheckDrives(o.NoCheckDrives);
    list->SetSort(s.SortColumn, s.SortAscending);
    view->SetDDOption(o.DDOption);
    view->SetBringToFront(o.BringToFront);
    view->FileOps()->SetCdromAttr(o.CDROMAttr);
    view->FileOps()->SetConfirmOverwrite(o.ConfirmOverWrite);
    // The mask and the attribute, size and date criteria are restored only with scRestoreFilter;
    // otherwise each list keeps its current filter.
    if (o.scRestoreFilter) {
        list->SetCriteria(criteriaFrom(s, list->Criteria()));
        list->SetMask(s.Mask);
    }
    ApplyListView(view, s);
}

// The look of a file window: columns, style, colours and how items open.
void TNVWMain::ApplyListView(TOxListView* view, const TListSettings& s) {
    const TOptions& o = Options();
    // Widths at their standard values were never sized by the user: they are scaled to the
    // font, and the name column takes what the others leave.
    const std::array<int, 5> standard{TOxListView::kColumnWidths[0], TOxListView::kColumnWidths[1],
                                      TOxListView::kColumnWidths[2], TOxListView::kColumnWidths[3],
                                      TOxListView::kColumnWidths[4]};
    // Example: if all five widths equal kColumnWidths in order, the view uses its default widths;
    // if any one value differs, all five stored widths apply as given.
    if (s.ColWidths == standard)
        view->UseDefaultColumnWidths();
    else
        view->SetColumnWidths(s.ColWidths);
    view->SetColumnOrder(s.ColOrder);
    view->SetViewStyle(s.ViewStyle);
    view->SetDimmHiddenFiles(o.HiddenGrey);
    view->SetCompressedColor(o.UseCompressedColor ? ColorFromStored(o.CompressedColor) : QColor());
    view->SetSingleClickToExec(o.SingleClickExec);
    view->SetGridLines(o.Grid);
    view->setAlternatingRowColors(false);
    view->setAllColumnsShowFocus(o.RowSelect);
}

void TNVWMain::CollectListSettings(TDirView* list, TOxListView* view, TListSettings& s) {
    // This is the counterpart of the check in ApplyListView. A view whose name column follows the
    // width saves the standard widths, so the next start treats them as defaults again.
    if (view->NameColumnFollowsWidth()) {
        for (int n = 0; n < 5; ++n)
            s.ColWidths[size_t(n)] = TOxListView::kColumnWidths[n];
    } else {
        s.ColWidths = view->ColumnWidths();
    }
    s.ColOrder = view->ColumnOrder();
    s.ViewStyle = view->ViewStyle();
    s.SortColumn = list->SortColumn();
    s.SortAscending = list->SortAscending();
    s.Mask = list->Mask();
    const TFilterCriteria& c = list->Criteria();
    s.AttrList = QString(charOf(c.SelHidden)) + charOf(c.SelReadOnly) + charOf(c.SelSysFile) +
                 charOf(c.SelArchive);
    // File sizes above 2147483647 are clamped to the int range before they are saved.
    s.SizeFrom = int(qMin<qint64>(c.SelFileSizeFrom, 2147483647));
    s.SizeTo = int(qMin<qint64>(c.SelFileSizeTo, 2147483647));
    s.DateFrom = c.SelFileDateFrom;
    s.DateTo = c.SelFileDateTo;
}

void TNVWMain::CollectAndSaveSettings() {
    TOptions& o = Options();
    // A maximised window keeps its normal bounds for the next start.
    o.Bounds = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    // WindowState is 2 when maximised, 1 when minimised with TrayApp set, and 0 otherwise, so a
    // window minimised without TrayApp stores 0.
    o.WindowState = isMaximized() ? 2 : isMinimized() && o.TrayApp ? 1 : 0;
    CollectListSettings(LV1, LV1View, o.Lists[0]);
    // The second list's settings and start directory are collected only while it is shown;
    // otherwise Lists[1] keeps the values that were loaded.
    if (SecondFileWinShown()) {
        CollectListSettings(LV2, LV2View, o.Lists[1]);
        o.Lists[1].StartDir = LV2->Path();
    }
    // With SyncDisplay, the second window saves the first window's widths whether or not it was
    // shown.
    if (o.SyncDisplay)
        o.Lists[1].ColWidths = o.Lists[0].ColWidths;
    o.Lists[0].StartDir = LV1->Path();
    CollectWindowLayout(o);
    CollectQuickViewSettings(o);
    // Only the first ten entries of the command history are stored.
    o.CommandLines = FDosPanel->History().mid(0, 10);
    o.ToolbarState = saveState();
    const QString error = SaveSettings(o, FIniFileName);
    // A non-empty error string from saving is shown as an error message; the save is not retried.
    if (!error.isEmpty())
        ShowMessageDlg(error, platform::MessageError, 0, platform::ButtonOK);
}
