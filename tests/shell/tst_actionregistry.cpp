/*
 * Checks TActionRegistry on a bare widget: Add files an action under its object name, attaches it
 * to the host widget and refuses duplicates of name or shortcut. RunUpdates calls the update
 * callbacks given to Add, in the order the actions were added.
 */
#include "shell/TActionRegistry.h"

#include <QAction>
#include <QTest>
#include <QWidget>

#include <stdexcept>

namespace {

// The object name is set to the text, because the registry finds actions by object name. The owner
// becomes the parent, so the host widget frees them.
QAction* makeAction(QObject* owner, const QString& name, const QKeySequence& key = {}) {
    auto* action = new QAction(name, owner);
    action->setObjectName(name);
    action->setShortcut(key);
    return action;
}

} // namespace

// The registry of the main window's commands, on its own.
class TestActionRegistry : public QObject {
    Q_OBJECT

private slots:
    void commandsAreFoundByNameAndReachTheHost() {
        QWidget host;
        TActionRegistry registry(&host);
        QAction* up = makeAction(&host, QStringLiteral("DirUp"));
        QAction* root = makeAction(&host, QStringLiteral("DirRoot"));
        registry.Add(up);
        registry.Add(root);
        // Lookup is exact: "dirup" finds nothing.
        QCOMPARE(registry.Action(QStringLiteral("DirUp")), up);
        QCOMPARE(registry.Action(QStringLiteral("DirRoot")), root);
        QCOMPARE(registry.Action(QStringLiteral("dirup")), nullptr);
        QCOMPARE(registry.Actions(), (std::vector<QAction*>{up, root}));
        // Adding an action also adds it to the host widget, in the same order.
        QCOMPARE(host.actions(), (QList<QAction*>{up, root}));
    }

    // Each row's action clashes with the one already added (SwapWindows, Ctrl+U): by name, by
    // shortcut, or by having no name at all.
    void aCommandOrAKeyExistsOnce_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QKeySequence>("key");
        QTest::newRow("same name") << "SwapWindows" << QKeySequence(Qt::Key_F6);
        QTest::newRow("same key") << "EqualizeWindows" << QKeySequence(Qt::CTRL | Qt::Key_U);
        QTest::newRow("no name") << "" << QKeySequence();
    }
    void aCommandOrAKeyExistsOnce() {
        QFETCH(QString, name);
        QFETCH(QKeySequence, key);
        QWidget host;
        TActionRegistry registry(&host);
        registry.Add(makeAction(&host, QStringLiteral("SwapWindows"), Qt::CTRL | Qt::Key_U));
        QAction* second = makeAction(&host, name, key);
        // Add throws std::logic_error and leaves both the registry and the host widget with only
        // the first action.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, registry.Add(second));
        QCOMPARE(registry.Actions().size(), size_t(1));
        QCOMPARE(host.actions().size(), 1);
    }

    // Actions added without a callback (B) are skipped. Each pass calls A then C, so two passes
    // give A, C, A, C.
    void updatePassRunsEveryUpdateInOrder() {
        QWidget host;
        TActionRegistry registry(&host);
        QStringList calls;
        registry.Add(makeAction(&host, QStringLiteral("A")), [&] { calls << "A"; });
        registry.Add(makeAction(&host, QStringLiteral("B")));
        registry.Add(makeAction(&host, QStringLiteral("C")), [&] { calls << "C"; });
        registry.RunUpdates();
        registry.RunUpdates();
        QCOMPARE(calls, (QStringList{"A", "C", "A", "C"}));
    }
};

QTEST_MAIN(TestActionRegistry)
#include "tst_actionregistry.moc"
