#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace olvenar {

// What differs inside a changed line: ranges [from, to) in UTF-16 units of the removed line
// and of the line added in its place.
struct InlineMarks
{
    using Range = std::pair<std::size_t, std::size_t>;
    std::vector<Range> removed;
    std::vector<Range> added;
    bool operator==(const InlineMarks &) const = default;
};

// Compares two lines by characters and by words (a run of ASCII letters, digits and '_' is a
// word; any other character stands alone, so that Japanese is compared by characters either
// way), and keeps the comparison that marks fewer places, which reads better: a typo inside a
// word shows as its letters, a sentence rewritten as its words. Long lines are compared by
// words only, and very long ones marked whole, so that a row on screen never costs much.
InlineMarks MarkChangedCharacters(std::u16string_view removed, std::u16string_view added);

} // namespace olvenar
