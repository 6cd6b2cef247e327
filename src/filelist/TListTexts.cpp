/*
 * Holds the file lists' short texts for each list language and hands out the set for a language.
 * The three sets are function-local statics, built once on the first call (the language makes this
 * safe across threads) and kept for the program's life. Callers get a reference to them, not a
 * copy.
 */
#include "filelist/TListTexts.h"

using platform::ListLanguage;

const TListTexts& TListTexts::For(ListLanguage language) {
    // Braced values follow the member order: type-name fallback, parent-folder type, file count,
    // directory count, then the five column captions.
    static const TListTexts kGerman{QStringLiteral("Datei %1"),
                                    QStringLiteral("Übergeordneter Dateiordner"),
                                    QStringLiteral("%1 Dateien"),
                                    QStringLiteral("%1 Verzeichnisse"),
                                    {QStringLiteral("Name"), QStringLiteral("Größe"),
                                     QStringLiteral("Typ"), QStringLiteral("Geändert am"),
                                     QStringLiteral("Attr")}};
    static const TListTexts kFrench{QStringLiteral("Fichier %1"),
                                    QStringLiteral("Parent folder"),
                                    QStringLiteral("%1 Files"),
                                    QStringLiteral("%1 Directories"),
                                    {QStringLiteral("Nom"), QStringLiteral("Taille"),
                                     QStringLiteral("Type"), QStringLiteral("Date"),
                                     QStringLiteral("Attributs")}};
    static const TListTexts kEnglish{QStringLiteral("File %1"),
                                     QStringLiteral("Parent folder"),
                                     QStringLiteral("%1 Files"),
                                     QStringLiteral("%1 Directories"),
                                     {QStringLiteral("Name"), QStringLiteral("Size"),
                                      QStringLiteral("Type"), QStringLiteral("Changed"),
                                      QStringLiteral("Attr")}};
    // Any language the switch does not name falls through to English, as English itself does.
    switch (language) {
    case ListLanguage::German:
        return kGerman;
    case ListLanguage::French:
        return kFrench;
    case ListLanguage::English:
        break;
    }
    return kEnglish;
}
