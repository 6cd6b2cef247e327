#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;

// "Ausführen": a command line the user types, run in Directory through the command
// interpreter (the one place where the program hands a shell a line: the user's own).
class TOxRunDialog : public QDialog {
    Q_OBJECT

public:
    explicit TOxRunDialog(QWidget* parent = nullptr);

    // The folder the command runs in, a Windows path.
    QString Directory() const { return FDirectory; }
    void SetDirectory(const QString& directory) { FDirectory = directory; }
    // Title and description; an empty text keeps the default.
    void SetTitle(const QString& title);
    void SetDescription(const QString& description);

    // Runs the typed line: OnRunFile when set, else the launcher's runCommandLine in
    // Directory. Returns the launcher's code.
    std::function<quint32(const QString& commandLine, const QString& directory)> OnRunFile;

    // OK with a line of blanks does nothing; a line that ran closes the dialog, one that
    // failed leaves it open (the runner reports why).
    void accept() override;

private:
    QString FDirectory;
    QLabel* FDescription;
    QComboBox* FCommand;
};
