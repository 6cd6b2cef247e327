/*
 * Tests the directory listing that turns host entries into Windows-style find records: names,
 * attributes, sizes, device and inode, times and optional short aliases. Most tests share one
 * temporary directory, filled once in initTestCase with one entry of each kind, and gather records
 * through listAll, which keys them by name; a test that adds an entry there removes it again.
 * Other tests build their own directories, a drive mapping, or a scratch tmpfs or ramfs mount, and
 * skip when that mount is unavailable. Besides enumerateDirectory, the tests cover the split
 * listing over several callbacks, the single-entry statFindRecord, stop and error codes, and DOS
 * attribute values kept in extended attributes.
 */
#include "platform/FindFile.h"

#include "platform/FileAttributes.h"
#include "platform/NameMapping.h"
#include "platform/ShortNames.h"
#include "platform/WinPath.h"

#include "NameMappingProperties.h"
#include "ScratchMount.h"
#include "support/DriveFixture.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace platform;

namespace {

// Creates or truncates the file and writes the content in one call. A short or failed write
// returns false; with empty content, only the creation is checked.
bool writeFile(const QByteArray& path, const QByteArray& content = {}) {
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, content.constData(), content.size()) == content.size();
    ::close(fd);
    return ok;
}

// The callback returns true to keep going. Records are keyed by name, so a repeated name would
// leave one entry and shrink the counts the tests compare. The return code is stored only when
// result is given.
QHash<QString, FindRecord> listAll(const QByteArray& dir, int* result = nullptr,
                                   FindOptions options = {}) {
    QHash<QString, FindRecord> records;
    const int rc = enumerateDirectory(
        dir,
        [&](const FindRecord& r) {
            records.insert(r.name, r);
            return true;
        },
        options);
    if (result)
        *result = rc;
    return records;
}

// The encoded value for hidden plus archive, written straight into the extended attribute by the
// test for unmarked directories.
QByteArray hiddenValue() {
    return encodeDosAttrib(FileAttributeHidden | FileAttributeArchive);
}

} // namespace

class TestFindFile : public QObject {
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed.
    QTemporaryDir m_dir;

    // Lists hostDir, the Windows folder windowsDir, as hostileNamesResolveBack expects.
    static void checkListing(const QByteArray& hostDir, const QString& windowsDir,
                             qsizetype count) {
        FindOptions options;
        options.shortNames = true;
        int result = -1;
        const auto records = listAll(hostDir, &result, options);
        QCOMPARE(result, 0);
        QCOMPARE(records.size(), count);
        QSet<QString> folded;
        for (const FindRecord& record : records) {
            // Folded names go into a set; its final size equals count only if no two names differ
            // only in case.
            folded.insert(caseFoldedName(record.name));
            // windowsNameToHost reverses the name mapping, giving the entry's real host name.
            const QByteArray host = hostDir + '/' + windowsNameToHost(record.name);
            const QString windows = windowsDir + u'\\' + record.name;
            const std::optional<FileIdentity> identity = fileIdentity(host, false);
            // Matching the inode shows that the name leads to this entry and not to a sibling that
            // maps to a similar name.
            QVERIFY2(identity && identity->inode == record.inode, qPrintable(windows));
            QCOMPARE(toHostPath(windows), std::optional<QByteArray>(host));
            // CreateLast resolves the path as a name to create; for an existing entry it must
            // still give the same host path.
            QCOMPARE(toHostPath(windows, PathUse::CreateLast), std::optional<QByteArray>(host));
            QCOMPARE(toWindowsPath(host), windows);
            // Hidden is set exactly when the host name starts with a dot.
            QCOMPARE(bool(record.attributes & FileAttributeHidden),
                     windowsNameToHost(record.name).startsWith('.'));
            // The alias is looked up in lower case, so its lookup must ignore case.
            if (!record.alternateName.isEmpty())
                QCOMPARE(toHostPath(windowsDir + u'\\' + record.alternateName.toLower()),
                         std::optional<QByteArray>(host));
        }
        QCOMPARE(folded.size(), count);
    }
    QByteArray m_path;
    // 1.3 * 10^16 ticks is 1.3 * 10^9 s after 1970, and 1,234,567 ticks adds 0.1234567 s, so the
    // listing must keep times to 100 ns.
    static constexpr FileTime kWriteTime = kUnixEpochFileTime + 13000000000000000ULL + 1234567;

private slots:
    // One directory with one entry of every kind the listing treats differently.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_path = QFile::encodeName(m_dir.path());
        QVERIFY(writeFile(m_path + "/file.txt", "hello"));
        // timesOfFileAndLinkTarget expects both the write and the access time of file.txt to equal
        // kWriteTime after this call.
        QCOMPARE(setFileTimes(m_path + "/file.txt", kWriteTime, kWriteTime, std::nullopt), 0);
        QVERIFY(writeFile(m_path + "/.profile"));
        // The byte 0xE9 on its own is not valid UTF-8; the listing reports it as the code unit
        // 0xDCE9.
        QVERIFY(writeFile(m_path + "/caf\xe9 menu.txt", "12"));
        QVERIFY(::mkdir(m_path + "/Sub Directory", 0755) == 0);
        // Link targets are relative to the directory, so dirlink reaches Sub Directory and
        // filelink reaches file.txt, while dangling points to nothing.
        QVERIFY(::symlink("Sub Directory", m_path + "/dirlink") == 0);
        QVERIFY(::symlink("file.txt", m_path + "/filelink") == 0);
        QVERIFY(::symlink("nowhere", m_path + "/dangling") == 0);
    }

    void listsEveryEntryOnce() {
        int result = -1;
        const auto records = listAll(m_path, &result);
        QCOMPARE(result, 0);
        QStringList names = records.keys();
        names.sort();
        const QString cafe = QStringLiteral("caf") + QChar(0xDCE9) + QStringLiteral(" menu.txt");
        // No . or .. entries appear in the listing.
        QStringList expected = {".profile", "Sub Directory", cafe,      "dangling",
                                "dirlink",  "file.txt",      "filelink"};
        expected.sort();
        QCOMPARE(names, expected);
        // The size is the content length, 2 bytes.
        QCOMPARE(records[cafe].size, 2);
    }

    // Files are skipped unexamined; what may be a folder (links included) is reported with
    // its facts, so the caller still tells a link to a folder from one to a file.
    void directoriesOnlySkipsFiles() {
        // A fifo is neither a file nor a directory; EEXIST is accepted so that an existing pipe
        // does not fail the test.
        QVERIFY(::mkfifo(m_path + "/pipe", 0644) == 0 || errno == EEXIST);
        FindOptions options;
        options.directoriesOnly = true;
        int result = -1;
        const auto records = listAll(m_path, &result, options);
        QCOMPARE(result, 0);
        QStringList names = records.keys();
        names.sort();
        // All three links are listed, even the dangling one and the one to a file. file.txt,
        // .profile, the menu file and the pipe are left out.
        QCOMPARE(names, QStringList({"Sub Directory", "dangling", "dirlink", "filelink"}));
        QVERIFY(records["Sub Directory"].attributes & FileAttributeDirectory);
        QVERIFY(records["dirlink"].attributes & FileAttributeDirectory);
        QVERIFY(!(records["filelink"].attributes & FileAttributeDirectory));
        // Removing the pipe leaves the shared directory as initTestCase made it, for the tests
        // that follow.
        QVERIFY(::unlink(m_path + "/pipe") == 0);
    }

    // Several threads list what one does: every entry once, with the same facts; a stop in
    // any part ends the listing.
    void partsListWhatOneThreadLists_data() {
        QTest::addColumn<int>("parts");
        QTest::addColumn<int>("extra");
        // Rows with 500 extra files give each part many entries; the few-entries row has only
        // a.txt, Sub, ... and link for three parts.
        QTest::newRow("one part") << 1 << 0;
        QTest::newRow("two parts") << 2 << 500;
        QTest::newRow("three parts, few entries") << 3 << 0;
        QTest::newRow("four parts") << 4 << 500;
    }
    void partsListWhatOneThreadLists() {
        QFETCH(int, parts);
        QFETCH(int, extra);
        QTemporaryDir many;
        const QByteArray dir = QFile::encodeName(many.path());
        // Here Sub is a file, and ... is a file name made only of dots.
        for (const QByteArray name : {"a.txt", "Sub", "..."})
            QVERIFY(writeFile(dir + '/' + name, name));
        for (int i = 0; i < extra; ++i)
            QVERIFY(writeFile(dir + "/f" + QByteArray::number(i), QByteArray(i % 7, 'x')));
        QVERIFY(::symlink("a.txt", dir + "/link") == 0);
        // The single-callback listing is the reference that the parts are compared against.
        const auto expected = listAll(dir);

        std::vector<QHash<QString, FindRecord>> found(static_cast<size_t>(parts));
        std::vector<FindCallback> callbacks;
        for (int part = 0; part < parts; ++part) {
            // Each callback writes only its own hash, so callbacks that run at the same time never
            // share one.
            callbacks.push_back([&found, part](const FindRecord& r) {
                found[size_t(part)].insert(r.name, r);
                return true;
            });
        }
        // The count comes first, before any entry, and is the number of names.
        qsizetype counted = -1;
        // The fourth argument receives the number of names before any record; found[0] being empty
        // at that point shows that no entry came first.
        QCOMPARE(enumerateDirectoryInParts(dir, callbacks, {},
                                           [&](size_t n) {
                                               QVERIFY(found[0].isEmpty());
                                               counted = qsizetype(n);
                                           }),
                 0);
        QCOMPARE(counted, expected.size());
        QHash<QString, FindRecord> all;
        for (const auto& records : found) {
            for (auto it = records.begin(); it != records.end(); ++it) {
                // A name delivered to two parts fails here.
                QVERIFY2(!all.contains(it.key()), qPrintable(it.key()));
                all.insert(it.key(), it.value());
            }
        }
        QCOMPARE(all.size(), expected.size());
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const FindRecord& got = all.value(it.key());
            QCOMPARE(got.inode, it->inode);
            QCOMPARE(got.size, it->size);
            QCOMPARE(got.attributes, it->attributes);
            QCOMPARE(got.lastWriteTime, it->lastWriteTime);
        }

        // A part stops at its first entry: the listing ends as cancelled.
        callbacks.front() = [](const FindRecord&) { return false; };
        QCOMPARE(enumerateDirectoryInParts(dir, callbacks), ECANCELED);
        // A missing directory gives ENOENT with the same callbacks.
        QCOMPARE(enumerateDirectoryInParts(dir + "/missing", callbacks), ENOENT);
    }

    void recordFields_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<quint32>("attributes");
        QTest::addColumn<qint64>("size");
        // A plain file carries Archive and its content length.
        QTest::newRow("file") << "file.txt" << quint32(FileAttributeArchive) << qint64(5);
        QTest::newRow("dot file") << ".profile"
                                  << quint32(FileAttributeArchive | FileAttributeHidden)
                                  << qint64(0);
        // A directory carries only Directory, without Archive, and size 0.
        QTest::newRow("directory")
            << "Sub Directory" << quint32(FileAttributeDirectory) << qint64(0);
        // A link gets ReparsePoint plus the kind of its target; for a file target, the size is the
        // target's 5 bytes.
        QTest::newRow("link to directory")
            << "dirlink" << quint32(FileAttributeDirectory | FileAttributeReparsePoint)
            << qint64(0);
        QTest::newRow("link to file")
            << "filelink" << quint32(FileAttributeArchive | FileAttributeReparsePoint) << qint64(5);
        // A dangling link has no target to describe, so it gets only ReparsePoint and size 0.
        QTest::newRow("dangling link")
            << "dangling" << quint32(FileAttributeReparsePoint) << qint64(0);
    }
    // The enumeration and the single-entry query agree with each other and with lstat.
    void recordFields() {
        QFETCH(QString, name);
        QFETCH(quint32, attributes);
        QFETCH(qint64, size);
        const FindRecord listed = listAll(m_path).value(name);
        FindRecord single;
        // statFindRecord fills one record for a path and returns 0 or an errno value.
        QCOMPARE(statFindRecord(m_path + '/' + name.toUtf8(), single), 0);
        struct stat st;
        QVERIFY(::lstat(m_path + '/' + name.toUtf8(), &st) == 0);
        for (const FindRecord& r : {listed, single}) {
            QCOMPARE(r.name, name);
            QCOMPARE(r.attributes, attributes);
            QCOMPARE(r.size, size);
            // Device and inode match lstat, so a link reports its own identity, not its target's.
            QCOMPARE(r.device, quint64(st.st_dev));
            QCOMPARE(r.inode, quint64(st.st_ino));
            QVERIFY(r.lastWriteTime != 0);
            QVERIFY(r.lastAccessTime != 0);
        }
        // Access time is only checked for being set; it is not compared between the two.
        QCOMPARE(single.lastWriteTime, listed.lastWriteTime);
        QCOMPARE(single.creationTime, listed.creationTime);
    }

    void timesOfFileAndLinkTarget() {
        const auto records = listAll(m_path);
        QCOMPARE(records["file.txt"].lastWriteTime, kWriteTime);
        QCOMPARE(records["file.txt"].lastAccessTime, kWriteTime);
        // The link shows its target's write time, as it shows its target's size in recordFields.
        QCOMPARE(records["filelink"].lastWriteTime, kWriteTime);
        struct statx sx;
        QVERIFY(::statx(AT_FDCWD, m_path + "/file.txt", 0, STATX_BTIME, &sx) == 0);
        // Birth time counts only when the file system fills STATX_BTIME; otherwise the listing
        // must give 0.
        const FileTime birth = (sx.stx_mask & STATX_BTIME) ? fileTimeFromStatx(sx.stx_btime) : 0;
        QCOMPARE(records["file.txt"].creationTime, birth);
    }

    void shortNamesOnRequest() {
        const auto plain = listAll(m_path);
        // Without shortNames, no alias is filled in.
        QCOMPARE(plain["Sub Directory"].alternateName, QString());
        FindOptions options;
        options.shortNames = true;
        const auto withAliases = listAll(m_path, nullptr, options);
        QCOMPARE(withAliases.size(), plain.size());
        // The space is dropped and the name is cut to six upper-case characters plus ~1.
        QCOMPARE(withAliases["Sub Directory"].alternateName, "SUBDIR~1");
        // file.txt already fits the 8.3 form, so it gets no alias.
        QCOMPARE(withAliases["file.txt"].alternateName, QString());
        // .profile loses its leading dot: PROFIL plus ~1.
        QCOMPARE(withAliases[".profile"].alternateName, "PROFIL~1");
        FindRecord single;
        // statFindRecord takes the same options and gives the same alias.
        QCOMPARE(statFindRecord(m_path + "/Sub Directory", single, options), 0);
        QCOMPARE(single.alternateName, "SUBDIR~1");
    }

    // Aliases a listing hands out keep naming their entries when a sibling comes that would
    // have taken the familiar form.
    void listedAliasesStay() {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.path());
        QVERIFY(writeFile(path + "/Long File Name.txt"));
        FindOptions options;
        options.shortNames = true;
        QCOMPARE(listAll(path, nullptr, options)["Long File Name.txt"].alternateName,
                 "LONGFI~1.TXT");
        // The new sibling shares the first six characters and the extension with the listed file.
        QVERIFY(writeFile(path + "/Long File Name 2.txt"));
        // The alias handed out earlier still finds the first file.
        QCOMPARE(findByShortAlias(path, "LONGFI~1.TXT"), QByteArray("Long File Name.txt"));
        const auto records = listAll(path, nullptr, options);
        QCOMPARE(records["Long File Name.txt"].alternateName, "LONGFI~1.TXT");
        const QString other = records["Long File Name 2.txt"].alternateName;
        // The newcomer gets a different alias, which also resolves to it.
        QVERIFY(!other.isEmpty() && other != "LONGFI~1.TXT");
        QCOMPARE(findByShortAlias(path, other), QByteArray("Long File Name 2.txt"));
    }

    // A folder of names a Windows path cannot carry as they are, each holding all of them
    // again: every listed name is distinct, also when case is ignored, and leads back to
    // its own host entry, by its name, by its alias and as a name to create.
    void hostileNamesResolveBack() {
        DriveFixture drives;
        // This folder is listed as C:\h below.
        const QByteArray top = drives.hostPath(QStringLiteral("c/h"));
        QVERIFY(::mkdir(top, 0755) == 0);
        const QList<QByteArray> hostile = hostileHostNames();
        for (const QByteArray& outer : hostile) {
            // Names are percent-encoded in the message because they may hold unprintable bytes.
            QVERIFY2(::mkdir(top + '/' + outer, 0755) == 0, outer.toPercentEncoding());
            for (const QByteArray& inner : hostile)
                QVERIFY(writeFile(top + '/' + outer + '/' + inner));
        }
        // Each folder holds exactly the hostile names, so count is hostile.size() at both levels.
        checkListing(top, QStringLiteral("C:\\h"), hostile.size());
        for (const QByteArray& outer : hostile)
            checkListing(top + '/' + outer, QStringLiteral("C:\\h\\") + hostNameToWindows(outer),
                         hostile.size());
    }

    void stopsWhenTheCallbackSaysSo() {
        // Listings with and without aliases must stop the same way.
        for (const bool shortNames : {false, true}) {
            int calls = 0;
            FindOptions options;
            options.shortNames = shortNames;
            const int result = enumerateDirectory(
                m_path, [&](const FindRecord&) { return ++calls < 2; }, options);
            QCOMPARE(result, ECANCELED);
            QCOMPARE(calls, 2);
        }
    }

    void errors() {
        int calls = 0;
        // Always returns true, only counting the calls.
        auto count = [&](const FindRecord&) { return ++calls > 0; };
        QCOMPARE(enumerateDirectory(m_path + "/missing", count), ENOENT);
        // A file given as the directory yields ENOTDIR.
        QCOMPARE(enumerateDirectory(m_path + "/file.txt", count), ENOTDIR);
        // Neither error reaches the callback.
        QCOMPARE(calls, 0);
        FindRecord record;
        record.name = "untouched";
        QCOMPARE(statFindRecord(m_path + "/missing", record), ENOENT);
        // A failed lookup leaves the record as it was.
        QCOMPARE(record.name, "untouched");
        // A missing parent also gives ENOENT, not ENOTDIR.
        QCOMPARE(statFindRecord(m_path + "/missing/x", record), ENOENT);
    }

    // Stored values are found in a directory marked by setFileAttributes, however many
    // entries come before them.
    void storedValuesInMarkedDirectory() {
        // The tmpfs mount provides user extended attributes; where it cannot be mounted, the test
        // is skipped.
        ScratchMount mount("tmpfs");
        if (!mount.isMounted())
            QSKIP("needs a tmpfs mount for user extended attributes");
        // 200 files put the stored values among many other entries.
        for (int i = 0; i < 200; ++i)
            QVERIFY(writeFile(mount.file(QByteArray::number(i))));
        QCOMPARE(setFileAttributes(mount.file("0"), FileAttributeSystem), 0);
        QCOMPARE(setFileAttributes(mount.file("199"), FileAttributeHidden), 0);
        const auto records = listAll(mount.path());
        QCOMPARE(records.size(), 200);
        // A stored value replaces the default: this file shows only System, without Archive.
        QCOMPARE(records["0"].attributes, quint32(FileAttributeSystem));
        QCOMPARE(records["199"].attributes, quint32(FileAttributeHidden));
        // A file with no stored value gets the default Archive.
        QCOMPARE(records["100"].attributes, quint32(FileAttributeArchive));
    }

    // Samba writes a value on every file it creates; a directory it did not create (a
    // share's root) still shows them.
    void storedValuesInUnmarkedDirectory() {
        ScratchMount mount("tmpfs");
        if (!mount.isMounted())
            QSKIP("needs a tmpfs mount for user extended attributes");
        for (const char* name : {"a", "b", "c"}) {
            QVERIFY(writeFile(mount.file(name)));
            // The value is written straight with setxattr, not through setFileAttributes, so the
            // directory itself stays unmarked.
            QVERIFY(::setxattr(mount.file(name), "user.DOSATTRIB", hiddenValue().constData(),
                               hiddenValue().size(), 0) == 0);
        }
        const auto records = listAll(mount.path());
        for (const char* name : {"a", "b", "c"})
            QCOMPARE(records[name].attributes, quint32(FileAttributeHidden | FileAttributeArchive));
        FindRecord single;
        // The single-entry query reads the same stored value.
        QCOMPARE(statFindRecord(mount.file("b"), single), 0);
        QCOMPARE(single.attributes, quint32(FileAttributeHidden | FileAttributeArchive));
    }

    void fileSystemWithoutXattrs() {
        // ramfs has no user extended attributes; the listing must still succeed, with default
        // attributes.
        ScratchMount mount("ramfs");
        if (!mount.isMounted())
            QSKIP("needs a ramfs mount");
        QVERIFY(writeFile(mount.file("f")));
        QVERIFY(::mkdir(mount.file("d"), 0755) == 0);
        int result = -1;
        const auto records = listAll(mount.path(), &result);
        QCOMPARE(result, 0);
        QCOMPARE(records["f"].attributes, quint32(FileAttributeArchive));
        QCOMPARE(records["d"].attributes, quint32(FileAttributeDirectory));
    }
};

QTEST_GUILESS_MAIN(TestFindFile)
#include "tst_findfile.moc"
