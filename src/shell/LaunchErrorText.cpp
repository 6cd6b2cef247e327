/*
 * Looks up a launcher result code in a fixed table of German error texts. The table is built once
 * and shared by later calls. A code the table lacks gives an empty string, so callers end up with
 * only their own prefix.
 */
#include "shell/LaunchErrorText.h"

#include <QHash>

QString LaunchErrorText(quint32 code) {
    static const QHash<quint32, const char*> texts{
        {0, "Speicher oder Ressourcen erschöpft."},
        {2, "Datei nicht gefunden."},
        {3, "Pfad nicht gefunden."},
        {5, "Zugriff vom Betriebssystem verweigert. Evt sind Ihre Zugriffsrechte nicht "
            "ausreichend."},
        {8, "Zu wenig Speicher verfügbar für diese Operation."},
        {11, "Die auszuführende Datei hat ein ungültige EXE-Format"},
        {26, "Die Datei wird bereits von einer anderen Anwendung verwendet und kann daher nicht "
             "geöffnet werden."},
        {27, "Ungültige oder defekte Dateizuordnung des Betriebssystems."},
        {28, "DDE-Timeout"},
        {29, "DDE-Verbindungsaufbau fehlgeschlagen."},
        {30, "Es ist eine andere DDE-Verbindung bereits aktiv."},
        {31, "Die Datei kann nicht ausgeführt werden, da mit diesem Dateityp keine Anwendung "
             "verknüpft ist."},
        {32, "Die DLL wurde nicht gefunden."},
    };
    // A null default tells a missing code from a present one: code 4, for example, is absent,
    // gives nullptr and so an empty QString.
    const char* text = texts.value(code, nullptr);
    // The literals hold umlauts and are stored as UTF-8, so they are decoded as UTF-8 and not as
    // Latin-1.
    return text ? QString::fromUtf8(text) : QString();
}
