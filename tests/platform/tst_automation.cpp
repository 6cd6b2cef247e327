/*
 * Tests the automation hooks that the environment switches on. NORVANE_AUTOMATION names a log
 * file, and logMessage, logBeep and logRun append one tab-separated line to it per event.
 * NORVANE_ANSWERS names a file from which nextAnswer hands out one line per call. init gives each
 * test a log named after its test function, so no test reads another's lines. cleanup unsets both
 * variables, so a test only sees the settings its own init and body make.
 */
#include "platform/Automation.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

using namespace platform;

namespace {

// An absent or unreadable file reads as empty, so a comparison against expected content fails
// instead of the test stopping here.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// mode is added to WriteOnly: without Append, Qt truncates the file, and with it the content goes
// after what is there. A failed QVERIFY returns from this helper only.
void writeFile(const QString& path, const QByteArray& content, QIODevice::OpenMode mode = {}) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | mode));
    file.write(content);
}

} // namespace

class TestAutomation : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QString FLog;

private slots:
    void init() {
        FLog = FDir.filePath(QStringLiteral("log-%1.txt").arg(QTest::currentTestFunction()));
        qputenv("NORVANE_AUTOMATION", QFile::encodeName(FLog));
        qunsetenv("NORVANE_ANSWERS");
    }
    void cleanup() {
        qunsetenv("NORVANE_AUTOMATION");
        qunsetenv("NORVANE_ANSWERS");
    }

    void writesOneEscapedLinePerEvent() {
        QVERIFY(automation::isActive());
        // The text carries CR, LF and a tab, which the log writes as the escapes \r, \n and \t,
        // while backslashes pass through as they are. The buttons are joined by commas and 120 is
        // written as decimal text.
        automation::logMessage("Confirmation", {"Yes", "No", "Cancel"}, 120,
                               "Löschen?\r\nC:\\DIR\\A.TXT\tB");
        automation::logBeep("Error");
        automation::logRun({"/usr/bin/prog", "a b", "line\nbreak", "C:\\X"});
        QCOMPARE(readFile(FLog), QByteArray("MSG\tConfirmation\tYes,No,Cancel\t120\t"
                                            "L\xc3\xb6schen?\\r\\nC:\\DIR\\A.TXT\\tB\n"
                                            "BEEP\tError\n"
                                            "RUN\t/usr/bin/prog\ta b\tline\\nbreak\tC:\\X\n"));
    }

    void appendsToAnExistingLog() {
        writeFile(FLog, "earlier line\n");
        automation::logBeep("Default");
        QCOMPARE(readFile(FLog), QByteArray("earlier line\nBEEP\tDefault\n"));
    }

    void writesNothingWhenInactive() {
        // Unsetting the variable after init turns logging off; no file is made at all, not even an
        // empty one.
        qunsetenv("NORVANE_AUTOMATION");
        QVERIFY(!automation::isActive());
        automation::logBeep("Default");
        automation::logRun({"/bin/true"});
        QVERIFY(!QFile::exists(FLog));
    }

    // Lines written by several threads at once stay whole.
    void linesOfThreadsNeverMix() {
        // 4 threads × 200 lines gives 800 lines. Each line carries a 300-byte run of one letter
        // per thread, so bytes of two writes mixed inside one line would break the field checks
        // below.
        constexpr int kThreads = 4;
        constexpr int kLines = 200;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                const QByteArray arg = QByteArray(300, char('a' + t));
                for (int i = 0; i < kLines; ++i)
                    automation::logRun({arg, QByteArray::number(i)});
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        QList<QByteArray> lines = readFile(FLog).split('\n');
        // The log ends in a newline, so splitting it leaves one empty last piece.
        QCOMPARE(lines.takeLast(), QByteArray());
        QCOMPARE(lines.size(), kThreads * kLines);
        for (const QByteArray& line : lines) {
            const QList<QByteArray> fields = line.split('\t');
            // Each line has the RUN tag, the argument and the counter; the argument must still be
            // 300 copies of its own first byte.
            QCOMPARE(fields.size(), 3);
            QCOMPARE(fields.at(1), QByteArray(300, fields.at(1).at(0)));
        }
    }

    void answersComeInOrderThenRunOut() {
        const QString answers = FDir.filePath("answers.txt");
        writeFile(answers, "Yes\r\n\n  No \nCancel");
        qputenv("NORVANE_ANSWERS", QFile::encodeName(answers));
        // Blank lines are skipped, and the CR of a CRLF and surrounding blanks are cut. The last
        // line needs no newline.
        QCOMPARE(automation::nextAnswer(), std::optional<QString>("Yes"));
        QCOMPARE(automation::nextAnswer(), std::optional<QString>("No"));
        QCOMPARE(automation::nextAnswer(), std::optional<QString>("Cancel"));
        QCOMPARE(automation::nextAnswer(), std::nullopt);
        // An answer appended later is taken.
        writeFile(answers, "\nYesToAll\n", QIODevice::Append);
        // The leading newline ends the earlier unterminated "Cancel" line, which is not handed out
        // again; reading goes on from where the last answer ended.
        QCOMPARE(automation::nextAnswer(), std::optional<QString>("YesToAll"));

        // Another file starts at its own first line.
        const QString other = FDir.filePath("other.txt");
        writeFile(other, "OK\n");
        qputenv("NORVANE_ANSWERS", QFile::encodeName(other));
        QCOMPARE(automation::nextAnswer(), std::optional<QString>("OK"));

        qunsetenv("NORVANE_ANSWERS");
        QCOMPARE(automation::nextAnswer(), std::nullopt);
    }

    void missingAnswerFileGivesNothing() {
        qputenv("NORVANE_ANSWERS", QFile::encodeName(FDir.filePath("none.txt")));
        // An absent answer file is no error: there is simply no answer.
        QCOMPARE(automation::nextAnswer(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestAutomation)
#include "tst_automation.moc"
