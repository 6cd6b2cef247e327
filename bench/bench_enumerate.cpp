// Lists a directory of 100,000 empty files with the platform's enumeration and with a
// plain readdir + statx loop in the same process, warm cache, best of three runs.

#include "platform/FileAttributes.h"
#include "platform/FindFile.h"

#include "BenchSupport.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Every timed run must list exactly this many entries; bestSeconds reports any other count on
// stderr.
constexpr int kFiles = 100000;
constexpr int kRuns = 3;

// Counts what one run saw, the entries and the sum of their sizes, so each run can be checked
// against kFiles.
struct Totals {
    qint64 entries = 0;
    qint64 bytes = 0;
};

// The reference: what any lister must do at least.
Totals plainReaddirStatx(const QByteArray& dir, bool readXattr) {
    Totals totals;
    DIR* d = opendir(dir.constData());
    if (!d)
        return totals;
    const int fd = dirfd(d);
    QByteArray path = dir + '/';
    const qsizetype prefix = path.size();
    char value[256];
    while (const dirent* e = readdir(d)) {
        // The "." and ".." entries are skipped, and an entry whose statx fails is not counted, so
        // a shortfall shows up in bestSeconds' check.
        if (e->d_name[0] == '.' &&
            (e->d_name[1] == '\0' || (e->d_name[1] == '.' && e->d_name[2] == '\0')))
            continue;
        struct statx sx;
        // The statx call is relative to the directory's descriptor, so no path is built for it.
        // Symlinks are not followed, and AT_STATX_DONT_SYNC lets a network file system answer from
        // its cache.
        if (statx(fd, e->d_name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC,
                  STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_BTIME |
                      STATX_INO,
                  &sx) != 0)
            continue;
        // lgetxattr needs a full path. The buffer keeps the "dir/" prefix, and only the name after
        // it is replaced on each entry. The value read is thrown away: only the cost of reading it
        // is measured.
        if (readXattr) {
            path.truncate(prefix);
            path.append(e->d_name);
            (void)lgetxattr(path.constData(), "user.DOSATTRIB", value, sizeof value);
        }
        ++totals.entries;
        totals.bytes += qint64(sx.stx_size);
    }
    closedir(d);
    return totals;
}

Totals platformEnumeration(const QByteArray& dir, bool shortNames) {
    Totals totals;
    platform::FindOptions options;
    options.shortNames = shortNames;
    platform::enumerateDirectory(
        dir,
        [&](const platform::FindRecord& r) {
            ++totals.entries;
            // Adds the alternate name's length to the byte total, next to the size.
            totals.bytes += r.size + r.alternateName.size();
            return true;
        },
        options);
    return totals;
}

// Makes one untimed run first, then keeps the fastest of kRuns runs. A run that lists a count
// other than kFiles is reported on stderr, but its time still counts.
double bestSeconds(const std::function<Totals()>& run) {
    run(); // warm the caches once
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const Totals totals = run();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (totals.entries != kFiles)
            std::fprintf(stderr, "listed %lld entries, expected %d\n",
                         static_cast<long long>(totals.entries), kFiles);
        best = std::min(best, elapsed.count());
    }
    return best;
}

// On Linux ru_maxrss is the process's peak so far, in KiB. It therefore also covers every case run
// before the call.
long peakKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void report(const char* name, double ours, double ref, bool withPeak = false) {
    std::printf("%s ours=%.4f ref=%.4f ratio=%.2f", name, ours, ref, ours / ref);
    if (withPeak)
        std::printf(" peak_kib=%ld", peakKib());
    std::printf("\n");
    std::fflush(stdout);
}

// Matches statfs's f_type against four listed values. Returns "unknown" when statfs fails and
// "other" when nothing matches.
const char* fileSystemName(const QByteArray& dir) {
    struct statfs fs;
    if (statfs(dir.constData(), &fs) != 0)
        return "unknown";
    switch (fs.f_type) {
    case 0xEF53:
        return "ext4";
    case 0x01021994:
        return "tmpfs";
    case 0x9123683E:
        return "btrfs";
    case 0x58465342:
        return "xfs";
    default:
        return "other";
    }
}

} // namespace

int main() {
    // NORVANE_BENCH_DIR picks another file system to measure on (a tmpfs, a network mount).
    const QString parent = qEnvironmentVariableIsSet("NORVANE_BENCH_DIR")
                               ? qEnvironmentVariable("NORVANE_BENCH_DIR")
                               : QStringLiteral("/tmp");
    QTemporaryDir tmp(parent + QStringLiteral("/norvane-bench-XXXXXX"));
    const QByteArray dir = QFile::encodeName(tmp.path());
    if (!tmp.isValid() || !createEmptyFiles(dir, kFiles)) {
        std::fprintf(stderr, "cannot create the test directory under %s\n", qPrintable(parent));
        return 1;
    }
    // The file system name goes to stderr, so stdout carries only the report lines.
    std::fprintf(stderr, "bench_enumerate: %d files on %s\n", kFiles, fileSystemName(dir));

    // Both plain enumeration cases are compared with this one reference, which reads no extended
    // attributes.
    const double ref = bestSeconds([&] { return plainReaddirStatx(dir, false); });
    report("enumerate_100k", bestSeconds([&] { return platformEnumeration(dir, false); }), ref);
    report("enumerate_100k_shortnames", bestSeconds([&] { return platformEnumeration(dir, true); }),
           ref, true);

    // A directory Samba or Wine wrote: every entry's stored value is read, on both sides.
    if (platform::setFileAttributes(dir + "/Document 000000.txt", platform::FileAttributeHidden) ==
        0) {
        // Runs only when setFileAttributes returned 0 for the first file. Here the reference is
        // re-timed with an lgetxattr of user.DOSATTRIB for every entry.
        report("enumerate_100k_dosattrib",
               bestSeconds([&] { return platformEnumeration(dir, false); }),
               bestSeconds([&] { return plainReaddirStatx(dir, true); }));
    }
    return 0;
}
