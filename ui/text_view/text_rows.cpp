#include "ui/text_view/text_rows.h"

#include <algorithm>
#include <functional>

void TextRows::reset(QString text, RowIndex index)
{
    m_text = std::move(text);
    m_index = std::move(index);
    // Ordered starts from 0 that stay inside the text: cheap to check, and enough to catch an
    // index handed over with the wrong text.
    const auto &starts = m_index.starts;
    const bool plausible =
        m_text.isEmpty()
            ? starts.empty()
            : (!starts.empty() && starts.front() == 0 && starts.back() < m_text.size() &&
               std::adjacent_find(starts.begin(), starts.end(), std::greater_equal<>()) ==
                   starts.end());
    if (!plausible) {
        qWarning("TextView::setText: the row index does not belong to the text; rebuilding it");
        m_index = buildRowIndex(m_text);
    }
}

std::pair<QString, RowSplice> TextRows::replace(qsizetype position, qsizetype length,
                                                const QString &replacement)
{
    // A copy that shares the characters: `replacement` may be this very text.
    const QString incoming = replacement;
    QString taken = m_text.mid(position, length);
    m_text.replace(position, length, incoming);
    const RowSplice splice = spliceRowIndex(m_index, m_text, position, length, incoming.size());
    return {std::move(taken), splice};
}

QString TextRows::replaceAll(const QString &text)
{
    const QString incoming = text;
    QString taken = std::move(m_text);
    m_text = incoming;
    m_index = buildRowIndex(m_text);
    return taken;
}

bool TextRows::hasOpenRow() const
{
    return m_openRowShown && (m_text.isEmpty() || m_text.back() == u'\n');
}

qsizetype TextRows::shownRowCount() const
{
    return rowCount() + (hasOpenRow() ? 1 : 0);
}

qsizetype TextRows::rowOf(qsizetype pos) const
{
    const auto &starts = m_index.starts;
    if (starts.empty())
        return 0;
    if (pos >= m_text.size() && hasOpenRow())
        return rowCount();
    const auto it = std::upper_bound(starts.begin(), starts.end(), pos);
    return it == starts.begin() ? 0 : qsizetype(it - starts.begin()) - 1;
}

qsizetype TextRows::rowStart(qsizetype row) const
{
    if (row < 0 || row >= rowCount())
        return row < 0 ? 0 : m_text.size();
    return m_index.starts[size_t(row)];
}

qsizetype TextRows::rowEnd(qsizetype row) const
{
    return row + 1 < rowCount() ? m_index.starts[size_t(row + 1)] : m_text.size();
}

qsizetype TextRows::rowDisplayEnd(qsizetype row) const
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

qsizetype TextRows::visualRowOf(qsizetype pos, bool atRowEnd) const
{
    const qsizetype row = rowOf(pos);
    if (atRowEnd && row > 0 && rowStart(row) == pos && rowDisplayEnd(row - 1) == pos)
        return row - 1;
    return row;
}

qsizetype TextRows::aLongestRow() const
{
    const qsizetype longest = m_index.longestRow;
    if (longest <= 0)
        return -1;
    for (qsizetype row = 0, rows = rowCount(); row < rows; ++row) {
        if (rowDisplayEnd(row) - rowStart(row) == longest)
            return row;
    }
    return -1;
}
