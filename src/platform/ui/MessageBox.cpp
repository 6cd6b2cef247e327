/*
 * Shows the program's message boxes and answers them in scripted sessions. kButtons is the table
 * behind every step: it maps each button bit to its result, log name, German text and role. Its
 * order is also the order in which buttons are added and in which answeredResult and defaultResult
 * search. showMessageBox clamps the kind, then either logs the box and takes an automation answer
 * or builds a QMessageBox in runBox; defaultResult and escapeResult decide the confirmed and
 * closed results on both paths. setHelpHandler stores a process-wide handler, which is read when
 * Help is clicked.
 */
#include "platform/ui/MessageBox.h"

#include "platform/Automation.h"
#include "platform/ProgramTitle.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <array>

namespace platform {

namespace {

// Help's result is ResultNone, so it is never returned as an answer and never chosen by
// defaultResult's table search.
struct ButtonInfo {
    int bit;
    int result;
    const char* name; // in the automation log and the answer file
    const char* text;
    QMessageBox::ButtonRole role;
};

// In the order the buttons stand in the box.
const std::array<ButtonInfo, 11> kButtons{{
    {ButtonYes, ResultYes, "Yes", "&Ja", QMessageBox::YesRole},
    {ButtonNo, ResultNo, "No", "&Nein", QMessageBox::NoRole},
    {ButtonOK, ResultOK, "OK", "OK", QMessageBox::AcceptRole},
    {ButtonCancel, ResultCancel, "Cancel", "Abbrechen", QMessageBox::RejectRole},
    {ButtonAbort, ResultAbort, "Abort", "&Abbrechen", QMessageBox::RejectRole},
    {ButtonRetry, ResultRetry, "Retry", "&Wiederholen", QMessageBox::AcceptRole},
    {ButtonIgnore, ResultIgnore, "Ignore", "&Ignorieren", QMessageBox::AcceptRole},
    {ButtonAll, ResultAll, "All", "&Alle", QMessageBox::YesRole},
    {ButtonNoToAll, ResultNoToAll, "NoToAll", "N&ein für alle", QMessageBox::NoRole},
    {ButtonYesToAll, ResultYesToAll, "YesToAll", "Ja für a&lle", QMessageBox::YesRole},
    {ButtonHelp, ResultNone, "Help", "&Hilfe", QMessageBox::HelpRole},
}};

// Both arrays are indexed by the kind after validKind. Only kKindNames has an entry for
// MessageCustom, because runBox captions that kind with the program title.
const char* const kKindNames[] = {"Warning", "Error", "Information", "Confirmation", "Custom"};
const char* const kKindCaptions[] = {"Warnung", "Fehler", "Information", "Bestätigen"};

std::function<void(int)>& helpHandler() {
    static std::function<void(int)> handler;
    return handler;
}

// Any kind outside 0 to 4 becomes MessageCustom: a kind of 7 gets no icon, the program title and
// the log name "Custom".
int validKind(int kind) {
    return kind >= MessageWarning && kind <= MessageCustom ? kind : MessageCustom;
}

QStringList buttonNames(int buttons) {
    QStringList names;
    for (const ButtonInfo& b : kButtons) {
        if (buttons & b.bit)
            names.append(QString::fromLatin1(b.name));
    }
    return names;
}

// Takes exactly one answer per box and compares it, ignoring case, only with the names of this
// box's buttons. No answer or no match falls back to defaultResult. Example: for Yes|No, "no"
// gives ResultNo, and "Cancel" gives ResultYes.
int answeredResult(int buttons) {
    const auto answer = automation::nextAnswer();
    if (answer) {
        for (const ButtonInfo& b : kButtons) {
            if ((buttons & b.bit) && b.result != ResultNone &&
                answer->compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0)
                return b.result;
        }
    }
    return defaultResult(buttons);
}

QMessageBox::Icon iconOf(int kind) {
    switch (kind) {
    case MessageWarning:
        return QMessageBox::Warning;
    case MessageError:
        return QMessageBox::Critical;
    case MessageInformation:
        return QMessageBox::Information;
    case MessageConfirmation:
        return QMessageBox::Question;
    default:
        return QMessageBox::NoIcon;
    }
}

int runBox(const QString& text, int kind, int helpContext, int buttons, QWidget* parent) {
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("MessageDlg"));
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(iconOf(kind));
    box.setWindowTitle(kind == MessageCustom ? QString::fromUtf8(kProgramTitle)
                                             : QString::fromUtf8(kKindCaptions[kind]));
    box.setAccessibleName(box.windowTitle());
    QHash<QAbstractButton*, int> results;
    for (const ButtonInfo& b : kButtons) {
        if (!(buttons & b.bit))
            continue;
        QPushButton* button = box.addButton(QString::fromUtf8(b.text), b.role);
        button->setObjectName(QString::fromLatin1(b.name));
        results.insert(button, b.result);
        if (b.result == defaultResult(buttons))
            box.setDefaultButton(button);
        if (b.result == escapeResult(buttons))
            box.setEscapeButton(button);
        // disconnect() cuts every connection from the button, including the box's own, so a click
        // runs only the lambda below and the box stays open.
        if (b.bit == ButtonHelp) {
            // Help opens the topic and leaves the box open.
            button->disconnect();
            QObject::connect(button, &QPushButton::clicked, [helpContext] {
                if (helpHandler())
                    helpHandler()(helpContext);
            });
        }
    }
    // adjustSize comes first so that rect() has the final size when the box is centred on the
    // primary screen's available area.
    if (QScreen* screen = QApplication::primaryScreen()) {
        box.adjustSize();
        box.move(screen->availableGeometry().center() - box.rect().center());
    }
    box.exec();
    // A null clickedButton, or one not in results, gives escapeResult.
    return results.value(box.clickedButton(), escapeResult(buttons));
}

} // namespace

// Priority is OK, then Yes, then Retry, then the first table entry with a result. Example:
// Abort|Retry|Ignore gives Retry, and No|Cancel gives No. Only Help, or no buttons at all, gives
// ResultNone.
int defaultResult(int buttons) {
    if (buttons & ButtonOK)
        return ResultOK;
    if (buttons & ButtonYes)
        return ResultYes;
    if (buttons & ButtonRetry)
        return ResultRetry;
    for (const ButtonInfo& b : kButtons) {
        if ((buttons & b.bit) && b.result != ResultNone)
            return b.result;
    }
    return ResultNone;
}

// Example: Yes|No gives No, and Abort|Retry|Ignore falls through to defaultResult and gives Retry.
int escapeResult(int buttons) {
    if (buttons & ButtonCancel)
        return ResultCancel;
    if (buttons & ButtonNo)
        return ResultNo;
    if (buttons & ButtonOK)
        return ResultOK;
    return defaultResult(buttons);
}

int showMessageBox(const QString& text, int kind, int helpContext, int buttons, QWidget* parent) {
    // Clamped before it indexes kKindNames, or kKindCaptions in runBox.
    kind = validKind(kind);
    if (automation::isActive()) {
        automation::logMessage(QString::fromLatin1(kKindNames[kind]), buttonNames(buttons),
                               helpContext, text);
        return answeredResult(buttons);
    }
    return runBox(text, kind, helpContext, buttons, parent);
}

void setHelpHandler(std::function<void(int)> handler) {
    helpHandler() = std::move(handler);
}

// Information, Custom and any other kind log as "Default"; the beep is logged and then sounded, in
// scripted sessions too.
void messageBeep(int kind) {
    const char* name = kind == MessageError          ? "Error"
                       : kind == MessageWarning      ? "Warning"
                       : kind == MessageConfirmation ? "Question"
                                                     : "Default";
    automation::logBeep(QString::fromLatin1(name));
    QApplication::beep();
}

} // namespace platform
