#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/text_document.h"

namespace olvenar {

// How many lines a text has as `diff` counts them: each ends at its '\n', and bytes after the
// last '\n' make one more line, without an end.
std::size_t LineCountOf(const TextDocument &text);
// Where line `line` (from 0) starts, and how many bytes it has with its end.
struct LineSpan
{
    std::size_t start = 0;
    std::size_t length = 0;
};
LineSpan LineSpanOf(const TextDocument &text, std::size_t line);

// The lines of two texts as numbers of classes of equal lines: two lines get the same number
// when their bytes, line end included, are the same. A line's bytes are hashed on a thread of
// each text's own, and equal hashes are checked byte for byte, so that no two different lines
// are ever taken for one.
struct LineClasses
{
    std::vector<std::uint32_t> input;
    std::vector<std::uint32_t> result;
    std::uint32_t classes = 0;
};
// Nothing when `stop` was requested meanwhile.
std::optional<LineClasses> ClassifyLines(const TextDocument &input, const TextDocument &result,
                                         std::stop_token stop = {});

// The memory that classifying and comparing texts of these many lines takes at most, in bytes.
std::size_t ComparisonMemory(std::size_t inputLines, std::size_t resultLines);

} // namespace olvenar
