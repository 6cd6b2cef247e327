/*
 * The path overload checks the link target with statTarget before opening it and turns a non-file
 * into an errno. The device overload appends reads of FChunk bytes until an empty read or the end
 * of the device, asking the deadline only between chunks.
 */
#include "quickview/TTextLoader.h"

#include "platform/FileSystemOps.h"

#include <QFile>

#include <cerrno>

TTextLoader::Result TTextLoader::Load(const QString& hostPath, TLoadDeadline& deadline) const {
    platform::fsops::EntryStat stat;
    if (const int error = platform::fsops::statTarget(QFile::encodeName(hostPath), stat))
        return {{}, false, error};
    if (stat.type != platform::fsops::EntryType::File)
        return {{}, false, stat.type == platform::fsops::EntryType::Directory ? EISDIR : EINVAL};
    QFile file(hostPath);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, false, file.error() == QFile::PermissionsError ? EACCES : EIO};
    return Load(file, deadline);
}

TTextLoader::Result TTextLoader::Load(QIODevice& device, TLoadDeadline& deadline) const {
    Result result;
    while (true) {
        const QByteArray chunk = device.read(FChunk);
        if (chunk.isEmpty())
            break;
        result.bytes.append(chunk);
        // Checked before the deadline, so a file that ends within this chunk is never reported as
        // partial.
        if (device.atEnd())
            break;
        if (!deadline.GoesOn(result.bytes.size())) {
            result.partial = true;
            return result;
        }
    }
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    // Only a file device reports a read error; the bytes read so far are kept with EIO.
    if (file && file->error() != QFileDevice::NoError)
        result.error = EIO;
    return result;
}
