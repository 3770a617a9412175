/*
 * Compares two texts line by line, taking the cheapest path that gives the answer. Equal bytes end
 * the work with no hunks, and an empty side gives one hunk covering all of the other. Next the
 * memory the comparison would need is checked against the caller's limit. Only then are lines
 * turned into class numbers and diffed, and the hunks are summed into removed and added. A stop
 * request during either costly step returns nothing, so that a cancel can be told apart from a
 * TooLarge failure.
 */
#include "core/diff/text_comparison.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "core/diff/line_classes.h"

namespace olvenar {

namespace {

// Adds each hunk's counts to whatever `removed` and `added` already hold, so callers hand it a
// comparison with both still at 0.
TextComparison counted(TextComparison comparison)
{
    for (const DiffHunk &hunk : comparison.hunks) {
        comparison.removed += hunk.inputCount;
        comparison.added += hunk.resultCount;
    }
    return comparison;
}

} // namespace

bool SameBytes(const TextDocument &a, const TextDocument &b)
{
    if (a.size() != b.size())
        return false;
    if (a.sharesBytesWith(b))
        return true;
    // Walk a's pieces, comparing each with the bytes of b at the same place, piece by piece.
    std::size_t at = 0;
    bool same = true;
    // For each piece of `a`, b's spans over the same byte range are compared in turn against the
    // front of `left`, which then drops as many bytes. The two sizes are equal, so b's spans for
    // that range add up to exactly `left`. Once `same` is false, later pieces are skipped.
    a.forEachSpan(0, a.size(), [&](std::string_view left) {
        if (!same)
            return;
        const std::size_t length = left.size();
        b.forEachSpan(at, length, [&](std::string_view right) {
            if (same && std::memcmp(left.data(), right.data(), right.size()) != 0)
                same = false;
            left.remove_prefix(right.size());
        });
        at += length;
    });
    return same;
}

std::optional<Result<TextComparison>> CompareTexts(const TextDocument &input,
                                                   const TextDocument &result,
                                                   std::size_t memoryLimit, std::stop_token stop)
{
    TextComparison comparison;
    comparison.inputLines = LineCountOf(input);
    comparison.resultLines = LineCountOf(result);
    comparison.inputBytes = input.size();
    comparison.resultBytes = result.size();
    // Line and byte counts are filled even here; with no hunks, identical() is true.
    if (SameBytes(input, result))
        return Result<TextComparison>(comparison);

    // Nothing to compare on one side: every line of the other changed.
    if (comparison.inputLines == 0 || comparison.resultLines == 0) {
        // Example: an empty input and a result of 3 lines give the hunk {0, 0, 0, 3}, and then
        // `added` is 3.
        comparison.hunks.push_back({0, comparison.inputLines, 0, comparison.resultLines});
        return Result<TextComparison>(counted(std::move(comparison)));
    }

    const std::size_t needed = ComparisonMemory(comparison.inputLines, comparison.resultLines);
    // Class numbers are held as uint32, and there is at most one class per line, so longer texts
    // cannot be numbered.
    constexpr std::size_t kMostLines = std::numeric_limits<std::uint32_t>::max() - 1;
    if (needed > memoryLimit || comparison.inputLines > kMostLines
        || comparison.resultLines > kMostLines) {
        return Result<TextComparison>(Failure{.kind = FailureKind::TooLarge,
                                              .size = std::int64_t(needed),
                                              .limit = std::int64_t(memoryLimit)});
    }

    // Either step returns nothing on a stop request, and that is passed on as nothing rather than
    // as a failure.
    std::optional<LineClasses> classes = ClassifyLines(input, result, stop);
    if (!classes)
        return std::nullopt;
    std::optional<std::vector<DiffHunk>> hunks =
        DiffSequences(classes->input, classes->result, classes->classes, stop);
    if (!hunks)
        return std::nullopt;
    comparison.hunks = std::move(*hunks);
    return Result<TextComparison>(counted(std::move(comparison)));
}

} // namespace olvenar
