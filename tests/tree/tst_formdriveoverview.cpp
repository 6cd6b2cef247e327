/*
 * Builds TFormDriveOverView over a TDriveInfo loaded from a drive map. It checks the rows and
 * column texts, the bold totals row, the removable media switch, the refresh and help buttons, and
 * the dialog's height on screen. start() creates fixture, info and form in that order for the map
 * a test needs, and cleanup() destroys them in reverse. Sizes are compared against FormatSize with
 * the program's format locale, not against fixed strings.
 */
#include "filelist/BaseUtils.h"
#include "platform/Locale.h"
#include "support/DriveFixture.h"
#include "support/TestEnvironment.h"
#include "tree/TDriveInfo.h"
#include "tree/ui/TFormDriveOverView.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

using namespace platform;

namespace {

// C: with a label that needs care, a CD-ROM with a disc, an empty removable drive.
const QByteArray kMap =
    "[C]\nPath=c\nType=fixed\nSerial=1234-ABCD\nSize=1000000000\nFree=250000000\n"
    "FileSystem=NTFS\nLabel=\xEF\xBB\xBF"
    "a?b \xF0\x9F\x93\x80...\n"
    "[D]\nPath=cd\nType=cdrom\nSerial=0x00ff0001\nSize=700000000\nFree=0\nFileSystem=CDFS\n"
    "[E]\nType=removable\n";

// Builds count fixed drives starting at C:, all on the same host folder. Each has its own serial
// and 4096 bytes of which 1024 are free. The letters C through Z allow 24 drives, which
// staysOnTheScreen uses in full.
QByteArray manyDrives(int count) {
    QByteArray map;
    for (int i = 0; i < count; ++i)
        map += "[" + QByteArray(1, char('C' + i)) +
               "]\nPath=c\nType=fixed\nSerial=" + QByteArray::number(i + 1) +
               "\nSize=4096\nFree=1024\n";
    return map;
}

// The first-column text of every top-level row, the totals row included.
QStringList captions(const QTreeWidget* list) {
    QStringList result;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        result << list->topLevelItem(i)->text(0);
    return result;
}

} // namespace

// The overview dialog: its rows and texts, the totals row, the removable media switch,
// refreshing, and its height.
class TestFormDriveOverView : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    std::unique_ptr<DriveFixture> fx;
    std::unique_ptr<TDriveInfo> info;
    std::unique_ptr<TFormDriveOverView> form;

    void start(const QByteArray& map) {
        fx = std::make_unique<DriveFixture>(map);
        info = std::make_unique<TDriveInfo>(DriveMap::instance());
        // Load reads the map into info before the form fills its list from it.
        info->Load();
        form = std::make_unique<TFormDriveOverView>(*info);
    }

private slots:
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }
    void cleanup() {
        form.reset();
        info.reset();
        fx.reset();
    }

    void rowsAndTotals() {
        start(kMap);
        QCOMPARE(form->windowTitle(), QStringLiteral("Laufwerksübersicht"));
        form->show();
        QTreeWidget* list = form->DriveList;
        // By default only C: and the total are listed; the CD-ROM and the removable drive are
        // hidden.
        QCOMPARE(captions(list), QStringList({info->PrettyName(u'C'), QStringLiteral("Gesamt:")}));
        const QLocale locale = formatLocale();
        const QTreeWidgetItem* c = list->topLevelItem(0);
        QCOMPARE(c->text(1), QStringLiteral("NTFS"));
        // The serial is shown in lower case.
        QCOMPARE(c->text(2), QStringLiteral("1234-abcd"));
        QCOMPARE(c->text(3), FormatSize(1000000000, true, locale));
        // Used space is size minus free: 1000000000 − 250000000 = 750000000.
        QCOMPARE(c->text(4), FormatSize(750000000, true, locale));
        QCOMPARE(c->text(5), FormatSize(250000000, true, locale));
        // Free share as a percentage with one decimal and a comma: 250000000 / 1000000000 gives
        // 25,0.
        QCOMPARE(c->text(6), QStringLiteral("25,0"));
        QVERIFY(c->textAlignment(3) & Qt::AlignRight);
        QVERIFY(!c->icon(0).isNull());
        const QTreeWidgetItem* total = list->topLevelItem(1);
        QVERIFY(total->font(0).bold());
        QVERIFY(total->icon(0).isNull());
        QVERIFY(total->text(1).isEmpty() && total->text(2).isEmpty());
        // With C: as the only listed drive, the total size equals C:'s size.
        QCOMPARE(total->text(3), c->text(3));
        // The totals row starts both selected and current.
        QVERIFY(total->isSelected());
        QCOMPARE(list->currentItem(), total);
        // The columns fill the list: the last takes what the others leave, less a pixel each.
        int sum = 0;
        for (int column = 0; column < 7; ++column)
            sum += list->columnWidth(column);
        // Seven columns, so seven pixels are left over.
        QCOMPARE(sum, list->viewport()->width() - 7);
    }

    void removableMediaOnClick() {
        start(kMap);
        // Switched off explicitly before showing, so the click below turns it on.
        form->SetShowRemovable(false);
        form->show();
        QCOMPARE(form->DriveList->topLevelItemCount(), 2);
        QTest::mouseClick(form->chkRemovable, Qt::LeftButton, {},
                          form->chkRemovable->rect().center());
        QVERIFY(form->ShowRemovable());
        // The CD-ROM with its disc now; the empty removable drive never.
        QCOMPARE(captions(form->DriveList),
                 QStringList(
                     {info->PrettyName(u'C'), info->PrettyName(u'D'), QStringLiteral("Gesamt:")}));
        // The CD-ROM's map has Free=0, so its free share is 0,0.
        QCOMPARE(form->DriveList->topLevelItem(1)->text(6), QStringLiteral("0,0"));
    }

    void refreshReadsAfresh() {
        start(kMap);
        form->show();
        // Free space on C: is doubled to 500000000. The map reload and then the button bring 50,0
        // into the list.
        fx->writeMap(QByteArray(kMap).replace("Free=250000000", "Free=500000000"));
        DriveMap::instance().reload();
        form->btnRefresh->click();
        QCOMPARE(form->DriveList->topLevelItem(0)->text(6), QStringLiteral("50,0"));
        QSignalSpy help(form.get(), &TFormDriveOverView::HelpRequested);
        form->bntHelp->click();
        QCOMPARE(help.count(), 1);
        // The help request carries the number as an int.
        QCOMPARE(help.first().at(0).toInt(), 2000);
    }

    void growsToShowTheRowsButNotPastTheScreen() {
        start(manyDrives(6));
        form->show();
        // Six drives plus the totals row.
        QCOMPARE(form->DriveList->topLevelItemCount(), 7);
        const int shown = form->height();
        // The shown height is what WantedHeight gives for seven rows, so no scroll bar is needed.
        QCOMPARE(shown, form->WantedHeight(7));
        QCOMPARE(form->DriveList->verticalScrollBar()->isVisible(), false);
        // It never shrinks.
        fx->writeMap(manyDrives(2));
        DriveMap::instance().reload();
        info->Load();
        // FillList refills from the two-drive map, and the window keeps its taller height.
        form->FillList();
        QCOMPARE(form->DriveList->topLevelItemCount(), 3);
        QCOMPARE(form->height(), shown);
    }

    void staysOnTheScreen() {
        start(manyDrives(24));
        // Rows tall enough that 25 of them cannot fit on the screen.
        const int available = form->screen()->availableGeometry().height();
        QFont font = form->font();
        // A pixel size of a twentieth of the available height makes 25 rows taller than the
        // screen.
        font.setPixelSize(available / 20);
        form->setFont(font);
        form->show();
        QCOMPARE(form->DriveList->topLevelItemCount(), 25);
        QVERIFY(form->WantedHeight(25) > available);
        // The whole frame fits within the available height even though more is wanted.
        QVERIFY(form->frameGeometry().height() <= available);
        // The window is clamped to the screen, not collapsed.
        QVERIFY(form->height() > 200);
    }
};

QTEST_MAIN(TestFormDriveOverView)
#include "tst_formdriveoverview.moc"
