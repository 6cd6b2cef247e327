#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace platform {

// Generated 8.3 aliases, as Windows reports them in cAlternateFileName.
//
// A name gets no alias (an empty one) when, upper-cased, it is a valid 8.3 name and no
// other name of its directory has the same upper-cased form; "readme.txt" therefore has
// none, as on NTFS. Of names that differ only in case, the first in code-unit order keeps
// its own name and the others get aliases.
//
// An alias is made the way Windows makes one: the name upper-cased, blanks and all dots
// but the last removed, characters an 8.3 name cannot hold replaced by "_"; then the first
// six characters plus "~1" to "~4" and the first three characters of the extension, and
// beyond that the first two characters, four hex digits of a hash of the long name, and
// "~1", "~2", ... Names that need an alias take the candidates in code-unit order of the
// long names, skipping any that another name of the directory already holds, so the alias
// of a name depends only on the set of names in its directory, never on the order the
// file system lists them in.

// True when name, upper-cased, is a valid 8.3 name: one to eight characters, optionally a
// dot and one to three more, all of them letters, digits or ! # $ % & ' ( ) - @ ^ _ ` { } ~.
bool isValid83Name(const QString& name);

// The aliases of one directory's names (Windows names, without "." and "..").
class ShortNameTable {
public:
    explicit ShortNameTable(QList<QString> names);

    // The alias of a name of the directory; empty when it needs none or is not one of them.
    QString alias(const QString& name) const;

    // The long name whose alias is alias (compared case-insensitively); empty when none.
    QString longName(const QString& alias) const;

private:
    QHash<QString, QString> m_aliasByName;
    QHash<QString, QString> m_nameByAlias; // keys upper-case
};

// The alias of the entry name (a Windows name) of hostDir, reading the directory's names;
// empty when it needs none or the directory cannot be read.
QString shortNameAlias(const QByteArray& hostDir, const QString& name);

// The host name of the entry of hostDir whose generated alias is alias (case-insensitive),
// or an empty array when there is none or the directory cannot be read. A name that is its
// own 8.3 name is not found here; the usual case-insensitive lookup finds it.
QByteArray findByShortAlias(const QByteArray& hostDir, const QString& alias);

} // namespace platform
