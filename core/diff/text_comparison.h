#pragma once

#include <cstddef>
#include <optional>
#include <stop_token>
#include <vector>

#include "core/diff/sequence_diff.h"
#include "core/document/text_document.h"
#include "core/result/result.h"

namespace olvenar {

// What a filter changed: the lines of its input that it removed and the lines of its result
// that it added, compared line by line as `diff` compares them (a line with its end, so that
// "a\r\n" and "a\n" differ, as do a last line with and without its '\n').
struct TextComparison
{
    std::vector<DiffHunk> hunks; // in lines, from 0
    std::size_t inputLines = 0;
    std::size_t resultLines = 0;
    std::size_t inputBytes = 0;
    std::size_t resultBytes = 0;
    std::size_t removed = 0; // lines; `diff`'s lines that begin with '<'
    std::size_t added = 0;   // lines; `diff`'s lines that begin with '>'

    // The result is the input, byte for byte.
    bool identical() const { return hunks.empty(); }
};

// Compares `input` with `result`. Fails as TooLarge, with the bytes it would take and the
// limit, when that is more than `memoryLimit` bytes (ComparisonMemory); nothing when `stop`
// was requested meanwhile.
std::optional<Result<TextComparison>> CompareTexts(const TextDocument &input,
                                                   const TextDocument &result,
                                                   std::size_t memoryLimit,
                                                   std::stop_token stop = {});

// Whether two texts hold the same bytes, a piece at a time.
bool SameBytes(const TextDocument &a, const TextDocument &b);

} // namespace olvenar
