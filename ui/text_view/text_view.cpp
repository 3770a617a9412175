/*
 * A scrolling widget that shows a TextRows document, lets the user select it with mouse and keys,
 * copies it, and paints each visible row through the per-row layouts in m_layouts. Internally
 * every position (anchor, cursor, drop point, marks) is a byte offset into the document; the
 * public selection and cursor accessors convert to UTF-16 units, as Qt and accessibility expect.
 * Each caret or selection change goes through setAnchorAndCursor, which seals history, restarts
 * the blink, repaints and notifies; moveCursor adds scrolling on top of it. The vertical scroll
 * bar counts rows rather than pixels, and the horizontal range follows the measured content width,
 * which may grow as rows are laid out.
 */
#include "ui/text_view/text_view.h"

#include "platform/files/text_limit.h"
#include "ui/text_view/clamp_to_int.h"
#include "ui/text_view/key_bindings.h"
#include "ui/text_view/text_navigation.h"
#include "ui/text_view/text_view_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>
#include <utility>

using text_view_keys::KeyAction;
using text_view_keys::Move;

namespace {

// Room between the viewport's left edge and the text, so the caret at column 0 shows.
constexpr int kLeftMargin = 4;

// While a drag is held outside the viewport, timerEvent fires at this interval, scrolls, and drags
// the selection again.
constexpr int kAutoScrollIntervalMs = 40;

// The most that the primary selection is given at each mouse selection, decoded on the spot.
constexpr qint64 kLargestPrimarySelection = qint64(64) << 20;

// Marked ranges (the matches of a search) in the yellow of a highlighter, which reads on the
// base colour of light and dark palettes alike, with black text over it.
const QColor kMarkBackground(0xFF, 0xE0, 0x66);

} // namespace

TextView::TextView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    text_view_accessibility::installFactory();
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    // No automatic fill, because paintEvent fills the exposed area with the base brush itself.
    viewport()->setAutoFillBackground(false);
    // One step is one row, since the vertical value is a row index.
    verticalScrollBar()->setSingleStep(1);
    // A row found to be wider only while being laid out widens the horizontal range through a
    // deferred update.
    m_layouts.setWidenedListener([this] { followWiderRows(); });
    // The font goes to the layouts before the first updateScrollBars, so the first ranges use the
    // right metrics.
    m_layouts.setFont(font(), viewport());
    updateScrollBars();
}

TextView::~TextView() = default;

void TextView::resetText(const QString &text)
{
    // The QString's UTF-16 buffer is viewed as char16_t in place; TextDocument builds its own text
    // from that view.
    resetDocument(olvenar::TextDocument::fromUtf16(
        std::u16string_view(reinterpret_cast<const char16_t *>(text.constData()), size_t(text.size()))));
}

void TextView::resetDocument(olvenar::TextDocument document, std::optional<RowIndex> index)
{
    // Without a prepared index the rows are measured here, on the calling thread.
    if (!index)
        index = olvenar::BuildRowIndex(document);
    // Both the selection flag and the accessible head are read before the reset, as they describe
    // the text being replaced.
    const bool hadSelection = m_anchor != m_cursor;
    const QString oldHead = QAccessible::isActive() ? accessibleHead() : QString();

    m_rows.reset(std::move(document), std::move(*index));
    m_history.clear();
    m_anchor = m_cursor = 0;
    m_cursorAtRowEnd = false;
    m_desiredX = -1;
    m_dragging = false;
    m_autoScrollTimer.stop();
    // Layouts of the old text are dropped before the content width is measured, so no stale row
    // counts towards it.
    m_layouts.clear();
    m_layouts.measureContentWidth();
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();

    if (QAccessible::isActive())
        notifyWholeText(oldHead);

    emit textChanged(TextChange());
    // Afterwards anchor and cursor are both 0, so a selection changed only if there was one.
    if (hadSelection)
        emit selectionChanged();
}

QString TextView::text() const
{
    // Decodes the whole document to UTF-16, so it costs time and memory in proportion to the text.
    return m_rows.textOf(0, m_rows.size());
}

void TextView::clear()
{
    resetDocument(olvenar::TextDocument());
}

QString TextView::accessibleHead() const
{
    using text_view_accessibility::kValueCap;
    // The cap counts UTF-16 units; positionOfUnits turns it into a byte offset that textOf can end
    // at.
    return m_rows.textOf(0, m_rows.positionOfUnits(kValueCap));
}

QString TextView::selectedText() const
{
    return m_rows.textOf(selectionStartByte(), selectionEndByte());
}

qsizetype TextView::selectionStartByte() const
{
    // The anchor may lie after the cursor after a backward selection, so the range is ordered
    // here.
    return std::min(m_anchor, m_cursor);
}

qsizetype TextView::selectionEndByte() const
{
    return std::max(m_anchor, m_cursor);
}

qsizetype TextView::selectionStart() const
{
    return unitsOf(selectionStartByte());
}

qsizetype TextView::selectionEnd() const
{
    return unitsOf(selectionEndByte());
}

qsizetype TextView::cursorPosition() const
{
    return unitsOf(m_cursor);
}

void TextView::setSelection(qsizetype start, qsizetype end)
{
    // `start` becomes the anchor and `end` the cursor, so start > end gives a backward selection
    // with the caret at `start`.
    setAnchorAndCursor(positionOfUnits(start), positionOfUnits(end));
    m_desiredX = -1;
    ensurePositionVisible(m_cursor);
}

void TextView::setMarkSource(MarkSource source)
{
    m_marks = std::move(source);
    viewport()->update();
}

qint64 TextView::clipboardBytesForSelection() const
{
    // The estimate is the UTF-8 bytes plus two bytes per UTF-16 unit of the decoded QString. For
    // example, 1000 bytes that decode to 600 units count as 1000 + 1200 = 2200.
    const qsizetype bytes = selectionEndByte() - selectionStartByte();
    const qsizetype units = unitsOf(selectionEndByte()) - unitsOf(selectionStartByte());
    return qint64(bytes) + 2 * qint64(units);
}

void TextView::copy() const
{
    if (selectionStartByte() == selectionEndByte())
        return;
    // A selection of a gigabyte is decoded whole for the clipboard: where the memory for that
    // is not there, saying so beats a window that never comes back.
    const qint64 needed = clipboardBytesForSelection();
    const qint64 available = availableMemoryBytes();
    // A negative result means the amount is unknown, and the copy goes ahead. Otherwise the copy
    // is refused above half of what is free: needing 3 GB with 4 GB free is refused, since 3 > 2.
    if (available >= 0 && needed > available / 2) {
        // copy() is const, but emitting a signal needs a non-const object.
        emit const_cast<TextView *>(this)->copyRefused(needed);
        return;
    }
    QGuiApplication::clipboard()->setText(selectedText());
}

void TextView::offerSelection() const
{
    // The primary selection follows every selection made with the mouse; one too large to
    // decode at once is not offered there (Ctrl+C still copies it, or says why not).
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection() || selectionStartByte() == selectionEndByte()
        || clipboardBytesForSelection() > kLargestPrimarySelection)
        return;
    clipboard->setText(selectedText(), QClipboard::Selection);
}

void TextView::selectAll()
{
    // Unlike setSelection, this does not scroll: the caret goes to the text's end without being
    // brought into view.
    setAnchorAndCursor(0, m_rows.size());
    m_desiredX = -1;
}

// ---- pixels ----------------------------------------------------------------------------

int TextView::rowHeight() const
{
    // At least 1, because visibleRows, positionAt, paintEvent and the auto-scroll divide by it.
    return std::max(1, fontMetrics().lineSpacing());
}

int TextView::visibleRows() const
{
    // At least one row, so page steps and page moves are never zero.
    return std::max(1, viewport()->height() / rowHeight());
}

qsizetype TextView::firstVisibleRow() const
{
    return verticalScrollBar()->value();
}

int TextView::textOriginX() const
{
    // The text starts kLeftMargin pixels in at scroll 0 and moves left as the horizontal value
    // grows.
    return kLeftMargin - horizontalScrollBar()->value();
}

qreal TextView::xOfPosition(qsizetype pos) const
{
    // Uses rowOf, so at a cut position this is the x at the start of the later row, not the end of
    // the earlier one.
    return m_layouts.xOf(m_rows.rowOf(pos), pos);
}

qsizetype TextView::positionAt(QPointF viewportPoint, bool *atRowEnd) const
{
    if (atRowEnd)
        *atRowEnd = false;
    const qsizetype rows = m_rows.shownRowCount();
    if (rows == 0)
        return 0;
    // Rows from the top of the viewport plus the first visible row. With a row height of 20, first
    // row 10 and y = 45, this gives row 10 + 2 = 12.
    const qsizetype row = firstVisibleRow() + qsizetype(std::floor(viewportPoint.y() / rowHeight()));
    if (row < 0)
        return 0;
    if (row >= rows)
        return m_rows.size();
    const qsizetype pos = m_layouts.positionAtX(row, viewportPoint.x() - textOriginX());
    // positionAtX may return the cut offset that starts the next row; the caret then belongs at
    // the end of this row.
    if (atRowEnd)
        *atRowEnd = m_rows.rowOf(pos) != row;
    return pos;
}

QRect TextView::caretRect(qsizetype pos, bool atRowEnd) const
{
    // visualRowOf keeps a caret at a cut on the earlier row when atRowEnd is set. y may fall
    // outside the viewport for rows that are not shown.
    const qsizetype row = m_rows.visualRowOf(pos, atRowEnd);
    const int x = textOriginX() + int(std::floor(m_layouts.xOf(row, pos)));
    const int y = clampToInt((row - firstVisibleRow()) * rowHeight());
    const int width = std::max(1, style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this));
    return QRect(x, y, width, rowHeight());
}

void TextView::followWiderRows()
{
    // Several widenings before the queued call runs collapse into one update.
    if (m_scrollBarUpdatePending)
        return;
    // Laid out while painting, perhaps: changing scroll bar ranges right now would resize the
    // viewport under the painter, so the range follows a moment later.
    m_scrollBarUpdatePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // updateScrollBars clears the flag, so if a direct call came first, the queued call
            // does nothing.
            if (m_scrollBarUpdatePending)
                updateScrollBars();
        },
        Qt::QueuedConnection);
}

void TextView::updateScrollBars()
{
    m_scrollBarUpdatePending = false;
    const int pageRows = visibleRows();
    QScrollBar *vertical = verticalScrollBar();
    // The largest value puts the last row at the bottom. With 100 rows and 30 visible, the range
    // is 0..70.
    vertical->setRange(0, clampToInt(std::max<qsizetype>(0, m_rows.shownRowCount() - pageRows)));
    vertical->setPageStep(pageRows);
    vertical->setSingleStep(1);

    const int caretWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    // Margins on both sides plus the caret width, so a caret after the longest row still fits.
    const qsizetype contentWidth =
        qsizetype(std::ceil(m_layouts.contentWidth())) + 2 * kLeftMargin + caretWidth;
    const int viewWidth = viewport()->width();
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setRange(0, clampToInt(std::max<qsizetype>(0, contentWidth - viewWidth)));
    horizontal->setPageStep(std::max(1, viewWidth));
    horizontal->setSingleStep(std::max(1, 2 * fontMetrics().averageCharWidth()));
}

void TextView::takeFont()
{
    m_layouts.setFont(font(), viewport());
    // A remembered x from the old font means nothing in the new one.
    m_desiredX = -1;
    m_layouts.measureContentWidth();
    updateScrollBars();
    viewport()->update();
}

// ---- selection and scrolling -----------------------------------------------------------

void TextView::setAnchorAndCursor(qsizetype anchor, qsizetype cursor, bool atRowEnd)
{
    // The old range and caret are kept to tell a selection change from a mere caret move.
    const qsizetype oldStart = selectionStartByte();
    const qsizetype oldEnd = selectionEndByte();
    const qsizetype oldCursor = m_cursor;
    const bool oldAtRowEnd = m_cursorAtRowEnd;
    m_anchor = anchor;
    m_cursor = cursor;
    // atRowEnd is kept only where `cursor` is a cut offset, where the visual row differs from the
    // logical one. Elsewhere it is stored as false, so the comparisons below stay meaningful.
    m_cursorAtRowEnd = atRowEnd && m_rows.visualRowOf(cursor, true) != m_rows.rowOf(cursor);
    const bool selectionMoved = oldStart != selectionStartByte() || oldEnd != selectionEndByte();
    if (!selectionMoved && oldCursor == m_cursor) {
        // Nothing moved, but a caret switching between the end of one row and the start of the
        // next is drawn elsewhere.
        if (oldAtRowEnd != m_cursorAtRowEnd)
            viewport()->update();
        return;
    }
    // During an edit (m_editing), the caret move belongs to that edit and must not split its
    // history step.
    if (!m_editing)
        m_history.seal(); // typing somewhere else is a new step
    restartCaretBlink();
    viewport()->update();
    if (!m_readOnly)
        updateMicroFocus();

    // A changed range is reported with a selection event, and a caret-only move with a cursor
    // event; both use UTF-16 offsets clamped to int.
    if (QAccessible::isActive()) {
        if (selectionMoved) {
            QAccessibleTextSelectionEvent event(this, clampToInt(selectionStart()),
                                                clampToInt(selectionEnd()));
            event.setCursorPosition(clampToInt(cursorPosition()));
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextCursorEvent event(this, clampToInt(cursorPosition()));
            QAccessible::updateAccessibility(&event);
        }
    }
    if (selectionMoved)
        emit selectionChanged();
}

void TextView::moveCursor(qsizetype pos, bool keepAnchor, bool atRowEnd)
{
    setAnchorAndCursor(keepAnchor ? m_anchor : pos, pos, atRowEnd);
    // Uses the stored, normalised flag rather than the requested one.
    ensurePositionVisible(pos, m_cursorAtRowEnd);
}

void TextView::ensurePositionVisible(qsizetype pos, bool atRowEnd)
{
    const qsizetype row = m_rows.visualRowOf(pos, atRowEnd);
    ensureVisible(row, m_layouts.xOf(row, pos));
}

void TextView::ensureVisible(qsizetype row, qreal xInRow)
{
    const int pageRows = visibleRows();
    QScrollBar *vertical = verticalScrollBar();
    // A row above the view goes to the top, and a row below goes to the bottom. With a page of 30
    // rows, value 10 and row 45, the value becomes 45 - 30 + 1 = 16.
    if (row < vertical->value())
        vertical->setValue(clampToInt(row));
    else if (row >= qsizetype(vertical->value()) + pageRows)
        vertical->setValue(clampToInt(row - pageRows + 1));

    const int x = kLeftMargin + int(std::floor(xInRow));
    // Without this, setValue below would be clamped to the old, narrower range.
    if (m_scrollBarUpdatePending)
        updateScrollBars(); // the row just laid out may be wider than the range knew
    QScrollBar *horizontal = horizontalScrollBar();
    const int viewWidth = viewport()->width();
    // Scrolls past the caret by this slack, at most a quarter of the view, so the caret does not
    // sit right at the edge.
    const int slack = std::min(viewWidth / 4, 4 * fontMetrics().averageCharWidth());
    if (x - kLeftMargin < horizontal->value())
        horizontal->setValue(std::max(0, x - kLeftMargin - slack));
    else if (x + kLeftMargin > horizontal->value() + viewWidth)
        horizontal->setValue(x + kLeftMargin + slack - viewWidth);
}

void TextView::dragTo(QPointF viewportPoint)
{
    bool atRowEnd = false;
    const qsizetype pos = positionAt(viewportPoint, &atRowEnd);
    moveCursor(pos, true, atRowEnd);
    // A dragged caret has its own x, so the next Up or Down must not reuse an older column.
    m_desiredX = -1;
}

void TextView::moveByKey(Move move, bool keepAnchor)
{
    // The caret's visual row, so End followed by Down starts from the earlier row of a cut.
    const qsizetype row = m_rows.visualRowOf(m_cursor, m_cursorAtRowEnd);
    // Up, Down and the page keys keep the caret's column, even across short rows.
    const auto rowsAway = [&](qsizetype delta) {
        // m_desiredX survives consecutive vertical moves, because those cases return before the
        // reset at the end of this function. Every other move clears it.
        const qreal x = m_desiredX >= 0 ? m_desiredX : m_layouts.xOf(row, m_cursor);
        const qsizetype target = row + delta;
        qsizetype pos;
        if (target < 0)
            pos = 0;
        else if (target >= rowCount())
            pos = m_rows.size();
        else
            pos = m_layouts.positionAtX(target, x);
        // The flag is true when positionAtX returned the cut offset that belongs to the next row.
        moveCursor(pos, keepAnchor, target < rowCount() && m_rows.rowOf(pos) != target);
        m_desiredX = x;
    };

    switch (move) {
    case Move::NextCharacter:
        moveCursor(nextCharacterPosition(m_rows, m_cursor), keepAnchor);
        break;
    case Move::PreviousCharacter:
        moveCursor(previousCharacterPosition(m_rows, m_cursor), keepAnchor);
        break;
    case Move::NextWord:
        moveCursor(nextWordPosition(m_rows, m_cursor), keepAnchor);
        break;
    case Move::PreviousWord:
        moveCursor(previousWordPosition(m_rows, m_cursor), keepAnchor);
        break;
    case Move::NextRow:
        rowsAway(1);
        return;
    case Move::PreviousRow:
        rowsAway(-1);
        return;
    case Move::NextPage:
        // The view scrolls a page first and the caret then moves the same number of rows, so the
        // caret keeps its place on screen unless the scroll bar stops at an end of its range.
        verticalScrollBar()->setValue(verticalScrollBar()->value() + visibleRows());
        rowsAway(visibleRows());
        return;
    case Move::PreviousPage:
        verticalScrollBar()->setValue(verticalScrollBar()->value() - visibleRows());
        rowsAway(-visibleRows());
        return;
    case Move::RowStart:
        moveCursor(m_rows.rowStart(row), keepAnchor);
        break;
    case Move::RowEnd:
        // With no rows the only position is 0. The flag keeps a caret at a cut on this row instead
        // of at the start of the next one.
        moveCursor(rowCount() == 0 ? 0 : m_rows.rowDisplayEnd(row), keepAnchor, true);
        break;
    case Move::TextStart:
        moveCursor(0, keepAnchor);
        break;
    case Move::TextEnd:
        moveCursor(m_rows.size(), keepAnchor);
        break;
    }
    // Horizontal and jump moves forget the remembered column.
    m_desiredX = -1;
}

// ---- events ----------------------------------------------------------------------------

void TextView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    const QPalette &pal = palette();
    painter.fillRect(area, pal.base());
    painter.setPen(pal.color(QPalette::Text));

    const int lineHeight = rowHeight();
    const qsizetype first = firstVisibleRow();
    const qsizetype rows = m_rows.shownRowCount();
    const int originX = textOriginX();
    const qsizetype selFrom = selectionStartByte();
    const qsizetype selTo = selectionEndByte();
    const qreal newlineWidth = fontMetrics().horizontalAdvance(QLatin1Char(' '));
    const qsizetype caretRow = m_rows.visualRowOf(m_cursor, m_cursorAtRowEnd);

    // Only rows inside the exposed area are drawn. With no rows, `to` is -1 and the loop does not
    // run.
    const qsizetype from = first + std::max(0, area.top() / lineHeight);
    const qsizetype to = std::min(rows - 1, first + area.bottom() / lineHeight);
    std::vector<ByteRange> marks;
    if (m_marks && from <= to)
        marks = m_marks(std::size_t(m_rows.rowStart(from)), std::size_t(m_rows.rowDisplayEnd(to)));
    for (qsizetype row = from; row <= to; ++row) {
        const int y = clampToInt((row - first) * lineHeight);
        const qsizetype start = m_rows.rowStart(row);
        const qsizetype displayEnd = m_rows.rowDisplayEnd(row);
        QTextLayout &layout = m_layouts.layoutOf(row);

        QList<QTextLayout::FormatRange> selections;
        // The marks go first: where they meet the selection, the selection is drawn over them.
        for (const ByteRange &mark : marks) {
            // Each mark is clipped to the drawn part of the row and turned into UTF-16 columns,
            // since QTextLayout ranges count units.
            const qsizetype a = std::max(qsizetype(mark.first), start);
            const qsizetype b = std::min(qsizetype(mark.second), displayEnd);
            if (a < b) {
                QTextLayout::FormatRange range;
                range.start = int(m_rows.columnOf(row, a));
                range.length = int(m_rows.columnOf(row, b)) - range.start;
                range.format.setBackground(kMarkBackground);
                range.format.setForeground(QColor(Qt::black));
                selections.append(range);
            }
        }
        if (selFrom < selTo) {
            const qsizetype a = std::max(selFrom, start);
            const qsizetype b = std::min(selTo, displayEnd);
            if (a < b) {
                QTextLayout::FormatRange range;
                range.start = int(m_rows.columnOf(row, a));
                range.length = int(m_rows.columnOf(row, b)) - range.start;
                range.format.setBackground(pal.highlight());
                range.format.setForeground(pal.highlightedText());
                selections.append(range);
            }
            // A selected newline shows as a little block past the row's end, so that a
            // selection covering whole lines looks like it.
            const qsizetype end = m_rows.rowEnd(row);
            // The block is drawn when the selection reaches into the newline bytes between the
            // drawn end and the next row's start, and the row actually has such bytes.
            if (selFrom < end && selTo > displayEnd && end > displayEnd) {
                // The block goes right after the row's drawn text.
                const qreal x = originX + layout.lineAt(0).naturalTextWidth();
                painter.fillRect(QRectF(x, y, newlineWidth, lineHeight), pal.highlight());
            }
        }
        if (m_composition.isComposing() && row == caretRow) {
            // The composed text goes in at the caret, pushing the rest of the row along.
            const qsizetype column = m_rows.columnOf(row, m_cursor);
            const int composedLength = int(m_composition.preedit().size());
            // Ranges starting at or after the caret move right by the length of the preedit,
            // matching the text inserted at the caret.
            for (QTextLayout::FormatRange &range : selections) {
                if (range.start >= column)
                    range.start += composedLength;
            }
            m_layouts
                .layoutWithInsert(row, column, m_composition.preedit(),
                                  m_composition.formatsAt(int(column)))
                ->draw(&painter, QPointF(originX, y), selections);
        } else {
            layout.draw(&painter, QPointF(originX, y), selections);
        }
    }

    if (caretDrawn()) {
        const QRect caret = composingCaretRect();
        if (caret.intersects(area))
            painter.fillRect(caret, pal.text());
    }
    // A negative drop position means no drop caret is shown.
    if (m_dropPosition >= 0) {
        const QRect dropCaret = caretRect(m_dropPosition);
        if (dropCaret.intersects(area))
            painter.fillRect(dropCaret, pal.text());
    }

    // Layouts are kept for rows around the view after drawing. With first = 100 and 30 rows shown,
    // keep is 30 and rows 70..160 stay.
    const qsizetype keep = std::max<qsizetype>(to - from + 1, visibleRows());
    m_layouts.trim(first - keep, first + 2 * keep);
}

void TextView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // visibleRows and the viewport width both change with the size, and both feed the ranges.
    updateScrollBars();
}

void TextView::keyPressEvent(QKeyEvent *event)
{
    // The flags allow edits only when editable, and undo also when undo is allowed while
    // read-only. event() must pass the same flags, so that overridden shortcuts are the keys
    // handled here.
    const KeyAction action = text_view_keys::keyAction(*event, !m_readOnly, !m_readOnly || m_undoWhileReadOnly);
    switch (action.kind) {
    // Keys bound to nothing go to the scroll area.
    case KeyAction::Kind::None:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    case KeyAction::Kind::Move:
        moveByKey(action.move, action.extendSelection);
        break;
    case KeyAction::Kind::Edit:
        edit(action.edit);
        break;
    case KeyAction::Kind::TypeText:
        // Typed text replaces the selection, or is inserted at the caret when the selection is
        // empty, and is recorded as typing.
        replaceRange(selectionStartByte(), selectionEndByte(), event->text(), EditHistory::Kind::Typing);
        break;
    case KeyAction::Kind::Copy:
        copy();
        break;
    case KeyAction::Kind::SelectAll:
        selectAll();
        break;
    }
    event->accept();
}

bool TextView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys this view acts on win over window-wide shortcuts bound to the same keys while
        // it has the focus.
        auto *key = static_cast<QKeyEvent *>(event);
        // Not claimed by default; only keys that keyAction binds are taken from window shortcuts.
        key->ignore();
        if (text_view_keys::keyAction(*key, !m_readOnly, !m_readOnly || m_undoWhileReadOnly).kind != KeyAction::Kind::None) {
            key->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TextView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    bool atRowEnd = false;
    const qsizetype pos = positionAt(event->position(), &atRowEnd);
    // Shift extends the selection from the current anchor; without it, a press moves both ends.
    moveCursor(pos, event->modifiers() & Qt::ShiftModifier, atRowEnd);
    m_desiredX = -1;
    // Dragging starts with the press and ends at release or on a double click.
    m_dragging = true;
    m_lastDragPoint = event->position();
    event->accept();
}

void TextView::mouseMoveEvent(QMouseEvent *event)
{
    // Moves without a press that started here, or without the left button, are not drags.
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    m_lastDragPoint = event->position();
    dragTo(m_lastDragPoint);
    // Held outside the text, the view keeps scrolling towards the pointer.
    if (viewport()->rect().contains(m_lastDragPoint.toPoint()))
        m_autoScrollTimer.stop();
    else if (!m_autoScrollTimer.isActive())
        m_autoScrollTimer.start(kAutoScrollIntervalMs, this);
    event->accept();
}

void TextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_autoScrollTimer.stop();
    // The selection is offered only at the end of a drag that started with a press here.
    if (std::exchange(m_dragging, false))
        offerSelection();
    event->accept();
}

void TextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    // Selects the word under the pointer, from its start to its end.
    const auto [start, end] = wordAt(m_rows, positionAt(event->position()));
    setAnchorAndCursor(start, end);
    m_desiredX = -1;
    // Ending the drag keeps a following mouse move from shrinking the word selection.
    m_dragging = false;
    offerSelection();
    event->accept();
}

void TextView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_caretTimer.timerId()) {
        m_caretBlinkOn = !m_caretBlinkOn;
        // A blink repaints only the caret, not the viewport.
        viewport()->update(composingCaretRect());
        return;
    }
    if (event->timerId() != m_autoScrollTimer.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    // The timer can outlive the drag, so it stops itself here.
    if (!m_dragging) {
        m_autoScrollTimer.stop();
        return;
    }
    const QRect area = viewport()->rect();
    const int lineHeight = rowHeight();
    // Further out scrolls faster, as a user reaching for distant text expects.
    if (m_lastDragPoint.y() < area.top()) {
        // One row plus one per row height of distance. With a row height of 20 and the pointer 50
        // px above, 1 + 2 = 3 rows are scrolled each tick.
        const int rows = 1 + int(area.top() - m_lastDragPoint.y()) / lineHeight;
        verticalScrollBar()->setValue(verticalScrollBar()->value() - rows);
    } else if (m_lastDragPoint.y() > area.bottom()) {
        const int rows = 1 + int(m_lastDragPoint.y() - area.bottom()) / lineHeight;
        verticalScrollBar()->setValue(verticalScrollBar()->value() + rows);
    }
    // The selection follows into the rows just scrolled in.
    dragTo(m_lastDragPoint);
}

void TextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    const bool hasSelection = selectionStartByte() != selectionEndByte();
    const auto add = [&](const QString &text, QKeySequence::StandardKey key, bool enabled,
                         auto act) {
        QAction *action = menu.addAction(text, this, act);
        action->setShortcut(key);
        action->setEnabled(enabled);
    };
    // Undo and Redo appear when editable, or when undo is allowed while read-only.
    if (!m_readOnly || m_undoWhileReadOnly) {
        add(tr("元に戻す"), QKeySequence::Undo, isUndoAvailable(), [this] { undo(); });
        add(tr("やり直し"), QKeySequence::Redo, isRedoAvailable(), [this] { redo(); });
        menu.addSeparator();
    }
    if (!m_readOnly)
        add(tr("切り取り"), QKeySequence::Cut, hasSelection, [this] { cut(); });
    add(tr("コピー"), QKeySequence::Copy, hasSelection, [this] { copy(); });
    if (!m_readOnly) {
        const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
        // Paste is enabled only when the clipboard holds text.
        add(tr("貼り付け"), QKeySequence::Paste, clipboard && clipboard->hasText(),
            [this] { paste(); });
        add(tr("削除"), QKeySequence::Delete, hasSelection, [this] {
            // Deleting replaces the selection with nothing, recorded as a non-typing step.
            replaceRange(selectionStartByte(), selectionEndByte(), QString(), EditHistory::Kind::Other);
        });
        menu.addSeparator();
    }
    // Select All is enabled only for a non-empty text.
    add(tr("すべて選択"), QKeySequence::SelectAll, m_rows.size() > 0, [this] { selectAll(); });
    // Opened from the keyboard, the menu belongs at the caret rather than wherever the
    // mouse pointer happens to rest.
    QPoint where = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QRect caret = caretRect(m_cursor, m_cursorAtRowEnd);
        // If the caret is scrolled out of view, the menu falls back to the pointer's position.
        if (viewport()->rect().intersects(caret))
            where = viewport()->mapToGlobal(caret.bottomLeft());
    }
    menu.exec(where);
    event->accept();
}

void TextView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The caret shows at once on focus, instead of waiting for the next blink.
    restartCaretBlink();
    viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Blinking stops without focus, and the repaint redraws the caret area.
    m_caretTimer.stop();
    viewport()->update();
}

void TextView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // A style change can alter the caret width, which is part of the content width.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        takeFont();
}

void TextView::scrollContentsBy(int, int)
{
    // The offsets are ignored: painting reads the scroll values directly through firstVisibleRow
    // and textOriginX, so the whole viewport is redrawn.
    viewport()->update();
}
