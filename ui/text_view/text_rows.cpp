#include "ui/text_view/text_rows.h"

#include "core/document/utf8.h"

#include <algorithm>

using olvenar::TextDocument;

namespace {

QString toQString(const std::u16string &text)
{
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

} // namespace

void TextRows::reset(TextDocument text)
{
    m_text = std::move(text);
    m_index = buildRowIndex(m_text);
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
    for (const RowIndex::LongLine &line : m_index.longLines) {
        if (line.line <= previous || line.line >= lines || lineLength(line.line) != line.length) {
            plausible = false;
            break;
        }
        previous = line.line;
    }
    if (m_index.longestLine > 0 && m_index.longestLine >= lines)
        plausible = false;
    if (const olvenar::TextBuffer *buffer = m_text.soleBuffer();
        buffer && buffer->longLines().size() != m_index.longLines.size())
        plausible = false;
    if (!plausible) {
        qWarning("TextView: the rows handed in do not belong to the text; measuring them anew");
        m_index = buildRowIndex(m_text);
    } else {
        countRowsBefore(m_index, 0);
    }
}

qsizetype TextRows::lineCount() const
{
    const qsizetype n = size();
    if (n == 0)
        return 0;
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

qsizetype TextRows::lineRows(qsizetype line) const
{
    const auto &lines = m_index.longLines;
    const auto it = std::lower_bound(lines.begin(), lines.end(), line,
                                     [](const RowIndex::LongLine &l, qsizetype n) { return l.line < n; });
    return it != lines.end() && it->line == line ? rowsOfLine(it->length) : 1;
}

qsizetype TextRows::firstRowOfLine(qsizetype line) const
{
    const auto &lines = m_index.longLines;
    const auto it = std::lower_bound(lines.begin(), lines.end(), line,
                                     [](const RowIndex::LongLine &l, qsizetype n) { return l.line < n; });
    if (it == lines.begin())
        return line;
    const RowIndex::LongLine &before = *(it - 1);
    return line + before.rowsBefore + rowsOfLine(before.length) - 1;
}

std::pair<qsizetype, qsizetype> TextRows::lineOfRow(qsizetype row) const
{
    const auto &lines = m_index.longLines;
    const auto after = std::upper_bound(lines.begin(), lines.end(), row,
                                        [](qsizetype r, const RowIndex::LongLine &l) {
                                            return r < l.line + l.rowsBefore;
                                        });
    if (after == lines.begin())
        return {row, 0};
    const RowIndex::LongLine &line = *(after - 1);
    const qsizetype first = line.line + line.rowsBefore;
    const qsizetype rows = rowsOfLine(line.length);
    if (row < first + rows)
        return {line.line, row - first};
    return {row - (line.rowsBefore + rows - 1), 0};
}

qsizetype TextRows::cut(qsizetype lineStart, qsizetype k) const
{
    if (k == 0)
        return lineStart;
    // Never inside a character: each half alone would draw as garbage.
    return qsizetype(m_text.characterStart(std::size_t(lineStart + k * kMaxRowBytes)));
}

bool TextRows::hasOpenRow() const
{
    return m_openRowShown && (size() == 0 || m_text.byteAt(std::size_t(size() - 1)) == '\n');
}

qsizetype TextRows::rowCount() const
{
    const auto &lines = m_index.longLines;
    const qsizetype extra =
        lines.empty() ? 0 : lines.back().rowsBefore + rowsOfLine(lines.back().length) - 1;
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
    if (pos >= size() && hasOpenRow())
        return rows;
    pos = std::clamp<qsizetype>(pos, 0, size());
    const qsizetype line = std::min(qsizetype(m_text.lineOf(std::size_t(pos))), lineCount() - 1);
    const qsizetype first = firstRowOfLine(line);
    const qsizetype count = lineRows(line);
    if (count == 1)
        return first;
    const qsizetype start = qsizetype(m_text.lineStart(std::size_t(line)));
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
    if (row >= rowCount())
        return size();
    const auto [line, k] = lineOfRow(row);
    return cut(qsizetype(m_text.lineStart(std::size_t(line))), k);
}

qsizetype TextRows::rowEnd(qsizetype row) const
{
    return row + 1 < rowCount() ? rowStart(row + 1) : size();
}

qsizetype TextRows::rowDisplayEnd(qsizetype row) const
{
    const qsizetype start = rowStart(row);
    qsizetype end = rowEnd(row);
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
    if (atRowEnd && row > 0 && rowStart(row) == pos && rowDisplayEnd(row - 1) == pos)
        return row - 1;
    return row;
}

qsizetype TextRows::aLongestRow() const
{
    if (m_index.longestRow <= 0 || rowCount() == 0)
        return -1;
    return firstRowOfLine(std::min(m_index.longestLine, lineCount() - 1));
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
    m_text.forEachSpan(std::size_t(start), std::size_t(pos - start),
                       [&units](std::string_view span) { units += olvenar::utf8::utf16Length(span); });
    return qsizetype(units);
}

qsizetype TextRows::positionOfColumn(qsizetype row, qsizetype column) const
{
    const qsizetype start = rowStart(row);
    const std::string bytes =
        m_text.bytes(std::size_t(start), std::size_t(rowDisplayEnd(row) - start));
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
    const qsizetype firstLine = qsizetype(m_text.lineOf(std::size_t(position)));
    const qsizetype lastOldLine = qsizetype(m_text.lineOf(std::size_t(position + length)));
    RowSplice splice;
    splice.first = rowsBeforeLine(firstLine);
    splice.removedRows = rowsBeforeLine(lastOldLine + 1) - splice.first;

    TextDocument taken = m_text.replace(std::size_t(position), std::size_t(length), incoming);

    const qsizetype lastNewLine =
        qsizetype(m_text.lineOf(std::size_t(position) + incoming.size()));
    const qsizetype shift = lastNewLine - lastOldLine;
    auto &lines = m_index.longLines;
    const auto byLine = [](const RowIndex::LongLine &l, qsizetype n) { return l.line < n; };
    const auto removeFrom = std::lower_bound(lines.begin(), lines.end(), firstLine, byLine);
    const auto removeTo = std::lower_bound(removeFrom, lines.end(), lastOldLine + 1, byLine);
    const std::size_t at = std::size_t(removeFrom - lines.begin());
    lines.erase(removeFrom, removeTo);
    for (auto it = lines.begin() + std::ptrdiff_t(at); it != lines.end(); ++it)
        it->line += shift;
    if (m_index.longestLine > lastOldLine)
        m_index.longestLine += shift;
    // Only the lines the edit touched are measured again.
    std::vector<RowIndex::LongLine> measured;
    const qsizetype lines_ = lineCount();
    for (qsizetype line = firstLine; line <= lastNewLine && line < lines_; ++line) {
        const qsizetype lineBytes = lineLength(line);
        if (lineBytes > kMaxRowBytes)
            measured.push_back({line, lineBytes, 0});
        if (std::min(lineBytes, kMaxRowBytes) > m_index.longestRow) {
            m_index.longestRow = std::min(lineBytes, kMaxRowBytes);
            m_index.longestLine = line;
        }
    }
    lines.insert(lines.begin() + std::ptrdiff_t(at), measured.begin(), measured.end());
    countRowsBefore(m_index, at);
    splice.insertedRows = rowsBeforeLine(lastNewLine + 1) - splice.first;
    return {std::move(taken), splice};
}

std::pair<TextDocument, RowIndex> TextRows::replaceAll(TextDocument text)
{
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
