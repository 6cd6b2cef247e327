#pragma once

#include <QByteArray>

#include <atomic>

namespace platform {

// What lies below a folder.
struct TreeCount {
    quint64 bytes = 0;   // 64-bit sum of the sizes of the regular files; folders add 0
    quint64 files = 0;   // everything that is not a folder: files, links, special files
    quint64 folders = 0; // below the folder; the folder itself is not counted
    // False when the listing of a folder failed partway or the count was cancelled: the
    // numbers are then too small and must not be shown as a result.
    bool complete = true;
};

// Adds to count what lies below the folder hostFolder. Links are counted as entries and
// never followed; a folder on another device than device is counted but not entered, nor are
// /proc, /sys, /dev and /run. A folder that cannot be opened at all counts as complete and
// empty. Yields the processor before each folder and stops soon after cancel becomes true.
// Returns count.complete. Safe to run on any thread.
bool countTreeInto(const QByteArray& hostFolder, quint64 device, TreeCount& count,
                   const std::atomic<bool>& cancel);

// Counts what lies below hostFolder on its own device. When hostFolder is not a folder (a
// link to one included), the count is complete and empty.
TreeCount countTree(const QByteArray& hostFolder, const std::atomic<bool>& cancel);

// True for /proc, /sys, /dev, /run and what lies below them: no scan enters them.
bool isPseudoFileSystemPath(const QByteArray& hostPath);

// Lowers the calling thread to the lowest scheduling priority (nice 19) for the rest of its
// life; for threads that only do background work.
void lowerThreadPriority();

} // namespace platform
