/*
 * Resolves, checks and starts programs. startProgram is the path most starts take: it resolves
 * argv[0], checks that the file is a program by content, starts it detached with a double fork
 * that reports the exec result over a pipe, and logs the run. openFile, openUrl, runCommandLine
 * and openConsole each build an argument vector and hand it to startProgram, while runAndWait runs
 * its program through QProcess and waits for it. Failures arrive as errno values and leave as
 * launch codes through launchErrorCode.
 */
#include "platform/Launcher.h"

#include "platform/Automation.h"

#include <QFile>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Handed to execve so that the started program inherits this process's environment.
extern char** environ;

namespace platform {

namespace {

bool isDirectory(const QByteArray& path) {
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularWithExecBit(const QByteArray& path) {
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111);
}

QByteArray directoryOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    // "a" gives ".", "/a" gives "/" and "/a/b" gives "/a".
    return slash <= 0 ? QByteArray(slash == 0 ? "/" : ".") : path.left(slash);
}

// An absolute path, so that a name beginning with '-' never reads as an option.
QByteArray absoluteIn(const QByteArray& directory, const QByteArray& path) {
    // When getcwd fails, the "./" prefix still keeps a leading '-' out of the first character.
    if (path.startsWith('/'))
        return path;
    if (!directory.isEmpty())
        return directory + '/' + path;
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? QByteArray(buffer) + '/' + path : "./" + path;
}

// Why a path cannot be started, told as errno would tell it: ENOENT when the file is
// missing but its folder exists, ENOTDIR when the folder is missing too.
int missingFileErrno(const QByteArray& path) {
    return isDirectory(directoryOf(path)) ? ENOENT : ENOTDIR;
}

// A double click runs a file only when both its name and, through links, its own name
// say it is a program, and its content is one.
bool runsWhenOpened(const QByteArray& path) {
    if (!isProgramName(path) || !isExecutableFile(path))
        return false;
    // realpath fails on a dangling link, and such a file is not run. A link "tool" pointing to
    // "notes.txt" is refused, because the target's name marks a document.
    char* real = ::realpath(path.constData(), nullptr);
    const bool targetIsProgram = real && isProgramName(QByteArray(real));
    ::free(real);
    return targetIsProgram;
}

// Checks a resolved program before starting it, as Windows refuses a non-program.
quint32 checkProgram(const QByteArray& path) {
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return launchErrorCode(errno == ENOENT ? missingFileErrno(path) : errno);
    if (S_ISDIR(st.st_mode))
        return LaunchAccessDenied;
    // Only EACCES counts here, so a file the user may not read is refused even with its exec bit
    // set; other failures of access fall through to the content check.
    if (::access(path.constData(), R_OK) != 0 && errno == EACCES)
        return LaunchAccessDenied;
    // An existing file that is not a regular file with an exec bit and an ELF or "#!" start gets
    // LaunchBadFormat.
    return isExecutableFile(path) ? LaunchSucceeded : LaunchBadFormat;
}

[[noreturn]] void reportAndExit(int fd, int err) {
    // _exit skips the atexit handlers and the stdio buffers copied from the parent. The exit
    // status is never examined; the errno written to the pipe is what the parent reads.
    [[maybe_unused]] ssize_t n = ::write(fd, &err, sizeof err);
    ::_exit(127);
}

// Runs in the grandchild, after fork: only async-signal-safe calls from here on.
[[noreturn]] void execInChild(int reportFd, const char* path, char* const* argv,
                              const char* directory) {
    sigset_t none;
    sigemptyset(&none);
    // execve keeps the signal mask and ignored dispositions, so they are reset here. The program
    // then starts with no signal blocked and SIGPIPE at its default.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    if (directory && ::chdir(directory) != 0)
        reportAndExit(reportFd, errno);
    ::execve(path, argv, environ);
    reportAndExit(reportFd, errno);
}

// Starts path detached: a middle child starts a new session, forks the program and
// exits at once, so the program is never our child and never a zombie. The exec result
// comes back through a close-on-exec pipe: end of file means the exec succeeded.
// Returns 0 or the errno of the failed start.
int spawnDetached(const QByteArray& path, const QList<QByteArray>& argv,
                  const QByteArray& directory) {
    // The pointers point into argv's arrays and are gathered before fork, so neither child needs
    // to allocate.
    std::vector<char*> args;
    for (const QByteArray& arg : argv)
        args.push_back(const_cast<char*>(arg.constData()));
    args.push_back(nullptr);
    const char* dir = directory.isEmpty() ? nullptr : directory.constData();

    int report[2];
    // O_CLOEXEC closes the write end in the program at a successful exec, so the parent's read
    // then sees end of file.
    if (::pipe2(report, O_CLOEXEC) != 0)
        return errno;
    const pid_t child = ::fork();
    if (child < 0) {
        const int err = errno;
        ::close(report[0]);
        ::close(report[1]);
        return err;
    }
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        // The program forked here belongs to the session that setsid just opened. The middle child
        // exits at once, so the program is never this process's child.
        const pid_t program = ::fork();
        if (program < 0)
            reportAndExit(report[1], errno);
        if (program > 0)
            ::_exit(0);
        execInChild(report[1], path.constData(), args.data(), dir);
    }
    ::close(report[1]);
    int err = 0;
    ssize_t n;
    // The read ends with an errno or at end of file. End of file needs both write ends closed: the
    // parent's own, closed just above, and the program's, closed by exec.
    do {
        n = ::read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    // Reaps the middle child, which exits right after its fork, so this wait is short and leaves
    // no zombie.
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    // A full int is the errno of chdir, execve or the second fork; end of file, or any shorter
    // read, counts as a successful start.
    return n == sizeof err ? err : 0;
}

QByteArray firstFound(std::initializer_list<QByteArray> candidates) {
    for (const QByteArray& candidate : candidates) {
        // An unset variable gives an empty candidate, which findProgram rejects, so the next
        // candidate is tried.
        const QByteArray path = findProgram(candidate);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

} // namespace

quint32 launchErrorCode(int err) {
    switch (err) {
    case ENOENT:
        return LaunchFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return LaunchPathNotFound;
    case ENOEXEC:
        return LaunchBadFormat;
    case ENOMEM:
    case EAGAIN:
    case EMFILE:
    case ENFILE:
        return LaunchOutOfMemory;
    case ETXTBSY:
        return LaunchSharingViolation;
    default:
        return LaunchAccessDenied;
    }
}

bool isExecutableFile(const QByteArray& hostPath) {
    if (!isRegularWithExecBit(hostPath))
        return false;
    const int fd = ::open(hostPath.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    char header[4];
    const ssize_t n = ::read(fd, header, sizeof header);
    ::close(fd);
    const QByteArray start(header, n > 0 ? n : 0);
    // Only the first four bytes are read: an ELF file must begin with 0x7f "ELF" and a script with
    // "#!", so a file shorter than two bytes never qualifies.
    return start == "\x7f"
                    "ELF" ||
           start.startsWith("#!");
}

bool isProgramName(const QByteArray& fileName) {
    static const QList<QByteArray> programExtensions{
        "sh",  "bash", "zsh", "ksh", "csh", "tcsh",     "fish", "py",  "pl",  "rb", "lua",
        "tcl", "php",  "run", "bin", "out", "appimage", "exe",  "com", "bat", "cmd"};
    const QByteArray name = fileName.mid(fileName.lastIndexOf('/') + 1);
    const qsizetype dot = name.lastIndexOf('.');
    // dot <= 0 covers names without a dot and names whose only dot leads them: "run" and
    // ".profile" count as programs. "archive.tar.gz" is judged by "gz" and is not a program.
    if (dot <= 0)
        return true;
    return programExtensions.contains(name.mid(dot + 1).toLower());
}

QByteArray shellQuote(const QByteArray& text) {
    QByteArray quoted = text;
    quoted.replace('\'', "'\\''");
    return '\'' + quoted + '\'';
}

QByteArray findProgram(const QByteArray& name) {
    if (name.isEmpty())
        return {};
    // A name with '/' is checked as given, relative to the current directory when it is not
    // absolute.
    if (name.contains('/'))
        return isRegularWithExecBit(name) ? name : QByteArray();
    QByteArray path = qgetenv("PATH");
    if (path.isEmpty())
        path = "/usr/local/bin:/usr/bin:/bin";
    for (const QByteArray& dir : path.split(':')) {
        // An empty entry means the current directory; a program is never taken from there.
        if (dir.isEmpty())
            continue;
        const QByteArray candidate = dir + '/' + name;
        if (isRegularWithExecBit(candidate))
            return candidate;
    }
    return {};
}

QByteArray commandInterpreter() {
    for (const char* name : {"COMSPEC", "SHELL"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            return value;
    }
    return QByteArrayLiteral("/bin/sh");
}

QByteArray terminalEmulator() {
    return firstFound({qgetenv("NORVANE_TERMINAL"), qgetenv("TERMINAL"),
                       QByteArrayLiteral("x-terminal-emulator"), QByteArrayLiteral("xterm")});
}

quint32 startProgram(const QList<QByteArray>& argv, const QByteArray& workingDirectory) {
    if (argv.isEmpty() || argv.first().isEmpty())
        return LaunchFileNotFound;
    if (!workingDirectory.isEmpty() && !isDirectory(workingDirectory))
        return LaunchPathNotFound;
    QByteArray program = argv.first();
    // A relative path with '/' is resolved against the working directory the program will run in,
    // not against this process's current directory.
    if (program.contains('/'))
        program = absoluteIn(workingDirectory, program);
    else if ((program = findProgram(program)).isEmpty())
        return LaunchFileNotFound;
    const quint32 check = checkProgram(program);
    if (!launchSucceeded(check))
        return check;
    QList<QByteArray> args = argv;
    // argv[0] becomes the resolved path, so both the program and the log see the file that was
    // checked.
    args.first() = program;
    if (const int err = spawnDetached(program, args, workingDirectory))
        return launchErrorCode(err);
    automation::logRun(args);
    return LaunchSucceeded;
}

quint32 runAndWait(const QList<QByteArray>& argv, const QByteArray& workingDirectory, int timeoutMs,
                   int* exitCode) {
    // Set first, so that every early return leaves -1.
    if (exitCode)
        *exitCode = -1;
    if (argv.isEmpty() || argv.first().isEmpty())
        return LaunchFileNotFound;
    if (!workingDirectory.isEmpty() && !isDirectory(workingDirectory))
        return LaunchPathNotFound;
    const QByteArray program = findProgram(argv.first());
    if (program.isEmpty())
        return LaunchFileNotFound;
    if (const quint32 check = checkProgram(program); !launchSucceeded(check))
        return check;
    QStringList arguments;
    for (qsizetype i = 1; i < argv.size(); ++i)
        arguments << QFile::decodeName(argv[i]);
    QProcess process;
    process.setProgram(QFile::decodeName(program));
    process.setArguments(arguments);
    process.setWorkingDirectory(QFile::decodeName(workingDirectory));
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(timeoutMs))
        return LaunchAccessDenied;
    QList<QByteArray> logged = argv;
    logged.first() = program;
    automation::logRun(logged);
    // A program still running at timeoutMs is killed and given one more second to be reaped. Both
    // this case and an abnormal exit give LaunchAccessDenied, with exitCode left at -1.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return LaunchAccessDenied;
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return LaunchAccessDenied;
    if (exitCode)
        *exitCode = process.exitCode();
    // A nonzero exit code is still reported through exitCode, but the result is
    // LaunchAccessDenied.
    return process.exitCode() == 0 ? quint32(LaunchSucceeded) : quint32(LaunchAccessDenied);
}

quint32 openFile(const QByteArray& hostPath, const QByteArray& workingDirectory) {
    const QByteArray path = absoluteIn(workingDirectory, hostPath);
    struct stat st;
    // stat follows links, so a dangling link is reported like a missing file.
    if (::stat(path.constData(), &st) != 0)
        return launchErrorCode(errno == ENOENT ? missingFileErrno(path) : errno);
    if (runsWhenOpened(path))
        return startProgram({path}, workingDirectory);
    const QByteArray opener = firstFound({qgetenv("NORVANE_OPENER"), "xdg-open"});
    if (opener.isEmpty())
        return LaunchNoAssociation;
    const quint32 code = startProgram({opener, path}, workingDirectory);
    // An opener that is found but cannot be located when it is started reads as no association.
    return code == LaunchFileNotFound ? quint32(LaunchNoAssociation) : code;
}

quint32 openUrl(const QByteArray& url) {
    const QUrl parsed(QString::fromUtf8(url), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    const bool web = scheme == u"http" || scheme == u"https" || scheme == u"ftp";
    const bool valid = parsed.isValid() && (web ? !parsed.host().isEmpty() : scheme == u"mailto");
    // Control bytes are checked on the raw text, not on the parsed URL.
    const bool controls = std::any_of(url.begin(), url.end(),
                                      [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (!valid || controls)
        return LaunchNoAssociation;
    const QByteArray opener = firstFound({qgetenv("NORVANE_OPENER"), "xdg-open"});
    if (opener.isEmpty())
        return LaunchNoAssociation;
    const quint32 code = startProgram({opener, url});
    return code == LaunchFileNotFound ? quint32(LaunchNoAssociation) : code;
}

quint32 runCommandLine(const QByteArray& commandLine, const QByteArray& workingDirectory,
                       bool inConsole) {
    QList<QByteArray> argv{commandInterpreter(), "-c", commandLine};
    if (inConsole) {
        const QByteArray terminal = terminalEmulator();
        if (terminal.isEmpty())
            return LaunchFileNotFound;
        // With a console the vector reads terminal, "-e", interpreter, "-c", command line, one
        // argument each.
        argv = QList<QByteArray>{terminal, "-e"} + argv;
    }
    return startProgram(argv, workingDirectory);
}

quint32 openConsole(const QByteArray& workingDirectory) {
    const QByteArray terminal = terminalEmulator();
    if (terminal.isEmpty())
        return LaunchFileNotFound;
    return startProgram({terminal}, workingDirectory);
}

} // namespace platform
