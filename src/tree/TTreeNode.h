#pragma once

#include "platform/WinPath.h"

#include <QLocale>
#include <QString>

#include <memory>
#include <vector>

// How the tree writes node texts: as stored, upper-cased, lower-cased, or "nice" (lower case
// with capitals at the start of each word). The values are those of the file list's
// TFileNameDisplay, so one setting serves both.
enum TNodeNameDisplay { nndStored, nndCap, nndNoCap, nndNice };

// What the tree knows of one node: a drive root, a directory, the network root or a share
// of it. Owned by its node.
struct TNodeData {
    QString DisplayText;   // the name shown, before letter case and size are applied
    QString DirName;       // the name on disk (a Windows name); "C:\" for a drive root
    QString ShortName;     // the 8.3 alias once a path named the folder by it; else empty
    QString ParsingName;   // shell items: "\\SRV\SHARE" for a share, "\\" for the network root
    quint32 Attr = 0;      // Windows attributes of the directory
    bool Scanned = false;  // its subdirectories have been read
    bool Expanded = false; // shown expanded
    bool Bold = false;
    qint64 DirSize = -1; // sum of the sizes of the files directly inside; -1 until computed
    bool IconEmpty = true;
    bool IsRecycleBin = false;
    bool ShellItem = false; // the network root and its shares: addressed by ParsingName
    // Device and inode of the entry when it was read (of a link itself, not its target): the
    // folder the user chose, which a rename or delete must still find at its name.
    platform::FileIdentity Identity;
};

// One node of the tree: its data, its children in display order, and whether it shows an
// expand button before its children are known.
struct TTreeNode {
    TNodeData Data;
    TTreeNode* Parent = nullptr;
    std::vector<std::unique_ptr<TTreeNode>> Children;
    int Row = 0; // index in the parent's children (or among the top-level nodes)
    bool HasButton = false;

    // 0 for a drive root or the network root.
    int Level() const;
    bool IsTopLevel() const { return Parent == nullptr; }
};

// What the tree keeps per drive slot ("A".."\", the 28 slots of the drive table).
struct TDriveStatus {
    bool Scanned = false;  // the root's subdirectories have been read
    bool Verified = false; // the drive was read completely (full scan)
    TTreeNode* RootNode = nullptr;
    QString DefaultDir;     // the last directory selected on the drive, with trailing "\"
    quint32 LastSerial = 0; // the volume serial when the drive was last selected
};

// ---- Rules about names, free of any model so they are tested on their own ----

// A drive root's system directory "RECYCLED" (any letter case) is the drive's recycle bin.
bool IsRecycleBinEntry(const QString& name, quint32 attributes, bool parentIsRoot);

// Whether a directory's subdirectories may be read: never for a recycle bin, nor for a
// directory named "RECYCLER" in exactly that case.
bool MayScanDirectory(const QString& dirName, bool isRecycleBin);

// The node text in the chosen letter case; nndNice lower-cases and upper-cases the first
// character and every character after one of " ,_-&()$#".
QString ApplyNameDisplay(const QString& text, TNodeNameDisplay display);

// The size suffix a node shows with ShowDirSize: 0 bytes "0K", up to 1023 bytes "1K",
// otherwise whole kilobytes with the locale's thousands separators and "K", and above
// 99,999 kilobytes whole megabytes and "M".
QString DirSizeText(qint64 bytes, const QLocale& locale = QLocale());

// The key under which names that differ only in letter case meet. Case-folds character by
// character and keeps surrogates as they are, so the raw bytes a non-UTF-8 name is carried in
// (U+DC80..U+DCFF) never change and two such names never meet.
QString NameFoldKey(const QString& name);

// The component of a path that matches a child: exact name first; only when no child has
// exactly that name, a name or 8.3 alias equal regardless of letter case. Returns the
// child's index, or -1.
int FindChildByName(const std::vector<std::unique_ptr<TTreeNode>>& children,
                    const QString& component);
