#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A kind of file the "Neu" menu makes.
struct TOxNewFileType {
    enum TKind { NullFile = 1, FileName = 2 };
    QString Extension;   // with its dot (".txt"); empty for a template without one
    QString Description; // what the menu shows and the new name is made of
    TKind Kind = NullFile;
    QByteArray Template; // host path of the template (FileName)
};

// The types of the "Neu" menu: a built-in empty text document ("Textdokument", ".txt") and
// one type per file of the user's templates folder (platform's Templates folder), whose
// description is the template's name without its extension. Sorted by description, letter
// case ignored; a description already listed (letter case ignored) is not added again.
// Templates that cannot be read, hidden ones (a dot name), folders and links are left out; an
// empty template makes an empty file.
class TOxNewFileTypes {
public:
    // Reads the templates folder anew.
    void Load();
    const QList<TOxNewFileType>& Types() const { return FTypes; }

    // The name a new file of type gets in the Windows folder dir: "Neu " + description +
    // extension, and while that is taken (by any entry, a dangling link too) "Neu " +
    // description + "(n)" + extension for n = 1, 2, ...; empty when dir cannot be reached.
    static QString NewFileName(const QString& dir, const TOxNewFileType& type);

    // Makes the file name (from NewFileName) in dir with the type's content, exclusively:
    // never over an entry that appeared meanwhile. 0 or an errno value (EEXIST when the name
    // was taken meanwhile, EIO when a template cannot be read).
    static int CreateFile(const QString& dir, const QString& name, const TOxNewFileType& type);

private:
    void Add(const TOxNewFileType& type);

    QList<TOxNewFileType> FTypes;
};
