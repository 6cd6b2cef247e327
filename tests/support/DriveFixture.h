#pragma once

#include "platform/DriveMap.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A temporary tree with a drive map file describing it, installed as the
// process-wide drive map. Nothing of the machine's real drives is visible.
class DriveFixture {
public:
    explicit DriveFixture(const QByteArray& mapText = defaultMap()) {
        QDir root(FDir.path());
        for (const char* sub : {"c", "cd", "share", "ram"})
            root.mkpath(QString::fromLatin1(sub));
        writeMap(mapText);
        qputenv("NORVANE_DRIVES", mapPath().toLocal8Bit());
        platform::DriveMap::setInstance(platform::DriveMap::fromMapFile(mapPath()));
    }
    ~DriveFixture() { platform::DriveMap::setInstance(nullptr); }

    // Paths in the map are relative to the map file's folder.
    static QByteArray defaultMap() {
        return "[C]\nPath=c\nType=fixed\n"
               "[D]\nPath=cd\nType=cdrom\nLabel=DATA\nSerial=1234-ABCD\n"
               "[E]\nType=removable\n"
               "[R]\nPath=ram\nType=ramdisk\n"
               "[Network]\nPresent=1\n\\\\SRV\\SHARE=share\n";
    }

    void writeMap(const QByteArray& text) {
        QFile file(mapPath());
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(text);
    }

    QString mapPath() const { return FDir.filePath(QStringLiteral("drives.ini")); }
    QString path(const QString& relative) const { return FDir.filePath(relative); }
    QByteArray hostPath(const QString& relative) const { return QFile::encodeName(path(relative)); }

    void makeFile(const QString& relative, const QByteArray& content = {}) const {
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile file(path(relative));
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }

private:
    QTemporaryDir FDir;
};
