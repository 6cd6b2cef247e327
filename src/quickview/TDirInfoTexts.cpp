/*
 * Formats the values of the directory information panel and reads a folder's creation time. Counts
 * and sizes go through formatSize, and times through the locale's long date and time formats. Only
 * FolderCreationTime touches the file system.
 */
#include "quickview/TDirInfoTexts.h"

#include "platform/FindFile.h"
#include "platform/Locale.h"
#include "platform/SizeText.h"

using namespace platform;

QString DirCountText(quint64 count, const QLocale& locale) {
    return formatSize(count, false, locale);
}

QString DirTotalSizeText(quint64 bytes, const QLocale& locale) {
    return formatSize(bytes, true, locale) + QStringLiteral("  (") +
           formatSize(bytes, false, locale) + QStringLiteral(" Bytes)");
}

QString DirCreatedText(std::optional<FileTime> time, const QLocale& locale) {
    if (!time)
        return kDirInfoUnreadable;
    const QDateTime local = dateTimeFromFileTime(*time).toLocalTime();
    return locale.toString(local.date(), longDateFormat(locale)) + QStringLiteral(", ") +
           locale.toString(local.time(), longTimeFormat(locale));
}

QString DirNameText(const QString& windowsPath) {
    QString path = windowsPath;
    // Trailing backslashes are chopped only past three characters, so "C:\" stays whole. Example:
    // "C:\DATA\" becomes "C:\DATA" and shows "DATA". "\\SRV\SHARE" has three backslashes and shows
    // whole.
    if (path.size() > 3 && path.endsWith(u'\\'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(u'\\');
    // "C:\" and "\\SERVER\SHARE" name no folder inside their root: shown whole.
    if (slash < 0 || slash == path.size() - 1 ||
        path.startsWith(QLatin1String("\\\\")) && path.count(u'\\') <= 3)
        return path;
    return path.mid(slash + 1);
}

std::optional<FileTime> FolderCreationTime(const QByteArray& hostFolder) {
    FindRecord record;
    if (statFindRecord(hostFolder, record) != 0)
        return std::nullopt;
    // A creation time of zero is taken as none recorded, so the last write time stands in.
    if (record.creationTime != 0)
        return record.creationTime;
    return record.lastWriteTime;
}
