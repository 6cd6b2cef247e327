/*
 * Checks the message box helpers in three ways: the results for confirming and for escaping a
 * given button mask, a scripted session in which two environment variables name a log file and an
 * answers file, and real boxes shown modally and driven from a zero-delay timer. All files live in
 * one temporary directory owned by the test object. cleanup removes both files and both variables,
 * so scripted mode never reaches the tests that expect a visible box. In the timer-driven tests,
 * the timer is queued before showMessageBox, and the lambda then runs inside the box's own event
 * loop.
 */
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace platform;

class TestMessageBox : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString logPath() const { return dir.filePath(QStringLiteral("log.txt")); }
    QString answersPath() const { return dir.filePath(QStringLiteral("answers.txt")); }

    // On failure, QVERIFY returns from this helper, not from the calling test.
    void writeAnswers(const QByteArray& text) {
        QFile file(answersPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    QByteArray log() const {
        QFile file(logPath());
        // A missing log reads as empty, so the later lines.value(n) calls yield empty arrays and
        // the comparisons fail instead of crashing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void cleanup() {
        qunsetenv("NORVANE_AUTOMATION");
        qunsetenv("NORVANE_ANSWERS");
        QFile::remove(logPath());
        QFile::remove(answersPath());
    }

    void defaultAndEscapeButtons_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("confirmed");
        QTest::addColumn<int>("closed");
        // The second column is the result of confirming with the default button, and the third is
        // the result of closing with Escape. The row names list the buttons in each mask. Where a
        // box has Cancel or No, Escape picks it; otherwise Escape gives the default.
        QTest::newRow("OK") << 4 << int(ResultOK) << int(ResultOK);
        QTest::newRow("OK, Help") << 1028 << int(ResultOK) << int(ResultOK);
        QTest::newRow("Yes, No") << 3 << int(ResultYes) << int(ResultNo);
        QTest::newRow("Yes, No, Cancel") << 11 << int(ResultYes) << int(ResultCancel);
        QTest::newRow("OK, Cancel") << 12 << int(ResultOK) << int(ResultCancel);
        QTest::newRow("Yes, No, Cancel, Yes to all") << 523 << int(ResultYes) << int(ResultCancel);
        QTest::newRow("Cancel, Ignore, Help") << 1096 << int(ResultCancel) << int(ResultCancel);
        QTest::newRow("Abort, Retry, Ignore, Help") << 1136 << int(ResultRetry) << int(ResultRetry);
    }
    void defaultAndEscapeButtons() {
        QFETCH(int, buttons);
        // QTEST compares the value with the named column of the current row.
        QTEST(defaultResult(buttons), "confirmed");
        QTEST(escapeResult(buttons), "closed");
    }

    void scriptedSessionLogsAndAnswers() {
        // With both variables set, showMessageBox shows no window. Each call takes the next line
        // of the answers file as its answer and appends one line to the log.
        qputenv("NORVANE_AUTOMATION", logPath().toLocal8Bit());
        qputenv("NORVANE_ANSWERS", answersPath().toLocal8Bit());
        // An answer naming a button the box lacks falls back to the default button.
        writeAnswers("No\nyestoall\nRetry\n");
        // The first answer, "No", is not a button of an OK-only box, so the default OK is
        // returned.
        QCOMPARE(showMessageBox(QStringLiteral("Datei nicht gefunden:\nA.TXT"), MessageError, 0,
                                ButtonOK),
                 int(ResultOK));
        // The lower-case "yestoall" still selects YesToAll, so answers match buttons regardless of
        // case.
        QCOMPARE(showMessageBox(QStringLiteral("Überschreiben?"), MessageConfirmation, 210, 523),
                 int(ResultYesToAll));
        // "Retry" is absent from a Yes/No box, so the default Yes is returned.
        QCOMPARE(showMessageBox(QStringLiteral("x"), MessageWarning, 0, 3), int(ResultYes));
        // Beeps are logged too, as a BEEP line with the message type.
        messageBeep(MessageError);
        const QList<QByteArray> lines = log().split('\n');
        // A log line holds tab-separated fields: MSG, the type, the button list, the context
        // number and the text. A newline in the text is written as a backslash and n, so each
        // message stays on one line. Non-ASCII text is stored as UTF-8, as the next comparison
        // shows.
        QCOMPARE(lines.value(0), QByteArray("MSG\tError\tOK\t0\tDatei nicht gefunden:\\nA.TXT"));
        QCOMPARE(lines.value(1),
                 QStringLiteral("MSG\tConfirmation\tYes,No,Cancel,YesToAll\t210\tÜberschreiben?")
                     .toUtf8());
        QCOMPARE(lines.value(2), QByteArray("MSG\tWarning\tYes,No\t0\tx"));
        QCOMPARE(lines.value(3), QByteArray("BEEP\tError"));
    }

    void shownBoxIsGermanAndPlain() {
        QString title, text;
        QStringList buttonTexts;
        Qt::TextFormat format = Qt::AutoText;
        // singleShot(0) is queued before the modal call starts. It fires once the box's event loop
        // spins, and it finds the box through activeModalWidget.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            format = box->textFormat();
            for (QAbstractButton* b : box->buttons())
                buttonTexts.append(b->text());
            // The button is found by the object name "No", while its visible text is German. The
            // test depends on that split.
            box->findChild<QPushButton*>(QStringLiteral("No"))->click();
        });
        // The markup must come through as plain text: the box shows the tags literally instead of
        // rendering them.
        const int result = showMessageBox(QStringLiteral("<b>kein HTML</b>"), MessageConfirmation,
                                          0, ButtonYes | ButtonNo | ButtonCancel);
        QCOMPARE(result, int(ResultNo));
        QCOMPARE(title, QStringLiteral("Bestätigen"));
        QCOMPARE(text, QStringLiteral("<b>kein HTML</b>"));
        QCOMPARE(format, Qt::PlainText);
        QVERIFY(buttonTexts.contains(QStringLiteral("&Ja")));
        QVERIFY(buttonTexts.contains(QStringLiteral("Abbrechen")));
    }

    void helpKeepsTheBoxOpen() {
        int helped = 0;
        // The handler receives the context number passed to showMessageBox. Clicking Help calls it
        // and leaves the box open.
        setHelpHandler([&](int context) { helped = context; });
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            box->findChild<QPushButton*>(QStringLiteral("Help"))->click();
            QVERIFY(box->isVisible());
            box->findChild<QPushButton*>(QStringLiteral("OK"))->click();
        });
        QCOMPARE(showMessageBox(QStringLiteral("t"), MessageInformation, 260, 1028), int(ResultOK));
        QCOMPARE(helped, 260);
        // Resetting the handler stops later tests from calling a lambda that captures the local
        // helped after it is gone.
        setHelpHandler({});
    }
};

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
