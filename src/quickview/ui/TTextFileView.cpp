/*
 * Loads a file into a read-only plain-text editor, allows editing and saving where the bytes can
 * be kept, and offers find, replace, sort and clickable links. Load snapshots the file's version,
 * reads it under a deadline that may ask the user to go on, and passes the bytes to ShowText,
 * which decodes them, fills the document in slices, keeps unusual line ends in block user states
 * and decides whether editing is allowed. SaveFile rebuilds the text from those states through
 * SavedText and writes it against the load snapshot.
 */
#include "quickview/ui/TTextFileView.h"

#include "platform/FileAttributes.h"
#include "platform/Launcher.h"
#include "platform/Win32Error.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "quickview/TRtfReader.h"
#include "quickview/TTextLoader.h"
#include "quickview/TTextSaver.h"
#include "quickview/TextContentTest.h"
#include "quickview/TextSort.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLocale>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

#include <cerrno>

namespace {

constexpr int kHelpContext = 190;
// More lines than this make a search show the hourglass.
constexpr int kLongText = 10000;
// Characters put into the document at a time while loading (then up to the next line end).
constexpr qsizetype kSlice = 1 << 20;

// Returns true only on Yes; the amount is formatted with one decimal in the current locale, e.g.
// 12.34 shows as "12.3" or "12,3".
bool askToGoOn(QWidget* parent, double megabytes) {
    const QString text = QStringLiteral("Es wurden bereits %1 MB an Daten in den Texteditor "
                                        "eingelesen.\nMöchten Sie das Einlesen der Datei "
                                        "fortsetzen?")
                             .arg(QLocale().toString(megabytes, 'f', 1));
    return platform::showMessageBox(text, platform::MessageConfirmation, kHelpContext,
                                    platform::ButtonYes | platform::ButtonNo,
                                    parent) == platform::ResultYes;
}

// The list has a dot on both ends, so appending one to the extension matches whole entries only:
// an extension ".DOC" looks for ".DOC." and is found.
bool isRichTextName(const QString& hostPath) {
    const QString ext = TextTestExtension(hostPath);
    return !ext.isEmpty() && QStringLiteral(".RTF.WRI.DOC.").contains(ext + u'.');
}

// Characters that start a new block of the editor without being a line end of the file:
// a text holding them cannot be written back as it was read.
bool holdsBlockBreaks(const QString& text) {
    for (const QChar ch : text) {
        if (ch == QChar::ParagraphSeparator || ch == QChar(0xFDD0) || ch == QChar(0xFDD1))
            return true;
    }
    return false;
}

QTextDocument::FindFlags findFlags(bool matchCase, bool wholeWord) {
    QTextDocument::FindFlags flags;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    return flags;
}

} // namespace

TTextFileView::TTextFileView(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("TextFileView1"));
    setAccessibleName(QStringLiteral("Textanzeige"));
    setReadOnly(true);
    SetWordWrap(false);
    SetTextFont(QStringLiteral("Courier New"), 9, 0);
    viewport()->setMouseTracking(true);
    FLoadQuestion = [this](double megabytes) { return askToGoOn(this, megabytes); };
    connect(this, &QPlainTextEdit::selectionChanged, this, &TTextFileView::SelectionStateChanged);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this,
            &TTextFileView::SelectionStateChanged);
}

void TTextFileView::SetLoadQuestion(std::function<bool(double)> question) {
    // An empty function restores the message-box default, so FLoadQuestion is never empty.
    FLoadQuestion = question ? std::move(question)
                             : [this](double megabytes) { return askToGoOn(this, megabytes); };
}

bool TTextFileView::SetFileName(const QString& hostPath, QString* errorText) {
    // Asking again for the file already shown does nothing and keeps unsaved edits; an empty path
    // only clears the view.
    if (!hostPath.isEmpty() && hostPath == FFileName)
        return true;
    Clear();
    if (hostPath.isEmpty())
        return true;
    platform::WaitCursor wait;
    return Load(hostPath, errorText);
}

void TTextFileView::Clear() {
    FFileName.clear();
    FPartial = false;
    FPlainText = true;
    FLoaded = {};
    setPlainText(QString());
    setReadOnly(true);
    document()->setModified(false);
}

bool TTextFileView::Load(const QString& hostPath, QString* errorText) {
    const auto fail = [&](const QString& text) {
        if (errorText)
            *errorText = text;
        return false;
    };
    if (!QFileInfo::exists(hostPath))
        return fail(QStringLiteral("Datei \"%1\" nicht vorhanden.").arg(hostPath));
    // The version is taken before reading, so a change while reading keeps a save off it.
    int error = TTextSaver::Snapshot(hostPath, FLoaded);
    TLoadDeadline deadline(FLoadQuestion, FLoadClock);
    TTextLoader::Result read;
    if (!error) {
        read = TTextLoader().Load(hostPath, deadline);
        error = read.error;
    }
    if (error)
        return fail(platform::systemErrorText(platform::win32ErrorFromErrno(error)));
    FPartial = read.partial;
    ShowText(read.bytes, hostPath, deadline);
    FFileName = hostPath;
    // A partial load still returns true: the front of the file is shown, read-only, after this
    // notice.
    if (FPartial)
        platform::showMessageBox(
            QStringLiteral("Das Laden der Datei wurde vorzeitig abgebrochen. \nDie Datei wird "
                           "nur teilweise angezeigt und kann daher nicht bearbeitet werden."),
            platform::MessageInformation, kHelpContext, platform::ButtonOK, this);
    return true;
}

void TTextFileView::ShowText(const QByteArray& bytes, const QString& hostPath,
                             TLoadDeadline& deadline) {
    // Only the first kTextTestBytes decide whether the content is text and whether it uses UNIX
    // line ends.
    const TTextTestResult test = IsTextFile(hostPath, bytes.left(kTextTestBytes));
    const bool rtf = TRtfReader::IsRtf(bytes);
    FPlainText = !rtf && !isRichTextName(hostPath);
    FFileFormat = test.unixFormat ? ffUNIX : ffDOS;
    bool keepsBytes = true;
    if (rtf) {
        setPlainText(TRtfReader::ToPlainText(bytes));
    } else {
        const TRawText raw = TTextCodec::decode(bytes, FTranslation, FPartial);
        FEncoding = raw.encoding;
        const TTextLines lines = TTextCodec::splitLines(raw.text);
        // With such characters the blocks would not match the file's lines, so line ends are left
        // unrecorded and the view stays read-only below.
        keepsBytes = !holdsBlockBreaks(lines.text);
        // A deadline declined while inserting makes the load partial even when the whole file was
        // read.
        FPartial = !InsertInSlices(lines.text, bytes.size(), deadline) || FPartial;
        if (keepsBytes)
            ApplyLineEnds(lines.ends);
    }
    const quint32 attributes = platform::fileAttributes(QFile::encodeName(hostPath));
    const bool readOnlyFile = attributes != platform::kInvalidFileAttributes &&
                              (attributes & platform::FileAttributeReadOnly);
    // Editing stays off for partial text, a read-only file, content that failed the text test,
    // rich text, or text whose line ends could not be kept; unreadable attributes count as
    // writable.
    setReadOnly(FPartial || readOnlyFile || !test.text || !FPlainText || !keepsBytes);
    setTextCursor(QTextCursor(document())); // the caret at the start, as after any load
    document()->setModified(false);
}

bool TTextFileView::InsertInSlices(const QString& text, qint64 bytes, TLoadDeadline& deadline) {
    // Putting a big text into the document takes far longer than reading it, so the load's
    // deadline is asked between slices of whole lines too.
    document()->setUndoRedoEnabled(false);
    QTextCursor cursor(document());
    bool whole = true;
    for (qsizetype done = 0; done < text.size();) {
        // Example: done 0 in a 3,000,000-character text looks for '\n' from 1,048,576 on; the
        // start is capped at the last character, and when no line end follows, the rest goes in as
        // one slice.
        const qsizetype lineFeed = text.indexOf(u'\n', qMin(done + kSlice, text.size() - 1));
        const qsizetype end = lineFeed < 0 ? text.size() : lineFeed + 1;
        cursor.insertText(text.mid(done, end - done));
        done = end;
        // Bytes are estimated in proportion to characters inserted: 4,000,000 bytes, 2,000,000
        // characters and done 1,000,000 give 2,000,000. The deadline is not asked after the last
        // slice.
        if (done < text.size() && !deadline.GoesOn(bytes * done / text.size())) {
            whole = false;
            break;
        }
    }
    document()->setUndoRedoEnabled(true);
    return whole;
}

void TTextFileView::ApplyLineEnds(const QList<TLineEnd>& ends) {
    const TLineEnd standard = TTextCodec::lineEndOf(FFileFormat);
    // When every line ends like the file format, no block gets a user state; all keep -1, which
    // SavedText reads as the standard end.
    if (std::all_of(ends.begin(), ends.end(), [&](TLineEnd end) { return end == standard; }))
        return;
    // Only the lines whose end differs from the file format's carry their own.
    QTextBlock block = document()->firstBlock();
    for (const TLineEnd end : ends) {
        if (!block.isValid())
            break; // a front of the text: the lines not shown have no block
        if (end != standard)
            block.setUserState(int(end));
        block = block.next();
    }
}

void TTextFileView::SetFileFormat(TFileFormat format) {
    FFileFormat = format;
    // Clearing every block's own end makes the whole text use the new format's line end on save,
    // and marking the document modified makes that a pending change.
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next())
        block.setUserState(-1);
    document()->setModified(true);
}

QString TTextFileView::SavedText() const {
    const TLineEnd standard = TTextCodec::lineEndOf(FFileFormat);
    QString text;
    text.reserve(document()->characterCount() + document()->blockCount());
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next()) {
        // block.text() keeps the characters as they are (toPlainText() would turn
        // no-break spaces into spaces).
        text += block.text();
        // No line end follows the last block: "a\n" is blocks "a" and "", written as "a", an end,
        // then nothing, so the text round-trips with or without a final line end.
        if (!block.next().isValid())
            break;
        const int own = block.userState();
        text += TTextCodec::lineEndText(own >= 0 ? TLineEnd(own) : standard);
    }
    return text;
}

bool TTextFileView::SaveFile(QString* errorText) {
    const QString message = QStringLiteral("Fehler beim Speichern der Datei: \n") + FFileName;
    // EPERM stands for both no file and a read-only view, so neither reaches the saver.
    int error = FFileName.isEmpty() || isReadOnly() ? EPERM : 0;
    platform::fsops::EntrySnapshot saved;
    const QString text = error ? QString() : SavedText();
    const TTextEncoding encoding = TTextCodec::savedEncoding(text, FEncoding);
    if (!error)
        error = TTextSaver::Save(FFileName, TTextCodec::encode(text, encoding), FMakeBackup,
                                 FLoaded, &saved);
    if (error) {
        if (errorText)
            *errorText = error == ESTALE
                             ? message + QStringLiteral("\nDie Datei wurde seit dem Laden "
                                                        "von anderer Seite geändert.")
                             : message;
        return false;
    }
    // The snapshot of the written file replaces the one from loading, so later saves are checked
    // against this version.
    FLoaded = saved;
    FEncoding = encoding; // a file once saved as UTF-8 stays UTF-8
    document()->setModified(false);
    return true;
}

bool TTextFileView::FindText(const QString& text, bool matchCase, bool wholeWord) {
    if (text.isEmpty())
        return false;
    const QTextCursor cursor = textCursor();
    // With a selection, searching starts one past its start, so finding again moves past the
    // selected match: a match selected at 10–14 searches from 11.
    const int start = cursor.hasSelection() ? cursor.selectionStart() + 1 : cursor.position();
    return FindFrom(start, text, matchCase, wholeWord);
}

bool TTextFileView::FindFrom(int position, const QString& text, bool matchCase, bool wholeWord) {
    // The hourglass is dropped before NotFound, so it does not stay up over the message box.
    std::optional<platform::WaitCursor> wait;
    if (document()->blockCount() > kLongText)
        wait.emplace();
    const QTextCursor found = document()->find(text, position, findFlags(matchCase, wholeWord));
    wait.reset();
    if (found.isNull()) {
        NotFound(text);
        return false;
    }
    setTextCursor(found);
    return true;
}

void TTextFileView::NotFound(const QString& text) {
    platform::messageBeep(platform::MessageInformation);
    // The caret goes to the start, so the next search begins from the top.
    moveCursor(QTextCursor::Start);
    platform::showMessageBox(QStringLiteral("Gesuchter Text \"%1\" nicht gefunden.").arg(text),
                             platform::MessageInformation, kHelpContext,
                             platform::ButtonOK | platform::ButtonHelp, this);
}

int TTextFileView::ReplaceText(const QString& find, const QString& with, bool matchCase,
                               bool wholeWord, bool all) {
    if (find.isEmpty() || isReadOnly())
        return 0;
    const QTextCursor cursor = textCursor();
    // The search starts at the selection's start, so a match already selected by FindText is the
    // first one replaced.
    int position = cursor.hasSelection() ? cursor.selectionStart() : cursor.position();
    int count = 0;
    {
        std::optional<platform::WaitCursor> wait;
        if (document()->blockCount() > kLongText)
            wait.emplace();
        QTextCursor group(document());
        group.beginEditBlock(); // one undo step for all replacements
        QTextCursor found;
        do {
            found = document()->find(find, position, findFlags(matchCase, wholeWord));
            if (found.isNull())
                break;
            found.insertText(with);
            // Go on after the text put in, so a replacement that holds the searched text
            // is not searched again.
            position = found.position();
            setTextCursor(found);
            ++count;
        } while (all);
        group.endEditBlock();
    }
    if (count == 0)
        NotFound(find);
    return count;
}

void TTextFileView::SortSelection() {
    QTextCursor cursor = textCursor();
    if (isReadOnly() || !cursor.hasSelection())
        return;
    const int start = cursor.selectionStart();
    QString selected = cursor.selectedText();
    // selectedText() gives line breaks as U+2029; turning them into '\n' hands the sorter ordinary
    // lines.
    selected.replace(QChar::ParagraphSeparator, u'\n');
    cursor.insertText(SortTextLines(selected));
    const int end = cursor.position();
    // The sorted text is selected again, from the old start to the end of the inserted text.
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    viewport()->update();
}

int TTextFileView::LineCount() const {
    const QTextDocument* doc = document();
    const int blocks = doc->blockCount();
    // The last block is empty when the text ends with a line end and is not counted: "a\nb\n" has
    // 3 blocks and 2 lines, an empty document 0.
    return doc->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

void TTextFileView::SetWordWrap(bool on) {
    setLineWrapMode(on ? WidgetWidth : NoWrap);
    // Scroll bars stay visible without wrap and hide, where not needed, with it.
    const Qt::ScrollBarPolicy policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
}

void TTextFileView::SetTextFont(const QString& family, int pointSize, int style) {
    QFont font = QFontDatabase::hasFamily(family)
                     ? QFont(family)
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    // Style is a bit set, 1 bold, 2 italic, 4 underline, 8 strike-out, so 3 gives bold italic; a
    // size of 0 or less becomes 9 points.
    font.setPointSize(pointSize > 0 ? pointSize : 9);
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setStrikeOut(style & 8);
    setFont(font);
}

QString TTextFileView::LinkAt(const QPoint& viewportPos) const {
    static const QRegularExpression link(
        QStringLiteral(R"((?:https?://|ftp://|mailto:)[^\s<>"']+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QTextCursor cursor = cursorForPosition(viewportPos);
    const QString line = cursor.block().text();
    const int column = cursor.positionInBlock();
    // Only the line under the point is scanned; a link is hit when the column lies within the
    // match after trailing punctuation is removed.
    for (auto it = link.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString url = match.captured();
        // Punctuation after an address belongs to the sentence.
        while (!url.isEmpty() && QStringLiteral(".,;:!?)]}").contains(url.back()))
            url.chop(1);
        if (column >= match.capturedStart() && column < match.capturedStart() + url.size())
            return url;
    }
    return {};
}

void TTextFileView::mousePressEvent(QMouseEvent* event) {
    FPressedLink.clear();
    const bool linkClick = event->button() == Qt::LeftButton &&
                           (isReadOnly() || (event->modifiers() & Qt::ControlModifier));
    if (linkClick)
        FPressedLink = LinkAt(event->position().toPoint());
    // A press on a link is kept from the editor, so it starts no selection.
    if (FPressedLink.isEmpty())
        QPlainTextEdit::mousePressEvent(event);
}

void TTextFileView::mouseReleaseEvent(QMouseEvent* event) {
    const QString link = FPressedLink;
    FPressedLink.clear();
    if (link.isEmpty()) {
        QPlainTextEdit::mouseReleaseEvent(event);
        return;
    }
    // The link opens only when the release happens over the same link; otherwise the click is
    // dropped.
    if (LinkAt(event->position().toPoint()) == link)
        OpenLink(link);
}

void TTextFileView::mouseMoveEvent(QMouseEvent* event) {
    const bool linkHover = (isReadOnly() || (event->modifiers() & Qt::ControlModifier)) &&
                           !LinkAt(event->position().toPoint()).isEmpty();
    viewport()->setCursor(linkHover ? Qt::PointingHandCursor : Qt::IBeamCursor);
    QPlainTextEdit::mouseMoveEvent(event);
}

void TTextFileView::OpenLink(const QString& url) {
    emit URLClicked(url);
    platform::openUrl(url.toUtf8());
}
