#pragma once

#include <QByteArray>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

// Shared by the benchmarks: they build their test trees the same way.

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
