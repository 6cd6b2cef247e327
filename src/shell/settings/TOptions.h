#pragma once

#include <QString>

// The one options record of the program, created with its defaults before the main
// window exists. The settings store loads it at start-up and saves it at exit; every
// component reads its options here and ApplyOptions pushes them into the controls.
struct TOptions {
    // Window
    bool TrayApp = false;         // minimising hides the window and shows the tray icon
    int WindowState = 0;          // 0 normal, 1 minimised, 2 maximised
    bool RestoreInitDir = true;   // restore the start directories of both lists
    bool SecondFileWin = true;    // second file window shown
    bool ShowDirWin = true;       // directory tree shown
    bool ViewFile = false;        // the quick view was on at the last exit
    bool ConfirmAuthority = true; // report access-denied errors of the file lists
    bool SBAbbreviated = true;    // status bar shows abbreviated sizes
    int Reload = 1500;            // change interval of tree and lists in ms

    // Start directories of the two file lists (empty unless RestoreInitDir is on).
    QString StartDir1;
    QString StartDir2;
};

// The process-wide options record.
TOptions& Options();
