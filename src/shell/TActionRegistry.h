#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QKeySequence;
class QWidget;

// The main window's one list of commands: every QAction of the command classes, found by its
// name (its objectName, e.g. "DirUp"), with the function that decides whether it is enabled
// or checked. Menus, toolbars, the keyboard map and the update pass read the commands here.
class TActionRegistry : public QObject {
    Q_OBJECT

public:
    // host receives every registered action (QWidget::addAction), so a shortcut whose context
    // is the window works wherever the focus is inside it. host must outlive the registry.
    explicit TActionRegistry(QWidget* host);

    // Registers action under its objectName with its update function (none: always
    // enabled). Throws std::logic_error for an action without a name, a name registered
    // before, or a shortcut another registered action already has: each command and each
    // key exists once. The action stays owned by its command class.
    void Add(QAction* action, std::function<void()> update = {});
    // Creates an action owned by owner, named name, with caption and key, whose trigger runs
    // execute, and registers it with update (Add).
    QAction* AddCommand(QObject* owner, const QString& name, const QString& caption,
                        const QKeySequence& key, std::function<void()> execute,
                        std::function<void()> update = {});

    // The action of that name, or nullptr.
    QAction* Action(const QString& name) const;
    // Every registered action in the order of registration.
    std::vector<QAction*> Actions() const;

    // The update pass: runs every update function once, in the order of registration.
    void RunUpdates();

private:
    struct TEntry {
        QAction* Action;
        std::function<void()> Update;
    };
    QWidget* FHost;
    std::vector<TEntry> FEntries;
};
