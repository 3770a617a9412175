#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "core/diff/sequence_diff.h"

namespace olvenar {

// One row of a change shown inline: the lines that both texts hold once, and where the result
// changed the input, its removed lines followed by the lines added in their place.
struct DiffRow
{
    enum class Kind { Common, Removed, Added };
    Kind kind = Kind::Common;
    std::size_t inputLine = 0;  // Common and Removed: the line of the input (from 0)
    std::size_t resultLine = 0; // Common and Added: the line of the result (from 0)
    // Removed and Added: the change that the row belongs to, and its place among the removed
    // or added lines of that change.
    std::size_t change = 0;
    std::size_t lineInChange = 0;
    bool operator==(const DiffRow &) const = default;
};

// The rows of a comparison shown inline, found by number without listing them: a text of a
// gigabyte has tens of millions of rows, and a view asks only for those on screen. Costs
// memory in the number of changes, not of lines.
class DiffRows
{
public:
    DiffRows() = default;
    DiffRows(std::vector<DiffHunk> changes, std::size_t resultLines);

    // Every line of the result, and every line of the input that the result removed.
    std::size_t rowCount() const { return m_rowCount; }
    DiffRow rowAt(std::size_t row) const;

    std::size_t changeCount() const { return m_changes.size(); }
    const DiffHunk &change(std::size_t index) const { return m_changes[index]; }
    // The first row of a change.
    std::size_t firstRowOf(std::size_t change) const;
    // The first change that begins at `row` or below it; nothing past the last.
    std::optional<std::size_t> changeFrom(std::size_t row) const;

private:
    std::vector<DiffHunk> m_changes;
    std::vector<std::size_t> m_removedBefore; // lines removed by the changes before each
    std::size_t m_rowCount = 0;
};

} // namespace olvenar
