/*
 * Keeps the ordered list of named actions and their optional update functions. AddCommand builds
 * and connects an action, then passes it to Add. Add checks the name and the shortcuts before
 * storing the action and attaching it to the host widget. Lookups scan the list linearly, and
 * RunUpdates walks it in registration order.
 */
#include "shell/TActionRegistry.h"

#include <QAction>
#include <QWidget>

#include <stdexcept>

TActionRegistry::TActionRegistry(QWidget* host) : QObject(host), FHost(host) {}

void TActionRegistry::Add(QAction* action, std::function<void()> update) {
    const QString name = action->objectName();
    if (name.isEmpty())
        throw std::logic_error("command without a name");
    // All checks run before anything is stored, so a rejected action leaves both the list and the
    // host widget unchanged.
    if (Action(name))
        throw std::logic_error("command registered twice: " + name.toStdString());
    // Compares every shortcut of the new action with those of each registered action, so an action
    // without shortcuts always passes this check.
    for (const TEntry& entry : FEntries)
        for (const QKeySequence& key : action->shortcuts())
            if (entry.Action->shortcuts().contains(key))
                throw std::logic_error("key " + key.toString().toStdString() + " of " +
                                       name.toStdString() + " already belongs to " +
                                       entry.Action->objectName().toStdString());
    FEntries.push_back({action, std::move(update)});
    FHost->addAction(action);
}

QAction* TActionRegistry::AddCommand(QObject* owner, const QString& name, const QString& caption,
                                     const QKeySequence& key, std::function<void()> execute,
                                     std::function<void()> update) {
    auto* action = new QAction(caption, owner);
    action->setObjectName(name);
    action->setShortcut(key);
    // The connection's context object is owner, so the execute function is disconnected once owner
    // is destroyed.
    connect(action, &QAction::triggered, owner, std::move(execute));
    Add(action, std::move(update));
    return action;
}

// Linear search by objectName; the first match is the only one, because Add rejects a name
// registered before.
QAction* TActionRegistry::Action(const QString& name) const {
    for (const TEntry& entry : FEntries)
        if (entry.Action->objectName() == name)
            return entry.Action;
    return nullptr;
}

std::vector<QAction*> TActionRegistry::Actions() const {
    std::vector<QAction*> actions;
    actions.reserve(FEntries.size());
    for (const TEntry& entry : FEntries)
        actions.push_back(entry.Action);
    return actions;
}

// Entries without an update function are skipped, and their actions keep whatever enabled or
// checked state they had.
void TActionRegistry::RunUpdates() {
    for (const TEntry& entry : FEntries)
        if (entry.Update)
            entry.Update();
}
