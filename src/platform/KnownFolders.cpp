/*
 * Finds the host directories behind the shell's special folders, following the XDG base-directory
 * variables and the user-dirs.dirs file, and returns a path only when a directory exists there.
 * The home directory, taken from $HOME or else the password database, anchors every default.
 * parseUserDirs reads the file as data and keeps only absolute paths, with trailing slashes
 * removed.
 */
#include "platform/KnownFolders.h"

#include "platform/TempFiles.h"

#include <QFile>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool isDirectory(const QByteArray& path) {
    struct stat st;
    return !path.isEmpty() && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QByteArray existingOrEmpty(const QByteArray& path) {
    return isDirectory(path) ? path : QByteArray();
}

QByteArray homeDirectory() {
    // A relative or empty $HOME is ignored; when the password database has no entry either, the
    // result is empty.
    const QByteArray home = qgetenv("HOME");
    if (home.startsWith('/'))
        return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? QByteArray(entry->pw_dir) : QByteArray();
}

// An XDG base directory: the variable when it holds an absolute path, else the default
// below home.
QByteArray baseDirectory(const char* variable, const QByteArray& homeRelative) {
    const QByteArray value = qgetenv(variable);
    return value.startsWith('/') ? value : homeDirectory() + '/' + homeRelative;
}

// The value after '=': quoted with backslash escapes, or bare up to the first blank.
QByteArray unquoteValue(const QByteArray& raw) {
    // A quoted value ends at the first unescaped '"' or at the end of the text, and a backslash
    // keeps the next character, so "a\"b" yields a"b; a backslash that ends the text is kept.
    if (!raw.startsWith('"'))
        return raw.trimmed();
    QByteArray value;
    for (qsizetype i = 1; i < raw.size() && raw.at(i) != '"'; ++i) {
        if (raw.at(i) == '\\' && i + 1 < raw.size())
            ++i;
        value += raw.at(i);
    }
    return value;
}

QByteArray expandHome(const QByteArray& value, const QByteArray& home) {
    for (const QByteArray& prefix : {QByteArray("${HOME}"), QByteArray("$HOME")}) {
        if (value.startsWith(prefix)) {
            const QByteArray rest = value.mid(prefix.size());
            // Only the whole word is replaced: "$HOME/x" becomes home followed by "/x", while
            // "$HOMEDIR/x" stays as it is and is later dropped as not absolute.
            if (rest.isEmpty() || rest.startsWith('/'))
                return home + rest;
        }
    }
    return value;
}

QByteArray withoutTrailingSlashes(QByteArray path) {
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

QByteArray userDir(const QByteArray& key, const QByteArray& fallbackName) {
    const QByteArray home = homeDirectory();
    QFile file(QFile::decodeName(baseDirectory("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs"));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray value = parseUserDirs(file.readAll(), home).value(key);
        // A key set in the file decides even when its directory is missing: the result is then
        // empty, and the default below home is not tried.
        if (!value.isEmpty())
            return existingOrEmpty(value);
    }
    return existingOrEmpty(home + '/' + fallbackName);
}

QByteArray fontsDirectory() {
    const QByteArray own =
        existingOrEmpty(baseDirectory("XDG_DATA_HOME", ".local/share") + "/fonts");
    return own.isEmpty() ? existingOrEmpty("/usr/share/fonts") : own;
}

} // namespace

QHash<QByteArray, QByteArray> parseUserDirs(const QByteArray& content, const QByteArray& home) {
    QHash<QByteArray, QByteArray> dirs;
    for (const QByteArray& rawLine : content.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        const qsizetype eq = line.indexOf('=');
        // eq <= 0 skips lines with no '=' and lines that begin with one.
        if (line.startsWith('#') || eq <= 0)
            continue;
        const QByteArray key = line.left(eq).trimmed();
        if (!key.startsWith("XDG_") || !key.endsWith("_DIR"))
            continue;
        const QByteArray path = expandHome(unquoteValue(line.mid(eq + 1).trimmed()), home);
        // When a key appears twice, the last value wins, because insert replaces the earlier one.
        if (path.startsWith('/'))
            dirs.insert(key, withoutTrailingSlashes(path));
    }
    return dirs;
}

QByteArray specialFolderHostPath(SpecialFolder folder) {
    switch (folder) {
    case SpecialFolder::Desktop:
        return userDir("XDG_DESKTOP_DIR", "Desktop");
    case SpecialFolder::Personal: {
        const QByteArray documents = userDir("XDG_DOCUMENTS_DIR", "Documents");
        return documents.isEmpty() ? existingOrEmpty(homeDirectory()) : documents;
    }
    case SpecialFolder::MyPictures:
        return userDir("XDG_PICTURES_DIR", "Pictures");
    case SpecialFolder::Templates:
        return userDir("XDG_TEMPLATES_DIR", "Templates");
    case SpecialFolder::StartMenu:
        return existingOrEmpty(baseDirectory("XDG_DATA_HOME", ".local/share") + "/applications");
    case SpecialFolder::Fonts:
        return fontsDirectory();
    case SpecialFolder::ProgramFiles:
        return existingOrEmpty("/usr");
    case SpecialFolder::Profile:
        return existingOrEmpty(homeDirectory());
    case SpecialFolder::Temp:
        return tempDirectory();
    case SpecialFolder::Favorites:
    case SpecialFolder::SendTo:
        return {};
    }
    // Reached only for a value that is none of the listed enumerators.
    return {};
}

} // namespace platform
