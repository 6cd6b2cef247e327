#pragma once

#include "filelist/TFileRec.h"

#include <QCollator>

#include <vector>

// The list's sort columns; other values sort by name.
enum TSortColumn { scName = 0, scSize = 1, scType = 2, scDate = 3, scAttributes = 4 };

// What a file list sorts by.
struct TSortSpec {
    int Column = scName;
    bool Ascending = true;
    bool DirsOnTop = false;
    bool SortByExtension = false;
    bool SortDirTime = false;

    friend bool operator==(const TSortSpec&, const TSortSpec&) = default;
};

// The collator a list sorts and keys with: the locale's rules, case-insensitive, no
// numeric mode, as the system's own case-insensitive string comparison.
QCollator MakeListCollator(const QLocale& locale);

// Fills rec.NameKey from rec.DisplayName.
void ComputeNameKey(TFileRec& rec, const QCollator& collator);

// The order a list shows its items in, as old indexes in new order. Missing name keys are
// computed first; type names must be resolved when sorting by type. The rules:
// 1. the parent entry comes first in both directions;
// 2. directories come before files; with DirsOnTop off the descending order puts them last;
// 3. items of one kind compare by column: name by display name; size by unsigned 64-bit
//    size (a directory of undetermined size counts as 4294967295); type by type name,
//    extension, display name, or with SortByExtension files by extension and display name
//    and directories by the text type name + " " + extension + " " + display name; date by
//    last write time (two directories only with SortDirTime, else by name); attributes as
//    unsigned numbers; ties by display name, then by the exact name;
// 4. descending reverses rule 3, tie-breaks included.
// Text comparisons are the collator's.
std::vector<quint32> SortOrder(std::vector<TFileRec>& items, const TSortSpec& spec,
                               const QCollator& collator);

// Whether an item can be placed by CompareRecords under spec: every column but the type,
// whose order depends on type names resolved for the whole list.
bool CanCompareRecords(const TSortSpec& spec);

// The order of two items by the rules of SortOrder (name keys present): negative when a
// stands before b. Ties of equal items are left to their place in the list.
int CompareRecords(const TFileRec& a, const TFileRec& b, const TSortSpec& spec);

// What ordering needs of one record, kept apart from it: the list's loader keeps these for
// the records it has handed over and orders them on its own thread.
struct TSortRef {
    quint64 Primary = 0;
    std::optional<QCollatorSortKey> Key;
    QString Name;
    quint8 Group = 0;
};
// rec's part in the order under spec (its name key present; not for the type column).
TSortRef SortRefOf(const TFileRec& rec, const TSortSpec& spec);
// The order of two refs by the rules of CompareRecords.
int CompareSortRefs(const TSortRef& a, const TSortRef& b, const TSortSpec& spec);
// The order of records handed over in runs, each run sorted by itself (runEnds: where each
// run ends, ascending): as old indexes in new order, the same order a stable sort of all of
// them gives.
std::vector<quint32> MergeSortedRuns(const std::vector<TSortRef>& refs,
                                     const std::vector<size_t>& runEnds, const TSortSpec& spec);
