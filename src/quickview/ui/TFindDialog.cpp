/*
 * Builds the search dialog in Build: a grid of labelled rows and two check boxes on the left, a
 * column of buttons on the right. The public constructor names and titles the dialog; the
 * protected one only builds it, so a derived dialog can add rows with AddRow, buttons with
 * AddButton, and set its own title. Clicking "Weitersuchen" reads the text and both options at
 * that moment and emits findRequested; the button stays disabled while the text is empty.
 */
#include "quickview/ui/TFindDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* makeButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // The accessible name is the same as the visible caption.
    button->setAccessibleName(text);
    return button;
}

} // namespace

TFindDialog::TFindDialog(QWidget* parent) : TFindDialog(parent, true) {
    setObjectName(QStringLiteral("FindDialog1"));
    setWindowTitle(QStringLiteral("Suchen"));
    setAccessibleName(QStringLiteral("Suchen"));
}

TFindDialog::TFindDialog(QWidget* parent, bool) : QDialog(parent) {
    setModal(false);
    Build();
}

void TFindDialog::Build() {
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    FRows = new QGridLayout;
    FButtons = new QVBoxLayout;
    left->addLayout(FRows);
    outer->addLayout(left, 1);
    outer->addLayout(FButtons);

    FFindEdit = new QLineEdit(this);
    FFindEdit->setObjectName(QStringLiteral("FindText"));
    AddRow(QStringLiteral("Suchen nach:"), FFindEdit);
    FMatchCase = new QCheckBox(QStringLiteral("Groß-/Kleinschreibung beachten"), this);
    FMatchCase->setObjectName(QStringLiteral("MatchCase"));
    FWholeWord = new QCheckBox(QStringLiteral("Nur ganzes Wort suchen"), this);
    FWholeWord->setObjectName(QStringLiteral("WholeWord"));
    // Whole word is shown above match case, although it is created after it.
    left->addWidget(FWholeWord);
    left->addWidget(FMatchCase);
    left->addStretch();

    FFindNext = makeButton(QStringLiteral("Weitersuchen"), QStringLiteral("FindNext"), this);
    FFindNext->setDefault(true);
    FButtons->addWidget(FFindNext);
    auto* cancel = makeButton(QStringLiteral("Abbrechen"), QStringLiteral("Cancel"), this);
    FButtons->addWidget(cancel);
    FButtons->addStretch();

    connect(FFindNext, &QPushButton::clicked, this,
            [this] { emit findRequested(FindText(), MatchCase(), WholeWord()); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FFindEdit, &QLineEdit::textChanged, this, &TFindDialog::UpdateButtons);
    // Sets the initial state: the text starts empty, so "Weitersuchen" starts disabled.
    UpdateButtons();
}

void TFindDialog::AddRow(const QString& label, QWidget* field) {
    auto* text = new QLabel(label, this);
    // The label's mnemonic focuses the field, and screen readers get the label as the field's
    // name.
    text->setBuddy(field);
    field->setAccessibleName(label);
    // Each call appends a new row below the existing ones.
    const int row = FRows->rowCount();
    FRows->addWidget(text, row, 0);
    FRows->addWidget(field, row, 1);
}

// The column holds "Weitersuchen", "Abbrechen" and the stretch, so count() - 2 is the place just
// before "Abbrechen": the first added button goes to index 1, the next to index 2, keeping their
// order.
void TFindDialog::AddButton(QPushButton* button) {
    // Below the search buttons, above "Abbrechen".
    FButtons->insertWidget(FButtons->count() - 2, button);
}

void TFindDialog::UpdateButtons() {
    FFindNext->setEnabled(!FFindEdit->text().isEmpty());
}

QString TFindDialog::FindText() const {
    return FFindEdit->text();
}

void TFindDialog::SetFindText(const QString& text) {
    FFindEdit->setText(text);
}

bool TFindDialog::MatchCase() const {
    return FMatchCase->isChecked();
}

bool TFindDialog::WholeWord() const {
    return FWholeWord->isChecked();
}
