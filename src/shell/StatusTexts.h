#pragma once

#include <QString>

// The texts of the main window's status bar, as pure functions of the numbers shown.

// Panel 0 for a drive: "C: 1.234 MB belegt / 56 MB frei", or "Laufwerk C: nicht bereit."
// when the drive is not ready. Used space is total minus free (0 when the total is 0; a
// negative free space counts as 0). Free space up to 3,000,000 bytes is shown in Bytes,
// up to 10,000,000 in KB, above in MB; used space up to 10,000,000 in KB, above in MB;
// the divisions truncate.
QString DrivePanelText(QChar drive, bool ready, qint64 total, qint64 free);

// Panel 1: "3 Dateien = 1.234 Bytes ", "Keine Datei vorhanden".
// Panel 2: "1 Datei ausgewählt = 12 KB ", "Keine Datei ausgewählt.".
// Sizes are abbreviated, or else given in full with "Bytes" appended to the text.
QString ContentsPanelText(int count, quint64 totalSize, bool abbreviated);
QString SelectionPanelText(int count, quint64 selectedSize, bool abbreviated);

// Panel 1 for a list of folders that are not file-system folders (the network): "Keine
// Ordner vorhanden" or "%u Ordner".
QString VirtualFolderPanelText(int count);
