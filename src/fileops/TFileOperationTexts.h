#pragma once

#include "fileops/TFileOperationUi.h"

#include <QList>
#include <QString>

// The German texts of the engine's questions, errors and progress, shared by the dialogs,
// the automation log and tests, so that every path shows the same words.
namespace TFileOperationTexts {

// The question's message text.
QString questionText(const TFileQuestion& question);
// The answers a question offers, in button order.
QList<TFileAnswer> answersFor(const TFileQuestion& question);
// The answer a question gets when nobody is there to ask (the default button): Yes for the
// confirmations, No for a permanent deletion the bin cannot take, Abort for an error, so an
// unattended run never loops on Retry.
TFileAnswer defaultAnswer(const TFileQuestion& question);
// "Confirmation", "Warning" or "Error": the kind a message box of the question has.
QString messageKind(const TFileQuestion& question);

// The caption of a button, with "&" before the accelerator.
QString buttonCaption(TFileAnswer answer);
// The name of a button in the automation log and answer file ("Yes", "YesToAll", "Ignore").
QString automationName(TFileAnswer answer);

// One line for an error of a run: what could not be done, and why.
QString errorText(const TFileOperationError& error, TFileOperation operation);
// Why an item failed, without the item.
QString reasonText(const TFileOperationError& error);

// The caption of the progress dialog when the caller set no title.
QString progressCaption(TFileOperation operation);

} // namespace TFileOperationTexts
