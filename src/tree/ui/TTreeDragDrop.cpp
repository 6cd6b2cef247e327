/*
 * Chooses the effect of a drop on a tree node from the gathered facts. Two helpers compare Windows
 * paths with backslash separators, case-sensitively.
 */
#include "tree/ui/TTreeDragDrop.h"

namespace {

// Matching on the prefix plus a backslash keeps "C:\ab" from counting as inside "C:\a". A folder
// that already ends in "\" is not given a second one.
bool isSameOrInside(const QString& path, const QString& folder) {
    if (path.compare(folder, Qt::CaseSensitive) == 0)
        return true;
    return path.startsWith(folder.endsWith(u'\\') ? folder : folder + u'\\');
}

// "C:\a\b" gives "C:\a". "C:\a" has its backslash at index 2, so it gives the root "C:\".
QString parentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'\\');
    return slash <= 2 ? path.left(3) : path.left(slash);
}

} // namespace

Qt::DropAction TreeDropEffect(const TTreeDropFacts& facts) {
    if (facts.TargetPath.isEmpty() || facts.TargetIsShellItem || facts.Dragged.isEmpty())
        return Qt::IgnoreAction;
    const bool canMove = facts.Offered.testFlag(Qt::MoveAction);
    const bool canCopy = facts.Offered.testFlag(Qt::CopyAction);
    // Dropping the tree's own nodes onto themselves, into their own subtree or onto their current
    // parent would change nothing, so it is refused.
    if (facts.FromThisTree) {
        for (const QString& dragged : facts.Dragged) {
            if (isSameOrInside(facts.TargetPath, dragged) ||
                parentOf(dragged).compare(facts.TargetPath, Qt::CaseSensitive) == 0)
                return Qt::IgnoreAction;
        }
    }
    if (facts.TargetIsRecycleBin)
        return canMove ? Qt::MoveAction : Qt::IgnoreAction;
    const bool chosen = facts.Control || facts.Shift;
    bool move;
    if (facts.Control && facts.Shift) // a link, which a drop here does not make
        return Qt::IgnoreAction;
    if (chosen)
        move = facts.Shift;
    else if (facts.DDOption == 0)
        move = true;
    else if (facts.DDOption == 2)
        move = false;
    else
        move = facts.TargetPath.at(0).toUpper() == facts.Dragged.first().at(0).toUpper();
    if (move ? canMove : canCopy)
        return move ? Qt::MoveAction : Qt::CopyAction;
    // What the user asked for by a key is not swapped for the other effect.
    if (chosen)
        return Qt::IgnoreAction;
    // With no key pressed and the chosen effect unavailable, copy is preferred over move.
    return canCopy ? Qt::CopyAction : canMove ? Qt::MoveAction : Qt::IgnoreAction;
}
