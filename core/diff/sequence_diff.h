#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace olvenar {

// One place where two sequences differ: `inputCount` elements of the input from `inputStart`
// give way to `resultCount` elements of the result from `resultStart` (indexes from 0). Either
// count may be 0, never both.
struct DiffHunk
{
    std::size_t inputStart = 0;
    std::size_t inputCount = 0;
    std::size_t resultStart = 0;
    std::size_t resultCount = 0;
    bool operator==(const DiffHunk &) const = default;
};

// Where two sequences differ, in order, as the fewest elements removed and added. Elements are
// numbers of classes below `classes`: equal numbers are equal elements.
//
// The search for the fewest changes gives up, as `diff` does, in a stretch where it grows very
// costly (thousands of changes tangled together, such as a text sorted into another order);
// there it settles for the best split it has seen, so that the answer comes in time in any
// case, with perhaps a few more changes than the fewest. Nothing when `stop` was requested.
std::optional<std::vector<DiffHunk>> DiffSequences(std::span<const std::uint32_t> input,
                                                   std::span<const std::uint32_t> result,
                                                   std::uint32_t classes,
                                                   std::stop_token stop = {});

// The hunks that the changed elements of each side make, marked one flag per element.
std::vector<DiffHunk> HunksOfChanges(const std::vector<std::uint8_t> &inputChanged,
                                     const std::vector<std::uint8_t> &resultChanged);

} // namespace olvenar
