#include "support/DriveFixture.h"
#include "support/TestEnvironment.h"
#include "tree/TDriveInfo.h"
#include "tree/TDriveTreeModel.h"
#include "tree/TTreeNode.h"
#include "tree/ui/TDriveView.h"
#include "tree/ui/TOxDriveComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

using namespace platform;

namespace {

// A: a floppy drive the tree leaves out (no root there), C: fixed, D: a CD-ROM with a
// label that needs care, E: a removable drive without a medium, R: a RAM disk, and a network.
const QByteArray kMap = "[A]\nType=removable\n"
                        "[C]\nPath=c\nType=fixed\n"
                        "[D]\nPath=cd\nType=cdrom\nLabel=\xEF\xBB\xBF"
                        "a?b \xF0\x9F\x93\x80...\n"
                        "[E]\nType=removable\n"
                        "[R]\nPath=ram\nType=ramdisk\n"
                        "[Network]\nPresent=1\n\\\\SRV\\SHARE=share\n";

// Concatenates DriveAt for every item, so the string follows item order and is empty for an empty
// combo.
QString lettersOf(const TOxDriveComboBox& combo) {
    QString letters;
    for (int i = 0; i < combo.count(); ++i)
        letters += combo.DriveAt(i);
    return letters;
}

} // namespace

// The drive combo: its item list, the drive it accepts, the link with the tree both ways,
// Esc, and the width of its list.
class TestDriveCombo : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Remade by start for each test, with kMap or a test's own map.
    std::unique_ptr<DriveFixture> fx;
    std::unique_ptr<TDriveInfo> info;
    // Neither tree nor combo has a parent, so followsTheTree can destroy the tree alone while the
    // combo lives on.
    std::unique_ptr<TDriveView> tree;
    std::unique_ptr<TOxDriveComboBox> combo;

    // Gives an empty string when no log was written, which is what rows without a beep compare
    // against.
    QString log() const {
        QFile file(fx->path(QStringLiteral("automation.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QChar treeDrive() const {
        const TDriveTreeModel* model = tree->Model();
        return model->Selected() ? model->GetDrive(model->Selected()) : QChar();
    }
    // Opens the list, moves to the drive's item and closes the list with key.
    void choose(QChar drive, Qt::Key key = Qt::Key_Return) {
        // Down opens the list; the row is then set on the view directly, and key sent to the view
        // closes it. A failed QVERIFY here leaves only this helper, not the calling test.
        QTest::keyClick(combo.get(), Qt::Key_Down);
        QVERIFY(combo->ListOpen());
        combo->view()->setCurrentIndex(combo->model()->index(combo->IndexOfDrive(drive), 0));
        QTest::keyClick(combo->view(), key);
        QVERIFY(!combo->ListOpen());
    }

    void start(const QByteArray& map = kMap) {
        fx = std::make_unique<DriveFixture>(map);
        // Set before the info, tree and combo are made, so anything they log lands in the fixture.
        qputenv("NORVANE_AUTOMATION", fx->path(QStringLiteral("automation.log")).toLocal8Bit());
        info = std::make_unique<TDriveInfo>(DriveMap::instance());
        info->Load();
        tree = std::make_unique<TDriveView>(*info, DriveMap::instance());
        tree->Model()->RefreshDrives(false, dsDisplayName);
        tree->SetDirectory(QStringLiteral("C:\\"));
        // Not linked to the tree yet; tests call SetDriveView themselves.
        combo = std::make_unique<TOxDriveComboBox>(*info);
        combo->show();
        combo->setFocus();
    }

private slots:
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }
    void cleanup() {
        combo.reset();
        tree.reset();
        info.reset();
        // Unset before the fixture whose path it names is destroyed.
        qunsetenv("NORVANE_AUTOMATION");
        fx.reset();
    }

    void itemListFollowsTypesAndNetwork_data() {
        QTest::addColumn<TDriveTypes>("types");
        QTest::addColumn<bool>("network");
        QTest::addColumn<QString>("letters");
        // The default mask lists A:, C:, D:, E: and R:; turning the network on adds the backslash
        // at the end.
        QTest::newRow("default") << kDriveTypesKnown << false << "ACDER";
        QTest::newRow("with network") << kDriveTypesKnown << true << "ACDER\\";
        QTest::newRow("fixed") << DriveTypeBit(dtFixed) << false << "C";
        QTest::newRow("fixed and CD-ROM")
            << (DriveTypeBit(dtFixed) | DriveTypeBit(dtCDROM)) << false << "CD";
        QTest::newRow("removable") << DriveTypeBit(dtFloppy) << false << "AE";
        // The network is a remote drive: without that type it stays out.
        QTest::newRow("network but not remote") << DriveTypeBit(dtFixed) << true << "C";
        // Only the unknown type leaves the list empty, and then Drive is not checked.
        QTest::newRow("unknown only") << DriveTypeBit(dtUnknown) << true << "";
    }
    void itemListFollowsTypesAndNetwork() {
        QFETCH(TDriveTypes, types);
        QFETCH(bool, network);
        QFETCH(QString, letters);
        start();
        // Before any change the defaults give ACDER with C: current.
        QCOMPARE(lettersOf(*combo), QStringLiteral("ACDER"));
        QCOMPARE(combo->Drive(), QChar(u'C'));
        combo->SetDriveTypes(types);
        combo->SetShowNetwork(network);
        QCOMPARE(lettersOf(*combo), letters);
        // Drive's item, or the first one when Drive is no longer listed.
        if (!letters.isEmpty()) {
            // When C: drops out Drive moves to the first item; for the removable row "AE" that is
            // A:.
            const QChar expected = letters.contains(u'C') ? QChar(u'C') : letters.front();
            QCOMPARE(combo->Drive(), expected);
            QCOMPARE(combo->DriveAt(combo->currentIndex()), expected);
        }
    }

    void networkNeedsOne() {
        // This map has no network section, so SetShowNetwork(true) is refused and ShowNetwork
        // reads back false.
        start("[C]\nPath=c\nType=fixed\n");
        combo->SetShowNetwork(true);
        QVERIFY(!combo->ShowNetwork());
        QCOMPARE(lettersOf(*combo), QStringLiteral("C"));
    }

    void itemsShowTheChosenName_data() {
        QTest::addColumn<int>("style");
        QTest::newRow("pretty") << int(doPrettyName);
        QTest::newRow("display") << int(doDisplayName);
        QTest::newRow("long pretty") << int(doLongPrettyName);
    }
    void itemsShowTheChosenName() {
        QFETCH(int, style);
        start();
        // For each style the item text of D: must equal info->VolumeName with that style.
        combo->SetDisplayStyle(TVolumeDisplayStyle(style));
        const QString name = info->VolumeName(u'D', TVolumeDisplayStyle(style));
        QVERIFY(name.contains(QString::fromUtf8("\xF0\x9F\x93\x80")));
        QCOMPARE(combo->DriveName(u'D'), name);
        QCOMPARE(combo->itemText(combo->IndexOfDrive(u'D')), name);
        QCOMPARE(combo->accessibleName(), QStringLiteral("Laufwerk"));
        // The item height is the font height, floored at 10, plus 2; a 13 pixel font gives 15, a 7
        // pixel font gives 12.
        QCOMPARE(combo->ItemHeight(), std::max(10, combo->fontMetrics().height()) + 2);
        // Drawing asks for the names and icons afresh; it must not fail on any of them.
        combo->showPopup();
        // Drawing the open list and the closed combo must both give a picture.
        QVERIFY(!combo->view()->grab().isNull());
        combo->hidePopup();
        QVERIFY(!combo->grab().isNull());
    }

    void setDriveAcceptsOnlyListedDrives_data() {
        QTest::addColumn<QChar>("drive");
        QTest::addColumn<QChar>("expected");
        // Lower case is accepted as upper case; an empty removable drive is still listed and
        // accepted. Every rejected letter leaves C:.
        QTest::newRow("lower case") << QChar(u'd') << QChar(u'D');
        QTest::newRow("empty removable") << QChar(u'E') << QChar(u'E');
        QTest::newRow("no such drive") << QChar(u'Q') << QChar(u'C');
        QTest::newRow("excluded type") << QChar(u'R') << QChar(u'C');
        QTest::newRow("network not shown") << QChar(u'\\') << QChar(u'C');
        QTest::newRow("never valid") << QChar(u'[') << QChar(u'C');
        QTest::newRow("not a drive") << QChar(u'1') << QChar(u'C');
    }
    void setDriveAcceptsOnlyListedDrives() {
        QFETCH(QChar, drive);
        QFETCH(QChar, expected);
        start();
        // Taking the RAM bit out of the mask makes R: an excluded type for the row that asks for
        // it.
        combo->SetDriveTypes(kDriveTypesKnown & ~DriveTypeBit(dtRAM));
        QSignalSpy changed(combo.get(), &TOxDriveComboBox::DriveChanged);
        combo->SetDrive(drive);
        QCOMPARE(combo->Drive(), expected);
        QCOMPARE(combo->DriveAt(combo->currentIndex()), expected);
        // DriveChanged fires once only when the drive really moves away from C:.
        QCOMPARE(changed.count(), expected == u'C' ? 0 : 1);
        // Setting the drive never moves a tree.
        combo->SetDriveView(tree.get());
        tree->SetDirectory(QStringLiteral("C:\\"));
        combo->SetDrive(drive);
        QCOMPARE(treeDrive(), QChar(u'C'));
    }

    void followsTheTree() {
        start();
        // R: maps to the fixture's ram directory, so sub must exist before the tree can enter
        // R:\sub.
        QDir().mkpath(fx->path(QStringLiteral("ram/sub")));
        tree->SetDirectory(QStringLiteral("R:\\"));
        // Linking takes the tree's current drive at once, here R:.
        combo->SetDriveView(tree.get());
        QCOMPARE(combo->Drive(), QChar(u'R'));
        tree->SetDirectory(QStringLiteral("D:\\"));
        QCOMPARE(combo->Drive(), QChar(u'D'));
        tree->SetDirectory(QStringLiteral("R:\\sub"));
        QCOMPARE(combo->Drive(), QChar(u'R'));
        // Unlinked, it stays.
        combo->SetDriveView(nullptr);
        tree->SetDirectory(QStringLiteral("C:\\"));
        QCOMPARE(combo->Drive(), QChar(u'R'));
        // A tree destroyed first leaves no dangling link.
        combo->SetDriveView(tree.get());
        // Destroying the tree must clear DriveView; choosing afterwards still sets the combo's
        // drive.
        tree.reset();
        QVERIFY(!combo->DriveView());
        choose(u'D');
        QCOMPARE(combo->Drive(), QChar(u'D'));
    }

    void choosingSwitchesTheTree_data() {
        QTest::addColumn<QChar>("drive");
        QTest::addColumn<QChar>("expected"); // the combo's and the tree's drive after it
        QTest::addColumn<QString>("beeps");
        QTest::newRow("fixed") << QChar(u'R') << QChar(u'R') << "";
        QTest::newRow("CD-ROM") << QChar(u'D') << QChar(u'D') << "";
        // The tree enters the empty drive's root, with the beep, and the combo stays.
        QTest::newRow("empty removable") << QChar(u'E') << QChar(u'E') << "BEEP\tError\n";
        // The tree has no root for A: and stays; the combo returns to it.
        QTest::newRow("no root in the tree") << QChar(u'A') << QChar(u'C') << "";
    }
    void choosingSwitchesTheTree() {
        QFETCH(QChar, drive);
        QFETCH(QChar, expected);
        QFETCH(QString, beeps);
        start();
        tree->show();
        combo->SetDriveView(tree.get());
        QCOMPARE(combo->Drive(), QChar(u'C'));
        // Closing with Return must emit CloseUp once, with true as its argument.
        QSignalSpy closeUp(combo.get(), &TOxCustomComboBox::CloseUp);
        choose(drive);
        QCOMPARE(closeUp.count(), 1);
        QVERIFY(closeUp.first().at(0).toBool());
        QCOMPARE(treeDrive(), expected);
        QCOMPARE(combo->Drive(), expected);
        QCOMPARE(combo->DriveAt(combo->currentIndex()), expected);
        QCOMPARE(log(), beeps);
        // What was committed is what Esc returns to.
        choose(u'R' == expected ? u'C' : u'R', Qt::Key_Escape);
        QCOMPARE(combo->Drive(), expected);
    }

    void escapeRestoresTheCommittedDrive() {
        start();
        combo->SetDriveView(tree.get());
        QSignalSpy treeChanged(tree.get(), &TDriveView::DirectoryChanged);
        QTest::keyClick(combo.get(), Qt::Key_Down);
        // Moving through the open list changes Drive, not the tree.
        combo->view()->setCurrentIndex(combo->model()->index(combo->IndexOfDrive(u'D'), 0));
        QCOMPARE(combo->Drive(), QChar(u'D'));
        QTest::keyClick(combo->view(), Qt::Key_Down);
        QCOMPARE(combo->Drive(), QChar(u'E'));
        QCOMPARE(treeChanged.count(), 0);
        // Esc returns to C:, and the tree emits no DirectoryChanged at any point.
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        QVERIFY(!combo->ListOpen());
        QCOMPARE(combo->Drive(), QChar(u'C'));
        QCOMPARE(combo->DriveAt(combo->currentIndex()), QChar(u'C'));
        QCOMPARE(treeChanged.count(), 0);
        QCOMPARE(treeDrive(), QChar(u'C'));
    }

    void listWidthMakesRoomForIconAndScrollBar_data() {
        QTest::addColumn<int>("drives");
        QTest::addColumn<bool>("scrollBar");
        // With 18 rows shown, 18 drives fit without a scroll bar and 19 need one.
        QTest::newRow("18 drives, 18 rows") << 18 << false;
        QTest::newRow("19 drives, 18 rows") << 19 << true;
    }
    void listWidthMakesRoomForIconAndScrollBar() {
        QFETCH(int, drives);
        QFETCH(bool, scrollBar);
        QByteArray map;
        for (int i = 0; i < drives; ++i)
            map += "[" + QByteArray(1, char('C' + i)) + "]\nPath=c\nType=fixed\nLabel=Platte " +
                   QByteArray::number(i * 1000) + "\n";
        start(map);
        combo->SetDropDownCount(18);
        // The combo is made narrow so the list width must come from the names, not from the combo.
        combo->resize(40, combo->height());
        QCOMPARE(combo->count(), drives);
        int widest = 0;
        for (int i = 0; i < drives; ++i)
            widest = std::max(widest, combo->fontMetrics().horizontalAdvance(
                                          info->PrettyName(QChar(char16_t(u'C' + i)))));
        // The widest pretty name plus 8 plus 22, and the scroll bar extent when one is needed; a
        // widest name of 120 pixels gives 150 without the bar.
        int expected = widest + 8 + 22;
        if (scrollBar)
            expected +=
                combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, combo->view());
        QCOMPARE(combo->DropDownWidth(), expected);
        combo->showPopup();
        QCOMPARE(combo->view()->verticalScrollBar()->isVisible(), scrollBar);
        // The popup window may be wider than DropDownWidth but not narrower.
        QVERIFY(combo->view()->window()->width() >= expected);
        combo->hidePopup();
    }
};

QTEST_MAIN(TestDriveCombo)
#include "tst_drivecombo.moc"
