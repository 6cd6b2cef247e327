#pragma once

#include "fileops/TFileOperationUi.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class TFileProgressDialog;

// The engine's questions and progress as German dialogs. Every question goes through the
// automation seam like the program's message boxes: with NORVANE_AUTOMATION set it is logged
// as a MSG line and answered from NORVANE_ANSWERS (or with its default button) without a
// window; otherwise a message box with the question's buttons asks the user.
class TFileOperationDialogs : public QObject, public TFileOperationUi {
    Q_OBJECT

public:
    // parentWindow: the window dialogs belong to; may be null.
    explicit TFileOperationDialogs(QWidget* parentWindow = nullptr, QObject* parent = nullptr);
    ~TFileOperationDialogs() override;

    TFileAnswer Ask(const TFileQuestion& question) override;
    void RunStarted(TFileProgress& progress, const QString& title, TFileOperation operation,
                    TFileOperationFlags flags) override;
    void RunFinished() override;

    // The answer an automation answer line stands for, when it names one of answers.
    static std::optional<TFileAnswer> answerFromName(const QString& name,
                                                     const QList<TFileAnswer>& answers);

private:
    TFileAnswer askAutomated(const TFileQuestion& question);
    TFileAnswer askUser(const TFileQuestion& question);

    QPointer<QWidget> FParentWindow;
    QList<TFileProgressDialog*> FProgress; // one per run; runs of several engines may nest
};
