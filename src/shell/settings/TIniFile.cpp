#include "shell/settings/TIniFile.h"

#include "platform/Codepage.h"

#include <QFile>
#include <QSaveFile>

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
    for (QByteArray raw : bytes.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        // Each line on its own: a file edited with an old editor may mix encodings.
        const QString line = platform::decodeUtf8OrCp1252(raw);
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
    if (!bytes.isEmpty() && bytes.endsWith('\n')) {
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
            out += '[' + FSections[i].name.toUtf8() + "]\r\n";
        for (const Line& line : FSections[i].lines) {
            if (!line.key.isEmpty())
                out += line.key.toUtf8() + '=' + line.text.toUtf8() + "\r\n";
            else
                out += line.text.toUtf8() + "\r\n";
        }
    }
    QSaveFile file(FFileName);
    if (file.open(QIODevice::WriteOnly) && file.write(out) == out.size() && file.commit()) {
        FError.clear();
        return true;
    }
    FError = QStringLiteral("Die Einstellungen konnten nicht in \"%1\" gespeichert werden:\n%2")
                 .arg(FFileName, file.errorString());
    return false;
}
