/*
 * Shows five rows of label pairs for one folder: its name, its creation time, and its file, folder
 * and total-size counts. SetDirName fills the name and creation time at once, resets the three
 * counts to the unknown text and, if the path converts to a host path, starts a TDirScanner. The
 * scanner's Reported signal fills the counts through ShowCounts, and its Finished signal hands it
 * to deleteLater. Only one scanner exists at a time, since replacing FScanner destroys the
 * previous one. Placement is absolute: rows are 20 px apart, and each value label is stretched
 * towards the panel's right edge.
 */
#include "quickview/ui/TOxDirPanel.h"

#include "platform/Locale.h"
#include "platform/WinPath.h"
#include "quickview/TDirInfoTexts.h"
#include "quickview/TDirScanner.h"

#include <QLabel>

namespace {

struct TRowNames {
    const char* Caption;
    const char* Object;
    const char* Accessible;
};

// Captions, object names (caption "...Caption", value "...Value") and accessible names of
// the rows, in TRow order.
const std::array<TRowNames, TOxDirPanel::kRowCount> kRows{{
    {"Verzeichnis:", "DirName", "Verzeichnis"},
    {"Erstellt am:", "DirCreated", "Erstellt am"},
    {"Anzahl Dateien:", "DirFiles", "Anzahl Dateien"},
    {"Anzahl Verzeichnisse:", "DirFolders", "Anzahl Verzeichnisse"},
    {"Gesamtgröße:", "DirTotal", "Gesamtgröße"},
}};

// Pixel positions. The value column starts at 200 until Relayout measures the captions in the
// current font.
constexpr int kLeft = 20;
constexpr int kTop = 20;
constexpr int kRowStep = 20;
constexpr int kFirstValueLeft = 200;
// The space between the widest caption and the value column.
constexpr int kCaptionGap = 30;

QLabel* makeLabel(QWidget* parent, const QString& text, const QString& object,
                  const QString& accessible) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(object);
    label->setAccessibleName(accessible);
    // Plain text, so folder names that contain markup characters are shown literally.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

TOxDirPanel::TOxDirPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DirPanel"));
    setAccessibleName(QStringLiteral("Verzeichnisinformationen"));
    for (int row = 0; row < kRowCount; ++row) {
        const TRowNames& names = kRows[size_t(row)];
        const QString accessible = QString::fromUtf8(names.Accessible);
        FCaptions[size_t(row)] =
            makeLabel(this, QString::fromUtf8(names.Caption),
                      QString::fromLatin1(names.Object) + QStringLiteral("Caption"),
                      QStringLiteral("Beschriftung ") + accessible);
        FValues[size_t(row)] =
            makeLabel(this, kDirInfoUnknown,
                      QString::fromLatin1(names.Object) + QStringLiteral("Value"), accessible);
        // Only the values can be selected with the mouse, so they can be copied; the captions
        // cannot.
        FValues[size_t(row)]->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    PlaceRows(kFirstValueLeft);
}

// The scanner is terminated first, so that nothing of it reaches the labels that go.
TOxDirPanel::~TOxDirPanel() = default;

void TOxDirPanel::SetDirName(const QString& windowsPath) {
    // For the same path this returns early, so a running count is not thrown away and restarted.
    if (windowsPath == FDirName)
        return;
    // Destroying the old scanner first also drops its connections, so a late count from the
    // previous folder cannot reach the rows that are about to show the new one.
    FScanner.reset();
    FDirName = windowsPath;
    const std::optional<QByteArray> host =
        windowsPath.isEmpty() ? std::nullopt : platform::toHostPath(windowsPath);
    SetValue(rName, windowsPath.isEmpty() ? kDirInfoUnknown : DirNameText(windowsPath));
    if (windowsPath.isEmpty())
        SetValue(rCreated, kDirInfoUnknown);
    else
        SetValue(rCreated, DirCreatedText(host ? FolderCreationTime(*host) : std::nullopt,
                                          platform::formatLocale()));
    // The total goes too: kept, it would stand beside the new folder's name as its size, and
    // stay there for good when the new count fails.
    for (TRow row : {rFiles, rFolders, rTotal})
        SetValue(row, kDirInfoUnknown);
    // Without a host path the three counts keep the unknown text.
    if (!host)
        return;
    FScanner = std::make_unique<TDirScanner>(*host);
    connect(FScanner.get(), &TDirScanner::Reported, this, &TOxDirPanel::ShowCounts);
    connect(FScanner.get(), &TDirScanner::Finished, this, &TOxDirPanel::ScannerFinished);
}

void TOxDirPanel::ShowCounts(quint64 files, quint64 folders, quint64 bytes) {
    const QLocale locale = platform::formatLocale();
    SetValue(rFiles, DirCountText(files, locale));
    SetValue(rFolders, DirCountText(folders, locale));
    SetValue(rTotal, DirTotalSizeText(bytes, locale));
    // Emitted only after all three labels hold the new values.
    emit CountsShown();
}

// Called from the scanner's own signal: it goes once that has returned.
void TOxDirPanel::ScannerFinished() {
    // Only a Finished from the current scanner releases it; one sent by any other object leaves
    // FScanner alone.
    if (FScanner.get() == sender())
        FScanner.release()->deleteLater();
}

QString TOxDirPanel::ValueText(TRow row) const {
    return FValues[size_t(row)]->text();
}

void TOxDirPanel::Relayout() {
    // The value column follows the widest caption text; a widest caption of 150 px puts the values
    // at 180.
    int widest = 0;
    for (const QLabel* caption : FCaptions)
        widest = qMax(widest, caption->fontMetrics().horizontalAdvance(caption->text()));
    PlaceRows(widest + kCaptionGap);
}

void TOxDirPanel::PlaceRows(int valueLeft) {
    // This must be stored before the loop, because FitValue reads FValueLeft.
    FValueLeft = valueLeft;
    for (int row = 0; row < kRowCount; ++row) {
        const int top = kTop + row * kRowStep;
        // The caption is sized to its text before it is placed.
        FCaptions[size_t(row)]->adjustSize();
        FCaptions[size_t(row)]->move(kLeft, top);
        FValues[size_t(row)]->move(valueLeft, top);
        FitValue(FValues[size_t(row)]);
    }
}

void TOxDirPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The panel's width changed, so every value's available width changes with it.
    for (QLabel* value : FValues)
        FitValue(value);
}

void TOxDirPanel::SetValue(TRow row, const QString& text) {
    FValues[size_t(row)]->setText(text);
    // New text changes the size hint, so the width is worked out again.
    FitValue(FValues[size_t(row)]);
}

// As wide as the panel leaves, and never narrower than the text.
void TOxDirPanel::FitValue(QLabel* value) {
    const QSize hint = value->sizeHint();
    // With a panel 500 wide and the values at 200, a hint of 120 gives a width of 300, while a
    // hint of 350 keeps 350 and reaches past the right edge.
    value->resize(qMax(hint.width(), width() - FValueLeft), hint.height());
}
