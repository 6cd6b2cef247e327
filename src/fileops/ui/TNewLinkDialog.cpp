/*
 * Collects the target and name of a shortcut to be made in the given folder, and checks them only
 * when OK is pressed. Typing or browsing the target goes through TargetEdited. TargetEdited fills
 * the name from the target's last component until the user types a name, and enables OK once both
 * fields have text. Target and HostTarget split the same field by its first character: a leading
 * slash makes it a host path, anything else a Windows path. done keeps the dialog open with an
 * error box while the target is missing or the name plus ".lnk" is not a valid Windows file name.
 */
#include "fileops/ui/TNewLinkDialog.h"

#include "platform/NameMapping.h"
#include "platform/WinPath.h"
#include "platform/ui/MessageBox.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>

TNewLinkDialog::TNewLinkDialog(const QString& folder, QWidget* parent)
    : QDialog(parent), FFolder(folder) {
    setWindowTitle(QStringLiteral("Verknüpfung erstellen"));
    setMinimumWidth(420);
    auto* form = new QFormLayout(this);
    auto* where = new QLabel(folder, this);
    where->setAccessibleName(QStringLiteral("Ort"));
    form->addRow(QStringLiteral("Ort:"), where);

    FTarget = new QLineEdit(this);
    FTarget->setAccessibleName(QStringLiteral("Ziel"));
    auto* browse = new QPushButton(QStringLiteral("&Durchsuchen..."), this);
    browse->setAccessibleName(QStringLiteral("Durchsuchen"));
    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(FTarget, 1);
    targetRow->addWidget(browse);
    form->addRow(QStringLiteral("&Ziel:"), targetRow);

    FName = new QLineEdit(this);
    FName->setAccessibleName(QStringLiteral("Name"));
    form->addRow(QStringLiteral("&Name:"), FName);

    auto* buttons = new QDialogButtonBox(this);
    FOk = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("A&bbrechen"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    // Both fields start empty, so OK starts disabled.
    FOk->setEnabled(false);

    connect(browse, &QPushButton::clicked, this, &TNewLinkDialog::Browse);
    connect(FTarget, &QLineEdit::textEdited, this, &TNewLinkDialog::TargetEdited);
    // Emptying the name by hand turns automatic naming back on.
    connect(FName, &QLineEdit::textEdited, this, [this] {
        FNameTyped = !FName->text().isEmpty();
        FOk->setEnabled(!FTarget->text().isEmpty() && !FName->text().isEmpty());
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString TNewLinkDialog::Target() const {
    const QString text = FTarget->text().trimmed();
    // For "/srv/x" Target is empty and HostTarget returns the encoded bytes; for "C:\Daten\x" it
    // is the reverse.
    return text.startsWith(u'/') ? QString() : text;
}

QByteArray TNewLinkDialog::HostTarget() const {
    const QString text = FTarget->text().trimmed();
    return text.startsWith(u'/') ? QFile::encodeName(text) : QByteArray();
}

QString TNewLinkDialog::LinkName() const {
    return FName->text().trimmed();
}

void TNewLinkDialog::Browse() {
    // Browsing starts in the folder's host form when it has one; otherwise the file dialog picks
    // its own start.
    const std::optional<QByteArray> start = platform::toHostPath(FFolder);
    const QString chosen = QFileDialog::getOpenFileName(
        this, QStringLiteral("Ziel auswählen"), start ? QFile::decodeName(*start) : QString());
    if (chosen.isEmpty())
        return;
    // The chosen host path is shown as a Windows path when one exists. Otherwise the host path
    // itself is kept, and its leading slash makes it a host target.
    const QString windows = platform::toWindowsPath(QFile::encodeName(chosen));
    FTarget->setText(windows.isEmpty() ? chosen : windows);
    // setText does not emit textEdited, so the name and OK are updated here by hand.
    TargetEdited();
}

void TNewLinkDialog::TargetEdited() {
    // Examples of the automatic name: "C:\Daten\Bericht.txt" gives "Bericht.txt", and "/srv/x/"
    // loses its trailing slash and gives "x". "C:\" becomes "C:" and then "C" once the colon is
    // removed. A lone "/" is kept by the size check and gives an empty name.
    if (!FNameTyped) {
        QString text = FTarget->text().trimmed();
        while (text.size() > 1 && (text.endsWith(u'\\') || text.endsWith(u'/')))
            text.chop(1);
        const qsizetype cut = qMax(text.lastIndexOf(u'\\'), text.lastIndexOf(u'/'));
        FName->setText(text.mid(cut + 1).remove(u':'));
    }
    FOk->setEnabled(!FTarget->text().trimmed().isEmpty() && !FName->text().isEmpty());
}

void TNewLinkDialog::done(int result) {
    if (result == Accepted) {
        // lstat examines the link itself, so a symbolic link counts as existing even when it
        // points nowhere.
        struct stat st {};
        const bool exists = HostTarget().isEmpty() ? platform::windowsPathExists(Target())
                                                   : ::lstat(HostTarget().constData(), &st) == 0;
        if (!exists) {
            platform::showMessageBox(QStringLiteral("Das Ziel wurde nicht gefunden:") + u'\n' +
                                         FTarget->text().trimmed(),
                                     platform::MessageError, 0, platform::ButtonOK, this);
            // Returning without QDialog::done keeps the dialog open with the entries unchanged.
            return;
        }
        // The shortcut file is the name plus ".lnk", so that full file name is what is checked.
        if (!platform::isValidWindowsName(LinkName() + QStringLiteral(".lnk"))) {
            platform::showMessageBox(QStringLiteral("Der Name ist als Dateiname nicht möglich:") +
                                         u'\n' + LinkName(),
                                     platform::MessageError, 0, platform::ButtonOK, this);
            return;
        }
    }
    // Rejecting skips both checks and closes at once.
    QDialog::done(result);
}
