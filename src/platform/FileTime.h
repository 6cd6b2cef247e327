#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <optional>

struct timespec;
struct statx_timestamp;

namespace platform {

// A FILETIME: 100-nanosecond intervals since 1601-01-01 00:00:00 UTC. 0 means "no time"
// (a file system that does not record it, or a time before 1601).
using FileTime = quint64;

// 1970-01-01 00:00:00 UTC as a FILETIME.
inline constexpr FileTime kUnixEpochFileTime = 116444736000000000ULL;
inline constexpr quint64 kFileTimeTicksPerSecond = 10000000ULL;

// The FILETIME of a POSIX time. Times before 1601 give 0; nanoseconds below 100 ns are
// dropped (truncated towards the past).
FileTime fileTimeFromTimespec(const timespec& time);
FileTime fileTimeFromStatx(const statx_timestamp& time);

// The POSIX time of a FILETIME; exact to 100 ns.
timespec timespecFromFileTime(FileTime time);

// The FILETIME of a date and time in any time spec; an invalid or pre-1601 value gives 0.
// Milliseconds are the finest unit a QDateTime carries.
FileTime fileTimeFromDateTime(const QDateTime& time);

// The UTC date and time of a FILETIME (milliseconds, truncated); 0 gives an invalid QDateTime.
QDateTime dateTimeFromFileTime(FileTime time);

// A FAT date and time: local time, 2-second resolution, years 1980 to 2107.
// date: bits 15-9 year - 1980, 8-5 month, 4-0 day; time: 15-11 hour, 10-5 minute,
// 4-0 seconds / 2.
struct DosDateTime {
    quint16 date = 0;
    quint16 time = 0;
    friend bool operator==(const DosDateTime&, const DosDateTime&) = default;
};

// How a time between two even seconds becomes a DOS time. Truncate is what Windows'
// FileTimeToDosDateTime does; RoundUp is what ZIP tools do, so that an archived time is
// never older than the file it came from.
enum class DosRounding { Truncate, RoundUp };

// The DOS date and time of a FILETIME, converted to the system's local time zone.
// Empty when the local time falls outside 1980-01-01 00:00:00 .. 2107-12-31 23:59:58.
std::optional<DosDateTime> dosDateTimeFromFileTime(FileTime time,
                                                   DosRounding rounding = DosRounding::Truncate);

// The FILETIME of a DOS date and time read as local time. Empty when a field is out of
// range (month 0 or 13, day 0, day 31 in a 30-day month, hour 24, minute 60, seconds 60).
// In the hour a daylight-saving change repeats, the earlier instant is taken.
std::optional<FileTime> fileTimeFromDosDateTime(DosDateTime dos);

// The same conversions for QDateTime values (any time spec in; local time out).
std::optional<DosDateTime> dosDateTimeFromDateTime(const QDateTime& time,
                                                   DosRounding rounding = DosRounding::Truncate);
QDateTime dateTimeFromDosDateTime(DosDateTime dos);

} // namespace platform
