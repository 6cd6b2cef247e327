/*
 * Shows a file operation's progress by polling the shared TFileProgress counters rather than being
 * notified of changes. start arms a one-shot show timer and a 150 ms refresh timer, and refresh
 * does nothing while the dialog is hidden. Cancel, Escape and the window's close button all lead
 * to cancelRun. cancelRun only flags the job through progress.cancel and disables the button. The
 * dialog then stays open until its owner deletes it.
 */
#include "fileops/ui/TFileProgressDialog.h"

#include "platform/Locale.h"
#include <QDialogButtonBox>
#include <QLabel>

#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Plain text shows file names containing markup characters literally. The 380-pixel minimum stops
// the width from dropping below that when only short names are shown.
QLabel* makeLabel(const char* name, const QString& accessible, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAccessibleName(accessible);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(380);
    return label;
}

} // namespace

TFileProgressDialog::TFileProgressDialog(TFileProgress& progress, const QString& title,
                                         TFileOperationFlags flags, QWidget* parent)
    : QDialog(parent), FProgress(progress), FSimple(flags & foSimpleProgress),
      FSilent(flags & foSilent) {
    setObjectName(QStringLiteral("FileProgressDialog"));
    setAccessibleName(title);
    setWindowTitle(title);
    // While shown, the dialog blocks input to every other window of the application.
    setWindowModality(Qt::ApplicationModal);
    FName = makeLabel("ProgressName", QStringLiteral("Datei"), this);
    FFromTo = makeLabel("ProgressFromTo", QStringLiteral("Von und nach"), this);
    FCounts = makeLabel("ProgressCounts", QStringLiteral("Fortschritt"), this);
    FBar = new QProgressBar(this);
    FBar->setObjectName(QStringLiteral("ProgressBar"));
    FBar->setAccessibleName(QStringLiteral("Fortschrittsanzeige"));
    // The bar counts in thousandths, so 1000 means done.
    FBar->setRange(0, 1000);
    FCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    FCancel->setObjectName(QStringLiteral("ProgressCancel"));
    FCancel->setAccessibleName(QStringLiteral("Abbrechen"));
    connect(FCancel, &QPushButton::clicked, this, &TFileProgressDialog::cancelRun);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FName);
    layout->addWidget(FFromTo);
    layout->addWidget(FBar);
    layout->addWidget(FCounts);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(FCancel, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // Only the bar and the counts stay visible in simple mode.
    FName->setVisible(!FSimple);
    FFromTo->setVisible(!FSimple);

    FShowTimer = new QTimer(this);
    FShowTimer->setSingleShot(true);
    connect(FShowTimer, &QTimer::timeout, this, [this] {
        refresh();
        show();
    });
    FRefreshTimer = new QTimer(this);
    FRefreshTimer->setInterval(150);
    connect(FRefreshTimer, &QTimer::timeout, this, &TFileProgressDialog::refresh);
}

// With FSilent neither timer starts, so the dialog is never shown and refresh never runs.
void TFileProgressDialog::start(int delayMilliseconds) {
    if (FSilent)
        return;
    FShowTimer->start(delayMilliseconds);
    FRefreshTimer->start();
}

// Overriding reject keeps Escape and the close button from hiding the dialog; they only cancel the
// run.
void TFileProgressDialog::reject() {
    cancelRun();
}

// Disabling the button shows that the cancel has been requested and prevents repeated clicks.
void TFileProgressDialog::cancelRun() {
    FProgress.cancel();
    FCancel->setEnabled(false);
}

void TFileProgressDialog::refresh() {
    // The refresh timer starts together with the show timer, so this check skips the work until
    // the delay has passed.
    if (!isVisible())
        return;
    if (!FSimple) {
        QString name, from, to;
        FProgress.current(&name, &from, &to);
        FName->setText(name);
        // With no destination, for example a delete, only the "Von" part is shown.
        FFromTo->setText(to.isEmpty() ? QStringLiteral("Von \"%1\"").arg(from)
                                      : QStringLiteral("Von \"%1\" nach \"%2\"").arg(from, to));
    }
    const qint64 totalBytes = FProgress.totalBytes.load();
    const qint64 doneBytes = FProgress.doneBytes.load();
    const qint64 totalItems = FProgress.totalItems.load();
    const qint64 doneItems = FProgress.doneItems.load();
    // While the job is still counting, the totals are incomplete, and a 0..0 range turns the bar
    // into a busy indicator.
    if (FProgress.counting.load()) {
        FBar->setRange(0, 0);
    } else {
        FBar->setRange(0, 1000);
        // Bytes take precedence when their total is known, then items, else 0. For example, 512 of
        // 2048 bytes gives 0.25, so the bar shows 250. With no byte total, 3 of 4 items gives 750.
        const double share = totalBytes > 0   ? double(doneBytes) / double(totalBytes)
                             : totalItems > 0 ? double(doneItems) / double(totalItems)
                                              : 0.0;
        // The clamp keeps done counts above their totals from pushing the bar past 1000.
        FBar->setValue(int(qBound(0.0, share, 1.0) * 1000));
    }
    // Numbers as the rest of the program writes them: German separators, KB and MB of 1024.
    const QLocale locale = platform::formatLocale();
    const auto size = [&](qint64 bytes) {
        // The traditional format uses units of 1024 bytes with one decimal, so 1536 bytes shows as
        // 1.5 KB with the locale's decimal separator.
        return locale.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
    };
    QString counts = QStringLiteral("%1 von %2 Elementen")
                         .arg(platform::groupDigits(doneItems, locale),
                              platform::groupDigits(totalItems, locale));
    // Sizes are appended only when a byte total exists; otherwise only items are counted.
    if (totalBytes > 0)
        counts += QStringLiteral(", %1 von %2").arg(size(doneBytes), size(totalBytes));
    FCounts->setText(counts);
}
