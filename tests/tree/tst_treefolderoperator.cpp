/*
 * Tests renaming, creating and deleting folders through the drive tree's folder operator on a
 * fixture drive C. Before each test, init builds the folders T\old\deep\deeper, T\taken and U,
 * plus a fresh view. It also points the automation log at a file, so beeps and message boxes are
 * recorded there instead of shown. Cleanup frees everything again. Small helpers look up nodes by
 * Windows path, check the disk by name or by raw host bytes, read the log, preset message-box
 * answers, and swap a folder out under the tree. Each test makes one change through the operator,
 * then checks the disk, the nodes, the selection, the signals and the log.
 */
#include "fileops/TFileOperator.h"
#include "platform/NameMapping.h"
#include "platform/Win32Error.h"
#include "support/DriveFixture.h"
#include "support/TestEnvironment.h"
#include "tree/TDriveInfo.h"
#include "tree/TDriveTreeModel.h"
#include "tree/TTreeWatcher.h"
#include "tree/ui/TDriveView.h"
#include "tree/ui/TTreeFolderOperator.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

using namespace platform;

// Renaming, creating and deleting folders from the tree: the disk changes through the
// engine, the tree takes the change itself (a renamed node keeps its subtree, expansion and
// selection), a folder replaced after the tree read it is left alone, and failures say why.
class TestTreeFolderOperator : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // The fixture, the drive info and the view are made again by init for every test and released
    // in cleanup.
    std::unique_ptr<DriveFixture> fx;
    std::unique_ptr<TDriveInfo> info;
    std::unique_ptr<TDriveView> view;

    TDriveTreeModel* model() const { return view->Model(); }
    TTreeFolderOperator* ops() const { return view->FolderOperator(); }
    TTreeNode* node(const QString& path) const { return model()->FindNodeToPath(path); }
    // Checks a path below drive C's folder, given relative to it with forward slashes.
    bool onDisk(const QString& rel) const { return QFileInfo::exists(fx->path("c/" + rel)); }
    // An entry in C:\T by its host bytes (decoding them as text would drop a leading BOM).
    bool onDiskAsHost(const QByteArray& rel) const {
        // Builds the path from host bytes and tests it with access(), so a name that does not
        // decode as text can still be checked.
        return ::access((fx->hostPath("c/T") + '/' + rel).constData(), F_OK) == 0;
    }
    QString log() const {
        // Returns the empty string when the log does not exist, that is when nothing was beeped or
        // shown.
        QFile file(fx->path(QStringLiteral("automation.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void answer(const QByteArray& answers) const {
        QFile file(fx->path(QStringLiteral("answers")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(answers);
        // Message boxes take their answers from the file named by NORVANE_ANSWERS, one per line.
        qputenv("NORVANE_ANSWERS", QFile::encodeName(file.fileName()));
    }
    // The folder at rel moves aside and a new folder takes its name: another entry now.
    void replaceUnderneath(const QString& rel) const {
        // Renaming first and then creating a folder of the same name gives a different entry at
        // the path the tree has already read.
        QVERIFY(QDir().rename(fx->path("c/" + rel), fx->path("c/" + rel + ".aside")));
        QVERIFY(QDir().mkpath(fx->path("c/" + rel + "/newcomer")));
    }

private slots:
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }
    void init() {
        fx = std::make_unique<DriveFixture>("[C]\nPath=c\nType=fixed\n");
        for (const char* dir : {"c/T/old/deep/deeper", "c/T/taken", "c/U"})
            QVERIFY(QDir().mkpath(fx->path(QString::fromUtf8(dir))));
        // Beeps and message boxes go to this log file, which is new with each fixture.
        qputenv("NORVANE_AUTOMATION", QFile::encodeName(fx->path("automation.log")));
        info = std::make_unique<TDriveInfo>(DriveMap::instance());
        view = std::make_unique<TDriveView>(*info, DriveMap::instance());
        model()->RefreshDrives(false, dsDisplayName);
        // Deletes run without a confirmation dialog; the recycle bin row still chooses where the
        // folder goes.
        ops()->SetConfirmDelete(false);
        view->resize(300, 400);
        view->show();
    }
    void cleanup() {
        // The view is built from *info, so it goes first; the environment variables are cleared
        // before the fixture's folder goes away.
        view.reset();
        info.reset();
        qunsetenv("NORVANE_AUTOMATION");
        qunsetenv("NORVANE_ANSWERS");
        fx.reset();
    }

    void renamedNodeKeepsSubtreeExpansionAndSelection_data() {
        QTest::addColumn<QString>("newName");
        QTest::newRow("plain") << "neu";
        // Names that a host allows but Windows does not are first mapped with hostNameToWindows,
        // so the tree shows the mapped form.
        QTest::newRow("trailing dot") << hostNameToWindows("neu.");
        QTest::newRow("dots only") << hostNameToWindows("...");
        QTest::newRow("emoji") << QString::fromUtf8("\xf0\x9f\x93\x81 Ordner");
        QTest::newRow("byte order mark") << QString(QChar(0xFEFF)) + "bom";
        QTest::newRow("reserved character") << hostNameToWindows("a?b");
        QTest::newRow("case only") << "OLD";
    }
    void renamedNodeKeepsSubtreeExpansionAndSelection() {
        QFETCH(QString, newName);
        view->SetDirectory("C:\\T\\old\\deep");
        TTreeNode* old = node("C:\\T\\old");
        QVERIFY(old && old->Data.Expanded);
        QSignalSpy directory(view.get(), &TDriveView::DirectoryChanged);
        QSignalSpy renamed(ops(), &TTreeFolderOperator::FolderRenamed);

        // EditLabel commits the new text as if it had been typed into the editor.
        view->EditLabel(old, newName);

        const QString newPath = "C:\\T\\" + newName;
        QCOMPARE(renamed.count(), 1);
        // The second argument of FolderRenamed carries the new Windows path.
        QCOMPARE(renamed.first().at(1).toString(), newPath);
        // The case-only row is exempt from the check that the old name is gone.
        QVERIFY(!onDisk("T/old") || newName == "OLD");
        // The mapped name is turned back into host bytes, and the subtree is found under it.
        QVERIFY(onDiskAsHost(windowsNameToHost(newName) + "/deep/deeper"));
        // The same node, with its children and expansion; the selection moved with it.
        QCOMPARE(node(newPath), old);
        QCOMPARE(old->Data.DirName, newName);
        QVERIFY(old->Data.Expanded);
        // The selection was on T\old\deep, so it follows to the same child under the new name.
        QCOMPARE(view->Directory(), newPath + "\\deep");
        QCOMPARE(directory.last().at(0).toString(), newPath + "\\deep");
        // An empty log means no beep and no message box came up.
        QVERIFY(log().isEmpty());

        // The tree's engine undoes it, and the node takes the old name again.
        QVERIFY(ops()->FileOperator().CanUndo());
        QVERIFY(ops()->UndoCopyMove());
        QVERIFY(onDisk("T/old/deep/deeper"));
        QCOMPARE(node("C:\\T\\old"), old);
        QCOMPARE(view->Directory(), QStringLiteral("C:\\T\\old\\deep"));
    }

    void failedRenameSaysWhyAndOffersTheEditorAgain_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("name taken") << "taken"
                                    << "Datei oder Verzeichnis ist bereits vorhanden: taken";
        QTest::newRow("name taken in another case")
            << "TAKEN"
            << "Datei oder Verzeichnis ist bereits vorhanden: TAKEN";
        QTest::newRow("replaced underneath")
            << "replaced"
            << "Datei oder Verzeichnis kann nicht umbenannt werden: replaced";
    }
    void failedRenameSaysWhyAndOffersTheEditorAgain() {
        QFETCH(QString, how);
        QFETCH(QString, message);
        view->SetDirectory("C:\\T");
        TTreeNode* old = node("C:\\T\\old");
        if (how == "replaced")
            replaceUnderneath("T/old");
        // Presets the answer OK for the message box the failure will show.
        answer("OK\n");

        view->EditLabel(old, how);

        QVERIFY(log().contains("BEEP\tError\n"));
        // The logged box shows its buttons, the number that follows them, and the text naming the
        // cause with the rejected name.
        QVERIFY(log().contains("\tOK,Cancel\t0\t" + message + "\n"));
        // Nothing moved: the folder the tree knew and the one now at its name are both kept.
        QVERIFY(onDisk("T/old"));
        QVERIFY(onDisk("T/taken"));
        // A rename to "replaced" would succeed if the name were the only check; the folder must
        // not appear.
        QVERIFY(!onDisk("T/replaced"));
        if (how == "replaced") {
            QVERIFY(onDisk("T/old/newcomer"));
            QVERIFY(onDisk("T/old.aside/deep"));
        }
        // OK opens the editor again, with the rejected text.
        QLineEdit* editor = nullptr;
        // QTRY_VERIFY polls, because the editor opens again only after the box has been answered.
        QTRY_VERIFY((editor = view->findChild<QLineEdit*>()) != nullptr && editor->isVisible());
        QCOMPARE(editor->text(), how);
    }

    void createdFolderGetsItsNodeOnceAndNeverTakesOverAName_data() {
        QTest::addColumn<QString>("name");
        // The expected lastError after CreateDirectory; 0 means success.
        QTest::addColumn<quint32>("error");
        QTest::newRow("plain") << "neu" << quint32(0);
        QTest::newRow("trailing dot") << hostNameToWindows("neu.") << quint32(0);
        QTest::newRow("emoji") << QString::fromUtf8("\xf0\x9f\x92\x80") << quint32(0);
        QTest::newRow("line feed, mapped") << hostNameToWindows("a\nb") << quint32(0);
        QTest::newRow("exists") << "taken" << quint32(ERROR_ALREADY_EXISTS);
        QTest::newRow("reserved character") << "a:b" << quint32(ERROR_INVALID_NAME);
        QTest::newRow("dot dot") << ".." << quint32(ERROR_INVALID_NAME);
    }
    void createdFolderGetsItsNodeOnceAndNeverTakesOverAName() {
        QFETCH(QString, name);
        QFETCH(quint32, error);
        TTreeNode* parent = node("C:\\T");
        // Not read yet: the parent is read first, and the new folder is there once.
        QVERIFY(!parent->Data.Scanned && !parent->Data.Expanded);
        // T holds old and taken, so two children once the parent has been read.
        const int before = 2;
        QSignalSpy created(ops(), &TTreeFolderOperator::FolderCreated);

        TTreeNode* made = ops()->CreateDirectory(parent, name);

        // The error is checked before anything else, so it holds on success as well as on failure.
        QCOMPARE(lastError(), error);
        if (error != 0) {
            QVERIFY(!made);
            QCOMPARE(int(parent->Children.size()), before);
            QCOMPARE(created.count(), 0);
            return;
        }
        QVERIFY(made);
        QCOMPARE(made->Data.DirName, name);
        // A single new child shows that reading the parent and adding the new node did not list
        // the folder twice.
        QCOMPARE(int(parent->Children.size()), before + 1);
        QVERIFY(parent->Data.Expanded);
        QCOMPARE(created.first().at(0).toString(), "C:\\T\\" + name);
        // access() on "name/." succeeds only when name is a directory.
        QVERIFY(onDiskAsHost(windowsNameToHost(name) + "/."));
    }

    void deletedFolderLosesItsNodeAndTheSelectionMovesUp_data() {
        QTest::addColumn<bool>("toRecycleBin");
        QTest::newRow("for good") << false;
        QTest::newRow("to the recycle bin") << true;
    }
    void deletedFolderLosesItsNodeAndTheSelectionMovesUp() {
        QFETCH(bool, toRecycleBin);
        view->SetDirectory("C:\\T\\old\\deep");
        QSignalSpy deleted(ops(), &TTreeFolderOperator::FolderDeleted);
        QVERIFY(ops()->DeleteDirectory(node("C:\\T\\old"), toRecycleBin));
        QVERIFY(!onDisk("T/old"));
        QVERIFY(!node("C:\\T\\old"));
        // The selected folder was inside the deleted one, so the selection moves up to its parent
        // T.
        QCOMPARE(view->Directory(), QStringLiteral("C:\\T"));
        QCOMPARE(deleted.count(), 1);
        // A delete cannot be undone, with or without the recycle bin.
        QCOMPARE(ops()->FileOperator().CanUndo(), false);
        if (toRecycleBin) {
            // The recycle bin row expects the folder in the trash under XDG_DATA_HOME, as an entry
            // whose name begins with "old".
            const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files";
            QVERIFY(!QDir(trash).entryList({"old*"}, QDir::Dirs).isEmpty());
        }
    }

    void folderReplacedBeforeTheDeleteStays() {
        view->SetDirectory("C:\\T");
        TTreeNode* old = node("C:\\T\\old");
        replaceUnderneath("T/old");
        // The folder at the path is no longer the one the tree read, so DeleteDirectory refuses
        // and deletes neither folder.
        QVERIFY(!ops()->DeleteDirectory(old, false));
        QVERIFY(onDisk("T/old/newcomer"));
        QVERIFY(onDisk("T/old.aside/deep/deeper"));
        // The tree shows what is on disk now.
        QVERIFY(node("C:\\T\\old"));
        // After the refusal the tree has reread T, so the node for the moved-aside folder exists
        // too.
        QVERIFY(node("C:\\T\\old.aside"));
    }

    void rootsAndVanishedFolders() {
        // A root is never deleted: the error beep.
        QVERIFY(!ops()->DeleteDirectory(model()->DriveRoot(u'C'), false));
        QVERIFY(log().contains("BEEP\tError\n"));
        // A folder gone already just loses its node.
        TTreeNode* u = node("C:\\U");
        // The folder is removed behind the tree's back, so its node is still loaded.
        QVERIFY(QDir(fx->path("c/U")).removeRecursively());
        // Deleting a folder that is already gone still succeeds and only drops its node.
        QVERIFY(ops()->DeleteDirectory(u, false));
        QVERIFY(!node("C:\\U"));
    }
};

// QTEST_MAIN makes the application object the view needs and runs each slot, with init and cleanup
// around every one.
QTEST_MAIN(TestTreeFolderOperator)
#include "tst_treefolderoperator.moc"
