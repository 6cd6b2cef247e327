/*
 * Tests TRecycleBin together with deletes run with foAllowUndo through FileOpsFixture. Items sent
 * to the home trash are listed, restored and purged, and on the tmpfs drive R: the tests check
 * which trash at its mount point takes an item, that flawed trash folders are refused, that
 * restore stays below the trash's own drive, and that purge and restore touch only the entries
 * they listed. A failed move into the bin and a drive with no usable bin are covered as well. The
 * helpers in the unnamed namespace read and write .trashinfo files directly, and tests needing R:
 * skip when no tmpfs can be mounted.
 */
#include "FileOpsFixture.h"

#include "fileops/TRecycleBin.h"

#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives an empty array when the description cannot be opened, so a following contains() check
// fails instead of reading nothing.
QByteArray readInfo(const TRecycledItem& item) {
    QFile file(QFile::decodeName(item.infoPath()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns a pointer into items, so the result is only valid while that list lives unchanged.
const TRecycledItem* findItem(const QList<TRecycledItem>& items, const QByteArray& original) {
    for (const TRecycledItem& item : items)
        if (item.originalHost == original)
            return &item;
    return nullptr;
}

// Owner given to a folder for the "foreign" flaw; the chown must succeed, so those rows need the
// right to change a file's owner.
constexpr uid_t kNobody = 65534;

// The trash folder a folder of a trash belongs to: ".Trash-0/files" -> ".Trash-0",
// ".Trash/0/info" -> ".Trash/0".
QString trashOf(const QString& folder) {
    return folder.section(u'/', 0, folder.startsWith(".Trash/") ? 1 : 0);
}

// Writes a description into a trash by hand, as another program (or an attacker) might.
void writeInfo(const QByteArray& trash, const QByteArray& name, const QByteArray& path) {
    // Opening WriteOnly truncates any existing description. Path= is written byte for byte, so
    // callers choose between percent-encoded and raw paths.
    QFile file(QFile::decodeName(trash + "/info/" + name + ".trashinfo"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Trash Info]\nPath=" + path + "\nDeletionDate=2020-01-02T03:04:05\n");
}

} // namespace

class TestRecycleBin : public QObject {
    Q_OBJECT

    static constexpr TFileOperationFlags kToBin = foAllowUndo | foNoConfirmation;

private slots:
    void homeTrashRoundTrip() {
        FileOpsFixture f;
        // The space and the percent sign test the encoding of Path=: "a b%.txt" must appear as
        // "a%20b%25.txt".
        f.makeFile("C:\\a b%.txt", "first");
        f.makeFile("C:\\dir\\inner.txt", "inner");
        QVERIFY(f.run(foDelete, {"C:\\a b%.txt", "C:\\dir"}, {}, kToBin));
        QVERIFY(!f.exists("C:\\a b%.txt") && !f.exists("C:\\dir"));
        // Moving items into the bin leaves nothing for the operation to undo.
        QVERIFY(!f.op.CanUndo());

        const QByteArray trash = TRecycleBin::homeTrash();
        QCOMPARE(trash, qgetenv("XDG_DATA_HOME") + "/Trash");
        QList<TRecycledItem> items = TRecycleBin::list(trash);
        QCOMPARE(items.size(), 2);
        // The stored original is compared with the canonical host path of C:\, so a link anywhere
        // in the fixture's path does not make the comparison fail.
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
        // A second "a b%.txt" goes into the bin, giving three items. The list order is not fixed,
        // so whichever restore comes first succeeds and the other gets EEXIST; the surviving file
        // may hold either content.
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

        // Purging the two items left must empty both info and files of the trash.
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
        // By default the drive's own ".Trash-<uid>" is used. "<uid>" inside a shared ".Trash" is
        // used only when that folder is a real sticky folder; without the sticky bit, or as a
        // link, the own trash is used instead.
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
            // The link's target is made sticky too, so the link itself is the only thing wrong
            // with it; nothing may land in the target (checked further down).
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
        // For a trash on another device, Path= is relative to the mount point, and the original
        // path is rebuilt from the mount root.
        QVERIFY(readInfo(items.first()).contains("\nPath=sub/x.txt\n"));
        QCOMPARE(items.first().originalHost, f.ramRoot() + "/sub/x.txt");
        QCOMPARE(f.names("C:\\elsewhere"), QStringList());
        QCOMPARE(TRecycleBin::restore(items.first()), 0);
        QCOMPARE(f.read("R:\\sub\\x.txt"), QByteArray("x"));
    }

    // A trash at a mount point is used only when it and its files and info are real folders
    // of the user, closed to everybody else; otherwise the other trash of the drive, and when
    // neither passes, the drive has no recycle bin (the delete is refused, never silent).
    void trashFoldersOfOthersAreNeverUsed_data() {
        QTest::addColumn<QString>("folder"); // relative to the drive's root
        QTest::addColumn<QString>("flaw");
        QTest::addColumn<QString>("used"); // the trash that takes the item; empty: none
        const QString uid = QString::number(::getuid());
        const QString own = ".Trash-" + uid;
        const QString shared = ".Trash/" + uid;
        QTest::newRow("fresh own trash") << QString() << QString() << own;
        // Each flaw is tried on the trash folder itself, on files and on info. A flawed own trash
        // leaves no alternative, since no .Trash exists in those rows, so the delete is refused; a
        // flawed shared trash falls back to the own one.
        for (const QString& part : {QString(), QStringLiteral("/files"), QStringLiteral("/info")}) {
            for (const char* flaw : {"foreign", "open", "link"}) {
                QTest::newRow(qPrintable(own + part + ", " + flaw))
                    << own + part << QString(flaw) << QString();
                QTest::newRow(qPrintable(shared + part + ", " + flaw))
                    << shared + part << QString(flaw) << own;
            }
        }
        QTest::newRow("shared trash, fine") << shared << QString() << shared;
    }
    void trashFoldersOfOthersAreNeverUsed() {
        QFETCH(QString, folder);
        QFETCH(QString, flaw);
        QFETCH(QString, used);
        FileOpsFixture f;
        if (!f.hasRam())
            QSKIP("cannot mount a tmpfs here");
        const QByteArray root = f.ramRoot();
        // Shared rows need the parent .Trash as a world-writable sticky folder, which the shared
        // trash requires.
        if (folder.startsWith(".Trash/")) {
            QCOMPARE(::mkdir(root + "/.Trash", 0777), 0);
            QCOMPARE(::chmod(root + "/.Trash", 01777), 0);
        }
        if (!folder.isEmpty()) {
            // The trash as a proper one first, then the one flaw of the row.
            const QByteArray trash = root + '/' + trashOf(folder).toUtf8();
            for (const QByteArray& dir : {trash, trash + "/files", trash + "/info"})
                QCOMPARE(::mkdir(dir.constData(), 0700), 0);
            const QByteArray flawed = root + '/' + folder.toUtf8();
            // foreign gives the folder another owner, open lets group and others read and enter
            // it, and link moves the real folder aside and puts a symlink to it in its place.
            if (flaw == "foreign") {
                QCOMPARE(::chown(flawed.constData(), kNobody, kNobody), 0);
            } else if (flaw == "open") {
                QCOMPARE(::chmod(flawed.constData(), 0755), 0);
            } else if (flaw == "link") {
                const QByteArray elsewhere = root + "/elsewhere";
                QCOMPARE(::rename(flawed.constData(), elsewhere.constData()), 0);
                QCOMPARE(::symlink(elsewhere.constData(), flawed.constData()), 0);
            }
        }
        f.makeFile("R:\\x.txt", "x");
        // Answers the error question of the refused rows, so the run ends without deleting.
        f.ui.answers = {TFileAnswer::Skip};
        const bool ok = f.run(foDelete, {"R:\\x.txt"}, {}, kToBin);
        QCOMPARE(ok, !used.isEmpty());
        QCOMPARE(f.exists("R:\\x.txt"), used.isEmpty());
        if (used.isEmpty()) {
            QCOMPARE(f.op.Result().errors.first().code, TFileErrorCode::NoRecycleBin);
            return;
        }
        const QByteArray trash = root + '/' + used.toUtf8();
        QCOMPARE(TRecycleBin::list(trash).size(), 1);
        QVERIFY(TRecycleBin::trashDirectories().contains(trash));
        // lstat does not follow a link, so each of the three must be a real folder with no group
        // or other permission bits, including an own trash that the delete created as a fallback.
        struct stat st;
        for (const QByteArray& dir : {trash, trash + "/files", trash + "/info"}) {
            QCOMPARE(::lstat(dir.constData(), &st), 0);
            QVERIFY(S_ISDIR(st.st_mode));
            QCOMPARE(st.st_mode & 077, mode_t(0));
        }
        // A flawed trash is not listed either.
        if (!folder.isEmpty() && used != trashOf(folder))
            QVERIFY(
                !TRecycleBin::trashDirectories().contains(root + '/' + trashOf(folder).toUtf8()));
    }

    // Restoring goes only to a place below the drive the trash belongs to; a description
    // whose Path= leaves it (absolute elsewhere, "..", a NUL byte) is refused.
    void restoreStaysOnItsDrive_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("restorable");
        // "<root>" and "<outside>" are replaced by percent-encoded host paths below. "%2E%2E"
        // decodes to ".." and "%00" to a NUL byte, so those rows must be refused after decoding.
        QTest::newRow("relative") << QByteArray("sub/x.txt") << true;
        QTest::newRow("absolute inside") << QByteArray("<root>/sub/x.txt") << true;
        QTest::newRow("absolute outside") << QByteArray("<outside>/x.txt") << false;
        QTest::newRow("dot dot") << QByteArray("sub/../x.txt") << false;
        QTest::newRow("encoded dot dot") << QByteArray("sub/%2E%2E/x.txt") << false;
        QTest::newRow("absolute with dot dot") << QByteArray("<root>/sub/../x.txt") << false;
        QTest::newRow("NUL byte") << QByteArray("sub/x.txt%00.txt") << false;
    }
    void restoreStaysOnItsDrive() {
        QFETCH(QByteArray, path);
        QFETCH(bool, restorable);
        FileOpsFixture f;
        if (!f.hasRam())
            QSKIP("cannot mount a tmpfs here");
        const QByteArray root = f.ramRoot();
        // A proper own trash on R:, made by hand so that the description can be written into it
        // directly.
        const QByteArray trash = root + "/.Trash-" + QByteArray::number(::getuid());
        for (const QByteArray& dir : {trash, trash + "/files", trash + "/info"})
            QCOMPARE(::mkdir(dir.constData(), 0700), 0);
        f.makeDir("C:\\outside");
        f.makeDir("R:\\sub");
        path.replace("<root>", root.toPercentEncoding("/"));
        path.replace("<outside>", QFile::encodeName(f.host("C:\\outside")).toPercentEncoding("/"));
        // The item's content sits in files/x.txt, matching the name of the description written
        // next.
        f.makeFile("R:\\.Trash-" + QString::number(::getuid()) + "\\files\\x.txt", "x");
        writeInfo(trash, "x.txt", path);
        const QList<TRecycledItem> items = TRecycleBin::list(trash);
        QCOMPARE(items.size(), 1);
        QCOMPARE(TRecycleBin::isRestorable(items.first()), restorable);
        // A refused restore returns EINVAL, moves nothing and leaves the item in the list.
        QCOMPARE(TRecycleBin::restore(items.first()), restorable ? 0 : EINVAL);
        QCOMPARE(f.names("R:\\sub"), restorable ? QStringList{"x.txt"} : QStringList{});
        // Only the trash and sub may be found at R:'s root, so no restore lands directly there.
        QCOMPARE(f.names("R:\\"), QStringList({".Trash-" + QString::number(::getuid()), "sub"}));
        QCOMPARE(f.names("C:\\outside"), QStringList());
        QCOMPARE(TRecycleBin::list(trash).size(), restorable ? 0 : 1);
    }

    // Purge and restore remove only the versions they listed: an item put into the bin
    // under the same name afterwards, or a description rewritten, stays.
    void purgeAndRestoreRemoveOnlyWhatTheyListed_data() {
        QTest::addColumn<bool>("purge");
        QTest::addColumn<bool>("replaceItem");
        QTest::newRow("purge, item replaced") << true << true;
        QTest::newRow("purge, description rewritten") << true << false;
        QTest::newRow("restore, description rewritten") << false << false;
    }
    void purgeAndRestoreRemoveOnlyWhatTheyListed() {
        QFETCH(bool, purge);
        QFETCH(bool, replaceItem);
        FileOpsFixture f;
        f.makeFile("C:\\a.txt", "a");
        QVERIFY(f.run(foDelete, {"C:\\a.txt"}, {}, kToBin));
        const QByteArray trash = TRecycleBin::homeTrash();
        const QList<TRecycledItem> items = TRecycleBin::list(trash);
        QCOMPARE(items.size(), 1);
        const TRecycledItem& item = items.first();
        // Either the item in files or its description in info is replaced by a new file of the
        // same name after the list was taken.
        const QByteArray changed = replaceItem ? item.filesPath() : item.infoPath();
        QFile::remove(QFile::decodeName(changed));
        if (replaceItem) {
            QFile file(QFile::decodeName(changed));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("another");
        } else {
            // The new description names the same original place, so only the file itself differs
            // from the one listed.
            writeInfo(trash, item.name,
                      QFile::encodeName(QFileInfo(f.host("C:\\")).canonicalFilePath()) + "/a.txt");
        }
        if (purge) {
            // The purge sees that the entry differs from the one it listed and returns ESTALE.
            QCOMPARE(TRecycleBin::purge(item), ESTALE);
        } else {
            // Restore still succeeds and brings back the original content, but it does not remove
            // the rewritten description.
            QCOMPARE(TRecycleBin::restore(item), 0);
            QCOMPARE(f.read("C:\\a.txt"), QByteArray("a"));
        }
        // In every row the replaced file must survive.
        QVERIFY(QFileInfo::exists(QFile::decodeName(changed)));
    }

    // When the item cannot move into the bin, its description is removed again, but only
    // while it is the one just written.
    void failedMoveIntoTheBinKeepsARewrittenDescription() {
        FileOpsFixture f;
        f.makeFile("C:\\b.txt", "b");
        const QByteArray trash = TRecycleBin::homeTrash();
        const QByteArray info = trash + "/info/b.txt.trashinfo";
        bool struck = false;
        // At the rename into files/b.txt the hook swaps the description just written for another
        // and then fails the move with EIO.
        platform::fsops::setFaultInjector(
            [&](platform::fsops::FaultPoint point, const QByteArray& path) {
                if (point != platform::fsops::FaultPoint::Rename || !path.endsWith("/files/b.txt"))
                    return 0;
                struck = true;
                QFile::remove(QFile::decodeName(info));
                writeInfo(trash, "b.txt", "/somewhere/else");
                return int(EIO);
            });
        f.ui.answers = {TFileAnswer::Skip};
        // The delete fails and the file stays in place, yet the rewritten description must remain.
        QVERIFY(!f.run(foDelete, {"C:\\b.txt"}, {}, kToBin));
        QVERIFY(struck);
        QCOMPARE(f.read("C:\\b.txt"), QByteArray("b"));
        QFile file(QFile::decodeName(info));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("Path=/somewhere/else"));
    }

    void noRecycleBinIsAskedOrRefusedNeverSilent_data() {
        QTest::addColumn<bool>("nukeWarning");
        QTest::addColumn<TFileAnswer>("answer");
        QTest::addColumn<bool>("deleted");
        // Without foWantNukeWarning the delete is refused with an error question. With it, a nuke
        // warning is asked, and only Yes deletes the file for good.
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
        // foWantNukeWarning decides which question is asked.
        const bool ok =
            f.run(foDelete, {"R:\\x.txt"}, {}, nukeWarning ? kToBin | foWantNukeWarning : kToBin);
        // A "No" answer may still count as success, so an aborted operation also counts as not
        // deleted.
        QCOMPARE(ok && !f.op.AnyOperationsAborted(), deleted);
        // Each row asks exactly one question.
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
