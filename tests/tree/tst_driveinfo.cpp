/*
 * Tests TDriveInfo without a GUI against a fixture map. The map has empty removable and CD drives,
 * a fixed drive whose directory is missing, a long label and two remote drives, only one of which
 * names its share. init loads the info from the DriveMap singleton, and the tests read single
 * drives through Data and the name and icon accessors. They cover the values made at construction,
 * the range checks that throw EConvertError, reloading a changed map, the groups that
 * ReadDriveStatus fills, reads on first use, ResetDrive, the network slot and readiness by listing
 * a root.
 */
#include "platform/StockIconIndex.h"
#include "support/DriveFixture.h"
#include "tree/TDriveInfo.h"

#include <QTest>

using namespace platform;

namespace {

// G: claims Ready=1 but its directory does not exist; Y: is remote without a Remote key; Z:'s
// Remote differs in case from the share in the network section.
const QByteArray kMap = "[A]\nType=removable\n"
                        "[C]\nPath=c\nType=fixed\n"
                        "[D]\nPath=cd\nType=cdrom\nLabel=DATA\nSerial=1234-ABCD\n"
                        "[E]\nType=removable\n"
                        "[F]\nType=cdrom\n"
                        "[G]\nPath=missing\nType=fixed\nReady=1\n"
                        "[L]\nPath=ram\nType=fixed\nLabel=A LABEL LONGER THAN ANY FAT LABEL\n"
                        "[Y]\nPath=share\nType=remote\n"
                        "[Z]\nPath=share\nType=remote\nRemote=\\\\srv\\daten\n"
                        "[Network]\nPresent=1\n\\\\SRV\\DATEN=share\n";

} // namespace

class TestDriveInfo : public QObject {
    Q_OBJECT

    std::unique_ptr<DriveFixture> fx;
    std::unique_ptr<TDriveInfo> info;

private slots:
    void init() {
        fx = std::make_unique<DriveFixture>(kMap);
        info = std::make_unique<TDriveInfo>(DriveMap::instance());
        // Every test relies on a successful Load.
        QVERIFY(info->Load());
    }
    void cleanup() {
        info.reset();
        fx.reset();
    }

    void constructionFillsTypesAndTheNetworkSlot() {
        // Not loaded: C: is not valid, yet its type is already taken from the map, an unmapped Q:
        // is dtNoRootDir and Size is -1 before any read.
        TDriveInfo fresh(DriveMap::instance());
        QVERIFY(!fresh.IsValid(u'C'));
        QCOMPARE(fresh.Data(u'C').DriveType, qint32(dtFixed));
        QCOMPARE(fresh.Data(u'Q').DriveType, qint32(dtNoRootDir));
        QCOMPARE(fresh.Data(u'C').Size, -1);
        // The slot after Z: has the remote type but is never valid.
        QCOMPARE(fresh.Data(u'[').DriveType, qint32(dtRemote));
        QVERIFY(!fresh.IsValid(u'['));
        const TDriveInfoRec net = fresh.Data(u'\\');
        // The network slot is valid, enumerated and ready from construction, with the German name
        // and the neighbourhood icon.
        QVERIFY(net.Valid && net.Enumerated && net.DriveReady);
        QCOMPARE(net.DriveType, qint32(dtRemote));
        QCOMPARE(net.DisplayName, QStringLiteral("Netzwerkumgebung"));
        QCOMPARE(net.PrettyName, net.DisplayName);
        QCOMPARE(net.ImageIndex, int(IconNetworkNeighbourhood));

        // A TDriveInfo built after a fixture without a network section has no valid network slot.
        DriveFixture noNetwork("[C]\nPath=c\n");
        TDriveInfo withoutNetwork(DriveMap::instance());
        QVERIFY(!withoutNetwork.IsValid(u'\\'));
    }

    void rangeChecks() {
        // Data accepts lower case, but the name accessors throw EConvertError with a German
        // message naming the letter.
        QCOMPARE(info->Data(u'c').PIDL, QStringLiteral("C:\\"));
        try {
            info->PrettyName(u'c');
            QFAIL("a lower-case letter must not pass the name accessors");
        } catch (const EConvertError& e) {
            QCOMPARE(e.message(), QStringLiteral("c ist kein gültiges Laufwerk."));
        }
        // Letters outside the range throw in Data and ReadDriveStatus, as lower case does in
        // ImageIndex; IsValid only answers false.
        QVERIFY_THROWS_EXCEPTION(EConvertError, info->Data(u'@'));
        QVERIFY_THROWS_EXCEPTION(EConvertError, info->ImageIndex(u'c'));
        QVERIFY_THROWS_EXCEPTION(EConvertError, info->ReadDriveStatus(u']', dsSize));
        QVERIFY(!info->IsValid(u'c'));
        QVERIFY(!info->IsValid(u'!'));
    }

    void loadFollowsTheMap() {
        QVERIFY(info->IsValid(u'C') && info->IsValid(u'E') && !info->IsValid(u'H'));
        // D: is read first so that the reload below has size and names to clear.
        info->ReadDriveStatus(u'D', dsSize | dsDisplayName);
        fx->writeMap("[C]\nPath=c\n");
        DriveMap::instance().reload();
        QVERIFY(info->Load());
        QVERIFY(!info->IsValid(u'D'));
        QVERIFY(info->Data(u'D').DisplayName.isEmpty());
        // After the reload D: has no name and Size 0, not the -1 seen before a first read.
        QCOMPARE(info->Data(u'D').Size, 0);
    }

    void sizeGroupOnAReadyDrive() {
        // MaxFileNameLen is 0 until the size group is read.
        QCOMPARE(info->Data(u'C').MaxFileNameLen, 0u);
        QVERIFY(info->ReadDriveStatus(u'C', dsSize));
        const TDriveInfoRec c = info->Data(u'C');
        QVERIFY(c.DriveReady);
        QVERIFY(c.Size > 0);
        QVERIFY(c.Free >= 0 && c.Free <= c.Size);
        QVERIFY(c.MaxFileNameLen > 0);
        QVERIFY(!c.FileSystemName.isEmpty());
        // The size group fills size, free space, name length and file system, but no names.
        QVERIFY(c.DisplayName.isEmpty()); // names are another group
    }

    void drivesWithoutReadableMedium_data() {
        QTest::addColumn<QChar>("drive");
        QTest::newRow("empty removable") << QChar(u'E');
        QTest::newRow("empty cd") << QChar(u'F');
        QTest::newRow("space query fails") << QChar(u'G');
    }
    // Each of the three drives still reads successfully, yet comes back not ready with both sizes
    // -1 and serial 0.
    void drivesWithoutReadableMedium() {
        QFETCH(QChar, drive);
        QVERIFY(info->ReadDriveStatus(drive, dsSize));
        const TDriveInfoRec rec = info->Data(drive);
        QVERIFY(!rec.DriveReady);
        QCOMPARE(rec.Size, -1);
        QCOMPARE(rec.Free, -1);
        QCOMPARE(rec.DriveSerial, 0u);
    }

    void names_data() {
        QTest::addColumn<QChar>("drive");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("pretty");
        QTest::addColumn<QString>("longPretty");
        // Rows pass either the name group alone or both groups.
        const int both = dsSize | dsDisplayName;
        QTest::newRow("fixed") << QChar(u'C') << int(dsDisplayName) << "Lokaler Datenträger (C:)"
                               << "C: Lokaler Datenträger"
                               << "C: Lokaler Datenträger";
        QTest::newRow("cd with disc") << QChar(u'D') << both << "DATA (D)"
                                      << "D: DATA"
                                      << "D: DATA";
        QTest::newRow("cd without disc") << QChar(u'F') << both << "CD-ROM"
                                         << "F: CD-ROM"
                                         << "F: CD-ROM";
        QTest::newRow("long label whole")
            << QChar(u'L') << both << "A LABEL LONGER THAN ANY FAT LABEL (L:)"
            << "L: A LABEL LONGER THAN ANY FAT LABEL"
            << "L: A LABEL LONGER THAN ANY FAT LABEL";
        // The display name uses share and server from Z:'s Remote, the pretty name the share
        // alone, and the long pretty name the whole path.
        QTest::newRow("connected share")
            << QChar(u'Z') << int(dsDisplayName) << "daten auf 'srv' (Z:)"
            << "Z: daten"
            << "Z: \\\\srv\\daten";
        // Without a Remote key Y: gets the generic network drive name.
        QTest::newRow("unresolved share")
            << QChar(u'Y') << int(dsDisplayName) << "Netzlaufwerk (Y:)"
            << "Y: Netzlaufwerk"
            << "Y: Netzlaufwerk";
        // Reading both groups on the empty E: leaves all its names empty, while the name group
        // alone fills them.
        QTest::newRow("empty removable keeps names") << QChar(u'E') << both << ""
                                                     << ""
                                                     << "";
        QTest::newRow("removable names alone")
            << QChar(u'E') << int(dsDisplayName) << "Wechseldatenträger (E:)"
            << "E: Wechseldatenträger"
            << "E: Wechseldatenträger";
    }
    void names() {
        QFETCH(QChar, drive);
        QFETCH(int, flags);
        QVERIFY(info->ReadDriveStatus(drive, flags));
        const TDriveInfoRec rec = info->Data(drive);
        QTEST(rec.DisplayName, "display");
        QTEST(rec.PrettyName, "pretty");
        QTEST(rec.LongPrettyName, "longPretty");
    }

    void accessorsReadOnFirstUse() {
        // No ReadDriveStatus first: the accessors read what they need; the unmapped H: gives "H:"
        // and icon -1.
        QCOMPARE(info->PrettyName(u'C'), QStringLiteral("C: Lokaler Datenträger"));
        QCOMPARE(info->VolumeName(u'Z', doLongPrettyName), QStringLiteral("Z: \\\\srv\\daten"));
        QCOMPARE(info->VolumeName(u'Z', doPrettyName), QStringLiteral("Z: daten"));
        QCOMPARE(info->DisplayName(u'H'), QStringLiteral("H:"));
        QCOMPARE(info->ImageIndex(u'H'), -1);
        QCOMPARE(info->ImageIndex(u'C'), int(IconFixedDrive));
        QCOMPARE(info->ImageIndex(u'D'), int(IconCdRom));
        QCOMPARE(info->ImageIndex(u'E'), int(IconRemovableDrive));
        QCOMPARE(info->ImageIndex(u'Z'), int(IconNetworkDrive));
        QCOMPARE(info->ImageIndex(u'A'), int(IconFloppy));
    }

    void genericShellIconFallsBackByType() {
        // A callback result of 3 gives the stock icon for the drive's type, while any other result
        // such as 42 is used as it is.
        TDriveInfo generic(DriveMap::instance(), [](QChar, qint32) { return 3; });
        generic.Load();
        QCOMPARE(generic.ImageIndex(u'A'), int(IconRemovableDrive));
        QCOMPARE(generic.ImageIndex(u'C'), int(IconFixedDrive));
        TDriveInfo own(DriveMap::instance(), [](QChar, qint32) { return 42; });
        own.Load();
        QCOMPARE(own.ImageIndex(u'C'), 42);
    }

    void resetKeepsSomeFacts() {
        // All three groups are read so that ResetDrive has something to clear.
        info->ReadDriveStatus(u'C', dsSize | dsDisplayName | dsImageIndex);
        const TDriveInfoRec before = info->Data(u'C');
        info->ResetDrive(u'C');
        const TDriveInfoRec after = info->Data(u'C');
        QVERIFY(!after.Valid && !after.Enumerated && !after.DriveReady);
        QVERIFY(after.PIDL.isEmpty() && after.DisplayName.isEmpty() && after.PrettyName.isEmpty());
        QCOMPARE(after.Size, 0);
        QCOMPARE(after.ImageIndex, -1);
        QCOMPARE(after.DriveSerial, 0u);
        // Free space, file system and name length survive the reset, while flags, names, size,
        // icon and serial are cleared.
        QCOMPARE(after.Free, before.Free);
        QCOMPARE(after.FileSystemName, before.FileSystemName);
        QCOMPARE(after.MaxFileNameLen, before.MaxFileNameLen);
    }

    void networkSlotIsNeverReread() {
        const TDriveInfoRec before = info->Data(u'\\');
        // Reading the network slot succeeds but changes nothing, while SetValid can still switch
        // it off.
        QVERIFY(info->ReadDriveStatus(u'\\', dsSize | dsDisplayName | dsImageIndex));
        const TDriveInfoRec after = info->Data(u'\\');
        QCOMPARE(after.DisplayName, before.DisplayName);
        QCOMPARE(after.Size, before.Size);
        QCOMPARE(after.ImageIndex, before.ImageIndex);
        info->SetValid(u'\\', false);
        QVERIFY(!info->IsValid(u'\\'));
    }

    void readinessByListingTheRoot() {
        // Lower case is accepted and sets DriveReady; empty E:, unmapped H: and the network answer
        // as shown.
        QVERIFY(info->GetDriveReadyViaShell(u'c'));
        QVERIFY(info->Data(u'C').DriveReady);
        QVERIFY(!info->GetDriveReadyViaShell(u'E'));
        QVERIFY(!info->GetDriveReadyViaShell(u'H'));
        QVERIFY(info->GetDriveReadyViaShell(u'\\'));
        // The share path is readable through the network section, and a missing directory on C: is
        // not.
        QVERIFY(TDriveInfo::IsShellFolderReadable(QStringLiteral("\\\\SRV\\DATEN")));
        QVERIFY(!TDriveInfo::IsShellFolderReadable(QStringLiteral("C:\\nowhere")));
    }
};

// No application window is needed, so the GUI-less main suffices.
QTEST_GUILESS_MAIN(TestDriveInfo)
#include "tst_driveinfo.moc"
