/*
 * Keeps the process-wide drive table and fills each slot only when a reader needs it, always
 * asking the drive map. The constructor stores a type for every slot from "A" to "\" and, when the
 * map reports a network, marks the network slot valid and ready with its fixed name and icon. Load
 * then marks the letters the map lists as valid and resets all other letters. ImageIndex and the
 * name readers call ReadDriveStatus only while their cached field is unset, and ReadDriveStatus
 * hands each requested group to readSize, readDisplayName or readImageIndex. readSize passes the
 * volume label on, so a CD-ROM takes its name from the same call that reads its size.
 */
#include "tree/TDriveInfo.h"

#include "platform/StockIconIndex.h"
#include "platform/WinPath.h"

#include <QCoreApplication>

namespace {

// A function-local static: the slot exists on first use, Create replaces what it holds, and
// Instance and Exists only look at it.
std::unique_ptr<TDriveInfo>& instanceSlot() {
    static std::unique_ptr<TDriveInfo> info;
    return info;
}

// Only the 26 letters pass; "[" and "\" lie inside the table's range but are never asked of the
// drive map.
bool isLetter(QChar drive) {
    return drive >= u'A' && drive <= u'Z';
}

// The fixed icon a drive gets when the desktop has none of its own.
int fallbackIconIndex(qint32 driveType) {
    // Every type not listed here, dtUnknown and dtFloppy among them, gets the removable-drive
    // icon.
    switch (driveType) {
    case dtNoRootDir:
        return platform::IconNetworkDriveOffline;
    case dtFixed:
        return platform::IconFixedDrive;
    case dtRemote:
        return platform::IconNetworkDrive;
    case dtCDROM:
        return platform::IconCdRom;
    case dtRAM:
        return platform::IconRamDisk;
    default:
        return platform::IconRemovableDrive;
    }
}

// The desktop's own drive icons: floppy slots show a floppy; every other drive takes
// its icon from its type.
int defaultShellIcon(QChar letter, qint32 driveType) {
    // Any other drive gets -1, which is below 4, so readImageIndex replaces it with the fixed icon
    // for the drive's type.
    if ((letter == u'A' || letter == u'B') && driveType == dtFloppy)
        return platform::IconFloppy;
    return -1;
}

// "Lokaler Datenträger (C:)" becomes "C: Lokaler Datenträger".
void makePrettyNames(QChar letter, TDriveInfoRec& rec) {
    // Trace for drive D with DisplayName "Data (D:)": the text becomes "D: Data (D:)", " (D" is
    // found at 7, and truncating there leaves "D: Data". Without such a suffix the prefixed text
    // stays whole.
    rec.PrettyName = QString(letter) + QStringLiteral(": ") + rec.DisplayName;
    const qsizetype cut = rec.PrettyName.indexOf(QStringLiteral(" (") + letter);
    if (cut >= 0)
        rec.PrettyName.truncate(cut);
    rec.LongPrettyName = rec.PrettyName;
}

} // namespace

// slot calls this, so every per-slot accessor raises for a character outside the 28 slots; a
// lower-case letter lies above "\" and raises too.
void CheckDriveChar(QChar drive) {
    if (drive < TDriveInfo::FirstDrive || drive > TDriveInfo::LastDrive)
        throw EConvertError(QStringLiteral("%1 ist kein gültiges Laufwerk.").arg(drive));
}

TDriveInfo::TDriveInfo(platform::DriveMap& map, ShellIconSource shellIcon)
    : FMap(map), FShellIcon(shellIcon ? std::move(shellIcon) : ShellIconSource(defaultShellIcon)) {
    // From 'A' (0x41) to '\' (0x5C) is 28 slots; "[" and "\" are set to dtRemote without asking
    // the map.
    for (char16_t c = u'A'; c <= u'\\'; ++c)
        slot(QChar(c)).DriveType = isLetter(QChar(c)) ? qint32(FMap.driveType(QChar(c))) : dtRemote;
    // Without a network the slot keeps its defaults: not valid, not ready, no names.
    if (FMap.networkPresent()) {
        TDriveInfoRec& net = slot(NetworkDrive);
        net.PIDL = QStringLiteral("\\");
        net.Valid = net.Enumerated = net.DriveReady = true;
        net.DisplayName = platform::DriveMap::networkDisplayName();
        net.PrettyName = net.LongPrettyName = net.DisplayName;
        net.ImageIndex = platform::IconNetworkNeighbourhood;
    }
}

TDriveInfo::~TDriveInfo() = default;

TDriveInfo& TDriveInfo::Create(platform::DriveMap& map) {
    // The previous table is destroyed here, so a reference taken earlier from Instance or Create
    // must not be kept across a new Create.
    instanceSlot() = std::make_unique<TDriveInfo>(map);
    return *instanceSlot();
}

TDriveInfo& TDriveInfo::Instance() {
    Q_ASSERT_X(instanceSlot(), "TDriveInfo::Instance", "the drive table was not created");
    return *instanceSlot();
}

bool TDriveInfo::Exists() {
    return instanceSlot() != nullptr;
}

TDriveInfoRec& TDriveInfo::slot(QChar drive) {
    CheckDriveChar(drive);
    // 'A' maps to 0 and '\' to 27, matching the 28 entries of FDrives.
    return FDrives[drive.unicode() - u'A'];
}

const TDriveInfoRec& TDriveInfo::slot(QChar drive) const {
    CheckDriveChar(drive);
    return FDrives[drive.unicode() - u'A'];
}

TDriveInfoRec TDriveInfo::Data(QChar drive) const {
    return slot(drive.toUpper());
}

int TDriveInfo::ImageIndex(QChar drive) {
    TDriveInfoRec& rec = slot(drive);
    if (!rec.Valid)
        return -1;
    // Zero and below count as unread, so an index of 0 is read again on every call.
    if (rec.ImageIndex <= 0)
        ReadDriveStatus(drive, dsImageIndex);
    return rec.ImageIndex;
}

QString TDriveInfo::nameOf(QChar drive, QString TDriveInfoRec::*field,
                           QString TDriveInfoRec::*readWhenEmpty) {
    // The read is always dsDisplayName alone, so for most drives no size is read; a CD-ROM also
    // gets readSize for its label.
    TDriveInfoRec& rec = slot(drive);
    if (!rec.Valid)
        return QString(drive) + u':';
    if ((rec.*readWhenEmpty).isEmpty())
        ReadDriveStatus(drive, dsDisplayName);
    return rec.*field;
}

QString TDriveInfo::DisplayName(QChar drive) {
    return nameOf(drive, &TDriveInfoRec::DisplayName, &TDriveInfoRec::DisplayName);
}

QString TDriveInfo::PrettyName(QChar drive) {
    return nameOf(drive, &TDriveInfoRec::PrettyName, &TDriveInfoRec::PrettyName);
}

// The long name is read together with the short one, so an empty short name decides.
QString TDriveInfo::LongPrettyName(QChar drive) {
    return nameOf(drive, &TDriveInfoRec::LongPrettyName, &TDriveInfoRec::PrettyName);
}

QString TDriveInfo::VolumeName(QChar drive, TVolumeDisplayStyle style) {
    switch (style) {
    case doDisplayName:
        return DisplayName(drive);
    case doLongPrettyName:
        return LongPrettyName(drive);
    default:
        return PrettyName(drive);
    }
}

bool TDriveInfo::ReadDriveStatus(QChar drive, int flags) {
    // The network slot is never read again: its facts are fixed at construction.
    drive = drive.toUpper();
    TDriveInfoRec& rec = slot(drive);
    if (drive == NetworkDrive)
        return true;
    if (!rec.Valid) {
        ResetDrive(drive);
        return true;
    }
    QString label;
    // A CD-ROM's display name comes from its volume label, which only readSize fetches, so asking
    // for the name alone still reads the size.
    const bool sizeRead = (flags & dsSize) || ((flags & dsDisplayName) && rec.DriveType == dtCDROM);
    if (sizeRead)
        readSize(drive, rec, label);
    if (flags & dsDisplayName)
        readDisplayName(drive, rec, label, flags & dsSize);
    if (flags & dsImageIndex)
        readImageIndex(drive, rec);
    return true;
}

void TDriveInfo::readSize(QChar letter, TDriveInfoRec& rec, QString& label) {
    // -1 marks sizes as unknown until the space query answers.
    rec.Size = rec.Free = -1;
    // A failed space query means no readable medium: the drive is not ready, and its
    // sizes stay unknown rather than reading 0.
    const auto space = FMap.diskSpace(letter);
    rec.DriveReady = space.has_value();
    if (space) {
        rec.Size = space->total;
        rec.Free = space->free;
    }
    if (!rec.DriveReady) {
        rec.DriveSerial = 0;
        return;
    }
    const auto volume = FMap.volumeInfo(letter);
    // Volume facts fail separately from space: the drive stays ready, its file-system facts are
    // cleared and the label stays empty.
    if (!volume) {
        rec.DriveSerial = 0;
        rec.FileSystemFlags = 0;
        rec.MaxFileNameLen = 0;
        rec.FileSystemName.clear();
        return;
    }
    rec.DriveSerial = volume->serial;
    rec.MaxFileNameLen = volume->maxNameLength;
    rec.FileSystemFlags = volume->fileSystemFlags;
    rec.FileSystemName = volume->fileSystemName;
    label = volume->label;
}

void TDriveInfo::readDisplayName(QChar letter, TDriveInfoRec& rec, const QString& label,
                                 bool sizeRead) {
    if (rec.DriveType == dtRemote) {
        // The desktop's name is kept for the display-name style; the pretty names show
        // the connection.
        rec.DisplayName = FMap.displayName(letter);
        const QString remote = FMap.remoteName(letter);
        if (remote.isEmpty()) {
            makePrettyNames(letter, rec);
            return;
        }
        // Trace for remote "\\srv\share\dir" on X: the last non-empty section is "dir", giving
        // PrettyName "X: dir" and LongPrettyName "X: \\srv\share\dir".
        const QString last = remote.section(u'\\', -1, -1, QString::SectionSkipEmpty);
        rec.PrettyName = QString(letter) + QStringLiteral(": ") + last;
        rec.LongPrettyName = QString(letter) + QStringLiteral(": ") + remote;
        return;
    }
    if (!rec.DriveReady && sizeRead) {
        // A floppy without a medium keeps whatever names it had, so an empty name stays empty and
        // is asked for again.
        if (rec.DriveType == dtFloppy)
            return;
        rec.DisplayName =
            rec.DriveType == dtCDROM ? QStringLiteral("CD-ROM") : FMap.displayName(letter);
        makePrettyNames(letter, rec);
        return;
    }
    // The " (E)" suffix matches what makePrettyNames cuts: label "Install" on E gives DisplayName
    // "Install (E)" and PrettyName "E: Install".
    if (rec.DriveType == dtCDROM)
        rec.DisplayName = (label.isEmpty() ? QStringLiteral("CD-ROM") : label) +
                          QStringLiteral(" (%1)").arg(letter);
    else
        rec.DisplayName = FMap.displayName(letter);
    makePrettyNames(letter, rec);
}

void TDriveInfo::readImageIndex(QChar letter, TDriveInfoRec& rec) {
    const int index = FShellIcon(letter, rec.DriveType);
    // Any index below 4 from the icon source means no icon of its own.
    rec.ImageIndex = index >= 4 ? index : fallbackIconIndex(rec.DriveType);
}

void TDriveInfo::ResetDrive(QChar drive) {
    TDriveInfoRec& rec = slot(drive);
    rec.PIDL.clear();
    // DriveType stays, so a drive that comes back through Load keeps its type until Load sets it
    // again.
    rec.Enumerated = rec.Valid = rec.DriveReady = false;
    rec.DisplayName.clear();
    rec.PrettyName.clear();
    rec.LongPrettyName.clear();
    rec.DriveSerial = 0;
    rec.Size = 0;
    rec.ImageIndex = -1;
}

bool TDriveInfo::IsValid(QChar drive) const {
    // Unlike the other per-slot calls, a character out of range yields false instead of raising.
    if (drive < FirstDrive || drive > LastDrive)
        return false;
    return FDrives[drive.unicode() - u'A'].Valid;
}

void TDriveInfo::SetValid(QChar drive, bool value) {
    slot(drive).Valid = value;
}

bool TDriveInfo::Load() {
    // Tracks which letters the map listed in this call; any letter not listed is reset below,
    // while the network slot and "[" are left alone.
    std::array<bool, 26> seen{};
    for (const QChar letter : FMap.letters()) {
        if (!isLetter(letter))
            continue;
        seen[letter.unicode() - u'A'] = true;
        TDriveInfoRec& rec = slot(letter);
        rec.Enumerated = rec.Valid = true;
        rec.PIDL = QString(letter) + QStringLiteral(":\\");
        rec.DriveType = FMap.driveType(letter);
    }
    for (char16_t c = u'A'; c <= u'Z'; ++c) {
        if (!seen[c - u'A'])
            ResetDrive(QChar(c));
    }
    return true;
}

bool TDriveInfo::GetDriveReadyViaShell(QChar drive) {
    // During shutdown nothing is asked and the stored readiness stays as it was.
    if (QCoreApplication::closingDown())
        return false;
    drive = drive.toUpper();
    TDriveInfoRec& rec = slot(drive);
    if (drive == NetworkDrive)
        return rec.DriveReady;
    // A slot that is not valid is stored as not ready without asking the map.
    rec.DriveReady = rec.Valid && FMap.isReady(drive);
    return rec.DriveReady;
}

bool TDriveInfo::IsShellFolderReadable(const QString& folder) {
    if (QCoreApplication::closingDown() || folder.isEmpty())
        return false;
    // A path the platform cannot turn into a host path counts as not readable.
    const auto host = platform::toHostPath(folder);
    return host && platform::isListableDirectory(*host);
}
