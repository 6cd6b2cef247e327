/*
 * Tests how drive letters arise. DriveMap::instance() reads an ini-style map file that
 * DriveFixture writes: sections named by letter with keys such as Path, Type, Ready, Label and
 * Serial, plus a Network section. driveTableFromMountInfo turns a mountinfo file into letters that
 * stay put between calls, and readDriveMapFile keeps host paths as bytes. DriveMap is one shared
 * instance, and each test expects it to show the map its own DriveFixture writes. The last tests
 * cover the helpers that name remote sources, volumes and file systems, and the timeout wrapper.
 */
#include "platform/DriveMap.h"
#include "platform/MountTable.h"
#include "platform/VolumeQuery.h"
#include "support/DriveFixture.h"

#include <QSignalSpy>
#include <QTest>

#include <thread>

using namespace platform;

class TestDriveMap : public QObject {
    Q_OBJECT

private slots:
    void mapFileGivesLettersTypesAndReadiness() {
        DriveFixture fx;
        DriveMap& map = DriveMap::instance();
        // Letters come back sorted. Lookups accept a lower-case letter, as d shows, and a letter
        // the map lacks is DriveNoRootDir.
        QCOMPARE(map.letters(), (QList<QChar>{u'C', u'D', u'E', u'R'}));
        QCOMPARE(map.driveType(u'C'), DriveFixed);
        QCOMPARE(map.driveType(u'd'), DriveCdRom);
        QCOMPARE(map.driveType(u'E'), DriveRemovable);
        QCOMPARE(map.driveType(u'R'), DriveRamDisk);
        QCOMPARE(map.driveType(u'Q'), DriveNoRootDir);
        QVERIFY(map.isReady(u'C'));
        // E is listed but not ready; C's host root is the fixture's folder "c".
        QVERIFY(!map.isReady(u'E'));
        QCOMPARE(map.hostRoot(u'C'), fx.hostPath(QStringLiteral("c")));
        QVERIFY(map.networkPresent());
        QCOMPARE(map.networkShares().size(), 1);
        QCOMPARE(map.shareHostDir(QStringLiteral("\\\\srv\\share")),
                 fx.hostPath(QStringLiteral("share")));
    }

    void mapFileFactsOverrideTheVolume() {
        // Type takes a number here and a name such as cdrom elsewhere. Serial "1234-ABCD" reads as
        // 0x1234ABCD, and Size and Free replace what the folder's own file system reports.
        DriveFixture fx("[C]\nPath=c\n[D]\nPath=cd\nType=5\nLabel=DATA\nSerial=1234-ABCD\n"
                        "FileSystem=CDFS\nMaxNameLen=110\nSize=700000000\nFree=0\n");
        DriveMap& map = DriveMap::instance();
        const auto info = map.volumeInfo(u'D');
        QVERIFY(info);
        QCOMPARE(info->label, QStringLiteral("DATA"));
        QCOMPARE(info->serial, 0x1234ABCDu);
        QCOMPARE(info->fileSystemName, QStringLiteral("CDFS"));
        QCOMPARE(info->maxNameLength, 110u);
        const auto space = map.diskSpace(u'D');
        QVERIFY(space);
        QCOMPARE(space->total, 700000000);
        QCOMPARE(space->free, 0);
        // Without overrides the facts come from the directory's own file system.
        const auto c = map.volumeInfo(u'C');
        QVERIFY(c);
        QVERIFY(c->maxNameLength > 0);
        QVERIFY(!c->fileSystemName.isEmpty());
        // A drive without a Label key has an empty label.
        QVERIFY(c->label.isEmpty());
        QVERIFY(map.diskSpace(u'C')->total > 0);
    }

    void mapWithoutCStillHasC() {
        // C is listed as a fixed drive even when the map omits it, but it has no folder, so it is
        // not ready. With no Network section there is no network.
        DriveFixture fx("[D]\nPath=cd\n");
        DriveMap& map = DriveMap::instance();
        QVERIFY(map.letters().contains(u'C'));
        QCOMPARE(map.driveType(u'C'), DriveFixed);
        QVERIFY(!map.isReady(u'C'));
        QVERIFY(!map.networkPresent());
    }

    void readyZeroEjectsAMountedDirectory() {
        // D still has a Path but Ready=0 makes it unready, and an unready drive gives neither disk
        // space nor volume facts.
        DriveFixture fx("[C]\nPath=c\n[D]\nPath=cd\nType=cdrom\nReady=0\n");
        QVERIFY(!DriveMap::instance().isReady(u'D'));
        QVERIFY(!DriveMap::instance().diskSpace(u'D'));
        QVERIFY(!DriveMap::instance().volumeInfo(u'D'));
    }

    void displayNames_data() {
        QTest::addColumn<QByteArray>("map");
        QTest::addColumn<QChar>("letter");
        QTest::addColumn<QString>("expected");
        // With no label the name follows the drive type, and a label replaces the type name. A
        // removable drive on A gets the floppy name, while on E it gets the removable-media name.
        QTest::newRow("fixed") << QByteArray("[C]\nPath=c\n") << QChar(u'C')
                               << QStringLiteral("Lokaler Datenträger (C:)");
        QTest::newRow("labelled") << QByteArray("[C]\nPath=c\nLabel=System\n") << QChar(u'C')
                                  << QStringLiteral("System (C:)");
        QTest::newRow("cd empty") << QByteArray("[C]\nPath=c\n[D]\nType=cdrom\n") << QChar(u'D')
                                  << QStringLiteral("CD-Laufwerk (D:)");
        QTest::newRow("cd labelled")
            << QByteArray("[C]\nPath=c\n[D]\nPath=cd\nType=cdrom\nLabel=DATA\n") << QChar(u'D')
            << QStringLiteral("DATA (D:)");
        QTest::newRow("stick") << QByteArray("[C]\nPath=c\n[E]\nType=removable\n") << QChar(u'E')
                               << QStringLiteral("Wechseldatenträger (E:)");
        QTest::newRow("floppy") << QByteArray("[A]\nType=removable\n[C]\nPath=c\n") << QChar(u'A')
                                << QStringLiteral("3½-Diskette (A:)");
        QTest::newRow("ram") << QByteArray("[C]\nPath=c\n[R]\nPath=ram\nType=ramdisk\n")
                             << QChar(u'R') << QStringLiteral("RAM-Datenträger (R:)");
        // A remote drive is named from its Remote UNC name: the share, then the server in quotes.
        QTest::newRow("remote") << QByteArray("[C]\nPath=c\n[Z]\nPath=share\nType=remote\n"
                                              "Remote=\\\\srv\\daten\n")
                                << QChar(u'Z') << QStringLiteral("daten auf 'srv' (Z:)");
    }
    void displayNames() {
        QFETCH(QByteArray, map);
        QFETCH(QChar, letter);
        QFETCH(QString, expected);
        DriveFixture fx(map);
        QCOMPARE(DriveMap::instance().displayName(letter), expected);
    }

    void rewritingTheMapFileSignalsAChange() {
        DriveFixture fx;
        DriveMap& map = DriveMap::instance();
        // The spy is attached before the rewrite, and spy.wait runs the event loop that delivers
        // changed.
        QSignalSpy spy(&map, &DriveMap::changed);
        // Insert a stick into E: and take D: away.
        fx.writeMap("[C]\nPath=c\n[E]\nPath=ram\nType=removable\n");
        QVERIFY(spy.wait(5000));
        // E now points at ram and is ready, D is gone, and with no Network section the network is
        // absent.
        QVERIFY(map.isReady(u'E'));
        QCOMPARE(map.driveType(u'D'), DriveNoRootDir);
        QVERIFY(!map.networkPresent());
    }

    void mountInfoGivesStickyLetters() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mountinfo"));
        auto write = [&](const QByteArray& text) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
        };
        // Lines in /proc/self/mountinfo form: mount ID, parent ID, device numbers, root within the
        // file system, mount point and options, then after '-' the type and source.
        const QByteArray root = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                "23 22 0:5 / /proc rw - proc proc rw\n"
                                "24 22 0:6 / /home rw - ext4 /dev/sda2 rw\n";
        const QByteArray stickB = "30 22 8:17 / /media/u/B rw - vfat /dev/sdb1 rw\n";
        // \040 is mountinfo's octal escape for a space, read as "/media/u/A Stick".
        const QByteArray stickA = "31 22 8:33 / /media/u/A\\040Stick rw - vfat /dev/sdc1 rw\n";
        const QByteArray nfs = "32 22 0:40 / /srv/nfs rw - nfs4 fileserver:/export/team rw\n";
        const QByteArray floppy = "33 22 2:0 / /media/floppy rw - vfat /dev/fd0 rw\n";
        write(root + stickB + stickA + nfs + floppy);

        // sticky carries letters from one call to the next; the same hash is passed each time.
        QHash<QByteArray, QChar> sticky;
        // Devices listed here get a letter even with no disc mounted; such a drive is found by its
        // device, since it has no host root.
        const QList<QByteArray> optical{"/dev/sr0"};
        DriveTable t = driveTableFromMountInfo(path, sticky, optical);
        // Finds a drive by its host root, or by its device when the root is empty; no match gives
        // a null QChar.
        auto letterOf = [](const DriveTable& table, const QByteArray& rootOrDevice) {
            for (const DriveEntry& e : table.drives) {
                if (e.hostRoot == rootOrDevice ||
                    (e.hostRoot.isEmpty() && e.device == rootOrDevice))
                    return e.letter;
            }
            return QChar();
        };
        // Sorted by mount point from D: on; /home is no lettered mount; floppy is A:.
        QCOMPARE(letterOf(t, "/"), QChar(u'C'));
        // "A Stick" sorts before "B", so it takes D although it is listed after; /srv/nfs follows
        // as F, and the empty optical drive comes after them as G.
        QCOMPARE(letterOf(t, "/media/u/A Stick"), QChar(u'D'));
        QCOMPARE(letterOf(t, "/media/u/B"), QChar(u'E'));
        QCOMPARE(letterOf(t, "/srv/nfs"), QChar(u'F'));
        QCOMPARE(letterOf(t, "/media/floppy"), QChar(u'A'));
        QCOMPARE(letterOf(t, "/dev/sr0"), QChar(u'G'));
        QCOMPARE(letterOf(t, "/home"), QChar());
        QCOMPARE(t.shares.size(), 1);
        // The NFS source fileserver:/export/team becomes a UNC name with backslashes in place of
        // the path's slashes.
        QCOMPARE(t.shares.at(0).uncName, QStringLiteral("\\\\fileserver\\export\\team"));

        // The first stick goes; no other letter moves, and a new mount gets a new one.
        write(root + stickB + nfs + "34 22 8:49 / /media/u/C rw - vfat /dev/sdd1 rw\n");
        t = driveTableFromMountInfo(path, sticky, optical);
        QCOMPARE(letterOf(t, "/media/u/B"), QChar(u'E'));
        QCOMPARE(letterOf(t, "/srv/nfs"), QChar(u'F'));
        // The new stick gets H, not the D that the removed stick left free.
        QCOMPARE(letterOf(t, "/media/u/C"), QChar(u'H'));
        QCOMPARE(letterOf(t, "/media/u/A Stick"), QChar());
        // A disc in the optical drive keeps the drive's letter.
        write(root + "35 22 11:0 / /media/u/DISC ro - iso9660 /dev/sr0 ro\n");
        t = driveTableFromMountInfo(path, sticky, optical);
        // The disc's mount point is new, but as /dev/sr0 it keeps G, the letter of the empty
        // drive.
        QCOMPARE(letterOf(t, "/media/u/DISC"), QChar(u'G'));

        // A second mount point of the same disc (a bind mount) is a drive of its own, and
        // the drive's letter stays with the disc's own mount, whichever sorts first.
        const QByteArray disc = "35 22 11:0 / /media/u/DISC ro - iso9660 /dev/sr0 ro\n";
        write(root + disc + "36 22 11:0 / /media/a/bound ro - iso9660 /dev/sr0 ro\n" +
              "37 22 11:0 /sub /media/0/part ro - iso9660 /dev/sr0 ro\n");
        t = driveTableFromMountInfo(path, sticky, optical);
        QCOMPARE(letterOf(t, "/media/u/DISC"), QChar(u'G'));
        QCOMPARE(letterOf(t, "/media/0/part"), QChar(u'I'));
        QCOMPARE(letterOf(t, "/media/a/bound"), QChar(u'J'));
        QCOMPARE(t.drives.size(), 4); // C:, the disc and its two further mount points

        // A folder named like a device is no device: both get letters of their own.
        QHash<QByteArray, QChar> fresh;
        write(root + "40 22 0:41 / /dev/sr0 rw - nfs4 srv:/x rw\n");
        // A fresh hash, so no earlier letters carry over. Here /dev/sr0 is an NFS mount point
        // while the optical device /dev/sr0 is still listed, giving three drives with C.
        t = driveTableFromMountInfo(path, fresh, optical);
        QCOMPARE(t.drives.size(), 3);
        // The mount and the device must not share a letter, although the mount's root equals the
        // device path.
        QVERIFY(t.drives.at(1).letter != t.drives.at(2).letter);
    }

    // The map file is read as bytes, its paths as host paths: no Qt resource paths, no
    // letters beyond A-Z, no Unicode blanks cut away.
    void mapFileKeepsHostPathsAsBytes() {
        QTemporaryDir dir;
        // Paths are built as bytes and decoded only to make the folders, so the Latin-1 byte in
        // "caf\xe9" stays as it is in the comparisons.
        const QByteArray base = QFile::encodeName(dir.path());
        const QByteArray latin1 = base + "/caf\xe9";
        const QByteArray nbsp = base + "/nbsp\xc2\xa0";
        for (const QByteArray& d : {latin1, nbsp, base + "/:res", base + "/c"})
            QVERIFY(QDir().mkpath(QFile::decodeName(d)));
        // Relative paths resolve against the map file's folder, as D shows, while F gives an
        // absolute path ending in UTF-8 bytes for a no-break space. The two sections after F are
        // named by non-ASCII bytes and must be skipped.
        const QByteArray text = "[C]\nPath=c\n"
                                "[D]\nPath=:res\n"
                                "[E]\nPath=caf\xe9\n"
                                "[F]\nPath=" +
                                nbsp +
                                "\n"
                                "[\xc4\xb1]\nPath=c\n"
                                "[\xc5\xbf]\nPath=c\n"
                                "[Network]\nPresent=1\n\\\\SRV\\S=caf\xe9\n";
        QFile file(dir.filePath(QStringLiteral("drives.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        const DriveTable t = readDriveMapFile(file.fileName());
        QMap<QChar, QByteArray> roots;
        for (const DriveEntry& e : t.drives)
            roots.insert(e.letter, e.hostRoot);
        // Only C to F remain: both sections with non-ASCII names were dropped.
        QCOMPARE(roots.keys(), (QList<QChar>{u'C', u'D', u'E', u'F'}));
        QCOMPARE(roots.value(u'D'), base + "/:res");
        QCOMPARE(roots.value(u'E'), latin1);
        QCOMPARE(roots.value(u'F'), nbsp);
        QCOMPARE(t.shares.size(), 1);
        // The Network section maps a UNC name to a host folder, here the Latin-1 one, read
        // relative to the map file as the drive paths are.
        QCOMPARE(t.shares.at(0).hostDir, latin1);
    }

    void remoteNames_data() {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cifs") << QByteArray("//srv/daten") << QStringLiteral("\\\\srv\\daten");
        // A trailing slash is dropped, and the user@ part of an sshfs source is left out.
        QTest::newRow("nfs") << QByteArray("host:/export/a/")
                             << QStringLiteral("\\\\host\\export\\a");
        QTest::newRow("sshfs") << QByteArray("me@box:/home/me")
                               << QStringLiteral("\\\\box\\home\\me");
        // A local device source is no remote and gives an empty name.
        QTest::newRow("device") << QByteArray("/dev/sda1") << QString();
    }
    void remoteNames() {
        QFETCH(QByteArray, source);
        QFETCH(QString, expected);
        QCOMPARE(remoteNameFromSource(source), expected);
    }

    void volumeHelpers() {
        // Both rows give the first eight hex digits, with the dash skipped.
        QCOMPARE(serialFromUuid(QStringLiteral("1234-ABCD")), 0x1234ABCDu);
        QCOMPARE(serialFromUuid(QStringLiteral("0f1e2d3c-aaaa-bbbb")), 0x0f1e2d3cu);
        // udev's \x20 escape is decoded to a space.
        QCOMPARE(decodeUdevName(QStringLiteral("MY\\x20DISK")), QStringLiteral("MY DISK"));
        QCOMPARE(windowsFileSystemName("vfat"), QStringLiteral("FAT32"));
        QCOMPARE(windowsFileSystemName("iso9660"), QStringLiteral("CDFS"));
        // A type without a Windows name comes back upper-cased, as ext4 shows.
        QCOMPARE(windowsFileSystemName("ext4"), QStringLiteral("EXT4"));
    }

    void slowQueriesGiveUp() {
        // A task that ends in time gives true, and one that outlasts its 20 ms gives false.
        QVERIFY(runWithTimeout([] {}, 1000));
        QVERIFY(!runWithTimeout([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); },
                                20));
    }
};

QTEST_GUILESS_MAIN(TestDriveMap)
#include "tst_drivemap.moc"
