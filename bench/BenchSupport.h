#pragma once

#include "platform/DriveMap.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

// Shared by the benchmarks: they build their test trees and time their runs the same way.

// The wall-clock seconds one run takes.
inline double seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of runs runs, after one that warms the caches.
inline double best(const std::function<void()>& run, int runs = 3) {
    run();
    double result = 1e9;
    for (int i = 0; i < runs; ++i)
        result = std::min(result, seconds(run));
    return result;
}

// Creates count empty files "Document 000000.txt" ... in dir; false on the first failure.
inline bool createEmptyFiles(const QByteArray& dir, int count) {
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
    if (dirFd < 0)
        return false;
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "Document %06d.txt", i);
        const int fd = ::openat(dirFd, name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) {
            ::close(dirFd);
            return false;
        }
        ::close(fd);
    }
    ::close(dirFd);
    return true;
}

// Creates or removes one file in dir; false on failure.
inline bool createNamedFile(const QByteArray& dir, const QByteArray& name) {
    const QByteArray path = dir + '/' + name;
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

inline bool removeNamedFile(const QByteArray& dir, const QByteArray& name) {
    return ::unlink((dir + '/' + name).constData()) == 0;
}

// A private folder for one benchmark's files, under $NORVANE_BENCH_DIR (else /tmp), removed
// at the end, with a drive map of its own.
class TBenchFolder {
public:
    TBenchFolder()
        : FParent(qEnvironmentVariableIsSet("NORVANE_BENCH_DIR")
                      ? qEnvironmentVariable("NORVANE_BENCH_DIR")
                      : QStringLiteral("/tmp")),
          FTmp(FParent + QStringLiteral("/norvane-bench-XXXXXX")) {}

    QString Path() const { return FTmp.path(); }
    QByteArray Host(const QString& relative) const {
        return QFile::encodeName(FTmp.path() + u'/' + relative);
    }

    // Makes the folder relative and, unless count is 0, that many empty files in it; says so
    // on stderr and returns false when it cannot.
    bool MakeFolder(const QString& relative, int count = 0) const {
        const QByteArray dir = Host(relative);
        if (FTmp.isValid() && mkdir(dir.constData(), 0755) == 0 &&
            (count == 0 || createEmptyFiles(dir, count)))
            return true;
        std::fprintf(stderr, "cannot create the test folder under %s\n", qPrintable(FParent));
        return false;
    }

    // Writes a drive map with C: on the folder relative (file "drives.ini" here) and makes it
    // the process's drive map; false when it cannot be written.
    bool MapDriveC(const QString& relative) const {
        const QString path = FTmp.path() + QStringLiteral("/drives.ini");
        QFile map(path);
        if (!map.open(QIODevice::WriteOnly) ||
            map.write("[C]\nPath=" + Host(relative) + "\nType=fixed\n") < 0)
            return false;
        map.close();
        platform::DriveMap::setInstance(platform::DriveMap::fromMapFile(path));
        return true;
    }

private:
    QString FParent;
    QTemporaryDir FTmp;
};
