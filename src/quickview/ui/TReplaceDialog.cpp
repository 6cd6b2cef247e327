/*
 * Extends TFindDialog with a replacement field and two buttons that differ only in the all flag
 * passed through replaceRequested; the dialog replaces nothing itself.
 */
#include "quickview/ui/TReplaceDialog.h"

#include <QLineEdit>
#include <QPushButton>

TReplaceDialog::TReplaceDialog(QWidget* parent) : TFindDialog(parent, true) {
    setObjectName(QStringLiteral("ReplaceDialog1"));
    setWindowTitle(QStringLiteral("Ersetzen"));
    setAccessibleName(QStringLiteral("Ersetzen"));
    FReplaceEdit = new QLineEdit(this);
    FReplaceEdit->setObjectName(QStringLiteral("ReplaceText"));
    AddRow(QStringLiteral("Ersetzen durch:"), FReplaceEdit);

    const auto addButton = [this](const QString& text, const QString& name, bool all) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setAccessibleName(text);
        AddButton(button);
        connect(button, &QPushButton::clicked, this, [this, all] {
            emit replaceRequested(FindText(), ReplaceText(), MatchCase(), WholeWord(), all);
        });
        // Each button follows the find field, enabled only while it holds text; the button is the
        // connection's context, so the connection ends with the button.
        connect(FindEdit(), &QLineEdit::textChanged, button,
                [button](const QString& find) { button->setEnabled(!find.isEmpty()); });
        // Sets the initial state, since textChanged fires only on later edits.
        button->setEnabled(!FindText().isEmpty());
    };
    addButton(QStringLiteral("Ersetzen"), QStringLiteral("Replace"), false);
    addButton(QStringLiteral("Alle ersetzen"), QStringLiteral("ReplaceAll"), true);
}

QString TReplaceDialog::ReplaceText() const {
    return FReplaceEdit->text();
}
