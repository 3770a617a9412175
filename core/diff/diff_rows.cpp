/*
 * Maps inline row numbers to input and result lines from the list of changes alone. The
 * constructor sums the input lines that each change removes, and firstRowOf adds that sum to the
 * change's start in the result. rowAt and changeFrom binary-search over firstRowOf, which relies
 * on it rising with the change index.
 */
#include "core/diff/diff_rows.h"

#include <algorithm>

namespace olvenar {

DiffRows::DiffRows(std::vector<DiffHunk> changes, std::size_t resultLines)
    : m_changes(std::move(changes))
{
    m_removedBefore.reserve(m_changes.size());
    std::size_t removed = 0;
    for (const DiffHunk &change : m_changes) {
        m_removedBefore.push_back(removed);
        removed += change.inputCount;
    }
    m_rowCount = resultLines + removed;
}

std::size_t DiffRows::firstRowOf(std::size_t change) const
{
    // Before it: the result's lines before it, common or added, and the input's lines that
    // the changes before it removed.
    return m_changes[change].resultStart + m_removedBefore[change];
}

std::optional<std::size_t> DiffRows::changeFrom(std::size_t row) const
{
    std::size_t low = 0, high = m_changes.size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (firstRowOf(mid) < row)
            low = mid + 1;
        else
            high = mid;
    }
    if (low == m_changes.size())
        return std::nullopt;
    return low;
}

DiffRow DiffRows::rowAt(std::size_t row) const
{
    // The last change that begins at the row or above it.
    std::size_t low = 0, high = m_changes.size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (firstRowOf(mid) <= row)
            low = mid + 1;
        else
            high = mid;
    }
    DiffRow result;
    // No change begins at or above the row, so every line before it is common and the row number
    // is both line numbers.
    if (low == 0) {
        result.inputLine = result.resultLine = row;
        return result;
    }
    const std::size_t index = low - 1;
    const DiffHunk &change = m_changes[index];
    const std::size_t into = row - firstRowOf(index);
    if (into < change.inputCount) {
        result.kind = DiffRow::Kind::Removed;
        result.inputLine = change.inputStart + into;
        result.resultLine = change.resultStart;
        result.change = index;
        result.lineInChange = into;
    } else if (into < change.inputCount + change.resultCount) {
        result.kind = DiffRow::Kind::Added;
        result.lineInChange = into - change.inputCount;
        result.resultLine = change.resultStart + result.lineInChange;
        result.inputLine = change.inputStart + change.inputCount;
        result.change = index;
    } else {
        const std::size_t past = into - change.inputCount - change.resultCount;
        result.inputLine = change.inputStart + change.inputCount + past;
        result.resultLine = change.resultStart + change.resultCount + past;
    }
    return result;
}

} // namespace olvenar
