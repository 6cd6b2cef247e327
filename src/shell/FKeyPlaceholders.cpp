#include "shell/FKeyPlaceholders.h"

#include "platform/Launcher.h"

#include <QFile>

#include <array>

namespace {

enum class TKind {
    Text,
    List,       // [*]
    Item,       // [!] [S!]
    Item2,      // [!2] [S!2]
    Name,       // [F] [SF]
    BaseName,   // [N] [SN]
    Extension,  // [E]
    Nth,        // [1] .. [5], [S1] .. [S5]
    Ask,        // [?]
    TreeDir,    // [V] [SV]
    Lv1Dir,     // [V1] [SV1]
    Lv2Dir,     // [V2] [SV2]
    TreeDirSep, // [\] [S\]
    AskFile,    // [?F]
    AskFolder,  // [?V]
};

// A piece of the template: text as typed, or a placeholder with the value it got. A
// placeholder without a value stays as typed; one with AsText set joins the template text.
struct TSegment {
    TKind Kind = TKind::Text;
    QString Text;
    int Number = 0;
    std::optional<QByteArray> Value;
    bool AsText = false;
};

TSegment MakeSegment(TKind kind, const QString& text, int number = 0) {
    TSegment s;
    s.Kind = kind;
    s.Text = text;
    s.Number = number;
    return s;
}

struct TPlaceholderName {
    const char* Name;
    TKind Kind;
    int Number;
};

// Both forms of each placeholder; the short ones give the same host values.
constexpr std::array<TPlaceholderName, 31> PlaceholderNames{{
    {"*", TKind::List, 0},        {"!", TKind::Item, 0},         {"S!", TKind::Item, 0},
    {"!2", TKind::Item2, 0},      {"S!2", TKind::Item2, 0},      {"F", TKind::Name, 0},
    {"SF", TKind::Name, 0},       {"N", TKind::BaseName, 0},     {"SN", TKind::BaseName, 0},
    {"E", TKind::Extension, 0},   {"1", TKind::Nth, 1},          {"2", TKind::Nth, 2},
    {"3", TKind::Nth, 3},         {"4", TKind::Nth, 4},          {"5", TKind::Nth, 5},
    {"S1", TKind::Nth, 1},        {"S2", TKind::Nth, 2},         {"S3", TKind::Nth, 3},
    {"S4", TKind::Nth, 4},        {"S5", TKind::Nth, 5},         {"?", TKind::Ask, 0},
    {"V", TKind::TreeDir, 0},     {"SV", TKind::TreeDir, 0},     {"V1", TKind::Lv1Dir, 0},
    {"SV1", TKind::Lv1Dir, 0},    {"V2", TKind::Lv2Dir, 0},      {"SV2", TKind::Lv2Dir, 0},
    {"\\", TKind::TreeDirSep, 0}, {"S\\", TKind::TreeDirSep, 0}, {"?F", TKind::AskFile, 0},
    {"?V", TKind::AskFolder, 0},
}};

std::optional<TPlaceholderName> FindPlaceholder(QStringView inner) {
    for (const TPlaceholderName& p : PlaceholderNames) {
        if (inner.compare(QLatin1StringView(p.Name), Qt::CaseInsensitive) == 0)
            return p;
    }
    return std::nullopt;
}

// The template cut into text and placeholders; the values are found later, so nothing
// inserted is ever read as a placeholder.
QList<TSegment> Split(const QString& params) {
    QList<TSegment> segments;
    QString text;
    for (qsizetype i = 0; i < params.size(); ++i) {
        const qsizetype close = params[i] == u'[' ? params.indexOf(u']', i + 1) : -1;
        const auto found = close > i
                               ? FindPlaceholder(QStringView(params).mid(i + 1, close - i - 1))
                               : std::nullopt;
        if (!found) {
            text += params[i];
            continue;
        }
        if (!text.isEmpty())
            segments.append(MakeSegment(TKind::Text, text));
        text.clear();
        segments.append(MakeSegment(found->Kind, params.mid(i, close - i + 1), found->Number));
        i = close;
    }
    if (!text.isEmpty())
        segments.append(MakeSegment(TKind::Text, text));
    return segments;
}

// The name without and the extension with its dot; a leading dot starts no extension.
std::pair<QByteArray, QByteArray> SplitExtension(const QByteArray& name) {
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0)
        return {name, {}};
    return {name.left(dot), name.mid(dot)};
}

QByteArray WithSeparator(const QByteArray& dir) {
    return dir.endsWith('/') ? dir : dir + '/';
}

std::optional<QByteArray> FirstFile(const QList<TFKeyItem>& items, qsizetype from) {
    if (items.size() > from && !items[from].IsDirectory)
        return items[from].Path;
    return std::nullopt;
}

// "[!2]": with fewer than two selected in the active window and the other shown, the other's
// first selected file; else, with several selected, the active window's second one.
std::optional<QByteArray> SecondFile(const TFKeyValues& v) {
    if (v.Selected.size() < 2 && v.SecondFileWinShown)
        return FirstFile(v.OtherSelected, 0);
    if (v.Selected.size() > 1)
        return FirstFile(v.Selected, 1);
    return std::nullopt;
}

std::optional<QByteArray> WriteSelectionList(const TFKeyValues& v, const TFKeyPrompts& prompts) {
    if (v.Selected.isEmpty())
        return std::nullopt;
    QByteArray content;
    for (const TFKeyItem& item : v.Selected)
        content += item.Name + '\n';
    if (!v.SelectionListFile.isEmpty() && prompts.WriteList &&
        prompts.WriteList(v.SelectionListFile, content))
        return v.SelectionListFile;
    if (prompts.ShowError)
        prompts.ShowError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.")
                              .arg(v.SelectionListShown.isEmpty()
                                       ? QFile::decodeName(v.SelectionListFile)
                                       : v.SelectionListShown));
    return std::nullopt;
}

// The value of a placeholder that asks nothing.
void Resolve(TSegment& s, const TFKeyValues& v) {
    const bool file = v.Item && !v.Item->IsDirectory;
    const QByteArray name = file ? v.Item->Name : QByteArray();
    switch (s.Kind) {
    case TKind::Item:
        s.Value = file ? v.Item->Path : QByteArray();
        break;
    case TKind::Item2:
        s.Value = SecondFile(v);
        break;
    case TKind::Name:
        s.Value = name;
        break;
    case TKind::BaseName:
        s.Value = SplitExtension(name).first;
        break;
    case TKind::Extension:
        s.Value = SplitExtension(name).second;
        break;
    case TKind::Nth:
        if (v.Selected.size() >= s.Number)
            s.Value = v.Selected[s.Number - 1].Name;
        break;
    case TKind::TreeDir:
        s.Value = v.TreeDir;
        break;
    case TKind::Lv1Dir:
        s.Value = v.Lv1Dir;
        break;
    case TKind::Lv2Dir:
        // One window: a single blank, which separates like any blank of the template.
        s.Value = v.SecondFileWinShown ? v.Lv2Dir : QByteArray(" ");
        s.AsText = !v.SecondFileWinShown;
        break;
    case TKind::TreeDirSep:
        s.Value = WithSeparator(v.TreeDir);
        break;
    default:
        break;
    }
}

// The parameter text as it reads now: values filled in where found.
QString CurrentText(const QList<TSegment>& segments) {
    QString text;
    for (const TSegment& s : segments)
        text += s.Value ? QFile::decodeName(*s.Value) : s.Text;
    return text;
}

bool AskTexts(QList<TSegment>& segments, const TFKeyPrompts& prompts) {
    for (TSegment& s : segments) {
        if (s.Kind != TKind::Ask)
            continue;
        if (!prompts.AskText)
            return false;
        const auto answer = prompts.AskText(
            QStringLiteral("Parameter eingeben:"),
            QStringLiteral("Parameter %1 ersetzen durch:").arg(CurrentText(segments)));
        if (!answer)
            return false;
        s.Value = QFile::encodeName(*answer);
    }
    return true;
}

// One file dialog per "[?F]" (and per "[!2]" left without a value), counted from 1; a file
// of the active list's directory goes in by its name alone.
bool AskFiles(QList<TSegment>& segments, const TFKeyValues& v, const TFKeyPrompts& prompts) {
    int count = 0;
    QByteArray start = v.ActiveDir;
    for (TSegment& s : segments) {
        if (!(s.Kind == TKind::AskFile || (s.Kind == TKind::Item2 && !s.Value)))
            continue;
        if (!prompts.ChooseFile)
            return false;
        const auto chosen =
            prompts.ChooseFile(QStringLiteral("Datei %1 auswählen:").arg(++count), start);
        if (!chosen)
            return false;
        const qsizetype slash = chosen->lastIndexOf('/');
        const QByteArray dir = chosen->left(qMax<qsizetype>(slash, 1));
        s.Value =
            WithSeparator(dir) == WithSeparator(v.ActiveDir) ? chosen->mid(slash + 1) : *chosen;
        start = dir;
    }
    return true;
}

bool AskFolders(QList<TSegment>& segments, const TFKeyValues& v, const TFKeyPrompts& prompts) {
    int count = 0;
    for (TSegment& s : segments) {
        if (s.Kind != TKind::AskFolder)
            continue;
        if (!prompts.ChooseFolder)
            return false;
        const auto chosen = prompts.ChooseFolder(
            QStringLiteral("Verzeichnis %1 auswählen:").arg(++count), v.ActiveDir);
        if (!chosen)
            return false;
        s.Value = WithSeparator(*chosen);
    }
    return true;
}

// Fills in every value, asking in the order of the placeholders' table; false when the
// user cancelled.
bool Expand(QList<TSegment>& segments, const TFKeyValues& v, const TFKeyPrompts& prompts) {
    bool listWritten = false;
    std::optional<QByteArray> list;
    for (TSegment& s : segments) {
        if (s.Kind == TKind::List && !listWritten) {
            list = WriteSelectionList(v, prompts);
            listWritten = true;
        }
        if (s.Kind == TKind::List)
            s.Value = list;
        else
            Resolve(s, v);
    }
    return AskTexts(segments, prompts) && AskFiles(segments, v, prompts) &&
           AskFolders(segments, v, prompts);
}

// A bracket group of one or two characters in the template text becomes blanks, scanned
// from the end.
QString BlankShortGroups(QString text) {
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text[i] != u'[')
            continue;
        for (qsizetype length : {3, 4}) {
            if (i + length - 1 < text.size() && text[i + length - 1] == u']') {
                text.replace(i, length, QString(length, u' '));
                break;
            }
        }
    }
    return text;
}

// Template text and inserted values after expansion: placeholders left without a value
// and AsText values join the text around them before the short groups are blanked.
struct TPiece {
    bool IsValue = false;
    QByteArray Value;
    QString Text;
};

QList<TPiece> Pieces(const QList<TSegment>& segments) {
    QList<TPiece> pieces;
    QString text;
    auto flush = [&] {
        if (!text.isEmpty())
            pieces.append({false, {}, BlankShortGroups(text)});
        text.clear();
    };
    for (const TSegment& s : segments) {
        if (s.Kind == TKind::Text || !s.Value || s.AsText) {
            text += s.Value ? QFile::decodeName(*s.Value) : s.Text;
            continue;
        }
        flush();
        pieces.append({true, *s.Value, {}});
    }
    flush();
    return pieces;
}

QList<QByteArray> Words(const QList<TPiece>& pieces) {
    QList<QByteArray> words;
    QByteArray word;
    bool started = false;
    bool quoted = false;
    for (const TPiece& piece : pieces) {
        if (piece.IsValue) {
            word += piece.Value;
            started = started || !piece.Value.isEmpty();
            continue;
        }
        // Blanks and quotes are ASCII, never part of a longer UTF-8 sequence.
        for (char c : QFile::encodeName(piece.Text)) {
            if (c == '"') {
                quoted = !quoted;
                started = true;
            } else if ((c == ' ' || c == '\t') && !quoted) {
                if (started)
                    words.append(word);
                word.clear();
                started = false;
            } else {
                word += c;
                started = true;
            }
        }
    }
    if (started)
        words.append(word);
    return words;
}

bool IsPlain(const QByteArray& value) {
    for (char c : value) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || QByteArrayView("_./,:@%+=-").contains(c);
        if (!plain)
            return false;
    }
    return true;
}

// The shell line: the template as typed; a value that is not plain goes in quoted, and
// inside the template's own quotes those are closed around it and opened again.
QByteArray ShellLine(const QList<TPiece>& pieces) {
    QByteArray line;
    char quote = 0;
    bool escaped = false;
    for (const TPiece& piece : pieces) {
        if (piece.IsValue) {
            if (piece.Value.isEmpty() || IsPlain(piece.Value)) {
                line += piece.Value;
                continue;
            }
            const QByteArray quoted = platform::shellQuote(piece.Value);
            line += quote ? quote + quoted + quote : quoted;
            continue;
        }
        const QByteArray text = QFile::encodeName(piece.Text);
        for (char c : text) {
            line += c;
            if (escaped)
                escaped = false;
            else if (c == '\\' && quote != '\'')
                escaped = true;
            else if (!quote && (c == '\'' || c == '"'))
                quote = c;
            else if (c == quote)
                quote = 0;
        }
    }
    return line;
}

} // namespace

std::optional<QList<QByteArray>>
ExpandFKeyArguments(const QString& params, const TFKeyValues& values, const TFKeyPrompts& prompts) {
    QList<TSegment> segments = Split(params);
    if (!Expand(segments, values, prompts))
        return std::nullopt;
    return Words(Pieces(segments));
}

std::optional<QByteArray> ExpandFKeyCommandLine(const QString& params, const TFKeyValues& values,
                                                const TFKeyPrompts& prompts) {
    QList<TSegment> segments = Split(params);
    if (!Expand(segments, values, prompts))
        return std::nullopt;
    return ShellLine(Pieces(segments));
}
