/*
 * Checks three things: how host errno values become Win32 error codes, the German message text for
 * those codes, and the per-thread last-error slot. Several errno values share one code, and an
 * errno outside the table falls to ERROR_GEN_FAILURE. everyMappedCodeHasText ties the two tables
 * together: any code the errno mapping can produce must have a text of its own rather than the
 * 'Unbekannter' fallback. The thread test shows that a fresh thread starts at ERROR_SUCCESS and
 * that setting the value in one thread leaves another thread's value alone.
 */
#include "platform/Win32Error.h"

#include <QTest>

#include <cerrno>
#include <thread>

using namespace platform;

class TestWin32Error : public QObject {
    Q_OBJECT

private slots:
    // One row per errno. The mapping is many-to-one: EACCES, EPERM and EISDIR all give 5, and
    // ENXIO, ENODEV and ENOMEDIUM all give 21, so a code cannot be turned back into a unique
    // errno.
    void fromErrno_data() {
        QTest::addColumn<int>("err");
        QTest::addColumn<quint32>("code");
        // errno 0 means no error and must come out as ERROR_SUCCESS.
        QTest::newRow("none") << 0 << quint32(ERROR_SUCCESS);
        QTest::newRow("ENOENT") << ENOENT << quint32(2);
        QTest::newRow("ENOTDIR") << ENOTDIR << quint32(3);
        QTest::newRow("EACCES") << EACCES << quint32(5);
        QTest::newRow("EPERM") << EPERM << quint32(5);
        QTest::newRow("EISDIR") << EISDIR << quint32(5);
        QTest::newRow("EEXIST") << EEXIST << quint32(183);
        QTest::newRow("ENOSPC") << ENOSPC << quint32(112);
        QTest::newRow("EDQUOT") << EDQUOT << quint32(112);
        QTest::newRow("EROFS") << EROFS << quint32(19);
        QTest::newRow("EBUSY") << EBUSY << quint32(32);
        QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << quint32(206);
        QTest::newRow("ENOTEMPTY") << ENOTEMPTY << quint32(145);
        QTest::newRow("EXDEV") << EXDEV << quint32(17);
        QTest::newRow("EIO") << EIO << quint32(1117);
        QTest::newRow("EINVAL") << EINVAL << quint32(87);
        QTest::newRow("EMFILE") << EMFILE << quint32(4);
        QTest::newRow("ENOMEM") << ENOMEM << quint32(8);
        QTest::newRow("ELOOP") << ELOOP << quint32(1921);
        QTest::newRow("ETIMEDOUT") << ETIMEDOUT << quint32(121);
        QTest::newRow("ENXIO") << ENXIO << quint32(21);
        QTest::newRow("ENODEV") << ENODEV << quint32(21);
        QTest::newRow("ENOMEDIUM") << ENOMEDIUM << quint32(21);
        QTest::newRow("ECANCELED") << ECANCELED << quint32(1223);
        QTest::newRow("ENOEXEC") << ENOEXEC << quint32(11);
        QTest::newRow("ESTALE") << ESTALE << quint32(64);
        // EDOM stands for any errno the table does not list; it falls to ERROR_GEN_FAILURE, not
        // ERROR_SUCCESS, so an unlisted failure is still reported as a failure.
        QTest::newRow("unknown") << EDOM << quint32(ERROR_GEN_FAILURE);
    }
    void fromErrno() {
        QFETCH(int, err);
        QFETCH(quint32, code);
        QCOMPARE(win32ErrorFromErrno(err), code);
    }

    // Texts are compared whole, punctuation included: the text for 5 has no final full stop while
    // the others end with one.
    void germanTexts_data() {
        QTest::addColumn<quint32>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("2") << quint32(2)
                           << QString("Das System kann die angegebene Datei nicht finden.");
        QTest::newRow("3") << quint32(3)
                           << QString("Das System kann den angegebenen Pfad nicht finden.");
        QTest::newRow("5") << quint32(5) << QString("Zugriff verweigert");
        QTest::newRow("18") << quint32(18) << QString("Es sind keine weiteren Dateien vorhanden.");
        QTest::newRow("21") << quint32(21) << QString("Das Gerät ist nicht bereit.");
        // ERROR_FILE_EXISTS and 183 are separate codes with separate texts; EEXIST maps to 183,
        // not to this one.
        QTest::newRow("80") << quint32(ERROR_FILE_EXISTS) << QString("Die Datei ist vorhanden.");
        QTest::newRow("112") << quint32(112)
                             << QString("Auf dem Datenträger ist nicht genug Speicherplatz "
                                        "vorhanden.");
        QTest::newRow("183") << quint32(183)
                             << QString("Eine Datei kann nicht erstellt werden, wenn sie bereits "
                                        "vorhanden ist.");
    }
    void germanTexts() {
        QFETCH(quint32, code);
        QFETCH(QString, text);
        QCOMPARE(systemErrorText(code), text);
    }

    // Every code an errno can turn into has its own text, never the fallback.
    void everyMappedCodeHasText() {
        // Walking every errno up to 150 also reaches unlisted values such as EDOM, so the
        // ERROR_GEN_FAILURE text is checked here as well.
        for (int err = 0; err < 150; ++err) {
            const quint32 code = win32ErrorFromErrno(err);
            // The code is the failure message, so a failing run names the code whose text is
            // missing.
            QVERIFY2(!systemErrorText(code).startsWith(QLatin1String("Unbekannter")),
                     qPrintable(QString::number(code)));
        }
    }

    void unknownCodeNamesItsNumber() {
        // 4711 has no text of its own; the fallback has to carry the number so the message still
        // identifies the error.
        const QString text = systemErrorText(4711);
        QVERIFY(text.contains(QLatin1String("4711")));
        QVERIFY(text.startsWith(QLatin1String("Unbekannter Fehler")));
    }

    void lastErrorIsPerThread() {
        setLastError(ERROR_ACCESS_DENIED);
        // A sentinel unequal to ERROR_SUCCESS, so the comparison below proves the other thread
        // actually stored what it read.
        quint32 seenInThread = 0xFFFFFFFF;
        std::thread other([&] {
            seenInThread = lastError();
            // Set only inside the other thread; the main thread's ERROR_ACCESS_DENIED must still
            // be there after the join.
            setLastErrorFromErrno(ENOENT);
        });
        // The lambda captures seenInThread by reference, so it may only be read after join.
        other.join();
        QCOMPARE(seenInThread, quint32(ERROR_SUCCESS));
        QCOMPARE(lastError(), quint32(ERROR_ACCESS_DENIED));
        // setLastErrorFromErrno returns the code it stored; ENOSPC gives ERROR_DISK_FULL, matching
        // the 112 that the data table lists for ENOSPC.
        QCOMPARE(setLastErrorFromErrno(ENOSPC), quint32(ERROR_DISK_FULL));
        QCOMPARE(lastError(), quint32(ERROR_DISK_FULL));
    }
};

QTEST_GUILESS_MAIN(TestWin32Error)
#include "tst_win32error.moc"
