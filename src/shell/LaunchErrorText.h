#pragma once

#include <QString>

// The German text for a failed start of a program or document, by the launcher's
// result code; empty for codes without a text. Callers show
// "Fehler beim Ausführen von: " + name + "\n" + this text as an error.
QString LaunchErrorText(quint32 code);
