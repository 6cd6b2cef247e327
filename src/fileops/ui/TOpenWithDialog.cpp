/*
 * Lists the desktop applications known for one file and starts the one the user picks. The
 * constructor maps the Windows path to a host path once. Without a host path the list stays empty
 * and the label says that no program is known. The list's current row is the choice: OK follows
 * it, and activating an item accepts. StartChosen and ChosenProgram both read that row after the
 * dialog closes and expand the application's Exec line, StartChosen with the file and
 * ChosenProgram with a placeholder.
 */
#include "fileops/ui/TOpenWithDialog.h"

#include "platform/Launcher.h"
#include "platform/WinPath.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TOpenWithDialog::TOpenWithDialog(const QString& path, QWidget* parent)
    : QDialog(parent), FHostFile(platform::toHostPath(path).value_or(QByteArray())) {
    setObjectName(QStringLiteral("OpenWithDialog"));
    setWindowTitle(QStringLiteral("Öffnen mit"));
    if (!FHostFile.isEmpty())
        FApplications = ApplicationsForFile(FHostFile);

    auto* label = new QLabel(
        QStringLiteral("Wählen Sie das Programm, mit dem die Datei \"%1\" geöffnet werden soll:")
            .arg(path.mid(path.lastIndexOf(u'\\') + 1)),
        this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    FList = new QListWidget(this);
    FList->setObjectName(QStringLiteral("Applications"));
    FList->setAccessibleName(QStringLiteral("Programme"));
    for (const TDesktopApplication& app : FApplications)
        FList->addItem(app.Name);
    if (FApplications.isEmpty())
        label->setText(QStringLiteral("Für die Datei \"%1\" ist kein Programm bekannt.")
                           .arg(path.mid(path.lastIndexOf(u'\\') + 1)));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    FOk = buttons->button(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FList, &QListWidget::currentRowChanged, this,
            [this](int row) { FOk->setEnabled(row >= 0); });
    connect(FList, &QListWidget::itemActivated, this, &QDialog::accept);
    // Preselecting the first application makes OK usable at once; currentRowChanged then enables
    // it.
    if (!FApplications.isEmpty())
        FList->setCurrentRow(0);
    FOk->setEnabled(FList->currentRow() >= 0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(FList);
    layout->addWidget(buttons);
}

quint32 TOpenWithDialog::StartChosen(const QByteArray& workingDirectory) const {
    const int row = FList->currentRow();
    // An out-of-range row or a file without a host path returns LaunchNoAssociation without
    // launching anything.
    if (row < 0 || row >= FApplications.size() || FHostFile.isEmpty())
        return platform::LaunchNoAssociation;
    // ExpandExec places the file into the Exec line's argument vector; a failed expansion also
    // ends in LaunchNoAssociation.
    const std::optional<QList<QByteArray>> argv = ExpandExec(FApplications.at(row).Exec, FHostFile);
    if (!argv)
        return platform::LaunchNoAssociation;
    return platform::startProgram(*argv, workingDirectory);
}

QString TOpenWithDialog::ChosenProgram() const {
    const int row = FList->currentRow();
    if (row < 0 || row >= FApplications.size())
        return {};
    const std::optional<QList<QByteArray>> argv = ExpandExec(FApplications.at(row).Exec, "x");
    return argv ? QFile::decodeName(argv->first()) : FApplications.at(row).Name;
}
