#include "quickview/TTextLoader.h"

#include "platform/FileSystemOps.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>

namespace {

qint64 steadyMs() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

TTextLoader::TTextLoader(Question question, Clock clock)
    : FQuestion(std::move(question)), FClock(clock ? std::move(clock) : Clock(steadyMs)) {}

TTextLoader::Result TTextLoader::Load(const QString& hostPath) const {
    platform::fsops::EntryStat stat;
    if (const int error = platform::fsops::statTarget(QFile::encodeName(hostPath), stat))
        return {{}, false, error};
    if (stat.type != platform::fsops::EntryType::File)
        return {{}, false, stat.type == platform::fsops::EntryType::Directory ? EISDIR : EINVAL};
    QFile file(hostPath);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, false, file.error() == QFile::PermissionsError ? EACCES : EIO};
    return Load(file);
}

TTextLoader::Result TTextLoader::Load(QIODevice& device) const {
    Result result;
    qint64 deadline = FClock() + kDeadlineMs;
    bool asking = bool(FQuestion);
    while (true) {
        const QByteArray chunk = device.read(FChunk);
        if (chunk.isEmpty())
            break;
        result.bytes.append(chunk);
        if (device.atEnd())
            break;
        if (!GoesOn(result.bytes.size(), deadline, asking)) {
            result.partial = true;
            return result;
        }
    }
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    if (file && file->error() != QFileDevice::NoError)
        result.error = EIO;
    return result;
}

bool TTextLoader::GoesOn(qint64 read, qint64& deadline, bool& asking) const {
    if (!asking)
        return true;
    const qint64 now = FClock();
    if (now <= deadline)
        return true;
    if (read < kQuietBytes) {
        deadline = now + kDeadlineMs;
        return true;
    }
    asking = false;
    return FQuestion(double(read) / 1048576.0);
}
