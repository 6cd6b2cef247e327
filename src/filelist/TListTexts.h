#pragma once

#include "platform/Locale.h"

#include <QString>

// The file lists' own short texts, in the list language (German, French or English, from
// the system language). Chosen once per list.
struct TListTexts {
    QString TypeNameFallback;  // "%1" is the extension
    QString ParentFolderType;  // the type name of the ".." entry
    QString FileCount;         // "%1" is the number
    QString DirectoryCount;    // "%1" is the number
    QString ColumnCaptions[5]; // name, size, type, date, attributes

    // The texts of a language.
    static const TListTexts& For(platform::ListLanguage language);
};
