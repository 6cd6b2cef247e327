#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The program's own ini file: read whole at creation, written whole by Flush.
// Sections and keys are found case-insensitively; values are kept verbatim (";" and ","
// included); everything the program does not know (other sections and keys, comments)
// is kept in its order. Lines are written with CRLF, in UTF-8; a line that is not valid
// UTF-8 is read as CP1252. Writing is atomic: a crash or a full disk leaves the old
// file whole.
class TIniFile {
public:
    // Reads fileName when it exists; a missing or unreadable file gives an empty store.
    explicit TIniFile(QString fileName);

    const QString& FileName() const { return FFileName; }

    // The value, or nothing when the section or the key is missing.
    std::optional<QString> Value(const QString& section, const QString& key) const;
    bool SectionExists(const QString& section) const;
    QStringList Sections() const;
    QStringList Keys(const QString& section) const;

    // Writes a value; a new key goes to the end of its section, a new section to the end.
    void SetValue(const QString& section, const QString& key, const QString& value);
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    // Writes the whole file atomically. False on failure; the error text (German, naming
    // the file) is then in ErrorString and the content stays in memory.
    bool Flush();
    const QString& ErrorString() const { return FError; }

private:
    struct Line {
        QString key;  // empty for comments and blank lines
        QString text; // the value for keys, the whole line otherwise
    };
    struct Section {
        QString name; // empty for the lines before the first section
        QList<Line> lines;
    };

    Section* find(const QString& section);
    const Section* find(const QString& section) const;
    void parse(const QByteArray& bytes);

    QString FFileName;
    QList<Section> FSections;
    QString FError;
};
