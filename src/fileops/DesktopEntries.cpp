/*
 * Reads the "[Desktop Entry]" group of desktop files into TDesktopEntry records and turns an Exec
 * line into an argument vector for one file. Exec expansion runs in two steps: SplitExec undoes
 * quoting, then ExpandArgument substitutes field codes. Application lookup walks
 * ApplicationFolders in order. A seen-set of desktop-file ids lets the first file of an id shadow
 * later ones. Matching entries are then sorted by name.
 */
#include "fileops/DesktopEntries.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QSet>

#include <algorithm>

namespace {

// Desktop files are small; anything larger is not one.
constexpr qint64 kMaxDesktopFileSize = 256 * 1024;

QString Unescape(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A trailing lone backslash is kept as it is.
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case u's':
            out += u' ';
            break;
        case u'n':
            out += u'\n';
            break;
        case u't':
            out += u'\t';
            break;
        case u'r':
            out += u'\r';
            break;
        case u'\\':
            out += u'\\';
            break;
        // Unknown escapes keep both characters, so SplitExec still sees the quoting backslashes.
        default:
            // The Exec line's quoting escapes (\" \$ ...) stay for ExpandExec.
            out += c;
            out += next;
        }
    }
    return out;
}

// The Exec line split into arguments, quotes and their escapes undone; nothing for an
// unterminated quote.
std::optional<QStringList> SplitExec(const QString& exec) {
    QStringList args;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        // Inside quotes only '"' closes the quote and a backslash takes the next character
        // literally. Blanks join the argument.
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else if (c == u'\\' && i + 1 < exec.size())
                current += exec.at(++i);
            else
                current += c;
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inArgument)
                args << current;
            current.clear();
            inArgument = false;
        } else {
            inArgument = true;
            // Opening a quote marks the argument as started, so '""' yields one empty argument
            // rather than none.
            if (c == u'"')
                quoted = true;
            else if (c == u'\\' && i + 1 < exec.size())
                current += exec.at(++i);
            else
                current += c;
        }
    }
    // An unterminated quote rejects the whole line, not just the last argument.
    if (quoted)
        return std::nullopt;
    if (inArgument)
        args << current;
    return args;
}

// One argument with its field codes expanded; nothing when it was only dropped codes.
std::optional<QByteArray> ExpandArgument(const QString& arg, const QByteArray& hostFile,
                                         bool* usedFile) {
    // Literal text is gathered as a QString and encoded only when it is flushed, so the file's
    // host bytes are appended raw and never re-encoded.
    QByteArray out;
    QString text;
    bool hadCode = false;
    for (qsizetype i = 0; i < arg.size(); ++i) {
        if (arg.at(i) != u'%' || i + 1 == arg.size()) {
            text += arg.at(i);
            continue;
        }
        const QChar code = arg.at(++i);
        if (code == u'%') {
            text += u'%';
            continue;
        }
        hadCode = true;
        // Codes other than f, F, u and U set hadCode but add nothing. For example, "x%i" becomes
        // "x" and "%i" becomes nothing.
        if (QStringLiteral("fFuU").contains(code)) {
            out += QFile::encodeName(text) + hostFile;
            text.clear();
            *usedFile = true;
        }
    }
    out += QFile::encodeName(text);
    // An argument that had no codes survives even when empty, such as one from '""'.
    if (out.isEmpty() && hadCode)
        return std::nullopt;
    return out;
}

QByteArray EnvFolder(const char* name, const QByteArray& fallback) {
    const QByteArray value = qgetenv(name);
    // A relative or empty value is ignored, and the fallback is used instead.
    return value.startsWith('/') ? value : fallback;
}

std::optional<TDesktopEntry> ReadEntry(const QString& path) {
    QFile file(path);
    // The size is checked before opening. read() is capped as well, in case the file grows in
    // between.
    if (file.size() > kMaxDesktopFileSize || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ParseDesktopEntry(file.read(kMaxDesktopFileSize), DesktopLanguage());
}

} // namespace

std::optional<TDesktopEntry> ParseDesktopEntry(const QByteArray& content, const QString& language) {
    // For example, "de_DE.UTF-8@euro" gives country "de_DE" and lang "de".
    const QString country = language.section(u'.', 0, 0).section(u'@', 0, 0);
    const QString lang = country.section(u'_', 0, 0);
    bool inGroup = false;
    bool found = false;
    int nameRank = 0; // 1 plain, 2 by language, 3 by language and country
    TDesktopEntry entry;
    for (const QByteArray& rawLine : content.split('\n')) {
        // trimmed() also drops the CR of CRLF line ends.
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Any other group header ends the group. found stays true once the Desktop Entry group
            // has appeared.
            inGroup = line == QLatin1String("[Desktop Entry]");
            found = found || inGroup;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // eq <= 0 skips lines with no '=' and lines with an empty key.
        if (!inGroup || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = Unescape(line.mid(eq + 1).trimmed());
        if (key == QLatin1String("Type"))
            entry.Type = value;
        else if (key == QLatin1String("Exec"))
            entry.Exec = value;
        else if (key == QLatin1String("URL"))
            entry.Url = value;
        else if (key == QLatin1String("Hidden"))
            entry.Hidden = value == QLatin1String("true");
        else if (key == QLatin1String("MimeType"))
            entry.MimeTypes = value.split(u';', Qt::SkipEmptyParts);
        else if (key.startsWith(QLatin1String("Name"))) {
            // Rank 0 covers other localised keys, such as "Name[fr]" for a German user, and keys
            // like "NameX". These never replace a name.
            const int rank = key == QLatin1String("Name") ? 1
                             : !country.isEmpty() && key == QStringLiteral("Name[%1]").arg(country)
                                 ? 3
                             : !lang.isEmpty() && key == QStringLiteral("Name[%1]").arg(lang) ? 2
                                                                                              : 0;
            // Strictly greater, so of two keys with the same rank the first one in the file wins.
            if (rank > nameRank) {
                nameRank = rank;
                entry.Name = value;
            }
        }
    }
    // A file whose group lacks a Type counts as no desktop entry at all.
    if (!found || entry.Type.isEmpty())
        return std::nullopt;
    return entry;
}

std::optional<QList<QByteArray>> ExpandExec(const QString& exec, const QByteArray& hostFile) {
    const std::optional<QStringList> args = SplitExec(exec);
    // The program is named by the line itself, never by the file.
    if (!args || args->isEmpty() || args->first().contains(u'%'))
        return std::nullopt;
    QList<QByteArray> argv;
    bool usedFile = false;
    for (const QString& arg : *args) {
        if (const std::optional<QByteArray> expanded = ExpandArgument(arg, hostFile, &usedFile))
            argv << *expanded;
    }
    // Catches a first argument that expands to nothing, such as '""'.
    if (argv.isEmpty() || argv.first().isEmpty())
        return std::nullopt;
    // With no file code, the file is still passed as the last argument.
    if (!usedFile)
        argv << hostFile;
    return argv;
}

QList<QByteArray> ApplicationFolders() {
    const QByteArray home = qgetenv("HOME");
    // An unset HOME gives "/.local/share".
    QList<QByteArray> folders{EnvFolder("XDG_DATA_HOME", home + "/.local/share")};
    QByteArray dirs = qgetenv("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = "/usr/local/share:/usr/share";
    for (const QByteArray& dir : dirs.split(':')) {
        // Relative entries in XDG_DATA_DIRS are skipped.
        if (dir.startsWith('/'))
            folders << dir;
    }
    for (QByteArray& folder : folders)
        folder += "/applications";
    return folders;
}

QList<TDesktopApplication> ApplicationsForType(const QString& mimeType,
                                               const QStringList& ancestors) {
    QSet<QString> seen;
    QList<TDesktopApplication> apps;
    // Folders are visited in ApplicationFolders order, so the first folder holding an id decides
    // that id.
    for (const QByteArray& folder : ApplicationFolders()) {
        const QString root = QFile::decodeName(folder);
        QDirIterator it(root, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // For example, root "/usr/share/applications" and ".../kde/foo.desktop" give the id
            // "kde-foo.desktop".
            QString id = path.mid(root.size() + 1);
            id.replace(u'/', u'-');
            if (seen.contains(id))
                continue;
            // The id is recorded before the file is read. A Hidden, unreadable or non-application
            // file therefore still shadows files of that id in later folders.
            seen.insert(id);
            const std::optional<TDesktopEntry> entry = ReadEntry(path);
            if (!entry || entry->Hidden || entry->Type != QLatin1String("Application") ||
                entry->Exec.isEmpty())
                continue;
            const bool opens =
                entry->MimeTypes.contains(mimeType) ||
                std::any_of(ancestors.begin(), ancestors.end(),
                            [&](const QString& t) { return entry->MimeTypes.contains(t); });
            if (opens)
                apps.append({id, entry->Name.isEmpty() ? id : entry->Name, entry->Exec,
                             QFile::encodeName(path)});
        }
    }
    std::sort(apps.begin(), apps.end(),
              [](const TDesktopApplication& a, const TDesktopApplication& b) {
                  const int order = a.Name.compare(b.Name, Qt::CaseInsensitive);
                  // Equal names, ignoring case, are ordered by id, so the order does not depend on
                  // folder traversal.
                  return order != 0 ? order < 0 : a.Id < b.Id;
              });
    return apps;
}

QList<TDesktopApplication> ApplicationsForFile(const QByteArray& hostPath) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QFile::decodeName(hostPath));
    // Aliases count like ancestors, so an entry naming an alias of the type also matches.
    return ApplicationsForType(type.name(), type.allAncestors() + type.aliases());
}

QString DesktopLanguage() {
    return QLocale().name();
}
