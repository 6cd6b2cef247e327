/*
 * Shows a dialog that lists drives in a seven-column QTreeWidget built from ReadDriveOverview,
 * followed by a bold total row that starts selected. FillList rebuilds the list on every show, on
 * the refresh action or its button, and when the user clicks the removable-media checkbox. After
 * each fill the dialog grows to fit its rows, up to the screen's height. On the first show only,
 * the column widths are scaled to the list's real viewport width.
 */
#include "tree/ui/TFormDriveOverView.h"

#include "filelist/BaseUtils.h"
#include "platform/Locale.h"
#include "platform/ui/StockIcons.h"
#include "platform/ui/WaitCursor.h"
#include "tree/TDriveOverview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Caption is UTF-8 text, Width is the design width in pixels, and Right right-aligns the cells and
// the header.
struct TColumn {
    const char* Caption;
    int Width;
    bool Right;
};

// The widths add up to 550, which sets the initial dialog width and is the base for the
// proportional scaling in ScaleColumns.
const TColumn kColumns[] = {
    {"Laufwerk", 120, false}, {"Dateisys.", 60, false}, {"Seriennummer", 85, false},
    {"Größe", 75, true},      {"Belegt", 75, true},     {"Frei", 75, true},
    {"Frei [%]", 60, true},
};
constexpr int kColumnCount = int(std::size(kColumns));

// The item joins the list when it is constructed. A negative image index shows no icon, negative
// used and free values display as zero, and the percent column stays empty without HasPercent.
QTreeWidgetItem* itemOf(const TDriveOverviewRow& row, QTreeWidget* list) {
    const QLocale locale = platform::formatLocale();
    auto* item = new QTreeWidgetItem(list);
    item->setText(0, row.Caption);
    if (row.ImageIndex >= 0)
        item->setIcon(0, platform::IconList::instance().icon(row.ImageIndex));
    item->setText(1, row.FileSystem);
    item->setText(2, row.Serial);
    item->setText(3, FormatSize(quint64(row.Size), true, locale));
    item->setText(4, FormatSize(quint64(std::max<qint64>(row.Used, 0)), true, locale));
    item->setText(5, FormatSize(quint64(std::max<qint64>(row.Free, 0)), true, locale));
    if (row.HasPercent)
        item->setText(6, FormatFreePercent(row.FreePercent, locale));
    for (int column = 0; column < kColumnCount; ++column)
        if (kColumns[column].Right)
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

TFormDriveOverView::TFormDriveOverView(TDriveInfo& info, QWidget* parent)
    : QDialog(parent), FInfo(info) {
    setObjectName(QStringLiteral("FormDriveOverView"));
    setWindowTitle(QStringLiteral("Laufwerksübersicht"));
    // The system menu only: no help button in the title bar, no minimising.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    DriveList = new QTreeWidget(this);
    DriveList->setObjectName(QStringLiteral("DriveList"));
    DriveList->setAccessibleName(QStringLiteral("Laufwerke"));
    DriveList->setRootIsDecorated(false);
    DriveList->setItemsExpandable(false);
    DriveList->setUniformRowHeights(true);
    DriveList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DriveList->setSelectionBehavior(QAbstractItemView::SelectRows);
    DriveList->setSelectionMode(QAbstractItemView::SingleSelection);
    DriveList->setSortingEnabled(false);
    DriveList->header()->setSectionsClickable(false);
    DriveList->header()->setStretchLastSection(false);
    DriveList->setColumnCount(kColumnCount);
    QStringList captions;
    for (int column = 0; column < kColumnCount; ++column) {
        captions << QString::fromUtf8(kColumns[column].Caption);
        DriveList->setColumnWidth(column, kColumns[column].Width);
    }
    DriveList->setHeaderLabels(captions);
    for (int column = 0; column < kColumnCount; ++column)
        if (kColumns[column].Right)
            DriveList->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);

    chkRemovable = new QCheckBox(QStringLiteral("&Entnehmbare Medien anzeigen"), this);
    chkRemovable->setObjectName(QStringLiteral("chkRemovable"));
    chkRemovable->setToolTip(QStringLiteral("Disketten- und CD-ROM Laufwerke berücksichtigen"));
    // clicked fires only for the user's click, so SetShowRemovable changes the box without
    // refilling the list.
    connect(chkRemovable, &QCheckBox::clicked, this, [this] { FillList(); });

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setToolTip(QStringLiteral("Fenster schließen"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* actRefresh = new QAction(QStringLiteral("&Aktualisieren"), this);
    actRefresh->setObjectName(QStringLiteral("ActRefresh"));
    connect(actRefresh, &QAction::triggered, this, [this] { FillList(); });
    addAction(actRefresh);
    // The button triggers the action, so both routes share the action's single FillList
    // connection.
    btnRefresh = new QPushButton(actRefresh->text(), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    connect(btnRefresh, &QPushButton::clicked, actRefresh, &QAction::trigger);

    bntHelp = new QPushButton(QStringLiteral("&Hilfe"), this);
    bntHelp->setObjectName(QStringLiteral("bntHelp"));
    bntHelp->setToolTip(QStringLiteral("Erweiterte Hilfe anzeigen"));
    connect(bntHelp, &QPushButton::clicked, this, [this] { emit HelpRequested(kHelpContext); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkRemovable);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnRefresh);
    buttons->addWidget(bntHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DriveList, 1);
    layout->addLayout(buttons);

    int width = 0;
    for (const TColumn& column : kColumns)
        width += column.Width;
    // The columns' 550 pixels plus the list frame and margins on both sides give the starting
    // width. The height of 200 is only a start, because GrowToRows enlarges it after each fill.
    resize(width + 2 * DriveList->frameWidth() + 2 * layout->contentsMargins().left() + 4, 200);
}

bool TFormDriveOverView::ShowRemovable() const {
    return chkRemovable->isChecked();
}

void TFormDriveOverView::SetShowRemovable(bool value) {
    chkRemovable->setChecked(value);
}

void TFormDriveOverView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The list is filled on every show, so the figures are read fresh each time the dialog opens.
    FillList();
    if (!FColumnsScaled) {
        FColumnsScaled = true;
        // Scaling waits for the first show because the viewport's width is known only once the
        // dialog is laid out.
        ScaleColumns();
    }
}

void TFormDriveOverView::FillList() {
    const platform::WaitCursor wait;
    // Updates stay off while rows are rebuilt, so the list repaints once at the end.
    DriveList->setUpdatesEnabled(false);
    DriveList->clear();
    const TDriveOverview overview = ReadDriveOverview(FInfo, ShowRemovable());
    for (const TDriveOverviewRow& row : overview.Rows)
        itemOf(row, DriveList);
    QTreeWidgetItem* total = itemOf(overview.Total, DriveList);
    QFont bold = DriveList->font();
    bold.setBold(true);
    for (int column = 0; column < kColumnCount; ++column)
        total->setFont(column, bold);
    DriveList->setCurrentItem(total);
    total->setSelected(true);
    DriveList->setUpdatesEnabled(true);
    GrowToRows();
}

int TFormDriveOverView::WantedHeight(int rows) const {
    // Example: 5 rows at 20 pixels, 50 pixels of dialog outside the list, and a 24-pixel header
    // with 1-pixel frames (chrome 28) give 100 + 50 + 28 = 178. The floors 17 and 26 apply when
    // the measured sizes are smaller.
    const int rowHeight = std::max(17, DriveList->sizeHintForRow(0));
    const int outside = height() - DriveList->height();
    const int chrome =
        std::max(26, DriveList->header()->sizeHint().height() + 2 * DriveList->frameWidth() + 2);
    return rows * rowHeight + outside + chrome;
}

void TFormDriveOverView::GrowToRows() {
    int wanted = WantedHeight(DriveList->topLevelItemCount());
    // A dialog taller than the screen would hide its buttons: the list scrolls instead.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const int frame = frameGeometry().height() - geometry().height();
        // The window frame's height is subtracted so that the whole dialog, title bar included,
        // fits the available screen area.
        wanted = std::min(wanted, screen->availableGeometry().height() - std::max(frame, 0));
    }
    // The dialog only grows: a shorter list never shrinks it.
    if (wanted > height())
        resize(width(), wanted);
}

// Each column except the last gets its design width times listWidth / 550, rounded. Example: at
// 660 pixels the first six become 144, 72, 102, 90, 90 and 90, totalling 588, and the last gets
// 660 − 588 − 7 = 65, at least 1.
void TFormDriveOverView::ScaleColumns() {
    const int listWidth = DriveList->viewport()->width();
    int sum = 0;
    for (const TColumn& column : kColumns)
        sum += column.Width;
    int used = 0;
    for (int column = 0; column + 1 < kColumnCount; ++column) {
        const int width = int(std::lround(double(kColumns[column].Width) * listWidth / sum));
        DriveList->setColumnWidth(column, width);
        used += width;
    }
    DriveList->setColumnWidth(kColumnCount - 1, std::max(1, listWidth - used - kColumnCount));
}
