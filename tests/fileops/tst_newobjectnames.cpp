/*
 * Tests NewObjectBaseName, which picks the default name for a new folder or file depending on the
 * drive's name-length limit, and UniqueNewObjectName, which counts past names already in use in a
 * folder on C:.
 */
#include "fileops/NewObjectNames.h"
#include "support/DriveFixture.h"

#include <QTest>

#include <unistd.h>

class TestNewObjectNames : public QObject {
    Q_OBJECT

private slots:
    // The long names hold down to limit 22 for folders and 15 for files; one below that gives
    // "NEU". A limit of 0 keeps the long folder name.
    void baseNameByLimit_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<quint32>("limit");
        QTest::addColumn<QString>("name");
        const int dir = int(TNewObjectKind::Directory);
        const int file = int(TNewObjectKind::File);
        QTest::newRow("dir 255") << dir << 255u << "Neues Verzeichnis";
        QTest::newRow("dir 22") << dir << 22u << "Neues Verzeichnis";
        QTest::newRow("dir 21") << dir << 21u << "NEU";
        QTest::newRow("dir 12") << dir << 12u << "NEU";
        QTest::newRow("file 15") << file << 15u << "Neue Datei";
        QTest::newRow("file 14") << file << 14u << "NEU";
        QTest::newRow("dir unknown") << dir << 0u << "Neues Verzeichnis";
    }
    void baseNameByLimit() {
        QFETCH(int, kind);
        QFETCH(quint32, limit);
        QFETCH(QString, name);
        QCOMPARE(NewObjectBaseName(TNewObjectKind(kind), limit), name);
    }

    // Taken names count up; any kind of entry takes a name, a dangling link and an entry
    // differing only in case included.
    void countsPastTakenNames() {
        DriveFixture drives;
        QDir().mkpath(drives.path("c/d/Neues Verzeichnis"));
        drives.makeFile("c/d/neues verzeichnis (1)");
        QVERIFY(::symlink("/nonexistent/x", drives.hostPath("c/d/Neues Verzeichnis (2)")) == 0);
        // The plain folder, the file in other case ("(1)") and the dangling link ("(2)") are all
        // taken, so counting reaches "(3)". Long names put a space before the number.
        QCOMPARE(UniqueNewObjectName("C:\\d", TNewObjectKind::Directory, 255),
                 QStringLiteral("Neues Verzeichnis (3)"));
        // A trailing backslash on the folder is accepted, and the file name is still free.
        QCOMPARE(UniqueNewObjectName("C:\\d\\", TNewObjectKind::File, 255),
                 QStringLiteral("Neue Datei"));

        drives.makeFile("c/d/NEU");
        // With the short base "NEU", the number follows with no space.
        QCOMPARE(UniqueNewObjectName("C:\\d", TNewObjectKind::Directory, 12),
                 QStringLiteral("NEU(1)"));
        QCOMPARE(UniqueNewObjectName("C:\\missing", TNewObjectKind::File, 255), QString());
    }
};

QTEST_GUILESS_MAIN(TestNewObjectNames)
#include "tst_newobjectnames.moc"
