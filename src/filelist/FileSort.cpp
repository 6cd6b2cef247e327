/*
 * Orders a file list's records under a sort spec. SortOrder sorts a whole vector: it fills in
 * missing name keys, derives one 64-bit primary key per item (for the type column, from collation
 * ranks over the whole list), and sorts compact entries that point into the records.
 * CompareRecords and the TSortRef functions apply the same rules one pair at a time, so they
 * cannot serve the type column. MergeSortedRuns uses them to interleave runs that were sorted
 * separately.
 */
#include "filelist/FileSort.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace {

// What one comparison needs, packed so that a sort of 100,000 items stays in cache.
struct TSortEntry {
    quint64 Primary;
    // Key and Name point into the records, so the item vector must not grow or be destroyed while
    // the entries exist.
    const QCollatorSortKey* Key;
    const QString* Name;
    quint32 Index;
    // Group is 0 for the parent entry and 1 or 2 as groupOf decides; it is compared before
    // anything else and is never reversed.
    quint8 Group;
};

// Rank of each distinct text in collation order; texts the collator finds equal share one.
class TRankTable {
public:
    TRankTable(QList<QString> texts, const QCollator& collator) {
        std::sort(texts.begin(), texts.end(),
                  [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
        // Sorted neighbours that the collator calls equal keep the same rank: with
        // case-insensitive collation, {"b","A","a"} sort to "A","a","b" and get ranks 0, 0, 1.
        quint32 rank = 0;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (i > 0 && collator.compare(texts.at(i - 1), texts.at(i)) != 0)
                ++rank;
            FRanks.insert(texts.at(i), rank);
        }
    }
    quint32 Rank(const QString& text) const { return FRanks.value(text); }

private:
    QHash<QString, quint32> FRanks;
};

template <typename TextOf>
TRankTable rankTable(const std::vector<TFileRec>& items, const QCollator& collator, TextOf textOf) {
    QSet<QString> distinct;
    for (const TFileRec& rec : items)
        distinct.insert(textOf(rec));
    return TRankTable(distinct.values(), collator);
}

quint8 groupOf(const TFileRec& rec, const TSortSpec& spec) {
    if (rec.IsParentEntry)
        return 0;
    // For example, descending without DirsOnTop makes dirsFirst false, so files get group 1 and
    // directories group 2, which puts files first; ascending always puts directories in group 1.
    const bool dirsFirst = spec.DirsOnTop || spec.Ascending;
    return rec.IsDirectory == dirsFirst ? 1 : 2;
}

QString combinedDirText(const TFileRec& rec) {
    return rec.TypeName + u' ' + rec.Ext + u' ' + rec.DisplayName;
}

// The column's key of every item, in item order.
std::vector<quint64> primaryKeys(const std::vector<TFileRec>& items, const TSortSpec& spec,
                                 const QCollator& collator) {
    std::vector<quint64> keys(items.size(), 0);
    if (spec.Column == scType) {
        const TRankTable ext = rankTable(items, collator, [](const TFileRec& r) { return r.Ext; });
        const TRankTable type =
            rankTable(items, collator, [](const TFileRec& r) { return r.TypeName; });
        // Only directories under SortByExtension get a real text; every other item ranks the empty
        // string.
        const TRankTable dirText = rankTable(items, collator, [&](const TFileRec& r) {
            return spec.SortByExtension && r.IsDirectory ? combinedDirText(r) : QString();
        });
        for (size_t i = 0; i < items.size(); ++i) {
            const TFileRec& r = items[i];
            // The type rank goes in the high 32 bits and the extension rank in the low bits, so
            // one integer comparison orders by type, then by extension. Under SortByExtension,
            // directories and files take ranks from different tables, which works because groupOf
            // keeps them in separate groups.
            if (!spec.SortByExtension)
                keys[i] = (quint64(type.Rank(r.TypeName)) << 32) | ext.Rank(r.Ext);
            else
                keys[i] = r.IsDirectory ? dirText.Rank(combinedDirText(r)) : ext.Rank(r.Ext);
        }
        return keys;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const TFileRec& r = items[i];
        switch (spec.Column) {
        case scSize:
            // A directory of unknown size takes 4294967295 (2^32 − 1), so it sorts after every
            // smaller known size.
            keys[i] = r.IsDirectory && !r.SizeKnown() ? 4294967295u : quint64(r.Size);
            break;
        case scDate:
            // Without SortDirTime, every directory keys 0 and falls through to the name key.
            keys[i] = r.IsDirectory && !spec.SortDirTime ? 0 : r.LastWriteTime;
            break;
        case scAttributes:
            keys[i] = r.Attributes;
            break;
        default:
            break;
        }
    }
    return keys;
}

int compareEntries(const TSortEntry& a, const TSortEntry& b) {
    if (a.Primary != b.Primary)
        return a.Primary < b.Primary ? -1 : 1;
    // The collation key comes next, then an exact QString comparison, which separates names that
    // the case-insensitive collator calls equal.
    if (const int byKey = a.Key->compare(*b.Key))
        return byKey;
    return QString::compare(*a.Name, *b.Name);
}

} // namespace

QCollator MakeListCollator(const QLocale& locale) {
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    collator.setIgnorePunctuation(false);
    return collator;
}

void ComputeNameKey(TFileRec& rec, const QCollator& collator) {
    rec.NameKey = collator.sortKey(rec.DisplayName);
}

std::vector<quint32> SortOrder(std::vector<TFileRec>& items, const TSortSpec& spec,
                               const QCollator& collator) {
    // Keys are computed only where missing, so records keep their keys across re-sorts.
    for (TFileRec& rec : items) {
        if (!rec.NameKey)
            ComputeNameKey(rec, collator);
    }
    const std::vector<quint64> primary = primaryKeys(items, spec, collator);
    std::vector<TSortEntry> entries;
    entries.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        entries.push_back(
            {primary[i], &*items[i].NameKey, &items[i].Name, quint32(i), groupOf(items[i], spec)});
    }
    // The direction multiplies only the column comparison. Group and index stay ascending, so ".."
    // stays first in both directions and equal items keep their relative order.
    const int direction = spec.Ascending ? 1 : -1;
    std::sort(entries.begin(), entries.end(), [&](const TSortEntry& a, const TSortEntry& b) {
        if (a.Group != b.Group)
            return a.Group < b.Group;
        if (const int c = compareEntries(a, b))
            return c * direction < 0;
        return a.Index < b.Index;
    });
    std::vector<quint32> order;
    order.reserve(entries.size());
    for (const TSortEntry& entry : entries)
        order.push_back(entry.Index);
    return order;
}

bool CanCompareRecords(const TSortSpec& spec) {
    // Type keys are ranks over the whole list, which mean nothing for a single pair.
    return spec.Column != scType;
}

namespace {

quint64 primaryKey(const TFileRec& r, const TSortSpec& spec) {
    switch (spec.Column) {
    case scSize:
        return r.IsDirectory && !r.SizeKnown() ? 4294967295u : quint64(r.Size);
    case scDate:
        return r.IsDirectory && !spec.SortDirTime ? 0 : r.LastWriteTime;
    case scAttributes:
        return r.Attributes;
    default:
        return 0;
    }
}

} // namespace

namespace {

// Groups first (the parent entry, then directories and files as the direction puts them),
// then the column and the tie-breaks, reversed for descending order.
int compareGrouped(const TSortEntry& a, const TSortEntry& b, const TSortSpec& spec) {
    if (a.Group != b.Group)
        return a.Group < b.Group ? -1 : 1;
    const int c = compareEntries(a, b);
    return spec.Ascending ? c : -c;
}

} // namespace

int CompareRecords(const TFileRec& a, const TFileRec& b, const TSortSpec& spec) {
    return compareGrouped({primaryKey(a, spec), &*a.NameKey, &a.Name, 0, groupOf(a, spec)},
                          {primaryKey(b, spec), &*b.NameKey, &b.Name, 0, groupOf(b, spec)}, spec);
}

TSortRef SortRefOf(const TFileRec& rec, const TSortSpec& spec) {
    // The ref holds its own copies of the key and name, so it stays usable after the record itself
    // is moved away.
    return TSortRef{primaryKey(rec, spec), rec.NameKey, rec.Name, groupOf(rec, spec)};
}

int CompareSortRefs(const TSortRef& a, const TSortRef& b, const TSortSpec& spec) {
    return compareGrouped({a.Primary, &*a.Key, &a.Name, 0, a.Group},
                          {b.Primary, &*b.Key, &b.Name, 0, b.Group}, spec);
}

std::vector<quint32> MergeSortedRuns(const std::vector<TSortRef>& refs,
                                     const std::vector<size_t>& runEnds, const TSortSpec& spec) {
    std::vector<quint32> order(refs.size());
    // Starts as the identity order, because each run already holds its refs sorted; only the runs
    // need interleaving.
    std::iota(order.begin(), order.end(), 0u);
    const auto less = [&](quint32 a, quint32 b) {
        return CompareSortRefs(refs[a], refs[b], spec) < 0;
    };
    // Neighbouring runs merged pairwise until one is left; a merge keeps the earlier run's
    // item first among equals, so the result is stable.
    std::vector<size_t> bounds{0};
    bounds.insert(bounds.end(), runEnds.begin(), runEnds.end());
    // Example with runEnds {3,5,9}: bounds are {0,3,5,9}. The first pass merges [0,3) with [3,5)
    // and carries the odd run [5,9) over, leaving {0,5,9}. The next pass merges [0,5) with [5,9),
    // leaving {0,9}.
    while (bounds.size() > 2) {
        std::vector<size_t> merged{0};
        size_t i = 0;
        for (; i + 2 < bounds.size(); i += 2) {
            std::inplace_merge(order.begin() + qsizetype(bounds[i]),
                               order.begin() + qsizetype(bounds[i + 1]),
                               order.begin() + qsizetype(bounds[i + 2]), less);
            merged.push_back(bounds[i + 2]);
        }
        if (i + 1 < bounds.size())
            merged.push_back(bounds.back());
        bounds.swap(merged);
    }
    return order;
}
