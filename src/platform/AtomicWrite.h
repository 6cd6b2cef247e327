#pragma once

#include <QByteArray>

namespace platform {

// Replaces the file at hostPath with bytes so that a crash, a full disk or a failed write
// leaves either the old content or the new one, never a mix or an empty file: the bytes go
// to a new sibling created exclusively under a unique name, are made durable, and the
// sibling is then renamed over the file. A file that exists keeps its mode bits; a new one
// gets 0644 less the umask. A link at hostPath stays: the file it points to is replaced.
// Returns 0, or the errno value of the step that failed (the sibling is then removed and
// the old file is untouched).
int writeFileAtomically(const QByteArray& hostPath, const QByteArray& bytes);

// Puts a cache file (a thumbnail) in place for the user alone: the bytes go to a new sibling
// created exclusively with mode 0600, never through a link, and the sibling is renamed over
// hostPath, so a reader sees the old file or the whole new one. Nothing is synced: a cache
// entry lost in a crash is simply made again. Returns 0 or the errno value of the failed step.
int writeCacheFile(const QByteArray& hostPath, const QByteArray& bytes);

// Writes all of bytes to the open descriptor fd, going on after interruptions and short
// writes. Returns 0, or the errno value of the write that failed (EIO when a write wrote
// nothing).
int writeAll(int fd, const QByteArray& bytes);

} // namespace platform
