#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The directory history of one file window, as its history box shows it: the paths, most
// recent first, and the index of the current one. Items after the index are older (back),
// items before it newer (forward). Knows no widget.
class TDirHistory {
public:
    // How many entries the drop-downs of the back and forward buttons list.
    static constexpr int kDropDownEntries = 15;
    // How many entries are stored: the history box's drop-down count.
    static constexpr int kStoredEntries = 18;

    const QStringList& Items() const { return FItems; }
    int Count() const { return int(FItems.size()); }
    // The current position; -1 while the history is empty.
    int Index() const { return FIndex; }
    // The path the box shows: the last one added, even while navigating.
    QString Text() const { return FText; }

    // Set while an entry is being applied: Add then only changes the text, so that walking
    // the history does not reorder it.
    bool Navigating() const { return FNavigating; }

    // The list went to path. An empty path or the one shown changes nothing; otherwise the
    // text becomes path, and (unless navigating) an entry newer than the current one takes
    // the index, else path goes to the top, the index to 0, and later duplicates go.
    void Add(const QString& path);

    // Whether back (an older entry) and forward (a newer one) have a target, and which.
    bool CanGoBack() const { return FIndex >= 0 && FIndex < Count() - 1; }
    bool CanGoForward() const { return FIndex > 0; }
    QString BackTarget() const { return CanGoBack() ? FItems.at(FIndex + 1) : QString(); }
    QString ForwardTarget() const { return CanGoForward() ? FItems.at(FIndex - 1) : QString(); }
    // The back drop-down: up to kDropDownEntries older entries from index + 1 on. The
    // forward drop-down: up to kDropDownEntries newer entries from the top. An entry's item
    // index is BackListStart() + its row, or its row for the forward list.
    QStringList BackList() const;
    QStringList ForwardList() const;
    int BackListStart() const { return FIndex + 1; }

    // Applies the entry at index with the navigation flag set: open(path) returns whether the
    // path could be opened. An entry that cannot is removed and the entry now at the same
    // index (or the last one) is tried, until one opens or none is left. Returns whether one
    // opened; the index then points at it. Index out of range does nothing.
    bool Go(int index, const std::function<bool(const QString&)>& open);

    // Takes stored paths (most recent first); empty ones are skipped, duplicates kept once.
    // The index is 0 and the text the first path.
    void Restore(const QStringList& paths);
    // The paths to store: at most kStoredEntries, most recent first.
    QStringList Stored() const { return FItems.mid(0, kStoredEntries); }

    // Sets the text back to the current entry (Escape in the box).
    void RestoreText();

private:
    QStringList FItems;
    int FIndex = -1;
    QString FText;
    bool FNavigating = false;
};
