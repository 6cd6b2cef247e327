#pragma once

#include "fileops/FileMimeData.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

// What decides the effect of a drop on a tree node.
struct TTreeDropFacts {
    QString TargetPath; // the node's Windows path; empty for no target
    bool TargetIsRecycleBin = false;
    bool TargetIsShellItem = false; // the network root or a share: no place on disk
    QStringList Dragged;            // Windows paths of what is dragged
    Qt::DropActions Offered;        // what the source allows
    bool Control = false;
    bool Shift = false;
    int DDOption = 1; // 0 always move, 1 move on the same drive, 2 always copy
    // The tree's own nodes being dragged: never onto themselves, their descendants or their
    // parent.
    bool FromThisTree = false;
};

// The effect of a drop on the tree: nothing without a target place; into a recycle bin, move
// (which deletes to the bin); Ctrl copies, Shift moves, each only where the source offers it;
// otherwise DDOption decides (option 1 by the drive of the first dragged item), taking the
// other effect when the source offers only that. Links are not made by dropping here.
// Qt::IgnoreAction for none.
Qt::DropAction TreeDropEffect(const TTreeDropFacts& facts);
