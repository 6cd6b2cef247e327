/*
 * Checks the conversions between FileTime values (100-nanosecond ticks counted from 1601-01-01
 * UTC, with 0 meaning no time), POSIX timespec and statx stamps, QDateTime, and packed DOS
 * date/time words. The DOS conversions work in local time, so tests that use them set TZ through
 * useTimeZone, and cleanup puts UTC back after each test so a zone does not leak into the next.
 * Each data-driven test pairs a _data table of inputs and expected values with a body that checks
 * the conversion in both directions where one is defined.
 */
#include "platform/FileTime.h"

#include <QTest>

#include <sys/stat.h>
#include <time.h>

using namespace platform;

namespace {

// UTC with zero offset and no daylight saving, the zone cleanup restores.
constexpr const char* kUtc = "UTC0";
// Central European time with its daylight-saving rules, given as a POSIX string so the
// tests need no zone database.
constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";

// tzset makes the C library reread TZ at once; without it, conversions could keep using the zone
// read earlier.
void useTimeZone(const char* tz) {
    qputenv("TZ", tz);
    tzset();
}

// Builds an instant in UTC, so each expected value does not depend on the zone under test.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Packs fields as date = (year-1980)<<9 | month<<5 | day and time = hour<<11 | minute<<5 |
// seconds/2, so odd seconds lose one. For example, dos(2001,5,6,12,0,1) gives date 21<<9 | 5<<5 |
// 6 = 10918 and time 12<<11 = 24576, the same as for second 0. It does no range checks, which lets
// fromDos_data build out-of-range fields.
DosDateTime dos(int y, int mo, int d, int h, int mi, int s) {
    return {quint16(((y - 1980) << 9) | (mo << 5) | d), quint16((h << 11) | (mi << 5) | (s / 2))};
}

} // namespace

// QTest columns and QFETCH need these types registered with the meta-type system.
Q_DECLARE_METATYPE(platform::DosDateTime)
Q_DECLARE_METATYPE(platform::DosRounding)

class TestFileTime : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls cleanup after each test function, so a zone set by one test does not carry
    // into the next.
    void cleanup() { useTimeZone(kUtc); }

    void fromTimespec_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<long>("nanoseconds");
        QTest::addColumn<quint64>("expected");
        QTest::newRow("unix epoch") << qint64(0) << 0L << quint64(kUnixEpochFileTime);
        // -11644473600 s is 1601-01-01 UTC, FileTime 0. Together with the first row, this puts
        // kUnixEpochFileTime at 11644473600 * 10^7 ticks.
        QTest::newRow("1601 itself") << qint64(-11644473600) << 0L << quint64(0);
        // One second earlier cannot be represented, and it is clamped to 0.
        QTest::newRow("before 1601 clamps") << qint64(-11644473601) << 0L << quint64(0);
        QTest::newRow("100 ns after 1601") << qint64(-11644473600) << 100L << quint64(1);
        // 1 s plus 199 ns is 10,000,000 ticks plus 199/100 = 1 tick; the leftover 99 ns are
        // dropped.
        QTest::newRow("sub-100ns truncated") << qint64(1) << 199L << kUnixEpochFileTime + 10000001;
        // -1 s plus 999,999,900 ns is 100 ns before the epoch, one tick below it.
        QTest::newRow("just before 1970")
            << qint64(-1) << 999999900L << quint64(kUnixEpochFileTime - 1);
        // 4354819199 s after 1970 is 2107-12-31 23:59:59 UTC, the last second of the last DOS
        // year, times 10^7 ticks.
        QTest::newRow("2107 end") << qint64(4354819199) << 0L
                                  << quint64(kUnixEpochFileTime + 43548191990000000ULL);
    }
    void fromTimespec() {
        QFETCH(qint64, seconds);
        QFETCH(long, nanoseconds);
        QFETCH(quint64, expected);
        const timespec ts{time_t(seconds), nanoseconds};
        QCOMPARE(fileTimeFromTimespec(ts), expected);
        statx_timestamp sx{};
        sx.tv_sec = seconds;
        sx.tv_nsec = quint32(nanoseconds);
        QCOMPARE(fileTimeFromStatx(sx), expected);
        // 0 is skipped because it stands for no time, and the clamped row would come back as 1601
        // rather than its input.
        if (expected != 0) {
            const timespec back = timespecFromFileTime(expected);
            QCOMPARE(qint64(back.tv_sec), seconds);
            // The way back gives a non-negative nanosecond part cut to whole 100 ns, so -1 s with
            // 999,999,900 ns returns unchanged.
            QCOMPARE(back.tv_nsec, nanoseconds / 100 * 100);
        }
    }

    void dateTime_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<quint64>("fileTime");
        // 1 ms is 10,000 ticks.
        QTest::newRow("1601 plus 1 ms") << utc(1601, 1, 1, 0, 0, 0, 1) << quint64(10000);
        QTest::newRow("1970") << utc(1970, 1, 1) << quint64(kUnixEpochFileTime);
        // 1980-01-01 is 315,532,800 s after 1970: 116444736000000000 + 3155328000000000 ticks.
        QTest::newRow("1980 dos epoch") << utc(1980, 1, 1) << quint64(119600064000000000ULL);
        // Half a second before the epoch is -5,000,000 ticks.
        QTest::newRow("before 1970 with ms")
            << utc(1969, 12, 31, 23, 59, 59, 500) << quint64(kUnixEpochFileTime - 5000000);
        QTest::newRow("2107 end") << utc(2107, 12, 31, 23, 59, 59)
                                  << quint64(kUnixEpochFileTime + 43548191990000000ULL);
        // 02:00 at UTC+2 is midnight UTC, so the offset must be taken off before converting.
        QTest::newRow("offset spec")
            << QDateTime(QDate(1970, 1, 1), QTime(2, 0), Qt::OffsetFromUTC, 7200)
            << quint64(kUnixEpochFileTime);
    }
    void dateTime() {
        QFETCH(QDateTime, time);
        QFETCH(quint64, fileTime);
        QCOMPARE(fileTimeFromDateTime(time), fileTime);
        // The way back yields UTC, so the input is moved to UTC before comparing.
        QCOMPARE(dateTimeFromFileTime(fileTime), time.toUTC());
    }

    void noTime() {
        QCOMPARE(fileTimeFromDateTime(QDateTime()), quint64(0));
        // A valid time before 1601 also maps to 0, the same as no time.
        QCOMPARE(fileTimeFromDateTime(utc(1600, 12, 31, 23, 59, 59)), quint64(0));
        QVERIFY(!dateTimeFromFileTime(0).isValid());
    }

    // The kernel and FILETIME count no leap seconds: the last second of 2016 is followed
    // directly by the first of 2017.
    void noLeapSeconds() {
        const FileTime before = fileTimeFromDateTime(utc(2016, 12, 31, 23, 59, 59));
        const FileTime after = fileTimeFromDateTime(utc(2017, 1, 1));
        QCOMPARE(after - before, kFileTimeTicksPerSecond);
        // DOS fields are local time, so the zone is set here rather than taken from whatever TZ
        // the process started with.
        useTimeZone(kUtc);
        QCOMPARE(*dosDateTimeFromFileTime(after), dos(2017, 1, 1, 0, 0, 0));
    }

    void toDos_data() {
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<DosRounding>("rounding");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<DosDateTime>("expected");
        // T cuts an odd second down to the even one below. R moves any time past an even second up
        // to the next even second.
        const auto T = DosRounding::Truncate;
        const auto R = DosRounding::RoundUp;
        QTest::newRow("first dos second")
            << QByteArray(kUtc) << utc(1980, 1, 1) << T << true << dos(1980, 1, 1, 0, 0, 0);
        QTest::newRow("before 1980")
            << QByteArray(kUtc) << utc(1979, 12, 31, 23, 59, 59) << T << false << DosDateTime{};
        // Winter time in this zone is UTC+1, so 23:30 UTC on the last day of 1979 is 00:30 local
        // on 1980-01-01, inside the DOS range.
        QTest::newRow("before 1980 in utc, 1980 locally")
            << QByteArray(kBerlin) << utc(1979, 12, 31, 23, 30) << T << true
            << dos(1980, 1, 1, 0, 30, 0);
        QTest::newRow("last dos second") << QByteArray(kUtc) << utc(2107, 12, 31, 23, 59, 58) << T
                                         << true << dos(2107, 12, 31, 23, 59, 58);
        // DOS stores seconds halved, so 59 can only truncate to 58.
        QTest::newRow("odd last second truncates")
            << QByteArray(kUtc) << utc(2107, 12, 31, 23, 59, 59) << T << true
            << dos(2107, 12, 31, 23, 59, 58);
        // Rounding up reaches 2108-01-01 00:00:00, past the last year the 7-bit field holds (1980
        // + 127), so no value is produced.
        QTest::newRow("odd last second rounds past 2107")
            << QByteArray(kUtc) << utc(2107, 12, 31, 23, 59, 59) << R << false << DosDateTime{};
        QTest::newRow("2108") << QByteArray(kUtc) << utc(2108, 1, 1) << T << false << DosDateTime{};
        QTest::newRow("odd second truncates") << QByteArray(kUtc) << utc(2001, 5, 6, 12, 0, 1) << T
                                              << true << dos(2001, 5, 6, 12, 0, 0);
        QTest::newRow("odd second rounds up") << QByteArray(kUtc) << utc(2001, 5, 6, 12, 0, 1) << R
                                              << true << dos(2001, 5, 6, 12, 0, 2);
        QTest::newRow("even second stays") << QByteArray(kUtc) << utc(2001, 5, 6, 12, 0, 2) << R
                                           << true << dos(2001, 5, 6, 12, 0, 2);
        // Even 12:00:02 plus 1 ms is past the two-second step, so it goes up to 12:00:04.
        QTest::newRow("fraction rounds up") << QByteArray(kUtc) << utc(2001, 5, 6, 12, 0, 2, 1) << R
                                            << true << dos(2001, 5, 6, 12, 0, 4);
        // The carry from second 59 to the next even second runs through the minute, hour, day,
        // month and year.
        QTest::newRow("round up across midnight and year")
            << QByteArray(kUtc) << utc(1999, 12, 31, 23, 59, 59) << R << true
            << dos(2000, 1, 1, 0, 0, 0);
        QTest::newRow("leap day") << QByteArray(kUtc) << utc(2000, 2, 29, 8, 15, 30) << T << true
                                  << dos(2000, 2, 29, 8, 15, 30);
        // The zone is UTC+2 in July and UTC+1 in January, so noon UTC reads 14:00 and 13:00.
        QTest::newRow("summer time")
            << QByteArray(kBerlin) << utc(2021, 7, 1, 12) << T << true << dos(2021, 7, 1, 14, 0, 0);
        QTest::newRow("winter time")
            << QByteArray(kBerlin) << utc(2021, 1, 1, 12) << T << true << dos(2021, 1, 1, 13, 0, 0);
    }
    void toDos() {
        QFETCH(QByteArray, tz);
        QFETCH(QDateTime, time);
        QFETCH(DosRounding, rounding);
        QFETCH(bool, valid);
        QFETCH(DosDateTime, expected);
        useTimeZone(tz.constData());
        const auto result = dosDateTimeFromDateTime(time, rounding);
        // has_value tells whether the local time falls inside the DOS range.
        QCOMPARE(result.has_value(), valid);
        if (valid) {
            QCOMPARE(result->date, expected.date);
            QCOMPARE(result->time, expected.time);
        }
    }

    void fromDos_data() {
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<DosDateTime>("value");
        QTest::addColumn<QDateTime>("expected"); // invalid when the fields are out of range
        QTest::newRow("1980") << QByteArray(kUtc) << dos(1980, 1, 1, 0, 0, 0) << utc(1980, 1, 1);
        QTest::newRow("2107") << QByteArray(kUtc) << dos(2107, 12, 31, 23, 59, 58)
                              << utc(2107, 12, 31, 23, 59, 58);
        QTest::newRow("leap day 2000")
            << QByteArray(kUtc) << dos(2000, 2, 29, 0, 0, 0) << utc(2000, 2, 29);
        // 2100 is divisible by 100 but not by 400, so it has no 29 February.
        QTest::newRow("no leap day 2100")
            << QByteArray(kUtc) << dos(2100, 2, 29, 0, 0, 0) << QDateTime();
        // Date word 1 means year 1980, month 0, day 1.
        QTest::newRow("month 0") << QByteArray(kUtc) << DosDateTime{quint16(1), 0} << QDateTime();
        // dos() does not mask, and month 13, hour 24, minute 60 and second 60 (stored as 30) still
        // fit their 4-, 5-, 6- and 5-bit fields, so the reader sees exactly these values.
        QTest::newRow("month 13") << QByteArray(kUtc) << dos(1990, 13, 1, 0, 0, 0) << QDateTime();
        QTest::newRow("day 0") << QByteArray(kUtc) << dos(1990, 1, 0, 0, 0, 0) << QDateTime();
        QTest::newRow("april 31") << QByteArray(kUtc) << dos(1990, 4, 31, 0, 0, 0) << QDateTime();
        QTest::newRow("hour 24") << QByteArray(kUtc) << dos(1990, 1, 1, 24, 0, 0) << QDateTime();
        QTest::newRow("minute 60") << QByteArray(kUtc) << dos(1990, 1, 1, 0, 60, 0) << QDateTime();
        QTest::newRow("seconds 60") << QByteArray(kUtc) << dos(1990, 1, 1, 0, 0, 60) << QDateTime();
        QTest::newRow("summer") << QByteArray(kBerlin) << dos(2021, 7, 1, 14, 0, 0)
                                << utc(2021, 7, 1, 12);
        // On 2021-10-31 the clocks go back from 03:00 CEST to 02:00 CET, so 02:30 happens twice;
        // the earlier one is at UTC+2, which is 00:30 UTC.
        QTest::newRow("repeated hour takes the earlier")
            << QByteArray(kBerlin) << dos(2021, 10, 31, 2, 30, 0) << utc(2021, 10, 31, 0, 30);
        // On 2021-03-28 the clocks jump from 02:00 to 03:00, so 02:30 does not exist. The winter
        // offset UTC+1 gives 01:30 UTC, which reads 03:30 local.
        QTest::newRow("skipped hour uses the offset before")
            << QByteArray(kBerlin) << dos(2021, 3, 28, 2, 30, 0) << utc(2021, 3, 28, 1, 30);
    }
    void fromDos() {
        QFETCH(QByteArray, tz);
        QFETCH(DosDateTime, value);
        QFETCH(QDateTime, expected);
        useTimeZone(tz.constData());
        // Both readers, the FileTime one and the local QDateTime one, must agree on whether the
        // fields are valid.
        const auto fileTime = fileTimeFromDosDateTime(value);
        QCOMPARE(fileTime.has_value(), expected.isValid());
        const QDateTime local = dateTimeFromDosDateTime(value);
        QCOMPARE(local.isValid(), expected.isValid());
        if (!expected.isValid())
            return;
        QCOMPARE(*fileTime, fileTimeFromDateTime(expected));
        // QDateTime equality compares instants, so a local result can equal a UTC expectation.
        QCOMPARE(local, expected);
        // The result reads as the local wall-clock time the DOS fields hold, except in the
        // hour that a change to summer time skips.
        if (QByteArray(QTest::currentDataTag()).startsWith("skipped"))
            QCOMPARE(local.time().hour(), (value.time >> 11) + 1);
        else
            QCOMPARE(local.time().hour(), value.time >> 11);
        // The low five bits of the date word hold the day of the month.
        QCOMPARE(local.date().day(), value.date & 0x1F);
    }
};

QTEST_GUILESS_MAIN(TestFileTime)
#include "tst_filetime.moc"
