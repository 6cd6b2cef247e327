// TDirView: entries the program itself made or removed in the list's directory.

#include "filelist/FileSort.h"
#include "filelist/TDirView.h"
#include "filelist/TRecordBuilder.h"
#include "platform/FindFile.h"
#include "platform/NameMapping.h"
#include "platform/WinPath.h"

#include <sys/stat.h>

using namespace platform;

namespace {

QByteArray hostEntry(const QByteArray& dir, const QString& name) {
    return dir + (dir.endsWith('/') ? "" : "/") + windowsNameToHost(name);
}

} // namespace

int TDirView::AddEntry(const QString& name) {
    if (FVirtualNode || FIsRecycleBinView || !FPathValid || name.isEmpty())
        return -1;
    const std::optional<QByteArray> dir = toHostPath(Path());
    if (!dir)
        return -1;
    FindRecord found;
    if (statFindRecord(hostEntry(*dir, name), found) != 0)
        return -1;
    found.name = name;
    TLoadRequest request = MakeRequest(*dir);
    // Shown whatever the mask or filter says: the user is to see what was made.
    request.Filter = TFileFilter::Make(QStringLiteral("*"), TFilterCriteria{}, false);
    request.ShowDirectories = true;
    TRecordBuilder builder(request);
    std::vector<TFileRec> added(1);
    if (!builder.Build(found, added.front()))
        return -1;
    const int existing = IndexOf(name);
    if (existing >= 0)
        RemoveItems({existing});
    if (!FSortAfterUpdate || !InsertSorted(added, {})) {
        AppendItems(added);
        if (FSortAfterUpdate)
            Sort();
    }
    emit OnDirUpdated();
    return IndexOf(name);
}

int TDirView::RemoveGoneEntries(const QStringList& names) {
    const std::optional<QByteArray> dir =
        FVirtualNode || FIsRecycleBinView ? std::nullopt : toHostPath(Path());
    std::vector<int> gone;
    for (const QString& name : names) {
        const int index = IndexOf(name);
        if (index < 0 || FItems[size_t(index)].IsParentEntry)
            continue;
        struct stat st {};
        const TFileRec& rec = FItems[size_t(index)];
        const QByteArray host = FIsRecycleBinView && rec.Shell
                                    ? toHostPath(rec.Shell->ParsingName).value_or(QByteArray())
                                    : (dir ? hostEntry(*dir, name) : QByteArray());
        if (host.isEmpty() || ::lstat(host.constData(), &st) != 0)
            gone.push_back(index);
    }
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    if (!RemoveItems(gone))
        return 0;
    FocusTopWhenNone();
    emit OnDirUpdated();
    return int(gone.size());
}
