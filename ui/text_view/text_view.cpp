#include "ui/text_view/text_view.h"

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
#include <climits>
#include <cmath>
#include <utility>

namespace {

// Room between the viewport's left edge and the text, so the caret at column 0 shows.
constexpr int kLeftMargin = 4;

// Wide enough that no row (at most a few thousand characters) ever wraps, small enough to
// stay inside QTextLayout's fixed-point range.
constexpr qreal kUnwrappedLineWidth = 1.0e7;

constexpr int kAutoScrollIntervalMs = 40;

int toInt(qsizetype value)
{
    return int(std::clamp<qsizetype>(value, INT_MIN, INT_MAX));
}

// Control characters would otherwise draw as nothing (or, for the Unicode line and
// paragraph separators, start a second line inside the row); showing a symbol instead
// keeps every character visible and one-to-one with the text, so offsets stay valid.
void makeDrawable(QString &row)
{
    for (QChar &c : row) {
        const char16_t u = c.unicode();
        if (u < 0x20 && u != u'\t')
            c = QChar(char16_t(0x2400 + u));
        else if (u == 0x7f)
            c = QChar(char16_t(0x2421));
        else if (u == 0x2028 || u == 0x2029)
            c = QChar(char16_t(0x21b5));
    }
}

// Kinds of character that a double click keeps together. Japanese text has no spaces, so
// a change of script (kanji to kana to Latin) is where a word ends.
enum class CharKind { Space, Word, Hiragana, Katakana, Han, Other };

CharKind kindOf(char32_t u)
{
    if (u == U' ' || u == U'\t' || u == 0x3000)
        return CharKind::Space;
    if ((u >= 0x3041 && u <= 0x309f))
        return CharKind::Hiragana;
    if ((u >= 0x30a0 && u <= 0x30ff) || (u >= 0x31f0 && u <= 0x31ff) || (u >= 0xff66 && u <= 0xff9f))
        return CharKind::Katakana;
    if ((u >= 0x4e00 && u <= 0x9fff) || (u >= 0x3400 && u <= 0x4dbf) || (u >= 0xf900 && u <= 0xfaff)
        || (u >= 0x20000 && u <= 0x3ffff) || u == 0x3005)
        return CharKind::Han;
    if (u == U'_' || QChar::isLetterOrNumber(u) || QChar::isMark(u))
        return CharKind::Word;
    if (QChar::isSpace(u))
        return CharKind::Space;
    return CharKind::Other;
}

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
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(1);
    updateScrollBars();
}

TextView::~TextView() = default;

void TextView::setText(const QString &text)
{
    setText(text, buildRowIndex(text));
}

void TextView::setText(const QString &text, RowIndex index)
{
    using text_view_accessibility::kValueCap;
    const bool hadSelection = m_anchor != m_cursor;
    const QString oldText = QAccessible::isActive() ? m_text.left(kValueCap) : QString();

    m_text = text;
    m_index = std::move(index);
    const auto &starts = m_index.starts;
    const bool plausible = m_text.isEmpty()
        ? starts.empty()
        : (!starts.empty() && starts.front() == 0 && starts.back() < m_text.size()
           && std::adjacent_find(starts.begin(), starts.end(), std::greater_equal<>()) == starts.end());
    if (!plausible) {
        qWarning("TextView::setText: the row index does not belong to the text; rebuilding it");
        m_index = buildRowIndex(m_text);
    }

    m_history.clear();
    m_anchor = m_cursor = 0;
    m_cursorAtRowEnd = false;
    m_desiredX = -1;
    m_dragging = false;
    m_autoScrollTimer.stop();
    m_layouts.clear();
    measureContentWidth();
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();

    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent update(this, 0, oldText, m_text.left(kValueCap));
        update.setCursorPosition(0);
        QAccessible::updateAccessibility(&update);
        QAccessibleValueChangeEvent value(this, m_text.left(kValueCap));
        QAccessible::updateAccessibility(&value);
    }

    emit textChanged();
    if (hadSelection)
        emit selectionChanged();
}

void TextView::clear()
{
    setText(QString());
}

qsizetype TextView::rowCount() const
{
    return qsizetype(m_index.starts.size());
}

QString TextView::selectedText() const
{
    return m_text.mid(selectionStart(), selectionEnd() - selectionStart());
}

qsizetype TextView::selectionStart() const
{
    return std::min(m_anchor, m_cursor);
}

qsizetype TextView::selectionEnd() const
{
    return std::max(m_anchor, m_cursor);
}

void TextView::setSelection(qsizetype start, qsizetype end)
{
    const qsizetype n = m_text.size();
    setAnchorAndCursor(std::clamp<qsizetype>(start, 0, n), std::clamp<qsizetype>(end, 0, n));
    m_desiredX = -1;
    ensurePositionVisible(m_cursor);
}

void TextView::copy() const
{
    if (selectionStart() == selectionEnd())
        return;
    QGuiApplication::clipboard()->setText(selectedText());
}

void TextView::selectAll()
{
    setAnchorAndCursor(0, m_text.size());
    m_desiredX = -1;
}

// ---- row geometry ----------------------------------------------------------------------

qsizetype TextView::rowOf(qsizetype pos) const
{
    const auto &starts = m_index.starts;
    if (starts.empty())
        return 0;
    if (pos >= m_text.size() && shownRowCount() > rowCount())
        return rowCount();
    const auto it = std::upper_bound(starts.begin(), starts.end(), pos);
    return it == starts.begin() ? 0 : qsizetype(it - starts.begin()) - 1;
}

qsizetype TextView::rowStart(qsizetype row) const
{
    if (row < 0 || row >= rowCount())
        return row < 0 ? 0 : m_text.size();
    return m_index.starts[size_t(row)];
}

qsizetype TextView::rowEnd(qsizetype row) const
{
    return row + 1 < rowCount() ? m_index.starts[size_t(row + 1)] : m_text.size();
}

qsizetype TextView::rowDisplayEnd(qsizetype row) const
{
    const qsizetype start = rowStart(row);
    qsizetype end = rowEnd(row);
    if (end > start && m_text.at(end - 1) == u'\n') {
        --end;
        if (end > start && m_text.at(end - 1) == u'\r')
            --end;
    }
    return end;
}

qsizetype TextView::shownRowCount() const
{
    const bool openRow = !m_readOnly && (m_text.isEmpty() || m_text.back() == u'\n');
    return rowCount() + (openRow ? 1 : 0);
}

int TextView::rowHeight() const
{
    return std::max(1, fontMetrics().lineSpacing());
}

int TextView::visibleRows() const
{
    return std::max(1, viewport()->height() / rowHeight());
}

qsizetype TextView::firstVisibleRow() const
{
    return verticalScrollBar()->value();
}

int TextView::textOriginX() const
{
    return kLeftMargin - horizontalScrollBar()->value();
}

QTextLayout &TextView::layoutForRow(qsizetype row) const
{
    if (auto it = m_layouts.find(row); it != m_layouts.end())
        return *it->second;
    std::unique_ptr<QTextLayout> layout = makeRowLayout(row);
    noteRowWidth(layout->lineAt(0).naturalTextWidth());
    return *m_layouts.emplace(row, std::move(layout)).first->second;
}

std::unique_ptr<QTextLayout> TextView::makeRowLayout(qsizetype row, qsizetype column,
                                                     const QString &insert) const
{
    const qsizetype start = rowStart(row);
    QString content = m_text.mid(start, rowDisplayEnd(row) - start);
    makeDrawable(content);

    QList<QTextLayout::FormatRange> formats;
    if (!insert.isEmpty()) {
        content.insert(column, insert);
        // The input method's own look for the composed text where it gives one, else the
        // usual underline.
        for (const QInputMethodEvent::Attribute &attribute : m_preeditFormats) {
            const QTextCharFormat format = attribute.value.value<QTextFormat>().toCharFormat();
            const int from = std::clamp(attribute.start, 0, int(insert.size()));
            const int length = std::clamp(attribute.length, 0, int(insert.size()) - from);
            if (format.isValid() && length > 0)
                formats.append({int(column) + from, length, format});
        }
        if (formats.isEmpty()) {
            QTextCharFormat underline;
            underline.setFontUnderline(true);
            formats.append({int(column), int(insert.size()), underline});
        }
    }
    auto layout = std::make_unique<QTextLayout>(content, font(), viewport());
    layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setTabStopDistance(8 * fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(kUnwrappedLineWidth);
    // Rows whose glyphs come from a fallback font (CJK, for one) get a taller line; pinning
    // the baseline to the widget font's keeps every row's text on one grid.
    line.setPosition(QPointF(0, fontMetrics().ascent() - line.ascent()));
    layout->endLayout();
    return layout;
}

void TextView::trimLayoutCache(qsizetype keepFirst, qsizetype keepLast) const
{
    // Some slack keeps a few rows around so scrolling back and forth does not re-shape.
    if (m_layouts.size() <= size_t(3 * (keepLast - keepFirst + 1) + 16))
        return;
    for (auto it = m_layouts.begin(); it != m_layouts.end();) {
        if (it->first < keepFirst || it->first > keepLast)
            it = m_layouts.erase(it);
        else
            ++it;
    }
}

void TextView::noteRowWidth(qreal width) const
{
    if (width <= m_contentWidth)
        return;
    m_contentWidth = width;
    if (m_scrollBarUpdatePending)
        return;
    // Laid out while painting, perhaps: changing scroll bar ranges right now would resize the
    // viewport under the painter, so the range follows a moment later.
    m_scrollBarUpdatePending = true;
    auto *self = const_cast<TextView *>(this);
    QMetaObject::invokeMethod(
        self,
        [self] {
            if (self->m_scrollBarUpdatePending)
                self->updateScrollBars();
        },
        Qt::QueuedConnection);
}

void TextView::measureContentWidth()
{
    m_contentWidth = 0;
    const qsizetype longest = m_index.longestRow;
    if (longest <= 0)
        return;
    // Characters times the average width undercounts tabs and full-width characters, so
    // the longest row is also laid out for real; other rows widen the range once laid out.
    m_contentWidth = qreal(longest) * fontMetrics().averageCharWidth();
    for (qsizetype row = 0, rows = rowCount(); row < rows; ++row) {
        if (rowDisplayEnd(row) - rowStart(row) == longest) {
            layoutForRow(row);
            break;
        }
    }
}

void TextView::updateScrollBars()
{
    m_scrollBarUpdatePending = false;
    const int pageRows = visibleRows();
    QScrollBar *vertical = verticalScrollBar();
    vertical->setRange(0, toInt(std::max<qsizetype>(0, shownRowCount() - pageRows)));
    vertical->setPageStep(pageRows);
    vertical->setSingleStep(1);

    const int caretWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    const qsizetype contentWidth = qsizetype(std::ceil(m_contentWidth)) + 2 * kLeftMargin + caretWidth;
    const int viewWidth = viewport()->width();
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setRange(0, toInt(std::max<qsizetype>(0, contentWidth - viewWidth)));
    horizontal->setPageStep(std::max(1, viewWidth));
    horizontal->setSingleStep(std::max(1, 2 * fontMetrics().averageCharWidth()));
}

// ---- positions -------------------------------------------------------------------------

qsizetype TextView::visualRowOf(qsizetype pos, bool atRowEnd) const
{
    const qsizetype row = rowOf(pos);
    if (atRowEnd && row > 0 && rowStart(row) == pos && rowDisplayEnd(row - 1) == pos)
        return row - 1;
    return row;
}

qreal TextView::xInRow(qsizetype row, qsizetype pos) const
{
    const qsizetype start = rowStart(row);
    const qsizetype column = std::clamp<qsizetype>(pos - start, 0, rowDisplayEnd(row) - start);
    return layoutForRow(row).lineAt(0).cursorToX(int(column));
}

qreal TextView::xOfPosition(qsizetype pos) const
{
    return xInRow(rowOf(pos), pos);
}

qsizetype TextView::positionInRowAtX(qsizetype row, qreal x) const
{
    if (rowCount() == 0)
        return 0;
    const qsizetype start = rowStart(row);
    const int column = layoutForRow(row).lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
    return std::clamp<qsizetype>(start + column, start, rowDisplayEnd(row));
}

qsizetype TextView::positionAt(QPointF viewportPoint, bool *atRowEnd) const
{
    if (atRowEnd)
        *atRowEnd = false;
    const qsizetype rows = shownRowCount();
    if (rows == 0)
        return 0;
    const qsizetype row = firstVisibleRow() + qsizetype(std::floor(viewportPoint.y() / rowHeight()));
    if (row < 0)
        return 0;
    if (row >= rows)
        return m_text.size();
    const qsizetype pos = positionInRowAtX(row, viewportPoint.x() - textOriginX());
    if (atRowEnd)
        *atRowEnd = rowOf(pos) != row;
    return pos;
}

QRect TextView::caretRect(qsizetype pos, bool atRowEnd) const
{
    const qsizetype row = visualRowOf(pos, atRowEnd);
    const int x = textOriginX() + int(std::floor(xInRow(row, pos)));
    const int y = toInt((row - firstVisibleRow()) * rowHeight());
    const int width = std::max(1, style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this));
    return QRect(x, y, width, rowHeight());
}

qsizetype TextView::nextPosition(qsizetype pos) const
{
    if (pos >= m_text.size())
        return m_text.size();
    const qsizetype row = rowOf(pos);
    const qsizetype start = rowStart(row);
    const qsizetype displayEnd = rowDisplayEnd(row);
    if (pos >= displayEnd)
        return rowEnd(row); // over the newline, "\r\n" being one step
    // The layout knows grapheme clusters: a base letter and its combining marks, or a
    // surrogate pair, are one step.
    return start + layoutForRow(row).nextCursorPosition(int(pos - start));
}

qsizetype TextView::previousPosition(qsizetype pos) const
{
    if (pos <= 0)
        return 0;
    const qsizetype row = rowOf(pos);
    const qsizetype start = rowStart(row);
    const qsizetype displayEnd = rowDisplayEnd(row);
    if (pos > displayEnd)
        return displayEnd;
    if (pos > start)
        return start + layoutForRow(row).previousCursorPosition(int(pos - start));
    const qsizetype previousStart = rowStart(row - 1);
    const qsizetype previousEnd = rowDisplayEnd(row - 1);
    if (previousEnd < pos)
        return previousEnd; // back over a newline
    // A long line cut into rows: step back inside the row before.
    return previousStart + layoutForRow(row - 1).previousCursorPosition(int(previousEnd - previousStart));
}

qsizetype TextView::nextWordPosition(qsizetype pos) const
{
    if (pos >= m_text.size())
        return m_text.size();
    const qsizetype row = rowOf(pos);
    const qsizetype start = rowStart(row);
    if (pos >= rowDisplayEnd(row))
        return rowEnd(row);
    return start + layoutForRow(row).nextCursorPosition(int(pos - start), QTextLayout::SkipWords);
}

qsizetype TextView::previousWordPosition(qsizetype pos) const
{
    if (pos <= 0)
        return 0;
    const qsizetype row = rowOf(pos);
    const qsizetype start = rowStart(row);
    const qsizetype displayEnd = rowDisplayEnd(row);
    if (pos > start && pos <= displayEnd)
        return start + layoutForRow(row).previousCursorPosition(int(pos - start), QTextLayout::SkipWords);
    return previousPosition(pos);
}

std::pair<qsizetype, qsizetype> TextView::wordAt(qsizetype pos) const
{
    const qsizetype row = rowOf(pos);
    const qsizetype start = rowStart(row);
    const qsizetype end = rowDisplayEnd(row);
    if (start == end)
        return {pos, pos};
    qsizetype at = std::clamp<qsizetype>(pos, start, end - 1);
    if (at > start && QChar::isLowSurrogate(m_text.at(at).unicode())
        && QChar::isHighSurrogate(m_text.at(at - 1).unicode()))
        --at;

    // Code point starting at i and its length in UTF-16 units.
    const auto codePointAt = [&](qsizetype i) -> std::pair<char32_t, int> {
        const char16_t u = m_text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < end && QChar::isLowSurrogate(m_text.at(i + 1).unicode()))
            return {QChar::surrogateToUcs4(u, m_text.at(i + 1).unicode()), 2};
        return {u, 1};
    };
    const auto [first, firstLength] = codePointAt(at);
    const CharKind kind = kindOf(first);
    qsizetype wordStart = at;
    qsizetype wordEnd = at + firstLength;
    if (kind == CharKind::Other)
        return {wordStart, wordEnd};

    while (wordEnd < end) {
        const auto [u, length] = codePointAt(wordEnd);
        const CharKind next = kindOf(u);
        // The long vowel mark belongs to kana words written in either script.
        if (next != kind && !(u == 0x30fc && kind == CharKind::Hiragana))
            break;
        wordEnd += length;
    }
    while (wordStart > start) {
        qsizetype i = wordStart - 1;
        if (i > start && QChar::isLowSurrogate(m_text.at(i).unicode())
            && QChar::isHighSurrogate(m_text.at(i - 1).unicode()))
            --i;
        if (kindOf(codePointAt(i).first) != kind)
            break;
        wordStart = i;
    }
    return {wordStart, wordEnd};
}

// ---- selection and scrolling -----------------------------------------------------------

void TextView::setAnchorAndCursor(qsizetype anchor, qsizetype cursor, bool atRowEnd)
{
    const qsizetype oldStart = selectionStart();
    const qsizetype oldEnd = selectionEnd();
    const qsizetype oldCursor = m_cursor;
    const bool oldAtRowEnd = m_cursorAtRowEnd;
    m_anchor = anchor;
    m_cursor = cursor;
    m_cursorAtRowEnd = atRowEnd && visualRowOf(cursor, true) != rowOf(cursor);
    const bool selectionMoved = oldStart != selectionStart() || oldEnd != selectionEnd();
    if (!selectionMoved && oldCursor == m_cursor) {
        if (oldAtRowEnd != m_cursorAtRowEnd)
            viewport()->update();
        return;
    }
    if (!m_editing)
        m_history.seal(); // typing somewhere else is a new step
    restartCaretBlink();
    viewport()->update();
    if (!m_readOnly)
        updateMicroFocus();

    if (QAccessible::isActive()) {
        if (selectionMoved) {
            QAccessibleTextSelectionEvent event(this, toInt(selectionStart()), toInt(selectionEnd()));
            event.setCursorPosition(toInt(m_cursor));
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextCursorEvent event(this, toInt(m_cursor));
            QAccessible::updateAccessibility(&event);
        }
    }
    if (selectionMoved)
        emit selectionChanged();
}

void TextView::moveCursor(qsizetype pos, bool keepAnchor, bool atRowEnd)
{
    setAnchorAndCursor(keepAnchor ? m_anchor : pos, pos, atRowEnd);
    ensurePositionVisible(pos, m_cursorAtRowEnd);
}

void TextView::ensurePositionVisible(qsizetype pos, bool atRowEnd)
{
    const qsizetype row = visualRowOf(pos, atRowEnd);
    const int pageRows = visibleRows();
    QScrollBar *vertical = verticalScrollBar();
    if (row < vertical->value())
        vertical->setValue(toInt(row));
    else if (row >= qsizetype(vertical->value()) + pageRows)
        vertical->setValue(toInt(row - pageRows + 1));

    const int x = kLeftMargin + int(std::floor(xInRow(row, pos)));
    if (m_scrollBarUpdatePending)
        updateScrollBars(); // the row just laid out may be wider than the range knew
    QScrollBar *horizontal = horizontalScrollBar();
    const int viewWidth = viewport()->width();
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
    const qsizetype rows = shownRowCount();
    const int originX = textOriginX();
    const qsizetype selStart = selectionStart();
    const qsizetype selEnd = selectionEnd();
    const qreal newlineWidth = fontMetrics().horizontalAdvance(QLatin1Char(' '));
    const qsizetype caretRow = visualRowOf(m_cursor, m_cursorAtRowEnd);

    const qsizetype from = first + std::max(0, area.top() / lineHeight);
    const qsizetype to = std::min(rows - 1, first + area.bottom() / lineHeight);
    for (qsizetype row = from; row <= to; ++row) {
        const int y = toInt((row - first) * lineHeight);
        const qsizetype start = rowStart(row);
        const qsizetype displayEnd = rowDisplayEnd(row);
        QTextLayout &layout = layoutForRow(row);

        QList<QTextLayout::FormatRange> selections;
        if (selStart < selEnd) {
            const qsizetype a = std::max(selStart, start);
            const qsizetype b = std::min(selEnd, displayEnd);
            if (a < b) {
                QTextLayout::FormatRange range;
                range.start = int(a - start);
                range.length = int(b - a);
                range.format.setBackground(pal.highlight());
                range.format.setForeground(pal.highlightedText());
                selections.append(range);
            }
            // A selected newline shows as a little block past the row's end, so that a
            // selection covering whole lines looks like it.
            if (selStart < rowEnd(row) && selEnd > displayEnd && rowEnd(row) > displayEnd) {
                const qreal x = originX + layout.lineAt(0).naturalTextWidth();
                painter.fillRect(QRectF(x, y, newlineWidth, lineHeight), pal.highlight());
            }
        }
        if (!m_preedit.isEmpty() && row == caretRow) {
            // The composed text goes in at the caret, pushing the rest of the row along.
            const qsizetype column = m_cursor - start;
            for (QTextLayout::FormatRange &range : selections) {
                if (range.start >= column)
                    range.start += int(m_preedit.size());
            }
            makeRowLayout(row, column, m_preedit)->draw(&painter, QPointF(originX, y), selections);
        } else {
            layout.draw(&painter, QPointF(originX, y), selections);
        }
    }

    if (caretDrawn()) {
        const QRect caret = composingCaretRect();
        if (caret.intersects(area))
            painter.fillRect(caret, pal.text());
    }

    const qsizetype keep = std::max<qsizetype>(to - from + 1, visibleRows());
    trimLayoutCache(first - keep, first + 2 * keep);
}

void TextView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

bool TextView::handleMoveKey(QKeyEvent *event)
{
    enum Move { NextChar, PreviousChar, NextWord, PreviousWord, NextRow, PreviousRow, NextPage,
                PreviousPage, RowStart, RowEnd, TextStart, TextEnd };
    struct Binding
    {
        QKeySequence::StandardKey move;
        QKeySequence::StandardKey select;
        Move what;
    };
    static const Binding bindings[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar, NextChar},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar, PreviousChar},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord, NextWord},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord, PreviousWord},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine, NextRow},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine, PreviousRow},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage, NextPage},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage, PreviousPage},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine, RowStart},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine, RowEnd},
        {QKeySequence::MoveToStartOfBlock, QKeySequence::SelectStartOfBlock, RowStart},
        {QKeySequence::MoveToEndOfBlock, QKeySequence::SelectEndOfBlock, RowEnd},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument, TextStart},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument, TextEnd},
    };

    const Binding *hit = nullptr;
    bool select = false;
    for (const Binding &binding : bindings) {
        if (event->matches(binding.move)) {
            hit = &binding;
            break;
        }
        if (event->matches(binding.select)) {
            hit = &binding;
            select = true;
            break;
        }
    }
    if (!hit)
        return false;
    if (event->type() == QEvent::ShortcutOverride)
        return true; // only asked whether the key is ours

    const qsizetype row = visualRowOf(m_cursor, m_cursorAtRowEnd);
    // Up, Down and the page keys keep the caret's column, even across short rows.
    const auto rowsAway = [&](qsizetype delta) {
        const qreal x = m_desiredX >= 0 ? m_desiredX : xInRow(row, m_cursor);
        const qsizetype target = row + delta;
        qsizetype pos;
        if (target < 0)
            pos = 0;
        else if (target >= rowCount())
            pos = m_text.size();
        else
            pos = positionInRowAtX(target, x);
        moveCursor(pos, select, target < rowCount() && rowOf(pos) != target);
        m_desiredX = x;
    };

    switch (hit->what) {
    case NextChar:
        moveCursor(nextPosition(m_cursor), select);
        break;
    case PreviousChar:
        moveCursor(previousPosition(m_cursor), select);
        break;
    case NextWord:
        moveCursor(nextWordPosition(m_cursor), select);
        break;
    case PreviousWord:
        moveCursor(previousWordPosition(m_cursor), select);
        break;
    case NextRow:
        rowsAway(1);
        return true;
    case PreviousRow:
        rowsAway(-1);
        return true;
    case NextPage:
        verticalScrollBar()->setValue(verticalScrollBar()->value() + visibleRows());
        rowsAway(visibleRows());
        return true;
    case PreviousPage:
        verticalScrollBar()->setValue(verticalScrollBar()->value() - visibleRows());
        rowsAway(-visibleRows());
        return true;
    case RowStart:
        moveCursor(rowStart(row), select);
        break;
    case RowEnd:
        moveCursor(rowCount() == 0 ? 0 : rowDisplayEnd(row), select, true);
        break;
    case TextStart:
        moveCursor(0, select);
        break;
    case TextEnd:
        moveCursor(m_text.size(), select);
        break;
    }
    m_desiredX = -1;
    return true;
}

void TextView::keyPressEvent(QKeyEvent *event)
{
    if (handleEditKey(event)) {
        event->accept();
        return;
    }
    if (event == QKeySequence::Copy) {
        copy();
        event->accept();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        event->accept();
        return;
    }
    if (handleMoveKey(event)) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

bool TextView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys this view acts on win over window-wide shortcuts bound to the same keys while
        // it has the focus.
        auto *key = static_cast<QKeyEvent *>(event);
        key->ignore();
        if (key == QKeySequence::Copy || key == QKeySequence::SelectAll || handleMoveKey(key)
            || handleEditKey(key)) {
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
    moveCursor(pos, event->modifiers() & Qt::ShiftModifier, atRowEnd);
    m_desiredX = -1;
    m_dragging = true;
    m_lastDragPoint = event->position();
    event->accept();
}

void TextView::mouseMoveEvent(QMouseEvent *event)
{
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
    if (std::exchange(m_dragging, false)) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (clipboard->supportsSelection() && selectionStart() != selectionEnd())
            clipboard->setText(selectedText(), QClipboard::Selection);
    }
    event->accept();
}

void TextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    const auto [start, end] = wordAt(positionAt(event->position()));
    setAnchorAndCursor(start, end);
    m_desiredX = -1;
    m_dragging = false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && start != end)
        clipboard->setText(selectedText(), QClipboard::Selection);
    event->accept();
}

void TextView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_caretTimer.timerId()) {
        m_caretBlinkOn = !m_caretBlinkOn;
        viewport()->update(composingCaretRect());
        return;
    }
    if (event->timerId() != m_autoScrollTimer.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    if (!m_dragging) {
        m_autoScrollTimer.stop();
        return;
    }
    const QRect area = viewport()->rect();
    const int lineHeight = rowHeight();
    // Further out scrolls faster, as a user reaching for distant text expects.
    if (m_lastDragPoint.y() < area.top()) {
        const int rows = 1 + int(area.top() - m_lastDragPoint.y()) / lineHeight;
        verticalScrollBar()->setValue(verticalScrollBar()->value() - rows);
    } else if (m_lastDragPoint.y() > area.bottom()) {
        const int rows = 1 + int(m_lastDragPoint.y() - area.bottom()) / lineHeight;
        verticalScrollBar()->setValue(verticalScrollBar()->value() + rows);
    }
    dragTo(m_lastDragPoint);
}

void TextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    const bool hasSelection = selectionStart() != selectionEnd();
    const auto add = [&](const QString &text, QKeySequence::StandardKey key, bool enabled,
                         auto act) {
        QAction *action = menu.addAction(text, this, act);
        action->setShortcut(key);
        action->setEnabled(enabled);
    };
    if (!m_readOnly) {
        add(tr("元に戻す"), QKeySequence::Undo, isUndoAvailable(), [this] { undo(); });
        add(tr("やり直し"), QKeySequence::Redo, isRedoAvailable(), [this] { redo(); });
        menu.addSeparator();
        add(tr("切り取り"), QKeySequence::Cut, hasSelection, [this] { cut(); });
    }
    add(tr("コピー"), QKeySequence::Copy, hasSelection, [this] { copy(); });
    if (!m_readOnly) {
        const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
        add(tr("貼り付け"), QKeySequence::Paste, clipboard && clipboard->hasText(),
            [this] { paste(); });
        add(tr("削除"), QKeySequence::Delete, hasSelection, [this] {
            replaceRange(selectionStart(), selectionEnd(), QString(), EditHistory::Kind::Other);
        });
        menu.addSeparator();
    }
    add(tr("すべて選択"), QKeySequence::SelectAll, !m_text.isEmpty(), [this] { selectAll(); });
    // Opened from the keyboard, the menu belongs at the caret rather than wherever the
    // mouse pointer happens to rest.
    QPoint where = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        const QRect caret = caretRect(m_cursor, m_cursorAtRowEnd);
        if (viewport()->rect().intersects(caret))
            where = viewport()->mapToGlobal(caret.bottomLeft());
    }
    menu.exec(where);
    event->accept();
}

void TextView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartCaretBlink();
    viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_caretTimer.stop();
    viewport()->update();
}

void TextView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_layouts.clear();
        m_desiredX = -1;
        measureContentWidth();
        updateScrollBars();
        viewport()->update();
    }
}

void TextView::scrollContentsBy(int, int)
{
    viewport()->update();
}
