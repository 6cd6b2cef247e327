/*
 * A one-line command editor built from an editable combo box with a history list and four tool
 * buttons. The panel does not run anything itself: it emits ButtonClicked with the clicked
 * button's object name, ExecuteRequested on Enter and BoxEntered when focus arrives, and leaves
 * the action to its owner. Text, pasted text and dropped paths all go into the combo's line edit,
 * mostly with the caret left at the end. One event filter, installed on both the box and its edit,
 * catches Enter, focus and drops.
 */
#include "fileops/ui/TDosPanel.h"

#include "fileops/DosCommandLine.h"
#include "fileops/FileMimeData.h"
#include "platform/ui/MessageBox.h"
#include "tree/ui/TOxComboBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>

namespace {

// What the box holds at most, as a command line of the console had.
constexpr int kMaxCommandLength = 255;

} // namespace

TDosPanel::TDosPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DOSPanel"));
    setAccessibleName(QStringLiteral("DOS Kommandozeile"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    FCmdBox = new TOxComboBox(this);
    FCmdBox->setObjectName(QStringLiteral("DOSCmdBox"));
    FCmdBox->setEditable(true);
    FCmdBox->SetAutoComplete(true);
    FCmdBox->SetDropDownCount(10);
    // The history is kept by the owner's rules, never by the box on Enter.
    FCmdBox->setInsertPolicy(QComboBox::NoInsert);
    // Neither the box nor the edit is reached by Tab, only by a click or FocusBox.
    FCmdBox->setFocusPolicy(Qt::ClickFocus);
    FCmdBox->setToolTip(QStringLiteral("DOS Kommandozeile (Strg-Tab)"));
    FCmdBox->setAccessibleName(QStringLiteral("DOS Kommandozeile"));
    FCmdBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QLineEdit* edit = FCmdBox->lineEdit();
    // Typing, pasting and insertion stop at 255 characters.
    edit->setMaxLength(kMaxCommandLength);
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setAccessibleName(QStringLiteral("DOS Kommandozeile"));
    // Keys and focus come to the box, which hands them to its line edit directly (past any
    // filter of the edit); drops come to the edit.
    FCmdBox->installEventFilter(this);
    edit->installEventFilter(this);
    // The edit's standard menu is replaced by FPopup, shown at the click point mapped to screen
    // coordinates.
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    FPopup = new QMenu(this);
    FPopup->setObjectName(QStringLiteral("DOSPopUp"));
    connect(edit, &QWidget::customContextMenuRequested, this,
            [this, edit](const QPoint& at) { FPopup->popup(edit->mapToGlobal(at)); });
    layout->addWidget(FCmdBox, 1);

    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("DOSPanelButtons"));
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    AddButton(buttons, "DOSbtnExec", QStringLiteral("Ausf."),
              QStringLiteral("DOS-Kommando ausführen"));
    AddButton(buttons, "DOSbtnPfadDatei", QStringLiteral("Pfad+Dat"),
              QStringLiteral("Pfad und Dateiname einfügen (Umsch+Strg+Eingabe)"));
    AddButton(buttons, "DOSbtnPfad", QStringLiteral("Pfad "), QStringLiteral("Pfad einfügen"));
    AddButton(buttons, "DOSbtnDatei", QStringLiteral("Dateiname "),
              QStringLiteral("Dateiname einfügen (Strg+Eingabe)"));
    layout->addWidget(buttons);
    // A fixed height of 22 leaves room for the 20-pixel buttons.
    setFixedHeight(22);
}

QToolButton* TDosPanel::AddButton(QWidget* parent, const char* name, const QString& caption,
                                  const QString& hint) {
    auto* button = new QToolButton(parent);
    const QString objectName = QString::fromLatin1(name);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAccessibleName(caption.trimmed());
    button->setAccessibleDescription(hint);
    button->setAutoRaise(true);
    // 60 pixels wide, or as wide as the caption needs in a larger font.
    button->setFixedSize(qMax(60, button->fontMetrics().horizontalAdvance(caption) + 12), 20);
    // The box keeps the focus while a button inserts into it.
    button->setFocusPolicy(Qt::NoFocus);
    parent->layout()->addWidget(button);
    connect(button, &QToolButton::clicked, this,
            [this, objectName] { emit ButtonClicked(objectName); });
    return button;
}

QString TDosPanel::Text() const {
    return FCmdBox->currentText();
}

void TDosPanel::SetText(const QString& text) {
    FCmdBox->setEditText(text);
}

QStringList TDosPanel::History() const {
    QStringList entries;
    for (int i = 0; i < FCmdBox->count(); ++i)
        entries.append(FCmdBox->itemText(i));
    return entries;
}

void TDosPanel::SetHistory(const QStringList& entries) {
    // clear() also empties the edit text, so the current text is saved first and put back after.
    const QString text = Text();
    FCmdBox->clear();
    FCmdBox->addItems(entries);
    FCmdBox->setEditText(text);
}

void TDosPanel::PushHistory(const QString& entry) {
    const QString text = Text();
    // The newest entry goes to index 0; an entry already listed is not removed here.
    FCmdBox->insertItem(0, entry);
    FCmdBox->setEditText(text);
}

void TDosPanel::InsertText(const QString& text) {
    QLineEdit* edit = FCmdBox->lineEdit();
    // With the caret at 0, no selection and the box unfocused (for example, right after SetText),
    // the text is appended at the end. With focus, the text goes in at the user's caret.
    if (edit->cursorPosition() == 0 && !edit->hasSelectedText() && !BoxHasFocus())
        edit->end(false);
    InsertAtCaret(text);
}

void TDosPanel::InsertAtCaret(const QString& text) {
    FCmdBox->lineEdit()->insert(text);
    FinishInsert();
}

void TDosPanel::FinishInsert() {
    // After any insertion the box takes focus, the selection is cleared and the caret goes to the
    // end.
    FocusBox();
    QLineEdit* edit = FCmdBox->lineEdit();
    edit->deselect();
    edit->end(false);
}

bool TDosPanel::AppendPaths(const QList<QByteArray>& hostPaths) {
    QString words;
    for (const QByteArray& path : hostPaths) {
        // Every path is quoted before anything is inserted. One path that cannot be quoted beeps
        // and leaves the text unchanged.
        const std::optional<QString> word = QuoteDosName(path);
        if (!word) {
            platform::messageBeep(platform::MessageError);
            return false;
        }
        words += *word + u' ';
    }
    QLineEdit* edit = FCmdBox->lineEdit();
    // The words, each followed by a space, are always appended at the end. Unlike InsertText, this
    // does not move focus.
    edit->end(false);
    edit->insert(words);
    return true;
}

bool TDosPanel::BoxHasFocus() const {
    // Focus is tested on the line edit, which is where keys and the caret are.
    return FCmdBox->lineEdit()->hasFocus();
}

void TDosPanel::FocusBox() {
    FCmdBox->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void TDosPanel::Copy() {
    FCmdBox->lineEdit()->copy();
}

void TDosPanel::Cut() {
    QLineEdit* edit = FCmdBox->lineEdit();
    // With no selection, Cut beeps instead of doing nothing silently.
    if (!edit->hasSelectedText()) {
        platform::messageBeep(platform::MessageWarning);
        return;
    }
    edit->cut();
}

void TDosPanel::Paste() {
    // Clipboard text passes through DosPasteText and goes in at the caret, without the focus
    // change InsertText makes.
    FCmdBox->lineEdit()->insert(DosPasteText(QApplication::clipboard()->text()));
}

void TDosPanel::Undo() {
    FCmdBox->lineEdit()->undo();
}

void TDosPanel::SelectAll() {
    FCmdBox->lineEdit()->selectAll();
}

bool TDosPanel::HandleDrop(QEvent* event) {
    // The cast holds because this is called only for DragEnter, DragMove and Drop, whose event
    // classes all derive from QDropEvent.
    auto* drop = static_cast<QDropEvent*>(event);
    const QList<QByteArray> paths = DroppedHostPaths(drop->mimeData());
    // Without host paths the event is not consumed, so the edit's own drag and drop handling still
    // applies.
    if (paths.isEmpty())
        return false;
    // A drag that does not offer copying is refused but still consumed.
    if (!(drop->possibleActions() & Qt::CopyAction)) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    // DragEnter and DragMove only accept the drag; only the actual Drop appends the paths.
    if (event->type() == QEvent::Drop)
        AppendPaths(paths);
    return true;
}

bool TDosPanel::eventFilter(QObject* watched, QEvent* event) {
    // Events of other watched objects pass through unchanged.
    if (watched != FCmdBox->lineEdit() && watched != FCmdBox)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter or Return without Ctrl or Alt, while the drop-down list is closed, emits
        // ExecuteRequested with the Shift state and is consumed. Ctrl or Alt with Enter, or Enter
        // with the list open, passes on.
        if (enter && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            !FCmdBox->ListOpen()) {
            emit ExecuteRequested(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        // BoxEntered is emitted for a FocusIn on the box itself, and for one on the edit only
        // while the box does not report focus.
        if (watched == FCmdBox || !FCmdBox->hasFocus())
            emit BoxEntered();
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (HandleDrop(event))
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
