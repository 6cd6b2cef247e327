#pragma once

#include <QHash>
#include <QMimeDatabase>
#include <QString>

// Type names of files by extension, from the freedesktop MIME database by name alone:
// no file is ever opened or examined. Each extension is looked up once (an uncached
// lookup costs about 12 µs, which a directory of 100,000 files would feel). Type names
// follow the default QLocale, as QMimeType::comment() does. Used from one thread.
class TTypeNameCache {
public:
    // fallback is the text for a type the database does not know; "%1" stands for the
    // extension as the list's extension field holds it ("Datei %1" gives "Datei ABCDE" for
    // "x.abcdefg").
    explicit TTypeNameCache(QString fallback);

    // The type name of files with this extension: the whole extension, upper-cased, as
    // FullExtensionOf gives it ("" for a name without "."). Never empty.
    QString TypeName(const QString& fullExtension);

    // The type name of a folder.
    QString FolderTypeName();

    // Number of extensions looked up so far.
    qsizetype Size() const { return FNames.size(); }

private:
    QString LookUp(const QString& fullExtension) const;

    QMimeDatabase FDatabase;
    QString FFallback;
    QHash<QString, QString> FNames;
    QString FFolderTypeName;
};
