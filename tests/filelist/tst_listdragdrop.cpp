/*
 * Exercises dragging from and dropping onto the file list. The ListDropEffect rules are checked on
 * their own from table rows. The drop menu is checked through a hook that reads and answers the
 * menu in place of the user. Real drops go through TDroppableListView, whose dropEvent the test
 * calls directly. Before each test, init builds a fresh DriveFixture with folders c/T (shown as
 * C:\T) and c/U, a TDirView on C:\T and a shown list, and cleanup destroys them in reverse order.
 * Drops are accepted at once but carried out later, so tests wait for FilesDropped or a log entry
 * before looking at the disk.
 */
#include "DirViewChecks.h"
#include "filelist/TDirView.h"
#include "filelist/ui/TListDragDrop.h"
#include "filelist/ui/TListFileOperator.h"
#include "filelist/ui/TOxIconView.h"
#include "filelist/ui/TOxListView.h"
#include "fileops/FileMimeData.h"
#include "fileops/TFileOperator.h"
#include "platform/FileAttributes.h"
#include "platform/ui/DropMenu.h"
#include "support/DriveFixture.h"
#include "support/TestEnvironment.h"

#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// Qt hands a drop only to the widget its drag manager saw accept the drag; the test drops
// directly.
struct TDroppableListView : TOxListView {
    using TOxListView::dropEvent;
    using TOxListView::startDrag;
    using TOxListView::TOxListView;
};

// Every effect a source may offer; the default offer of drop() and the set the list's own drag is
// expected to offer.
const Qt::DropActions kAll = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// lstat judges a link by itself, not by its target, and only the owner's write bit counts; a path
// that cannot be stat'ed is reported as not read-only.
bool isReadOnly(const QString& path) {
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

// Files of names that are no valid UTF-8, written and read by their bytes.
bool writeHost(const QByteArray& path, const QByteArray& contents) {
    // O_EXCL makes the call fail on an existing name instead of overwriting it, so two test names
    // that collide show up as a failed write.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return false;
    // A short write counts as failure; the descriptor is closed either way before the result is
    // returned.
    const bool written =
        ::write(fd, contents.constData(), size_t(contents.size())) == ssize_t(contents.size());
    ::close(fd);
    return written;
}

// Reads at most 4096 bytes, enough for the short test contents; an unopenable file yields a marker
// text that no test name equals, so the comparison fails.
QByteArray readHost(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return "(missing)";
    QByteArray contents(4096, '\0');
    const ssize_t got = ::read(fd, contents.data(), size_t(contents.size()));
    ::close(fd);
    // read returns -1 on error, and left() with a negative count would return the whole
    // zero-filled buffer, hence the clamp to 0.
    return contents.left(qMax<ssize_t>(got, 0));
}

// QVERIFY in a void helper only returns from the helper, so the calling test goes on after a
// failed chmod; 0444 clears every write bit.
void makeReadOnly(const QString& path) {
    QVERIFY(chmod(QFile::encodeName(path).constData(), 0444) == 0);
}

} // namespace

// Dragging from and dropping on a file list: the effect rules, the drop menu, and drops that
// run through the list's engine once the drag has ended.
class TestListDragDrop : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    // Per-test drive tree; cleanup resets it last, after the list and view that show its folders.
    std::unique_ptr<DriveFixture> fx;
    // Handed to the list as a raw pointer in init, so cleanup resets the list before it.
    std::unique_ptr<TDirView> dir;
    // The list subclass whose protected dropEvent and startDrag the tests call directly.
    std::unique_ptr<TDroppableListView> list;

    // Reads the whole automation log; if the file does not exist yet the result is empty, which
    // the tests read as no message.
    QString log() const {
        QFile file(fx->path(QStringLiteral("automation.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The counter is static, so it runs on across tests and each call writes a fresh answers1.txt,
    // answers2.txt, ... and points NORVANE_ANSWERS at the newest.
    void answerWith(const QByteArray& answers) {
        static int n = 0;
        const QString path = fx->path(QStringLiteral("answers%1.txt").arg(++n));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(answers);
        qputenv("NORVANE_ANSWERS", QFile::encodeName(path));
    }

    // The spy exists before SetPath, so a load that completes during the call is still counted.
    void showFolder(const QString& path) {
        QSignalSpy loaded(dir.get(), &TDirView::OnLoaded);
        dir->SetPath(path);
        QVERIFY(waitForSignals(loaded));
    }

    // Five pixels inside the bottom-left corner of the viewport, used as empty list space below
    // the few entries of the test folders.
    QPoint background() const { return QPoint(5, list->viewport()->height() - 5); }
    QPoint onItem(const QString& name) const {
        // The row comes from the folder model's IndexOf and is used as a row of the list's model,
        // so both are taken to share one order.
        return list->visualRect(list->model()->index(dir->IndexOf(name), 0)).center();
    }

    // Keeps the given order; the drag data is built from these host paths.
    QList<QByteArray> hosts(const QStringList& relative) const {
        QList<QByteArray> paths;
        for (const QString& path : relative)
            paths.append(fx->hostPath(path));
        return paths;
    }

    // Drops data at a point of the list; the effect it was accepted with, or IgnoreAction.
    Qt::DropAction drop(QMimeData* data, const QPoint& at, Qt::KeyboardModifiers keys = {},
                        Qt::MouseButtons buttons = Qt::LeftButton, Qt::DropActions offered = kAll) {
        // The event carries the point, offered effects, buttons and keys; dropEvent decides, and
        // its acceptance and chosen action are read back.
        QDropEvent event(at, offered, data, buttons, keys);
        list->dropEvent(&event);
        // An ignored event yields IgnoreAction whatever dropAction it holds, so a refused drop
        // differs from every real effect.
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }

private slots:
    // Built once for the whole run; only the fixture and widgets are rebuilt per test.
    void initTestCase() { env = std::make_unique<TestEnvironment>(); }
    void init() {
        fx = std::make_unique<DriveFixture>();
        // Set before the view and list exist, so every message of the test lands in this fixture's
        // log.
        qputenv("NORVANE_AUTOMATION",
                QFile::encodeName(fx->path(QStringLiteral("automation.log"))));
        // Drops answers a previous test may have left behind.
        qunsetenv("NORVANE_ANSWERS");
        // C:\T gets a.txt, b.txt and the folder Sub; C:\U gets x.txt and y.txt, the usual drag
        // sources.
        fx->makeFile(QStringLiteral("c/T/a.txt"), "alpha");
        fx->makeFile(QStringLiteral("c/T/b.txt"), "beta");
        QVERIFY(QDir().mkpath(fx->path(QStringLiteral("c/T/Sub"))));
        fx->makeFile(QStringLiteral("c/U/x.txt"), "ex");
        fx->makeFile(QStringLiteral("c/U/y.txt"), "why");
        dir = std::make_unique<TDirView>();
        list = std::make_unique<TDroppableListView>();
        list->SetDirView(dir.get());
        list->resize(600, 400);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        // Every test starts with the list on C:\T, the fixture's c/T.
        showFolder(QStringLiteral("C:\\T"));
    }
    void cleanup() {
        // The hooks capture a finished test's locals by reference, so an empty hook replaces them
        // before the next test can open a menu.
        setDropMenuHook({});
        qunsetenv("NORVANE_AUTOMATION");
        qunsetenv("NORVANE_ANSWERS");
        // Reverse order of construction: the list first, then the view it shows, then the files
        // beneath both.
        list.reset();
        dir.reset();
        fx.reset();
    }

    // Columns: dragged path, target folder, where on the list the drop lands, a special kind of
    // list or target, offered effects, held keys, DDOption (0 in rows named always move, 2 in rows
    // named always copy, 1 in the rest), whether the drag came from this list, and the expected
    // effect.
    void effect_data() {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("spot");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("offered");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("own");
        QTest::addColumn<int>("effect");
        // Flags are stored as int, since the columns are declared as int.
        const int all = int(kAll);
        const int both = int(Qt::CopyAction | Qt::MoveAction);
        const int copy = int(Qt::CopyAction);
        const int move = int(Qt::MoveAction);
        const int link = int(Qt::LinkAction);
        const int none = int(Qt::IgnoreAction);
        const int bg = int(TListDropSpot::Background);
        const int folder = int(TListDropSpot::Directory);
        const int up = int(TListDropSpot::ParentEntry);
        // C:\U\a onto C:\T: same drive, no keys, option 1, so the effect is Move.
        QTest::newRow("same drive moves") << "C:\\U\\a"
                                          << "C:\\T" << bg << "" << all << "" << 1 << false << move;
        // D:\a onto C:\T crosses drives, so the same defaults give Copy.
        QTest::newRow("other drive copies")
            << "D:\\a"
            << "C:\\T" << bg << "" << all << "" << 1 << false << copy;
        // A lower-case c: target still counts as the same drive as C:, so this row moves.
        QTest::newRow("drive letters in any case")
            << "C:\\U\\a"
            << "c:\\T" << bg << "" << all << "" << 1 << false << move;
        QTest::newRow("Ctrl copies") << "C:\\U\\a"
                                     << "C:\\T" << bg << "" << all << "ctrl" << 1 << false << copy;
        QTest::newRow("Shift moves") << "D:\\a"
                                     << "C:\\T" << bg << "" << all << "shift" << 1 << false << move;
        QTest::newRow("Ctrl and Shift link")
            << "C:\\U\\a"
            << "C:\\T" << bg << "" << all << "ctrl shift" << 1 << false << link;
        // Ctrl+Shift asks for a link; with only Copy and Move offered the result is IgnoreAction,
        // not a fallback to another effect.
        QTest::newRow("Ctrl and Shift, source without links")
            << "C:\\U\\a"
            << "C:\\T" << bg << "" << both << "ctrl shift" << 1 << false << none;
        // Shift demands Move; when only Copy is offered the drop is refused.
        QTest::newRow("Shift, source copies only")
            << "C:\\U\\a"
            << "C:\\T" << bg << "" << copy << "shift" << 1 << false << none;
        // With no keys, an unoffered same-drive Move falls back to the offered Copy, unlike the
        // Shift row above.
        QTest::newRow("same drive, source copies only")
            << "C:\\U\\a"
            << "C:\\T" << bg << "" << copy << "" << 1 << false << copy;
        // Option 0 moves even across drives, where option 1 would copy.
        QTest::newRow("always move") << "D:\\a"
                                     << "C:\\T" << bg << "" << all << "" << 0 << false << move;
        QTest::newRow("always move, source copies only")
            << "D:\\a"
            << "C:\\T" << bg << "" << copy << "" << 0 << false << copy;
        QTest::newRow("always copy") << "C:\\U\\a"
                                     << "C:\\T" << bg << "" << all << "" << 2 << false << copy;
        // Keys beat the option: Shift still moves under always copy, and Ctrl still copies under
        // always move in the row below.
        QTest::newRow("always copy, Shift moves")
            << "C:\\U\\a"
            << "C:\\T" << bg << "" << all << "shift" << 2 << false << move;
        QTest::newRow("always move, Ctrl copies")
            << "C:\\U\\a"
            << "C:\\T" << bg << "" << all << "ctrl" << 0 << false << copy;
        // Ctrl+Shift keeps giving Link whatever the option.
        QTest::newRow("always copy keeps a link")
            << "C:\\U\\a"
            << "C:\\T" << bg << "" << all << "ctrl shift" << 2 << false << link;
        // A recycle-bin list always takes a move, even with option 2 or, in the next row, with
        // Ctrl held.
        QTest::newRow("recycle-bin view")
            << "C:\\U\\a"
            << "C:\\RECYCLED" << bg << "bin view" << all << "" << 2 << false << move;
        QTest::newRow("recycle-bin view, Ctrl")
            << "C:\\U\\a"
            << "C:\\RECYCLED" << bg << "bin view" << all << "ctrl" << 1 << false << move;
        QTest::newRow("recycle-bin item")
            << "D:\\a"
            << "C:\\RECYCLED" << folder << "bin item" << all << "" << 1 << false << move;
        // Dropping on the bin needs Move; a copy-only source is refused.
        QTest::newRow("recycle bin, source copies only")
            << "C:\\U\\a"
            << "C:\\RECYCLED" << folder << "bin item" << copy << "" << 1 << false << none;
        // A list that is no disk folder accepts nothing, whatever the option.
        QTest::newRow("virtual folder")
            << "C:\\U\\a"
            << "\\\\SRV" << bg << "virtual" << all << "" << 1 << false << none;
        QTest::newRow("virtual folder, always copy")
            << "C:\\U\\a"
            << "\\\\SRV" << bg << "virtual" << all << "" << 2 << false << none;
        // Dropping items of this list on its own background does nothing by default, with always
        // copy or with Shift; only Ctrl gives Copy, a duplicate.
        QTest::newRow("own list background")
            << "C:\\T\\a"
            << "C:\\T" << bg << "" << all << "" << 1 << true << none;
        QTest::newRow("own list background, always copy")
            << "C:\\T\\a"
            << "C:\\T" << bg << "" << all << "" << 2 << true << none;
        QTest::newRow("own list background, Ctrl duplicates")
            << "C:\\T\\a"
            << "C:\\T" << bg << "" << all << "ctrl" << 1 << true << copy;
        QTest::newRow("own list background, Shift")
            << "C:\\T\\a"
            << "C:\\T" << bg << "" << all << "shift" << 1 << true << none;
        // Over a directory item of the own list the normal rules apply again: Move by default,
        // Copy with option 2.
        QTest::newRow("own list, over a directory item")
            << "C:\\T\\a"
            << "C:\\T\\Sub" << folder << "" << all << "" << 1 << true << move;
        QTest::newRow("own list, over a directory item, always copy")
            << "C:\\T\\a"
            << "C:\\T\\Sub" << folder << "" << all << "" << 2 << true << copy;
        QTest::newRow("own list, over ..") << "C:\\T\\a"
                                           << "C:\\" << up << "" << all << "" << 1 << true << move;
        // A folder dropped onto itself, or into a folder below it even with Ctrl, is refused.
        QTest::newRow("a folder onto itself")
            << "C:\\T\\Sub"
            << "C:\\T\\Sub" << folder << "" << all << "" << 1 << true << none;
        QTest::newRow("a folder into its own folder")
            << "C:\\T"
            << "C:\\T\\Sub" << folder << "" << all << "ctrl" << 1 << false << none;
        // For a drag from elsewhere, a move into the folder the item already stands in is refused,
        // while a copy is allowed.
        QTest::newRow("moved into the folder it stands in")
            << "C:\\T\\a"
            << "C:\\T" << bg << "" << all << "" << 1 << false << none;
        QTest::newRow("copied into the folder it stands in")
            << "C:\\T\\a"
            << "C:\\T" << bg << "" << all << "ctrl" << 1 << false << copy;
    }
    // Builds the facts straight from a row and calls ListDropEffect with no widget involved; every
    // kind except virtual counts as a disk folder.
    void effect() {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(int, spot);
        QFETCH(QString, kind);
        QFETCH(int, offered);
        QFETCH(QString, keys);
        QFETCH(int, option);
        QFETCH(bool, own);
        QFETCH(int, effect);
        TListDropFacts facts;
        // Dragged is a list; each row drags a single path.
        facts.Dragged = {dragged};
        facts.TargetPath = target;
        facts.Spot = TListDropSpot(spot);
        facts.ListIsRecycleBin = kind == "bin view";
        facts.TargetIsRecycleBin = kind == "bin item";
        facts.ListIsDiskFolder = kind != "virtual";
        facts.Offered = Qt::DropActions(offered);
        facts.Control = keys.contains("ctrl");
        facts.Shift = keys.contains("shift");
        facts.DDOption = option;
        facts.FromThisList = own;
        QCOMPARE(int(ListDropEffect(facts)), effect);
    }

    // The drop menu speaks the user's language; Polish with its own letter, every language
    // without a table in English.
    void dropMenuLanguages_data() {
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("German") << QByteArray("de_AT")
                                << QStringList{"Hierher &verschieben", "Hierher &kopieren",
                                               "Verknüpfung(en) hier &erstellen", "&Abbrechen"};
        QTest::newRow("Spanish") << QByteArray("es_ES.UTF-8")
                                 << QStringList{"&Muévase aquí", "&Copie aquí",
                                                "&Atajo(s) crea aquí ", "&Aborto"};
        QTest::newRow("French") << QByteArray("fr_CA")
                                << QStringList{"&Transférer ici", "&Copier ici",
                                               "&Créer un ou des raccourci(s) ici", "&Arrêt"};
        QTest::newRow("Italian") << QByteArray("it")
                                 << QStringList{"&Muoversi qui", "&Copiare qui",
                                                "&Scorciatoia(e) crea qui", "&Terminazione"};
        QTest::newRow("Polish") << QByteArray("pl_PL")
                                << QStringList{QStringLiteral("&Przenie\u015B tutaj"),
                                               "&Kopiuj tutaj", "Utwórz &skrót(y) tutaj",
                                               "&Anuluj"};
        QTest::newRow("Portuguese")
            << QByteArray("pt_BR")
            << QStringList{"&Mova aqui", "&Copíe aqui", "&Atalho(s) cría aqui", "&Aborto"};
        const QStringList english{"&Move Here", "&Copy Here", "&Shortcut(s) Create Here", "&Abort"};
        QTest::newRow("Dutch") << QByteArray("nl_NL") << english;
        QTest::newRow("C") << QByteArray("C") << english;
    }
    void dropMenuLanguages() {
        QFETCH(QByteArray, language);
        QFETCH(QStringList, texts);
        // The row's LANGUAGE must be set before chooseDropEffect builds the menu, whose texts the
        // row expects.
        qputenv("LANGUAGE", language);
        QStringList shown;
        QString preset;
        // The hook stands in for showing the menu: it records each item, separators as "-", notes
        // the default, and returns it as if Enter were pressed.
        setDropMenuHook([&](QMenu& menu, const QPoint&) -> QAction* {
            for (QAction* action : menu.actions())
                shown.append(action->isSeparator() ? QStringLiteral("-") : action->text());
            preset = menu.defaultAction() ? menu.defaultAction()->text() : QString();
            return menu.defaultAction();
        });
        // With every effect possible and Link proposed, all items show and Link is the default, so
        // the hook's pick yields LinkAction.
        const Qt::DropAction chosen = chooseDropEffect(kAll, Qt::LinkAction, QPoint());
        // Restored before the checks, because a failing QCOMPARE returns at once and the other
        // tests expect German texts.
        qputenv("LANGUAGE", "de");
        QCOMPARE(chosen, Qt::LinkAction);
        // The items keep a fixed order (move, copy, link, separator, abort), independent of which
        // one is proposed.
        QCOMPARE(shown, (QStringList{texts[0], texts[1], texts[2], "-", texts[3]}));
        QCOMPARE(preset, texts[2]);
    }

    // Only what both sides allow is offered; the proposal is the default item; cancelling or
    // closing the menu drops nothing.
    void dropMenuChoice_data() {
        QTest::addColumn<int>("possible");
        QTest::addColumn<int>("proposed");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("chosen");
        const QStringList all{"Hierher &verschieben", "Hierher &kopieren",
                              "Verknüpfung(en) hier &erstellen", "-", "&Abbrechen"};
        QTest::newRow("move proposed, copy picked")
            << int(kAll) << int(Qt::MoveAction) << "Hierher &kopieren" << all
            << int(Qt::CopyAction);
        QTest::newRow("the default")
            << int(kAll) << int(Qt::CopyAction) << "default" << all << int(Qt::CopyAction);
        QTest::newRow("cancel") << int(kAll) << int(Qt::MoveAction) << "&Abbrechen" << all
                                << int(Qt::IgnoreAction);
        QTest::newRow("closed") << int(kAll) << int(Qt::MoveAction) << "" << all
                                << int(Qt::IgnoreAction);
        QTest::newRow("recycle bin: move only")
            << int(Qt::MoveAction) << int(Qt::MoveAction) << "default"
            << QStringList{"Hierher &verschieben", "-", "&Abbrechen"} << int(Qt::MoveAction);
        QTest::newRow("copy and link")
            << int(Qt::CopyAction | Qt::LinkAction) << int(Qt::CopyAction)
            << "Verknüpfung(en) hier &erstellen"
            << QStringList{"Hierher &kopieren", "Verknüpfung(en) hier &erstellen", "-",
                           "&Abbrechen"}
            << int(Qt::LinkAction);
    }
    // Each row gives the possible effects, the proposal, the item text the hook picks, the items
    // the menu must list and the effect that results.
    void dropMenuChoice() {
        QFETCH(int, possible);
        QFETCH(int, proposed);
        QFETCH(QString, pick);
        QFETCH(QStringList, items);
        QFETCH(int, chosen);
        QStringList shown;
        setDropMenuHook([&](QMenu& menu, const QPoint&) -> QAction* {
            // Only the "default" row starts from the menu's default item; otherwise the last item
            // whose text equals the pick is returned, or null if none does.
            QAction* picked = pick == "default" ? menu.defaultAction() : nullptr;
            for (QAction* action : menu.actions()) {
                shown.append(action->isSeparator() ? QStringLiteral("-") : action->text());
                if (action->text() == pick)
                    picked = action;
            }
            return picked;
        });
        QCOMPARE(
            int(chooseDropEffect(Qt::DropActions(possible), Qt::DropAction(proposed), QPoint())),
            chosen);
        // Checks that the items listed match exactly what the row allows, e.g. just move,
        // separator and abort when only Move is possible.
        QCOMPARE(shown, items);
        // Runs after shown has been compared, so any items this call adds to it are never checked;
        // with nothing possible the result must be IgnoreAction.
        QCOMPARE(int(chooseDropEffect({}, Qt::MoveAction, QPoint())), int(Qt::IgnoreAction));
    }

    // The selection leaves as files with every effect offered, each with the identity it had
    // when the drag began, ".." never among them; the list deletes nothing of its own,
    // whatever the drag ends with.
    void dragCarriesTheSelection() {
        // Selects a.txt and Sub as whole rows through the list's selection model; the view's
        // SelCount must follow.
        for (const QString& name : {QStringLiteral("a.txt"), QStringLiteral("Sub")}) {
            const QModelIndex index = list->model()->index(dir->IndexOf(name), 0);
            list->selectionModel()->select(index,
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QCOMPARE(dir->SelCount(), 2);
        // Without a windowing system the drag ends at once, as Esc ends it; its object
        // stays until the event loop turns.
        list->startDrag(Qt::CopyAction);
        QVERIFY(!list->Dragging());
        // The drag object is a child of the list and is still alive, since its deletion waits for
        // the event loop.
        QDrag* drag = list->findChild<QDrag*>();
        QVERIFY(drag);
        const QList<QByteArray> carried = DroppedHostPaths(drag->mimeData());
        const QList<FileIdentity> identities = DraggedIdentities(drag->mimeData());
        const QObject* source = DragSourceOf(drag->mimeData());
        const Qt::DropActions offered = drag->supportedActions();
        // The expected order is Sub then a.txt, not the order of selection.
        const QList<QByteArray> expected = hosts({"c/T/Sub", "c/T/a.txt"});
        QCOMPARE(carried, expected);
        // Identities taken now of the same paths; equal, since nothing touched the files after the
        // drag began.
        QCOMPARE(identities, (QList<FileIdentity>{*fileIdentity(expected[0], false),
                                                  *fileIdentity(expected[1], false)}));
        QCOMPARE(source, list.get());
        QCOMPARE(offered, kAll);
        // Whatever the drag ended with, both files and the entry in the list are still there.
        QVERIFY(QFileInfo::exists(fx->path("c/T/a.txt")));
        QVERIFY(QFileInfo::exists(fx->path("c/T/Sub")));
        QVERIFY(dir->IndexOf("a.txt") >= 0);
    }

    // Files from another folder dropped on the list's background move there (same drive)
    // once the drag has ended, become the selection, and the list's engine undoes it.
    void dropOnTheBackgroundRunsAfterTheDrag() {
        const std::unique_ptr<QMimeData> data(MakeFileDragData(hosts({"c/U/x.txt", "c/U/y.txt"})));
        QSignalSpy dropped(list.get(), &TOxListView::FilesDropped);
        // C:\U onto C:\T is the same drive and no keys are held, so the drop is accepted as Move.
        QCOMPARE(drop(data.get(), background()), Qt::MoveAction);
        // Nothing has happened yet: the drag's source still runs its loop.
        QVERIFY(QFileInfo::exists(fx->path("c/U/x.txt")));
        QVERIFY(dropped.wait(5000));
        // FilesDropped carries the target folder, the source paths in drive-letter form and the
        // effect.
        QCOMPARE(dropped.first().at(0).toString(), QStringLiteral("C:\\T"));
        QCOMPARE(dropped.first().at(1).toStringList(),
                 (QStringList{"C:\\U\\x.txt", "C:\\U\\y.txt"}));
        QCOMPARE(dropped.first().at(2).value<Qt::DropAction>(), Qt::MoveAction);
        QVERIFY(QFileInfo::exists(fx->path("c/T/x.txt")));
        QVERIFY(!QFileInfo::exists(fx->path("c/U/x.txt")));
        // Both moved files are selected, and they are the only selection.
        QVERIFY(dir->IndexOf("x.txt") >= 0 && dir->Item(dir->IndexOf("x.txt")).Selected);
        QVERIFY(dir->Item(dir->IndexOf("y.txt")).Selected);
        QCOMPARE(dir->SelCount(), 2);
        checkInvariants(*dir);
        // The list's file operator records the move, so undo brings x.txt back to C:\U.
        QVERIFY(list->FileOps()->UndoCopyMove());
        QVERIFY(QFileInfo::exists(fx->path("c/U/x.txt")));
        QVERIFY(!QFileInfo::exists(fx->path("c/T/x.txt")));
    }

    // A drop in the icon styles lands as in the report style (positions of the icon view).
    void dropOnTheIconView() {
        // Switches to the icon style, where drops arrive through the icon view's viewport instead
        // of the list's.
        list->SetViewStyle(vsxIcon);
        QVERIFY(list->IconView()->isVisible());
        const std::unique_ptr<QMimeData> data(MakeFileDragData(hosts({"c/U/x.txt"})));
        QSignalSpy dropped(list.get(), &TOxListView::FilesDropped);
        QWidget* viewport = list->IconView()->viewport();
        // Bottom-right corner of the icon viewport, with Ctrl held, so a copy is expected.
        QDropEvent event(QPoint(viewport->width() - 5, viewport->height() - 5), kAll, data.get(),
                         Qt::LeftButton, Qt::ControlModifier);
        // What the icon view's own drop handler calls.
        list->IconView()->DropHook(&event);
        QVERIFY(event.isAccepted());
        QCOMPARE(event.dropAction(), Qt::CopyAction);
        QVERIFY(dropped.wait(5000));
        // A copy leaves the source in place.
        QVERIFY(QFileInfo::exists(fx->path("c/T/x.txt")));
        QVERIFY(QFileInfo::exists(fx->path("c/U/x.txt")));
    }

    // A move names the entry that was dragged: one put at its name meanwhile, whether
    // before the drop (the drag remembered the entry) or between the drop and the run (the
    // drop took the entry of a foreign drag), stays where it is.
    void movedSourceReplacedUnderneathStays_data() {
        QTest::addColumn<bool>("ownDrag");
        QTest::newRow("drag of this program") << true;
        QTest::newRow("drag from elsewhere") << false;
    }
    void movedSourceReplacedUnderneathStays() {
        QFETCH(bool, ownDrag);
        const QList<QByteArray> paths = hosts({"c/U/x.txt"});
        // Makes a new file and renames it over x.txt, so the name stays but the entry behind it is
        // a different one.
        const auto replace = [&] {
            fx->makeFile(QStringLiteral("c/U/new.txt"), "replacement");
            QVERIFY(::rename(fx->hostPath("c/U/new.txt").constData(), paths[0].constData()) == 0);
        };
        std::unique_ptr<QMimeData> data;
        // An own drag records x.txt's identity first, and the replacement happens after that but
        // before the drop.
        if (ownDrag) {
            data = std::make_unique<TFileDragData>(
                paths, QList<FileIdentity>{*fileIdentity(paths[0], false)}, false, nullptr);
            replace();
        } else {
            // A foreign drag carries paths only; its replacement comes after the drop is accepted
            // and before the operation runs.
            data.reset(MakeFileDragData(paths));
        }
        QSignalSpy dropped(list.get(), &TOxListView::FilesDropped);
        // Shift asks for a move; the source is on the same drive anyway.
        QCOMPARE(drop(data.get(), background(), Qt::ShiftModifier), Qt::MoveAction);
        if (!ownDrag)
            replace();
        // The result is not checked, since the move may end without emitting FilesDropped; the
        // wait just gives it time to run.
        dropped.wait(5000);
        QVERIFY(!QFileInfo::exists(fx->path("c/T/x.txt")));
        QFile kept(fx->path("c/U/x.txt"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("replacement"));
        QCOMPARE(dir->IndexOf("x.txt"), -1);
    }

    // Over a directory item the drop goes into that folder, over ".." into the parent; the
    // list's own folder gains nothing.
    void dropOnAnItem_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("arrives");
        QTest::addColumn<QString>("target");
        // A directory item takes the drop, ".." sends it to the parent, and a file item counts as
        // background.
        QTest::newRow("directory") << "Sub"
                                   << "c/T/Sub/x.txt"
                                   << "C:\\T\\Sub";
        QTest::newRow("parent entry") << ".."
                                      << "c/x.txt"
                                      << "C:\\";
        QTest::newRow("a file item is the background") << "a.txt"
                                                       << "c/T/x.txt"
                                                       << "C:\\T";
    }
    void dropOnAnItem() {
        QFETCH(QString, item);
        QFETCH(QString, arrives);
        QFETCH(QString, target);
        const std::unique_ptr<QMimeData> data(MakeFileDragData(hosts({"c/U/x.txt"})));
        QSignalSpy dropped(list.get(), &TOxListView::FilesDropped);
        // Ctrl makes it a copy so x.txt stays in C:\U for each row.
        QCOMPARE(drop(data.get(), onItem(item), Qt::ControlModifier), Qt::CopyAction);
        QVERIFY(dropped.wait(5000));
        QCOMPARE(dropped.first().at(0).toString(), target);
        QVERIFY(QFileInfo::exists(fx->path(arrives)));
        // Only a drop into the list's own folder gives the list an x.txt entry.
        QCOMPARE(dir->IndexOf("x.txt") >= 0, target == "C:\\T");
    }

    // Items dragged from this list and dropped with Ctrl on its background are duplicated
    // after the question; a right-button drop asks with the menu instead.
    void duplicateOnTheOwnBackground_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("rightButton");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("copies");
        QTest::newRow("one, yes") << QStringList{"a.txt"} << QByteArray("Yes") << false
                                  << "1 Datei duplizieren?" << QStringList{"Kopie von a.txt"};
        QTest::newRow("two, yes") << QStringList{"a.txt", "b.txt"} << QByteArray("Yes") << false
                                  << "2 Dateien duplizieren?"
                                  << QStringList{"Kopie von a.txt", "Kopie von b.txt"};
        QTest::newRow("no") << QStringList{"a.txt"} << QByteArray("No") << false
                            << "1 Datei duplizieren?" << QStringList{};
        QTest::newRow("right button")
            << QStringList{"a.txt"} << QByteArray() << true << "" << QStringList{"Kopie von a.txt"};
    }
    void duplicateOnTheOwnBackground() {
        QFETCH(QStringList, names);
        QFETCH(QByteArray, answer);
        QFETCH(bool, rightButton);
        QFETCH(QString, question);
        QFETCH(QStringList, copies);
        // Answers are written one per line; the right-button row writes only the newline.
        answerWith(answer + '\n');
        QStringList offered;
        // The menu only appears in the right-button row; its hook records the texts unchanged
        // (separators as "") and returns the default item.
        setDropMenuHook([&](QMenu& menu, const QPoint&) -> QAction* {
            for (QAction* action : menu.actions())
                offered.append(action->text());
            return menu.defaultAction();
        });
        QList<QByteArray> paths;
        QList<FileIdentity> identities;
        // Identities are taken from the files as they stand, as a drag begun in this list would
        // carry.
        for (const QString& name : names) {
            paths.append(fx->hostPath("c/T/" + name));
            identities.append(*fileIdentity(paths.last(), false));
        }
        // The list itself is the source, so the drop counts as coming from this list; the bool
        // marks a right-button drag.
        TFileDragData data(paths, identities, rightButton, list.get());
        // Without Ctrl nothing happens; the items stand where they are dropped.
        QCOMPARE(drop(&data, background()), Qt::IgnoreAction);
        QSignalSpy dropped(list.get(), &TOxListView::FilesDropped);
        QCOMPARE(drop(&data, background(), Qt::ControlModifier), Qt::CopyAction);
        // A short wait when no copy is expected, since then no FilesDropped arrives.
        dropped.wait(copies.isEmpty() ? 300 : 5000);
        if (question.isEmpty()) {
            QVERIFY(!log().contains("duplizieren"));
            // The menu on the own background lists only copy, an empty-text separator and abort.
            QCOMPARE(offered, (QStringList{"Hierher &kopieren", "", "&Abbrechen"}));
        } else {
            // Log lines are tab-separated: MSG, its kind, its buttons, a number, then the text.
            QVERIFY2(log().contains("MSG\tConfirmation\tYes,No\t0\t" + question),
                     qPrintable(log()));
        }
        for (const QString& copy : copies)
            QVERIFY2(QFileInfo::exists(fx->path("c/T/" + copy)), qPrintable(copy));
        // c/T held a.txt and b.txt, so the count grows by exactly the copies made; a refused
        // question adds nothing.
        QCOMPARE(QDir(fx->path("c/T")).entryList(QDir::Files).size(), 2 + copies.size());
        QCOMPARE(dropped.size(), copies.isEmpty() ? 0 : 1);
    }

    // Ctrl+Shift makes "<name>.lnk" links to the dropped items; a name that is taken is
    // reported and the rest are skipped.
    void linksAreMadeAndFailuresReported() {
        // A folder is included so links to directories are also checked.
        QVERIFY(QDir().mkpath(fx->path("c/U/Folder")));
        const std::unique_ptr<QMimeData> data(
            MakeFileDragData(hosts({"c/U/x.txt", "c/U/Folder", "c/U/y.txt"})));
        QSignalSpy dropped(list.get(), &TOxListView::FilesDropped);
        QCOMPARE(drop(data.get(), background(), Qt::ControlModifier | Qt::ShiftModifier),
                 Qt::LinkAction);
        QVERIFY(dropped.wait(5000));
        // Each link is named after the item's base name plus .lnk and points at the item's
        // absolute path.
        for (const auto& [link, target] : {std::pair{"c/T/x.lnk", "c/U/x.txt"},
                                           {"c/T/Folder.lnk", "c/U/Folder"},
                                           {"c/T/y.lnk", "c/U/y.txt"}}) {
            const QFileInfo info(fx->path(QString::fromLatin1(link)));
            QVERIFY2(info.isSymLink(), link);
            QCOMPARE(info.symLinkTarget(), fx->path(QString::fromLatin1(target)));
        }
        QVERIFY(dir->IndexOf("x.lnk") >= 0);
        // A clean run logs no message.
        QVERIFY(!log().contains("MSG"));
        // x.lnk is taken now: the error, and nothing after it.
        QVERIFY(QFile::remove(fx->path("c/T/y.lnk")));
        QCOMPARE(drop(data.get(), background(), Qt::ControlModifier | Qt::ShiftModifier),
                 Qt::LinkAction);
        // QTRY_VERIFY polls the log, since this failing drop may not emit FilesDropped.
        QTRY_VERIFY(log().contains("Verküpfung"));
        // A beep is logged before the error message; the newline inside the message text is
        // written as a backslash and n.
        QVERIFY2(log().contains("BEEP\tError\nMSG\tError\tOK,Help\t450\tFehler bei Erstellung "
                                "der Verküpfung für\\nC:\\U\\x.txt"),
                 qPrintable(log()));
        QVERIFY(!QFileInfo(fx->path("c/T/y.lnk")).isSymLink());
    }

    // A folder that is gone by the time the drop is carried out is reported, and nothing is
    // copied anywhere.
    void droppedOnAFolderThatVanished() {
        const std::unique_ptr<QMimeData> data(MakeFileDragData(hosts({"c/U/x.txt"})));
        QSignalSpy dropped(list.get(), &TOxListView::FilesDropped);
        // Accepted as a copy into Sub, which is deleted before the deferred operation runs.
        QCOMPARE(drop(data.get(), onItem("Sub"), Qt::ControlModifier), Qt::CopyAction);
        QVERIFY(QDir(fx->path("c/T/Sub")).removeRecursively());
        QTRY_VERIFY(log().contains("MSG"));
        QVERIFY2(log().contains("MSG\tError\tOK\t0\tAusgewählter Pfad nicht vorhanden:\\n"
                                "C:\\T\\Sub\n"),
                 qPrintable(log()));
        // No FilesDropped for a drop that found no target, and Sub is not recreated.
        QVERIFY(dropped.isEmpty());
        QVERIFY(!QFileInfo::exists(fx->path("c/T/Sub")));
        QVERIFY(!QFileInfo::exists(fx->path("c/T/x.txt")));
    }

    // Copies from a CD-ROM lose the medium's read-only attribute: exactly the copied items,
    // folders with everything inside, never through a link; a read-only file that was in the
    // target before keeps it, and so do copies from other drives or with the setting off.
    void cdromCopiesLoseReadOnly_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("CD-ROM") << "cd" << true << true;
        QTest::newRow("CD-ROM, setting off") << "cd" << false << false;
        QTest::newRow("fixed drive") << "c/U" << true << false;
    }
    void cdromCopiesLoseReadOnly() {
        QFETCH(QString, from);
        QFETCH(bool, setting);
        QFETCH(bool, cleared);
        // c/outside.txt is made read-only and linked from inside dir, so attributes cleared
        // through the link would show on it.
        fx->makeFile("c/outside.txt", "target of a link");
        fx->makeFile(from + "/ro.txt", "read only");
        fx->makeFile(from + "/dir/inner.txt", "inner");
        QVERIFY(QFile::link(fx->path("c/outside.txt"), fx->path(from + "/dir/link")));
        // old.txt is read-only in the target before the copy and must stay so.
        fx->makeFile("c/T/old.txt", "was here");
        for (const QString path : {"c/outside.txt", "c/T/old.txt"})
            makeReadOnly(fx->path(path));
        for (const QString path : {"/ro.txt", "/dir/inner.txt", "/dir"})
            makeReadOnly(fx->path(from + path));
        // Reload so the list also lists old.txt before the drop.
        dir->Reload();
        QTRY_VERIFY(!dir->Loading());
        // Sets the operator's option for clearing the read-only attribute on CD-ROM copies, taken
        // from the row.
        list->FileOps()->SetCdromAttr(setting);
        const std::unique_ptr<QMimeData> data(
            MakeFileDragData(hosts({from + "/ro.txt", from + "/dir"})));
        QSignalSpy dropped(list.get(), &TOxListView::FilesDropped);
        // Ctrl makes a copy, so the source stays read-only whatever happens to the copies.
        QCOMPARE(drop(data.get(), background(), Qt::ControlModifier), Qt::CopyAction);
        QVERIFY(dropped.wait(5000));
        // The file, the folder and the file inside it all lose write protection together, or all
        // keep it.
        for (const QString copy : {"c/T/ro.txt", "c/T/dir", "c/T/dir/inner.txt"})
            QVERIFY2(isReadOnly(fx->path(copy)) == !cleared, qPrintable(copy));
        // The link inside the copied folder arrives as a link, and the file it points at stays
        // read-only.
        QVERIFY(QFileInfo(fx->path("c/T/dir/link")).isSymLink());
        QVERIFY(isReadOnly(fx->path("c/outside.txt")));
        QVERIFY(isReadOnly(fx->path("c/T/old.txt")));
        // The list's record of the copied file must agree with the disk.
        const TFileRec& rec = dir->Item(dir->IndexOf("ro.txt"));
        QCOMPARE(bool(rec.Attributes & FileAttributeReadOnly), !cleared);
        // The list's folder lets the test clean up.
        for (const QString& path : {QStringLiteral("c/T/dir"), from + "/dir"})
            chmod(fx->hostPath(path).constData(), 0755);
    }

    // Names of any bytes travel and arrive as they were; their links get names a file may
    // carry.
    void hostileNames() {
        // Dot-only names, a trailing dot, '?', a newline, multi-byte names and one name that is no
        // valid UTF-8.
        const QList<QByteArray> names = {"...",
                                         "a.",
                                         "a?b",
                                         "\xf0\x9f\x98\x80.txt",
                                         "\xef\xbb\xbf"
                                         "bom",
                                         "line\nfeed",
                                         "bad\xff"};
        QList<QByteArray> paths;
        for (const QByteArray& name : names) {
            paths.append(fx->hostPath("c/U") + '/' + name);
            // Each file holds its own name as contents, so a file copied under a wrong name fails
            // the check.
            QVERIFY2(writeHost(paths.last(), name), name.constData());
        }
        const std::unique_ptr<QMimeData> data(MakeFileDragData(paths));
        // The drag data returns exactly the bytes it was given, in order.
        QCOMPARE(DroppedHostPaths(data.get()), paths);
        QSignalSpy dropped(list.get(), &TOxListView::FilesDropped);
        QCOMPARE(drop(data.get(), background(), Qt::ControlModifier), Qt::CopyAction);
        QVERIFY(dropped.wait(5000));
        for (const QByteArray& name : names)
            QVERIFY2(readHost(fx->hostPath("c/T") + '/' + name) == name, name.constData());
        // Every copied file is selected after the drop.
        QCOMPARE(dir->SelCount(), int(names.size()));
        // Ctrl+Shift on Sub makes one link per dropped file inside Sub.
        QCOMPARE(drop(data.get(), onItem("Sub"), Qt::ControlModifier | Qt::ShiftModifier),
                 Qt::LinkAction);
        QVERIFY(dropped.wait(5000));
        // QDir::System is added so that entries QDir does not class as plain files are counted
        // too.
        QStringList links = QDir(fx->path("c/T/Sub")).entryList(QDir::System | QDir::Files);
        links.sort();
        QCOMPARE(links.size(), names.size());
        for (const QString& link : std::as_const(links)) {
            QVERIFY2(link.endsWith(".lnk"), qPrintable(link));
            // Link names carry neither '?' nor a newline, even when the item's name does.
            QVERIFY2(!link.contains(u'?') && !link.contains(u'\n'), qPrintable(link));
        }
        // The temporary folder cannot remove a name that is no valid UTF-8 by itself.
        for (const char* folder : {"c/U/", "c/T/"})
            ::unlink(fx->hostPath(QString::fromLatin1(folder)) + "bad\xff");
    }
};

// Builds the application object, then runs each private slot as a test, with init and cleanup
// around it.
QTEST_MAIN(TestListDragDrop)
#include "tst_listdragdrop.moc"
