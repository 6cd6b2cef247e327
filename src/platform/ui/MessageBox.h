#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace platform {

// The program's message box: German captions and buttons, texts always shown as plain
// text, and every box recorded in the automation log and answered from the answer file
// when a scripted session runs (Automation.h).

enum MessageKind : int {
    MessageWarning = 0,
    MessageError = 1,
    MessageInformation = 2,
    MessageConfirmation = 3,
    MessageCustom = 4, // no icon; the caption is the application's title
};

// Buttons as a bit set.
enum MessageButton : int {
    ButtonYes = 1 << 0,
    ButtonNo = 1 << 1,
    ButtonOK = 1 << 2,
    ButtonCancel = 1 << 3,
    ButtonAbort = 1 << 4,
    ButtonRetry = 1 << 5,
    ButtonIgnore = 1 << 6,
    ButtonAll = 1 << 7,
    ButtonNoToAll = 1 << 8,
    ButtonYesToAll = 1 << 9,
    ButtonHelp = 1 << 10,
};

// What a box returns.
enum MessageResult : int {
    ResultNone = 0,
    ResultOK = 1,
    ResultCancel = 2,
    ResultAbort = 3,
    ResultRetry = 4,
    ResultIgnore = 5,
    ResultYes = 6,
    ResultNo = 7,
    ResultAll = 8,
    ResultNoToAll = 9,
    ResultYesToAll = 10,
};

// Shows a modal box centred on the screen and returns the result of the button pressed.
// The default button is OK, else Yes, else Retry; closing the box answers Cancel, else
// No, else OK. With a scripted session the box is not shown: it is logged and answered
// with the next answer that names one of its buttons, or with its default button.
int showMessageBox(const QString& text, int kind, int helpContext, int buttons,
                   QWidget* parent = nullptr);

// The button a box with these buttons gives when it is simply confirmed, and the one it
// gives when it is closed.
int defaultResult(int buttons);
int escapeResult(int buttons);

// Called with the help context when a box's Help button is pressed (the box stays open).
void setHelpHandler(std::function<void(int helpContext)> handler);

// A beep: kind is MessageError for a refused command (the error sound), MessageWarning
// or MessageConfirmation for the other system sounds, anything else the plain beep.
void messageBeep(int kind);

} // namespace platform
