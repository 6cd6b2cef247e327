#pragma once

#include "fileops/TFileOperationTypes.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The progress of one file operation: the current name, from where to where, bytes and
// items, and "Abbrechen". It reads the job's counters on a timer and shows itself only when
// the run takes longer than about a second. The names are left out with foSimpleProgress.
class TFileProgressDialog : public QDialog {
    Q_OBJECT

public:
    // progress must outlive the dialog.
    TFileProgressDialog(TFileProgress& progress, const QString& title, TFileOperationFlags flags,
                        QWidget* parent = nullptr);

    // Starts the delay after which the dialog appears (never with foSilent).
    void start(int delayMilliseconds = 1000);

protected:
    void reject() override; // Escape and the window's close button cancel, like "Abbrechen"

private:
    void refresh();
    void cancelRun();

    TFileProgress& FProgress;
    bool FSimple;
    bool FSilent;
    QLabel* FName;
    QLabel* FFromTo;
    QProgressBar* FBar;
    QLabel* FCounts;
    QPushButton* FCancel;
    QTimer* FShowTimer;
    QTimer* FRefreshTimer;
};
