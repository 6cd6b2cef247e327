#include "shell/settings/TIniFile.h"

#include "platform/AtomicWrite.h"
#include "platform/Codepage.h"
#include "platform/Win32Error.h"

#include <QFile>
#include <QStringDecoder>

#include <optional>

namespace {

constexpr char kBom[] = "\xEF\xBB\xBF";

// A line of the file carries any text: what UTF-8 or a line cannot carry is written in
// forms that valid UTF-8 never uses, so every ordinary value stays plain UTF-8. A lone
// surrogate (the program's form of a host name byte that is not UTF-8) is written as the
// three bytes its code would take in UTF-8 (ED A0..BF xx); CR, LF and NUL as the two-byte
// forms C0 8D, C0 8A and C0 80.
QByteArray encodeLine(const QString& text) {
    QByteArray out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\r' || c == u'\n' || c == 0) {
            out += char(0xC0);
            out += char(0x80 | c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                   QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out += text.mid(i, 2).toUtf8();
            ++i;
        } else if (QChar::isSurrogate(c)) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += QStringView(text).mid(i, 1).toUtf8();
        }
    }
    return out;
}

// The inverse of encodeLine; nothing when the bytes are neither UTF-8 nor its forms.
std::optional<QString> decodeLine(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    QString text;
    text.reserve(bytes.size());
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            text += QChar(c);
            ++p;
        } else if (c == 0xC0 && end - p >= 2 && (p[1] == 0x80 || p[1] == 0x8A || p[1] == 0x8D)) {
            text += QChar(p[1] & 0x7F);
            p += 2;
        } else if (c == 0xED && end - p >= 3 && (p[1] & 0xE0) == 0xA0 && (p[2] & 0xC0) == 0x80) {
            text += QChar(char16_t(0xD000 | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F)));
            p += 3;
        } else {
            const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            if (end - p < length)
                return std::nullopt;
            // Stateless, and told to keep U+FEFF: inside a line it is a character.
            QStringDecoder decoder(QStringDecoder::Utf8,
                                   QStringDecoder::Flag::Stateless |
                                       QStringDecoder::Flag::ConvertInitialBom);
            const QString one = decoder.decode(QByteArrayView(p, length));
            if (decoder.hasError())
                return std::nullopt;
            text += one;
            p += length;
        }
    }
    return text;
}

} // namespace

TIniFile::TIniFile(QString fileName) : FFileName(std::move(fileName)) {
    // The lines before the first section live in a nameless section of their own.
    FSections.append(Section{});
    QFile file(FFileName);
    if (file.open(QIODevice::ReadOnly))
        parse(file.readAll());
}

void TIniFile::parse(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return;
    // A byte order mark belongs to the file, not to its first line.
    const QByteArray body = bytes.startsWith(kBom) ? bytes.mid(3) : bytes;
    for (QByteArray raw : body.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        // Each line on its own: a file edited with an old editor may mix encodings.
        const QString line = decodeLine(raw).value_or(platform::decodeCp1252(raw));
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            FSections.append(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        const bool comment = trimmed.startsWith(u';') || trimmed.startsWith(u'#');
        if (eq > 0 && !comment && !line.left(eq).trimmed().isEmpty())
            FSections.last().lines.append(Line{line.left(eq).trimmed(), line.mid(eq + 1)});
        else
            FSections.last().lines.append(Line{QString(), line});
    }
    // The split leaves an empty last line for a file that ends with a line break.
    if (body.endsWith('\n')) {
        QList<Line>& last = FSections.last().lines;
        if (!last.isEmpty() && last.last().key.isEmpty() && last.last().text.isEmpty())
            last.removeLast();
    }
}

TIniFile::Section* TIniFile::find(const QString& section) {
    for (qsizetype i = 1; i < FSections.size(); ++i) {
        if (FSections[i].name.compare(section, Qt::CaseInsensitive) == 0)
            return &FSections[i];
    }
    return nullptr;
}

const TIniFile::Section* TIniFile::find(const QString& section) const {
    return const_cast<TIniFile*>(this)->find(section);
}

std::optional<QString> TIniFile::Value(const QString& section, const QString& key) const {
    if (const Section* s = find(section)) {
        for (const Line& line : s->lines) {
            if (!line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0)
                return line.text;
        }
    }
    return std::nullopt;
}

bool TIniFile::SectionExists(const QString& section) const {
    return find(section) != nullptr;
}

QStringList TIniFile::Sections() const {
    QStringList names;
    for (qsizetype i = 1; i < FSections.size(); ++i)
        names.append(FSections[i].name);
    return names;
}

QStringList TIniFile::Keys(const QString& section) const {
    QStringList keys;
    if (const Section* s = find(section)) {
        for (const Line& line : s->lines) {
            if (!line.key.isEmpty())
                keys.append(line.key);
        }
    }
    return keys;
}

void TIniFile::SetValue(const QString& section, const QString& key, const QString& value) {
    Section* s = find(section);
    if (!s) {
        FSections.append(Section{section, {}});
        s = &FSections.last();
    }
    for (Line& line : s->lines) {
        if (!line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0) {
            line.text = value;
            return;
        }
    }
    // Before trailing blank lines, so sections stay visually apart.
    qsizetype at = s->lines.size();
    while (at > 0 && s->lines[at - 1].key.isEmpty() && s->lines[at - 1].text.trimmed().isEmpty())
        --at;
    s->lines.insert(at, Line{key, value});
}

void TIniFile::EraseSection(const QString& section) {
    for (qsizetype i = FSections.size() - 1; i >= 1; --i) {
        if (FSections[i].name.compare(section, Qt::CaseInsensitive) == 0)
            FSections.removeAt(i);
    }
}

void TIniFile::DeleteKey(const QString& section, const QString& key) {
    if (Section* s = find(section)) {
        s->lines.removeIf([&](const Line& line) {
            return !line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0;
        });
    }
}

bool TIniFile::Flush() {
    QByteArray out;
    for (qsizetype i = 0; i < FSections.size(); ++i) {
        if (i > 0)
            out += '[' + encodeLine(FSections[i].name) + "]\r\n";
        for (const Line& line : FSections[i].lines) {
            if (!line.key.isEmpty())
                out += encodeLine(line.key) + '=' + encodeLine(line.text) + "\r\n";
            else
                out += encodeLine(line.text) + "\r\n";
        }
    }
    // A file that starts with the mark's bytes as text gets a mark of its own in front, so
    // the reader takes away only that one.
    if (out.startsWith(kBom))
        out.prepend(kBom);
    const int error = platform::writeFileAtomically(QFile::encodeName(FFileName), out);
    if (error == 0) {
        FError.clear();
        return true;
    }
    FError = QStringLiteral("Die Einstellungen konnten nicht in \"%1\" gespeichert werden:\n%2")
                 .arg(FFileName, platform::systemErrorText(platform::win32ErrorFromErrno(error)));
    return false;
}
