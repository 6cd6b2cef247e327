/*
 * Builds and shows the menu for a drop made with the right mouse button. dropMenuTexts picks the
 * item texts by language, and chooseDropEffect fills a QMenu with only the possible effects plus a
 * cancel item. Each item carries its Qt::DropAction in its data, so the chosen item maps straight
 * back to an effect. The menu is shown through the hook set with setDropMenuHook, else through
 * QMenu::exec; in a scripted session with no hook, no menu appears.
 */
#include "platform/ui/DropMenu.h"

#include "platform/Automation.h"
#include "platform/Locale.h"

#include <QMenu>

namespace platform {

namespace {

// A function-local static, so the hook exists on first use whatever order other files' statics are
// initialised in; setDropMenuHook and chooseDropEffect share this one object.
DropMenuHook& menuHook() {
    static DropMenuHook hook;
    return hook;
}

} // namespace

// Keyed on the language alone, so every territory of a language gets the same texts; the ampersand
// marks each item's keyboard accelerator.
DropMenuTexts dropMenuTexts(QLocale::Language language) {
    switch (language) {
    case QLocale::German:
        return {QStringLiteral("Hierher &verschieben"), QStringLiteral("Hierher &kopieren"),
                QStringLiteral("Verknüpfung(en) hier &erstellen"), QStringLiteral("&Abbrechen")};
    case QLocale::Spanish:
        return {QStringLiteral("&Muévase aquí"), QStringLiteral("&Copie aquí"),
                QStringLiteral("&Atajo(s) crea aquí "), QStringLiteral("&Aborto")};
    case QLocale::French:
        return {QStringLiteral("&Transférer ici"), QStringLiteral("&Copier ici"),
                QStringLiteral("&Créer un ou des raccourci(s) ici"), QStringLiteral("&Arrêt")};
    case QLocale::Italian:
        return {QStringLiteral("&Muoversi qui"), QStringLiteral("&Copiare qui"),
                QStringLiteral("&Scorciatoia(e) crea qui"), QStringLiteral("&Terminazione")};
    case QLocale::Polish:
        return {QStringLiteral("&Przenieś tutaj"), QStringLiteral("&Kopiuj tutaj"),
                QStringLiteral("Utwórz &skrót(y) tutaj"), QStringLiteral("&Anuluj")};
    case QLocale::Portuguese:
        return {QStringLiteral("&Mova aqui"), QStringLiteral("&Copíe aqui"),
                QStringLiteral("&Atalho(s) cría aqui"), QStringLiteral("&Aborto")};
    default:
        return {QStringLiteral("&Move Here"), QStringLiteral("&Copy Here"),
                QStringLiteral("&Shortcut(s) Create Here"), QStringLiteral("&Abort")};
    }
}

void setDropMenuHook(DropMenuHook hook) {
    menuHook() = std::move(hook);
}

Qt::DropAction chooseDropEffect(Qt::DropActions possible, Qt::DropAction proposed,
                                const QPoint& globalPos, QWidget* parent) {
    if (!(possible & (Qt::MoveAction | Qt::CopyAction | Qt::LinkAction)))
        return Qt::IgnoreAction;
    // A scripted session has nobody to choose: the proposed effect stands.
    if (!menuHook() && automation::isActive())
        return possible.testFlag(proposed) ? proposed : Qt::IgnoreAction;
    const DropMenuTexts texts = dropMenuTexts(userLanguage());
    QMenu menu(parent);
    // Fixed text rather than one from texts, so the accessible name is the same whatever
    // userLanguage() returns.
    menu.setAccessibleName(QStringLiteral("Ablegen"));
    // The array order fixes the item order: move, copy, link.
    const std::pair<Qt::DropAction, QString> items[] = {
        {Qt::MoveAction, texts.Move}, {Qt::CopyAction, texts.Copy}, {Qt::LinkAction, texts.Link}};
    for (const auto& [effect, text] : items) {
        if (!possible.testFlag(effect))
            continue;
        QAction* action = menu.addAction(text);
        action->setData(int(effect));
        // A proposed effect that is not in possible gets no item, so the menu then has no default
        // item.
        if (effect == proposed)
            menu.setDefaultAction(action);
    }
    menu.addSeparator();
    // Cancel carries Qt::IgnoreAction, so choosing it and closing the menu give the same result.
    menu.addAction(texts.Cancel)->setData(int(Qt::IgnoreAction));
    // An installed hook wins even in a scripted session. Example: possible Copy|Link and proposed
    // Move show Copy, Link, a separator and the cancel item, with no default.
    QAction* chosen = menuHook() ? menuHook()(menu, globalPos) : menu.exec(globalPos);
    return chosen ? Qt::DropAction(chosen->data().toInt()) : Qt::IgnoreAction;
}

} // namespace platform
