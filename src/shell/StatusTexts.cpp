/*
 * Builds the German status-bar texts from counts and sizes. Drive space gets a unit chosen by
 * size, file counts use FormatSize, and folder counts are plain numbers. Zero counts and drives
 * that are not ready get fixed texts instead.
 */
#include "shell/StatusTexts.h"

#include "filelist/BaseUtils.h"
#include "platform/Locale.h"

namespace {

// Chooses the unit by thresholds and truncates each division. With limits 3,000,000 and
// 10,000,000, a value of 5,000,000 gives groupDigits(4882) + " KB". A bytesLimit of -1 skips Bytes
// for any non-negative value.
QString withUnit(qint64 value, qint64 bytesLimit, qint64 kbLimit) {
    if (value <= bytesLimit)
        return platform::groupDigits(value) + QStringLiteral(" Bytes");
    if (value <= kbLimit)
        return platform::groupDigits(value / 1024) + QStringLiteral(" KB");
    return platform::groupDigits(value / 1048576) + QStringLiteral(" MB");
}

// A count of 1 takes the singular. what goes between the word and "=". The trailing blank of the
// format separates the size from an appended "Bytes".
QString countText(int count, quint64 size, bool abbreviated, const QString& what) {
    const QString word = count == 1 ? QStringLiteral("Datei") : QStringLiteral("Dateien");
    QString text =
        QStringLiteral("%1 %2%3 = %4 ").arg(count).arg(word, what, FormatSize(size, abbreviated));
    if (!abbreviated)
        text += QStringLiteral("Bytes");
    return text;
}

} // namespace

QString DrivePanelText(QChar drive, bool ready, qint64 total, qint64 free) {
    if (!ready)
        return QStringLiteral("Laufwerk %1: nicht bereit.").arg(drive);
    // Clamping keeps both numbers non-negative: with total 100 and free 150, used becomes 0. With
    // total 0, used and free are both shown as 0.
    free = qMax<qint64>(free, 0);
    const qint64 used = total > 0 ? qMax<qint64>(total - free, 0) : 0;
    if (total <= 0)
        free = 0;
    return QStringLiteral("%1: %2 belegt / %3 frei")
        .arg(drive)
        .arg(withUnit(used, -1, 10000000), withUnit(free, 3000000, 10000000));
}

QString ContentsPanelText(int count, quint64 totalSize, bool abbreviated) {
    if (count == 0)
        return QStringLiteral("Keine Datei vorhanden");
    return countText(count, totalSize, abbreviated, QString());
}

QString SelectionPanelText(int count, quint64 selectedSize, bool abbreviated) {
    if (count == 0)
        return QStringLiteral("Keine Datei ausgewählt.");
    return countText(count, selectedSize, abbreviated, QStringLiteral(" ausgewählt"));
}

QString VirtualFolderPanelText(int count) {
    if (count == 0)
        return QStringLiteral("Keine Ordner vorhanden");
    return QStringLiteral("%1 Ordner").arg(count);
}
