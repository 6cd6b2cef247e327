#include "fileops/ui/TOxRunDialog.h"

#include "platform/Launcher.h"
#include "platform/WinPath.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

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
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TOxRunDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FDescription);
    layout->addWidget(caption);
    layout->addWidget(FCommand);
    layout->addWidget(buttons);
}

void TOxRunDialog::SetTitle(const QString& title) {
    if (!title.isEmpty())
        setWindowTitle(title);
}

void TOxRunDialog::SetDescription(const QString& description) {
    if (!description.isEmpty())
        FDescription->setText(description);
}

void TOxRunDialog::accept() {
    const QString line = FCommand->currentText();
    if (line.trimmed().isEmpty())
        return;
    quint32 code;
    if (OnRunFile) {
        code = OnRunFile(line, FDirectory);
    } else {
        const QByteArray folder = platform::toHostPath(FDirectory).value_or(QByteArray());
        code = platform::runCommandLine(line.toUtf8(), folder);
    }
    if (platform::launchSucceeded(code))
        QDialog::accept();
}
