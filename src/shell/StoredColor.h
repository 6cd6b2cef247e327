#pragma once

#include <QColor>

// Colours as the settings store keeps them: a fixed colour is 0x00BBGGRR (red in the
// lowest byte), a system colour has the top bit set and the index of a desktop colour in
// the low byte (COLOR_3DLIGHT 22 is stored as -2147483626).

// The colour a stored number stands for; system colours come from the application's
// palette, so they follow the desktop's theme.
QColor ColorFromStored(qint32 stored);

// The stored number of a fixed colour.
qint32 StoredFromColor(const QColor& color);
