/*
 * Builds the drive overview from the drive table. Each listed drive is read afresh for every group
 * of facts, copied from its slot and turned into a row whose sizes never go below 0. The totals
 * add each volume's size and used bytes once per non-zero serial, and the totals row takes its
 * free bytes and percentage from those sums.
 */
#include "tree/TDriveOverview.h"

#include "tree/TDriveInfo.h"

#include <QSet>

namespace {

// Only ready drives are shown; fixed and remote always, floppy and CD-ROM only when removable
// media are asked for, and every other type never.
bool listed(const TDriveInfoRec& rec, bool withRemovable) {
    if (!rec.Valid || !rec.DriveReady)
        return false;
    if (rec.DriveType == dtFixed || rec.DriveType == dtRemote)
        return true;
    return withRemovable && (rec.DriveType == dtFloppy || rec.DriveType == dtCDROM);
}

void setPercent(TDriveOverviewRow& row) {
    // A zero size leaves HasPercent false, so no division by zero happens.
    row.HasPercent = row.Size > 0;
    if (row.HasPercent)
        row.FreePercent = double(row.Free) * 100.0 / double(row.Size);
}

TDriveOverviewRow rowOf(TDriveInfo& info, QChar drive, const TDriveInfoRec& rec) {
    TDriveOverviewRow row;
    row.Drive = drive;
    row.Caption = info.PrettyName(drive);
    row.ImageIndex = info.ImageIndex(drive);
    row.FileSystem = rec.FileSystemName;
    row.Serial = FormatVolumeSerial(rec.DriveSerial);
    // A size the drive could not tell counts as nothing rather than as -1 bytes.
    row.Size = std::max<qint64>(rec.Size, 0);
    row.Free = std::max<qint64>(rec.Free, 0);
    row.Used = row.Size - row.Free;
    setPercent(row);
    return row;
}

} // namespace

TDriveOverview ReadDriveOverview(TDriveInfo& info, bool withRemovable) {
    TDriveOverview overview;
    QSet<quint32> counted;
    qint64 totalSize = 0;
    qint64 totalUsed = 0;
    // Starting at C: skips A: and B: when removable media are left out; the loop ends at Z, so the
    // network slot never appears.
    for (char16_t c = withRemovable ? u'A' : u'C'; c <= u'Z'; ++c) {
        const QChar drive(c);
        info.ReadDriveStatus(drive, dsImageIndex | dsSize | dsDisplayName);
        const TDriveInfoRec rec = info.Data(drive);
        if (!listed(rec, withRemovable))
            continue;
        const TDriveOverviewRow row = rowOf(info, drive, rec);
        overview.Rows.append(row);
        // Trace: C: and X: with serial 0x1234ABCD are both listed, but only C:'s bytes reach the
        // totals; two drives with serial 0 are both added.
        if (rec.DriveSerial != 0 && counted.contains(rec.DriveSerial))
            continue;
        counted.insert(rec.DriveSerial);
        totalSize += row.Size;
        totalUsed += row.Used;
    }
    TDriveOverviewRow& total = overview.Total;
    total.Caption = QStringLiteral("Gesamt:");
    total.Size = totalSize;
    total.Used = totalUsed;
    total.Free = totalSize - totalUsed;
    setPercent(total);
    return overview;
}

QString FormatVolumeSerial(quint32 serial) {
    // Example: 0x1234ABCD gives "1234-abcd"; the field width and '0' fill keep four digits for
    // small halves.
    return QStringLiteral("%1-%2")
        .arg(serial >> 16, 4, 16, QLatin1Char('0'))
        .arg(serial & 0xFFFF, 4, 16, QLatin1Char('0'));
}

QString FormatFreePercent(double percent, const QLocale& locale) {
    return locale.toString(percent, 'f', 1);
}
