#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace platform {

// Generated 8.3 aliases, as Windows reports them in cAlternateFileName.
//
// A name gets no alias (an empty one) when, upper-cased, it is a valid 8.3 name and no
// other name of its directory has the same upper-cased form; "readme.txt" therefore has
// none, as on NTFS. Of names that differ only in case, the first in code-unit order keeps
// its own name and the others get aliases.
//
// An alias is made of the name upper-cased, blanks and all dots but the last removed, and
// characters an 8.3 name cannot hold replaced by "_". A name gets
// - its familiar alias, the first six of those characters, "~1" and the first three of the
//   extension ("Long File Name.txt": "LONGFI~1.TXT"), when that is unambiguous in its
//   directory: no other name there has the same familiar alias or the same first hashed
//   alias, and no entry is named so;
// - else a hashed alias: the first two characters, four hex digits of a hash of the long
//   name, "~n" and the extension ("LO3F2A~1.TXT"), with the smallest n that no entry is
//   named, that is no name's familiar alias and that no other name took; names that share
//   the hashed stem and extension take their numbers in code-unit order.
// So aliases depend on the set of names in a directory (and on the aliases this process
// handed out there, below), never on the order the file system lists them in.
//
// Contract: an alias handed out resolves later to the entry it was handed out for or to
// nothing; adding or removing other entries never makes it name another one.
// - The process records every alias it hands out (shortNameAlias, handOutAliases, and
//   findByShortAlias when it finds one) with its directory and the name it was handed out
//   for. While an entry of that name exists the alias resolves to it and stays its alias;
//   while none does the alias resolves to nothing, and no other entry is given it. A file
//   replaced by another of the same name (editors save so) keeps its alias, as on Windows.
//   The record keeps the directories used most recently, up to about 262,144 aliases;
//   the aliases of a directory it forgot count as not handed out.
// - An alias not recorded (typed by the user, or handed out by an earlier run) resolves
//   only while no other name of its directory can claim it: a familiar alias while it is
//   unambiguous, a hashed one while no other name shares its stem and extension and its
//   number has one digit. Nothing is recorded across runs: once its entry is gone, such an
//   alias may name a new entry that gets the same one.
// - toHostPath tries an entry's own name before aliases, so an entry that is itself named
//   like an alias is found by that name.

// True when name, upper-cased, is a valid 8.3 name: one to eight characters, optionally a
// dot and one to three more, all of them letters, digits or ! # $ % & ' ( ) - @ ^ _ ` { } ~.
bool isValid83Name(const QString& name);

// The aliases of one directory's names (Windows names, without "." and "..").
class ShortNameTable {
public:
    // handedOut maps aliases this process handed out in the directory (upper-case) to the
    // names they were handed out for: each stays with its name while that is among names,
    // and goes to no other name.
    explicit ShortNameTable(QList<QString> names, const QHash<QString, QString>& handedOut = {});

    // The alias of a name of the directory; empty when it needs none or is not one of them.
    QString alias(const QString& name) const;

    // The long name that alias (compared case-insensitively) resolves to: the name it is
    // the alias of, when it was handed out or no other name can claim it (see above);
    // empty otherwise.
    QString longName(const QString& alias) const;

    // Every name that has an alias, with its alias.
    const QHash<QString, QString>& aliases() const { return m_aliasByName; }

private:
    void give(const QString& name, const QString& alias, bool resolvable);

    QHash<QString, QString> m_aliasByName;
    QHash<QString, QString> m_nameByAlias; // keys upper-case; only aliases that resolve
};

// One directory for the record of handed-out aliases: a directory made again under a
// reused inode has another birth time, so it is another one.
struct DirectoryKey {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 birth = 0; // nanoseconds; 0 where the file system records none
    friend bool operator==(const DirectoryKey&, const DirectoryKey&) = default;
};

// The key of the directory open as dirFd; nothing when it cannot be examined.
std::optional<DirectoryKey> directoryKey(int dirFd);

// The aliases of the names (Windows names) of the directory dir, handed out to a caller
// that shows or passes on all of them: every alias of the table is recorded.
ShortNameTable handOutAliases(const DirectoryKey& dir, const QList<QString>& names);

// The alias of the entry name (a Windows name) of hostDir, reading the directory's names,
// and recorded as handed out; empty when it needs none or the directory cannot be read.
QString shortNameAlias(const QByteArray& hostDir, const QString& name);

// The host name of the entry of hostDir that alias (case-insensitive) resolves to, or an
// empty array when there is none or the directory cannot be read. A name that is its own
// 8.3 name is not found here; the usual case-insensitive lookup finds it.
QByteArray findByShortAlias(const QByteArray& hostDir, const QString& alias);

// The short form of an existing Windows path, as GetShortPathName gives it: the root as it
// is ("C:\", "\\SRV\SHARE\"), then each component as its 8.3 alias (handed out) or,
// when it needs none, under its stored name. Empty when the path or one of its components
// does not exist (a final link counts as existing, dangling or not).
QString shortPathName(const QString& windowsPath);

} // namespace platform
