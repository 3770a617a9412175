#include "ui/text_view/row_layouts.h"

#include "ui/text_view/drawn_characters.h"

#include <QFontMetrics>
#include <QTextOption>

#include <algorithm>

namespace {

// Wide enough that no row (at most a few thousand characters) ever wraps, small enough to
// stay inside QTextLayout's fixed-point range.
constexpr qreal kUnwrappedLineWidth = 1.0e7;

} // namespace

RowLayouts::RowLayouts(const TextRows &rows)
    : m_rows(rows)
{
}

RowLayouts::~RowLayouts() = default;

void RowLayouts::setFont(const QFont &font, QPaintDevice *device)
{
    m_font = font;
    m_device = device;
    m_layouts.clear();
}

QString RowLayouts::drawnText(qsizetype row) const
{
    QString content = m_rows.rowText(row);
    makeDrawable(content);
    return content;
}

QTextLayout &RowLayouts::layoutOf(qsizetype row) const
{
    if (auto it = m_layouts.find(row); it != m_layouts.end())
        return *it->second;
    std::unique_ptr<QTextLayout> layout = makeLayout(drawnText(row), {});
    noteRowWidth(layout->lineAt(0).naturalTextWidth());
    return *m_layouts.emplace(row, std::move(layout)).first->second;
}

std::unique_ptr<QTextLayout>
RowLayouts::layoutWithInsert(qsizetype row, qsizetype column, const QString &insert,
                             const QList<QTextLayout::FormatRange> &insertFormats) const
{
    QString content = drawnText(row);
    content.insert(column, insert);
    std::unique_ptr<QTextLayout> layout = makeLayout(std::move(content), insertFormats);
    // The row grows while it shows what is being composed; the caret at its end must be
    // reachable by scrolling.
    noteRowWidth(layout->lineAt(0).naturalTextWidth());
    return layout;
}

std::unique_ptr<QTextLayout>
RowLayouts::makeLayout(QString content, const QList<QTextLayout::FormatRange> &formats) const
{
    const QFontMetrics metrics(m_font);
    auto layout = std::make_unique<QTextLayout>(content, m_font, m_device);
    layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setTabStopDistance(8 * metrics.horizontalAdvance(QLatin1Char(' ')));
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(kUnwrappedLineWidth);
    // Rows whose glyphs come from a fallback font (CJK, for one) get a taller line; pinning
    // the baseline to the widget font's keeps every row's text on one grid.
    line.setPosition(QPointF(0, metrics.ascent() - line.ascent()));
    layout->endLayout();
    return layout;
}

qreal RowLayouts::xOf(qsizetype row, qsizetype pos) const
{
    const qsizetype end = m_rows.rowDisplayEnd(row);
    const qsizetype column = m_rows.columnOf(row, std::min(pos, end));
    return layoutOf(row).lineAt(0).cursorToX(int(column));
}

qsizetype RowLayouts::positionAtX(qsizetype row, qreal x) const
{
    if (m_rows.rowCount() == 0)
        return 0;
    const int column = layoutOf(row).lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
    return m_rows.positionOfColumn(row, column);
}

void RowLayouts::measureContentWidth()
{
    m_contentWidth = 0;
    const qsizetype longest = m_rows.index().longestRow;
    if (longest <= 0)
        return;
    // Characters times the average width undercounts tabs and full-width characters, so
    // the longest row is also laid out for real; other rows widen the range once laid out.
    m_contentWidth = qreal(longest) * QFontMetrics(m_font).averageCharWidth();
    if (const qsizetype row = m_rows.aLongestRow(); row >= 0)
        layoutOf(row);
}

void RowLayouts::noteRowWidth(qreal width) const
{
    if (width <= m_contentWidth)
        return;
    m_contentWidth = width;
    if (m_widened)
        m_widened();
}

void RowLayouts::trim(qsizetype first, qsizetype last) const
{
    // Some slack keeps a few rows around so scrolling back and forth does not re-shape.
    if (m_layouts.size() <= size_t(3 * (last - first + 1) + 16))
        return;
    for (auto it = m_layouts.begin(); it != m_layouts.end();) {
        if (it->first < first || it->first > last)
            it = m_layouts.erase(it);
        else
            ++it;
    }
}

void RowLayouts::follow(const RowSplice &splice)
{
    const qsizetype touchedEnd = splice.first + splice.removedRows;
    const qsizetype shift = splice.insertedRows - splice.removedRows;
    // The cache holds only a few screens of rows, so renumbering costs nothing next to the
    // edit.
    decltype(m_layouts) kept;
    for (auto &[row, layout] : m_layouts) {
        if (row < splice.first)
            kept.emplace(row, std::move(layout));
        else if (row >= touchedEnd)
            kept.emplace(row + shift, std::move(layout));
    }
    m_layouts = std::move(kept);
}
