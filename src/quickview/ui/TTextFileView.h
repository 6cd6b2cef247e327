#pragma once

#include "platform/FileSystemOps.h"
#include "quickview/TLoadDeadline.h"
#include "quickview/TTextCodec.h"

#include <QPlainTextEdit>

#include <functional>

// The text viewer of the quick view: shows a file as text, lets the user edit and save a
// plain text file, and keeps the file's bytes: its code page (UTF-8 with or without byte
// order mark, CP1252, or CP850 with ttlDOS8) and every line's own end (CR LF, LF or a lone
// CR) are written back as they were; lines added get the end of FileFormat(). RTF documents
// are shown read-only as their text.
class TTextFileView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TTextFileView(QWidget* parent = nullptr);

    // Loads hostPath (an empty name clears the viewer; the name loaded already does nothing).
    // Fails with "Datei "%s" nicht vorhanden." for a missing file and with the system's text
    // otherwise; the viewer is empty then.
    bool SetFileName(const QString& hostPath, QString* errorText = nullptr);
    QString FileName() const { return FFileName; }

    // Writes the text back (with a ".bak" copy of the old content when SetMakeBackup is on)
    // and clears the modified flag. Fails without a file, when the viewer is read-only, and
    // when the file on disk was changed since it was loaded; errorText then holds the
    // message for the error box ("Fehler beim Speichern der Datei: " ...) and the text stays
    // modified. The viewer shows no box itself.
    bool SaveFile(QString* errorText = nullptr);

    // The code page the next load reads with; the loaded text keeps its own.
    TTextTranslation Translation() const { return FTranslation; }
    void SetTranslation(TTextTranslation translation) { FTranslation = translation; }

    // The line ends saved; setting it gives every line that end and marks the text modified.
    TFileFormat FileFormat() const { return FFileFormat; }
    void SetFileFormat(TFileFormat format);

    bool PlainText() const { return FPlainText; }
    // The user stopped loading: only the front of the file is shown, read-only.
    bool IsPartial() const { return FPartial; }

    void SetMakeBackup(bool on) { FMakeBackup = on; }
    // Asks whether to go on loading a big file; the default asks with a message box.
    void SetLoadQuestion(std::function<bool(double megabytes)> question);
    // Milliseconds of a steady clock for the loading deadline (tests step it themselves).
    void SetLoadClock(std::function<qint64()> clock) { FLoadClock = std::move(clock); }

    // Searches forward for text: without a selection from the caret, with one from one
    // character after the selection's start, so neither a match at the start of the text
    // nor one right after the last match is missed. Selects the match; when there is none,
    // beeps, puts the caret at the start and shows "Gesuchter Text "%s" nicht gefunden.".
    bool FindText(const QString& text, bool matchCase, bool wholeWord);
    // Replaces the selected match (or the next one after the caret) with with; with all,
    // every match from there to the end, each search going on after the text put in. Returns
    // the number replaced; none found gives the same message as FindText.
    int ReplaceText(const QString& find, const QString& with, bool matchCase, bool wholeWord,
                    bool all);
    // Sorts the selected lines (see SortTextLines) in place.
    void SortSelection();
    // Lines of the text; a line end at the very end starts no further line.
    int LineCount() const;

    void SetWordWrap(bool on);
    bool WordWrap() const { return lineWrapMode() != NoWrap; }
    // The font from the settings (name, size in points, style bits: 1 bold, 2 italic,
    // 4 underline, 8 strike-out); a family that is missing falls back to the fixed font.
    void SetTextFont(const QString& family, int pointSize, int style);

    // The link at a position of the viewport, when it is a web or mail address.
    QString LinkAt(const QPoint& viewportPos) const;

signals:
    void SelectionStateChanged();
    // A link was clicked (a plain click when read-only, Ctrl+click always).
    void URLClicked(const QString& url);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Clear();
    bool Load(const QString& hostPath, QString* errorText);
    void ShowText(const QByteArray& bytes, const QString& hostPath, TLoadDeadline& deadline);
    // Puts text into the empty document; false when the user stopped it.
    bool InsertInSlices(const QString& text, qint64 bytes, TLoadDeadline& deadline);
    void ApplyLineEnds(const QList<TLineEnd>& ends);
    // The text with each line's end, as it is written.
    QString SavedText() const;
    bool FindFrom(int position, const QString& text, bool matchCase, bool wholeWord);
    void NotFound(const QString& text);
    void OpenLink(const QString& url);

    QString FFileName;
    TTextTranslation FTranslation = ttlANSI;
    TFileFormat FFileFormat = ffDOS;
    TTextEncoding FEncoding = TTextEncoding::Utf8;
    bool FPlainText = true;
    bool FPartial = false;
    bool FMakeBackup = true;
    platform::fsops::EntrySnapshot FLoaded;
    std::function<bool(double)> FLoadQuestion;
    std::function<qint64()> FLoadClock;
    QString FPressedLink;
};
