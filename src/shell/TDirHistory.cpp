/*
 * Keeps one file window's directory history as a most-recent-first list with a current index and a
 * shown text. Add records visits, Go walks back or forward under the navigation flag so that Add
 * leaves the order alone, and Restore and RestoreText reload the list or the text.
 */
#include "shell/TDirHistory.h"

#include <QScopeGuard>

// Example: items [c,b,a] at index 1. Add("c") finds c at 0, which is newer, so only the index
// moves to 0. Add("a") finds a at 2, so the list becomes [a,c,b,a], then [a,c,b] after the
// duplicate is removed, and the index is 0.
void TDirHistory::Add(const QString& path) {
    if (path.isEmpty() || path == FText)
        return;
    FText = path;
    if (FNavigating)
        return;
    const int found = FItems.indexOf(path);
    if (found >= 0 && found < FIndex) {
        FIndex = found;
        return;
    }
    FItems.prepend(path);
    FIndex = 0;
    // Walks from the end down to 1 so that removing an item leaves the indices still to be visited
    // unchanged, and the new top entry at 0 stays.
    for (int i = FItems.size() - 1; i > 0; --i)
        if (FItems.at(i) == path)
            FItems.removeAt(i);
}

QStringList TDirHistory::BackList() const {
    return CanGoBack() ? FItems.mid(FIndex + 1, kDropDownEntries) : QStringList();
}

QStringList TDirHistory::ForwardList() const {
    // While the index is -1 or 0, qBound gives 0 and the list is empty.
    return FItems.mid(0, qBound(0, FIndex, kDropDownEntries));
}

bool TDirHistory::Go(int index, const std::function<bool(const QString&)>& open) {
    if (index < 0 || index >= Count())
        return false;
    FNavigating = true;
    // The guard clears the flag on every way out, including a return from inside the loop.
    const auto done = qScopeGuard([this] { FNavigating = false; });
    while (!FItems.isEmpty()) {
        index = qMin(index, Count() - 1);
        FIndex = index;
        if (open(FItems.at(index)))
            return true;
        FItems.removeAt(index);
        // The removed entry may have stood before the one shown: the index keeps the
        // remaining entries' meaning only as far as it still lies inside the list.
        FIndex = qMin(FIndex, Count() - 1);
    }
    FIndex = -1;
    return false;
}

void TDirHistory::Restore(const QStringList& paths) {
    FItems.clear();
    // When a path appears twice, the first occurrence, which is the more recent one, is kept.
    for (const QString& path : paths)
        if (!path.isEmpty() && !FItems.contains(path))
            FItems << path;
    FIndex = FItems.isEmpty() ? -1 : 0;
    FText = FItems.value(0);
}

void TDirHistory::RestoreText() {
    if (FIndex >= 0)
        FText = FItems.at(FIndex);
}
