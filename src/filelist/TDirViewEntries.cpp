// TDirView: entries the program itself made or removed in the list's directory.

#include "filelist/FileSort.h"
#include "filelist/TDirView.h"
#include "filelist/TEntryRecords.h"
#include "platform/FindFile.h"
#include "platform/NameMapping.h"
#include "platform/WinPath.h"

#include <QHash>
#include <QSet>

#include <sys/stat.h>

using namespace platform;

namespace {

// Joins folder and host name with exactly one slash: "/a" and "/a/" with "b" both give "/a/b".
QByteArray hostEntry(const QByteArray& dir, const QString& name) {
    return dir + (dir.endsWith('/') ? "" : "/") + windowsNameToHost(name);
}

} // namespace

int TDirView::AddEntry(const QString& name) {
    // Returns the row the name holds after insertion or sorting, or -1 when nothing was added: an
    // empty name, an unreadable entry, or a list that does not take made entries.
    return AddEntries({name}) > 0 ? IndexOf(name) : -1;
}

// Only a list of a disk folder that exists takes entries the program made.
bool TDirView::TakesMadeEntries() const {
    return !FVirtualNode && !FIsRecycleBinView && FPathValid;
}

std::optional<TLoadRequest> TDirView::EntryRequest() const {
    if (!TakesMadeEntries())
        return std::nullopt;
    // A path without a host form gives no request, so nothing is added.
    const std::optional<QByteArray> dir = toHostPath(Path());
    if (!dir)
        return std::nullopt;
    return MakeRequest(*dir);
}

int TDirView::AddEntries(const QStringList& names) {
    // An empty name list skips building the request.
    std::optional<TLoadRequest> request = names.isEmpty() ? std::nullopt : EntryRequest();
    if (!request)
        return 0;
    TEntryRecordMaker maker(std::move(*request));
    std::vector<TFileRec> added;
    added.reserve(size_t(names.size()));
    for (const QString& name : names) {
        added.emplace_back();
        // A failed build drops its slot, so added holds only built records.
        if (!maker.Make(windowsNameToHost(name), name, added.back()))
            added.pop_back();
    }
    return AddRecords(std::move(added));
}

int TDirView::AddRecords(std::vector<TFileRec> records) {
    // Checked here as well because records can also arrive already made, without passing through
    // AddEntries.
    if (!TakesMadeEntries())
        return 0;
    // One record per name, the first one made.
    QSet<QString> seen;
    std::vector<TFileRec> added;
    added.reserve(records.size());
    for (TFileRec& rec : records) {
        // Empty names are skipped and the first record of a name wins: records a, b, a give a and
        // b, and a count of 2.
        if (rec.Name.isEmpty() || seen.contains(rec.Name))
            continue;
        seen.insert(rec.Name);
        added.push_back(std::move(rec));
    }
    if (added.empty())
        return 0;
    // An entry the list shows already (a file replaced) gives way to its new record.
    std::vector<int> existing;
    for (size_t i = 0; i < FItems.size(); ++i) {
        // The ".." entry is never replaced, even if its name matches.
        if (!FItems[i].IsParentEntry && seen.contains(FItems[i].Name))
            existing.push_back(int(i));
    }
    if (!existing.empty())
        RemoveItems(existing);
    const int count = int(added.size());
    // InsertSorted returns false and does nothing when a full sort is needed; the records are then
    // appended and, with sorting on, the whole list is sorted.
    if (!FSortAfterUpdate || !InsertSorted(added, {})) {
        AppendItems(added);
        if (FSortAfterUpdate)
            Sort();
    }
    emit OnDirUpdated();
    // False keeps running scanners going and only starts scanners for folders that have none, such
    // as new ones.
    RequestScanners(false);
    return count;
}

// One hash pass over the items and then one lookup per name, instead of a scan per name. With
// duplicate item names the later row wins; each missing name gives -1, in the order of names.
QList<int> TDirView::IndexesOf(const QStringList& names) const {
    QHash<QString, int> rows;
    rows.reserve(qsizetype(FItems.size()));
    for (size_t i = 0; i < FItems.size(); ++i)
        rows.insert(FItems[i].Name, int(i));
    QList<int> indexes;
    for (const QString& name : names) {
        const auto row = rows.constFind(name);
        indexes.append(row == rows.constEnd() ? -1 : row.value());
    }
    return indexes;
}

int TDirView::RemoveGoneEntries(const QStringList& names) {
    // Virtual and recycle-bin lists get no folder path here; a recycle-bin item is checked by its
    // own parsing name below.
    const std::optional<QByteArray> dir =
        FVirtualNode || FIsRecycleBinView ? std::nullopt : toHostPath(Path());
    std::vector<int> gone;
    for (const QString& name : names) {
        const int index = IndexOf(name);
        // Names not in the list and the ".." entry are skipped.
        if (index < 0 || FItems[size_t(index)].IsParentEntry)
            continue;
        struct stat st {};
        const TFileRec& rec = FItems[size_t(index)];
        // An empty host path (no host form) counts as gone, just as a failed lstat does.
        const QByteArray host = FIsRecycleBinView && rec.Shell
                                    ? toHostPath(rec.Shell->ParsingName).value_or(QByteArray())
                                    : (dir ? hostEntry(*dir, name) : QByteArray());
        // lstat checks the entry itself, so a link whose target is gone still counts as present.
        if (host.isEmpty() || ::lstat(host.constData(), &st) != 0)
            gone.push_back(index);
    }
    // A name given twice yields the same index twice; RemoveItems needs ascending, distinct
    // indexes to form its runs.
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    // False only when nothing is gone, so no signal is sent.
    if (!RemoveItems(gone))
        return 0;
    FocusTopWhenNone();
    emit OnDirUpdated();
    return int(gone.size());
}
