#pragma once

#include <QLocale>
#include <QString>

namespace platform {

// A byte count as the status bar, dialogs and the directory panel show it. Abbreviated: from
// 8 GiB on in " GB" (units of 2^30), above 16777215 bytes in " MB" (2^20), above 16383 bytes
// in " KB" (2^10), else in " Bytes"; the division rounds to the nearest integer, exact halves
// down. Not abbreviated: the exact count. Thousands separators every three digits either way.
QString formatSize(quint64 bytes, bool abbreviate, const QLocale& locale);

} // namespace platform
