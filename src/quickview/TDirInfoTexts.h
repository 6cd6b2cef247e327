#pragma once

#include "platform/FileTime.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <optional>

// The texts of the directory information panel. Pure functions but for
// FolderCreationTime; the locale decides separators and formats.

// What a value shows while it is not known.
inline const QString kDirInfoUnknown = QStringLiteral("?");
// What the creation time shows when the folder cannot be examined.
inline const QString kDirInfoUnreadable =
    QStringLiteral("<Verzeichnisinformationen konnten nicht ermittelt werden>");

// A count of files or folders with the locale's thousands separators ("12.345").
QString DirCountText(quint64 count, const QLocale& locale);

// A total size: the abbreviated size ("20 KB") followed by "  (" the exact count with
// thousands separators " Bytes)", e.g. "20 KB  (20.000 Bytes)".
QString DirTotalSizeText(quint64 bytes, const QLocale& locale);

// A creation time, converted to local time, as the locale's long date format, ", " and its
// long time format without a time zone ("Sonntag, 13. Dezember 2026, 18:20:45"); the
// unreadable text for nothing.
QString DirCreatedText(std::optional<platform::FileTime> time, const QLocale& locale);

// The name value of a folder's Windows path: its last component; a drive root ("C:\") or a
// share root as it stands.
QString DirNameText(const QString& windowsPath);

// When the folder at hostFolder was created: its birth time; where the file system records
// none, its last write time (the change time says when its entry was last touched, which
// readers would take for a creation time wrongly). Nothing when it cannot be examined.
std::optional<platform::FileTime> FolderCreationTime(const QByteArray& hostFolder);
