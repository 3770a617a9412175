/*
 * Draws a comparison as an inline diff in a scroll area where the vertical bar counts rows, not
 * pixels, so its value is the first visible row. paintEvent builds only the rows that touch the
 * repaint area, through shownRow. shownRow turns a DiffRows entry into numbers, a sign and text
 * read from the input or result document, and for paired changed lines gets character marks from
 * marksOf, which caches them. Navigation sets m_current, scrolls so the change's first row sits a
 * little below the top, and emits currentChangeChanged. The widest row painted so far sets the
 * horizontal range, updated through a queued call.
 */
#include "ui/diff/diff_view.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/diff/line_classes.h"
#include "core/document/row_index.h"
#include "ui/text_view/drawn_characters.h"

namespace {

// Tints that read on light palettes with the palette's own text over them: the rows of a
// change, and stronger, the characters that differ inside them.
const QColor kRemovedRow(0xFF, 0xE6, 0xE6);
const QColor kRemovedMark(0xFF, 0xAA, 0xAA);
const QColor kAddedRow(0xE2, 0xF8, 0xE2);
const QColor kAddedMark(0x9E, 0xE8, 0x9E);
const QColor kGutter(0xF2, 0xF2, 0xF2);
const QColor kGutterText(0x70, 0x70, 0x70);

// Gap between the gutter and the start of the text.
constexpr int kTextMargin = 4;
// Space around each gutter column: the two line numbers and the sign.
constexpr int kColumnPadding = 6;
// Rows of context kept above a change gone to, so that it shows where it stands.
constexpr std::size_t kRowsAboveChange = 2;
// Marks kept for rows painted lately; a screenful needs a few dozen.
constexpr std::size_t kMostKeptMarks = 512;

// Scroll bars take int while row counts are size_t; larger values saturate at the int maximum.
int clampToInt(std::size_t value)
{
    return int(std::min<std::size_t>(value, std::size_t(std::numeric_limits<int>::max())));
}

QString numberText(std::size_t line)
{
    return QString::number(qulonglong(line + 1));
}

} // namespace

DiffView::DiffView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("DiffView"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("差分"));
    viewport()->setBackgroundRole(QPalette::Base);
    // paintEvent fills the area with the base colour itself.
    viewport()->setAutoFillBackground(false);
    // One step per row, because the bar's value is a row index.
    verticalScrollBar()->setSingleStep(1);
    updateScrollBars();
}

// Also used to clear. The current change, the marks cache and the measured width belong to the old
// texts, so all are reset and the view returns to the top.
void DiffView::setComparison(olvenar::TextDocument input, olvenar::TextDocument result,
                             std::shared_ptr<const olvenar::DiffRows> rows)
{
    m_input = std::move(input);
    m_result = std::move(result);
    m_rows = std::move(rows);
    m_inputLines = olvenar::LineCountOf(m_input);
    m_resultLines = olvenar::LineCountOf(m_result);
    m_current.reset();
    m_marks.clear();
    m_widest = 0;
    // The range is set for the new row count before the values go back to 0.
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    // Emitted on a clear as well, so the summary's position drops to none.
    emit currentChangeChanged();
}

void DiffView::clearComparison()
{
    setComparison({}, {}, nullptr);
}

std::size_t DiffView::firstVisibleRow() const
{
    return std::size_t(verticalScrollBar()->value());
}

void DiffView::showChange(std::size_t change)
{
    if (!m_rows || change >= m_rows->changeCount())
        return;
    const std::size_t row = m_rows->firstRowOf(change);
    // Example: a change whose first row is 10 scrolls to row 8, and one at row 1 scrolls to 0;
    // near the end, the bar's range stops the scroll sooner.
    verticalScrollBar()->setValue(clampToInt(row > kRowsAboveChange ? row - kRowsAboveChange : 0));
    horizontalScrollBar()->setValue(0);
    m_current = change;
    viewport()->update();
    emit currentChangeChanged();
}

void DiffView::showNextChange()
{
    const std::size_t count = changeCount();
    // Zero also covers the case with no rows, so m_rows is set below this check.
    if (count == 0)
        return;
    // With a current change it wraps from the last to 0; without one it takes what changeFrom
    // gives for the top row on screen, or change 0 when it gives none.
    if (m_current)
        showChange((*m_current + 1) % count);
    else
        showChange(m_rows->changeFrom(firstVisibleRow()).value_or(0));
}

void DiffView::showPreviousChange()
{
    const std::size_t count = changeCount();
    if (count == 0)
        return;
    if (m_current) {
        // Adding count before subtracting keeps the size_t from wrapping: from 0 of 5 gives (0 + 5
        // − 1) % 5 = 4.
        showChange((*m_current + count - 1) % count);
        return;
    }
    // The last change above the rows on screen, or round to the last of all.
    const std::size_t below = m_rows->changeFrom(firstVisibleRow()).value_or(count);
    // Example: below = 0 means no change sits above the screen, so it goes round to count − 1.
    showChange(below == 0 ? count - 1 : below - 1);
}

QString DiffView::lineText(const olvenar::TextDocument &text, std::size_t line) const
{
    const olvenar::LineSpan span = olvenar::LineSpanOf(text, line);
    std::size_t length = span.length;
    // Strips one trailing "\n" and a "\r" before it, so neither is drawn.
    if (length > 0 && text.byteAt(span.start + length - 1) == '\n') {
        --length;
        if (length > 0 && text.byteAt(span.start + length - 1) == '\r')
            --length;
    }
    // A row shows as much of a line as a text area's row holds; the result area shows it all.
    const bool cut = length > olvenar::kMaxRowBytes;
    if (cut)
        length = text.characterStart(span.start + olvenar::kMaxRowBytes) - span.start;
    QString shown = QString::fromStdU16String(text.utf16(span.start, length));
    makeDrawable(shown);
    if (cut)
        shown += QStringLiteral("…");
    return shown;
}

const olvenar::InlineMarks &DiffView::marksOf(std::size_t change, std::size_t lineInChange) const
{
    // The returned reference stays valid only until the next call, which may clear the map;
    // shownRow uses it before calling again.
    const auto key = std::make_pair(change, lineInChange);
    if (const auto kept = m_marks.find(key); kept != m_marks.end())
        return kept->second;
    // When full, the whole cache is dropped rather than one entry, which is cheap since a screen
    // needs a few dozen.
    if (m_marks.size() >= kMostKeptMarks)
        m_marks.clear();
    const olvenar::DiffHunk &hunk = m_rows->change(change);
    // Line i of the removed block is compared with line i of the added block: input line
    // inputStart + i against result line resultStart + i.
    const std::u16string removed =
        lineText(m_input, hunk.inputStart + lineInChange).toStdU16String();
    const std::u16string added =
        lineText(m_result, hunk.resultStart + lineInChange).toStdU16String();
    return m_marks.emplace(key, olvenar::MarkChangedCharacters(removed, added)).first->second;
}

DiffView::ShownRow DiffView::shownRow(std::size_t row) const
{
    ShownRow shown;
    // Rows past the end give an empty ShownRow with a null sign, which paintEvent draws without a
    // tint.
    if (!m_rows || row >= m_rows->rowCount())
        return shown;
    const olvenar::DiffRow at = m_rows->rowAt(row);
    // Common rows carry both numbers and take their text from the result.
    if (at.kind == olvenar::DiffRow::Kind::Common) {
        shown.inputNumber = numberText(at.inputLine);
        shown.resultNumber = numberText(at.resultLine);
        shown.sign = QLatin1Char(' ');
        shown.text = lineText(m_result, at.resultLine);
        return shown;
    }
    const bool removed = at.kind == olvenar::DiffRow::Kind::Removed;
    (removed ? shown.inputNumber : shown.resultNumber) =
        numberText(removed ? at.inputLine : at.resultLine);
    shown.sign = QLatin1Char(removed ? '-' : '+');
    shown.text = removed ? lineText(m_input, at.inputLine) : lineText(m_result, at.resultLine);
    // Paired with the line in the same place on the other side of the change, if it has one.
    const olvenar::DiffHunk &change = m_rows->change(at.change);
    if (at.lineInChange < (removed ? change.resultCount : change.inputCount)) {
        const olvenar::InlineMarks &marks = marksOf(at.change, at.lineInChange);
        for (const auto &[from, to] : removed ? marks.removed : marks.added) {
            // Clamped to the shown text, since a cut line ends earlier; empty ranges are dropped.
            const int end = std::min(int(to), int(shown.text.size()));
            if (int(from) < end)
                shown.marks.emplace_back(int(from), end);
        }
    }
    return shown;
}

int DiffView::rowHeight() const
{
    // At least 1, so the divisions by it in visibleRows and paintEvent never divide by zero.
    return std::max(1, fontMetrics().lineSpacing());
}

int DiffView::visibleRows() const
{
    return std::max(1, viewport()->height() / rowHeight());
}

int DiffView::gutterWidth() const
{
    // Sized for the largest line number of either text. Example: 1,204 lines gives 4 digits in
    // each number column, and an empty text still gets 1 digit.
    const std::size_t largest = std::max(m_inputLines, m_resultLines);
    const int digits = int(QString::number(qulonglong(std::max<std::size_t>(largest, 1))).size());
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    return 2 * (digits * digit + kColumnPadding) + fontMetrics().horizontalAdvance(QLatin1Char('+'))
           + kColumnPadding;
}

void DiffView::updateScrollBars()
{
    const int pageRows = visibleRows();
    const std::size_t rows = m_rows ? m_rows->rowCount() : 0;
    QScrollBar *vertical = verticalScrollBar();
    // The range counts top rows: with 100 rows and 30 on screen the value runs 0 to 70, so the
    // last row can reach the bottom.
    vertical->setRange(0, clampToInt(rows > std::size_t(pageRows) ? rows - pageRows : 0));
    vertical->setPageStep(pageRows);
    const int textWidth = viewport()->width() - gutterWidth() - kTextMargin;
    QScrollBar *horizontal = horizontalScrollBar();
    // Based only on the rows painted so far, so the range grows as wider rows come into view.
    horizontal->setRange(0, std::max(0, m_widest + 2 * kTextMargin - textWidth));
    horizontal->setPageStep(std::max(1, textWidth));
    horizontal->setSingleStep(std::max(1, 2 * fontMetrics().averageCharWidth()));
}

void DiffView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void DiffView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Widths measured with the old font no longer hold.
        m_widest = 0;
        updateScrollBars();
        viewport()->update();
    }
}

void DiffView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    const QPalette &pal = palette();
    painter.fillRect(area, pal.base());
    const int gutter = gutterWidth();
    painter.fillRect(QRect(0, area.top(), gutter, area.height()), kGutter);
    if (!m_rows)
        return;

    const int height = rowHeight();
    const std::size_t first = firstVisibleRow();
    const std::size_t rows = m_rows->rowCount();
    // Only rows touching the repaint rectangle are built. Example: height 20, area 40 to 99 and
    // first row 100 give rows 102 to 104.
    const std::size_t from = first + std::size_t(std::max(0, area.top() / height));
    const std::size_t to = std::min(rows, first + std::size_t(area.bottom() / height) + 1);
    // The width of one number column; the sign's cell starts at 2 * column.
    const int column = (gutter - fontMetrics().horizontalAdvance(QLatin1Char('+')) - kColumnPadding) / 2;
    // The text shifts left by the horizontal scroll value.
    const int textX = gutter + kTextMargin - horizontalScrollBar()->value();
    int widest = m_widest;

    for (std::size_t row = from; row < to; ++row) {
        const int y = int(row - first) * height;
        const ShownRow shown = shownRow(row);
        const bool removed = shown.sign == QLatin1Char('-');
        const bool added = shown.sign == QLatin1Char('+');
        if (removed || added)
            painter.fillRect(QRect(0, y, viewport()->width(), height),
                             removed ? kRemovedRow : kAddedRow);

        // Laid out as one unwrapped line, so that format ranges can tint the marked characters. It
        // is rebuilt on every paint.
        QTextLayout layout(shown.text, font(), viewport());
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QList<QTextLayout::FormatRange> marks;
        for (const auto &[markFrom, markTo] : shown.marks) {
            QTextLayout::FormatRange range;
            range.start = markFrom;
            range.length = markTo - markFrom;
            range.format.setBackground(removed ? kRemovedMark : kAddedMark);
            marks.append(range);
        }
        painter.setPen(pal.color(QPalette::Text));
        // Clipped to this row, right of the gutter, so glyphs cannot spill into the rows beside
        // it.
        painter.setClipRect(QRect(gutter, y, viewport()->width() - gutter, height));
        layout.draw(&painter, QPointF(textX, y), marks);
        painter.setClipping(false);
        // Records the natural width of each painted row; m_widest takes the largest once the loop
        // ends.
        widest = std::max(widest, int(std::ceil(layout.lineAt(0).naturalTextWidth())));

        // The gutter over the text's start, so that a text scrolled left passes under it.
        painter.fillRect(QRect(0, y, gutter, height),
                         removed ? kRemovedRow.darker(106) : added ? kAddedRow.darker(106) : kGutter);
        painter.setPen(kGutterText);
        painter.drawText(QRect(0, y, column - kColumnPadding / 2, height),
                         Qt::AlignRight | Qt::AlignVCenter, shown.inputNumber);
        painter.drawText(QRect(column, y, column - kColumnPadding / 2, height),
                         Qt::AlignRight | Qt::AlignVCenter, shown.resultNumber);
        painter.setPen(pal.color(QPalette::Text));
        painter.drawText(QRect(2 * column, y, gutter - 2 * column, height), Qt::AlignCenter,
                         QString(shown.sign));
    }
    if (widest > m_widest) {
        m_widest = widest;
        // Not while painting: a scroll bar that appears would resize the viewport under it.
        QMetaObject::invokeMethod(this, [this] { updateScrollBars(); }, Qt::QueuedConnection);
    }
}
