#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The model of the command box along the bottom of the main window: what a typed line
// means, how the box's history changes, the batch script a command runs through, and how
// names are put into the line so the shell sees them as one word each.

// What Enter in the box does with its text.
enum class TDosCommandKind {
    Empty,     // nothing but blanks: nothing happens
    Drive,     // a letter and a colon: the tree moves to that drive's root
    ChangeDir, // "CD " and a path: the tree moves to that folder
    Execute,   // anything else: runs in a console window
};

struct TDosCommand {
    TDosCommandKind Kind = TDosCommandKind::Empty;
    // The box text without its leading blanks (trailing blanks stay); for Drive the two
    // characters upper-cased ("C:").
    QString Text;
    // Drive: the letter, upper-cased (any character, a caller checks it is A to Z);
    // ChangeDir: the path after "CD " as typed.
    QString Argument;
};

// Classifies the box text: leading blanks are removed; exactly two characters of which the
// second is ':' is a drive; "CD " (any case) followed by at least one more character is a
// directory change; "cd", "cdx" and "cd/x" are commands to execute.
TDosCommand ClassifyDosCommand(const QString& boxText);

// Records a command about to run at the top of the history (newest first): not an empty
// one, not one byte-for-byte equal to the command interpreter, and not one that is already
// there compared without regard to case (that entry keeps its place). True when recorded.
bool AddDosHistory(QStringList& history, const QString& command, const QString& interpreter);

// The file the commands run through, in the program's temporary directory.
inline constexpr const char* kDosBatchFileName = "NVWPTMP.CMD";

// The prompt of the line that keeps the console open after the command.
QString DosPausePrompt();

// The batch script for a command: LF line ends, "#!/bin/sh", then the interpreter (a host
// path, quoted) with "-c" and the command as one quoted word, then, unless closeAfter, a
// line that shows DosPausePrompt() and waits for Enter. The command's bytes are passed as
// they are (UTF-8 of the box text).
QByteArray DosBatchScript(const QByteArray& interpreter, const QByteArray& command,
                          bool closeAfter);

// Writes the batch script for command (DosBatchScript with the command interpreter) as
// kDosBatchFileName in the temporary directory, replacing the one this process wrote
// before (platform::writeNamedTempFile). Returns its host path, empty when it cannot be
// written (the thread's last error says why).
QByteArray CreateExecFile(bool closeAfter, const QString& command);
// The same for a command line made of bytes (names that are not UTF-8 stay as they are).
QByteArray CreateExecFile(bool closeAfter, const QByteArray& command);

// A name (host bytes) as the command box takes it: unchanged when it is made only of plain
// characters (ASCII letters and digits and - _ . / , + = : @ %), otherwise as one POSIX
// shell word: shellQuote for each run of valid UTF-8 and, for bytes that are not UTF-8,
// "$(printf '\ooo')" so the box holds text and the shell still sees the exact bytes. An
// empty name is ''. Nothing for a name with a control character (below U+0020 or DEL),
// which a command line cannot carry.
std::optional<QString> QuoteDosName(const QByteArray& name);

// Text the box takes from the clipboard: cut at its first carriage return, every line
// feed removed.
QString DosPasteText(const QString& clipboardText);

// The Windows folder "CD path" means, seen from activeDir (a Windows folder): an absolute
// path ("C:\x", "\\SRV\SHARE\x"), a drive-relative one ("C:x": from activeDir on that
// drive, else from its root), one from the root of activeDir's drive ("\x"), or a relative
// one ("x", "..", ".\x"); '/' inside counts as '\'. A path starting with '/' is a host
// path, taken through the drive map. The result is the existing folder in its stored
// spelling, or empty when there is none; "." and ".." never climb above a root. When path
// names none, ".\" + path is tried as well.
QString ResolveDosDirectory(const QString& activeDir, const QString& path);
