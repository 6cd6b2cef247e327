#pragma once

#include "platform/RandomAccessFile.h"
#include "quickview/THexFileWindow.h"
#include "quickview/THexSearchCommand.h"
#include "quickview/THexTranslation.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>

#include <optional>

class QMenu;
class THexLayout;

// The quick view's hex viewer "HexEditor1": a read-only view of any file as offsets, hex
// bytes and characters. The file is opened in place and stays open while shown; only the
// rows on screen are painted, from a 64 KiB window of the file (THexFileWindow), so files
// of any size, beyond 2 GiB too, open at once and use little memory.
//
// Selection: SelStart is the anchor and SelEnd the other end (-1 while nothing is
// selected); the cursor is SelEnd while a selection exists, else SelStart. The selection
// covers both ends. Keys and the mouse move the cursor, Shift extends.
class THexEditor : public QAbstractScrollArea {
    Q_OBJECT

public:
    // The colours of the view; Background is the window colour of the palette.
    struct TColors {
        QColor Background;
        QColor Offset = Qt::black;
        QColor OddColumn = QColor(0, 0, 255);
        QColor EvenColumn = QColor(0, 0, 128);
        QColor CursorFrame = QColor(0, 0, 128);
    };

    // The help topic of the viewer (F1 while it has the focus).
    static constexpr int kHelpContext = 280;

    explicit THexEditor(QWidget* parent = nullptr);
    ~THexEditor() override;

    // Opens a file for reading (shared, never written), closing the previous one. False
    // when it is missing, unreadable or no regular file, with the system's error text in
    // *errorText (when given); the view is then empty.
    bool Open(const QString& hostPath, QString* errorText);
    // The same for a host path as bytes, so names that are not UTF-8 open too.
    bool Open(const QByteArray& hostPath, QString* errorText);
    // Closes the file and clears the data and the selection.
    void Close();
    bool IsOpen() const { return FFile.isOpen(); }
    qint64 DataSize() const { return FDataSize; }
    QString FileName() const { return FFileName; }

    qint64 SelStart() const { return FAnchor; }
    qint64 SelEnd() const { return FSelEnd; }
    // Moves the cursor to pos and clears the selection. Outside the data: std::out_of_range
    // "Invalid SelStart".
    void SetSelStart(qint64 pos);
    // Selects SelStart .. pos, the cursor at pos. Outside the data: std::out_of_range
    // "Invalid SelEnd".
    void SetSelEnd(qint64 pos);
    bool HasSelection() const { return FSelEnd >= 0; }
    qint64 CursorPos() const { return FSelEnd >= 0 ? FSelEnd : FAnchor; }

    // The selected bytes as the file holds them (empty without a selection); bytes that
    // cannot be read are left off the end.
    QByteArray SelectedBytes() const;
    // The selected bytes as characters of the current translation (control characters
    // kept, bytes without a character as the mask character), for the clipboard.
    QString SelectedText() const;

    int BytesPerLine() const { return FBytesPerLine; }
    // 1 to 256, else std::invalid_argument "Invalid BytesPerLine argument".
    void SetBytesPerLine(int bytes);
    int BytesPerColumn() const { return FBytesPerColumn; }
    // At least 1, else std::invalid_argument "Invalid BytesPerColumn argument".
    void SetBytesPerColumn(int bytes);
    TOffsetDisplayStyle OffsetDisplay() const { return FOffsetDisplay; }
    void SetOffsetDisplay(TOffsetDisplayStyle style);
    TTranslationType Translation() const { return FTranslation; }
    void SetTranslation(TTranslationType translation);
    bool MaskWhiteSpaces() const { return FMaskWhiteSpaces; }
    void SetMaskWhiteSpaces(bool mask);
    QChar MaskChar() const { return FMaskChar; }
    void SetMaskChar(QChar mask);
    bool SwapNibbles() const { return FSwapNibbles; }
    void SetSwapNibbles(bool swap);
    const TColors& Colors() const { return FColors; }

    // Finds pattern (ANSI; with translate first turned into the file's code) between start
    // and end (inclusive); the index of the match's first byte or -1 (THexFinder::Find).
    qint64 Find(const QByteArray& pattern, bool translate, bool ignoreCase, qint64 end,
                qint64 start) const;
    // Runs the search command for the find dialog's text: selects a match and scrolls to
    // it, or moves the cursor to 0 when nothing is found. Shows no box; see
    // ReportSearchResult.
    THexSearchResult Search(const QString& text, bool matchCase, bool wholeWord);
    // Shows what a search came to: the error box (OK, Help), or a beep and the information
    // box (OK, Help), with help topic 280; nothing for a match.
    static void ReportSearchResult(const THexSearchResult& result, QWidget* parent);

    // Rows and the first row on screen.
    qint64 RowCount() const;
    qint64 TopRow() const { return FTopRow; }
    // Rows that fit wholly into the view (at least 1).
    int VisibleRows() const;
    // A row's text as it is shown, one character per character column: offset, hex digits
    // with the gaps between groups, the spacer and the characters; "?" where a byte could
    // not be read.
    QString RowText(qint64 row) const;

    // The menu shown on a right click (the owner's; not owned).
    void SetPopupMenu(QMenu* menu) { FPopupMenu = menu; }

signals:
    // The cursor or the selection moved.
    void StateChanged();
    // Translation, offset style, line or column width changed.
    void DisplayChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    THexLayout Layout() const;
    void UpdateMetrics();
    void UpdateScrollBars();
    void SetTopRow(qint64 row);
    void EnsureVisible(qint64 pos);
    void MoveCursor(qint64 pos, bool extend);
    std::optional<qint64> KeyTarget(const QKeyEvent* event) const;
    qint64 PositionAt(const QPoint& point) const;
    bool IsSelected(qint64 pos) const;
    void PaintRow(QPainter& painter, const THexLayout& layout, qint64 row, int y);
    void PaintCell(QPainter& painter, int x, int y, const QString& text, const QColor& color,
                   bool selected);
    void PaintCursor(QPainter& painter, const THexLayout& layout);
    void DisplaySettingChanged();

    platform::RandomAccessFile FFile;
    mutable THexFileWindow FWindow; // reading rows to show them moves the window
    QString FFileName;
    qint64 FDataSize = 0;
    qint64 FAnchor = 0;
    qint64 FSelEnd = -1;
    qint64 FTopRow = 0;
    int FBytesPerLine = 16;
    int FBytesPerColumn = 2;
    TOffsetDisplayStyle FOffsetDisplay = odDec;
    TTranslationType FTranslation = ttAnsi;
    bool FMaskWhiteSpaces = true;
    QChar FMaskChar = u'.';
    QChar FOffsetSeparator = u':';
    bool FSwapNibbles = false;
    TColors FColors;
    int FCharWidth = 8;
    int FRowHeight = 17;
    int FAscent = 12;
    bool FSyncingScrollBar = false;
    QMenu* FPopupMenu = nullptr;
};
