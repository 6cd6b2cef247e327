/*
 * Lists a directory's entries, or a single path, as FindRecords carrying a Windows name, size,
 * FILETIMEs, attributes and, optionally, a short alias. EntryReader does the work for each entry:
 * a statx that does not follow links, a second statx for a link's target, and a user.DOSATTRIB
 * read that DosAttribPolicy limits per directory. readEntries hands records to the callback as
 * they are read, unless short names are wanted; then all records are collected first, because
 * aliases depend on the whole set of names. enumerateDirectoryInParts reads every name up front,
 * then splits the per-entry work across threads, one callback per part.
 */
#include "platform/FindFile.h"

#include "platform/FileAttributes.h"
#include "platform/NameMapping.h"
#include "platform/ShortNames.h"

#include <QList>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Only what a find record needs; AT_STATX_DONT_SYNC lets network file systems answer
// from their cache.
constexpr unsigned kStatxMask =
    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_BTIME | STATX_INO;
// AT_SYMLINK_NOFOLLOW makes the first statx describe a link itself; followLink repeats the call
// without it.
constexpr int kStatxFlags = AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC;

// How many entries are asked for a stored value in a directory that carries none itself,
// before the remaining entries are taken to have none either.
constexpr int kDosAttribSample = 32;

bool isDotOrDotDot(const char* n) {
    return n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'));
}

quint64 deviceOf(const struct statx& sx) {
    return makedev(sx.stx_dev_major, sx.stx_dev_minor);
}

// When to read user.DOSATTRIB for the entries of one directory.
class DosAttribPolicy {
public:
    enum Mode { Never, Sample, Always };

    // A device that cannot hold user xattrs turns reading off for the whole directory, before any
    // entry is touched.
    DosAttribPolicy(int dirFd, quint64 device, Mode wanted) : m_device(device), m_mode(wanted) {
        if (m_mode == Never || userXattrSupport(device) == XattrSupport::No) {
            m_mode = Never;
            return;
        }
        // If the directory itself carries a stored value, every entry is read without sampling.
        if (m_mode == Sample && directoryHasValue(dirFd))
            m_mode = Always;
    }

    // In Sample mode, entries are read until kDosAttribSample misses on the directory's own
    // device; after that, every read is skipped.
    bool shouldRead(quint64 device) const {
        if (m_mode == Never)
            return false;
        if (device != m_device) // a mount point inside the directory
            return userXattrSupport(device) != XattrSupport::No;
        return m_mode == Always || m_sampled < kDosAttribSample;
    }

    // Records the answer of one read, so that one stored value switches to reading all.
    void noteRead(quint64 device, bool found) {
        if (device != m_device)
            return;
        if (found)
            m_mode = Always;
        else if (m_mode == Sample)
            ++m_sampled;
        // Support is asked again after each read, so a device reported as lacking it stops further
        // reads.
        if (userXattrSupport(device) == XattrSupport::No)
            m_mode = Never;
    }

private:
    // A size-only query (null buffer, size 0) just tests whether the attribute exists on the
    // directory.
    bool directoryHasValue(int dirFd) {
        if (fgetxattr(dirFd, "user.DOSATTRIB", nullptr, 0) >= 0)
            return true;
        // Any other error, such as the attribute being absent, leaves the mode as it is.
        if (errno == ENOTSUP || errno == EOPNOTSUPP)
            m_mode = Never;
        return false;
    }

    quint64 m_device;
    Mode m_mode;
    int m_sampled = 0;
};

// Reads entries of one open directory into find records.
class EntryReader {
public:
    // m_path holds the directory path with a trailing slash; each entry's name is appended after
    // m_prefixLength, so the buffer is reused rather than rebuilt for every entry.
    EntryReader(int dirFd, const QByteArray& dirPath, quint64 device, DosAttribPolicy::Mode mode)
        : m_dirFd(dirFd), m_policy(dirFd, device, mode), m_path(dirPath) {
        if (!m_path.endsWith('/'))
            m_path.append('/');
        m_prefixLength = m_path.size();
    }

    // False when the entry no longer exists.
    bool read(const char* name, unsigned char dirType, FindRecord& record) {
        // The record is reset first, so the same object can be reused for every entry.
        record = FindRecord();
        record.name = hostNameToWindows(name, qsizetype(strlen(name)));
        struct statx sx;
        // An entry that vanished since readdir is skipped; any other failure still yields a
        // record, with attributes taken only from the dirent type.
        if (statx(m_dirFd, name, kStatxFlags, kStatxMask, &sx) != 0) {
            if (errno == ENOENT)
                return false;
            fillFromDirType(name, dirType, record);
            return true;
        }
        record.device = deviceOf(sx);
        record.inode = sx.stx_ino;
        AttributeFacts facts;
        facts.mode = sx.stx_mode;
        facts.statxAttributes = sx.stx_attributes;
        facts.dotName = name[0] == '.';
        if (S_ISLNK(sx.stx_mode)) {
            facts.symbolicLink = true;
            followLink(name, sx, facts);
        } else {
            // Stored attributes are read only for entries that are not links; a link's facts come
            // from its target's mode.
            facts.stored = storedAttributes(name, record.device);
        }
        fillFromStatx(sx, facts.mode, record);
        record.attributes = attributesFromFacts(facts);
        return true;
    }

private:
    // The type and times of a link's target; a dangling link keeps its own.
    void followLink(const char* name, struct statx& sx, AttributeFacts& facts) {
        struct statx target;
        // Without AT_SYMLINK_NOFOLLOW this statx resolves the link; if it fails, the record
        // reports size 0 but keeps the link's own mode and times.
        if (statx(m_dirFd, name, AT_STATX_DONT_SYNC, kStatxMask, &target) != 0) {
            sx.stx_size = 0;
            return;
        }
        facts.mode = target.stx_mode;
        facts.statxAttributes = target.stx_attributes;
        sx.stx_size = target.stx_size;
        sx.stx_atime = target.stx_atime;
        sx.stx_mtime = target.stx_mtime;
        sx.stx_btime = target.stx_btime;
        // The birth-time bit comes from the target's answer, so the link's own creation time is
        // not used for a target lacking one.
        sx.stx_mask = (sx.stx_mask & ~unsigned(STATX_BTIME)) | (target.stx_mask & STATX_BTIME);
    }

    std::optional<quint32> storedAttributes(const char* name, quint64 device) {
        if (!m_policy.shouldRead(device))
            return std::nullopt;
        // Drops the previous entry's name, leaving the directory prefix before the new name is
        // appended.
        m_path.truncate(m_prefixLength);
        m_path.append(name);
        const std::optional<DosAttribValue> value = readDosAttrib(m_path.constData(), device);
        m_policy.noteRead(device, value.has_value());
        if (!value)
            return std::nullopt;
        return value->attributes;
    }

    static void fillFromStatx(const struct statx& sx, quint32 mode, FindRecord& record) {
        // Directories always report size 0, whatever size statx gives them.
        record.size = S_ISDIR(mode) ? 0 : qint64(sx.stx_size);
        record.lastWriteTime = fileTimeFromStatx(sx.stx_mtime);
        record.lastAccessTime = fileTimeFromStatx(sx.stx_atime);
        // Without a birth time from the file system, creationTime keeps the value FindRecord()
        // gave it.
        if (sx.stx_mask & STATX_BTIME)
            record.creationTime = fileTimeFromStatx(sx.stx_btime);
    }

    // Hidden is decided on the host name: the Windows name of "..." begins with U+F02E.
    static void fillFromDirType(const char* name, unsigned char dirType, FindRecord& record) {
        AttributeFacts facts;
        // The mode is built only from the dirent type, plus S_IWUSR.
        facts.mode = dirType == DT_DIR ? S_IFDIR | S_IWUSR : S_IFREG | S_IWUSR;
        facts.symbolicLink = dirType == DT_LNK;
        facts.dotName = name[0] == '.';
        record.attributes = attributesFromFacts(facts);
    }

    int m_dirFd;
    DosAttribPolicy m_policy;
    QByteArray m_path;
    qsizetype m_prefixLength;
};

// The aliases are handed out to the caller, so they are recorded as such (ShortNames.h).
void assignShortNames(QList<FindRecord>& records, const std::optional<DirectoryKey>& dir) {
    QList<QString> names;
    names.reserve(records.size());
    for (const FindRecord& record : records)
        names.append(record.name);
    // With a directory key the aliases are registered through handOutAliases; without one, a table
    // local to this call is built from the same names.
    const ShortNameTable table = dir ? handOutAliases(*dir, names) : ShortNameTable(names);
    for (FindRecord& record : records)
        record.alternateName = table.alias(record.name);
}

// Short names must be assigned before any record reaches the callback; a callback returning false
// stops delivery with ECANCELED.
int deliver(QList<FindRecord>& records, const std::optional<DirectoryKey>& dir,
            const FindCallback& callback) {
    assignShortNames(records, dir);
    for (const FindRecord& record : records) {
        if (!callback(record))
            return ECANCELED;
    }
    return 0;
}

int readEntries(DIR* dir, EntryReader& reader, const FindCallback& callback,
                const FindOptions& options) {
    // The directory key is looked up only when short names are wanted.
    const std::optional<DirectoryKey> key =
        options.shortNames ? directoryKey(dirfd(dir)) : std::nullopt;
    QList<FindRecord> pending;
    FindRecord record;
    for (;;) {
        // errno is cleared before readdir, so a null result can be told apart: end of the
        // directory or an error.
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry)
            break;
        // Links and DT_UNKNOWN entries are kept too, because their real type is not known without
        // a statx.
        if (options.directoriesOnly && entry->d_type != DT_DIR && entry->d_type != DT_LNK &&
            entry->d_type != DT_UNKNOWN)
            continue;
        if (isDotOrDotDot(entry->d_name) || !reader.read(entry->d_name, entry->d_type, record))
            continue;
        // With short names, records wait in pending; the moved-from record is reset by the next
        // read.
        if (options.shortNames)
            pending.append(std::move(record));
        else if (!callback(record))
            return ECANCELED;
    }
    if (errno != 0)
        return errno;
    // A readdir error is returned before any buffered record is delivered.
    return options.shortNames ? deliver(pending, key, callback) : 0;
}

} // namespace

namespace {

// Opens hostDir for reading its names, with its facts in st; 0 or the errno. The caller
// closes dir.
int openDirectory(const QByteArray& hostDir, DIR*& dir, struct stat& st) {
    const int fd = open(hostDir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // On success the DIR owns fd, and closedir closes it; on failure fd is still ours and is
    // closed here.
    dir = fdopendir(fd);
    if (!dir) {
        const int error = errno;
        close(fd);
        return error;
    }
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        closedir(dir);
        dir = nullptr;
        return error;
    }
    return 0;
}

} // namespace

int enumerateDirectory(const QByteArray& hostDir, const FindCallback& callback,
                       const FindOptions& options) {
    DIR* dir = nullptr;
    struct stat st;
    if (const int error = openDirectory(hostDir, dir, st))
        return error;
    // The device from fstat is what DosAttribPolicy compares entries against, in order to spot
    // mount points.
    EntryReader reader(dirfd(dir), hostDir, quint64(st.st_dev), DosAttribPolicy::Sample);
    const int result = readEntries(dir, reader, callback, options);
    closedir(dir);
    return result;
}

namespace {

// The names of a directory as one block of text: each name ends in a NUL, and offsets says
// where each begins, so 100,000 names cost two allocations instead of 100,000.
struct NameBlock {
    QByteArray text;
    std::vector<std::pair<qsizetype, unsigned char>> entries; // offset, d_type
};

// Returns errno as left by readdir, 0 at a normal end; names are stored with their NUL, and each
// pair records where a name starts.
int readNames(DIR* dir, const FindOptions& options, NameBlock& block) {
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry)
            break;
        if (isDotOrDotDot(entry->d_name))
            continue;
        if (options.directoriesOnly && entry->d_type != DT_DIR && entry->d_type != DT_LNK &&
            entry->d_type != DT_UNKNOWN)
            continue;
        block.entries.emplace_back(block.text.size(), entry->d_type);
        block.text.append(entry->d_name, qsizetype(strlen(entry->d_name)) + 1);
    }
    return errno;
}

} // namespace

int enumerateDirectoryInParts(const QByteArray& hostDir, const std::vector<FindCallback>& callbacks,
                              const FindOptions& options,
                              const std::function<void(size_t)>& counted) {
    // At least one callback is needed: callbacks[0] runs on the calling thread.
    if (callbacks.empty())
        return EINVAL;
    DIR* dir = nullptr;
    struct stat st;
    if (const int error = openDirectory(hostDir, dir, st))
        return error;
    NameBlock names;
    if (const int error = readNames(dir, options, names)) {
        closedir(dir);
        return error;
    }
    // counted learns the number of entries before any record is delivered.
    if (counted)
        counted(names.entries.size());
    EntryReader first(dirfd(dir), hostDir, quint64(st.st_dev), DosAttribPolicy::Sample);
    std::atomic<bool> stopped = false;
    const auto examine = [&](EntryReader& reader, const FindCallback& callback, size_t from,
                             size_t to) {
        FindRecord record;
        // The relaxed stop flag lets other parts finish their current entry after one callback
        // returns false.
        for (size_t i = from; i < to && !stopped.load(std::memory_order_relaxed); ++i) {
            const auto& [offset, type] = names.entries[i];
            if (reader.read(names.text.constData() + offset, type, record) && !callback(record))
                stopped = true;
        }
    };
    // The sample of stored values is taken here, before the readers are copied.
    const size_t count = names.entries.size();
    const size_t sampled = std::min<size_t>(count, kDosAttribSample);
    // The sample runs alone on the first reader, so the Sample/Always decision is settled before
    // any thread starts.
    examine(first, callbacks[0], 0, sampled);
    const size_t parts = callbacks.size();
    // Ceiling division: with count 132, sampled 32 and 4 parts, share is 25, so part 0 takes 32 to
    // 57, and parts 1 to 3 take 57 to 82, 82 to 107 and 107 to 132.
    const size_t share = (count - sampled + parts - 1) / parts;
    // Each thread reads with its own copy, made before any of them runs.
    std::vector<EntryReader> readers(parts - 1, first);
    std::vector<std::thread> threads;
    for (size_t part = 1; part < parts; ++part) {
        const size_t from = std::min(count, sampled + part * share);
        const size_t to = std::min(count, from + share);
        if (from < to) {
            // Each part passes its records to its own callback on its own thread, so different
            // callbacks run at the same time.
            threads.emplace_back(
                [&, from, to, part] { examine(readers[part - 1], callbacks[part], from, to); });
        }
    }
    examine(first, callbacks[0], sampled, std::min(count, sampled + share));
    // All threads are joined before closedir and before names goes out of scope, since the lambdas
    // use both by reference.
    for (std::thread& thread : threads)
        thread.join();
    closedir(dir);
    return stopped ? ECANCELED : 0;
}

int statFindRecord(const QByteArray& hostPath, FindRecord& record, const FindOptions& options) {
    const qsizetype slash = hostPath.lastIndexOf('/');
    // "/a" splits into "/" and "a" because of qMax(slash, 1); a bare name uses "."; a trailing
    // slash leaves an empty name, which gives EINVAL.
    const QByteArray dirPath = slash < 0 ? QByteArray(".") : hostPath.left(qMax(slash, 1));
    const QByteArray name = hostPath.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return EINVAL;
    // O_PATH is enough here: statx takes the fd as a base, and Always mode never queries the
    // directory's own xattr.
    const int fd = open(dirPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat st;
    int result = fstat(fd, &st) != 0 ? errno : 0;
    if (result == 0) {
        // Always mode reads the stored value for this single entry without sampling.
        EntryReader reader(fd, dirPath, quint64(st.st_dev), DosAttribPolicy::Always);
        FindRecord found;
        // DT_UNKNOWN is passed because no dirent is available.
        result = reader.read(name.constData(), DT_UNKNOWN, found) ? 0 : ENOENT;
        if (result == 0 && options.shortNames)
            found.alternateName = shortNameAlias(dirPath, found.name);
        if (result == 0)
            record = std::move(found);
    }
    close(fd);
    return result;
}

} // namespace platform
