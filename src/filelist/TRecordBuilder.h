#pragma once

#include "filelist/TDirLoader.h"
#include "platform/FindFile.h"

#include <QCollator>
#include <QHash>

// Turns find records into list records on a worker thread: filters, display names,
// collation keys. Shared by the load and the update of a list.
class TRecordBuilder {
public:
    explicit TRecordBuilder(const TLoadRequest& request);

    // False when the entry is not listed (filtered out, or a directory while directories
    // are hidden).
    bool Build(const platform::FindRecord& found, TFileRec& rec);
    // The ".." entry with the directory's own attributes and time.
    TFileRec ParentEntry() const;
    // Computes the record's display name and collation key from its name.
    void Name(TFileRec& rec);

    int DirectoryCount() const { return FDirectoryCount; }

private:
    // Records of one extension share its text: a few hundred strings for 100,000 files.
    QString Interned(const QString& ext);

    const TLoadRequest& FRequest;
    QCollator FCollator;
    QHash<QString, QString> FExtensions;
    int FDirectoryCount = 0;
};
