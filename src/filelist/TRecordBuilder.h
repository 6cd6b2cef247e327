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
    // are hidden). With named false the display name and collation key are left for Name:
    // the key is the costly part, and an update needs it only for what changed.
    bool Build(const platform::FindRecord& found, TFileRec& rec, bool named = true);
    // Whether the entry is listed at all (the filters; directories while they are shown).
    bool Passes(const platform::FindRecord& found) const;
    // The ".." entry with the directory's own attributes and time.
    TFileRec ParentEntry() const;
    // Computes the record's display name and collation key from its name.
    void Name(TFileRec& rec);

    int DirectoryCount() const { return FDirectoryCount; }
    const QCollator& Collator() const { return FCollator; }

private:
    // Records of one extension share its text: a few hundred strings for 100,000 files.
    QString Interned(const QString& ext);

    const TLoadRequest& FRequest;
    QCollator FCollator;
    QHash<QString, QString> FExtensions;
    int FDirectoryCount = 0;
};
