#pragma once

#include <QChar>
#include <QList>
#include <QLocale>
#include <QString>

class TDriveInfo;

// One row of the drive overview. Sizes are bytes; the overview's dialog formats them.
struct TDriveOverviewRow {
    QChar Drive;     // null for the totals row
    QString Caption; // PrettyName, or "Gesamt:"
    int ImageIndex = -1;
    QString FileSystem;
    QString Serial; // "%.4x-%.4x"; empty in the totals row
    qint64 Size = 0;
    qint64 Used = 0;
    qint64 Free = 0;
    // Free bytes in percent of the size; only meaningful when Size is positive.
    double FreePercent = 0;
    bool HasPercent = false;
};

struct TDriveOverview {
    QList<TDriveOverviewRow> Rows; // the drives, "A".."Z" in order
    TDriveOverviewRow Total;       // "Gesamt:"
};

// The drives of the overview, read afresh (every group of facts): the ready fixed and
// remote drives from C: on, and with withRemovable from A: on also the ready removable and
// CD-ROM drives. The totals count a volume once per serial number, so that one volume under
// several letters is not added twice; volumes with serial 0 are always added.
TDriveOverview ReadDriveOverview(TDriveInfo& info, bool withRemovable);

// A volume serial as the overview shows it: upper and lower 16 bits in lower-case hex,
// four digits each, joined by "-".
QString FormatVolumeSerial(quint32 serial);
// A percentage with one decimal and the locale's separators.
QString FormatFreePercent(double percent, const QLocale& locale);
