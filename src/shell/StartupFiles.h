#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Files the main window makes or reads at start-up.

// Creates the selection list file of the function keys in the temporary directory,
// exclusively: "NVW32.TMP", or when that exists "NVW32(1).TMP", "NVW32(2).TMP", ...
// Returns its host path, empty when none could be made.
QByteArray CreateSelectionListFile();

// The names of files the quick view never shows: the lines of "EXCLUDE.TXT" in the
// program directory (a host directory), upper-cased and sorted; empty without the file.
QStringList LoadExcludeList(const QString& programDir);
