/*
 * Exercises the per-process private temp folder and the files made in it. For each test, init
 * makes fresh run and tmp folders under a new QTemporaryDir and exports them as XDG_RUNTIME_DIR
 * and TMPDIR. cleanup calls removeCreatedTempFiles before the root is deleted, so every test
 * starts with no folder and no remembered files. The tests cover where the folder goes, what is
 * refused under its name, the names and modes of created files, and that remove and rewrite reach
 * only files this code made that are still unchanged.
 */
#include "platform/TempFiles.h"
#include "platform/Win32Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

// The folder name carries the effective user id and the process id, so it differs whenever either
// differs; euid 1000 and pid 4321 end it in -1000-4321.
QByteArray expectedName() {
    return "norvane-" + QByteArray::number(::geteuid()) + '-' + QByteArray::number(::getpid());
}

// Paths here are absolute with no trailing slash, so /a/b/f gives /a/b.
QByteArray parentOf(const QByteArray& path) {
    return path.left(path.lastIndexOf('/'));
}

// With no slash, lastIndexOf gives -1 and mid(0) returns the whole path.
QByteArray nameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// lstat makes a symlink to a private folder fail S_ISDIR. The 07777 mask keeps the setuid, setgid
// and sticky bits, so a result of exactly 0700 rules them out.
bool isRealPrivateDirectory(const QByteArray& path) {
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           (st.st_mode & 07777) == 0700 && st.st_uid == ::geteuid();
}

} // namespace

class TestTempFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FRoot;
    // Encoded paths of the folders init exports, compared byte for byte with returned paths.
    QByteArray FRun;
    QByteArray FTmp;

private slots:
    void init() {
        // A new root per test, so links or files planted by one test cannot reach the next.
        FRoot = std::make_unique<QTemporaryDir>();
        QVERIFY(FRoot->isValid());
        const QByteArray root = QFile::encodeName(FRoot->path());
        FRun = root + "/run";
        FTmp = root + "/tmp";
        QVERIFY(QDir().mkpath(QFile::decodeName(FRun)) && QDir().mkpath(QFile::decodeName(FTmp)));
        qputenv("XDG_RUNTIME_DIR", FRun);
        qputenv("TMPDIR", FTmp);
    }
    void cleanup() {
        // Must run before FRoot.reset() deletes the tree; a false result fails the test.
        QVERIFY(removeCreatedTempFiles());
        FRoot.reset();
    }

    void directoryLocation_data() {
        QTest::addColumn<QByteArray>("runtimeDir");
        QTest::addColumn<bool>("inRuntimeDir");
        // Only the first row names an existing absolute folder. The others unset the variable,
        // name a missing folder or give the relative path run, and all fall back to FTmp.
        QTest::newRow("runtime dir first") << QByteArray("run") << true;
        QTest::newRow("runtime dir unset") << QByteArray() << false;
        QTest::newRow("runtime dir missing") << QByteArray("missing") << false;
        QTest::newRow("runtime dir relative") << QByteArray("relative") << false;
    }
    void directoryLocation() {
        QFETCH(QByteArray, runtimeDir);
        QFETCH(bool, inRuntimeDir);
        if (runtimeDir.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else if (runtimeDir == "relative")
            qputenv("XDG_RUNTIME_DIR", "run");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(FRoot->path()) + '/' + runtimeDir);
        const QByteArray dir = tempDirectory();
        QCOMPARE(dir, (inRuntimeDir ? FRun : FTmp) + '/' + expectedName());
        // The folder must also exist as a real 0700 directory owned by the effective user.
        QVERIFY(isRealPrivateDirectory(dir));
    }

    void refusesDirectoryItDoesNotOwnPrivately_data() {
        QTest::addColumn<QString>("planted");
        QTest::newRow("link to another folder") << "link";
        QTest::newRow("mode 0755") << "mode";
        QTest::newRow("owned by nobody") << "owner";
        QTest::newRow("plain file") << "file";
    }
    void refusesDirectoryItDoesNotOwnPrivately() {
        QFETCH(QString, planted);
        // The name the folder would take in TMPDIR, since XDG_RUNTIME_DIR is unset below.
        const QByteArray name = FTmp + '/' + expectedName();
        const QByteArray target = QFile::encodeName(FRoot->path()) + "/target";
        // target starts empty; anything written through the planted link would land here, which
        // the final isEmpty check catches.
        QVERIFY(::mkdir(target.constData(), 0700) == 0);
        if (planted == "link") {
            QVERIFY(::symlink(target.constData(), name.constData()) == 0);
        } else if (planted == "file") {
            QVERIFY(QFile(QFile::decodeName(name)).open(QIODevice::WriteOnly));
        } else {
            QVERIFY(::mkdir(name.constData(), 0700) == 0);
            // The owner row keeps mode 0700, so only the owner differs from a folder that would
            // pass.
            QVERIFY(::chmod(name.constData(), planted == "mode" ? 0755 : 0700) == 0);
            if (planted == "owner")
                QVERIFY(::chown(name.constData(), 65534, 65534) == 0);
        }
        qunsetenv("XDG_RUNTIME_DIR");
        const QByteArray file = createTempFile("x");
        QVERIFY(!file.isEmpty());
        const QByteArray dir = parentOf(file);
        // The refused name is not reused. The folder chosen instead starts with that name plus a
        // dash and must itself be private.
        QVERIFY(dir.startsWith(name + '-'));
        QVERIFY(isRealPrivateDirectory(dir));
        QVERIFY(QDir(QFile::decodeName(target)).isEmpty());
    }

    void createsUniqueExclusiveFiles() {
        QSet<QByteArray> paths;
        // Two hundred creations in one folder; the set size at the end shows that no path came
        // back twice.
        for (int i = 0; i < 200; ++i) {
            const QByteArray path = createTempFile("nv", ".tmp");
            QVERIFY(!path.isEmpty());
            paths.insert(path);
            QCOMPARE(parentOf(path), tempDirectory());
            struct stat st;
            QVERIFY(::lstat(path.constData(), &st) == 0);
            QVERIFY(S_ISREG(st.st_mode));
            // Only permission bits are compared; the file type was checked by S_ISREG.
            QCOMPARE(st.st_mode & 0777, mode_t(0600));
            QCOMPARE(st.st_size, off_t(0));
        }
        QCOMPARE(paths.size(), 200);
        const QByteArray name = nameOf(*paths.cbegin());
        QVERIFY(name.startsWith("nv") && name.endsWith(".tmp"));
        // The prefix nv (2 bytes), eight generated characters and .tmp (4 bytes) make 14.
        QCOMPARE(name.size(), 2 + 8 + 4);
    }

    void namedFilesAreCreatedOnlyOnce() {
        const QByteArray path = createNamedTempFile(QStringLiteral("NVW32.TMP"));
        // A named file takes the given name directly in the folder, with no random part.
        QCOMPARE(path, tempDirectory() + "/NVW32.TMP");
        QVERIFY(createNamedTempFile(QStringLiteral("NVW32.TMP")).isEmpty());
        // The second attempt fails because the file exists, and lastError reports
        // ERROR_ALREADY_EXISTS.
        QCOMPARE(lastError(), quint32(ERROR_ALREADY_EXISTS));
        // A link planted under the name is never followed.
        const QByteArray link = tempDirectory() + "/NVW32(1).TMP";
        // A dangling link: following it with creation would make /nonexistent-target, so that
        // file's absence shows the link was not followed.
        QVERIFY(::symlink("/nonexistent-target", link.constData()) == 0);
        QVERIFY(createNamedTempFile(QStringLiteral("NVW32(1).TMP")).isEmpty());
        QVERIFY(!QFile::exists(QStringLiteral("/nonexistent-target")));
        ::unlink(link.constData());
        QVERIFY(removeTempFile(path));
    }

    void outsideNamesStayInTheDirectory_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("extension");
        // The first three rows try to leave the folder through a parent reference, a slash or an
        // absolute prefix. The umlaut row checks that non-ASCII text is kept.
        QTest::newRow("parent in prefix") << "../../evil"
                                          << "";
        QTest::newRow("slash in extension") << "a"
                                            << "x/../../y";
        QTest::newRow("absolute prefix") << "/etc/passwd"
                                         << "";
        QTest::newRow("umlaut") << "Übersicht"
                                << "txt";
    }
    void outsideNamesStayInTheDirectory() {
        QFETCH(QString, prefix);
        QFETCH(QString, extension);
        const QByteArray path = createTempFile(prefix, extension);
        QVERIFY(!path.isEmpty());
        QCOMPARE(parentOf(path), tempDirectory());
        // Slashes in the prefix become underscores, so ../../evil starts the name as .._.._evil, a
        // single name inside the folder.
        QVERIFY(nameOf(path).startsWith(prefix.toUtf8().replace('/', '_')));
    }

    void removesOnlyWhatItCreated() {
        const QByteArray a = createTempFile("a");
        const QByteArray b = createTempFile("b");
        const QByteArray dir = tempDirectory();
        const QByteArray foreign = dir + "/foreign.txt";
        QVERIFY(QFile(QFile::decodeName(foreign)).open(QIODevice::WriteOnly));

        // foreign lies in the folder but was not created here, so removal is refused and the file
        // stays.
        QVERIFY(!removeTempFile(foreign));
        QVERIFY(QFile::exists(QFile::decodeName(foreign)));
        QVERIFY(removeTempFile(a));
        QVERIFY(!QFile::exists(QFile::decodeName(a)));
        // Once a is gone, removing it again reports failure.
        QVERIFY(!removeTempFile(a));

        // With foreign still inside, the created files go, the folder stays private and in place,
        // and the call still succeeds.
        QVERIFY(removeCreatedTempFiles());
        QVERIFY(!QFile::exists(QFile::decodeName(b)));
        QVERIFY(QFile::exists(QFile::decodeName(foreign)));
        QVERIFY(isRealPrivateDirectory(dir));

        QVERIFY(QFile::remove(QFile::decodeName(foreign)));
        // Now nothing foreign remains, so the second call removes the folder itself.
        QVERIFY(removeCreatedTempFiles());
        QVERIFY(!QFile::exists(QFile::decodeName(dir)));
    }

    // A rewrite reaches only the file that was created: a link, another file or a FIFO put
    // in its place, a path that is not ours or a removed file are refused, and the other
    // file keeps its content.
    void rewriteOnlyTheCreatedFile_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("written");
        QTest::newRow("unchanged") << "none" << true;
        QTest::newRow("link in its place") << "link" << false;
        QTest::newRow("other file in its place") << "other" << false;
        QTest::newRow("FIFO in its place") << "fifo" << false;
        QTest::newRow("removed") << "removed" << false;
        QTest::newRow("not ours") << "foreign" << false;
    }
    void rewriteOnlyTheCreatedFile() {
        QFETCH(QString, change);
        QFETCH(bool, written);
        QByteArray path = createTempFile(QStringLiteral("liste"));
        QVERIFY(!path.isEmpty());
        // Gives the created file known content before any change is made.
        QVERIFY(rewriteTempFile(path, "alt\n"));
        // other lies outside the temp folder and holds bleibt; every refused row must leave it
        // unchanged.
        const QByteArray other = QFile::encodeName(FRoot->path()) + "/fremd";
        QFile file(QFile::decodeName(other));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("bleibt");
        file.close();
        if (change == u"link") {
            QCOMPARE(::unlink(path.constData()), 0);
            QCOMPARE(::symlink(other.constData(), path.constData()), 0);
        } else if (change == u"other") {
            // Made while the old one exists, so it cannot take over the old inode.
            QVERIFY(QFile::copy(QFile::decodeName(other), QFile::decodeName(path + ".neu")));
            // rename puts a different inode under the same name, so the path alone cannot tell it
            // from the created file.
            QCOMPARE(::rename((path + ".neu").constData(), path.constData()), 0);
        } else if (change == u"fifo") {
            QCOMPARE(::unlink(path.constData()), 0);
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        } else if (change == u"removed") {
            QCOMPARE(::unlink(path.constData()), 0);
        } else if (change == u"foreign") {
            // A path that createTempFile never returned.
            path = other;
        }
        QCOMPARE(rewriteTempFile(path, "neu\n"), written);
        // Refused rows read other back, which a followed link would have overwritten.
        QFile back(QFile::decodeName(written ? path : other));
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), written ? QByteArray("neu\n") : QByteArray("bleibt"));
    }

    void fileRemovedByOthersCountsAsGone() {
        const QByteArray path = createTempFile("gone");
        QVERIFY(::unlink(path.constData()) == 0);
        // A file unlinked by someone else counts as already removed, so cleanup still succeeds.
        QVERIFY(removeCreatedTempFiles());
    }

    // A written file is replaced by the next write and deleted at the end only while it is
    // still the file written; changed underneath, it stays as it is and the write fails.
    void writtenFileIsReplacedOnlyWhileUnchanged_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("replaced");
        // After removal the name is free, so the write makes a new file. Appending, recreating
        // with the same bytes (a new inode) and a link all differ from the file written and are
        // refused.
        QTest::newRow("unchanged") << "" << true;
        QTest::newRow("removed") << "rm" << true;
        QTest::newRow("appended to") << "append" << false;
        QTest::newRow("other file") << "other" << false;
        QTest::newRow("link") << "link" << false;
    }
    void writtenFileIsReplacedOnlyWhileUnchanged() {
        QFETCH(QString, change);
        QFETCH(bool, replaced);
        const QByteArray path = writeNamedTempFile(QStringLiteral("RUN.CMD"), "first\n");
        QVERIFY(!path.isEmpty());
        QCOMPARE(nameOf(path), QByteArray("RUN.CMD"));
        QFile file(QFile::decodeName(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("first\n"));
        file.close();
        QCOMPARE(QFile::permissions(file.fileName()) & 0x7777,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

        const QByteArray target = QFile::encodeName(FRoot->path()) + "/target";
        // The link row points here; its size must stay 0, which shows no write went through the
        // link.
        QVERIFY(QFile(QFile::decodeName(target)).open(QIODevice::WriteOnly));
        QByteArray left = "first\n";
        if (change == u"rm") {
            QVERIFY(::unlink(path.constData()) == 0);
        } else if (change == u"append") {
            QVERIFY(file.open(QIODevice::Append));
            file.write("x");
            file.close();
            // left holds what a refused row must leave in the file.
            left += 'x';
        } else if (change == u"other") {
            QVERIFY(::unlink(path.constData()) == 0);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("first\n");
            file.close();
        } else if (change == u"link") {
            QVERIFY(::unlink(path.constData()) == 0);
            QVERIFY(::symlink(target.constData(), path.constData()) == 0);
            left.clear();
        }

        const QByteArray second = writeNamedTempFile(QStringLiteral("RUN.CMD"), "second\n");
        if (replaced) {
            // The second write returns the same path and replaces the first file.
            QCOMPARE(second, path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("second\n"));
            file.close();
            QVERIFY(removeTempFile(path));
            QVERIFY(!QFile::exists(file.fileName()));
        } else {
            QVERIFY(second.isEmpty());
            // A changed file under the name is reported like an existing one.
            QCOMPARE(lastError(), quint32(ERROR_ALREADY_EXISTS));
            // Once changed, the file is no longer taken as created here, so removal is refused and
            // it stays.
            QVERIFY(!removeTempFile(path));
            QVERIFY(QFileInfo(file.fileName()).exists() || QFileInfo(file.fileName()).isSymLink());
            // Reading through the link would read target, so the content check skips that row.
            if (change != u"link") {
                QVERIFY(file.open(QIODevice::ReadOnly));
                QCOMPARE(file.readAll(), left);
                file.close();
            }
            QCOMPARE(QFileInfo(QFile::decodeName(target)).size(), 0);
        }
    }

    void directoryIsMadeAgainAfterRemoval() {
        const QByteArray first = createTempFile("1");
        QVERIFY(removeCreatedTempFiles());
        // Removing all created files takes the folder with them.
        QVERIFY(!QFile::exists(QFile::decodeName(parentOf(first))));
        const QByteArray second = createTempFile("2");
        QVERIFY(!second.isEmpty());
        // The next creation builds the folder again, private as before.
        QVERIFY(isRealPrivateDirectory(parentOf(second)));
    }
};

QTEST_GUILESS_MAIN(TestTempFiles)
#include "tst_tempfiles.moc"
