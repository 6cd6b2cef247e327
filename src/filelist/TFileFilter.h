#pragma once

#include "filelist/TMaskList.h"
#include "platform/FileTime.h"

#include <QtGlobal>

// One attribute criterion of a filter.
enum TSelAttr { SelDontCare, SelYes, SelNo };

// The filter settings of a file list, as its properties hold them. Dates and times are in
// MS-DOS packed form: date = (year - 1980) * 512 + month * 32 + day, time = hour * 2048 +
// minute * 32 + seconds / 2.
struct TFilterCriteria {
    TSelAttr SelArchive = SelDontCare;
    TSelAttr SelHidden = SelDontCare;
    TSelAttr SelSysFile = SelDontCare;
    TSelAttr SelReadOnly = SelDontCare;
    TSelAttr SelCompressed = SelDontCare;
    TSelAttr SelEncrypted = SelDontCare;
    qint64 SelFileSizeFrom = 0;
    qint64 SelFileSizeTo = 2147483647;
    quint16 SelFileDateFrom = 33;  // 1 January 1980
    quint16 SelFileDateTo = 61343; // 31 December 2099
    quint16 SelFileTimeFrom = 0;   // 0:00
    quint16 SelFileTimeTo = 49152; // hour 24: the whole last day
};

// The size limit the filter works with: larger sizes count as this.
inline constexpr qint64 kFilterSizeLimit = 2147483647;

// Mask, attribute, size and date criteria applied to the files (not the directories) of a
// list while it loads. Cheap to copy; used on the loader's thread.
struct TFileFilter {
    TMaskList Masks;
    quint32 Required = 0; // attributes that must all be set
    quint32 Excluded = 0; // attributes none of which may be set
    bool SizeActive = false;
    qint64 SizeFrom = 0;
    qint64 SizeTo = kFilterSizeLimit;
    bool DateActive = false;
    quint32 DateTimeFrom = 0; // DOS date in the high 16 bits, time in the low
    quint32 DateTimeTo = 0;

    // The filter for a mask string and criteria. The compressed and encrypted criteria
    // count only when withCompression is set (the drive's file system can carry them).
    // The size test is active only when the limits differ from 0 and 2147483647, and the
    // date test only when the bounds differ from their defaults, so that with default
    // criteria nothing is hidden, not even a file dated after 2099.
    static TFileFilter Make(const QString& mask, const TFilterCriteria& criteria,
                            bool withCompression);

    // Whether a file passes: its name matches the masks, all required attributes and none
    // of the excluded ones are set, its size (sizes beyond 2147483647 count as 2147483647)
    // lies within the limits, and its local DOS date and time (times before 1980 count as
    // 1 January 1980 0:00, times after 2107 as the largest DOS value) lie within the bounds.
    bool Accepts(const QString& name, quint32 attributes, qint64 size,
                 platform::FileTime lastWrite) const;

    bool AcceptsAttributes(quint32 attributes) const;
    bool AcceptsSize(qint64 size) const;
    bool AcceptsDate(platform::FileTime lastWrite) const;
};

// The DOS date and time of a file time as the date filter compares it, date in the high
// 16 bits.
quint32 FilterDosStamp(platform::FileTime time);
