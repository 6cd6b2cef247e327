/*
 * Shows a file read-only as rows of offset, hex pairs and characters, reading bytes through
 * FWindow over FFile and painting each visible row from RowText. The cursor and selection are
 * FAnchor and FSelEnd, with FSelEnd -1 for no selection; MoveCursor is the single place that
 * changes them, scrolls them into view and emits StateChanged. FTopRow is the first shown row and
 * is kept in step with the vertical scroll bar, whose range is scaled down for very long files.
 * Layout-changing settings go through DisplaySettingChanged, which recomputes the bars, re-clamps
 * the top row and keeps the cursor visible.
 */
#include "quickview/ui/THexEditor.h"

#include "platform/Win32Error.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WaitCursor.h"
#include "quickview/THexFinder.h"
#include "quickview/THexLayout.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace {

// A scroll bar holds an int; longer files map their rows onto this range.
constexpr qint64 kMaxBarValue = 1 << 30;
// The hourglass shows while a search runs through more than this many bytes.
constexpr qint64 kHourglassBytes = 10000;
// Indexed by a nibble, 0 to 15.
constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

// Courier New at 15 pixels, else the system's fixed-pitch family at that height.
QFont viewerFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(15);
    // QFontInfo tells what the matched font really is; only a truly fixed-pitch match is kept.
    if (QFontInfo(font).fixedPitch())
        return font;
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(15);
    return fixed;
}

} // namespace

// FWindow is given FFile's address and fetches its bytes through it.
THexEditor::THexEditor(QWidget* parent) : QAbstractScrollArea(parent), FWindow(&FFile) {
    setObjectName(QStringLiteral("HexEditor1"));
    setAccessibleName(QStringLiteral("Hexadezimale Anzeige"));
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setCursor(Qt::IBeamCursor);
    // The background follows the palette's Base colour; the other colours in FColors are left as
    // they are.
    FColors.Background = palette().color(QPalette::Base);
    setFont(viewerFont());
    UpdateMetrics();
}

THexEditor::~THexEditor() = default;

bool THexEditor::Open(const QString& hostPath, QString* errorText) {
    return Open(QFile::encodeName(hostPath), errorText);
}

bool THexEditor::Open(const QByteArray& hostPath, QString* errorText) {
    // Closing first means a failed open leaves the editor empty, not showing the previous file.
    Close();
    if (!FFile.open(hostPath)) {
        if (errorText)
            *errorText = platform::systemErrorText(platform::win32ErrorFromErrno(FFile.error()));
        return false;
    }
    FFileName = QFile::decodeName(hostPath);
    FDataSize = FFile.size();
    // Drops any bytes cached from the previous file.
    FWindow.Invalidate();
    UpdateScrollBars();
    viewport()->update();
    emit StateChanged();
    return true;
}

void THexEditor::Close() {
    // Close only signals when it discards a cursor away from 0 or a selection; Open always
    // signals.
    const bool hadState = FAnchor != 0 || FSelEnd >= 0;
    FFile.close();
    FWindow.Invalidate();
    FFileName.clear();
    FDataSize = 0;
    FAnchor = 0;
    FSelEnd = -1;
    FTopRow = 0;
    UpdateScrollBars();
    viewport()->update();
    if (hadState)
        emit StateChanged();
}

void THexEditor::SetSelStart(qint64 pos) {
    // Every position is out of range on an empty or closed file; a valid one moves the cursor and
    // drops the selection.
    if (pos < 0 || pos >= FDataSize)
        throw std::out_of_range("Invalid SelStart");
    MoveCursor(pos, false);
}

void THexEditor::SetSelEnd(qint64 pos) {
    if (pos < 0 || pos >= FDataSize)
        throw std::out_of_range("Invalid SelEnd");
    MoveCursor(pos, true);
}

QByteArray THexEditor::SelectedBytes() const {
    if (!HasSelection())
        return {};
    // The selection includes both ends in either direction: anchor 10 and end 7 give bytes 7 to
    // 10, four bytes.
    const qint64 first = std::min(FAnchor, FSelEnd);
    QByteArray bytes(std::max(FAnchor, FSelEnd) - first + 1, Qt::Uninitialized);
    // A short read trims the result; a negative one leaves it empty.
    bytes.resize(std::max<qint64>(0, FFile.read(first, bytes.data(), bytes.size())));
    return bytes;
}

QString THexEditor::SelectedText() const {
    const QByteArray bytes = SelectedBytes();
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = uchar(bytes[i]);
        // In ASCII translation bytes from 0x80 up become the mask character, as does any byte
        // HexCodeChar answers with -1 for.
        const int ch = FTranslation == ttASCII && b >= 0x80 ? -1 : HexCodeChar(FTranslation, b);
        text[i] = ch < 0 ? FMaskChar : QChar(char16_t(ch));
    }
    return text;
}

void THexEditor::SetBytesPerLine(int bytes) {
    if (bytes < 1 || bytes > 256)
        throw std::invalid_argument("Invalid BytesPerLine argument");
    if (bytes == FBytesPerLine)
        return;
    // Keeps the byte at the top in view: row 5 at 16 bytes is offset 80, which at 10 bytes per
    // line is row 8.
    const qint64 topOffset = FTopRow * FBytesPerLine;
    FBytesPerLine = bytes;
    FTopRow = topOffset / bytes;
    DisplaySettingChanged();
}

void THexEditor::SetBytesPerColumn(int bytes) {
    if (bytes < 1)
        throw std::invalid_argument("Invalid BytesPerColumn argument");
    if (bytes == FBytesPerColumn)
        return;
    FBytesPerColumn = bytes;
    DisplaySettingChanged();
}

void THexEditor::SetOffsetDisplay(TOffsetDisplayStyle style) {
    if (style == FOffsetDisplay)
        return;
    FOffsetDisplay = style;
    DisplaySettingChanged();
}

void THexEditor::SetTranslation(TTranslationType translation) {
    if (translation == FTranslation)
        return;
    FTranslation = translation;
    DisplaySettingChanged();
}

void THexEditor::SetMaskWhiteSpaces(bool mask) {
    // Masking, the mask character and nibble swapping only change the drawn text, not the layout,
    // so a repaint is enough.
    FMaskWhiteSpaces = mask;
    viewport()->update();
}

void THexEditor::SetMaskChar(QChar mask) {
    FMaskChar = mask;
    viewport()->update();
}

void THexEditor::SetSwapNibbles(bool swap) {
    FSwapNibbles = swap;
    viewport()->update();
}

void THexEditor::DisplaySettingChanged() {
    // The bars get the new row count first, so SetTopRow can clamp against it, and only then is
    // the cursor brought back into view.
    UpdateScrollBars();
    SetTopRow(FTopRow);
    EnsureVisible(CursorPos());
    viewport()->update();
    emit DisplayChanged();
}

qint64 THexEditor::Find(const QByteArray& pattern, bool translate, bool ignoreCase, qint64 end,
                        qint64 start) const {
    // -1 when no file is open; otherwise THexFinder's answer.
    if (!IsOpen())
        return -1;
    return THexFinder(FFile, FDataSize)
        .Find(pattern, translate, FTranslation, ignoreCase, end, start);
}

THexSearchResult THexEditor::Search(const QString& text, bool matchCase, bool wholeWord) {
    // RunHexSearch works on this snapshot of the editor and calls find for each search it needs.
    THexSearchState state;
    state.DataSize = FDataSize;
    state.HasSelection = HasSelection();
    state.SelStart = FAnchor;
    state.CursorPos = CursorPos();
    state.SwapNibbles = FSwapNibbles;
    const auto find = [this](const QByteArray& pattern, bool translate, bool ignoreCase,
                             qint64 start) {
        // The wait cursor shows only while this one search runs through more than kHourglassBytes.
        std::optional<platform::WaitCursor> hourglass;
        if (FDataSize - start > kHourglassBytes)
            hourglass.emplace();
        return Find(pattern, translate, ignoreCase, FDataSize - 1, start);
    };
    const THexSearchResult result = RunHexSearch(text, matchCase, wholeWord, state, find);
    // A hit becomes the selection; no hit puts the cursor at 0 with no selection; any other
    // outcome leaves cursor and selection unchanged.
    if (result.Kind == THexSearchOutcome::Found) {
        MoveCursor(result.SelStart, false);
        MoveCursor(result.SelEnd, true);
    } else if (result.Kind == THexSearchOutcome::NotFound) {
        MoveCursor(0, false);
    }
    return result;
}

void THexEditor::ReportSearchResult(const THexSearchResult& result, QWidget* parent) {
    const int buttons = platform::ButtonOK | platform::ButtonHelp;
    // Not found beeps and informs; unusable search input is shown as an error; a hit or an
    // unavailable search shows nothing.
    switch (result.Kind) {
    case THexSearchOutcome::NotFound:
        platform::messageBeep(platform::MessageInformation);
        platform::showMessageBox(result.Message, platform::MessageInformation,
                                 kHexSearchHelpContext, buttons, parent);
        break;
    case THexSearchOutcome::OddHexLength:
    case THexSearchOutcome::HexNotConvertible:
    case THexSearchOutcome::EmptyText:
        platform::showMessageBox(result.Message, platform::MessageError, kHexSearchHelpContext,
                                 buttons, parent);
        break;
    case THexSearchOutcome::Found:
    case THexSearchOutcome::NotAvailable:
        break;
    }
}

qint64 THexEditor::RowCount() const {
    return HexRowCount(FDataSize, FBytesPerLine);
}

int THexEditor::VisibleRows() const {
    // Counts whole rows only and never less than one, so page steps and scroll ranges stay
    // positive.
    return std::max(1, viewport()->height() / FRowHeight);
}

THexLayout THexEditor::Layout() const {
    return THexLayout(FDataSize, FBytesPerLine, FBytesPerColumn, FOffsetDisplay);
}

QString THexEditor::RowText(qint64 row) const {
    const THexLayout layout = Layout();
    // One string for the whole row, laid out by THexLayout; positions not written below stay
    // spaces.
    QString text(layout.RowChars(), u' ');
    if (layout.OffsetChars() > 0) {
        const QString offset = HexOffsetText(row * FBytesPerLine, FOffsetDisplay,
                                             layout.OffsetChars(), FOffsetSeparator);
        // The offset is clipped to the width the layout gives it.
        text.replace(0, std::min<qsizetype>(offset.size(), layout.OffsetChars()), offset);
    }
    const qint64 first = row * FBytesPerLine;
    // The last row holds fewer bytes, and a row past the end holds none.
    const int count = int(std::clamp<qint64>(FDataSize - first, 0, FBytesPerLine));
    const uchar* data = nullptr;
    // Fetch may deliver fewer bytes than asked; those it does not deliver show as '?' in both the
    // hex and the character cell.
    const int valid = count > 0 ? FWindow.Fetch(first, count, &data) : 0;
    const THexCharTable chars(FTranslation, FMaskWhiteSpaces, FMaskChar);
    for (int i = 0; i < count; ++i) {
        const int x = layout.HexX(i);
        if (i >= valid) {
            text[x] = text[x + 1] = text[layout.CharX(i)] = u'?';
            continue;
        }
        // With swapped nibbles the low digit comes first: 0x4F shows as "F4".
        const int high = FSwapNibbles ? 1 : 0;
        text[x + high] = QChar(kHexDigits[data[i] >> 4]);
        text[x + 1 - high] = QChar(kHexDigits[data[i] & 0xF]);
        text[layout.CharX(i)] = chars.At(data[i]);
    }
    return text;
}

void THexEditor::UpdateMetrics() {
    const QFontMetrics metrics(font());
    FCharWidth = std::max(1, metrics.horizontalAdvance(u'w'));
    // The row height is the taller of the "yY" bounding box and the font height, plus 2 pixels.
    FRowHeight = metrics.boundingRect(QStringLiteral("yY")).height() + 2;
    FRowHeight = std::max(FRowHeight, metrics.height() + 2);
    FAscent = metrics.ascent();
    UpdateScrollBars();
    viewport()->update();
}

void THexEditor::UpdateScrollBars() {
    // Setting the bar's range and value calls scrollContentsBy, which must not recompute FTopRow
    // from a half-updated bar.
    FSyncingScrollBar = true;
    const qint64 maxTop = std::max<qint64>(0, RowCount() - VisibleRows());
    QScrollBar* bar = verticalScrollBar();
    if (maxTop <= kMaxBarValue) {
        bar->setRange(0, int(maxTop));
        bar->setValue(int(FTopRow));
    } else {
        bar->setRange(0, int(kMaxBarValue));
        // Past 2^30 the bar maps top rows proportionally: with maxTop 2^31, row 2^30 sets the bar
        // to 2^29; long double keeps the product from overflowing.
        bar->setValue(int(static_cast<long double>(FTopRow) * kMaxBarValue / maxTop));
    }
    bar->setPageStep(VisibleRows());
    // The horizontal bar scrolls by the part of the row, in pixels, that is wider than the view.
    const int width = Layout().RowChars() * FCharWidth;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(FCharWidth);
    FSyncingScrollBar = false;
}

void THexEditor::SetTopRow(qint64 row) {
    const qint64 maxTop = std::max<qint64>(0, RowCount() - VisibleRows());
    // The largest top row still fills the view with rows; short files stay at 0.
    FTopRow = std::clamp<qint64>(row, 0, maxTop);
    UpdateScrollBars();
    viewport()->update();
}

void THexEditor::EnsureVisible(qint64 pos) {
    // Scrolls only as far as needed: a row below the view becomes the bottom row, a row above it
    // the top row.
    const qint64 row = pos / FBytesPerLine;
    if (row < FTopRow)
        SetTopRow(row);
    else if (row >= FTopRow + VisibleRows())
        SetTopRow(row - VisibleRows() + 1);
    // The byte's hex cell comes into view sideways too, for wide lines.
    const THexLayout layout = Layout();
    const int left = layout.HexX(int(pos % FBytesPerLine)) * FCharWidth;
    QScrollBar* bar = horizontalScrollBar();
    if (left < bar->value())
        bar->setValue(left - layout.OffsetChars() * FCharWidth); // with the offsets if they fit
    else if (left + 2 * FCharWidth > bar->value() + viewport()->width())
        bar->setValue(left + 2 * FCharWidth - viewport()->width());
}

void THexEditor::MoveCursor(qint64 pos, bool extend) {
    // Extending moves only FSelEnd and keeps the anchor; otherwise the anchor moves and the
    // selection is dropped. The signal goes out only when either changed.
    const qint64 anchor = FAnchor;
    const qint64 selEnd = FSelEnd;
    if (extend) {
        FSelEnd = pos;
    } else {
        FAnchor = pos;
        FSelEnd = -1;
    }
    EnsureVisible(pos);
    viewport()->update();
    if (anchor != FAnchor || selEnd != FSelEnd)
        emit StateChanged();
}

bool THexEditor::IsSelected(qint64 pos) const {
    // Both ends are included; FSelEnd below 0 means nothing is selected.
    return FSelEnd >= 0 && pos >= std::min(FAnchor, FSelEnd) && pos <= std::max(FAnchor, FSelEnd);
}

void THexEditor::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
    // Re-clamps the top row, which may now be too large after the view grew taller.
    SetTopRow(FTopRow);
}

void THexEditor::scrollContentsBy(int, int) {
    if (FSyncingScrollBar)
        return;
    // The inverse of the mapping in UpdateScrollBars; the pixel deltas are ignored, and horizontal
    // scrolling is read from the bar when painting.
    const qint64 maxTop = std::max<qint64>(0, RowCount() - VisibleRows());
    const qint64 value = verticalScrollBar()->value();
    FTopRow = maxTop <= kMaxBarValue
                  ? value
                  : qint64(static_cast<long double>(value) * maxTop / kMaxBarValue);
    viewport()->update();
}

void THexEditor::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), FColors.Background);
    painter.setFont(font());
    const THexLayout layout = Layout();
    // One row more than fits whole, for the partly visible bottom row.
    const int rows = viewport()->height() / FRowHeight + 1;
    for (int r = 0; r < rows && FTopRow + r < RowCount(); ++r)
        PaintRow(painter, layout, FTopRow + r, r * FRowHeight);
    if (hasFocus())
        PaintCursor(painter, layout);
}

void THexEditor::PaintRow(QPainter& painter, const THexLayout& layout, qint64 row, int y) {
    const QString text = RowText(row);
    const int left = -horizontalScrollBar()->value();
    painter.setPen(FColors.Offset);
    painter.drawText(left, y + FAscent + 1, text.left(layout.OffsetChars()));
    const qint64 first = row * FBytesPerLine;
    const int count = int(std::clamp<qint64>(FDataSize - first, 0, FBytesPerLine));
    for (int i = 0; i < count; ++i) {
        // Columns of FBytesPerColumn bytes alternate colours: at 4, bytes 0-3 are even, 4-7 odd.
        const QColor& color =
            (i / FBytesPerColumn) % 2 == 0 ? FColors.EvenColumn : FColors.OddColumn;
        const bool selected = IsSelected(first + i);
        PaintCell(painter, left + layout.HexX(i) * FCharWidth, y, text.mid(layout.HexX(i), 2),
                  color, selected);
        PaintCell(painter, left + layout.CharX(i) * FCharWidth, y, text.mid(layout.CharX(i), 1),
                  color, selected);
    }
}

void THexEditor::PaintCell(QPainter& painter, int x, int y, const QString& text,
                           const QColor& color, bool selected) {
    // A selected cell is filled with its column colour and its text drawn in the background
    // colour.
    if (selected)
        painter.fillRect(x, y, int(text.size()) * FCharWidth, FRowHeight, color);
    painter.setPen(selected ? FColors.Background : color);
    painter.drawText(x, y + FAscent + 1, text);
}

void THexEditor::PaintCursor(QPainter& painter, const THexLayout& layout) {
    if (!IsOpen() || FDataSize == 0)
        return;
    const qint64 row = CursorPos() / FBytesPerLine - FTopRow;
    // A row equal to VisibleRows is still drawn, being the partly visible bottom row.
    if (row < 0 || row > VisibleRows())
        return;
    const int i = int(CursorPos() % FBytesPerLine);
    const int left = -horizontalScrollBar()->value();
    const int y = int(row) * FRowHeight;
    painter.setPen(FColors.CursorFrame);
    painter.setBrush(Qt::NoBrush);
    // Frames both cells of the cursor byte: the two-character hex pair and its character.
    painter.drawRect(left + layout.HexX(i) * FCharWidth, y, 2 * FCharWidth - 1, FRowHeight - 1);
    painter.drawRect(left + layout.CharX(i) * FCharWidth, y, FCharWidth - 1, FRowHeight - 1);
}

// The target may lie outside the file; keyPressEvent clamps it. Up and Down stay put at the first
// and last rows, and with 16 bytes per line, cursor 37 goes Home to 32 and End to 47.
std::optional<qint64> THexEditor::KeyTarget(const QKeyEvent* event) const {
    const qint64 cursor = CursorPos();
    const qint64 line = FBytesPerLine;
    const qint64 page = qint64(VisibleRows()) * line;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left:
        return cursor - 1;
    case Qt::Key_Right:
        return cursor + 1;
    case Qt::Key_Up:
        return cursor >= line ? cursor - line : cursor;
    case Qt::Key_Down:
        return cursor + line < FDataSize ? cursor + line : cursor;
    case Qt::Key_PageUp:
        return cursor - page;
    case Qt::Key_PageDown:
        return cursor + page;
    case Qt::Key_Home:
        return ctrl ? 0 : cursor - cursor % line;
    case Qt::Key_End:
        return ctrl ? FDataSize - 1 : cursor - cursor % line + line - 1;
    default:
        return std::nullopt;
    }
}

void THexEditor::keyPressEvent(QKeyEvent* event) {
    // Keys only move the cursor when a non-empty file is open; everything else goes to the base
    // class.
    const std::optional<qint64> target =
        IsOpen() && FDataSize > 0 ? KeyTarget(event) : std::nullopt;
    if (!target) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Paging also scrolls the view by a page, so the cursor keeps its place on screen.
    if (event->key() == Qt::Key_PageUp)
        SetTopRow(FTopRow - VisibleRows());
    else if (event->key() == Qt::Key_PageDown)
        SetTopRow(FTopRow + VisibleRows());
    // Shift extends the selection from the anchor.
    MoveCursor(std::clamp<qint64>(*target, 0, FDataSize - 1),
               event->modifiers() & Qt::ShiftModifier);
    event->accept();
}

qint64 THexEditor::PositionAt(const QPoint& point) const {
    if (!IsOpen() || FDataSize == 0)
        return -1;
    const THexLayout layout = Layout();
    // x counts character columns across the whole row, including the part scrolled off to the
    // left.
    const int x = (point.x() + horizontalScrollBar()->value()) / FCharWidth;
    // Above the view (a drag upwards) counts as the rows above the top one.
    const int y = point.y();
    // Rounds down for negative y: -1 to -FRowHeight is row -1, one pixel more is row -2.
    const qint64 onScreen = y >= 0 ? y / FRowHeight : -1 - (-y - 1) / FRowHeight;
    const qint64 row = std::max<qint64>(0, FTopRow + onScreen);
    int byte = layout.ByteAt(x);
    if (byte < 0)
        byte = x < layout.HexX(0) ? 0 : FBytesPerLine - 1;
    // Past the last byte, including below the last row, the position is the file's last byte.
    return std::clamp<qint64>(row * FBytesPerLine + byte, 0, FDataSize - 1);
}

void THexEditor::mousePressEvent(QMouseEvent* event) {
    const qint64 pos = PositionAt(event->position().toPoint());
    // Only the left button moves the cursor, with Shift extending the selection; the event is
    // accepted either way.
    if (event->button() == Qt::LeftButton && pos >= 0)
        MoveCursor(pos, event->modifiers() & Qt::ShiftModifier);
    event->accept();
}

void THexEditor::mouseMoveEvent(QMouseEvent* event) {
    const qint64 pos = PositionAt(event->position().toPoint());
    // Dragging with the left button held extends the selection, but only when the position under
    // the mouse changed.
    if ((event->buttons() & Qt::LeftButton) && pos >= 0 && pos != CursorPos())
        MoveCursor(pos, true);
    event->accept();
}

void THexEditor::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void THexEditor::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Repaints because the cursor frame is only drawn while the editor has focus.
    viewport()->update();
}

void THexEditor::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void THexEditor::contextMenuEvent(QContextMenuEvent* event) {
    // Without a popup menu set, the right click does nothing.
    if (FPopupMenu)
        FPopupMenu->exec(event->globalPos());
}

void THexEditor::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // A new font changes the character width and row height, and so the scroll ranges.
    if (event->type() == QEvent::FontChange)
        UpdateMetrics();
}
