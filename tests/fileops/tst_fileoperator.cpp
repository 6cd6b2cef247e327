/*
 * Checks the file-operation engine through FileOpsFixture, which maps Windows drive paths such as
 * "C:\..." onto host folders, runs an operation and records every question its UI was asked. It
 * covers copy, move, rename and delete with their undo, the checks against copying onto or into
 * itself, overwrite and merge questions, cancelling, a full target and wildcards. The fault
 * injector calls back at named points of the engine; the tests use it to change files at the last
 * moment and check that the engine replaces or removes only the version it meant. Helpers use
 * POSIX calls, so host names whose bytes are not UTF-8 survive.
 */
#include "FileOpsFixture.h"

#include "fileops/TFileOperationTexts.h"
#include "platform/FileSystemOps.h"
#include "platform/Win32Error.h"
#include "platform/WinPath.h"

#include <QTest>
#include <QThread>

#include <ctime>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform::fsops;

namespace {

// The contents are repeatable, so two calls compare equal, and vary with the position and with
// each thousand bytes, so a chunk written at the wrong offset shows. Byte 1000, for example, is
// (13000 + 1) & 0xFF = 201.
QByteArray bigData(qsizetype size) {
    QByteArray data(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        data[i] = char((i * 13 + i / 1000) & 0xFF);
    return data;
}

// The host names in a folder, sorted; unlike QDir they keep bytes that are not UTF-8.
QList<QByteArray> hostNames(const QString& dir) {
    // listDirectory fills the list with raw host names; its return value is ignored, so a missing
    // folder gives an empty list.
    QList<QByteArray> names;
    listDirectory(QFile::encodeName(dir), names);
    std::sort(names.begin(), names.end());
    return names;
}

// Creates a file under its host name, with the name as its content. POSIX calls, since
// QFile would turn bytes that are not UTF-8 into U+FFFD.
void makeHostFile(const QString& dir, const QByteArray& name) {
    QDir().mkpath(dir);
    const QByteArray path = QFile::encodeName(dir) + '/' + name;
    // O_EXCL makes the helper fail through QVERIFY if the name already exists. A failing QVERIFY
    // returns only from this helper.
    const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, name.constData(), size_t(name.size())), ssize_t(name.size()));
    ::close(fd);
}

QByteArray readHostFile(const QString& dir, const QByteArray& name) {
    const QByteArray path = QFile::encodeName(dir) + '/' + name;
    const int fd = ::open(path.constData(), O_RDONLY);
    // "<missing>" is the value the vanished-source rows expect for a file that was never made.
    if (fd < 0)
        return "<missing>";
    // At most 4096 bytes are read; a failed read gives an empty array through qMax instead of a
    // negative length.
    QByteArray data(4096, Qt::Uninitialized);
    const ssize_t n = ::read(fd, data.data(), size_t(data.size()));
    ::close(fd);
    return data.left(qMax<ssize_t>(n, 0));
}

// Every entry below a folder, as relative paths with "\\", folders marked with a trailing
// "\\", sorted.
QStringList treeOf(const QString& dir, const QString& prefix = QString()) {
    QStringList result;
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                          QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString name = prefix + entry.fileName();
        // A link to a folder is listed as an entry and never followed, so the listing stays inside
        // the tree.
        if (entry.isDir() && !entry.isSymLink()) {
            result.append(name + u'\\');
            result += treeOf(entry.filePath(), name + u'\\');
        } else {
            result.append(name);
        }
    }
    // Each level sorts its own entries together with those of its subfolders, so the final list is
    // sorted as a whole.
    result.sort();
    return result;
}

// The errors of a run as "code path" lines, for comparing with a table.
QStringList errorsOf(const TFileOperationResult& result) {
    QStringList lines;
    for (const TFileOperationError& error : result.errors)
        lines.append(QStringLiteral("%1 %2").arg(int(error.code)).arg(error.path));
    // Sorting makes the comparison independent of the order in which the engine reported its
    // errors.
    lines.sort();
    return lines;
}

QString errorLine(TFileErrorCode code, const QString& path) {
    return QStringLiteral("%1 %2").arg(int(code)).arg(path);
}

// Changes a file the way a user's program would: saved again in place (other content,
// size and times), replaced by a new file saved beside it and renamed over it, or only
// touched (new modification time).
void changeFile(const QByteArray& host, const QString& how) {
    if (how == "saved again") {
        QFile file(QFile::decodeName(host));
        // Appending changes the content, the size and the times in place; an "old" file becomes
        // "old and more".
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write(" and more");
    } else if (how == "replaced") {
        const QByteArray fresh = host + ".new";
        QFile file(QFile::decodeName(fresh));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("replacement");
        file.close();
        // The rename puts a new file under the same name, so content and identity both differ from
        // the file that was there.
        QCOMPARE(::rename(fresh.constData(), host.constData()), 0);
    } else {
        // The access time is left alone and only the modification time is set, to a fixed second;
        // the content stays the same.
        const timespec times[2] = {{UTIME_OMIT, UTIME_OMIT}, {1234567890, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, host.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
}

// A tree of files spread over folders, with the content of each file naming it.
void makeTree(FileOpsFixture& f, const QString& root, int folders, int files) {
    // With 3 folders and 4 files this makes twelve files, "root\d0\f0.txt" to "root\d2\f3.txt",
    // each holding its own drive path.
    for (int d = 0; d < folders; ++d)
        for (int i = 0; i < files; ++i) {
            const QString name = QStringLiteral("%1\\d%2\\f%3.txt").arg(root).arg(d).arg(i);
            f.makeFile(name, name.toUtf8());
        }
}

} // namespace

class TestFileOperator : public QObject {
    Q_OBJECT

private slots:
    void copyIntoFolderAndUndoDeletesOnlyTheCopies() {
        FileOpsFixture f;
        f.makeFile("C:\\src\\a.txt", "a");
        f.makeFile("C:\\src\\b.txt", "b");
        f.makeFile("C:\\src\\sub\\c.txt", "c");
        f.makeFile("C:\\dst\\old.txt", "old");
        // The unusual mode lets the check below show that permissions are copied and not set to a
        // default.
        QCOMPARE(::chmod(qPrintable(f.host("C:\\src\\a.txt")), 0604), 0);
        QVERIFY(f.run(foCopy, {"C:\\src\\a.txt", "C:\\src\\b.txt", "C:\\src\\sub"}, {"C:\\dst"}));
        QCOMPARE(f.names("C:\\dst"), QStringList({"a.txt", "b.txt", "old.txt", "sub"}));
        QCOMPARE(f.read("C:\\dst\\sub\\c.txt"), QByteArray("c"));
        QCOMPARE(QFileInfo(f.host("C:\\dst\\a.txt")).lastModified(),
                 QFileInfo(f.host("C:\\src\\a.txt")).lastModified());
        QCOMPARE(QFile::permissions(f.host("C:\\dst\\a.txt")),
                 QFile::permissions(f.host("C:\\src\\a.txt")));
        // Result().created lists only the top-level items the copy made, not the file inside the
        // copied folder.
        QCOMPARE(f.op.Result().created,
                 QStringList({"C:\\dst\\a.txt", "C:\\dst\\b.txt", "C:\\dst\\sub"}));
        QVERIFY(f.op.CanUndo());
        QCOMPARE(f.op.LastOperation(), foCopy);

        // Undo removes the three copies, and old.txt, which was in the target before the copy,
        // stays.
        QVERIFY(f.op.UndoExecute());
        QCOMPARE(f.names("C:\\dst"), QStringList({"old.txt"}));
        QCOMPARE(f.names("C:\\src"), QStringList({"a.txt", "b.txt", "sub"}));
        // After undoing a copy nothing is left to undo, unlike a move, which can be undone again.
        QVERIFY(!f.op.CanUndo());
        QVERIFY(f.ui.asked.isEmpty());
    }

    void duplicateInSameFolderAndUndoKeepsOriginal() {
        FileOpsFixture f;
        f.makeFile("C:\\a\\x.txt", "x");
        f.makeFile("C:\\a\\dir\\y", "y");
        const TFileOperationFlags flags = foAllowUndo | foNoConfirmMkDir | foRenameOnCollision;
        // With foRenameOnCollision, a copy into its own folder makes "Kopie von <name>" for each
        // item, file and folder alike.
        QVERIFY(f.run(foCopy, {"C:\\a\\x.txt", "C:\\a\\dir"}, {"C:\\a"}, flags));
        // A second copy of the same file takes the next free name, "Kopie (2) von x.txt".
        QVERIFY(f.run(foCopy, {"C:\\a\\x.txt"}, {"C:\\a"}, flags));
        QCOMPARE(f.names("C:\\a"), QStringList({"Kopie (2) von x.txt", "Kopie von dir",
                                                "Kopie von x.txt", "dir", "x.txt"}));
        // The result holds only the second run, so it has one mapping and undo takes back only
        // that copy.
        QCOMPARE(f.op.Result().mappings.size(), 1);
        QCOMPARE(f.op.Result().mappings.first().newPath, QString("C:\\a\\Kopie (2) von x.txt"));
        QVERIFY(f.op.UndoExecute());
        QCOMPARE(f.names("C:\\a"),
                 QStringList({"Kopie von dir", "Kopie von x.txt", "dir", "x.txt"}));
        QCOMPARE(f.read("C:\\a\\x.txt"), QByteArray("x"));
    }

    void neverCopiesOntoOrIntoItself_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("code");
        QTest::newRow("file onto itself") << "C:\\a\\x.txt"
                                          << "C:\\a" << int(TFileErrorCode::SameFile);
        QTest::newRow("folder onto itself") << "C:\\a"
                                            << "C:\\" << int(TFileErrorCode::SameFile);
        QTest::newRow("folder into itself") << "C:\\a"
                                            << "C:\\a" << int(TFileErrorCode::IntoItself);
        QTest::newRow("folder into its subfolder")
            << "C:\\a"
            << "C:\\a\\sub" << int(TFileErrorCode::IntoItself);
        // The check ignores case, so C:\A\SUB still counts as inside C:\a.
        QTest::newRow("through another case") << "C:\\a"
                                              << "C:\\A\\SUB" << int(TFileErrorCode::IntoItself);
    }
    void neverCopiesOntoOrIntoItself() {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(int, code);
        FileOpsFixture f;
        f.makeFile("C:\\a\\x.txt", "payload");
        f.makeDir("C:\\a\\sub");
        // Each refused copy raises one error question and changes nothing on disk.
        QVERIFY(!f.run(foCopy, {source}, {target}));
        QCOMPARE(f.ui.asked.size(), 1);
        QCOMPARE(f.op.Result().errors.size(), 1);
        QCOMPARE(int(f.op.Result().errors.first().code), code);
        QCOMPARE(f.names("C:\\a"), QStringList({"sub", "x.txt"}));
        QCOMPARE(f.names("C:\\a\\sub"), QStringList());
        QCOMPARE(f.read("C:\\a\\x.txt"), QByteArray("payload"));
        // A move of a folder into its own subfolder is refused just the same and loses nothing.
        QVERIFY(!f.run(foMove, {"C:\\a"}, {"C:\\a\\sub"}));
        QCOMPARE(f.read("C:\\a\\x.txt"), QByteArray("payload"));
    }

    void overwriteAsksAndHonoursTheAnswer_data() {
        QTest::addColumn<QList<TFileAnswer>>("answers");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("aborted");
        using A = TFileAnswer;
        // "Yes" for one.txt and "No" for two.txt overwrite only the first file, and the No marks
        // the run aborted. "Cancel" stops the run before either file changes.
        QTest::newRow("yes, no") << QList<A>{A::Yes, A::No} << QByteArray("new1")
                                 << QByteArray("old2") << 2 << true;
        QTest::newRow("yes to all")
            << QList<A>{A::YesToAll} << QByteArray("new1") << QByteArray("new2") << 1 << false;
        QTest::newRow("cancel") << QList<A>{A::Cancel} << QByteArray("old1") << QByteArray("old2")
                                << 1 << true;
    }
    void overwriteAsksAndHonoursTheAnswer() {
        QFETCH(QList<TFileAnswer>, answers);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(int, questions);
        QFETCH(bool, aborted);
        FileOpsFixture f;
        f.makeFile("C:\\src\\one.txt", "new1");
        f.makeFile("C:\\src\\two.txt", "new2");
        f.makeFile("C:\\dst\\ONE.TXT", "old1"); // the same name in another case is taken
        f.makeFile("C:\\dst\\two.txt", "old2");
        f.ui.answers = answers;
        // The return value varies between rows, so only the files and questions that follow are
        // compared.
        f.run(foCopy, {"C:\\src\\one.txt", "C:\\src\\two.txt"}, {"C:\\dst"});
        QCOMPARE(f.read("C:\\dst\\ONE.TXT"), first);
        QCOMPARE(f.read("C:\\dst\\two.txt"), second);
        // The existing name keeps its case and no second "one.txt" appears beside "ONE.TXT".
        QCOMPARE(f.names("C:\\dst"), QStringList({"ONE.TXT", "two.txt"}));
        QCOMPARE(f.ui.asked.size(), questions);
        QCOMPARE(f.op.AnyOperationsAborted(), aborted);
        const TFileQuestion& q = f.ui.asked.first();
        QCOMPARE(q.kind, TFileQuestionKind::Overwrite);
        QCOMPARE(TFileOperationTexts::questionText(q),
                 QString("Das Verzeichnis \"dst\" enthält bereits die Datei \"ONE.TXT\". Soll "
                         "die vorhandene Datei überschrieben werden?"));
        // Undo of the copy never deletes a file that was there before.
        if (f.op.CanUndo()) {
            // Undo leaves both target names in place, whether or not one of them was overwritten.
            QVERIFY(f.op.UndoExecute());
            QCOMPARE(f.names("C:\\dst"), QStringList({"ONE.TXT", "two.txt"}));
        }
    }

    void noConfirmationReplacesWithoutAsking() {
        FileOpsFixture f;
        f.makeFile("C:\\src\\one.txt", "new");
        f.makeFile("C:\\dst\\one.txt", "old");
        // Only foNoConfirmation is passed, so the file is replaced without a question and no undo
        // is kept.
        QVERIFY(f.run(foCopy, {"C:\\src\\one.txt"}, {"C:\\dst"}, foNoConfirmation));
        QCOMPARE(f.read("C:\\dst\\one.txt"), QByteArray("new"));
        QVERIFY(f.ui.asked.isEmpty());
        QVERIFY(!f.op.CanUndo());
    }

    void mergedFolderSurvivesUndo() {
        FileOpsFixture f;
        f.makeFile("C:\\src\\docs\\new.txt", "new");
        f.makeFile("C:\\src\\docs\\inner\\deep.txt", "deep");
        f.makeFile("C:\\dst\\docs\\old.txt", "old");
        f.ui.answers = {TFileAnswer::Yes};
        // The one answer goes to the merge question about the existing folder docs, not to an
        // overwrite.
        QVERIFY(f.run(foCopy, {"C:\\src\\docs"}, {"C:\\dst"}));
        QCOMPARE(f.ui.asked.first().kind, TFileQuestionKind::MergeFolder);
        QCOMPARE(f.names("C:\\dst\\docs"), QStringList({"inner", "new.txt", "old.txt"}));
        QVERIFY(f.op.UndoExecute());
        // Undo removes what the copy added inside the merged folder and keeps the folder with its
        // earlier contents.
        QCOMPARE(f.names("C:\\dst\\docs"), QStringList({"old.txt"}));
    }

    void moveReturnsEveryItemToItsOwnFolder() {
        FileOpsFixture f;
        f.makeFile("C:\\one\\a.txt", "a");
        f.makeFile("C:\\two\\b.txt", "b");
        f.makeDir("C:\\dst");
        QVERIFY(f.run(foMove, {"C:\\one\\a.txt", "C:\\two\\b.txt"}, {"C:\\dst"}));
        QCOMPARE(f.names("C:\\dst"), QStringList({"a.txt", "b.txt"}));
        QVERIFY(f.op.UndoExecute());
        // Undo sends each item back to the folder it came from, even though the two came from
        // different folders.
        QCOMPARE(f.names("C:\\one"), QStringList({"a.txt"}));
        QCOMPARE(f.names("C:\\two"), QStringList({"b.txt"}));
        QCOMPARE(f.names("C:\\dst"), QStringList());
        // The undone move can be undone again.
        QVERIFY(f.op.CanUndo());
        // The undo itself can be undone, which moves both items into C:\dst again.
        QVERIFY(f.op.UndoExecute());
        QCOMPARE(f.names("C:\\dst"), QStringList({"a.txt", "b.txt"}));
    }

    void moveAcrossDevicesAndBack() {
        FileOpsFixture f;
        // R: is a tmpfs on a separate device, so the move has to copy and then remove instead of
        // renaming.
        if (!f.hasRam())
            QSKIP("cannot mount a tmpfs here");
        makeTree(f, "C:\\src\\tree", 3, 4);
        // The file is three MiB, far larger than one read, so it has to be copied in several
        // chunks.
        f.makeFile("C:\\src\\big.bin", bigData(3 * 1024 * 1024));
        // The link's target is relative, and the check below expects the link copied as a link and
        // not followed.
        QCOMPARE(::symlink("d0/f0.txt", qPrintable(f.host("C:\\src\\tree\\link"))), 0);
        QVERIFY(f.run(foMove, {"C:\\src\\tree", "C:\\src\\big.bin"}, {"R:\\"}));
        // Every source is gone after the move, the tree and the big file alike.
        QCOMPARE(f.names("C:\\src"), QStringList());
        QCOMPARE(f.read("R:\\tree\\d2\\f3.txt"), QByteArray("C:\\src\\tree\\d2\\f3.txt"));
        QCOMPARE(f.read("R:\\big.bin"), bigData(3 * 1024 * 1024));
        QVERIFY(QFileInfo(f.host("R:\\tree\\link")).isSymLink());
        QVERIFY(f.op.UndoExecute());
        QCOMPARE(f.names("R:\\"), QStringList());
        QCOMPARE(f.read("C:\\src\\tree\\d1\\f2.txt"), QByteArray("C:\\src\\tree\\d1\\f2.txt"));
        QCOMPARE(f.read("C:\\src\\big.bin"), bigData(3 * 1024 * 1024));
    }

    // A move across drives removes each source only while it is still the version it copied:
    // one saved again while the move ran stays (with its folder) and is reported, and the
    // target holds the version before. The change is made at the last moment, just before
    // the source is removed.
    void moveAcrossDevicesKeepsASourceChangedMeanwhile_data() {
        QTest::addColumn<QString>("changed");
        QTest::addColumn<QString>("how");
        for (const char* how : {"saved again", "replaced", "touched"}) {
            QTest::newRow(QByteArray("file in a folder, ") + how) << "dir\\a.txt" << how;
            QTest::newRow(QByteArray("top-level file, ") + how) << "top.txt" << how;
        }
        QTest::newRow("file put into the folder") << "dir"
                                                  << "new file";
    }
    void moveAcrossDevicesKeepsASourceChangedMeanwhile() {
        QFETCH(QString, changed);
        QFETCH(QString, how);
        FileOpsFixture f;
        if (!f.hasRam())
            QSKIP("cannot mount a tmpfs here");
        f.makeFile("C:\\src\\dir\\a.txt", "a");
        f.makeFile("C:\\src\\dir\\b.txt", "b");
        f.makeFile("C:\\src\\top.txt", "t");
        // The host path of the one source that the injector will change.
        const QByteArray victim = QFile::encodeName(f.host("C:\\src\\" + changed));
        bool struck = false;
        // The injector changes the victim the first time the engine is about to remove it, and
        // only then. Returning 0 injects no error of its own.
        setFaultInjector([&](FaultPoint point, const QByteArray& path) {
            if (point == FaultPoint::Remove && path == victim && !struck) {
                struck = true;
                if (how == "new file")
                    f.makeFile("C:\\src\\dir\\new.txt", "new");
                else
                    changeFile(path, how);
            }
            return 0;
        });
        // The content before the change is what the copy on R: must hold afterwards.
        const QByteArray before = f.read("C:\\src\\" + changed);
        QVERIFY(!f.run(foMove, {"C:\\src\\dir", "C:\\src\\top.txt"}, {"R:\\"}));
        QVERIFY(struck);
        if (how == "new file") {
            // A new file put into the folder keeps the folder at the source with only that file in
            // it. The copied a.txt and b.txt are still removed, and FolderNotEmpty is reported.
            QCOMPARE(treeOf(f.host("C:\\src")), QStringList({"dir\\", "dir\\new.txt"}));
            QCOMPARE(errorsOf(f.op.Result()),
                     QStringList{errorLine(TFileErrorCode::FolderNotEmpty, "C:\\src\\dir")});
        } else {
            // A changed file inside the folder keeps the folder as well; a changed top-level file
            // stays alone.
            const QStringList left = changed.contains(u'\\') ? QStringList{"dir\\", "dir\\a.txt"}
                                                             : QStringList{"top.txt"};
            QCOMPARE(treeOf(f.host("C:\\src")), left);
            // A touched file keeps its content, so only its time shows the change.
            QVERIFY(f.read("C:\\src\\" + changed) != before || how == "touched");
            QCOMPARE(f.read("R:\\" + changed), before);
            QCOMPARE(errorsOf(f.op.Result()),
                     QStringList{errorLine(TFileErrorCode::SourceChanged, "C:\\src\\" + changed)});
        }
        // The target holds the complete copy in every row; only the removal of the sources was
        // held back.
        QCOMPARE(treeOf(f.host("R:\\")),
                 QStringList({"dir\\", "dir\\a.txt", "dir\\b.txt", "top.txt"}));
    }

    // Undo of a copy removes only what the copy made and is still as the copy left it,
    // bottom-up; a folder that holds anything else stays. What stays is reported.
    void undoOfACopyRemovesOnlyWhatItMade_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("errors");
        using C = TFileErrorCode;
        // No change means undo removes the whole copied folder and reports nothing.
        QTest::newRow("nothing changed") << QString() << QStringList() << QStringList();
        QTest::newRow("file saved into the copy")
            << "new file" << QStringList{"dir\\", "dir\\new.txt"}
            << QStringList{errorLine(C::FolderNotEmpty, "C:\\dst\\dir")};
        // A copy whose content changed stays, its folders stay around it, and the changed file and
        // each folder kept are reported.
        QTest::newRow("copied file saved again")
            << "saved again" << QStringList{"dir\\", "dir\\a.txt"}
            << QStringList{errorLine(C::FolderNotEmpty, "C:\\dst\\dir"),
                           errorLine(C::TargetChanged, "C:\\dst\\dir\\a.txt")};
        QTest::newRow("copied file replaced")
            << "replaced" << QStringList{"dir\\", "dir\\a.txt"}
            << QStringList{errorLine(C::FolderNotEmpty, "C:\\dst\\dir"),
                           errorLine(C::TargetChanged, "C:\\dst\\dir\\a.txt")};
        // Replacing the copied link is enough to keep it, together with sub and dir above it.
        QTest::newRow("copied link replaced")
            << "link replaced" << QStringList{"dir\\", "dir\\sub\\", "dir\\sub\\link"}
            << QStringList{errorLine(C::FolderNotEmpty, "C:\\dst\\dir"),
                           errorLine(C::FolderNotEmpty, "C:\\dst\\dir\\sub"),
                           errorLine(C::TargetChanged, "C:\\dst\\dir\\sub\\link")};
    }
    void undoOfACopyRemovesOnlyWhatItMade() {
        QFETCH(QString, change);
        QFETCH(QStringList, left);
        QFETCH(QStringList, errors);
        FileOpsFixture f;
        f.makeFile("C:\\src\\dir\\a.txt", "a");
        f.makeFile("C:\\src\\dir\\sub\\b.txt", "b");
        // A relative link inside the copied tree lets the "link replaced" row change a link
        // instead of a file.
        QCOMPARE(::symlink("b.txt", qPrintable(f.host("C:\\src\\dir\\sub\\link"))), 0);
        f.makeFile("C:\\dst\\old.txt", "old");
        QVERIFY(f.run(foCopy, {"C:\\src\\dir"}, {"C:\\dst"}));
        const QByteArray a = QFile::encodeName(f.host("C:\\dst\\dir\\a.txt"));
        const QByteArray link = QFile::encodeName(f.host("C:\\dst\\dir\\sub\\link"));
        if (change == "new file") {
            f.makeFile("C:\\dst\\dir\\new.txt", "mine");
        } else if (change == "link replaced") {
            QCOMPARE(::unlink(link.constData()), 0);
            QCOMPARE(::symlink("elsewhere", link.constData()), 0);
        } else if (!change.isEmpty()) {
            changeFile(a, change);
        }
        // The content after the change is kept for the check that undo left the changed file
        // alone.
        const QByteArray changedContent = f.read("C:\\dst\\dir\\a.txt");
        // UndoExecute returns true exactly when it has nothing to report.
        QCOMPARE(f.op.UndoExecute(), errors.isEmpty());
        QStringList expected = left;
        // old.txt was in the target before the copy, so it stays in every row.
        expected.prepend("old.txt");
        expected.sort();
        QCOMPARE(treeOf(f.host("C:\\dst")), expected);
        QCOMPARE(errorsOf(f.op.Result()), errors);
        if (left.contains("dir\\a.txt"))
            QCOMPARE(f.read("C:\\dst\\dir\\a.txt"), changedContent);
        // Undo never touches the sources of the copy.
        QCOMPARE(treeOf(f.host("C:\\src")), QStringList({"dir\\", "dir\\a.txt", "dir\\sub\\",
                                                         "dir\\sub\\b.txt", "dir\\sub\\link"}));
        QVERIFY(f.ui.asked.isEmpty());
    }

    // Undo of a move takes back only items that are still as the move left them.
    void undoOfAMoveLeavesWhatChangedSince_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("how");
        for (const char* how : {"saved again", "replaced", "touched"}) {
            // Each way of changing is tried after a move on the same drive, which renames, and
            // after a move to another drive, which copies.
            QTest::newRow(QByteArray("same drive, ") + how) << "C:\\dst" << how;
            QTest::newRow(QByteArray("other drive, ") + how) << "R:\\dst" << how;
        }
    }
    void undoOfAMoveLeavesWhatChangedSince() {
        QFETCH(QString, target);
        QFETCH(QString, how);
        FileOpsFixture f;
        if (target.startsWith(u'R') && !f.hasRam())
            QSKIP("cannot mount a tmpfs here");
        f.makeFile("C:\\a\\x.txt", "x");
        f.makeFile("C:\\a\\y.txt", "y");
        f.makeDir(target);
        QVERIFY(f.run(foMove, {"C:\\a\\x.txt", "C:\\a\\y.txt"}, {target}));
        // Only x.txt is changed at its new place after the move.
        changeFile(QFile::encodeName(f.host(target + "\\x.txt")), how);
        const QByteArray changed = f.read(target + "\\x.txt");
        // The undo fails for x.txt alone: y.txt goes back, while the changed x.txt stays at the
        // target with its new content.
        QVERIFY(!f.op.UndoExecute());
        QCOMPARE(errorsOf(f.op.Result()),
                 QStringList{errorLine(TFileErrorCode::TargetChanged, target + "\\x.txt")});
        QCOMPARE(f.names(target), QStringList({"x.txt"}));
        QCOMPARE(f.read(target + "\\x.txt"), changed);
        QCOMPARE(f.names("C:\\a"), QStringList({"y.txt"}));
        QCOMPARE(f.read("C:\\a\\y.txt"), QByteArray("y"));
    }

    // Replacing a link or a FIFO goes through a temporary name of its own, created
    // exclusively: a file of the user's that happens to carry a temporary-looking name stays.
    void replacingALinkOrFifoKeepsOtherFiles_data() {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("link") << false;
        QTest::newRow("fifo") << true;
    }
    void replacingALinkOrFifoKeepsOtherFiles() {
        QFETCH(bool, fifo);
        FileOpsFixture f;
        f.makeDir("C:\\src");
        f.makeDir("C:\\dst");
        const QByteArray src = QFile::encodeName(f.host("C:\\src\\item"));
        const QByteArray dst = QFile::encodeName(f.host("C:\\dst\\item"));
        if (fifo) {
            // The two FIFOs get different modes, so the mode found afterwards shows that the
            // source's FIFO replaced the old one.
            QCOMPARE(::mkfifo(src.constData(), 0640), 0);
            QCOMPARE(::mkfifo(dst.constData(), 0600), 0);
        } else {
            QCOMPARE(::symlink("new target", src.constData()), 0);
            QCOMPARE(::symlink("old target", dst.constData()), 0);
        }
        // A user file carries a name that looks like a temporary name, and the replace must
        // neither use nor remove it.
        f.makeFile("C:\\dst\\.~nvwitem.tmp", "user data");
        QVERIFY(f.run(foCopy, {"C:\\src\\item"}, {"C:\\dst"}, foNoConfirmation));
        // The user's file is still there with its own content.
        QCOMPARE(f.names("C:\\dst"), QStringList({".~nvwitem.tmp", "item"}));
        QCOMPARE(f.read("C:\\dst\\.~nvwitem.tmp"), QByteArray("user data"));
        struct stat st;
        QCOMPARE(::lstat(dst.constData(), &st), 0);
        // The replaced FIFO carries the source's mode, and the replaced link points to "new
        // target", which is taken relative to the target folder.
        if (fifo)
            QCOMPARE(st.st_mode & 0777, mode_t(0640));
        else
            QCOMPARE(QFile::symLinkTarget(QFile::decodeName(dst)),
                     QFileInfo(f.host("C:\\dst\\new target")).absoluteFilePath());
    }

    // Whatever the engine replaces or removes at the user's request is the version the user
    // was asked about or chose: a file changed just before the step stays and is reported.
    void changedUnderneathStays_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("how");
        // Twelve rows: four operations, each under three ways of changing the target.
        for (const char* operation :
             {"copy over a file", "move over a file", "copy over a link", "delete for good"}) {
            for (const char* how : {"saved again", "replaced", "touched"})
                QTest::newRow(QByteArray(operation) + ", " + how) << operation << how;
        }
    }
    void changedUnderneathStays() {
        QFETCH(QString, operation);
        QFETCH(QString, how);
        FileOpsFixture f;
        f.makeFile("C:\\src\\item", "new");
        f.makeFile("C:\\dst\\item", "old");
        if (operation == "copy over a link") {
            QVERIFY(QFile::remove(f.host("C:\\src\\item")));
            QCOMPARE(::symlink("somewhere", qPrintable(f.host("C:\\src\\item"))), 0);
        }
        const bool deleting = operation == "delete for good";
        const QByteArray victim = QFile::encodeName(f.host("C:\\dst\\item"));
        bool struck = false;
        setFaultInjector([&](FaultPoint point, const QByteArray& path) {
            // A delete is hit at its Remove step, and the copies and the move at their Replace
            // step.
            const FaultPoint expected = deleting ? FaultPoint::Remove : FaultPoint::Replace;
            if (point == expected && path == victim && !struck) {
                struck = true;
                changeFile(path, how);
            }
            return 0;
        });
        // Yes answers the overwrite question, and Skip answers the error question that follows.
        f.ui.answers = {TFileAnswer::Yes, TFileAnswer::Skip};
        const TFileOperation op = deleting                       ? foDelete
                                  : operation.startsWith("move") ? foMove
                                                                 : foCopy;
        if (deleting)
            QVERIFY(!f.run(foDelete, {"C:\\dst\\item"}, {}, foNoConfirmation));
        else
            QVERIFY(!f.run(op, {"C:\\src\\item"}, {"C:\\dst"}));
        QVERIFY(struck);
        QCOMPARE(errorsOf(f.op.Result()),
                 QStringList{errorLine(TFileErrorCode::TargetChanged, "C:\\dst\\item")});
        QCOMPARE(f.names("C:\\dst"), QStringList({"item"}));
        // The target keeps whatever the change left there: the appended content, the replacement,
        // or the old content after a touch.
        QCOMPARE(f.read("C:\\dst\\item"), how == "saved again" ? QByteArray("old and more")
                                          : how == "replaced"  ? QByteArray("replacement")
                                                               : QByteArray("old"));
        // The source stays as well, so nothing is lost in the move rows either.
        QCOMPARE(f.names("C:\\src"), QStringList({"item"}));
    }

    // The caller names the entry it means by device and inode; a folder put at that name
    // after the choice (another entry, same name) is neither renamed, moved nor deleted.
    void chosenEntryReplacedMeanwhileStays_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("flags");
        // Rename and the recycle-bin delete pass foAllowUndo with foNoConfirmation, the move
        // passes foNoConfirmMkDir, and the delete for good passes only foNoConfirmation.
        QTest::newRow("rename") << int(foRename) << int(foAllowUndo | foNoConfirmation);
        QTest::newRow("move") << int(foMove) << int(foAllowUndo | foNoConfirmMkDir);
        QTest::newRow("to the recycle bin") << int(foDelete) << int(foAllowUndo | foNoConfirmation);
        QTest::newRow("for good") << int(foDelete) << int(foNoConfirmation);
    }
    void chosenEntryReplacedMeanwhileStays() {
        QFETCH(int, operation);
        QFETCH(int, flags);
        FileOpsFixture f;
        f.makeFile("C:\\a\\dir\\inside.txt", "chosen");
        f.makeDir("C:\\dst");
        const QByteArray host = QFile::encodeName(f.host("C:\\a\\dir"));
        const std::optional<platform::FileIdentity> chosen = platform::fileIdentity(host, false);
        QVERIFY(chosen);
        // Replaced: the chosen folder moves aside and another takes its name.
        QVERIFY(QDir().rename(f.host("C:\\a\\dir"), f.host("C:\\a\\aside")));
        f.makeFile("C:\\a\\dir\\other.txt", "newcomer");
        const QStringList to = operation == foRename ? QStringList{"C:\\a\\renamed"}
                               : operation == foMove ? QStringList{"C:\\dst"}
                                                     : QStringList{};
        // The identity recorded before the swap is given for the one operand; the run compares it
        // with the entry it finds at the name.
        f.op.OperandIdentity = {*chosen};
        QVERIFY(!f.run(TFileOperation(operation), {"C:\\a\\dir"}, to, TFileOperationFlags(flags)));
        QCOMPARE(errorsOf(f.op.Result()),
                 QStringList{errorLine(TFileErrorCode::TargetChanged, "C:\\a\\dir")});
        // The newcomer folder that now holds the name is left untouched.
        QCOMPARE(f.read("C:\\a\\dir\\other.txt"), QByteArray("newcomer"));
        QCOMPARE(f.names("C:\\dst"), QStringList());
        // The run consumes OperandIdentity, so it is empty again afterwards.
        QVERIFY(f.op.OperandIdentity.isEmpty());

        // The entry still being the chosen one, the same run goes through.
        QVERIFY(QDir(f.host("C:\\a\\dir")).removeRecursively());
        QVERIFY(QDir().rename(f.host("C:\\a\\aside"), f.host("C:\\a\\dir")));
        f.op.OperandIdentity = {*chosen};
        QVERIFY(f.run(TFileOperation(operation), {"C:\\a\\dir"}, to, TFileOperationFlags(flags)));
        // With the identity matching, each operation takes the folder away from its old name.
        QVERIFY(!f.exists("C:\\a\\dir"));
    }

    // Sources named without an identity (a paste names files by path only) are the entries
    // the run counted at its start: one replaced before its turn stays where it is.
    void uncheckedSourceReplacedBeforeItsTurnStays_data() {
        QTest::addColumn<int>("operation");
        QTest::newRow("copy") << int(foCopy);
        QTest::newRow("move") << int(foMove);
    }
    void uncheckedSourceReplacedBeforeItsTurnStays() {
        QFETCH(int, operation);
        FileOpsFixture f;
        f.makeFile("C:\\src\\a.txt", "first");
        f.makeFile("C:\\src\\b.txt", "counted");
        f.makeDir("C:\\dst");
        // A copy opens its source; a move on one device renames it to its target.
        const QByteArray first =
            QFile::encodeName(f.host(operation == foCopy ? "C:\\src\\a.txt" : "C:\\dst\\a.txt"));
        bool struck = false;
        // When the engine reaches a.txt, b.txt is moved aside and a new file takes its name, after
        // the run has counted its sources.
        setFaultInjector([&](FaultPoint point, const QByteArray& path) {
            if ((point == FaultPoint::OpenSource || point == FaultPoint::Rename) && path == first &&
                !struck) {
                struck = true;
                QDir().rename(f.host("C:\\src\\b.txt"), f.host("C:\\src\\b.aside"));
                f.makeFile("C:\\src\\b.txt", "newcomer");
            }
            return 0;
        });
        // When no answers remain, questions get Skip, so the run goes on past the error about
        // b.txt.
        f.ui.onEmpty = TFileAnswer::Skip;
        QVERIFY(
            !f.run(TFileOperation(operation), {"C:\\src\\a.txt", "C:\\src\\b.txt"}, {"C:\\dst"}));
        QVERIFY(struck);
        // The swapped b.txt is reported as changed, and neither the newcomer nor the counted file
        // is taken.
        QCOMPARE(errorsOf(f.op.Result()),
                 QStringList{errorLine(TFileErrorCode::TargetChanged, "C:\\src\\b.txt")});
        QCOMPARE(f.names("C:\\dst"), QStringList{"a.txt"});
        QCOMPARE(f.read("C:\\src\\b.txt"), QByteArray("newcomer"));
        QCOMPARE(f.read("C:\\src\\b.aside"), QByteArray("counted"));
    }

    // Sources a caller names by their host paths are taken as they are, whatever their
    // bytes; the caller hears of each item made at the top of the target, on the worker
    // thread, while the run goes on, and of nothing made inside a copied folder; the run's
    // ending hook follows the last of them on that thread.
    void hostOperandsAndItemsMade() {
        FileOpsFixture f;
        const QByteArray src = QFile::encodeName(f.host("C:\\src"));
        QDir().mkpath(f.host("C:\\src\\folder"));
        f.makeFile("C:\\src\\folder\\inside.txt", "in");
        f.makeDir("C:\\dst");
        // The names hold a question mark, a byte that is not UTF-8, an emoji with a blank, a name
        // of dots only, a name ending in a dot and a folder.
        const QList<QByteArray> names = {"a?b", "caf\xe9", "\xf0\x9f\x93\x81 x",
                                         "...", "a.",      "folder"};
        for (const QByteArray& name : names) {
            if (name == "folder")
                continue;
            // Not through QFile: its names are UTF-8, and "caf\xe9" is not.
            const int fd = ::open((src + '/' + name).constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, name.constData(), size_t(name.size())), ssize_t(name.size()));
            ::close(fd);
        }
        QStringList from;
        for (const QByteArray& name : names) {
            // toWindowsPath must give a non-empty drive path for each host name; the host path
            // itself goes into OperandHostFrom in the same order.
            from.append(platform::toWindowsPath(src + '/' + name));
            QVERIFY(!from.last().isEmpty());
            f.op.OperandHostFrom.append(src + '/' + name);
        }
        QStringList made;
        bool offThread = true;
        bool there = true;
        QThread* ui = QThread::currentThread();
        // After the last item, on the worker thread too, before Execute returns.
        qsizetype madeWhenEnding = -1;
        f.op.OnRunEnding = [&] {
            if (QThread::currentThread() != ui)
                madeWhenEnding = made.size();
        };
        // Each report is checked to come from the worker thread and to name an item that already
        // exists on the host.
        f.op.OnTopItemMade = [&](const TPlace& place) {
            offThread = offThread && QThread::currentThread() != ui;
            made.append(place.win);
            struct stat st {};
            there = there && ::lstat(place.host.constData(), &st) == 0;
        };
        // On failure the message lists the run's errors joined with "|".
        QVERIFY2(f.run(foCopy, from, {"C:\\dst"}), qPrintable(errorsOf(f.op.Result()).join(u'|')));
        QVERIFY(offThread);
        QVERIFY(there);
        // The ending hook ran after all six top items had been reported and before Execute
        // returned.
        QCOMPARE(madeWhenEnding, names.size());
        // The items are reported in the same order as Result().created and only at the top level;
        // inside.txt is never reported.
        QCOMPARE(made, f.op.Result().created);
        QCOMPARE(made.size(), names.size());
        const QByteArray dst = QFile::encodeName(f.host("C:\\dst"));
        for (const QByteArray& name : names) {
            if (name == "folder")
                continue;
            char content[64] = {};
            const int fd = ::open((dst + '/' + name).constData(), O_RDONLY);
            QVERIFY2(fd >= 0, name.constData());
            const ssize_t got = ::read(fd, content, sizeof content);
            ::close(fd);
            // Each copy holds its own name, which shows that every host name reached the right
            // file.
            QCOMPARE(QByteArray(content, int(got)), name);
        }
        QCOMPARE(f.read("C:\\dst\\folder\\inside.txt"), QByteArray("in"));
        // After the run the host operands and both hooks are cleared, so the next run starts
        // without them.
        QVERIFY(f.op.OperandHostFrom.isEmpty());
        QVERIFY(!f.op.OnTopItemMade);
        QVERIFY(!f.op.OnRunEnding);

        // A source gone by its turn is an error the user hears of; the others are done.
        f.makeFile("C:\\src\\here.txt", "here");
        // gone.txt was never created, so the first host operand is missing when its turn comes.
        f.op.OperandHostFrom = {src + "/gone.txt", src + "/here.txt"};
        f.ui.onEmpty = TFileAnswer::Skip;
        QVERIFY(!f.run(foCopy, {"C:\\src\\gone.txt", "C:\\src\\here.txt"}, {"C:\\dst"}));
        // Only the missing source is an error; here.txt is still copied.
        QCOMPARE(f.op.Result().errors.size(), 1);
        QCOMPARE(f.op.Result().errors.first().path, QStringLiteral("C:\\src\\gone.txt"));
        QCOMPARE(f.read("C:\\dst\\here.txt"), QByteArray("here"));
    }

    void undoNeverReplacesWhatStandsAtTheOldName() {
        FileOpsFixture f;
        f.makeFile("C:\\a\\x.txt", "moved");
        f.makeDir("C:\\dst");
        QVERIFY(f.run(foMove, {"C:\\a\\x.txt"}, {"C:\\dst"}));
        // A new file now stands at the name the undo would move back to.
        f.makeFile("C:\\a\\x.txt", "newer");
        QVERIFY(!f.op.UndoExecute());
        // Undo refuses with TargetExists, asks nothing, and leaves both files as they are.
        QCOMPARE(f.op.Result().errors.first().code, TFileErrorCode::TargetExists);
        QCOMPARE(f.read("C:\\a\\x.txt"), QByteArray("newer"));
        QCOMPARE(f.read("C:\\dst\\x.txt"), QByteArray("moved"));
        QVERIFY(f.ui.asked.isEmpty());
    }

    void renameAndUndo() {
        FileOpsFixture f;
        f.makeFile("C:\\a\\old.txt", "x");
        f.makeFile("C:\\a\\taken.txt", "t");
        QVERIFY(f.run(foRename, {"C:\\a\\old.txt"}, {"C:\\a\\new.txt"},
                      foAllowUndo | foNoConfirmation));
        // Renaming and undoing can be repeated, and each undo swaps back and forth between old.txt
        // and new.txt.
        QVERIFY(f.op.UndoExecute());
        QCOMPARE(f.names("C:\\a"), QStringList({"old.txt", "taken.txt"}));
        QVERIFY(f.op.UndoExecute());
        QCOMPARE(f.names("C:\\a"), QStringList({"new.txt", "taken.txt"}));
        // Never onto a taken name, in any case.
        QVERIFY(!f.run(foRename, {"C:\\a\\new.txt"}, {"C:\\a\\TAKEN.TXT"}));
        // "TAKEN.TXT" counts as taken because taken.txt exists in another case, so the rename
        // fails with TargetExists.
        QCOMPARE(f.op.Result().errors.first().code, TFileErrorCode::TargetExists);
        QCOMPARE(f.names("C:\\a"), QStringList({"new.txt", "taken.txt"}));
        // Only the case of the name changes.
        QVERIFY(f.run(foRename, {"C:\\a\\new.txt"}, {"C:\\a\\NEW.txt"}));
        QCOMPARE(f.names("C:\\a"), QStringList({"NEW.txt", "taken.txt"}));
        QVERIFY(f.ui.asked.isEmpty());
    }

    void multiRenameReportsAnyFailedPair() {
        FileOpsFixture f;
        f.makeFile("C:\\a\\1", "1");
        f.makeFile("C:\\a\\2", "2");
        f.makeFile("C:\\a\\3", "3");
        // Renaming items to their own names succeeds and changes nothing.
        QVERIFY(f.run(foRename, {"C:\\a\\1", "C:\\a\\2"}, {"C:\\a\\1", "C:\\a\\2"}));
        // The failed pair is in the middle: the last pair succeeding must not hide it.
        QVERIFY(!f.run(foRename, {"C:\\a\\1", "C:\\a\\2", "C:\\a\\3"},
                       {"C:\\a\\one", "C:\\a\\3", "C:\\a\\three"}));
        // 1 becomes "one", 2 stays because "3" is taken at its turn, and 3 then becomes "three".
        QCOMPARE(f.names("C:\\a"), QStringList({"2", "one", "three"}));
        // A run with a failed pair leaves nothing to undo.
        QVERIFY(!f.op.CanUndo());
    }

    void cancelInTheMiddleOfALargeCopy() {
        FileOpsFixture f;
        // At 48 MiB the file needs many chunks, so the third ReadData comes well before the end.
        f.makeFile("C:\\big.bin", bigData(48 * 1024 * 1024));
        f.makeFile("C:\\dst\\big.bin", "old");
        f.ui.answers = {TFileAnswer::Yes};
        int chunks = 0;
        setFaultInjector([&](FaultPoint point, const QByteArray&) {
            // The cancel is made through the progress object of the UI, which may not exist yet,
            // hence the null check.
            if (point == FaultPoint::ReadData && ++chunks == 3 && f.ui.progress)
                f.ui.progress->cancel();
            return 0;
        });
        QVERIFY(!f.run(foCopy, {"C:\\big.bin"}, {"C:\\dst"}));
        QVERIFY(f.op.Result().cancelled);
        // The cancel leaves the old target intact and no partial file beside it, and the source
        // keeps its full size.
        QCOMPARE(f.read("C:\\dst\\big.bin"), QByteArray("old"));
        QCOMPARE(f.names("C:\\dst"), QStringList({"big.bin"}));
        QCOMPARE(f.read("C:\\big.bin").size(), 48 * 1024 * 1024);
    }

    void cancelInTheMiddleOfAMoveAcrossDevicesLosesNothing() {
        FileOpsFixture f;
        if (!f.hasRam())
            QSKIP("cannot mount a tmpfs here");
        // Twenty files in four folders; the cancel comes at the ninth file opened.
        makeTree(f, "C:\\src", 4, 5);
        int opened = 0;
        setFaultInjector([&](FaultPoint point, const QByteArray&) {
            if (point == FaultPoint::OpenSource && ++opened == 9 && f.ui.progress)
                f.ui.progress->cancel();
            return 0;
        });
        QVERIFY(!f.run(foMove, {"C:\\src"}, {"R:\\"}));
        QVERIFY(f.op.Result().cancelled);
        int total = 0;
        for (int d = 0; d < 4; ++d)
            for (int i = 0; i < 5; ++i) {
                const QString rel = QStringLiteral("\\d%1\\f%2.txt").arg(d).arg(i);
                const QByteArray content = ("C:\\src" + rel).toUtf8();
                const bool atSource = f.exists("C:\\src" + rel);
                const bool atTarget = f.exists("R:\\src" + rel);
                // Every file must exist in at least one place with its full content, whichever
                // side it ended on.
                QVERIFY2(atSource || atTarget, qPrintable(rel));
                if (atSource)
                    QCOMPARE(f.read("C:\\src" + rel), content);
                if (atTarget)
                    QCOMPARE(f.read("R:\\src" + rel), content);
                total += atTarget;
            }
        // Some files were moved and some were not, so the cancel really stopped in the middle.
        QVERIFY(total > 0 && total < 20);
    }

    void fullTargetLeavesSourceAndNoPartialFile() {
        // "size=1m" limits the tmpfs for R:, so the two-MiB file cannot fit on it.
        FileOpsFixture f("size=1m");
        if (!f.hasRam())
            QSKIP("cannot mount a tmpfs here");
        f.makeFile("C:\\src\\small.txt", "small");
        f.makeFile("C:\\src\\big.bin", bigData(2 * 1024 * 1024));
        // Skip answers the error about the full target; small.txt is moved after it.
        f.ui.answers = {TFileAnswer::Skip};
        QVERIFY(!f.run(foMove, {"C:\\src\\big.bin", "C:\\src\\small.txt"}, {"R:\\"}));
        QCOMPARE(f.ui.asked.size(), 1);
        const TFileOperationError error = f.ui.asked.first().error;
        QCOMPARE(error.path, QString("C:\\src\\big.bin"));
        // The reason shown for the error is the system's text for a full disk.
        QCOMPARE(TFileOperationTexts::reasonText(error),
                 platform::systemErrorText(platform::ERROR_DISK_FULL));
        // R: holds no partial big.bin, and the source keeps it whole.
        QCOMPARE(f.names("R:\\"), QStringList({"small.txt"}));
        QCOMPARE(f.read("C:\\src\\big.bin"), bigData(2 * 1024 * 1024));
        QCOMPARE(f.names("C:\\src"), QStringList({"big.bin"}));
    }

    void vanishedSourceAndReadErrorAreReported_data() {
        QTest::addColumn<bool>("vanish");
        QTest::addColumn<TFileAnswer>("answer");
        QTest::addColumn<QByteArray>("copied");
        // A source that vanishes and is skipped, a read error that is retried, and a read error
        // that is skipped.
        QTest::newRow("source vanishes, skip")
            << true << TFileAnswer::Skip << QByteArray("<missing>");
        QTest::newRow("read error, retry") << false << TFileAnswer::Retry << QByteArray("one");
        QTest::newRow("read error, skip") << false << TFileAnswer::Skip << QByteArray("<missing>");
    }
    void vanishedSourceAndReadErrorAreReported() {
        QFETCH(bool, vanish);
        QFETCH(TFileAnswer, answer);
        QFETCH(QByteArray, copied);
        FileOpsFixture f;
        f.makeFile("C:\\src\\one.txt", "one");
        f.makeFile("C:\\src\\two.txt", "two");
        bool struck = false;
        // The injector strikes once, only for one.txt. It either deletes the file as it is opened
        // and injects no error, or returns EIO at the first read, which the engine takes as a
        // failed read.
        setFaultInjector([&](FaultPoint point, const QByteArray& path) {
            if (struck || !path.endsWith("one.txt"))
                return 0;
            if (vanish && point == FaultPoint::OpenSource)
                return struck = true, QFile::remove(QFile::decodeName(path)), 0;
            if (!vanish && point == FaultPoint::ReadData)
                return struck = true, EIO;
            return 0;
        });
        f.ui.answers = {answer};
        f.run(foCopy, {"C:\\src\\one.txt", "C:\\src\\two.txt"}, {"C:\\dst"});
        QCOMPARE(f.ui.asked.size(), 1);
        QCOMPARE(f.ui.asked.first().kind, TFileQuestionKind::Error);
        // The two faults reach the question as different system errors, file not found and device
        // I/O error.
        QCOMPARE(f.ui.asked.first().error.systemError, vanish
                                                           ? quint32(platform::ERROR_FILE_NOT_FOUND)
                                                           : quint32(platform::ERROR_IO_DEVICE));
        // A retry after the read error copies the file fully, and a skip leaves no file; two.txt
        // is copied in every row.
        QCOMPARE(f.read("C:\\dst\\one.txt"), copied);
        QCOMPARE(f.read("C:\\dst\\two.txt"), QByteArray("two"));
        QCOMPARE(f.names("C:\\dst").size(), copied == "one" ? 2 : 1);
        if (!vanish)
            QCOMPARE(f.read("C:\\src\\one.txt"), QByteArray("one"));
    }

    void deleteNeverFollowsALinkOutOfTheTree_data() {
        QTest::addColumn<TFileOperationFlags>("flags");
        QTest::newRow("for good") << TFileOperationFlags(foNoConfirmation);
        QTest::newRow("recycle bin") << TFileOperationFlags(foNoConfirmation | foAllowUndo);
    }
    void deleteNeverFollowsALinkOutOfTheTree() {
        QFETCH(TFileOperationFlags, flags);
        FileOpsFixture f;
        f.makeFile("C:\\outside\\keep.txt", "keep");
        f.makeFile("C:\\tree\\sub\\x.txt", "x");
        // The link is absolute and points at a folder outside the tree being deleted.
        QCOMPARE(
            ::symlink(qPrintable(f.host("C:\\outside")), qPrintable(f.host("C:\\tree\\sub\\link"))),
            0);
        // The delete removes the link itself and never the folder behind it.
        QVERIFY(f.run(foDelete, {"C:\\tree"}, {}, flags));
        QVERIFY(!f.exists("C:\\tree"));
        QCOMPARE(f.read("C:\\outside\\keep.txt"), QByteArray("keep"));
        // Both rows leave nothing to undo, the recycle-bin delete included.
        QVERIFY(!f.op.CanUndo());
    }

    void deleteAsksFirst() {
        FileOpsFixture f;
        f.makeFile("C:\\a.txt", "a");
        f.makeFile("C:\\b.txt", "b");
        f.ui.answers = {TFileAnswer::No};
        // No flags are given, so the run asks one question for both items and the No keeps them
        // both.
        QVERIFY(!f.run(foDelete, {"C:\\a.txt", "C:\\b.txt"}, {}, {}));
        QCOMPARE(f.ui.asked.size(), 1);
        QCOMPARE(TFileOperationTexts::questionText(f.ui.asked.first()),
                 QString("Sind Sie sicher, dass Sie diese 2 Elemente löschen möchten?"));
        QVERIFY(f.exists("C:\\a.txt") && f.exists("C:\\b.txt"));
        f.ui.answers = {TFileAnswer::Yes};
        QVERIFY(f.run(foDelete, {"C:\\a.txt", "C:\\b.txt"}, {}, {}));
        QVERIFY(!f.exists("C:\\a.txt") && !f.exists("C:\\b.txt"));
    }

    void specialFilesAreNeitherReadNorLost() {
        FileOpsFixture f;
        QVERIFY(QDir().mkpath(f.host("C:\\src")));
        // A FIFO in the copied folder would block any attempt to read it.
        QCOMPARE(::mkfifo(qPrintable(f.host("C:\\src\\pipe")), 0644), 0);
        f.makeFile("C:\\src\\file.txt", "f");
        QVERIFY(f.run(foCopy, {"C:\\src"}, {"C:\\dst"}));
        struct stat st;
        QCOMPARE(::lstat(qPrintable(f.host("C:\\dst\\pipe")), &st), 0);
        // The copy is a new FIFO, not a file made from reading the pipe.
        QVERIFY(S_ISFIFO(st.st_mode));
        QCOMPARE(f.read("C:\\dst\\file.txt"), QByteArray("f"));
    }

    void missingTargetFolderIsCreatedAfterAsking() {
        FileOpsFixture f;
        f.makeFile("C:\\a.txt", "a");
        f.makeFile("C:\\b.txt", "b");
        f.ui.answers = {TFileAnswer::Yes};
        // The missing nested target leads to one CreateFolder question, and the Yes makes both
        // levels.
        QVERIFY(f.run(foCopy, {"C:\\a.txt", "C:\\b.txt"}, {"C:\\new\\deep"}, foAllowUndo));
        QCOMPARE(f.ui.asked.first().kind, TFileQuestionKind::CreateFolder);
        QCOMPARE(f.names("C:\\new\\deep"), QStringList({"a.txt", "b.txt"}));
        // One source and a target that does not exist: the target is the copy's new name.
        QVERIFY(f.run(foCopy, {"C:\\a.txt"}, {"C:\\renamed.txt"}));
        QCOMPARE(f.read("C:\\renamed.txt"), QByteArray("a"));
    }

    // Wildcards are the user's ASCII "*" and "?" in the Windows name; a host name holding
    // "*" or "?" reaches the engine as U+F02A / U+F03F and names exactly one entry.
    void wildcardsAreOnlyTheUsersStarAndQuestionMark_data() {
        QTest::addColumn<QList<QByteArray>>("files");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QList<QByteArray>>("moved");
        QTest::addColumn<bool>("ok");
        using L = QList<QByteArray>;
        // A host "?" reaches the engine as U+F03F and matches only the entry "a?b" and not "A?B".
        QTest::newRow("host question mark is literal")
            << L{"a?b", "A?B"} << QStringLiteral("a\uF03Fb") << L{"a?b"} << true;
        QTest::newRow("host star is literal")
            << L{"*.txt", "x.txt"} << QStringLiteral("\uF02A.txt") << L{"*.txt"} << true;
        QTest::newRow("brackets after a host question mark")
            << L{"what?[1].txt", "what?1.txt"} << QStringLiteral("what\uF03F[1].txt")
            << L{"what?[1].txt"} << true;
        // A typed "*" is a wildcard, while the brackets are matched literally, so only "b[1].txt"
        // moves.
        QTest::newRow("typed star, literal brackets")
            << L{"a1.txt", "b[1].txt"} << QStringLiteral("*[1].txt") << L{"b[1].txt"} << true;
        QTest::newRow("typed question mark")
            << L{"a?b.txt", "axb.txt", "ab.txt", "axxb.txt"} << QStringLiteral("a?b.txt")
            << L{"a?b.txt", "axb.txt"} << true;
        // "*." matches names without an extension, including "b?", whose host question mark is no
        // wildcard.
        QTest::newRow("typed star dot: names without extension")
            << L{"README", "a.txt", "b?"} << QStringLiteral("*.") << L{"README", "b?"} << true;
        // "*.txt" matches names with a line feed, an emoji or a byte that is not UTF-8, but not
        // "a.", "..." or "x.doc". The expected list is in host byte order.
        QTest::newRow("hostile names")
            << L{"\xF0\x9F\x98\x80 x.txt", "line\nfeed.txt", "\xFF.txt", "a.", "...", "x.doc"}
            << QStringLiteral("*.txt") << L{"line\nfeed.txt", "\xF0\x9F\x98\x80 x.txt", "\xFF.txt"}
            << true;
        QTest::newRow("byte order mark and raw bytes after a letter")
            << L{"a\xEF\xBB\xBF.txt", "a.txt", "A\x81.txt", "A\x82.txt"}
            << QStringLiteral("a\uFEFF.*") << L{"a\xEF\xBB\xBF.txt"} << true;
        // The lone surrogate in the mask matches only the host byte it stands for, so "A\x82.txt"
        // stays.
        QTest::newRow("raw byte mask takes only its own byte")
            << L{"A\x81.txt", "A\x82.txt"}
            << QStringLiteral("a") + QChar(char16_t(0xDC81)) + QStringLiteral(".*")
            << L{"A\x81.txt"} << true;
        // A mask that matches nothing fails the run with one FILE_NOT_FOUND error on the mask's
        // own path.
        QTest::newRow("mask that matches nothing")
            << L{"a.txt"} << QStringLiteral("*.xyz") << L{} << false;
    }
    void wildcardsAreOnlyTheUsersStarAndQuestionMark() {
        QFETCH(QList<QByteArray>, files);
        QFETCH(QString, source);
        QFETCH(QList<QByteArray>, moved);
        QFETCH(bool, ok);
        FileOpsFixture f;
        for (const QByteArray& name : std::as_const(files))
            makeHostFile(f.host("C:\\src"), name);
        f.makeDir("C:\\dst");
        QCOMPARE(f.run(foMove, {"C:\\src\\" + source}, {"C:\\dst"}, foNoConfirmation), ok);
        QCOMPARE(hostNames(f.host("C:\\dst")), moved);
        QList<QByteArray> left = files;
        // The files expected to stay are those not moved, sorted the way hostNames sorts.
        left.removeIf([&](const QByteArray& name) { return moved.contains(name); });
        std::sort(left.begin(), left.end());
        QCOMPARE(hostNames(f.host("C:\\src")), left);
        for (const QByteArray& name : std::as_const(moved))
            QCOMPARE(readHostFile(f.host("C:\\dst"), name), name);
        if (!ok) {
            QCOMPARE(f.op.Result().errors.size(), 1);
            QCOMPARE(f.op.Result().errors.first().systemError,
                     quint32(platform::ERROR_FILE_NOT_FOUND));
            QCOMPARE(f.op.Result().errors.first().path, "C:\\src\\" + source);
        }
        // QTemporaryDir cannot remove names that are not UTF-8.
        QCOMPARE(removeTree(QFile::encodeName(f.host("C:\\src"))), 0);
        QCOMPARE(removeTree(QFile::encodeName(f.host("C:\\dst"))), 0);
    }

    void shellFlagWordRoundTrips() {
        const TFileOperationFlags all = foAllowUndo | foConfirmMouse | foFilesOnly |
                                        foMultiDestFiles | foNoConfirmation | foNoConfirmMkDir |
                                        foRenameOnCollision | foSilent | foSimpleProgress |
                                        foNoConnectedElements | foWantNukeWarning;
        // The full set of options and the shell flag word convert into each other in both
        // directions, and a smaller set gives its own word.
        QCOMPARE(shellFlagsFromOptions(all), 0x63DFu);
        QCOMPARE(optionsFromShellFlags(0x63DF), all);
        QCOMPARE(shellFlagsFromOptions(foAllowUndo | foNoConfirmMkDir), 0x240u);
        // Converting an operation to the shell function code and back gives the same operation
        // again.
        QCOMPARE(operationFromShellFunction(shellFunctionFromOperation(foRename)), foRename);
        QCOMPARE(operationFromShellFunction(7), foCopy);
    }
};

// These tests show no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(TestFileOperator)
#include "tst_fileoperator.moc"
