#pragma once

#include <QString>

// Names of the objects the program creates for the user to rename at once: a new folder
// ("Neues Verzeichnis") and a new file ("Neue Datei"). On a drive whose names are too short
// for those (a limit below the long name's length plus five, room for " (99)"), both are
// "NEU". A taken name gets a counter: "Neues Verzeichnis (1)", "NEU(1)".
enum class TNewObjectKind { Directory, File };

// The base name for a drive allowing maxNameLen characters per name; 0 (not known) counts
// as a drive of long names.
QString NewObjectBaseName(TNewObjectKind kind, quint32 maxNameLen);

// The first of the base name and its numbered forms that names no entry (of any kind, a
// dangling link included) in the Windows directory dir. Empty when dir cannot be reached.
QString UniqueNewObjectName(const QString& dir, TNewObjectKind kind, quint32 maxNameLen);
