#pragma once

#include "platform/WinPath.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>

// Files copied or moved from a floppy disk are read through once before anything is copied,
// so that a bad sector shows (and the file can be left out) before a half-done copy.

// True when the sources come from a floppy disk: the first lies on A: or B:, a removable
// drive, and they are not exactly one folder (a folder's files are read as they are copied).
bool NeedsFloppySourceCheck(const QStringList& sources);

// What the user decides about a file that could not be read.
enum class TSourceCheckAnswer { Ignore, Cancel };

// What a source check reports while it reads and asks when a file cannot be read.
struct TSourceCheckUi {
    // Before each source: its path, how many were checked and how many there are.
    std::function<void(const QString& path, int checked, int total)> Progress;
    std::function<TSourceCheckAnswer(const QString& path)> AskOnError;
};

// Reads every source file (platform::fsops::readThrough), from the last to the first; folders,
// links and other entries are passed over, the copy reports what is wrong with them. A file the
// user ignores leaves sources, and its identity the identities when they are given (one per
// source). False when the user cancelled or no source is left.
bool CheckFloppySources(QStringList& sources, QList<platform::FileIdentity>* identities,
                        const TSourceCheckUi& ui);

// The check a file operator runs on its sources just before a copy or move; false cancels
// the operation. Installed by the window, which shows the progress and asks.
using TSourceCheck =
    std::function<bool(QStringList& sources, QList<platform::FileIdentity>* identities)>;
