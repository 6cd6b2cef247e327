#pragma once

#include "fileops/DesktopEntries.h"

#include <QDialog>

class QListWidget;
class QPushButton;

// "Öffnen mit": the desktop's applications for the file's type (ApplicationsForFile), one
// of which the user chooses. OK is offered while one is chosen. The chosen application gets
// the file as one argument of its argument vector (ExpandExec), never through a shell.
class TOpenWithDialog : public QDialog {
    Q_OBJECT

public:
    // path: the file, a Windows path.
    explicit TOpenWithDialog(const QString& path, QWidget* parent = nullptr);

    const QList<TDesktopApplication>& Applications() const { return FApplications; }
    // Starts the chosen application on the file in workingDirectory (a host path): the
    // launcher's code; LaunchNoAssociation when none is chosen or its Exec line is unusable.
    quint32 StartChosen(const QByteArray& workingDirectory) const;
    // The chosen application's program (the first word of its Exec line), for messages.
    QString ChosenProgram() const;

private:
    QByteArray FHostFile;
    QList<TDesktopApplication> FApplications;
    QListWidget* FList;
    QPushButton* FOk;
};
