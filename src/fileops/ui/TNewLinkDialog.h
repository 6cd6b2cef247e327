#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks for what a new shortcut points at and what it is called. The target is a Windows
// path ("C:\Daten\Bericht.txt") or a path of this system ("/srv/x"), chosen with
// "Durchsuchen..." or typed; the name defaults to the target's last component. OK is
// offered once both are given and holds while the target does not exist or the name is not
// one a file may have.
class TNewLinkDialog : public QDialog {
    Q_OBJECT

public:
    // folder is where the shortcut will be made (shown, and where browsing starts).
    explicit TNewLinkDialog(const QString& folder, QWidget* parent = nullptr);

    // The target as typed (a Windows path), or empty when it was given as a host path.
    QString Target() const;
    // The target as a host path when it was given as one, else empty.
    QByteArray HostTarget() const;
    // The shortcut's name without ".lnk".
    QString LinkName() const;

    void done(int result) override;

private:
    void Browse();
    void TargetEdited();

    QString FFolder;
    QLineEdit* FTarget;
    QLineEdit* FName;
    QPushButton* FOk;
    bool FNameTyped = false;
};
