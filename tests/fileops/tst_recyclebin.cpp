#include "FileOpsFixture.h"

#include "fileops/TRecycleBin.h"

#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readInfo(const TRecycledItem& item) {
    QFile file(QFile::decodeName(item.infoPath()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const TRecycledItem* findItem(const QList<TRecycledItem>& items, const QByteArray& original) {
    for (const TRecycledItem& item : items)
        if (item.originalHost == original)
            return &item;
    return nullptr;
}

} // namespace

class TestRecycleBin : public QObject {
    Q_OBJECT

    static constexpr TFileOperationFlags kToBin = foAllowUndo | foNoConfirmation;

private slots:
    void homeTrashRoundTrip() {
        FileOpsFixture f;
        f.makeFile("C:\\a b%.txt", "first");
        f.makeFile("C:\\dir\\inner.txt", "inner");
        QVERIFY(f.run(foDelete, {"C:\\a b%.txt", "C:\\dir"}, {}, kToBin));
        QVERIFY(!f.exists("C:\\a b%.txt") && !f.exists("C:\\dir"));
        QVERIFY(!f.op.CanUndo());

        const QByteArray trash = TRecycleBin::homeTrash();
        QCOMPARE(trash, qgetenv("XDG_DATA_HOME") + "/Trash");
        QList<TRecycledItem> items = TRecycleBin::list(trash);
        QCOMPARE(items.size(), 2);
        const QByteArray original =
            QFile::encodeName(QFileInfo(f.host("C:\\")).canonicalFilePath());
        const TRecycledItem* file = findItem(items, original + "/a b%.txt");
        QVERIFY(file);
        QVERIFY(readInfo(*file).contains("\nPath=" + original.toPercentEncoding("/") +
                                         "/a%20b%25.txt\n"));
        QVERIFY(file->deletedAt.isValid());
        QVERIFY(findItem(items, original + "/dir")->isDirectory);

        // A second item of the same name gets its own entry; restoring never replaces.
        f.makeFile("C:\\a b%.txt", "second");
        QVERIFY(f.run(foDelete, {"C:\\a b%.txt"}, {}, kToBin));
        items = TRecycleBin::list(trash);
        QCOMPARE(items.size(), 3);
        int restored = 0, refused = 0;
        for (const TRecycledItem& item : std::as_const(items)) {
            if (!item.originalHost.endsWith("/a b%.txt"))
                continue;
            const int error = TRecycleBin::restore(item);
            restored += error == 0;
            refused += error == EEXIST;
        }
        QCOMPARE(restored, 1);
        QCOMPARE(refused, 1);
        items = TRecycleBin::list(trash);
        QCOMPARE(items.size(), 2);
        QVERIFY(f.read("C:\\a b%.txt") == "first" || f.read("C:\\a b%.txt") == "second");

        for (const TRecycledItem& item : std::as_const(items))
            QCOMPARE(TRecycleBin::purge(item), 0);
        QCOMPARE(TRecycleBin::list(trash).size(), 0);
        QCOMPARE(QDir(QFile::decodeName(trash + "/info")).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(QFile::decodeName(trash + "/files"))
                     .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
    }

    void otherDeviceUsesTheTrashAtItsMountPoint_data() {
        QTest::addColumn<QString>("shared");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray uid = QByteArray::number(::getuid());
        QTest::newRow("own trash") << QString() << "/.Trash-" + uid;
        QTest::newRow("shared sticky trash") << "sticky"
                                             << "/.Trash/" + uid;
        QTest::newRow("shared trash without sticky bit") << "plain"
                                                         << "/.Trash-" + uid;
        QTest::newRow("shared trash as a link") << "link"
                                                << "/.Trash-" + uid;
    }
    void otherDeviceUsesTheTrashAtItsMountPoint() {
        QFETCH(QString, shared);
        QFETCH(QByteArray, expected);
        FileOpsFixture f;
        if (!f.hasRam())
            QSKIP("cannot mount a tmpfs here");
        const QByteArray admin = f.ramRoot() + "/.Trash";
        if (shared == "sticky" || shared == "plain") {
            QCOMPARE(::mkdir(admin.constData(), 0777), 0);
            QCOMPARE(::chmod(admin.constData(), shared == "sticky" ? 01777 : 0777), 0);
        } else if (shared == "link") {
            f.makeDir("C:\\elsewhere");
            QCOMPARE(::chmod(qPrintable(f.host("C:\\elsewhere")), 01777), 0);
            QCOMPARE(::symlink(qPrintable(f.host("C:\\elsewhere")), admin.constData()), 0);
        }
        f.makeFile("R:\\sub\\x.txt", "x");
        QVERIFY(f.run(foDelete, {"R:\\sub\\x.txt"}, {}, kToBin));
        const QByteArray trash = f.ramRoot() + expected;
        QVERIFY(TRecycleBin::trashDirectories().contains(trash));
        const QList<TRecycledItem> items = TRecycleBin::list(trash);
        QCOMPARE(items.size(), 1);
        QVERIFY(readInfo(items.first()).contains("\nPath=sub/x.txt\n"));
        QCOMPARE(items.first().originalHost, f.ramRoot() + "/sub/x.txt");
        QCOMPARE(f.names("C:\\elsewhere"), QStringList());
        QCOMPARE(TRecycleBin::restore(items.first()), 0);
        QCOMPARE(f.read("R:\\sub\\x.txt"), QByteArray("x"));
    }

    void noRecycleBinIsAskedOrRefusedNeverSilent_data() {
        QTest::addColumn<bool>("nukeWarning");
        QTest::addColumn<TFileAnswer>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("refused") << false << TFileAnswer::Skip << false;
        QTest::newRow("warned, no") << true << TFileAnswer::No << false;
        QTest::newRow("warned, yes") << true << TFileAnswer::Yes << true;
    }
    void noRecycleBinIsAskedOrRefusedNeverSilent() {
        QFETCH(bool, nukeWarning);
        QFETCH(TFileAnswer, answer);
        QFETCH(bool, deleted);
        FileOpsFixture f;
        if (!f.hasRam())
            QSKIP("cannot mount a tmpfs here");
        // A file where the trash folder would go: no trash can be made on this drive.
        f.makeFile("R:\\.Trash-" + QString::number(::getuid()), "in the way");
        f.makeFile("R:\\x.txt", "x");
        f.ui.answers = {answer};
        const bool ok =
            f.run(foDelete, {"R:\\x.txt"}, {}, nukeWarning ? kToBin | foWantNukeWarning : kToBin);
        QCOMPARE(ok && !f.op.AnyOperationsAborted(), deleted);
        QCOMPARE(f.ui.asked.size(), 1);
        QCOMPARE(f.ui.asked.first().kind,
                 nukeWarning ? TFileQuestionKind::NukeWarning : TFileQuestionKind::Error);
        if (!nukeWarning)
            QCOMPARE(f.op.Result().errors.first().code, TFileErrorCode::NoRecycleBin);
        QCOMPARE(f.exists("R:\\x.txt"), !deleted);
    }
};

QTEST_GUILESS_MAIN(TestRecycleBin)
#include "tst_recyclebin.moc"
