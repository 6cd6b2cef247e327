#pragma once

#include "platform/FileTime.h"

#include <QCollatorSortKey>
#include <QString>

#include <memory>
#include <optional>

// What a record of a shell view (the recycle bin, a virtual folder) holds beyond a file's.
struct TShellItem {
    QString ParsingName;              // the item's own full path: in the trash, or "\\SRV\SHARE"
    QString OriginalName;             // recycle bin: its name before deletion
    QString OriginalFolder;           // recycle bin: the folder it was deleted from
    platform::FileTime DeletedAt = 0; // recycle bin: when it was deleted
};

// How a list shows file names: as stored, upper-cased, lower-cased, or "nice" (lower case
// with capitals at the start of each word).
enum TFileNameDisplay { fndStored, fndCap, fndNoCap, fndNice };

// The record behind one item of a file list.
struct TFileRec {
    // Moves promise not to throw (the sort key's only copies a shared pointer), so that a
    // growing list moves its 100,000 records instead of copying them.
    TFileRec() = default;
    TFileRec(const TFileRec&) = default;
    TFileRec(TFileRec&&) noexcept = default;
    TFileRec& operator=(const TFileRec&) = default;
    TFileRec& operator=(TFileRec&&) noexcept = default;

    QString Name;        // the name as found on disk
    QString DisplayName; // the name as shown; shares Name's text when they are equal
    QString Ext;         // upper-cased, at most 5 characters, no dot; empty for directories
    QString TypeName;    // at most 80 characters; resolved lazily (DetailsPending)
    // Collation key of DisplayName (case-insensitive, the locale's rules), so that sorting
    // compares bytes instead of collating strings again on every comparison.
    std::optional<QCollatorSortKey> NameKey;
    std::shared_ptr<const TShellItem> Shell; // only in shell views
    qint64 Size = 0; // -1 for a directory whose size has not been determined
    platform::FileTime LastWriteTime = 0;
    quint32 Attributes = 0;         // Win32 attributes
    qint32 IconIndex = -1;          // index into the process-wide icon list
    qint32 ThumbIndex = 0;          // 0 when there is no thumbnail
    bool DetailsPending : 1 = true; // TypeName not yet resolved
    bool IconPending : 1 = true;    // IconIndex not yet resolved by the icon loader
    bool IsDirectory : 1 = false;
    bool IsRecycleBin : 1 = false; // "RECYCLED" with the system attribute in a drive root
    bool IsParentEntry : 1 = false;
    bool SubDirSizeKnown : 1 = false;
    bool Selected : 1 = false;
    bool Focused : 1 = false;

    bool SizeKnown() const { return Size >= 0; }
};

// The longest type name a record keeps.
inline constexpr int kMaxTypeNameLength = 80;
// The longest extension a record keeps.
inline constexpr int kMaxExtLength = 5;

// The extension of a name as a record keeps it: what follows the last ".", upper-cased
// with the locale's rules and cut to kMaxExtLength characters; empty when there is no ".".
QString ExtensionOf(const QString& name);

// The whole extension, upper-cased and not cut; the type-name cache is keyed by it, so
// ".HTMLX" and ".HTML5" never share an entry.
QString FullExtensionOf(const QString& name);

// A Windows name as the user reads it: the characters the platform maps into U+F000 plus the
// character (NameMapping.h) are shown as themselves ("a" U+F03F "b" shows as "a?b", the
// mapped trailing dots and blanks as dots and blanks), a mapped control character as its
// control picture (a line feed as U+240A). Display only: the name on disk and every path
// keep the mapped form. Everything else, bytes that are not UTF-8 included, stays as it is.
QString ShownName(const QString& name);

// The name a rename editor's text stands for. The editor started with ShownName(original);
// a character of \ / : * ? " < > | or a control picture that also stands in the shown
// original came from the mapping and is mapped back; every other character is taken as
// typed (so a reserved character the user typed stays and is refused later).
QString NameFromShown(const QString& typed, const QString& original);

// The name as a list shows it. Directories, and every name when showExtension is on, keep
// the whole name; otherwise the last "." and what follows it are cut off, except when that
// "." is the first character (".bashrc" stays ".bashrc" rather than becoming empty). Then
// fndCap upper-cases, fndNoCap lower-cases, and fndNice lower-cases and upper-cases the
// first character and every character that follows one of " ,_-&()$#". The result is the
// ShownName of that.
QString DisplayNameOf(const QString& name, bool isDirectory, bool showExtension,
                      TFileNameDisplay display);
