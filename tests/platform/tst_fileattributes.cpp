/*
 * Checks the layer that maps POSIX files onto Windows-style attribute bits. It covers parsing and
 * encoding the Samba "user.DOSATTRIB" extended attribute, deriving attributes from file type, mode
 * and name, storing them back, and setting file times. The local helpers create files with exact
 * modes and read or write the raw attribute directly, so a test can compare what fileAttributes
 * reports with the bytes actually on disk. Tests that need user extended attributes use a scratch
 * tmpfs from ScratchMount and skip when it cannot be mounted; the others use a QTemporaryDir.
 * initTestCase pins the umask because readOnlyToggle expects the mode a new file gets under 022.
 */
#include "platform/FileAttributes.h"

#include "ScratchMount.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace platform;

namespace {

// Every byte of this creation time differs, so a byte-order slip cannot go unseen; the encoded
// records carry it least significant byte first, as 0807060504030201.
constexpr quint64 kCreation = 0x0102030405060708ULL;

bool touch(const QByteArray& path, mode_t mode = 0644) {
    // O_TRUNC empties a file left from an earlier step, so each caller starts from zero bytes.
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, mode);
    if (fd < 0)
        return false;
    ::close(fd);
    // The mode passed to open is cut by the umask and only applies when the file is created, so
    // chmod is what makes the final mode exactly the one asked for.
    return ::chmod(path.constData(), mode) == 0;
}

bool setRaw(const QByteArray& path, const QByteArray& value) {
    // Goes straight to the kernel, past the library, with flags 0 so the attribute is created or
    // replaced; this lets tests seed values the library would never write itself.
    return ::setxattr(path.constData(), "user.DOSATTRIB", value.constData(), value.size(), 0) == 0;
}

// The stored value, or "none" when there is none.
QByteArray raw(const QByteArray& path) {
    char buffer[256];
    // Any failure, whether there is no attribute, the file system lacks xattrs or the value is
    // over 256 bytes, ends up as "none".
    const ssize_t n = ::getxattr(path.constData(), "user.DOSATTRIB", buffer, sizeof buffer);
    return n < 0 ? QByteArray("none") : QByteArray(buffer, n);
}

mode_t modeOf(const QByteArray& path) {
    struct stat st;
    // Keeps the permission bits together with set-ID and sticky; a failed stat returns 0, which
    // none of the expected modes here equals.
    return ::stat(path.constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

class TestFileAttributes : public QObject {
    Q_OBJECT

private slots:
    // readOnlyToggle expects a file made writable again to get 0644, which only holds when the
    // mask is 022.
    void initTestCase() { ::umask(022); }

    void parseSambaValues_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<quint32>("attributes");
        QTest::addColumn<quint64>("creation");
        // The explicit length 5 keeps the trailing NUL in the value, the way older Samba stores
        // the hex text; the next row shows the NUL is optional.
        QTest::newRow("hex text with NUL") << QByteArray("0x20", 5) << true << 0x20u << 0ull;
        QTest::newRow("hex text without NUL") << QByteArray("0x2") << true << 0x2u << 0ull;
        QTest::newRow("not hex") << QByteArray("junk", 5) << false << 0u << 0ull;
        // An empty value must be rejected and not read as attributes 0.
        QTest::newRow("empty") << QByteArray() << false << 0u << 0ull;
        // A version 1 record has no creation field, so creation is expected to be 0.
        QTest::newRow("v1") << QByteArray::fromHex("0000 0100 0100 0000 20000000 00000000") << true
                            << 0x20u << 0ull;
        // Hex text "0x22" plus its NUL comes first, then a version 3 binary record; kCreation sits
        // after two zero 8-byte fields, so the parser has to skip the text and find the right
        // slot.
        QTest::newRow("v3 after hex text")
            << QByteArray::fromHex("3078323200 00 0300 0300 0000 11000000 22000000 00000000"
                                   "0000000000000000 0000000000000000 0807060504030201"
                                   "0000000000000000")
            << true << 0x22u << kCreation;
        // In version 4 one zero 8-byte field comes before the creation time.
        QTest::newRow("v4") << QByteArray::fromHex("0000 0400 0400 0000 11000000 06000000"
                                                   "0000000000000000 0807060504030201")
                            << true << 0x06u << kCreation;
        // In version 5 the creation time follows the attributes directly; this is the layout
        // encodeDosAttrib writes.
        QTest::newRow("v5") << QByteArray::fromHex("0000 0500 0500 0000 11000000 24000000"
                                                   "0807060504030201")
                            << true << 0x24u << kCreation;
        // This row differs from the v5 row only in the flags word, 01 instead of 11, and the
        // creation bytes are zero, so the creation time comes out as 0.
        QTest::newRow("v5 without creation time")
            << QByteArray::fromHex("0000 0500 0500 0000 01000000 02000000 0000000000000000") << true
            << 0x02u << 0ull;
        // With flags word 10 the record is refused as a whole, even though it holds a creation
        // time.
        QTest::newRow("attributes marked invalid")
            << QByteArray::fromHex("0000 0500 0500 0000 10000000 02000000 0807060504030201")
            << false << 0u << 0ull;
        QTest::newRow("level differs from version")
            << QByteArray::fromHex("0000 0300 0400 0000 01000000 20000000") << false << 0u << 0ull;
        // The attributes word is cut after one byte, so the record is too short and must be
        // refused, not padded.
        QTest::newRow("truncated record")
            << QByteArray::fromHex("0000 0500 0500 0000 01000000 24") << false << 0u << 0ull;
    }
    void parseSambaValues() {
        QFETCH(QByteArray, value);
        QFETCH(bool, valid);
        QFETCH(quint32, attributes);
        QFETCH(quint64, creation);
        // parseDosAttrib returns an optional, and the fields are only compared when a value is
        // expected.
        const auto parsed = parseDosAttrib(value);
        QCOMPARE(parsed.has_value(), valid);
        if (valid) {
            QCOMPARE(parsed->attributes, attributes);
            QCOMPARE(parsed->creationTime, creation);
        }
    }

    // What we write is byte for byte what Samba 4 writes by default.
    void encodeAsSamba() {
        // With a creation time the flags word is 0x11, and the time is stored least significant
        // byte first.
        QCOMPARE(encodeDosAttrib(0x24, kCreation),
                 QByteArray::fromHex("0000 0500 0500 0000 11000000 24000000 0807060504030201"));
        // Without a creation time the flags word drops to 0x01, but the 8-byte creation field is
        // still written as zeros, so the record length stays the same.
        QCOMPARE(encodeDosAttrib(0x12),
                 QByteArray::fromHex("0000 0500 0500 0000 01000000 12000000 0000000000000000"));
    }

    // Attributes that need no stored value, on the test's own temporary directory.
    void fromFileType_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<quint32>("expected");
        // A regular file with no stored value reports Archive as its default.
        QTest::newRow("file") << QByteArray("file") << quint32(FileAttributeArchive);
        // Read-only comes from the missing write bits of mode 0444, not from any stored value.
        QTest::newRow("read-only file")
            << QByteArray("ro") << quint32(FileAttributeArchive | FileAttributeReadOnly);
        // A leading dot makes the name hidden.
        QTest::newRow("dot file") << QByteArray(".hidden")
                                  << quint32(FileAttributeArchive | FileAttributeHidden);
        QTest::newRow("directory") << QByteArray("dir") << quint32(FileAttributeDirectory);
        // A link reports ReparsePoint together with the bits of its target; a dangling link has no
        // target, so only ReparsePoint is left.
        QTest::newRow("link to directory")
            << QByteArray("dirlink") << quint32(FileAttributeDirectory | FileAttributeReparsePoint);
        QTest::newRow("link to file")
            << QByteArray("filelink") << quint32(FileAttributeArchive | FileAttributeReparsePoint);
        QTest::newRow("link to read-only file")
            << QByteArray("rolink")
            << quint32(FileAttributeArchive | FileAttributeReadOnly | FileAttributeReparsePoint);
        QTest::newRow("dangling link")
            << QByteArray("dangling") << quint32(FileAttributeReparsePoint);
        // A FIFO gets neither Archive nor Directory, only Normal.
        QTest::newRow("fifo") << QByteArray("fifo") << quint32(FileAttributeNormal);
    }
    void fromFileType() {
        QFETCH(QByteArray, name);
        QFETCH(quint32, expected);
        QTemporaryDir dir;
        // Every row builds the whole set in a fresh directory, because the links use relative
        // targets that must resolve beside them.
        const QByteArray base = QFile::encodeName(dir.path()) + '/';
        QVERIFY(touch(base + "file"));
        QVERIFY(touch(base + "ro", 0444));
        QVERIFY(touch(base + ".hidden"));
        QVERIFY(::mkdir(base + "dir", 0755) == 0);
        QVERIFY(::symlink("dir", base + "dirlink") == 0);
        QVERIFY(::symlink("file", base + "filelink") == 0);
        QVERIFY(::symlink("ro", base + "rolink") == 0);
        QVERIFY(::symlink("missing", base + "dangling") == 0);
        QVERIFY(::mkfifo(base + "fifo", 0644) == 0);
        // error starts at -1, so the check below proves that fileAttributes clears it to 0 on
        // success.
        int error = -1;
        QCOMPARE(fileAttributes(base + name, &error), expected);
        QCOMPARE(error, 0);
    }

    void missingFile() {
        QTemporaryDir dir;
        // error starts at 0, so ENOENT can only be there if fileAttributes wrote it.
        int error = 0;
        QCOMPARE(fileAttributes(QFile::encodeName(dir.path()) + "/none", &error),
                 kInvalidFileAttributes);
        QCOMPARE(error, ENOENT);
        QCOMPARE(setFileAttributes(QFile::encodeName(dir.path()) + "/none", 0), ENOENT);
    }

    void fromStoredValue_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<quint32>("expected");
        // A stored value replaces the Archive default entirely: hidden alone comes back without
        // Archive.
        QTest::newRow("old samba hidden, no archive")
            << QByteArray("0x2", 4) << quint32(FileAttributeHidden);
        QTest::newRow("system and archive")
            << encodeDosAttrib(0x24) << quint32(FileAttributeSystem | FileAttributeArchive);
        // Attributes 0 are reported as Normal, not as an empty mask.
        QTest::newRow("nothing set") << encodeDosAttrib(0) << quint32(FileAttributeNormal);
        // 0x21 stores ReadOnly and Archive, but the file mode is 0644, so the mode wins and
        // ReadOnly is dropped.
        QTest::newRow("stored read-only ignored, mode rules")
            << encodeDosAttrib(0x21) << quint32(FileAttributeArchive);
        // A value that cannot be parsed is treated as absent, which gives the regular-file
        // default.
        QTest::newRow("unreadable value counts as none")
            << QByteArray("garbage") << quint32(FileAttributeArchive);
    }
    void fromStoredValue() {
        QFETCH(QByteArray, value);
        QFETCH(quint32, expected);
        // The temporary directory's file system may refuse user extended attributes, so a tmpfs is
        // mounted for these rows.
        ScratchMount mount("tmpfs");
        if (!mount.isMounted())
            QSKIP("needs a tmpfs mount for user extended attributes");
        const QByteArray file = mount.file("f");
        QVERIFY(touch(file));
        QVERIFY(setRaw(file, value));
        QCOMPARE(fileAttributes(file), expected);
    }

    void readOnlyToggle() {
        QTemporaryDir dir;
        const QByteArray file = QFile::encodeName(dir.path()) + "/f";
        // Starting from 0666 shows that clearing ReadOnly gives 0644, the umask-derived mode, and
        // not the mode the file had before.
        QVERIFY(touch(file, 0666));
        QCOMPARE(setFileAttributes(file, FileAttributeReadOnly | FileAttributeArchive), 0);
        // Setting ReadOnly removes every write bit, so 0666 becomes 0444.
        QCOMPARE(modeOf(file), mode_t(0444));
        QCOMPARE(fileAttributes(file), quint32(FileAttributeReadOnly | FileAttributeArchive));
        // Writable again as a new file would be under umask 022, not as it was.
        QCOMPARE(setFileAttributes(file, FileAttributeArchive), 0);
        QCOMPARE(modeOf(file), mode_t(0644));
        // A file whose owner can write keeps its mode.
        QVERIFY(::chmod(file, 0600) == 0);
        QCOMPARE(setFileAttributes(file, FileAttributeArchive), 0);
        QCOMPARE(modeOf(file), mode_t(0600));
    }

    void storeDosBits() {
        ScratchMount mount("tmpfs");
        if (!mount.isMounted())
            QSKIP("needs a tmpfs mount for user extended attributes");
        const QByteArray file = mount.file("f");
        QVERIFY(touch(file));

        // The default of a regular file is not written at all.
        QCOMPARE(setFileAttributes(file, FileAttributeArchive), 0);
        // Neither the file nor its parent directory gets a value when the request equals the
        // default.
        QCOMPARE(raw(file), QByteArray("none"));
        QCOMPARE(raw(mount.path()), QByteArray("none"));

        QCOMPARE(setFileAttributes(file, FileAttributeHidden | FileAttributeSystem), 0);
        QCOMPARE(fileAttributes(file), quint32(FileAttributeHidden | FileAttributeSystem));
        // Hidden|System is stored as 0x06, without the Archive bit.
        QCOMPARE(parseDosAttrib(raw(file))->attributes, 0x06u);
        // The directory now tells enumerations to look at its entries' values.
        QCOMPARE(parseDosAttrib(raw(mount.path()))->attributes, quint32(FileAttributeDirectory));

        // Once a value exists, going back to the default is written, not skipped.
        QCOMPARE(setFileAttributes(file, FileAttributeArchive | FileAttributeReadOnly), 0);
        // ReadOnly is reported because the mode went to read-only, and the stored record holds it
        // as well, as 0x21.
        QCOMPARE(fileAttributes(file), quint32(FileAttributeArchive | FileAttributeReadOnly));
        QCOMPARE(parseDosAttrib(raw(file))->attributes, 0x21u);
    }

    void keepsCreationTime() {
        ScratchMount mount("tmpfs");
        if (!mount.isMounted())
            QSKIP("needs a tmpfs mount for user extended attributes");
        const QByteArray file = mount.file("f");
        QVERIFY(touch(file));
        // The seeded record holds a creation time; setting attributes has to keep it and change
        // only the attribute word.
        QVERIFY(setRaw(file, encodeDosAttrib(0x20, kCreation)));
        QCOMPARE(setFileAttributes(file, FileAttributeHidden), 0);
        const auto stored = parseDosAttrib(raw(file));
        QVERIFY(stored);
        QCOMPARE(stored->attributes, 0x02u);
        QCOMPARE(stored->creationTime, kCreation);
    }

    void directoryAndDotName() {
        ScratchMount mount("tmpfs");
        if (!mount.isMounted())
            QSKIP("needs a tmpfs mount for user extended attributes");
        const QByteArray dir = mount.file("d");
        QVERIFY(::mkdir(dir, 0755) == 0);
        // Asking for Directory on a folder is accepted; the folder reports it whatever is stored.
        QCOMPARE(setFileAttributes(dir, FileAttributeHidden | FileAttributeDirectory), 0);
        QCOMPARE(fileAttributes(dir), quint32(FileAttributeDirectory | FileAttributeHidden));
        // The record stores Directory|Hidden as 0x12.
        QCOMPARE(parseDosAttrib(raw(dir))->attributes, 0x12u);

        // A dot name is hidden by its name; asking to unhide it changes nothing.
        const QByteArray dot = mount.file(".profile");
        QVERIFY(touch(dot));
        // Since the name alone already hides the file, an Archive-only request equals the default
        // and nothing is stored.
        QCOMPARE(setFileAttributes(dot, FileAttributeArchive), 0);
        QCOMPARE(raw(dot), QByteArray("none"));
        QCOMPARE(fileAttributes(dot), quint32(FileAttributeHidden | FileAttributeArchive));
    }

    void fileSystemWithoutXattrs() {
        // ramfs has no user extended attributes, so anything that needs a stored value has to
        // fail.
        ScratchMount mount("ramfs");
        if (!mount.isMounted())
            QSKIP("needs a ramfs mount");
        const QByteArray file = mount.file("f");
        QVERIFY(touch(file));
        struct stat st;
        QVERIFY(::stat(file, &st) == 0);
        QCOMPARE(fileAttributes(file), quint32(FileAttributeArchive));
        // userXattrSupport answers for a device, so st_dev from stat is passed in.
        QCOMPARE(userXattrSupport(st.st_dev), XattrSupport::No);
        // Hidden can only be kept in the stored value, so the call reports EOPNOTSUPP instead of
        // succeeding silently.
        QCOMPARE(setFileAttributes(file, FileAttributeHidden), EOPNOTSUPP);
        // Read-only lives in the mode and works anyway.
        QCOMPARE(setFileAttributes(file, FileAttributeReadOnly | FileAttributeArchive), 0);
        QCOMPARE(fileAttributes(file), quint32(FileAttributeReadOnly | FileAttributeArchive));
    }

    void fileTimes() {
        QTemporaryDir dir;
        const QByteArray file = QFile::encodeName(dir.path()) + "/f";
        const QByteArray link = QFile::encodeName(dir.path()) + "/l";
        QVERIFY(touch(file));
        QVERIFY(::symlink("f", link) == 0);
        // FileTime counts 100 ns units from its own epoch; 15000000000000001 units is 1500000000 s
        // plus 100 ns, so the odd last unit checks that sub-second precision survives the trip
        // through timespec.
        const FileTime write = kUnixEpochFileTime + 15000000000000001ULL; // odd 100 ns
        const FileTime access = kUnixEpochFileTime + 10000000000000000ULL;
        // The FileTime(1) in the third slot must not disturb the write or access times checked
        // below.
        QCOMPARE(setFileTimes(file, write, access, FileTime(1)), 0);
        struct stat st;
        QVERIFY(::stat(file, &st) == 0);
        QCOMPARE(fileTimeFromTimespec(st.st_mtim), write);
        QCOMPARE(fileTimeFromTimespec(st.st_atim), access);

        // An empty value leaves that time alone.
        QCOMPARE(setFileTimes(file, std::nullopt, kUnixEpochFileTime, std::nullopt), 0);
        QVERIFY(::stat(file, &st) == 0);
        QCOMPARE(fileTimeFromTimespec(st.st_mtim), write);
        // kUnixEpochFileTime maps back to the Unix epoch itself.
        QCOMPARE(fileTimeFromTimespec(st.st_atim), kUnixEpochFileTime);

        // Not following a link changes the link, not its target.
        QCOMPARE(setFileTimes(link, kUnixEpochFileTime, std::nullopt, std::nullopt,
                              LinkHandling::NoFollow),
                 0);
        // lstat reads the link's own times; the stat that follows shows the target kept its
        // earlier write time.
        QVERIFY(::lstat(link, &st) == 0);
        QCOMPARE(fileTimeFromTimespec(st.st_mtim), kUnixEpochFileTime);
        QVERIFY(::stat(file, &st) == 0);
        QCOMPARE(fileTimeFromTimespec(st.st_mtim), write);

        // A missing path reports ENOENT instead of creating the file.
        QCOMPARE(setFileTimes(file + "x", write, std::nullopt, std::nullopt), ENOENT);
    }
};

// Runs the slots under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestFileAttributes)
#include "tst_fileattributes.moc"
