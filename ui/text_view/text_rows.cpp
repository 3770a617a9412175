/*
 * Maps UTF-8 byte positions in a TextDocument to the rows a view shows, and back. Each line is one
 * row, except the long lines the index lists, which are cut into rows of at most kMaxRowBytes
 * bytes. A line's first row is its line number plus the extra rows of the long lines before it, so
 * lookups binary-search the long-line list and never scan the text. reset installs a text with a
 * new or handed-in index. replace edits the text, measures only the lines it touched and reports a
 * RowSplice. Columns count UTF-16 units, as QString does.
 */
#include "ui/text_view/text_rows.h"

#include "core/document/utf8.h"

#include <algorithm>

using olvenar::TextDocument;

namespace {

QString toQString(const std::u16string &text)
{
    // QChar has the same 16-bit layout as char16_t, and QString copies the units it is given.
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

} // namespace

void TextRows::reset(TextDocument text)
{
    m_text = std::move(text);
    m_index = olvenar::BuildRowIndex(m_text);
}

void TextRows::reset(TextDocument text, RowIndex index)
{
    m_text = std::move(text);
    m_index = std::move(index);
    // Every listed line must be there and as long as listed: cheap to check, and enough to
    // catch rows handed over with the wrong text.
    const qsizetype lines = lineCount();
    bool plausible = true;
    qsizetype previous = -1;
    for (const olvenar::LongLine &line : m_index.longLines) {
        const qsizetype number = qsizetype(line.line);
        // Listed lines must strictly increase, lie inside the text and have the length the text
        // really has.
        if (number <= previous || number >= lines || lineLength(number) != qsizetype(line.length)) {
            plausible = false;
            break;
        }
        previous = number;
    }
    if (m_index.longestLine > 0 && qsizetype(m_index.longestLine) >= lines)
        plausible = false;
    // A one-buffer text must list as many long lines as its buffer does.
    if (const olvenar::TextBuffer *buffer = m_text.soleBuffer();
        buffer && buffer->longLines().size() != m_index.longLines.size())
        plausible = false;
    if (!plausible) {
        qWarning("TextView: the rows handed in do not belong to the text; measuring them anew");
        m_index = olvenar::BuildRowIndex(m_text);
    } else {
        // rowsBefore is never taken from the caller; it is always recounted here.
        olvenar::CountRowsBefore(m_index, 0);
    }
}

qsizetype TextRows::lineCount() const
{
    const qsizetype n = size();
    if (n == 0)
        return 0;
    // Newlines plus one unless the text ends in "\n": "a\nb" gives 1 + 1 = 2, "a\n" gives 1, and
    // an empty text gives 0.
    return qsizetype(m_text.newlineCount()) + (m_text.byteAt(std::size_t(n - 1)) == '\n' ? 0 : 1);
}

qsizetype TextRows::lineLength(qsizetype line) const
{
    const qsizetype start = qsizetype(m_text.lineStart(std::size_t(line)));
    const bool ended = line < qsizetype(m_text.newlineCount());
    const qsizetype end = ended ? qsizetype(m_text.lineStart(std::size_t(line + 1))) - 1 : size();
    qsizetype length = end - start;
    if (ended && length > 0 && m_text.byteAt(std::size_t(end - 1)) == '\r')
        --length;
    return length;
}

namespace {

// The long line at or after `line`, as the index lists them in the order of the lines.
template <class Lines>
auto longLineFrom(Lines &lines, qsizetype line)
{
    // This relies on the list being sorted by line and holding each line at most once.
    return std::lower_bound(lines.begin(), lines.end(), line,
                            [](const olvenar::LongLine &l, qsizetype n) { return qsizetype(l.line) < n; });
}

// The row that starts a long line, and the rows it takes.
qsizetype firstRowOf(const olvenar::LongLine &line)
{
    return qsizetype(line.line + line.rowsBefore);
}

qsizetype rowsOf(const olvenar::LongLine &line)
{
    return rowsOfLine(qsizetype(line.length));
}

} // namespace

qsizetype TextRows::lineRows(qsizetype line) const
{
    const auto it = longLineFrom(m_index.longLines, line);
    return it != m_index.longLines.end() && qsizetype(it->line) == line ? rowsOf(*it) : 1;
}

// The last long line before `line` carries the extra rows of all the earlier ones in rowsBefore,
// so one lookup is enough.
qsizetype TextRows::firstRowOfLine(qsizetype line) const
{
    const auto it = longLineFrom(m_index.longLines, line);
    if (it == m_index.longLines.begin())
        return line;
    const olvenar::LongLine &before = *(it - 1);
    return line + qsizetype(before.rowsBefore) + rowsOf(before) - 1;
}

std::pair<qsizetype, qsizetype> TextRows::lineOfRow(qsizetype row) const
{
    const auto &lines = m_index.longLines;
    // The entry before `after` is the last long line that starts at or before `row`.
    const auto after = std::upper_bound(lines.begin(), lines.end(), row,
                                        [](qsizetype r, const olvenar::LongLine &l) {
                                            return r < firstRowOf(l);
                                        });
    if (after == lines.begin())
        return {row, 0};
    const olvenar::LongLine &line = *(after - 1);
    const qsizetype first = firstRowOf(line);
    const qsizetype rows = rowsOf(line);
    if (row < first + rows)
        return {qsizetype(line.line), row - first};
    return {row - (qsizetype(line.rowsBefore) + rows - 1), 0};
}

// Cut k of a line lies k × kMaxRowBytes bytes in, moved to a character start, so a row may be a
// few bytes shorter than the limit.
qsizetype TextRows::cut(qsizetype lineStart, qsizetype k) const
{
    if (k == 0)
        return lineStart;
    // Never inside a character: each half alone would draw as garbage.
    return qsizetype(m_text.characterStart(std::size_t(lineStart + k * kMaxRowBytes)));
}

bool TextRows::hasOpenRow() const
{
    // The open row is an empty last row that is shown after a trailing "\n", or in an empty text.
    return m_openRowShown && (size() == 0 || m_text.byteAt(std::size_t(size() - 1)) == '\n');
}

qsizetype TextRows::rowCount() const
{
    const auto &lines = m_index.longLines;
    // The last entry's rowsBefore plus its own extra rows gives the extra rows of all long lines.
    const qsizetype extra =
        lines.empty() ? 0 : qsizetype(lines.back().rowsBefore) + rowsOf(lines.back()) - 1;
    return lineCount() + extra;
}

qsizetype TextRows::shownRowCount() const
{
    return rowCount() + (hasOpenRow() ? 1 : 0);
}

qsizetype TextRows::rowOf(qsizetype pos) const
{
    const qsizetype rows = rowCount();
    if (rows == 0)
        return 0;
    // Positions at or past the end go to the open row when there is one.
    if (pos >= size() && hasOpenRow())
        return rows;
    pos = std::clamp<qsizetype>(pos, 0, size());
    // A position after a final "\n" counts as the last line.
    const qsizetype line = std::min(qsizetype(m_text.lineOf(std::size_t(pos))), lineCount() - 1);
    const qsizetype first = firstRowOfLine(line);
    const qsizetype count = lineRows(line);
    if (count == 1)
        return first;
    const qsizetype start = qsizetype(m_text.lineStart(std::size_t(line)));
    // Division estimates the cut, and one step either way corrects it, because cuts move to
    // character starts.
    qsizetype k = std::min((pos - start) / kMaxRowBytes, count - 1);
    if (k + 1 < count && pos >= cut(start, k + 1))
        ++k;
    else if (k > 0 && pos < cut(start, k))
        --k;
    return first + k;
}

qsizetype TextRows::rowStart(qsizetype row) const
{
    if (row < 0)
        return 0;
    // Past the last row means the end of the text, which is where the open row starts.
    if (row >= rowCount())
        return size();
    const auto [line, k] = lineOfRow(row);
    return cut(qsizetype(m_text.lineStart(std::size_t(line))), k);
}

qsizetype TextRows::rowEnd(qsizetype row) const
{
    // A row's end includes its line end, and the last row ends at the text's size.
    return row + 1 < rowCount() ? rowStart(row + 1) : size();
}

qsizetype TextRows::rowDisplayEnd(qsizetype row) const
{
    const qsizetype start = rowStart(row);
    qsizetype end = rowEnd(row);
    // Drops "\n" or "\r\n"; a row that ends at a cut keeps all its bytes.
    if (end > start && m_text.byteAt(std::size_t(end - 1)) == '\n') {
        --end;
        if (end > start && m_text.byteAt(std::size_t(end - 1)) == '\r')
            --end;
    }
    return end;
}

qsizetype TextRows::visualRowOf(qsizetype pos, bool atRowEnd) const
{
    const qsizetype row = rowOf(pos);
    // A position at a cut is both the end of one row and the start of the next; atRowEnd picks the
    // earlier row. After a newline the display end is before the position, so this case never
    // applies there.
    if (atRowEnd && row > 0 && rowStart(row) == pos && rowDisplayEnd(row - 1) == pos)
        return row - 1;
    return row;
}

qsizetype TextRows::aLongestRow() const
{
    // The result is -1 when there are no rows or every line is empty.
    if (m_index.longestRow <= 0 || rowCount() == 0)
        return -1;
    return firstRowOfLine(std::min(qsizetype(m_index.longestLine), lineCount() - 1));
}

QString TextRows::textOf(qsizetype from, qsizetype to) const
{
    if (to <= from)
        return QString();
    return toQString(m_text.utf16(std::size_t(from), std::size_t(to - from)));
}

QString TextRows::rowText(qsizetype row) const
{
    return textOf(rowStart(row), rowDisplayEnd(row));
}

qsizetype TextRows::columnOf(qsizetype row, qsizetype pos) const
{
    const qsizetype start = rowStart(row);
    if (pos <= start)
        return 0;
    std::size_t units = 0;
    // Adds up the UTF-16 length of each span between the row start and `pos`.
    m_text.forEachSpan(std::size_t(start), std::size_t(pos - start),
                       [&units](std::string_view span) { units += olvenar::utf8::utf16Length(span); });
    return qsizetype(units);
}

qsizetype TextRows::positionOfColumn(qsizetype row, qsizetype column) const
{
    const qsizetype start = rowStart(row);
    const std::string bytes =
        m_text.bytes(std::size_t(start), std::size_t(rowDisplayEnd(row) - start));
    // A negative column counts as 0, and the result never goes past the row's display end.
    return start + qsizetype(olvenar::utf8::byteOffsetOfUnits(bytes, std::size_t(std::max<qsizetype>(0, column))));
}

qsizetype TextRows::positionOfUnits(qsizetype units) const
{
    return qsizetype(m_text.offsetOfUnits(std::size_t(std::max<qsizetype>(0, units))));
}

std::pair<TextDocument, RowSplice> TextRows::replace(qsizetype position, qsizetype length,
                                                     const TextDocument &replacement)
{
    // Rows before a line, the lines without a row counting as past the last row.
    const auto rowsBeforeLine = [this](qsizetype line) {
        return line >= lineCount() ? rowCount() : firstRowOfLine(line);
    };
    const TextDocument incoming = replacement; // shares the bytes; may be this very text
    // The rows to replace run from the first row of the first touched line to the end of the last
    // touched line, all measured on the old text.
    const qsizetype firstLine = qsizetype(m_text.lineOf(std::size_t(position)));
    const qsizetype lastOldLine = qsizetype(m_text.lineOf(std::size_t(position + length)));
    RowSplice splice;
    splice.first = rowsBeforeLine(firstLine);
    splice.removedRows = rowsBeforeLine(lastOldLine + 1) - splice.first;

    TextDocument taken = m_text.replace(std::size_t(position), std::size_t(length), incoming);

    const qsizetype lastNewLine =
        qsizetype(m_text.lineOf(std::size_t(position) + incoming.size()));
    // Lines after the edit are renumbered by the change in line count.
    const qsizetype shift = lastNewLine - lastOldLine;
    auto &lines = m_index.longLines;
    const auto removeFrom = longLineFrom(lines, firstLine);
    const auto removeTo = std::lower_bound(
        removeFrom, lines.end(), lastOldLine + 1,
        [](const olvenar::LongLine &l, qsizetype n) { return qsizetype(l.line) < n; });
    const std::size_t at = std::size_t(removeFrom - lines.begin());
    lines.erase(removeFrom, removeTo);
    // Long lines after the edited range keep their lengths and only take new numbers.
    for (auto it = lines.begin() + std::ptrdiff_t(at); it != lines.end(); ++it)
        it->line = std::size_t(qsizetype(it->line) + shift);
    if (qsizetype(m_index.longestLine) > lastOldLine)
        m_index.longestLine = std::size_t(qsizetype(m_index.longestLine) + shift);
    // Only the lines the edit touched are measured again.
    std::vector<olvenar::LongLine> measured;
    const qsizetype lines_ = lineCount();
    // Only the lines that now stand where the edit was get measured, and long ones are re-listed.
    for (qsizetype line = firstLine; line <= lastNewLine && line < lines_; ++line) {
        const qsizetype lineBytes = lineLength(line);
        if (lineBytes > kMaxRowBytes)
            measured.push_back({std::size_t(line), std::size_t(lineBytes), 0});
        const std::size_t rowBytes = std::size_t(std::min(lineBytes, kMaxRowBytes));
        if (rowBytes > m_index.longestRow) {
            m_index.longestRow = rowBytes;
            m_index.longestLine = std::size_t(line);
        }
    }
    lines.insert(lines.begin() + std::ptrdiff_t(at), measured.begin(), measured.end());
    // Recounting starts at the first re-listed entry, since every later rowsBefore may have
    // changed.
    olvenar::CountRowsBefore(m_index, at);
    // This is measured after the recount, so it reflects the new rows of the edited lines.
    splice.insertedRows = rowsBeforeLine(lastNewLine + 1) - splice.first;
    return {std::move(taken), splice};
}

std::pair<TextDocument, RowIndex> TextRows::replaceAll(TextDocument text)
{
    // The old text and index are moved out before reset, so the caller gets them back whole.
    std::pair<TextDocument, RowIndex> taken{std::move(m_text), std::move(m_index)};
    reset(std::move(text));
    return taken;
}

std::pair<TextDocument, RowIndex> TextRows::replaceAll(TextDocument text, RowIndex index)
{
    std::pair<TextDocument, RowIndex> taken{std::move(m_text), std::move(m_index)};
    reset(std::move(text), std::move(index));
    return taken;
}
