/*
 * Tests TKeyboardMap, an event filter installed on the application that sees keys before the
 * focused control and turns some of them into calls on a set of hooks. The unit cases build a bare
 * host widget holding a TKeyRecorder or text fields. They install the map with hooks that append a
 * word to calls and answer from fkeyDefined and fileUndoAvailable, then send keys and compare both
 * calls and what reached the control. The window cases start the whole main window over a
 * DriveFixture to check the commands' shortcuts and that undo in a history box stays within its
 * text. cleanup resets the shared state between rows.
 */
#include "filelist/TDirView.h"
#include "filelist/ui/TListFileOperator.h"
#include "filelist/ui/TOxListView.h"
#include "shell/TActionRegistry.h"
#include "shell/TFileWindowBar.h"
#include "shell/TKeyboardMap.h"
#include "shell/TNVWMain.h"
#include "support/DriveFixture.h"
#include "support/MainWindowSession.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A control that notes the keys that reach it.
class TKeyRecorder : public QWidget {
public:
    // Strong focus lets setFocus place it in front of the keys under test.
    TKeyRecorder() { setFocusPolicy(Qt::StrongFocus); }
    // One entry per key press that got past the map, the key code OR'd with the modifier flags.
    QList<int> Keys;

protected:
    // Only records, so a key the map consumed leaves Keys unchanged.
    void keyPressEvent(QKeyEvent* event) override {
        Keys.append(event->key() | event->modifiers());
    }
};

} // namespace

// The keys the main window looks at before its controls: alone, on a window of stand-in
// controls whose hooks note what they were asked, and in the whole window.
class TestKeyboardMap : public QObject {
    Q_OBJECT

    QStringList calls;
    // What RunFKey answers, standing for whether the function key's entry is defined; rows may set
    // it false and cleanup restores true.
    bool fkeyDefined = true;
    // What FileUndo answers; reset to true by cleanup.
    bool fileUndoAvailable = true;

    // Every hook appends a word naming itself and its arguments to calls, so a test can compare
    // the order of calls as a string list. The hooks returning bool answer true, except RunFKey
    // and FileUndo, which follow the two flags.
    TKeyboardMap::THooks recordingHooks() {
        TKeyboardMap::THooks hooks;
        hooks.ShowFKeySet = [this](int set) { calls << QStringLiteral("set %1").arg(set); };
        hooks.RunFKey = [this](int set, int number) {
            calls << QStringLiteral("run %1 F%2").arg(set).arg(number);
            return fkeyDefined;
        };
        hooks.FocusCommandLine = [this] {
            calls << QStringLiteral("command line");
            return true;
        };
        hooks.InsertIntoCommandLine = [this](bool fullPath) {
            calls << (fullPath ? QStringLiteral("insert path") : QStringLiteral("insert name"));
            return true;
        };
        hooks.OpenDropDown = [this](QWidget*) {
            calls << QStringLiteral("drop down");
            return true;
        };
        hooks.ShowContextMenu = [this](QWidget*) {
            calls << QStringLiteral("menu");
            return true;
        };
        hooks.FileUndo = [this] {
            calls << QStringLiteral("file undo");
            return fileUndoAvailable;
        };
        return hooks;
    }

    std::unique_ptr<DriveFixture> fx;
    std::unique_ptr<TNVWMain> window;

private slots:
    // Restores the flags the rows change, and ends a session only when a window was started, since
    // the unit cases never call prepareSession.
    void cleanup() {
        calls.clear();
        fkeyDefined = true;
        fileUndoAvailable = true;
        if (window) {
            window.reset();
            endSession();
        }
        fx.reset();
    }

    // Each key of the map reaches its hook and no further; a function key whose entry is
    // not defined goes on to the control.
    void keysReachTheirHooks_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("defined");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("reachesControl");
        const int shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, none = 0;
        // With a defined entry Shift+F5 is consumed; without one the same call is made, but the
        // key goes on to the control.
        QTest::newRow("Shift+F5 defined")
            << int(Qt::Key_F5) << shift << true << QStringList{"run 0 F5"} << false;
        QTest::newRow("Shift+F5 not defined")
            << int(Qt::Key_F5) << shift << false << QStringList{"run 0 F5"} << true;
        // Ctrl first shows set 1 and then runs F12 from that set; with Shift the set number is 0.
        QTest::newRow("Ctrl+F12") << int(Qt::Key_F12) << ctrl << true
                                  << QStringList{"set 1", "run 1 F12"} << false;
        QTest::newRow("Shift+F10 defined")
            << int(Qt::Key_F10) << shift << true << QStringList{"run 0 F10"} << false;
        // An undefined Shift+F10 falls back to the context menu and is still consumed.
        QTest::newRow("Shift+F10 not defined: the menu")
            << int(Qt::Key_F10) << shift << false << QStringList{"run 0 F10", "menu"} << false;
        QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << ctrl << true
                                  << QStringList{"set 1", "command line"} << false;
        QTest::newRow("Ctrl+Enter")
            << int(Qt::Key_Return) << ctrl << true << QStringList{"set 1", "insert name"} << false;
        // With Shift and Ctrl together no set is shown; the full path is inserted instead of the
        // name.
        QTest::newRow("Shift+Ctrl+Enter")
            << int(Qt::Key_Enter) << (shift | ctrl) << true << QStringList{"insert path"} << false;
        QTest::newRow("F4") << int(Qt::Key_F4) << none << true << QStringList{"set 0", "drop down"}
                            << false;
        // A key with no entry still shows set 0 and passes on to the control.
        QTest::newRow("a plain key shows the Shift set")
            << int(Qt::Key_X) << none << true << QStringList{"set 0"} << true;
        // The focused control holds no text, so Alt+Backspace goes straight to the file undo.
        QTest::newRow("Alt+Backspace outside text")
            << int(Qt::Key_Backspace) << int(Qt::AltModifier) << true << QStringList{"file undo"}
            << false;
    }
    void keysReachTheirHooks() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, defined);
        QFETCH(QStringList, expected);
        QFETCH(bool, reachesControl);
        fkeyDefined = defined;
        QWidget host;
        auto* control = new TKeyRecorder;
        (new QVBoxLayout(&host))->addWidget(control);
        // Installed on the application, the map sees each event before the control it was sent to;
        // host is the window whose keys count, as the dialog case below shows.
        TKeyboardMap map(&host, recordingHooks());
        qApp->installEventFilter(&map);
        host.show();
        control->setFocus();
        QTRY_VERIFY(control->hasFocus());
        // One key event with its modifiers, as the window system sends it after the
        // modifier keys' own events.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        // sendEvent delivers at once, so calls and Keys are final when it returns.
        QApplication::sendEvent(control, &press);
        QCOMPARE(calls, expected);
        QCOMPARE(control->Keys.size(), reachesControl ? 1 : 0);
    }

    // The bar shows the Ctrl set while Ctrl is held and the Shift set after; keys of another
    // window (a dialog) are not the main window's.
    void ctrlSwitchesTheSetAndDialogsKeepTheirKeys() {
        QWidget host;
        auto* control = new TKeyRecorder;
        (new QVBoxLayout(&host))->addWidget(control);
        TKeyboardMap map(&host, recordingHooks());
        qApp->installEventFilter(&map);
        host.show();
        control->setFocus();
        QTRY_VERIFY(control->hasFocus());
        // The window system sends a modifier key's press with the state before it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
        QApplication::sendEvent(control, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
        QApplication::sendEvent(control, &release);
        // Ctrl's press shows set 1 and its release brings set 0 back.
        QCOMPARE(calls, (QStringList{"set 1", "set 0"}));

        calls.clear();
        // The dialog has host as its parent but is a window of its own; even mapped keys sent to
        // it call no hook.
        QDialog dialog(&host);
        auto* edit = new QLineEdit(&dialog);
        dialog.show();
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClick(edit, Qt::Key_F5, Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(calls, QStringList());
    }

    // Alt+Backspace undoes the typing of a text field; only a field with nothing to undo
    // leaves the undo to the file operation.
    void altBackspaceUndoesTextFirst() {
        QWidget host;
        auto* edit = new QLineEdit;
        auto* box = new QComboBox;
        box->setEditable(true);
        auto* layout = new QVBoxLayout(&host);
        layout->addWidget(edit);
        layout->addWidget(box);
        TKeyboardMap map(&host, recordingHooks());
        qApp->installEventFilter(&map);
        host.show();
        // The same steps run for a line edit and for an editable combo box, whose focus lands on
        // its inner line edit, so keys go to focusWidget.
        for (QWidget* field : {static_cast<QWidget*>(edit), static_cast<QWidget*>(box)}) {
            calls.clear();
            field->setFocus();
            QTRY_VERIFY(field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()));
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClicks(focused, QStringLiteral("abc"));
            // The first Alt+Backspace undoes the typed text: the field is empty and no file undo
            // has been asked for.
            QTest::keyClick(focused, Qt::Key_Backspace, Qt::AltModifier);
            QCOMPARE(box == field ? box->currentText() : edit->text(), QString());
            QCOMPARE(calls.filter(QStringLiteral("undo")), QStringList());
            // With nothing left to undo in the field, the second one reaches FileUndo.
            QTest::keyClick(focused, Qt::Key_Backspace, Qt::AltModifier);
            QCOMPARE(calls.filter(QStringLiteral("undo")), QStringList{"file undo"});
        }
    }

    // In the window: the commands have the keys users know; F4 opens the focused file
    // window's history; Ctrl+Z and Alt+Backspace in a history box undo its text, never the
    // copy made before.
    void windowKeys_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QKeySequence>("key");
        const QList<std::pair<const char*, QKeySequence>> keys{
            {"EditObject", QKeySequence(Qt::Key_F2)},
            {"Aktualisieren", QKeySequence(Qt::Key_F5)},
            {"DriveOverview", QKeySequence(Qt::Key_F6)},
            {"CopyTo", QKeySequence(Qt::CTRL | Qt::Key_K)},
            {"MoveTo", QKeySequence(Qt::CTRL | Qt::Key_M)},
            {"EqualizeWindows", QKeySequence(Qt::CTRL | Qt::Key_N)},
            {"SecondFileWin", QKeySequence(Qt::CTRL | Qt::Key_R)},
            {"SwapWindows", QKeySequence(Qt::CTRL | Qt::Key_U)},
            {"GoHome", QKeySequence(Qt::CTRL | Qt::Key_Y)},
            {"ExpandLevel1", QKeySequence(Qt::CTRL | Qt::Key_1)},
            {"ExpandLevel8", QKeySequence(Qt::CTRL | Qt::Key_8)},
            {"FocusLV1", QKeySequence(Qt::ALT | Qt::Key_1)},
            {"FocusLV2", QKeySequence(Qt::ALT | Qt::Key_2)},
            {"AltEnter", QKeySequence(Qt::ALT | Qt::Key_Return)},
            {"CopyTo2FW", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K)},
            {"MoveTo2FW", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M)},
            {"FileUndo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
            {"ClipBoardCopy", QKeySequence(Qt::CTRL | Qt::Key_C)},
            {"ClipBoardCut", QKeySequence(Qt::CTRL | Qt::Key_X)},
            {"ClipBoardPaste", QKeySequence(Qt::CTRL | Qt::Key_V)},
            {"DeleteObject", QKeySequence(Qt::Key_Delete)},
            {"DeleteObjectPhysical", QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
            {"DirUp", QKeySequence(Qt::Key_Backspace)},
            {"GoPrev", QKeySequence(Qt::ALT | Qt::Key_Left)},
            {"GoNext", QKeySequence(Qt::ALT | Qt::Key_Right)},
            {"DOS", QKeySequence(Qt::CTRL | Qt::Key_D)},
            {"TestAction", QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::ALT | Qt::Key_T)},
        };
        // Each pair becomes a row named after its action.
        for (const auto& [name, key] : keys)
            QTest::newRow(name) << QString::fromLatin1(name) << key;
    }
    void windowKeys() {
        QFETCH(QString, name);
        QFETCH(QKeySequence, key);
        // A fresh fixture and session for each row, because cleanup ends both after every row.
        fx = std::make_unique<DriveFixture>("[C]\nPath=c\nType=fixed\n");
        fx->makeFile(QStringLiteral("c/T/a.txt"), "alpha");
        prepareSession(*fx);
        window = startMainWindow(*fx, {QStringLiteral("C:\\T")});
        QAction* action = window->Actions()->Action(name);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), key);
    }

    void historyBoxKeepsItsUndo() {
        fx = std::make_unique<DriveFixture>("[C]\nPath=c\nType=fixed\n");
        fx->makeFile(QStringLiteral("c/T/a.txt"), "alpha");
        qputenv("HOME", fx->hostPath(QStringLiteral("c")));
        prepareSession(*fx);
        window = startMainWindow(*fx, {QStringLiteral("C:\\T")});
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        TDirView* list = window->LV1;
        // Waits until the list has settled, so IndexOf finds the file and no reload replaces the
        // selection.
        QTRY_VERIFY(!list->Loading() && !list->UpdatePending() && !list->Updating());
        TOxListView* view = window->LV1View;
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        view->selectionModel()->select(view->model()->index(list->IndexOf("a.txt"), 0),
                                       QItemSelectionModel::ClearAndSelect |
                                           QItemSelectionModel::Rows);
        // Duplicating makes a copy and opens its name for editing. Escape ends the editing while
        // the copy stays, as the count of two files shows, so there is a file operation a file
        // undo could reach.
        window->Actions()->Action(QStringLiteral("DuplicateFile"))->trigger();
        QTRY_VERIFY(view->IsEditing());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!view->IsEditing());
        QCOMPARE(QDir(fx->path(QStringLiteral("c/T"))).entryList(QDir::Files).size(), 2);

        // F4 in the list opens the history drop-down of that list's own window; hiding it leaves
        // the focus in the box.
        QTest::keyClick(view, Qt::Key_F4);
        QComboBox* box = window->BarOf(list)->Box();
        QTRY_VERIFY(box->view()->isVisible());
        box->hidePopup();
        QTRY_VERIFY(box->hasFocus());
        const QString before = box->currentText();
        QWidget* field = QApplication::focusWidget();
        QTest::keyClicks(field, QStringLiteral("xyz"));
        // Ctrl+Z must undo xyz and Alt+Backspace must undo q. Afterwards the box shows its text
        // from before and the copy is still on disk.
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClicks(field, QStringLiteral("q"));
        QTest::keyClick(field, Qt::Key_Backspace, Qt::AltModifier);
        QCOMPARE(box->currentText(), before);
        QCOMPARE(QDir(fx->path(QStringLiteral("c/T"))).entryList(QDir::Files).size(), 2);
    }
};

QTEST_MAIN(TestKeyboardMap)
#include "tst_keyboardmap.moc"
