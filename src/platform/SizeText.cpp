/*
 * Turns a byte count into display text. It gives either the exact count, or a count rounded into
 * GB, MB or KB units by binary shifts, with digits grouped for the locale.
 */
#include "platform/SizeText.h"

#include "platform/Locale.h"

namespace platform {

namespace {

constexpr quint64 kGigaFrom = quint64(2) << 32; // the high 32 bits reach 2
constexpr quint64 kMegaAbove = 16777215;
constexpr quint64 kKiloAbove = 16383;

// bytes / 2^shift, to the nearest integer with exact halves rounded down.
quint64 roundedShift(quint64 bytes, int shift) {
    const quint64 unit = quint64(1) << shift;
    const quint64 rest = bytes & (unit - 1);
    // Worked: 1536 bytes at shift 10 leaves rest 512, exactly half of 1024, so the result stays 1;
    // 1537 bytes gives 2.
    return (bytes >> shift) + (rest > unit / 2 ? 1 : 0);
}

QString grouped(quint64 value, const QLocale& locale) {
    // The value is clamped before the signed cast, so counts above INT64_MAX never wrap negative;
    // they show as INT64_MAX.
    return groupDigits(qint64(qMin<quint64>(value, quint64(INT64_MAX))), locale);
}

} // namespace

QString formatSize(quint64 bytes, bool abbreviate, const QLocale& locale) {
    if (!abbreviate)
        return grouped(bytes, locale);
    if (bytes >= kGigaFrom)
        return grouped(roundedShift(bytes, 30), locale) + QStringLiteral(" GB");
    if (bytes > kMegaAbove)
        return grouped(roundedShift(bytes, 20), locale) + QStringLiteral(" MB");
    // 16384 bytes is the first count shown in KB: 16384 >> 10 with no rest gives "16 KB".
    if (bytes > kKiloAbove)
        return grouped(roundedShift(bytes, 10), locale) + QStringLiteral(" KB");
    return grouped(bytes, locale) + QStringLiteral(" Bytes");
}

} // namespace platform
