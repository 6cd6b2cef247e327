#pragma once

#include "platform/FileTime.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace platform {

// One directory entry as Windows' FindFirstFile/FindNextFile report it.
struct FindRecord {
    QString name;           // the Windows name (host name mapped with hostNameToWindows)
    QString alternateName;  // the generated 8.3 alias; empty when none or not asked for
    quint32 attributes = 0; // FileAttribute bits, as attributesFromFacts gives them
    qint64 size = 0;        // 0 for directories and dangling links
    FileTime lastWriteTime = 0;
    FileTime creationTime = 0; // 0 where the file system records no birth time
    FileTime lastAccessTime = 0;
    quint64 device = 0; // of the entry itself, also for a symbolic link
    quint64 inode = 0;
};

struct FindOptions {
    // Fill alternateName. Costs a sort of the directory's names that are not 8.3 names,
    // and makes enumerateDirectory hand out records only after the whole directory has
    // been read (the aliases depend on all names). The aliases count as handed out: each
    // keeps naming its entry or nothing (ShortNames.h).
    bool shortNames = false;
    // Only what is or may be a directory: entries the file system already reports as another
    // kind (regular files, devices, fifos, sockets) are skipped without being examined, so a
    // folder of 100,000 files costs one read of its names. Links and entries of unknown kind
    // are examined and reported as usual; the caller keeps those that are directories.
    bool directoriesOnly = false;
};

// Called for each entry; return false to stop the enumeration (a cancel check for huge
// directories belongs here).
using FindCallback = std::function<bool(const FindRecord&)>;

// Lists hostDir, calling callback for every entry except "." and "..", in the order the
// file system gives them. A symbolic link is reported as itself (reparse point, its own
// device and inode) with the type, size and times of its target when it has one. An entry
// that vanishes while the directory is read is left out; one that cannot be examined is
// reported with its name and type only.
//
// Stored DOS attributes (user.DOSATTRIB) are read only on file systems that hold user
// extended attributes, and there only when the directory itself carries one or one of its
// first entries does: setFileAttributes marks the directory when it stores a value, and
// Samba and Wine store one on every file and directory they create.
//
// Returns 0, ECANCELED when the callback stopped it, or the errno of opening or reading
// the directory.
int enumerateDirectory(const QByteArray& hostDir, const FindCallback& callback,
                       const FindOptions& options = {});

// Lists hostDir like enumerateDirectory, examining its entries on as many threads as there
// are callbacks: the names are read first, a first few entries are examined on the calling
// thread (so that one decision on stored DOS attributes holds for all), and the rest is cut
// into one share per callback; callbacks[0] runs on the calling thread, each other on a
// thread of its own, so a callback sees only its own calls and needs no lock. Which share an
// entry falls into is unspecified. No short names (they need every name first anyway).
// Returns 0, ECANCELED when a callback stopped it (the others stop at their next entry), or
// the errno of opening or reading the directory.
// counted, when given, hears the number of names read on the calling thread before any entry
// is examined (the caller may make room for them).
int enumerateDirectoryInParts(const QByteArray& hostDir, const std::vector<FindCallback>& callbacks,
                              const FindOptions& options = {},
                              const std::function<void(size_t)>& counted = {});

// The record of the single entry hostPath (a final symbolic link is not followed), with
// its stored DOS attributes read whenever the file system can hold them. Returns 0 or the
// errno; record is left unchanged on failure.
int statFindRecord(const QByteArray& hostPath, FindRecord& record, const FindOptions& options = {});

} // namespace platform
