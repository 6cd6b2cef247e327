#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Scripted sessions: with NORVANE_AUTOMATION=<file> every message box, beep and started
// process is appended to that file as one line, and message boxes take their answers
// from NORVANE_ANSWERS=<file>, so a whole session can be driven from outside and
// checked afterwards. Both variables are read on every call.
//
// Line formats (fields separated by a tab, each line ending in '\n'):
//   MSG  kind  buttons  help  text   buttons as names joined by ',' ("Yes,No,Cancel")
//   BEEP kind
//   RUN  argv[0]  argv[1] ...
//   LOADED  list  path  count   a file list finished loading (a driver waits for it)
// Inside a field a line break is written as the two characters "\n", a carriage return
// as "\r" and a tab as "\t"; backslashes are written as they are, so Windows paths stay
// readable. Every call is safe from any thread and writes its line with one write() on
// a file opened with O_APPEND, so lines of several threads or processes never mix.
namespace platform::automation {

// True when NORVANE_AUTOMATION names a log file.
bool isActive();

// Records a message box: its kind ("Warning", "Error", "Information", "Confirmation"),
// its buttons, its help context and its text.
void logMessage(const QString& kind, const QStringList& buttons, int helpContext,
                const QString& text);
// Records a beep of a kind ("Default", "Error", "Question").
void logBeep(const QString& kind);
// Records a started process by its argument vector (host bytes, written as they are).
void logRun(const QList<QByteArray>& argv);
// Records that a file list ("LV1", "LV2") finished loading path with count items.
void logLoaded(const QString& list, const QString& path, int count);

// The next answer for a message box: the next non-blank line of NORVANE_ANSWERS, with
// surrounding blanks removed; nothing when the variable is unset or every line is used.
// The file is read anew on each call, so answers may be appended while the program runs;
// naming another file starts again at its first line.
std::optional<QString> nextAnswer();

} // namespace platform::automation
