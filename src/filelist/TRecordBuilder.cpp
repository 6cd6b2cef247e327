/*
 * Turns find records into list records for one load request. A builder keeps a collator made from
 * the request's locale, an extension intern table and a directory count. Build runs Passes, fills
 * the record and, unless told not to, computes the display name and collation key through Name.
 * ParentEntry builds the ".." record separately. The builder holds only a reference to the
 * request, so the request must outlive it.
 */
#include "filelist/TRecordBuilder.h"

#include "filelist/FileSort.h"
#include "platform/FileAttributes.h"
#include "platform/StockIconIndex.h"

using namespace platform;

TRecordBuilder::TRecordBuilder(const TLoadRequest& request)
    : FRequest(request), FCollator(MakeListCollator(request.CollationLocale)) {}

bool TRecordBuilder::Passes(const FindRecord& found) const {
    // Directories skip the filter entirely: masks, attributes, size and dates apply only to files.
    if (found.attributes & FileAttributeDirectory)
        return FRequest.ShowDirectories;
    return FRequest.Filter.Accepts(found.name, found.attributes, found.size, found.lastWriteTime);
}

bool TRecordBuilder::Build(const FindRecord& found, TFileRec& rec, bool named) {
    const bool directory = found.attributes & FileAttributeDirectory;
    if (!Passes(found))
        return false;
    rec.Name = found.name;
    rec.Attributes = found.attributes;
    rec.LastWriteTime = found.lastWriteTime;
    rec.IsDirectory = directory;
    // -1 marks a directory size not yet known; SizeKnown tests for it.
    rec.Size = directory ? -1 : found.size;
    if (directory) {
        // This counts only directories that passed, so DirectoryCount is the number listed.
        ++FDirectoryCount;
        rec.IsRecycleBin = FRequest.DriveRoot && (found.attributes & FileAttributeSystem) &&
                           found.name.compare(QLatin1String("RECYCLED"), Qt::CaseInsensitive) == 0;
    } else {
        rec.Ext = Interned(ExtensionOf(found.name));
    }
    if (named)
        Name(rec);
    return true;
}

void TRecordBuilder::Name(TFileRec& rec) {
    rec.DisplayName =
        DisplayNameOf(rec.Name, rec.IsDirectory, FRequest.ShowExtension, FRequest.FileNameDisplay);
    if (rec.DisplayName == rec.Name)
        rec.DisplayName = rec.Name; // share the text instead of holding it twice
    ComputeNameKey(rec, FCollator);
}

TFileRec TRecordBuilder::ParentEntry() const {
    TFileRec rec;
    FindRecord self;
    // When the directory cannot be examined, ".." still gets the directory attribute and keeps
    // time 0.
    if (statFindRecord(FRequest.HostDir, self) == 0) {
        rec.Attributes = self.attributes | FileAttributeDirectory;
        rec.LastWriteTime = self.lastWriteTime;
    } else {
        rec.Attributes = FileAttributeDirectory;
    }
    rec.Name = rec.DisplayName = QStringLiteral("..");
    rec.Size = -1;
    rec.IsDirectory = rec.IsParentEntry = true;
    rec.TypeName = FRequest.ParentTypeName;
    rec.DetailsPending = false;
    rec.IconIndex = IconFolder;
    ComputeNameKey(rec, FCollator);
    return rec;
}

QString TRecordBuilder::Interned(const QString& ext) {
    if (ext.isEmpty())
        return {};
    // The first record with an extension inserts it and later ones get the stored copy, so 1,000
    // ".JPG" records share one string.
    auto it = FExtensions.constFind(ext);
    if (it == FExtensions.constEnd())
        it = FExtensions.insert(ext, ext);
    return it.value();
}
