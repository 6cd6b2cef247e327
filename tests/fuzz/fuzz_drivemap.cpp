// The drive map file and the mount table: any bytes give a table of drives A: to Z: with
// absolute host roots, and the mount table gives each letter once.
#include "FuzzCheck.h"
#include "platform/MountTable.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("input"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }
    using namespace platform;
    const DriveTable map = readDriveMapFile(path);
    for (const DriveEntry& e : map.drives) {
        FUZZ_CHECK(e.letter >= u'A' && e.letter <= u'Z');
        FUZZ_CHECK(e.hostRoot.isEmpty() || e.hostRoot.startsWith('/'));
    }
    for (const NetworkShare& share : map.shares)
        FUZZ_CHECK(share.hostDir.startsWith('/'));

    parseMountInfo(bytes);
    QHash<QByteArray, QChar> sticky;
    const DriveTable mounts = driveTableFromMountInfo(path, sticky, {"/dev/sr0"});
    QSet<QChar> letters;
    for (const DriveEntry& e : mounts.drives) {
        FUZZ_CHECK(e.letter >= u'A' && e.letter <= u'Z');
        FUZZ_CHECK(!letters.contains(e.letter));
        letters.insert(e.letter);
    }
    return 0;
}
