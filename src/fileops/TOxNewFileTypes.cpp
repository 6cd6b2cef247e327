/*
 * Builds the list of new-file types from one built-in empty ".txt" type plus each readable regular
 * file of the Templates folder, picks a free "Neu ..." name in a Windows folder, and creates the
 * file there with the template's bytes. Load fills FTypes only through Add, which keeps the list
 * sorted by description (letter case ignored) and drops any description already listed.
 * NewFileName and CreateFile are static and need only a type, so a caller gets the name first and
 * then creates it; CreateFile still refuses a name taken in between.
 */
#include "fileops/TOxNewFileTypes.h"

#include "platform/FileSystemOps.h"
#include "platform/KnownFolders.h"
#include "platform/NameMapping.h"
#include "platform/WinPath.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

namespace {

using namespace platform::fsops;

// Templates larger than this are not offered: a new file is a starting point.
constexpr qint64 kMaxTemplateSize = 64 * 1024 * 1024;

// A backslash is added only when dir lacks one: "C:\" with "a.txt" gives "C:\a.txt", and "C:\x"
// gives "C:\x\a.txt".
QString JoinPath(const QString& dir, const QString& name) {
    return dir.endsWith(u'\\') ? dir + name : dir + u'\\' + name;
}

// Looked up as Windows would: another letter case or an alias takes the name too.
bool EntryExists(const QString& path) {
    // A path with no host translation counts as free here, so NewFileName may offer it; CreateFile
    // then returns ENOENT for it.
    const std::optional<QByteArray> host = platform::toHostPath(path);
    EntryStat entry;
    return host && statEntry(*host, entry) == 0;
}

} // namespace

void TOxNewFileTypes::Load() {
    FTypes.clear();
    // The built-in type is added first, so a template whose description is also "Textdokument" in
    // any letter case is dropped by Add.
    Add({QStringLiteral(".txt"), QStringLiteral("Textdokument"), TOxNewFileType::NullFile, {}});
    const QByteArray folder = platform::specialFolderHostPath(platform::SpecialFolder::Templates);
    QList<DirEntry> entries;
    // Without a Templates folder, or when it cannot be listed, only the built-in type remains.
    if (folder.isEmpty() || listDirectoryStat(folder, entries) != 0)
        return;
    // Sorting by host name fixes which of two templates with the same description survives: of
    // "Brief.doc" and "brief.odt", "Brief.doc" sorts first in byte order and is kept.
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    for (const DirEntry& entry : entries) {
        if (entry.name.startsWith('.') || entry.stat.type != EntryType::File ||
            entry.stat.size > kMaxTemplateSize)
            continue;
        const QString name = platform::hostNameToWindows(entry.name);
        const qsizetype dot = name.lastIndexOf(u'.');
        TOxNewFileType type;
        // For "Brief.docx", dot is 5, so the extension is ".docx" and the description "Brief"; for
        // "README" there is no dot, so the extension is empty and the description is the whole
        // name.
        type.Extension = dot > 0 ? name.mid(dot) : QString();
        type.Description = dot > 0 ? name.left(dot) : name;
        // The untranslated host name is kept so the template can be reopened exactly.
        type.Template = folder + '/' + entry.name;
        // A template that is empty when loaded becomes NullFile, and CreateFile then writes an
        // empty file without reading the template.
        type.Kind = entry.stat.size > 0 ? TOxNewFileType::FileName : TOxNewFileType::NullFile;
        // The test open leaves out templates this user cannot read; the temporary QFile closes
        // again right away.
        if (QFile(QFile::decodeName(type.Template)).open(QIODevice::ReadOnly))
            Add(type);
    }
}

void TOxNewFileTypes::Add(const TOxNewFileType& type) {
    const auto before = [&](const TOxNewFileType& listed) {
        return listed.Description.compare(type.Description, Qt::CaseInsensitive) < 0;
    };
    // Because FTypes stays sorted, partition_point finds the first entry not ordered before the
    // new one. If that entry's description is equal (letter case ignored), the one already listed
    // is kept.
    const auto at = std::partition_point(FTypes.begin(), FTypes.end(), before);
    if (at != FTypes.end() && at->Description.compare(type.Description, Qt::CaseInsensitive) == 0)
        return;
    FTypes.insert(at, type);
}

QString TOxNewFileTypes::NewFileName(const QString& dir, const TOxNewFileType& type) {
    if (!platform::windowsPathIsDirectory(dir))
        return {};
    const QString base = QStringLiteral("Neu ") + type.Description;
    QString name = base + type.Extension;
    // If "Neu Brief.docx" is taken, the loop tries "Neu Brief(1).docx", then "Neu Brief(2).docx",
    // and so on, stopping at the first free name.
    for (int n = 1; EntryExists(JoinPath(dir, name)); ++n)
        name = QStringLiteral("%1(%2)%3").arg(base).arg(n).arg(type.Extension);
    return name;
}

int TOxNewFileTypes::CreateFile(const QString& dir, const QString& name,
                                const TOxNewFileType& type) {
    const std::optional<QByteArray> host =
        platform::toHostPath(JoinPath(dir, name), platform::PathUse::CreateLast);
    if (!host)
        return ENOENT;
    QByteArray contents;
    // The template is read again at creation time, capped at kMaxTemplateSize. A template that has
    // become unreadable or empty since Load gives EIO, not an empty file.
    if (type.Kind == TOxNewFileType::FileName) {
        QFile file(QFile::decodeName(type.Template));
        if (!file.open(QIODevice::ReadOnly))
            return EIO;
        contents = file.read(kMaxTemplateSize);
        if (contents.isEmpty())
            return EIO;
    }
    // The umask applies, as to every file a program creates.
    return writeNewFile(*host, contents, 0666);
}
