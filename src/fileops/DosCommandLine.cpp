/*
 * Supports the command box: ClassifyDosCommand reads a typed line, AddDosHistory records it, and
 * CreateExecFile writes the shell script it runs through. QuoteDosName builds a shell word from
 * host bytes, falling back to printf escapes for bytes that are not valid UTF-8.
 * ResolveDosDirectory resolves a "CD" path in two steps: absoluteDosPath works out the Windows
 * path lexically from the active folder, then existingFolder confirms it on disk.
 */
#include "fileops/DosCommandLine.h"

#include "platform/Launcher.h"
#include "platform/TempFiles.h"
#include "platform/WinPath.h"

#include <algorithm>

namespace {

bool isPlainNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           QByteArrayView("-_./,+=:@%").contains(c);
}

bool isControlByte(char c) {
    // DEL (0x7F) counts as a control byte along with everything below 0x20.
    return uchar(c) < 0x20 || uchar(c) == 0x7F;
}

// The length of the valid UTF-8 sequence that starts at text[i], or 0 when the byte there
// starts none (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF).
int utf8SequenceLength(const QByteArray& text, qsizetype i) {
    const uchar lead = uchar(text.at(i));
    if (lead < 0x80)
        return 1;
    int length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    // 0xC0 and 0xC1 fall into the final else, since they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After 0xE0 the second byte must be at least 0xA0 to exclude overlong forms. After 0xED
        // it must be at most 0x9F to exclude surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // 0xF0 needs at least 0x90 against overlong forms, and 0xF4 at most 0x8F to stay at or
        // below U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is invalid.
    if (i + length > text.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const uchar c = uchar(text.at(i + k));
        // Only the second byte has a narrowed range. Later bytes are plain continuation bytes,
        // 0x80 to 0xBF.
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

// A byte that is not UTF-8 as the shell makes it again: printf takes octal escapes.
QString printfByte(uchar byte) {
    // Three octal digits, zero-padded. For example, byte 0xFF becomes "$(printf '\377')".
    return QStringLiteral("\"$(printf '\\%1')\"").arg(uint(byte), 3, 8, QLatin1Char('0'));
}

// "." and ".." taken out and empty components dropped; never above the root.
QString normalizedUnder(const QString& root, const QString& rest) {
    QStringList parts;
    for (const QString& part : rest.split(u'\\', Qt::SkipEmptyParts)) {
        if (part == u".")
            continue;
        if (part == u"..") {
            // ".." at the root is ignored rather than failing, so "C:\..\x" gives "C:\x".
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return root + parts.join(u'\\');
}

// The root ("C:\", "\\SRV\SHARE\") and the rest of a Windows path; false without a root.
bool splitRoot(const QString& path, QString* root, QString* rest) {
    if (!platform::splitWindowsRoot(path, root, rest))
        return false;
    // Ensures the root ends in a backslash, so normalizedUnder can join parts directly after it.
    if (!root->endsWith(u'\\'))
        *root += u'\\';
    return true;
}

bool isDriveLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The Windows path that path names from activeDir, not yet looked up; empty when it has
// no meaning there.
QString absoluteDosPath(const QString& activeDir, QString path) {
    if (path.startsWith(u'/')) {
        // A host path bypasses the active folder and is mapped to Windows form directly.
        const QByteArray host = platform::normalizedHostPath(path.toUtf8());
        return platform::toWindowsPath(host);
    }
    path.replace(u'/', u'\\');
    QString activeRoot;
    QString activeRest;
    // Without a usable active folder, only the host-path case above can succeed.
    if (!splitRoot(activeDir, &activeRoot, &activeRest))
        return {};
    QString root;
    QString rest;
    if (path.startsWith(QStringLiteral("\\\\"))) {
        if (!splitRoot(path, &root, &rest))
            return {};
        return normalizedUnder(root, rest);
    }
    if (path.size() >= 2 && path.at(1) == u':' && isDriveLetter(path.at(0))) {
        // The drive letter is upper-cased so "c:\x" and "C:\x" come out alike.
        const QString drive = path.left(2).toUpper();
        rest = path.mid(2);
        if (rest.startsWith(u'\\'))
            return normalizedUnder(drive + u'\\', rest);
        // A drive-relative path continues from the active folder when that is on the drive.
        if (activeRoot.startsWith(drive, Qt::CaseInsensitive))
            return normalizedUnder(activeRoot, activeRest + u'\\' + rest);
        // The active folder is on another drive, so the path starts at that drive's root.
        return normalizedUnder(drive + u'\\', rest);
    }
    // "\x" starts at the root of the active folder's drive; for UNC shares that root is the share.
    if (path.startsWith(u'\\'))
        return normalizedUnder(activeRoot, path);
    return normalizedUnder(activeRoot, activeRest + u'\\' + path);
}

// The existing folder a Windows path names, in its stored spelling; empty when none.
QString existingFolder(const QString& windowsPath) {
    // The path is checked on disk first, and only then converted for its stored spelling.
    if (windowsPath.isEmpty() || !platform::windowsPathIsDirectory(windowsPath))
        return {};
    const std::optional<QByteArray> host = platform::toHostPath(windowsPath);
    if (!host)
        return {};
    const QString stored = platform::toWindowsPath(*host);
    // If the conversion back gives nothing, the computed path is returned as it stands.
    return stored.isEmpty() ? windowsPath : stored;
}

} // namespace

TDosCommand ClassifyDosCommand(const QString& boxText) {
    qsizetype start = 0;
    // Only spaces are stripped, not tabs, and trailing blanks stay.
    while (start < boxText.size() && boxText.at(start) == u' ')
        ++start;
    TDosCommand command;
    command.Text = boxText.mid(start);
    if (command.Text.isEmpty())
        return command;
    // Any character before the colon counts here, so "1:" is a Drive too.
    if (command.Text.size() == 2 && command.Text.at(1) == u':') {
        command.Kind = TDosCommandKind::Drive;
        command.Text = command.Text.toUpper();
        command.Argument = command.Text.left(1);
    } else if (command.Text.size() > 3 &&
               command.Text.left(3).compare(QStringLiteral("CD "), Qt::CaseInsensitive) == 0) {
        command.Kind = TDosCommandKind::ChangeDir;
        // The argument keeps its own leading and trailing blanks. "CD  x" gives " x".
        command.Argument = command.Text.mid(3);
    } else {
        command.Kind = TDosCommandKind::Execute;
    }
    return command;
}

bool AddDosHistory(QStringList& history, const QString& command, const QString& interpreter) {
    // The interpreter comparison is exact, while the duplicate check ignores case.
    if (command.isEmpty() || command == interpreter ||
        history.contains(command, Qt::CaseInsensitive))
        return false;
    history.prepend(command);
    return true;
}

QString DosPausePrompt() {
    return QStringLiteral("Weiter mit der Eingabetaste ...");
}

QByteArray DosBatchScript(const QByteArray& interpreter, const QByteArray& command,
                          bool closeAfter) {
    QByteArray script = "#!/bin/sh\n";
    // Both the interpreter and the command are quoted, so the script line holds exactly three
    // words.
    script += platform::shellQuote(interpreter) + " -c " + platform::shellQuote(command) + '\n';
    if (!closeAfter)
        script += "printf '%s' " + platform::shellQuote(DosPausePrompt().toUtf8()) + "; read _\n";
    return script;
}

QByteArray CreateExecFile(bool closeAfter, const QString& command) {
    return CreateExecFile(closeAfter, command.toUtf8());
}

QByteArray CreateExecFile(bool closeAfter, const QByteArray& command) {
    const QByteArray script = DosBatchScript(platform::commandInterpreter(), command, closeAfter);
    return platform::writeNamedTempFile(QString::fromLatin1(kDosBatchFileName), script);
}

std::optional<QString> QuoteDosName(const QByteArray& name) {
    // Control bytes are rejected before anything else, even inside an otherwise plain name.
    if (std::any_of(name.begin(), name.end(), isControlByte))
        return std::nullopt;
    // The empty check sends an empty name to the quoting branch, which returns ''.
    if (!name.isEmpty() && std::all_of(name.begin(), name.end(), isPlainNameByte))
        return QString::fromLatin1(name);
    QString word;
    QByteArray run;
    // Quotes each stretch of valid UTF-8 as one piece. The printf escapes sit between the pieces,
    // and everything joins into one shell word with no blanks.
    const auto flush = [&] {
        if (!run.isEmpty())
            word += QString::fromUtf8(platform::shellQuote(run));
        run.clear();
    };
    for (qsizetype i = 0; i < name.size();) {
        const int length = utf8SequenceLength(name, i);
        if (length == 0) {
            flush();
            word += printfByte(uchar(name.at(i)));
            ++i;
            continue;
        }
        run += name.mid(i, length);
        i += length;
    }
    flush();
    // Only an empty name leaves word empty here, because every other byte adds either a run or an
    // escape.
    return word.isEmpty() ? QStringLiteral("''") : word;
}

QString DosPasteText(const QString& clipboardText) {
    // With no carriage return, indexOf returns -1 and left(-1) keeps the whole text.
    QString text = clipboardText.left(clipboardText.indexOf(u'\r'));
    text.remove(u'\n');
    return text;
}

QString ResolveDosDirectory(const QString& activeDir, const QString& path) {
    // The second attempt treats the path as relative. For example, "\x" is first tried from the
    // drive root, then as a subfolder of the active folder.
    for (const QString& attempt : {path, QStringLiteral(".\\") + path}) {
        const QString found = existingFolder(absoluteDosPath(activeDir, attempt));
        if (!found.isEmpty())
            return found;
    }
    return {};
}
