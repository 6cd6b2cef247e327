#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

// Where on a file list a drop lands.
enum class TListDropSpot {
    Background,  // no item, or an item that is no directory: the list's own folder
    Directory,   // a directory item: that folder
    ParentEntry, // the ".." item: the list's parent folder
};

// What decides the effect of a drop on a file list.
struct TListDropFacts {
    QStringList Dragged;     // Windows paths of what is dragged
    Qt::DropActions Offered; // what the source allows
    bool Control = false;
    bool Shift = false;
    int DDOption = 1;             // 0 always move, 1 move on the same drive, 2 always copy
    bool ListIsDiskFolder = true; // false for a list of a virtual folder
    bool ListIsRecycleBin = false;
    TListDropSpot Spot = TListDropSpot::Background;
    QString TargetPath;              // the folder the drop goes into (Windows path)
    bool TargetIsRecycleBin = false; // the directory item under the drop is a recycle bin
    bool FromThisList = false;       // the drag began in this same list
};

// The effect of a drop on a file list. First the list's own proposal: nothing into a list of
// no disk folder or into a folder that is one of the dragged items; into a recycle bin (the
// list's or the item's), move, which deletes into the bin; Ctrl+Shift links, Shift moves,
// Ctrl copies; a drag from this same list that is not over a directory item gets nothing
// (with Ctrl, a copy: the items are duplicated); otherwise move on the same drive (by the
// first dragged item), else copy; each only where the source offers it, else the first of
// copy, move and link that it offers. Then DDOption: 1 keeps the proposal, and so do a
// recycle bin, a link, Ctrl or Shift; 0 turns it into move, 2 into copy, where the source
// offers that. A move into the folder every dragged item already stands in gets nothing.
// Qt::IgnoreAction for none.
Qt::DropAction ListDropEffect(const TListDropFacts& facts);
