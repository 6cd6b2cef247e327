#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The desktop's own descriptions of applications and links: the "[Desktop Entry]" group of
// .desktop files, read as data. Nothing here starts anything; an application's command
// becomes an argument vector (ExpandExec) that the launcher starts without a shell.

struct TDesktopEntry {
    QString Type;          // "Application", "Link", ...
    QString Name;          // in the user's language where the file has it
    QString Exec;          // the command, with the general escapes undone
    QString Url;           // of a link
    QStringList MimeTypes; // the file types an application opens
    bool Hidden = false;   // deleted: hides entries of the same id in later folders
};

// The "[Desktop Entry]" group of a desktop file: keys of other groups and comments are
// skipped, "\s", "\n", "\t", "\r" and "\\" are undone in values, and a localised Name
// ("Name[de_DE]", then "Name[de]", by language) wins over the plain one. Nothing when the
// content has no such group or no Type.
std::optional<TDesktopEntry> ParseDesktopEntry(const QByteArray& content, const QString& language);

// The argument vector of an Exec line for one file (a host path): arguments are split at
// blanks, double quotes group (inside them a backslash escapes the next character); %f, %F,
// %u and %U become the file, always as one argument whatever it holds, "%%" a percent sign,
// and every other field code is dropped (an argument that was only a field code goes
// away). Without a file code the file is added as the last argument. Nothing for an
// unterminated quote or a line without a program.
std::optional<QList<QByteArray>> ExpandExec(const QString& exec, const QByteArray& hostFile);

// An application that can open a file type.
struct TDesktopApplication {
    QString Id; // the desktop-file id: its path below "applications", '/' as '-'
    QString Name;
    QString Exec;
    QByteArray FilePath; // the desktop file, a host path
};

// The folders desktop files are read from, most important first: "applications" in
// $XDG_DATA_HOME (default ~/.local/share), then in each folder of $XDG_DATA_DIRS (default
// /usr/local/share:/usr/share).
QList<QByteArray> ApplicationFolders();

// The applications whose MimeType line names mimeType or one of the types it inherits
// from (ancestors), sorted by name (letter case ignored). Of several files with one id the
// one in the most important folder counts, a Hidden one hiding the others; only
// "Application" entries with an Exec line are listed.
QList<TDesktopApplication> ApplicationsForType(const QString& mimeType,
                                               const QStringList& ancestors = {});

// The applications for a file, its type taken from its name and content (QMimeDatabase).
QList<TDesktopApplication> ApplicationsForFile(const QByteArray& hostPath);

// The user's language for localised keys ("de_DE" from the locale).
QString DesktopLanguage();
