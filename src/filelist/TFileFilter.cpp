/*
 * Builds a filter from a mask string and criteria and tests files against it. Make turns attribute
 * choices into Required and Excluded bits and packs the date bounds into 32-bit stamps. It
 * switches the size and date tests off when they keep their defaults.
 */
#include "filelist/TFileFilter.h"

#include "platform/FileAttributes.h"

using namespace platform;

namespace {

constexpr quint32 kDos1980 = quint32(33) << 16;
constexpr quint32 kDefaultFrom = (quint32(33) << 16) | 0;
// These are the packed stamps of default criteria, 1 January 1980 0:00 to hour 24 of 31 December
// 2099; any other bound turns the date test on.
constexpr quint32 kDefaultTo = (quint32(61343) << 16) | 49152;

void addCriterion(TSelAttr sel, quint32 attribute, TFileFilter& filter) {
    if (sel == SelYes)
        filter.Required |= attribute;
    else if (sel == SelNo)
        filter.Excluded |= attribute;
}

quint32 packed(quint16 date, quint16 time) {
    // With the date in the high half, numeric order matches time order: packed(33, 0) is 2162688.
    return (quint32(date) << 16) | time;
}

} // namespace

TFileFilter TFileFilter::Make(const QString& mask, const TFilterCriteria& criteria,
                              bool withCompression) {
    TFileFilter filter;
    filter.Masks = TMaskList(mask);
    addCriterion(criteria.SelArchive, FileAttributeArchive, filter);
    addCriterion(criteria.SelHidden, FileAttributeHidden, filter);
    addCriterion(criteria.SelReadOnly, FileAttributeReadOnly, filter);
    addCriterion(criteria.SelSysFile, FileAttributeSystem, filter);
    if (withCompression) {
        addCriterion(criteria.SelCompressed, FileAttributeCompressed, filter);
        addCriterion(criteria.SelEncrypted, FileAttributeEncrypted, filter);
    }
    filter.SizeFrom = criteria.SelFileSizeFrom;
    filter.SizeTo = criteria.SelFileSizeTo;
    filter.SizeActive = filter.SizeFrom > 0 || filter.SizeTo < kFilterSizeLimit;
    filter.DateTimeFrom = packed(criteria.SelFileDateFrom, criteria.SelFileTimeFrom);
    filter.DateTimeTo = packed(criteria.SelFileDateTo, criteria.SelFileTimeTo);
    filter.DateActive = filter.DateTimeFrom != kDefaultFrom || filter.DateTimeTo != kDefaultTo;
    return filter;
}

bool TFileFilter::Accepts(const QString& name, quint32 attributes, qint64 size,
                          FileTime lastWrite) const {
    return AcceptsAttributes(attributes) && AcceptsSize(size) && AcceptsDate(lastWrite) &&
           Masks.Matches(name);
}

bool TFileFilter::AcceptsAttributes(quint32 attributes) const {
    // Example: with Required hidden and Excluded read-only, hidden plus archive passes and hidden
    // plus read-only fails.
    return (attributes & Required) == Required && (attributes & Excluded) == 0;
}

bool TFileFilter::AcceptsSize(qint64 size) const {
    if (!SizeActive)
        return true;
    // A 5 GB file counts as 2147483647, so an upper limit left at kFilterSizeLimit still accepts
    // it.
    const qint64 counted = qMin(size, kFilterSizeLimit);
    return counted >= SizeFrom && counted <= SizeTo;
}

bool TFileFilter::AcceptsDate(FileTime lastWrite) const {
    if (!DateActive)
        return true;
    const quint32 stamp = FilterDosStamp(lastWrite);
    return stamp >= DateTimeFrom && stamp <= DateTimeTo;
}

quint32 FilterDosStamp(FileTime time) {
    // Not cached: the local time zone decides where 1980 begins.
    const FileTime first1980 = fileTimeFromDosDateTime(DosDateTime{33, 0}).value_or(0);
    // Local times before 1980 have no DOS form, so they count as the earliest stamp.
    if (time < first1980)
        return kDos1980;
    const std::optional<DosDateTime> dos = dosDateTimeFromFileTime(time);
    // A time the DOS form cannot hold gets the largest stamp, which passes only an upper bound of
    // that value.
    return dos ? packed(dos->date, dos->time) : 0xFFFFFFFFu;
}
