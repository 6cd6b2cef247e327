#pragma once

#include <QByteArray>
#include <QList>

#include <atomic>

// What lies in and under a set of files and folders, counted as the properties show it.
struct TSizeCount {
    quint64 Bytes = 0;
    quint64 Files = 0;
    quint64 Folders = 0; // below the given items; a given folder is not counted
    bool Cancelled = false;
};

// Counts the host paths given: a file (or a link, counted as itself, never followed) adds
// its size; a folder adds everything below it, staying on the folder's own device and
// leaving out /proc, /sys, /dev and /run. Unreadable folders count as empty. Stops soon
// after cancel becomes true (Cancelled then set). Safe to run on a worker thread.
TSizeCount CountSize(const QList<QByteArray>& hostPaths, const std::atomic<bool>& cancel);
