/*
 * Checks the path from file-operation questions to the user. TFileOperationDialogs answers through
 * an automation seam driven by two environment variables: a log file that gets one line per
 * message, and an answers file whose lines are used one per question. It also checks the delete
 * question texts, the progress dialog's cancel and silent modes, and how TFileDeleteThread reports
 * deleted paths to its owner. init points the log at a fresh temporary folder for each test, and
 * setAnswers has to be called before the first question it is meant to answer.
 */
#include "FileOpsFixture.h"

#include "fileops/TFileDeleteThread.h"
#include "fileops/TFileOperationTexts.h"
#include "fileops/ui/TFileOperationDialogs.h"
#include "fileops/ui/TFileProgressDialog.h"

#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

class TestFileDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> FDir;

    // The log lives in the test's own temporary folder, so each test reads only its own messages.
    QString logPath() const { return FDir->filePath("automation.log"); }
    // The file is truncated so that answers from an earlier call never carry over; the variable
    // names its path.
    void setAnswers(const QByteArray& lines) {
        QFile file(FDir->filePath("answers.txt"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(lines);
        qputenv("NORVANE_ANSWERS", QFile::encodeName(file.fileName()));
    }
    // SkipEmptyParts drops the empty piece after the final newline. When no log was written, open
    // fails and the result is an empty list.
    QStringList logLines() const {
        QFile file(logPath());
        file.open(QIODevice::ReadOnly);
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    void init() {
        FDir = std::make_unique<QTemporaryDir>();
        // The log variable is set for every test; cleanup removes it and the answers variable, so
        // no test inherits a seam from another.
        qputenv("NORVANE_AUTOMATION", QFile::encodeName(logPath()));
    }
    void cleanup() {
        qunsetenv("NORVANE_AUTOMATION");
        qunsetenv("NORVANE_ANSWERS");
    }

    void questionsGoThroughTheAutomationSeam() {
        TFileOperationDialogs dialogs;
        TFileQuestion overwrite;
        overwrite.kind = TFileQuestionKind::Overwrite;
        overwrite.path = "C:\\dst\\a.txt";
        overwrite.target = "C:\\dst";
        TFileQuestion error;
        error.kind = TFileQuestionKind::Error;
        // The SameFile error is given a path, so its text names the file that cannot be copied.
        error.error = TFileOperationError{TFileErrorCode::SameFile, 0, "C:\\x", {}};
        error.path = "C:\\x";
        // Answers are matched without regard to case ("yestoall" gives YesToAll). "Bogus" is no
        // answer, so that question falls back to its default button, and so does the fourth
        // question once the lines run out.
        setAnswers("No\nyestoall\nBogus\n");
        QCOMPARE(dialogs.Ask(overwrite), TFileAnswer::No);
        QCOMPARE(dialogs.Ask(overwrite), TFileAnswer::YesToAll);
        QCOMPARE(dialogs.Ask(overwrite), TFileAnswer::Yes); // not an answer: the default button
        QCOMPARE(dialogs.Ask(error), TFileAnswer::Abort);   // none left: the default button
        const QStringList lines = logLines();
        // Every Ask leaves one log line, including the two answered by the default button.
        QCOMPARE(lines.size(), 4);
        // Each log line holds "MSG", the message type, the offered buttons in order, a number and
        // the question text, separated by tabs. The folder is named by its last component, "dst".
        QCOMPARE(lines.first(), QString("MSG\tConfirmation\tYes,No,Cancel,YesToAll\t0\t"
                                        "Das Verzeichnis \"dst\" enthält bereits die Datei "
                                        "\"a.txt\". Soll die vorhandene Datei überschrieben "
                                        "werden?"));
        QCOMPARE(lines.last(), QString("MSG\tError\tRetry,Ignore,Abort\t0\t\"C:\\x\" kann nicht "
                                       "kopiert werden: Quell- und Zieldateiname sind identisch."));
    }

    void engineAsksThroughTheDialogs() {
        FileOpsFixture f;
        TFileOperationDialogs dialogs;
        f.op.SetUi(&dialogs);
        f.makeFile("C:\\src\\a.txt", "new");
        f.makeFile("C:\\dst\\a.txt", "old");
        // The only answer is No, so the existing target stays and the run counts as aborted.
        setAnswers("No\n");
        // The run still returns true: declining to overwrite is not an error.
        QVERIFY(f.run(foCopy, {"C:\\src\\a.txt"}, {"C:\\dst"}));
        QVERIFY(f.op.AnyOperationsAborted());
        QCOMPARE(f.read("C:\\dst\\a.txt"), QByteArray("old"));
        // Exactly one question reached the dialogs, because the engine asked only about the one
        // collision.
        QCOMPARE(logLines().size(), 1);
    }

    // One item is named in the text as "x.txt", with a folder taking the wording for its whole
    // contents. Three items are counted as "diese 3 Elemente", and the recycle-bin wording
    // replaces "löschen" when toBin is set.
    void deleteQuestionTexts_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("toBin");
        QTest::addColumn<QString>("text");
        QTest::newRow("file to bin") << 1 << false << true
                                     << "Sind Sie sicher, dass Sie \"x.txt\" in den Papierkorb "
                                        "verschieben möchten?";
        QTest::newRow("folder for good")
            << 1 << true << false
            << "Sind Sie sicher, dass Sie den Ordner \"x.txt\" und den gesamten Inhalt löschen "
               "möchten?";
        QTest::newRow("items to bin") << 3 << false << true
                                      << "Sind Sie sicher, dass Sie diese 3 Elemente in den "
                                         "Papierkorb verschieben möchten?";
    }
    void deleteQuestionTexts() {
        QFETCH(int, count);
        QFETCH(bool, folder);
        QFETCH(bool, toBin);
        QFETCH(QString, text);
        TFileQuestion q;
        q.kind = TFileQuestionKind::ConfirmDelete;
        q.path = "C:\\dir\\x.txt";
        q.count = count;
        q.isFolder = folder;
        q.toRecycleBin = toBin;
        QCOMPARE(TFileOperationTexts::questionText(q), text);
        // Every delete confirmation in these rows offers exactly Yes and No, in that order.
        QCOMPARE(TFileOperationTexts::answersFor(q), QList({TFileAnswer::Yes, TFileAnswer::No}));
    }

    void progressDialogCancelsAndStaysAwayWhenSilent() {
        TFileProgress progress;
        // Both dialogs share one TFileProgress, so a cancel in either is seen by the same
        // operation.
        TFileProgressDialog silent(progress, "Kopieren...", foSilent);
        silent.start(0);
        TFileProgressDialog dialog(progress, "Kopieren...", foSimpleProgress);
        dialog.start(0);
        // The dialog may not show at once, so the check waits for it; the silent one must still be
        // hidden after that wait.
        QTRY_VERIFY(dialog.isVisible());
        QVERIFY(!silent.isVisible());
        // In simple-progress mode the per-item name widget stays hidden.
        QVERIFY(!dialog.findChild<QWidget*>("ProgressName")->isVisible());
        auto* cancel = dialog.findChild<QPushButton*>("ProgressCancel");
        QCOMPARE(cancel->text(), QString("Abbrechen"));
        cancel->click();
        // Clicking Abbrechen sets the cancelled flag on the shared progress object, which is what
        // the engine polls.
        QVERIFY(progress.isCancelled());
    }

    void deleteThreadReportsGonePaths() {
        FileOpsFixture f;
        f.makeFile("C:\\stays.txt", "s");
        f.makeFile("C:\\goes.txt", "g");
        // The owner is a plain heap object; deleting it near the end is what stops the watching.
        auto* owner = new QObject;
        QStringList reported;
        auto* thread = new TFileDeleteThread(
            {"C:\\stays.txt", "C:\\goes.txt"},
            [&](TFileDeleteThread*, const QStringList& gone) { reported += gone; }, owner, 10);
        QSignalSpy gone(thread, &TFileDeleteThread::PathsGone);
        QSignalSpy ended(thread, &QObject::destroyed);
        // Only one of the two watched files is removed, so the report must name that path alone.
        QVERIFY(QFile::remove(f.host("C:\\goes.txt")));
        QVERIFY(gone.wait(5000));
        // The signal carries the gone paths as a single string-list argument.
        QCOMPARE(gone.first().first().toStringList(), QStringList({"C:\\goes.txt"}));
        // The callback runs on this thread through its own queued call, after the signal.
        QTRY_COMPARE(reported, QStringList({"C:\\goes.txt"}));
        delete owner; // its end stops the watching; the thread then frees itself
        // Waits for the thread object's destruction, which happens on its own after the owner is
        // gone.
        QVERIFY(ended.wait(5000));
    }

    // The callback runs on the owner's thread, wherever the watcher was made, and never
    // after the owner is gone, even when the report was on its way already: whether the
    // owner lives is asked on its own thread, not by the watching thread.
    void deleteThreadAsksForItsOwnerOnTheOwnersThread_data() {
        // Each row sets where the owner lives and whether it is deleted before the report can be
        // delivered.
        QTest::addColumn<bool>("ownerElsewhere");
        QTest::addColumn<bool>("ownerGone");
        QTest::newRow("owner here") << false << false;
        QTest::newRow("owner on another thread") << true << false;
        QTest::newRow("owner gone while the report waits") << false << true;
    }
    void deleteThreadAsksForItsOwnerOnTheOwnersThread() {
        QFETCH(bool, ownerElsewhere);
        QFETCH(bool, ownerGone);
        FileOpsFixture f;
        f.makeFile("C:\\goes.txt", "g");
        QThread other;
        // The second thread runs its event loop, so an owner moved there can receive queued calls.
        other.start();
        auto* owner = new QObject;
        if (ownerElsewhere)
            owner->moveToThread(&other);
        // The callback may run on the other thread, so what it records is kept in atomics.
        std::atomic<QThread*> calledOn{nullptr};
        std::atomic<int> calls{0};
        QSemaphore reported;
        auto* thread = new TFileDeleteThread(
            {"C:\\goes.txt"},
            [&](TFileDeleteThread*, const QStringList&) {
                calledOn = QThread::currentThread();
                ++calls;
            },
            owner, 10);
        QSignalSpy ended(thread, &QObject::destroyed);
        // Runs on the watching thread, right before the report goes to the owner's thread.
        connect(
            thread, &TFileDeleteThread::PathsGone, thread, [&] { reported.release(); },
            Qt::DirectConnection);
        QVERIFY(QFile::remove(f.host("C:\\goes.txt")));
        // Blocks without running this thread's event loop until the watching thread has emitted
        // its report.
        QVERIFY(reported.tryAcquire(1, 5000));
        if (ownerGone) {
            // This thread has not turned its event loop since: the report cannot have run.
            delete owner;
            // The destroyed signal may already have fired before the wait starts; checking the spy
            // first avoids waiting for a signal that has already come.
            QVERIFY(!ended.isEmpty() || ended.wait(5000));
            // The owner died before the queued report could run, so the callback must never have
            // been called.
            QCOMPARE(calls.load(), 0);
        } else {
            QTRY_COMPARE(calls.load(), 1);
            // The callback ran on the owner's thread: the second thread when the owner was moved
            // there, or this thread otherwise.
            QCOMPARE(calledOn.load(), ownerElsewhere ? &other : QThread::currentThread());
            // deleteLater is queued to the owner, so an owner living on the other thread is
            // deleted on its own thread and not from here.
            QMetaObject::invokeMethod(owner, &QObject::deleteLater);
            // With no path left the watcher may have ended already.
            QVERIFY(!ended.isEmpty() || ended.wait(5000));
        }
        // The thread is stopped and joined before the QThread object goes out of scope, because
        // destroying a running QThread is fatal.
        other.quit();
        other.wait();
    }
};

// The progress dialog is a real widget, so a full QApplication is needed.
QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
