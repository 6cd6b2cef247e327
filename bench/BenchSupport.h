#pragma once

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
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
