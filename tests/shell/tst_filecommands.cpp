#include "filelist/TDirView.h"
#include "filelist/ui/TListFileOperator.h"
#include "filelist/ui/TOxListView.h"
#include "fileops/TFileOperator.h"
#include "platform/Win32Error.h"
#include "shell/TActionRegistry.h"
#include "shell/TNVWMain.h"
#include "shell/settings/TOptions.h"
#include "support/DriveFixture.h"
#include "support/MainWindowSession.h"
#include "tree/TDriveTreeModel.h"
#include "tree/TTreeNode.h"
#include "tree/ui/TDriveView.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStatusBar>
#include <QTest>

#include <unistd.h>

// The commands that create, rename, duplicate and delete, and the undo, as the user starts
// them (the window's actions by name) on a drive map of temporary folders. The recycle bin is
// the fixture's own ($XDG_DATA_HOME inside it).
class TestFileCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<DriveFixture> fx;
    std::unique_ptr<TNVWMain> window;

    void start(const QString& folder) {
        window = startMainWindow(*fx, {folder});
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        waitListed(window->LV1);
    }
    static void waitListed(TDirView* list) {
        QTRY_VERIFY(!list->Loading() && !list->UpdatePending() && !list->Updating());
    }
    void run(const char* name) {
        QAction* action = window->Actions()->Action(QString::fromLatin1(name));
        QVERIFY2(action, name);
        action->trigger();
    }
    // Closes an open label editor without renaming.
    void escapeEditor() {
        if (QWidget* editor = QApplication::focusWidget())
            QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!window->LV1View->IsEditing() && !window->TreeView1->IsEditing());
    }
    QString log() const { return automationLog(*fx); }
    void selectOnly(const QStringList& names) {
        TDirView* list = window->LV1;
        list->SetSelected(0, list->Count() - 1, false);
        window->LV1View->selectionModel()->clearSelection();
        for (const QString& name : names) {
            const int row = list->IndexOf(name);
            QVERIFY2(row >= 0, qPrintable(name));
            window->LV1View->selectionModel()->select(window->LV1View->model()->index(row, 0),
                                                      QItemSelectionModel::Select |
                                                          QItemSelectionModel::Rows);
        }
        window->LV1View->selectionModel()->setCurrentIndex(
            window->LV1View->model()->index(list->IndexOf(names.first()), 0),
            QItemSelectionModel::NoUpdate);
        QCOMPARE(list->SelCount(), int(names.size()));
    }
    QStringList trashedNames() const {
        QStringList names = QDir(fx->path(QStringLiteral("c/home/Trash/files")))
                                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        names.sort();
        return names;
    }
    QStringList infoFiles() const {
        return QDir(fx->path(QStringLiteral("c/home/Trash/info"))).entryList(QDir::Files);
    }

private slots:
    void init() {
        fx = std::make_unique<DriveFixture>("[C]\nPath=c\nType=fixed\n"
                                            "[E]\nPath=stick\nType=removable\n"
                                            "[F]\nPath=short\nType=fixed\nMaxNameLen=12\n");
        QDir().mkpath(fx->path(QStringLiteral("stick")));
        QDir().mkpath(fx->path(QStringLiteral("short/T")));
        // The home, and with it the recycle bin, on C:, so that C:\RECYCLED shows it.
        QDir().mkpath(fx->path(QStringLiteral("c/home")));
        qputenv("HOME", fx->hostPath(QStringLiteral("c/home")));
        qputenv("XDG_DATA_HOME", fx->hostPath(QStringLiteral("c/home")));
        fx->makeFile(QStringLiteral("c/T/a.txt"), "alpha");
        fx->makeFile(QStringLiteral("c/T/b.txt"), "beta");
        fx->makeFile(QStringLiteral("c/T/Sub/inner.txt"));
        prepareSession(*fx);
    }
    void cleanup() {
        window.reset();
        endSession();
        fx.reset();
    }

    // New folders and files take the first free name the drive allows, in the list or the
    // tree, and open their name for editing.
    void newObjectsTakeFreeNames_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("inTree");
        QTest::addColumn<QStringList>("names");
        const QStringList longDirs{"Neues Verzeichnis", "Neues Verzeichnis (1)",
                                   "Neues Verzeichnis (2)"};
        QTest::newRow("folders in the list") << "C:\\T"
                                             << "NewDir" << false << longDirs;
        QTest::newRow("folders in the tree") << "C:\\T"
                                             << "NewDir" << true << longDirs;
        QTest::newRow("files") << "C:\\T"
                               << "NewFile" << false
                               << QStringList{"Neue Datei", "Neue Datei (1)", "Neue Datei (2)"};
        QTest::newRow("short names") << "F:\\T"
                                     << "NewDir" << false << QStringList{"NEU", "NEU(1)", "NEU(2)"};
    }
    void newObjectsTakeFreeNames() {
        QFETCH(QString, folder);
        QFETCH(QString, command);
        QFETCH(bool, inTree);
        QFETCH(QStringList, names);
        start(folder);
        if (inTree)
            window->TreeView1->setFocus();
        else
            window->LV1View->setFocus();
        const QString host =
            fx->path(folder.startsWith(u'F') ? QStringLiteral("short/T") : QStringLiteral("c/T"));
        for (const QString& name : names) {
            run(command.toLatin1());
            QVERIFY2(QFileInfo::exists(host + u'/' + name), qPrintable(name));
            QCOMPARE(QFileInfo(host + u'/' + name).isDir(), command == "NewDir");
            if (inTree) {
                // The new node is edited where it stands; the selection stays on its parent.
                QTRY_VERIFY(window->TreeView1->IsEditing());
                QVERIFY(window->TreeView1->Model()->FindLoadedNode(folder + u'\\' + name));
                QCOMPARE(window->TreeView1->Directory(), folder);
                // The list of that folder shows it at once.
                QVERIFY(window->LV1->IndexOf(name) >= 0);
            } else {
                QTRY_VERIFY(window->LV1View->IsEditing());
                const int row = window->LV1->IndexOf(name);
                QVERIFY(row >= 0);
                QCOMPARE(window->LV1->FocusedIndex(), row);
                QCOMPARE(window->LV1->SelCount(), 1);
            }
            escapeEditor();
        }
        QVERIFY2(!log().contains(QStringLiteral("Fehler")), qPrintable(log()));
    }

    // A name taken meanwhile is never truncated or taken over; the list says why.
    void createRefusesATakenName() {
        start(QStringLiteral("C:\\T"));
        TListFileOperator* ops = window->LV1View->FileOps();
        QVERIFY(!ops->CreateFile(QStringLiteral("a.txt")));
        QCOMPARE(platform::lastError(), quint32(183));
        QVERIFY(!ops->CreateDirectory(QStringLiteral("a.txt")));
        QFile file(fx->path(QStringLiteral("c/T/a.txt")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("alpha"));
        for (const QString& bad : {QString(), QStringLiteral("."), QStringLiteral(".."),
                                   QStringLiteral("a\nb"), QStringLiteral("a?b")})
            QVERIFY2(!ops->CreateFile(bad), qPrintable(bad));
    }

    // Del asks the program's own question on a fixed drive and moves both files into the
    // bin with their descriptions; the engine does not ask a second time.
    void deleteMovesIntoTheRecycleBin() {
        start(QStringLiteral("C:\\T"));
        window->LV1View->setFocus();
        selectOnly({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
        run("DeleteObject");
        QVERIFY2(log().contains(QStringLiteral("2 Dateien in den Papierkorb verschieben?")),
                 qPrintable(log()));
        QVERIFY2(!log().contains(QStringLiteral("Sind Sie sicher")), qPrintable(log()));
        QCOMPARE(trashedNames(), (QStringList{"a.txt", "b.txt"}));
        QCOMPARE(infoFiles().size(), 2);
        QCOMPARE(window->LV1->IndexOf(QStringLiteral("a.txt")), -1);
        QCOMPARE(window->LV1->IndexOf(QStringLiteral("b.txt")), -1);
        // The item now at the old place is focused and selected: the next Del goes on there.
        QVERIFY(window->LV1->FocusedIndex() >= 0);
        QCOMPARE(window->LV1->SelCount(), 1);
        QVERIFY(window->LV1->Item(window->LV1->FocusedIndex()).Selected);
    }

    // In the recycle bin's view Del purges the item and its description, after the question.
    void deleteInTheRecycleBinPurges() {
        start(QStringLiteral("C:\\T"));
        window->LV1View->setFocus();
        selectOnly({QStringLiteral("a.txt")});
        run("DeleteObject");
        QCOMPARE(trashedNames(), QStringList{QStringLiteral("a.txt")});
        window->LV1->SetPath(QStringLiteral("C:\\RECYCLED"));
        waitListed(window->LV1);
        QVERIFY(window->LV1->IsRecycleBinView());
        int row = -1;
        for (int i = 0; i < window->LV1->Count(); ++i)
            if (window->LV1->Item(i).DisplayName == QStringLiteral("a.txt"))
                row = i;
        QVERIFY(row >= 0);
        selectOnly({window->LV1->Item(row).Name});
        run("DeleteObject");
        QVERIFY2(log().contains(QStringLiteral("löschen möchten?")), qPrintable(log()));
        QVERIFY(trashedNames().isEmpty());
        QVERIFY(infoFiles().isEmpty());
        QCOMPARE(window->LV1->Count(), 1); // the ".." entry
    }

    // Shift+Del deletes for good after the engine's question, hostile names included; on a
    // removable drive nothing ever goes to the bin and the program does not ask itself.
    void deletesForGood_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("command");
        QTest::newRow("physical") << "C:\\T"
                                  << "DeleteObjectPhysical";
        QTest::newRow("removable") << "E:\\"
                                   << "DeleteObject";
    }
    void deletesForGood() {
        QFETCH(QString, folder);
        QFETCH(QString, command);
        const QString sub =
            folder.startsWith(u'E') ? QStringLiteral("stick") : QStringLiteral("c/T");
        const QStringList names{"...", "a.", "a?b", "\U0001F600.txt", "\uFEFFbom", "l\nf"};
        for (const QString& name : names)
            fx->makeFile(sub + u'/' + name, "x");
        const QByteArray raw = fx->hostPath(sub) + "/raw\xff.bin";
        QFile(QFile::decodeName(raw)).open(QIODevice::WriteOnly);
        QVERIFY(QFile::exists(QFile::decodeName(raw)));
        start(folder);
        window->LV1View->setFocus();
        QStringList shown;
        for (int row = 0; row < window->LV1->Count(); ++row) {
            const TFileRec& rec = window->LV1->Item(row);
            if (!rec.IsParentEntry && !rec.IsDirectory)
                shown << rec.Name;
        }
        QVERIFY2(shown.size() >= names.size() + 1, qPrintable(shown.join(u'|')));
        selectOnly(shown);
        run(command.toLatin1());
        QVERIFY2(!log().contains(QStringLiteral("in den Papierkorb verschieben?")),
                 qPrintable(log()));
        QVERIFY2(log().contains(QStringLiteral("löschen möchten?")), qPrintable(log()));
        for (const QString& name : shown)
            QVERIFY2(window->LV1->IndexOf(name) < 0, qPrintable(name));
        QVERIFY(!QFile::exists(QFile::decodeName(raw)));
        QVERIFY(trashedNames().isEmpty());
        for (const QString& name : names)
            QVERIFY2(!QFileInfo::exists(fx->path(sub + u'/' + name)), qPrintable(name));
    }

    // An entry replaced after the command took its identity stays; only the one shown goes.
    void deleteLeavesAReplacedEntryAlone() {
        start(QStringLiteral("C:\\T"));
        window->LV1View->setFocus();
        selectOnly({QStringLiteral("a.txt")});
        // The engine's question comes after the identity was taken: the file is replaced
        // while the user is asked.
        const QString path = fx->path(QStringLiteral("c/T/a.txt"));
        TFileOperator* engine = window->LV1View->FileOperator();
        struct Swapper : TFileOperationUi {
            QString path;
            TFileAnswer Ask(const TFileQuestion&) override {
                // Written beside and moved over it, so the new file has an inode of its own.
                QFile file(path + QStringLiteral(".new"));
                file.open(QIODevice::WriteOnly);
                file.write("new");
                file.close();
                ::rename(QFile::encodeName(file.fileName()).constData(),
                         QFile::encodeName(path).constData());
                return TFileAnswer::Yes;
            }
            void RunStarted(TFileProgress&, const QString&, TFileOperation,
                            TFileOperationFlags) override {}
            void RunFinished() override {}
        } swapper;
        swapper.path = path;
        engine->SetUi(&swapper);
        window->LV1View->FileOps()->SetConfirmDelete(true);
        QVERIFY(!window->LV1View->FileOps()->DeleteSelection(false));
        engine->SetUi(nullptr);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("new"));
        QVERIFY(window->LV1->IndexOf(QStringLiteral("a.txt")) >= 0);
    }

    // Deleting a folder from the tree asks by that folder's drive (fixed here), even while
    // the list shows a removable drive.
    void treeDeleteAsksByTheFoldersDrive() {
        start(QStringLiteral("E:\\"));
        TDriveView* tree = window->TreeView1;
        TTreeNode* node = tree->SetDirectory(QStringLiteral("C:\\T\\Sub"));
        QVERIFY(node);
        window->LV1->SetPath(QStringLiteral("E:\\"));
        waitListed(window->LV1);
        tree->setFocus();
        tree->SelectNode(tree->Model()->FindLoadedNode(QStringLiteral("C:\\T\\Sub")));
        window->LV1->SetPath(QStringLiteral("E:\\"));
        waitListed(window->LV1);
        run("DeleteObject");
        QVERIFY2(log().contains(QStringLiteral("Verzeichnis in den Papierkorb verschieben?")),
                 qPrintable(log()));
        QVERIFY(!QFileInfo::exists(fx->path(QStringLiteral("c/T/Sub"))));
        QCOMPARE(trashedNames(), QStringList{QStringLiteral("Sub")});
    }

    // Refusals say what is missing.
    void refusalsSayWhy() {
        fx->makeFile(QStringLiteral("c/Empty/.keep"));
        start(QStringLiteral("C:\\T"));
        window->LV1View->setFocus();
        window->LV1View->setCurrentIndex(QModelIndex());
        window->LV1->SetFocusedIndex(-1);
        run("EditObject");
        QVERIFY2(log().contains(QStringLiteral("Kein editierbares Element fokusiert.")),
                 qPrintable(log()));
        window->statusBar()->setFocus();
        run("DeleteObject");
        QVERIFY2(log().contains(QStringLiteral("Kein löschbares Element fokusiert.")),
                 qPrintable(log()));
        run("CreateShortCut");
        QVERIFY2(log().contains(QStringLiteral("Kein Shortcut-fähiges Element fokusiert.")),
                 qPrintable(log()));
        // Nothing ran yet that could be undone.
        window->UpdateActions();
        QVERIFY(!window->Actions()->Action(QStringLiteral("FileUndo"))->isEnabled());
    }

    // A duplicate is a copy under a new name, opened for renaming; the undo removes exactly
    // the copy. A rename in the tree is undone by the tree's engine.
    void duplicateAndRenameAreUndone() {
        start(QStringLiteral("C:\\T"));
        window->LV1View->setFocus();
        selectOnly({QStringLiteral("a.txt")});
        run("DuplicateFile");
        const QStringList copies =
            QDir(fx->path(QStringLiteral("c/T"))).entryList({QStringLiteral("*a.txt")});
        QCOMPARE(copies.size(), 2);
        QTRY_VERIFY(window->LV1View->IsEditing());
        escapeEditor();
        QAction* undo = window->Actions()->Action(QStringLiteral("FileUndo"));
        window->UpdateActions();
        QVERIFY(undo->isEnabled());
        QCOMPARE(undo->text(), QStringLiteral("R&ückgängig kopieren\tStrg+Z"));
        run("FileUndo");
        QCOMPARE(QDir(fx->path(QStringLiteral("c/T"))).entryList({QStringLiteral("*a.txt")}),
                 QStringList{QStringLiteral("a.txt")});
        QTRY_COMPARE(window->LV1->IndexOf(copies.at(0) == "a.txt" ? copies.at(1) : copies.at(0)),
                     -1);

        TDriveView* tree = window->TreeView1;
        tree->setFocus();
        TTreeNode* sub = tree->SetDirectory(QStringLiteral("C:\\T\\Sub"));
        QVERIFY(sub);
        run("EditObject");
        QTRY_VERIFY(tree->IsEditing());
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("Renamed"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(QFileInfo::exists(fx->path(QStringLiteral("c/T/Renamed"))));
        window->UpdateActions();
        QCOMPARE(undo->text(), QStringLiteral("R&ückgängig umbenennen\tStrg+Z"));
        run("FileUndo");
        QVERIFY(QFileInfo::exists(fx->path(QStringLiteral("c/T/Sub/inner.txt"))));
        QVERIFY(!QFileInfo::exists(fx->path(QStringLiteral("c/T/Renamed"))));
    }

    // Shortcuts are links named "<name>.lnk" in the tree's folder, pointing at the item.
    void shortcutsAreLinksInTheTreesFolder() {
        start(QStringLiteral("C:\\T"));
        window->LV1View->setFocus();
        selectOnly({QStringLiteral("a.txt")});
        run("CreateShortCut");
        const QString link = fx->path(QStringLiteral("c/T/a.txt.lnk"));
        QVERIFY2(QFileInfo(link).isSymLink(), qPrintable(log()));
        QCOMPARE(QFileInfo(link).symLinkTarget(), fx->path(QStringLiteral("c/T/a.txt")));
        // Again: the name is taken, nothing is replaced.
        waitListed(window->LV1);
        selectOnly({QStringLiteral("a.txt")});
        run("CreateShortCut");
        QVERIFY(log().contains(QStringLiteral("Fehler bei Erstellung der Verküpfung für")));

        TDriveView* tree = window->TreeView1;
        tree->setFocus();
        QVERIFY(tree->SetDirectory(QStringLiteral("C:\\T\\Sub")));
        run("CreateShortCut");
        QCOMPARE(QFileInfo(fx->path(QStringLiteral("c/T/Sub/Sub.lnk"))).symLinkTarget(),
                 fx->path(QStringLiteral("c/T/Sub")));
    }
};

QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
