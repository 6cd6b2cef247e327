#pragma once

#include "shell/settings/TSettingsTable.h"

#include <QString>

// Where the settings live and the load and save sequences around the key table.

// The default ini file: "NORVAXE.INI" beside the program when it exists there or that
// folder is writable, otherwise in "$XDG_CONFIG_HOME/Norvane Pro/" (programDir is a host
// directory; the result a host path).
QString DefaultIniFile(const QString& programDir);

// Reads "ShowLogo" from the user's native store; true when it is missing.
bool ReadShowLogo();

struct TLoadReport {
    bool IniMissing = false;
    QString Message; // the German message to show, or empty
};

// Loads the options: "UseRegistry" from the native store chooses the store (and its
// absence marks a first start), the desktop's policies are read, then every key of the
// table. A missing ini file leaves every default and reports the message to show.
TLoadReport LoadSettings(TOptions& options, const QString& iniFile, const TLoadContext& context);

// Saves the options: "UseRegistry" and "ShowLogo" into the native store, then every key
// into the chosen store. Returns empty, or the German message naming the file that could
// not be written (the options stay as they are).
QString SaveSettings(const TOptions& options, const QString& iniFile);
