/*
 * Converts between FILETIME ticks, POSIX timespec and statx times, QDateTime and FAT DOS date-time
 * pairs. Most paths pass through seconds since 1970: fileTimeFromUnix builds and clamps ticks, and
 * unixSecondsOf takes them apart. The DOS conversions add the local zone's offset, then split
 * local seconds into a civil date with the day-count helpers, or do the reverse. No state is
 * shared, and each local-time step asks localtime_r again.
 */
#include "platform/FileTime.h"

#include <sys/stat.h>
#include <time.h>

#include <limits>

namespace platform {

namespace {

// Seconds between the FILETIME and Unix epochs; times this constant 10,000,000 ticks it equals
// kUnixEpochFileTime.
constexpr qint64 kSecondsFrom1601To1970 = 11644473600LL;
constexpr qint64 kSecondsPerDay = 86400;
constexpr int kDosFirstYear = 1980;
constexpr int kDosLastYear = 2107;

// FILETIME from seconds and 100-ns ticks since 1970, clamped to the FILETIME range.
FileTime fileTimeFromUnix(qint64 seconds, qint64 ticks) {
    // 128-bit arithmetic keeps extreme timespec or QDateTime seconds from overflowing before the
    // clamp; for example, (0, 0) gives 11644473600 * 10^7 = 116444736000000000.
    const __int128 total =
        (__int128(seconds) + kSecondsFrom1601To1970) * kFileTimeTicksPerSecond + ticks;
    // Any instant at or before 1601 maps to 0, the "no time" value, so -11644473600 seconds and
    // earlier all give 0.
    if (total <= 0)
        return 0;
    if (total > __int128(std::numeric_limits<FileTime>::max()))
        return std::numeric_limits<FileTime>::max();
    return FileTime(total);
}

qint64 unixSecondsOf(FileTime time) {
    // Unsigned division truncates, so sub-second ticks are dropped and the result never goes below
    // -11644473600.
    return qint64(time / kFileTimeTicksPerSecond) - kSecondsFrom1601To1970;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
qint64 daysFromCivil(int year, unsigned month, unsigned day) {
    // Counts years from March, so the leap day falls at the end of the counted year; for
    // 1970-01-01 the year becomes 1969, and the result is 0.
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = unsigned(year - era * 400);
    // Day within the March-based year: the term 153 * m + 2 over 5 gives the cumulative month
    // lengths 31, 30, 31, 30, 31 and so on, starting from March.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + qint64(dayOfEra) - 719468;
}

struct CivilDate {
    int year;
    unsigned month;
    unsigned day;
};

// The inverse of daysFromCivil.
CivilDate civilFromDays(qint64 days) {
    days += 719468;
    // Floor division, so negative day counts fall into the previous 400-year era of 146097 days.
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = unsigned(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Month index counted from March (0) to February (11), mapped back to 1 to 12 two lines below.
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the next civil year because the era year started in March.
    return {int(era * 400 + yearOfEra + (month <= 2)), month, day};
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

unsigned daysInMonth(int year, unsigned month) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Expects month 1 to 12; February has 29 days in leap years, so 1900 has 28 and 2000 has 29.
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// The local time zone's offset from UTC at a moment. localtime_r, unlike localtime and
// mktime, does not re-read the zone file on each call, so this costs no file system access.
qint64 utcOffsetAt(qint64 unixSeconds) {
    const time_t t = time_t(unixSeconds);
    struct tm fields;
    if (!localtime_r(&t, &fields))
        return 0;
    return fields.tm_gmtoff;
}

// The UTC moment of a local wall-clock time given as seconds since 1970 "local". Of two
// moments (the repeated hour in autumn) the earlier wins; in the skipped hour in spring the
// offset before the change is used.
qint64 utcFromLocalSeconds(qint64 local) {
    // Offsets a day on either side are taken as the two values in force around any single
    // daylight-saving change near this time.
    const qint64 before = utcOffsetAt(local - kSecondsPerDay);
    const qint64 after = utcOffsetAt(local + kSecondsPerDay);
    // With offsets of +1 h and +2 h, the candidates are local minus 2 h and local minus 1 h;
    // trying the larger offset first yields the earlier instant.
    const qint64 first = local - qMax(before, after);
    const qint64 second = local - qMin(before, after);
    // A candidate is accepted only if converting it back gives the same wall-clock time.
    if (first + utcOffsetAt(first) == local)
        return first;
    if (second + utcOffsetAt(second) == local)
        return second;
    // Neither candidate round-trips only for a wall-clock time that does not exist; the offset
    // from a day before is used.
    return local - before;
}

std::optional<DosDateTime> dosFromLocalSeconds(qint64 local) {
    // Floor division keeps secondOfDay in 0 to 86399; local = -1 gives days -1 and secondOfDay
    // 86399.
    const qint64 days = local >= 0 ? local / kSecondsPerDay : (local - 86399) / kSecondsPerDay;
    const qint64 secondOfDay = local - days * kSecondsPerDay;
    const CivilDate date = civilFromDays(days);
    if (date.year < kDosFirstYear || date.year > kDosLastYear)
        return std::nullopt;
    DosDateTime dos;
    // 1980-01-01 encodes as (0 << 9) | (1 << 5) | 1 = 33.
    dos.date = quint16(((date.year - kDosFirstYear) << 9) | (date.month << 5) | date.day);
    // Seconds are halved with truncation, so 59 is stored as 29 and reads back as 58.
    dos.time = quint16(((secondOfDay / 3600) << 11) | ((secondOfDay / 60 % 60) << 5) |
                       (secondOfDay % 60 / 2));
    return dos;
}

} // namespace

FileTime fileTimeFromTimespec(const timespec& time) {
    // Nanoseconds become 100-ns ticks by truncating division.
    return fileTimeFromUnix(time.tv_sec, time.tv_nsec / 100);
}

FileTime fileTimeFromStatx(const statx_timestamp& time) {
    return fileTimeFromUnix(time.tv_sec, time.tv_nsec / 100);
}

timespec timespecFromFileTime(FileTime time) {
    timespec result;
    result.tv_sec = time_t(unixSecondsOf(time));
    // The remainder of whole seconds converts back to nanoseconds, always a multiple of 100.
    result.tv_nsec = long(time % kFileTimeTicksPerSecond) * 100;
    return result;
}

FileTime fileTimeFromDateTime(const QDateTime& time) {
    if (!time.isValid())
        return 0;
    const qint64 ms = time.toMSecsSinceEpoch();
    // Floor division for times before 1970: ms = -1 gives seconds -1 and a remainder of 999 ms, or
    // 9,990,000 ticks.
    const qint64 seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    return fileTimeFromUnix(seconds, (ms - seconds * 1000) * 10000);
}

QDateTime dateTimeFromFileTime(FileTime time) {
    if (time == 0)
        return {};
    // Converted directly to milliseconds rather than through whole seconds, so millisecond
    // precision is kept.
    const qint64 ms = qint64(time / 10000) - kSecondsFrom1601To1970 * 1000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

std::optional<DosDateTime> dosDateTimeFromFileTime(FileTime time, DosRounding rounding) {
    qint64 seconds = unixSecondsOf(time);
    // RoundUp takes the ceiling of the second, so 10:00:01.5 becomes 10:00:02.
    if (rounding == DosRounding::RoundUp && time % kFileTimeTicksPerSecond != 0)
        ++seconds;
    qint64 local = seconds + utcOffsetAt(seconds);
    // Odd local seconds are raised to the next even second because DOS stores seconds halved; with
    // Truncate the halving drops them instead.
    if (rounding == DosRounding::RoundUp && (local & 1))
        ++local;
    return dosFromLocalSeconds(local);
}

std::optional<FileTime> fileTimeFromDosDateTime(DosDateTime dos) {
    // Seven year bits cover 1980 to 2107, so the year itself needs no range check.
    const int year = kDosFirstYear + (dos.date >> 9);
    const unsigned month = (dos.date >> 5) & 0x0F;
    const unsigned day = dos.date & 0x1F;
    const unsigned hour = dos.time >> 11;
    const unsigned minute = (dos.time >> 5) & 0x3F;
    const unsigned seconds = (dos.time & 0x1F) * 2;
    // The day is checked against the real month length, so 29 February is accepted only in leap
    // years.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || seconds > 59)
        return std::nullopt;
    const qint64 local =
        daysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + seconds;
    // Whole seconds only, so the resulting FILETIME has no sub-second ticks.
    return fileTimeFromUnix(utcFromLocalSeconds(local), 0);
}

std::optional<DosDateTime> dosDateTimeFromDateTime(const QDateTime& time, DosRounding rounding) {
    if (!time.isValid())
        return std::nullopt;
    return dosDateTimeFromFileTime(fileTimeFromDateTime(time), rounding);
}

QDateTime dateTimeFromDosDateTime(DosDateTime dos) {
    const std::optional<FileTime> time = fileTimeFromDosDateTime(dos);
    if (!time)
        return {};
    // A fixed offset carries the local wall-clock time without Qt consulting the zone
    // database again for every value.
    const qint64 seconds = unixSecondsOf(*time);
    // The offset is that at the resulting UTC instant, so the QDateTime shows the same wall-clock
    // fields as the DOS value.
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::OffsetFromUTC,
                                          int(utcOffsetAt(seconds)));
}

} // namespace platform
