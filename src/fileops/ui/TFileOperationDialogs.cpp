/*
 * Turns the file engine's questions into answers and its runs into progress dialogs. Ask chooses,
 * for each question, between two paths. In automation mode it logs the question with its answer
 * names and reads one answer line. Otherwise it shows a modal message box built from the
 * question's answers. RunStarted pushes one progress dialog per run onto a stack and starts that
 * dialog's show delay. RunFinished deletes the newest dialog, so nested runs must finish in the
 * reverse order of starting; the destructor deletes any dialogs still on the stack.
 */
#include "fileops/ui/TFileOperationDialogs.h"

#include "fileops/TFileOperationTexts.h"
#include "fileops/ui/TFileProgressDialog.h"
#include "platform/Automation.h"
#include "platform/ProgramTitle.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

// An Error gets the critical icon and a NukeWarning the warning icon; every other kind gets the
// question icon.
QMessageBox::Icon iconOf(const TFileQuestion& question) {
    switch (question.kind) {
    case TFileQuestionKind::Error:
        return QMessageBox::Critical;
    case TFileQuestionKind::NukeWarning:
        return QMessageBox::Warning;
    default:
        return QMessageBox::Question;
    }
}

// The role decides where the box places each button. Cancel, Abort and any answer not listed here
// get RejectRole.
QMessageBox::ButtonRole roleOf(TFileAnswer answer) {
    switch (answer) {
    case TFileAnswer::Yes:
    case TFileAnswer::YesToAll:
        return QMessageBox::YesRole;
    case TFileAnswer::No:
    case TFileAnswer::Skip:
        return QMessageBox::NoRole;
    case TFileAnswer::Retry:
        return QMessageBox::AcceptRole;
    default:
        return QMessageBox::RejectRole;
    }
}

} // namespace

TFileOperationDialogs::TFileOperationDialogs(QWidget* parentWindow, QObject* parent)
    : QObject(parent), FParentWindow(parentWindow) {}

TFileOperationDialogs::~TFileOperationDialogs() {
    qDeleteAll(FProgress);
}

std::optional<TFileAnswer>
TFileOperationDialogs::answerFromName(const QString& name, const QList<TFileAnswer>& answers) {
    // The first answer whose automation name equals name, ignoring case, wins. A name that matches
    // none of answers gives nullopt, so the caller falls back to the question's default.
    for (const TFileAnswer answer : answers) {
        if (TFileOperationTexts::automationName(answer).compare(name, Qt::CaseInsensitive) == 0)
            return answer;
    }
    return std::nullopt;
}

TFileAnswer TFileOperationDialogs::Ask(const TFileQuestion& question) {
    return platform::automation::isActive() ? askAutomated(question) : askUser(question);
}

TFileAnswer TFileOperationDialogs::askAutomated(const TFileQuestion& question) {
    const QList<TFileAnswer> answers = TFileOperationTexts::answersFor(question);
    QStringList names;
    for (const TFileAnswer answer : answers)
        names.append(TFileOperationTexts::automationName(answer));
    platform::automation::logMessage(TFileOperationTexts::messageKind(question), names, 0,
                                     TFileOperationTexts::questionText(question));
    // No answer line left, and a line that names no offered answer, both end in the question's
    // default answer.
    const std::optional<QString> line = platform::automation::nextAnswer();
    const std::optional<TFileAnswer> answer =
        line ? answerFromName(*line, answers) : std::optional<TFileAnswer>();
    return answer.value_or(TFileOperationTexts::defaultAnswer(question));
}

TFileAnswer TFileOperationDialogs::askUser(const TFileQuestion& question) {
    QMessageBox box(iconOf(question), QString::fromUtf8(platform::kProgramTitle),
                    TFileOperationTexts::questionText(question), QMessageBox::NoButton,
                    FParentWindow);
    box.setObjectName(QStringLiteral("FileOperationQuestion"));
    box.setAccessibleName(TFileOperationTexts::questionText(question));
    QHash<QAbstractButton*, TFileAnswer> buttons;
    // The default answer's button becomes the default button, so Enter picks it.
    const TFileAnswer fallback = TFileOperationTexts::defaultAnswer(question);
    // Abort also marks "no escape button yet". With answers Yes, No, Cancel, No first takes escape
    // and then Cancel replaces it. With Yes, No the escape is No. If Cancel precedes No, No no
    // longer qualifies because escape is no longer Abort.
    TFileAnswer escape = TFileAnswer::Abort;
    for (const TFileAnswer answer : TFileOperationTexts::answersFor(question)) {
        QPushButton* button =
            box.addButton(TFileOperationTexts::buttonCaption(answer), roleOf(answer));
        button->setObjectName(TFileOperationTexts::automationName(answer));
        button->setAccessibleName(TFileOperationTexts::buttonCaption(answer).remove(u'&'));
        buttons.insert(button, answer);
        if (answer == fallback)
            box.setDefaultButton(button);
        // Escape means "do not": No where there is no Cancel, else Cancel or Abort.
        if (answer == TFileAnswer::Cancel || answer == TFileAnswer::Abort ||
            (answer == TFileAnswer::No && escape == TFileAnswer::Abort)) {
            box.setEscapeButton(button);
            escape = answer;
        }
    }
    box.exec();
    // A click on a button outside the hash, or no click at all, yields the escape answer.
    return buttons.value(box.clickedButton(), escape);
}

void TFileOperationDialogs::RunStarted(TFileProgress& progress, const QString& title,
                                       TFileOperation, TFileOperationFlags flags) {
    // The dialog gets FParentWindow as its Qt parent, but FProgress holds it too and deletes it
    // explicitly.
    auto* dialog = new TFileProgressDialog(progress, title, flags, FParentWindow);
    FProgress.append(dialog);
    dialog->start();
}

// The stack is last in, first out; on an empty stack the call does nothing.
void TFileOperationDialogs::RunFinished() {
    if (!FProgress.isEmpty())
        delete FProgress.takeLast();
}
