#pragma once

#include "platform/DriveMap.h"
#include "platform/ENorvaneError.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

// Values of a drive's type, as the drive table stores them.
enum TDriveType : qint32 {
    dtUnknown = 0,
    dtNoRootDir = 1,
    dtFloppy = 2, // any removable medium
    dtFixed = 3,
    dtRemote = 4,
    dtCDROM = 5,
    dtRAM = 6,
};

// Which of a drive's three names a drive list shows.
enum TVolumeDisplayStyle { doPrettyName, doDisplayName, doLongPrettyName };

// Groups of facts ReadDriveStatus refreshes; callers combine them. Other bits (the
// tree's "include A: and B:" flag 8) are ignored here.
enum TDriveStatusFlag : int {
    dsImageIndex = 1,
    dsSize = 2, // readiness, sizes, serial, name length, flags, file system, label
    dsDisplayName = 4,
};

// One slot of the drive table. Readers always get a copy.
struct TDriveInfoRec {
    QString
        PIDL; // the drive's root as a Windows path ("C:\", "\\" for the network); empty when reset
    bool Enumerated = false;
    bool Valid = false;
    bool DriveReady = false;
    qint32 DriveType = dtUnknown;
    QString DisplayName;
    QString PrettyName;
    QString LongPrettyName;
    quint32 DriveSerial = 0;
    qint64 Size = -1;
    qint64 Free = -1;
    qint32 ImageIndex = -1;
    QString FileSystemName;
    quint32 MaxFileNameLen = 0;
    quint32 FileSystemFlags = 0;
};

// The process-wide drive table: 28 slots "A".."\" (the 26 letters, "[" which is never
// valid, and "\" for the network neighbourhood), filled lazily per group of facts so
// that slow media are touched only when a reader needs them. It asks nothing of the
// system but the drive map. Used from the user-interface thread only.
class TDriveInfo {
public:
    // The icon index the desktop gives a drive, or a value below 4 when it has no
    // icon of its own; the table then uses a fixed index by drive type.
    using ShellIconSource = std::function<int(QChar letter, qint32 driveType)>;

    explicit TDriveInfo(platform::DriveMap& map, ShellIconSource shellIcon = {});
    ~TDriveInfo();
    TDriveInfo(const TDriveInfo&) = delete;
    TDriveInfo& operator=(const TDriveInfo&) = delete;

    // The process-wide table. Create makes it on the given map (normally the
    // process-wide drive map) before the main window exists; it lives until the
    // process ends or Create is called again.
    static TDriveInfo& Create(platform::DriveMap& map);
    static TDriveInfo& Instance();
    static bool Exists();

    // A copy of the slot, read from nothing. Upper-cases the character first.
    // Raises EConvertError for a character outside "A".."\".
    TDriveInfoRec Data(QChar drive) const;
    // The icon index, read on first use; -1 for a slot that is not valid. Does not
    // upper-case (a lower-case letter is out of range and raises).
    int ImageIndex(QChar drive);
    // The names, read on first use; the letter and a colon when the slot is not
    // valid. Do not upper-case.
    QString DisplayName(QChar drive);
    QString PrettyName(QChar drive);
    QString LongPrettyName(QChar drive);
    QString VolumeName(QChar drive, TVolumeDisplayStyle style);

    // Refreshes the requested groups of facts (a combination of TDriveStatusFlag).
    // False only when reading failed with an error inside; the drive map reports
    // failures as answers, not errors, so this is true, also for slots that are not
    // valid.
    bool ReadDriveStatus(QChar drive, int flags);
    // Forgets a drive: clears the root, the flags, the names and the serial, sets the
    // size to 0 and the icon to -1; free bytes, file system, name length and flags stay.
    void ResetDrive(QChar drive);
    bool IsValid(QChar drive) const;
    void SetValid(QChar drive, bool value);
    // Re-reads the set of drives from the drive map.
    bool Load();
    // Decides readiness by listing the drive's root, and stores it.
    bool GetDriveReadyViaShell(QChar drive);
    // Whether a folder (a Windows path) can be listed; stores nothing.
    static bool IsShellFolderReadable(const QString& folder);

    static constexpr QChar FirstDrive = u'A';
    static constexpr QChar LastDrive = u'\\';
    static constexpr QChar NetworkDrive = u'\\';

private:
    TDriveInfoRec& slot(QChar drive);
    QString nameOf(QChar drive, QString TDriveInfoRec::*field,
                   QString TDriveInfoRec::*readWhenEmpty);
    const TDriveInfoRec& slot(QChar drive) const;
    void readSize(QChar letter, TDriveInfoRec& rec, QString& label);
    void readDisplayName(QChar letter, TDriveInfoRec& rec, const QString& label, bool sizeRead);
    void readImageIndex(QChar letter, TDriveInfoRec& rec);

    platform::DriveMap& FMap;
    ShellIconSource FShellIcon;
    std::array<TDriveInfoRec, 28> FDrives;
};

// Raises EConvertError with "%s ist kein gültiges Laufwerk." unless the character
// lies in "A".."\".
void CheckDriveChar(QChar drive);
