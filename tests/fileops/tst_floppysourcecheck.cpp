/*
 * Tests that NeedsFloppySourceCheck picks out source lists on A:, and that CheckFloppySources
 * reads such sources through before a copy. Each test gets a fresh DriveFixture whose drive
 * letters map to host folders holding small files and one symlink. A fault injector in
 * platform::fsops watches the ReadData point: it records which file names are read and fails
 * bad.txt, or every read, with EIO. The TSourceCheckUi callbacks record the progress reports and
 * the questions asked, and the test's answer decides whether the unreadable entry is dropped or
 * the whole check stops. cleanup clears the injector before the fixture goes.
 */
#include "fileops/FloppySourceCheck.h"
#include "platform/FileSystemOps.h"
#include "support/DriveFixture.h"

#include <QTest>

#include <cerrno>
#include <unistd.h>

// Files from a floppy disk are read through before they are copied; an unreadable one is
// left out or ends the operation.
class TestFloppySourceCheck : public QObject {
    Q_OBJECT

    std::unique_ptr<DriveFixture> fx;

private slots:
    // Qt runs init before every test function and every data row, so each row starts on untouched
    // drives: A: (floppy) and E: (stick) are removable, B: and C: are fixed.
    void init() {
        fx = std::make_unique<DriveFixture>("[A]\nPath=floppy\nType=removable\n"
                                            "[B]\nPath=hard\nType=fixed\n"
                                            "[C]\nPath=c\nType=fixed\n"
                                            "[E]\nPath=stick\nType=removable\n");
        for (const char* name :
             {"floppy/a.txt", "floppy/bad.txt", "floppy/c.txt", "floppy/Dir/in.txt",
              "floppy/Other/x", "hard/h.txt", "c/c.txt", "stick/s.txt"})
            fx->makeFile(QString::fromLatin1(name), "data");
        // A relative link beside a.txt, so the sources include an entry that is a link rather than
        // a plain file.
        QVERIFY(::symlink("a.txt", fx->hostPath(QStringLiteral("floppy/link")).constData()) == 0);
    }
    void cleanup() {
        // The injector in unreadableFilesAskAndCanBeLeftOut captures that test's locals by
        // reference, so it is cleared here before those locals' test has ended and anything else
        // can trigger it.
        platform::fsops::setFaultInjector({});
        fx.reset();
    }

    // The rows pin down the choice: one file or several files on A: are checked, and so are two
    // folders, but one folder alone is not. The lower-case "a:" counts as A:. B: (fixed here), C:
    // and the removable E: are not checked, and neither is an empty list.
    void whichSourcesAreChecked_data() {
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<bool>("checked");
        QTest::newRow("files on A:") << QStringList{"A:\\a.txt", "A:\\c.txt"} << true;
        QTest::newRow("one file on A:") << QStringList{"a:\\a.txt"} << true;
        QTest::newRow("one folder on A:") << QStringList{"A:\\Dir"} << false;
        QTest::newRow("two folders on A:") << QStringList{"A:\\Dir", "A:\\Other"} << true;
        QTest::newRow("B: is a hard disk") << QStringList{"B:\\h.txt"} << false;
        QTest::newRow("C:") << QStringList{"C:\\c.txt"} << false;
        QTest::newRow("a removable drive that is not A: or B:")
            << QStringList{"E:\\s.txt"} << false;
        QTest::newRow("nothing") << QStringList{} << false;
    }
    void whichSourcesAreChecked() {
        QFETCH(QStringList, sources);
        QFETCH(bool, checked);
        QCOMPARE(NeedsFloppySourceCheck(sources), checked);
    }

    // Read from the last to the first; the unreadable file asks; Ignore takes it and its
    // identity out, Cancel stops; folders and links are not read.
    void unreadableFilesAskAndCanBeLeftOut_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QStringList>("left");
        const QStringList all{"A:\\a.txt", "A:\\Dir", "A:\\link", "A:\\bad.txt", "A:\\c.txt"};
        QTest::newRow("ignore") << "ignore" << true
                                << QStringList{"A:\\a.txt", "A:\\Dir", "A:\\link", "A:\\c.txt"};
        QTest::newRow("cancel") << "cancel" << false << all;
    }
    void unreadableFilesAskAndCanBeLeftOut() {
        QFETCH(QString, answer);
        QFETCH(bool, goesOn);
        QFETCH(QStringList, left);
        QStringList read;
        platform::fsops::setFaultInjector(
            [&](platform::fsops::FaultPoint point, const QByteArray& path) {
                if (point != platform::fsops::FaultPoint::ReadData)
                    return 0;
                // Keeps only the last path component, so ".../floppy/bad.txt" is recorded as
                // "bad.txt"; a file read twice is listed once.
                const QString name = QFile::decodeName(path).section(u'/', -1);
                if (!read.contains(name))
                    read.append(name);
                return name == QStringLiteral("bad.txt") ? EIO : 0;
            });
        QStringList sources{"A:\\a.txt", "A:\\Dir", "A:\\link", "A:\\bad.txt", "A:\\c.txt"};
        QList<platform::FileIdentity> identities;
        // Identity i is {i, 100 + i}, so bad.txt (index 3) has inode 103 and c.txt (index 4) has
        // 104. Finding 104 at index 3 afterwards shows that the identity left together with its
        // source entry.
        for (int i = 0; i < sources.size(); ++i)
            identities.append(platform::FileIdentity{quint64(i), quint64(100 + i)});
        QStringList shown, asked;
        TSourceCheckUi ui;
        // Reported once for each of the five entries, folders and link included; checked must
        // equal the number of reports so far, which ties each call to its place in the order.
        ui.Progress = [&](const QString& path, int checked, int total) {
            QCOMPARE(total, 5);
            QCOMPARE(checked, int(shown.size()));
            shown.append(path);
        };
        ui.AskOnError = [&](const QString& path) {
            asked.append(path);
            return answer == QStringLiteral("ignore") ? TSourceCheckAnswer::Ignore
                                                      : TSourceCheckAnswer::Cancel;
        };
        QCOMPARE(CheckFloppySources(sources, &identities, ui), goesOn);
        // In both rows bad.txt is the only entry asked about; no other file fails a read.
        QCOMPARE(asked, QStringList{"A:\\bad.txt"});
        QCOMPARE(sources, left);
        if (goesOn) {
            // Only the three plain files are read, last source first; the folder and the link
            // never reach ReadData.
            QCOMPARE(read, (QStringList{"c.txt", "bad.txt", "a.txt"}));
            QCOMPARE(shown,
                     (QStringList{"A:\\c.txt", "A:\\bad.txt", "A:\\link", "A:\\Dir", "A:\\a.txt"}));
            QCOMPARE(identities.size(), 4);
            QCOMPARE(identities.at(3).inode, quint64(104)); // c.txt's, after bad.txt's went
        }
    }

    void nothingLeftIsACancel() {
        // Every read fails, and Ignore drops the only source, so the check ends with an empty list
        // and returns false. A null identity list is accepted.
        platform::fsops::setFaultInjector([](platform::fsops::FaultPoint point, const QByteArray&) {
            return point == platform::fsops::FaultPoint::ReadData ? EIO : 0;
        });
        QStringList sources{"A:\\bad.txt"};
        TSourceCheckUi ui;
        ui.AskOnError = [](const QString&) { return TSourceCheckAnswer::Ignore; };
        QVERIFY(!CheckFloppySources(sources, nullptr, ui));
        QVERIFY(sources.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFloppySourceCheck)
#include "tst_floppysourcecheck.moc"
