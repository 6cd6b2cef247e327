/*
 * Runs a typed command line and keeps the lines that started successfully in a history that every
 * run dialog of this process shares. The owner shapes the dialog through SetTitle, SetDescription
 * and SetOptions. On OK, accept works out the working directory and hands the line to OnRunFile
 * when one is set, otherwise to the launcher. Only a successful launch closes the dialog and moves
 * the line to the top of the history.
 */
#include "fileops/ui/TOxRunDialog.h"

#include "platform/Launcher.h"
#include "platform/WinPath.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// What this run of the program typed into the dialog, the latest first.
QStringList gHistory;
// The history keeps at most this many lines; accept drops the oldest lines beyond it.
constexpr int kHistoryLength = 26;

} // namespace

TOxRunDialog::TOxRunDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RunDialog"));
    setWindowTitle(QStringLiteral("Ausführen"));
    FDescription = new QLabel(QStringLiteral("Geben Sie den Namen eines Programms, Ordners oder "
                                             "Dokuments ein."),
                              this);
    FDescription->setTextFormat(Qt::PlainText);
    FDescription->setWordWrap(true);
    auto* caption = new QLabel(QStringLiteral("Ö&ffnen:"), this);
    FCommand = new QComboBox(this);
    FCommand->setObjectName(QStringLiteral("CommandLine"));
    FCommand->setAccessibleName(QStringLiteral("Befehlszeile"));
    FCommand->setEditable(true);
    FCommand->setMinimumWidth(300);
    caption->setBuddy(FCommand);
    // The history is copied in at construction, so each new dialog sees the lines added by earlier
    // ones.
    FCommand->addItems(gHistory);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    FBrowse = buttons->addButton(QStringLiteral("&Durchsuchen ..."), QDialogButtonBox::ActionRole);
    FBrowse->setObjectName(QStringLiteral("Browse"));
    connect(FBrowse, &QPushButton::clicked, this, &TOxRunDialog::Browse);
    connect(buttons, &QDialogButtonBox::accepted, this, &TOxRunDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FDescription);
    layout->addWidget(caption);
    layout->addWidget(FCommand);
    layout->addWidget(buttons);
}

// An empty title keeps "Ausführen"; SetDescription likewise keeps its default text when given an
// empty one.
void TOxRunDialog::SetTitle(const QString& title) {
    if (!title.isEmpty())
        setWindowTitle(title);
}

void TOxRunDialog::SetDescription(const QString& description) {
    if (!description.isEmpty())
        FDescription->setText(description);
}

void TOxRunDialog::SetOptions(TRunDialogOptions options) {
    FOptions = options;
    FBrowse->setVisible(!(options & rdNoBrowse));
    FDescription->setVisible(!(options & rdNoLabel));
    // With rdNoDefault the box starts empty even though the history is listed; otherwise the
    // newest history entry is preselected.
    if (options & rdNoDefault) {
        FCommand->setCurrentIndex(-1);
        FCommand->setEditText(QString());
    } else if (FCommand->count() > 0) {
        FCommand->setCurrentIndex(0);
    }
}

QStringList TOxRunDialog::History() {
    return gHistory;
}

QString TOxRunDialog::DirectoryFor(const QString& commandLine) const {
    // Without rdCalcDirectory, FDirectory is used unchanged.
    if (!(FOptions & rdCalcDirectory))
        return FDirectory;
    const QString line = commandLine.trimmed();
    QString program;
    // The program is the quoted first word, or the text up to the first blank. For
    // "\"C:\Tools\x.exe\" -a" the program is C:\Tools\x.exe, and the result is C:\Tools.
    if (line.startsWith(u'"')) {
        const qsizetype close = line.indexOf(u'"', 1);
        program = close > 0 ? line.mid(1, close - 1) : QString();
    } else {
        program = line.section(u' ', 0, 0);
    }
    const qsizetype slash = program.lastIndexOf(u'\\');
    // A name with no backslash past the drive part, such as "notepad", falls back to FDirectory.
    // So does a program that does not exist, or one that is a directory.
    if (slash < 2 || !platform::windowsPathExists(program) ||
        platform::windowsPathIsDirectory(program))
        return FDirectory;
    // A program in the drive root, such as "C:\x.exe", gives "C:\" with its backslash kept.
    return slash == 2 ? program.left(3) : program.left(slash);
}

// The chosen file goes into the line by its Windows path, quoted when it holds blanks.
void TOxRunDialog::Browse() {
    // A directory without a host form leaves the file dialog at its own start folder.
    const QByteArray start = platform::toHostPath(FDirectory).value_or(QByteArray());
    const QString chosen =
        QFileDialog::getOpenFileName(this, QStringLiteral("Durchsuchen"), QFile::decodeName(start));
    if (chosen.isEmpty())
        return;
    QString path = platform::toWindowsPath(QFile::encodeName(chosen));
    // A chosen file that has no Windows path is not put into the line.
    if (path.isEmpty())
        return;
    // Quoting keeps the blank from ending the program name when DirectoryFor or the launcher
    // splits the line.
    if (path.contains(u' '))
        path = u'"' + path + u'"';
    FCommand->setEditText(path);
    FCommand->setFocus();
}

void TOxRunDialog::accept() {
    const QString line = FCommand->currentText();
    // A blank line does nothing, and the dialog stays open.
    if (line.trimmed().isEmpty())
        return;
    const QString directory = DirectoryFor(line);
    quint32 code;
    if (OnRunFile) {
        // OnRunFile replaces the launcher completely and receives the untrimmed line.
        code = OnRunFile(line, directory);
    } else {
        const QByteArray folder = platform::toHostPath(directory).value_or(QByteArray());
        code = platform::runCommandLine(line.toUtf8(), folder);
    }
    // A failed launch keeps the dialog open and leaves the history unchanged.
    if (!platform::launchSucceeded(code))
        return;
    // Removing before prepending moves a repeated line to the top instead of storing it twice. The
    // match is exact, so lines that differ only in blanks count as separate entries.
    gHistory.removeAll(line);
    gHistory.prepend(line);
    while (gHistory.size() > kHistoryLength)
        gHistory.removeLast();
    QDialog::accept();
}
