/*
 * Works out the effect of a drop on a file list from a TListDropFacts, with no state of its own.
 * effectOf first refuses a list that shows no disk folder, an empty target and a target that lies
 * inside a dragged item. proposal then picks the list's own effect from recycle bins, modifier
 * keys, same-list drops and drive letters, and DDOption may turn it into move or copy.
 * ListDropEffect finally refuses a move in which no dragged item would change folder.
 */
#include "filelist/ui/TListDragDrop.h"

namespace {

// The backslash added before the prefix test keeps siblings apart: with folder "C:\A", "C:\A\B"
// counts as inside but "C:\AB" does not.
bool isSameOrInside(const QString& path, const QString& folder) {
    if (path.compare(folder, Qt::CaseInsensitive) == 0)
        return true;
    return path.startsWith(folder.endsWith(u'\\') ? folder : folder + u'\\', Qt::CaseInsensitive);
}

// A backslash at index 2 or earlier means a drive root, so "C:\x" gives "C:\" while "C:\A\x" gives
// "C:\A".
QString parentOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'\\');
    return slash <= 2 ? path.left(3) : path.left(slash);
}

// The first of copy, move and link the source offers.
Qt::DropAction firstOffered(Qt::DropActions offered) {
    for (const Qt::DropAction effect : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction}) {
        if (offered.testFlag(effect))
            return effect;
    }
    return Qt::IgnoreAction;
}

Qt::DropAction keyed(Qt::DropAction wanted, Qt::DropActions offered) {
    return offered.testFlag(wanted) ? wanted : Qt::IgnoreAction;
}

// The list's own proposal, before the user's setting.
Qt::DropAction proposal(const TListDropFacts& facts) {
    const Qt::DropActions offered = facts.Offered;
    if (facts.ListIsRecycleBin || facts.TargetIsRecycleBin)
        return keyed(Qt::MoveAction, offered);
    if (facts.Control && facts.Shift)
        return keyed(Qt::LinkAction, offered);
    if (facts.FromThisList && facts.Spot == TListDropSpot::Background)
        return facts.Control ? keyed(Qt::CopyAction, offered) : Qt::IgnoreAction;
    if (facts.Shift)
        return keyed(Qt::MoveAction, offered);
    if (facts.Control)
        return keyed(Qt::CopyAction, offered);
    // Only the first letters are compared, so only the first dragged item decides the drive.
    // effectOf has already checked that TargetPath and Dragged are not empty.
    const bool sameDrive =
        facts.TargetPath.at(0).toUpper() == facts.Dragged.first().at(0).toUpper();
    if (sameDrive && offered.testFlag(Qt::MoveAction))
        return Qt::MoveAction;
    return firstOffered(offered);
}

Qt::DropAction effectOf(const TListDropFacts& facts) {
    if (!facts.ListIsDiskFolder || facts.TargetPath.isEmpty() || facts.Dragged.isEmpty())
        return Qt::IgnoreAction;
    // A folder never goes into itself or one of its own folders.
    for (const QString& dragged : facts.Dragged) {
        if (isSameOrInside(facts.TargetPath, dragged))
            return Qt::IgnoreAction;
    }
    const Qt::DropAction proposed = proposal(facts);
    // DDOption is applied only when no rule above settled the effect. For example, with DDOption
    // 2, no keys, the same drive and a source offering copy and move, the proposed Move becomes
    // Copy.
    const bool stays = facts.DDOption == 1 || facts.ListIsRecycleBin || facts.TargetIsRecycleBin ||
                       proposed == Qt::LinkAction || proposed == Qt::IgnoreAction ||
                       facts.Control || facts.Shift ||
                       (facts.FromThisList && facts.Spot == TListDropSpot::Background);
    if (stays)
        return proposed;
    const Qt::DropAction wanted = facts.DDOption == 0 ? Qt::MoveAction : Qt::CopyAction;
    return facts.Offered.testFlag(wanted) ? wanted : proposed;
}

} // namespace

Qt::DropAction ListDropEffect(const TListDropFacts& facts) {
    const Qt::DropAction effect = effectOf(facts);
    if (effect != Qt::MoveAction || facts.ListIsRecycleBin || facts.TargetIsRecycleBin)
        return effect;
    // Items moved into the folder they stand in would go nowhere.
    for (const QString& dragged : facts.Dragged) {
        if (parentOf(dragged).compare(facts.TargetPath, Qt::CaseInsensitive) != 0)
            return effect;
    }
    return Qt::IgnoreAction;
}
