#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;

enum TRunDialogOption {
    rdNoBrowse = 0x1,      // no "Durchsuchen ..." button
    rdNoDefault = 0x2,     // the line starts empty instead of with the last command
    rdCalcDirectory = 0x4, // a program named with its folder runs in that folder
    rdNoLabel = 0x8,       // no description above the line
    rdSeparateMem = 0x14,  // every command runs in a process of its own anyway
};
Q_DECLARE_FLAGS(TRunDialogOptions, TRunDialogOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TRunDialogOptions)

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
    // Applies at once: the browse button, the label and the line's start follow.
    TRunDialogOptions Options() const { return FOptions; }
    void SetOptions(TRunDialogOptions options);
    // The folder a line runs in: with rdCalcDirectory the folder of a program named with its
    // path (quoted when it holds blanks) when that file exists, else Directory.
    QString DirectoryFor(const QString& commandLine) const;
    // The lines run through the dialog while the program runs, the latest first.
    static QStringList History();

    // Runs the typed line: OnRunFile when set, else the launcher's runCommandLine in
    // Directory. Returns the launcher's code.
    std::function<quint32(const QString& commandLine, const QString& directory)> OnRunFile;

    // OK with a line of blanks does nothing; a line that ran closes the dialog, one that
    // failed leaves it open (the runner reports why).
    void accept() override;

private:
    void Browse();

    QString FDirectory;
    TRunDialogOptions FOptions;
    QLabel* FDescription;
    QComboBox* FCommand;
    QPushButton* FBrowse;
};
