#pragma once

#include <QByteArray>
#include <QList>

// The one place that starts processes. A program always gets an argument vector, never
// a shell string; the only shell is the user's own typed command line. Every process is
// started detached (it outlives the program and is never waited for), and every started
// one is recorded in the automation log (Automation.h) as a RUN line. Paths are host
// paths. The results are the codes the program's error texts were written for.
namespace platform {

enum LaunchCode : quint32 {
    LaunchFileNotFound = 2,
    LaunchPathNotFound = 3,
    LaunchAccessDenied = 5,
    LaunchOutOfMemory = 8,
    LaunchBadFormat = 11, // not an executable
    LaunchSharingViolation = 26,
    LaunchNoAssociation = 31,
    LaunchSucceeded = 42, // any code above 32 means success
};

inline bool launchSucceeded(quint32 code) {
    return code > 32;
}

// The launch code for an errno value of a failed start; a failure with no closer
// code reads as LaunchAccessDenied.
quint32 launchErrorCode(int err);

// True for a regular file (links followed) with an exec bit whose content starts with an
// ELF header or "#!": a program by content, which startProgram accepts.
bool isExecutableFile(const QByteArray& hostPath);

// True when a file name does not say that the file is a document: it has no extension
// (".profile" has none), or one of programs and scripts (sh, py, AppImage, exe, ...),
// compared case-insensitively.
bool isProgramName(const QByteArray& fileName);

// text as one POSIX shell word: in single quotes, each ' written as '\''.
QByteArray shellQuote(const QByteArray& text);

// The host path of a program: a name with a '/' is taken as it is, a plain name is
// looked up in $PATH. Empty when there is no such regular file with an exec bit.
QByteArray findProgram(const QByteArray& name);

// The command interpreter: $COMSPEC, else $SHELL, else /bin/sh; it takes "-c" and one
// command line.
QByteArray commandInterpreter();

// The terminal emulator: the first found of $NORVANE_TERMINAL, $TERMINAL,
// x-terminal-emulator and xterm; empty when none is. It takes "-e" and an argument vector.
QByteArray terminalEmulator();

// Starts argv[0] (a path, or a name looked up in $PATH) with the arguments that follow,
// in workingDirectory when it is not empty. The program must be an executable file.
// Returns LaunchSucceeded, or LaunchFileNotFound, LaunchPathNotFound (also for a missing
// working directory), LaunchAccessDenied, LaunchBadFormat, ... .
quint32 startProgram(const QList<QByteArray>& argv, const QByteArray& workingDirectory = {});

// Opens a file or folder as a double click would: a file that is a program by content
// (isExecutableFile) and by name (isProgramName, for the name given and, through links,
// for the file's own name) is started, so a "Rechnung.pdf" with an exec bit and "#!" never
// runs; anything else is handed, as one absolute path, to the desktop's default application
// ($NORVANE_OPENER when set, else xdg-open). LaunchNoAssociation when there is no such application.
quint32 openFile(const QByteArray& hostPath, const QByteArray& workingDirectory = {});

// Opens a web or mail address (schemes http, https, ftp and mailto only) in the desktop's
// default application ($NORVANE_OPENER when set, else xdg-open), handed over as one
// argument. A text with another scheme, with no host for a web address, or with control
// characters is refused with LaunchNoAssociation, so text in a document can never name a
// local program or file to start.
quint32 openUrl(const QByteArray& url);

// Runs a command line the user typed through the command interpreter ("-c"), in a
// terminal emulator when inConsole is set. LaunchFileNotFound when a console is asked for
// and no terminal emulator is found.
quint32 runCommandLine(const QByteArray& commandLine, const QByteArray& workingDirectory,
                       bool inConsole = false);

// Runs a helper program the user configured (a picture converter) and waits for it: argv[0]
// is a path or a name looked up in $PATH, the arguments are handed over as they are, the
// working directory is workingDirectory, nothing is read from or written to its standard
// channels. A program still running after timeoutMs is ended. Safe on any thread. Returns
// LaunchSucceeded when it ran and exited with 0; exitCode (when given) receives its code, or
// -1 when it did not exit normally.
quint32 runAndWait(const QList<QByteArray>& argv, const QByteArray& workingDirectory, int timeoutMs,
                   int* exitCode = nullptr);

// Opens a terminal emulator in a directory.
quint32 openConsole(const QByteArray& workingDirectory);

} // namespace platform
