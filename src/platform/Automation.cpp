/*
 * Formats tab-separated lines and appends them to the log file named by the environment. It also
 * hands out scripted answers one line at a time from another file. A single mutex serializes the
 * appends within the process and the answer cursor.
 */
#include "platform/Automation.h"

#include "platform/AtomicWrite.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform::automation {

namespace {

QMutex& logMutex() {
    // A function-local static, built on first use with thread-safe initialisation.
    static QMutex mutex;
    return mutex;
}

QByteArray escapeField(const QByteArray& field) {
    QByteArray result;
    result.reserve(field.size());
    for (const char c : field) {
        if (c == '\n')
            result += "\\n";
        else if (c == '\r')
            result += "\\r";
        else if (c == '\t')
            result += "\\t";
        else
            result += c;
    }
    return result;
}

// Appends one line made of the escaped fields. A log that cannot be written is not the
// program's business: the session goes on and the missing lines show in the check.
void appendLine(const QList<QByteArray>& fields) {
    const QByteArray path = qgetenv("NORVANE_AUTOMATION");
    // An unset or empty variable writes nothing and touches no file.
    if (path.isEmpty())
        return;
    QByteArray line;
    for (const QByteArray& field : fields) {
        if (!line.isEmpty())
            line += '\t';
        line += escapeField(field);
    }
    line += '\n';
    QMutexLocker lock(&logMutex());
    // The file is opened and closed for each line, so a log removed between lines is created
    // again. A file that cannot be opened loses the line silently.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    writeAll(fd, line);
    ::close(fd);
}

// Non-blank lines of the answer file, trimmed.
QList<QByteArray> readAnswers(const QByteArray& path) {
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> answers;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // trimmed also drops the carriage return of a CRLF line.
        const QByteArray answer = line.trimmed();
        if (!answer.isEmpty())
            answers.append(answer);
    }
    return answers;
}

} // namespace

bool isActive() {
    return !qgetenv("NORVANE_AUTOMATION").isEmpty();
}

void logMessage(const QString& kind, const QStringList& buttons, int helpContext,
                const QString& text) {
    appendLine({"MSG", kind.toUtf8(), buttons.join(u',').toUtf8(), QByteArray::number(helpContext),
                text.toUtf8()});
}

void logBeep(const QString& kind) {
    appendLine({"BEEP", kind.toUtf8()});
}

void logRun(const QList<QByteArray>& argv) {
    appendLine(QList<QByteArray>{"RUN"} + argv);
}

void logLoaded(const QString& list, const QString& path, int count) {
    appendLine({"LOADED", list.toUtf8(), path.toUtf8(), QByteArray::number(count)});
}

std::optional<QString> nextAnswer() {
    static QByteArray answersPath;
    static qsizetype used = 0;
    const QByteArray path = qgetenv("NORVANE_ANSWERS");
    if (path.isEmpty())
        return std::nullopt;
    QMutexLocker lock(&logMutex());
    // used counts the answers already handed out from answersPath and indexes the freshly read
    // list. With the lines "Yes" and "No", calls return Yes, then No, then nothing until a line is
    // appended.
    if (path != answersPath) {
        answersPath = path;
        used = 0;
    }
    const QList<QByteArray> answers = readAnswers(path);
    if (used >= answers.size())
        return std::nullopt;
    return QString::fromUtf8(answers.at(used++));
}

} // namespace platform::automation
