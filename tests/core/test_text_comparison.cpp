// Comparing texts line by line: the fewest lines removed and added (checked against a table
// of small sequences and against a plain longest-common-subsequence count on random ones),
// lines that differ only in their end, texts made of many pieces, a result that shares
// nothing, the memory guard, and a comparison that is stopped.
#include <gtest/gtest.h>

#include <random>
#include <stop_token>
#include <string>
#include <vector>

#include "core/diff/line_classes.h"
#include "core/diff/sequence_diff.h"
#include "core/diff/text_comparison.h"
#include "core/document/text_document.h"

using olvenar::CompareTexts;
using olvenar::DiffHunk;
using olvenar::DiffSequences;
using olvenar::TextComparison;
using olvenar::TextDocument;

namespace {

// 2^40, a limit high enough that no comparison here is refused for size.
constexpr std::size_t kNoLimit = std::size_t(1) << 40;

// Maps a to 0, b to 1 and so on, so the letters in the cases stay below the 26 classes passed to
// DiffSequences.
std::vector<std::uint32_t> sequence(const std::string &letters)
{
    std::vector<std::uint32_t> out;
    for (const char c : letters)
        out.push_back(std::uint32_t(c - 'a'));
    return out;
}

// The hunks applied to the input: what the result must be.
std::vector<std::uint32_t> applied(const std::vector<std::uint32_t> &input,
                                   const std::vector<std::uint32_t> &result,
                                   const std::vector<DiffHunk> &hunks)
{
    std::vector<std::uint32_t> out;
    std::size_t at = 0;
    // Hunks must come in input order and must not overlap. For each hunk, the unchanged input up
    // to its start is copied, then its result elements, and reading resumes after the input
    // elements it removes.
    for (const DiffHunk &hunk : hunks) {
        out.insert(out.end(), input.begin() + std::ptrdiff_t(at),
                   input.begin() + std::ptrdiff_t(hunk.inputStart));
        out.insert(out.end(), result.begin() + std::ptrdiff_t(hunk.resultStart),
                   result.begin() + std::ptrdiff_t(hunk.resultStart + hunk.resultCount));
        at = hunk.inputStart + hunk.inputCount;
    }
    // Input after the last hunk is unchanged and is copied as it is.
    out.insert(out.end(), input.begin() + std::ptrdiff_t(at), input.end());
    return out;
}

// Plain dynamic-programming count of the longest common subsequence. The fewest removals plus
// additions is |a| + |b| minus twice this count.
std::size_t longestCommon(const std::vector<std::uint32_t> &a, const std::vector<std::uint32_t> &b)
{
    std::vector<std::vector<std::size_t>> table(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j)
            table[i][j] = a[i - 1] == b[j - 1] ? table[i - 1][j - 1] + 1
                                               : std::max(table[i - 1][j], table[i][j - 1]);
    return table[a.size()][b.size()];
}

// Sums the removed and added elements. For abcabba to cbabac this is 7 + 6 − 2·4 = 5.
std::size_t changedElements(const std::vector<DiffHunk> &hunks)
{
    std::size_t changed = 0;
    for (const DiffHunk &hunk : hunks)
        changed += hunk.inputCount + hunk.resultCount;
    return changed;
}

// Builds the document with one insertion per piece at its end, so lines can straddle the given
// boundaries.
TextDocument documentOfPieces(const std::vector<std::string> &parts)
{
    TextDocument doc;
    for (const std::string &part : parts)
        doc.replace(doc.size(), 0, TextDocument::fromUtf8(part));
    return doc;
}

// CompareTexts returns an outer wrapper around a Result; the last test shows the wrapper empty
// when stopped, and the Result may be a failure. Here both must hold a value.
TextComparison compared(const std::string &input, const std::string &result)
{
    auto comparison =
        CompareTexts(TextDocument::fromUtf8(input), TextDocument::fromUtf8(result), kNoLimit);
    EXPECT_TRUE(comparison && comparison->ok());
    return comparison->value();
}

} // namespace

// Hunks read as {inputStart, inputCount, resultStart, resultCount}, matching applied(). For
// example, abc to abxc is {2,0,2,1}: nothing removed, and x inserted at input position 2.
TEST(SequenceDiff, FindsTheHunksOfSmallSequences)
{
    struct Case
    {
        const char *input;
        const char *result;
        std::vector<DiffHunk> hunks;
    };
    const Case cases[] = {
        {"", "", {}},
        {"abc", "abc", {}},
        {"", "ab", {{0, 0, 0, 2}}},
        {"ab", "", {{0, 2, 0, 0}}},
        {"abc", "abxc", {{2, 0, 2, 1}}},
        {"abc", "ac", {{1, 1, 1, 0}}},
        {"abc", "axc", {{1, 1, 1, 1}}},
        {"abcd", "bcda", {{0, 1, 0, 0}, {4, 0, 3, 1}}},
        {"abcabba", "cbabac", {}}, // Myers' own example: only the count is fixed
    };
    for (const Case &c : cases) {
        const auto input = sequence(c.input);
        const auto result = sequence(c.result);
        const auto hunks = DiffSequences(input, result, 26);
        ASSERT_TRUE(hunks);
        EXPECT_EQ(applied(input, result, *hunks), result) << c.input << " -> " << c.result;
        // Myers' example has more than one shortest script, so only its size, 5, is checked,
        // together with applied() rebuilding the result.
        if (std::string(c.input) == "abcabba")
            EXPECT_EQ(changedElements(*hunks), 5u);
        else
            EXPECT_EQ(*hunks, c.hunks) << c.input << " -> " << c.result;
    }
}

TEST(SequenceDiff, ChangesAsFewElementsAsPossibleOnRandomSequences)
{
    // The fixed seed repeats the same 400 rounds on every run. With only 1 to 6 classes, equal
    // elements are common. Lengths of 0 to 39 include empty sequences.
    std::mt19937 random(25);
    for (int round = 0; round < 400; ++round) {
        const std::uint32_t classes = 1 + random() % 6;
        std::vector<std::uint32_t> input(random() % 40), result(random() % 40);
        for (auto &e : input)
            e = random() % classes;
        for (auto &e : result)
            e = random() % classes;
        const auto hunks = DiffSequences(input, result, classes);
        ASSERT_TRUE(hunks);
        ASSERT_EQ(applied(input, result, *hunks), result);
        // Minimality: the changed count must equal what the longest common subsequence allows.
        EXPECT_EQ(changedElements(*hunks),
                  input.size() + result.size() - 2 * longestCommon(input, result));
    }
}

// A line includes its end, so gaining or losing the final LF, or CR LF against LF, counts as one
// line removed and one added.
TEST(TextComparison, CountsLinesAsDiffDoes)
{
    struct Case
    {
        const char *input;
        const char *result;
        std::size_t removed, added, inputLines, resultLines;
    };
    const Case cases[] = {
        {"a\nb\nc\n", "a\nb\nc\n", 0, 0, 3, 3},
        {"a\nb\nc\n", "a\nB\nc\n", 1, 1, 3, 3},
        {"a\nb\n", "a\nb", 1, 1, 2, 2},           // the last line loses its end
        {"a\r\nb\r\n", "a\nb\r\n", 1, 1, 2, 2},   // CR LF is not LF
        {"", "x\ny\n", 0, 2, 0, 2},
        {"x\ny", "", 2, 0, 2, 0},
        {"c\nb\na\n", "a\nb\nc\n", 2, 2, 3, 3},
        {"\xff\xfe\n\x80\n", "\xff\xfe\n", 1, 0, 2, 1}, // bytes that are not UTF-8
        {"日本\n語\n", "日本\n語\nです\n", 0, 1, 2, 3},
    };
    for (const Case &c : cases) {
        const TextComparison comparison = compared(c.input, c.result);
        EXPECT_EQ(comparison.removed, c.removed) << c.input << " -> " << c.result;
        EXPECT_EQ(comparison.added, c.added) << c.input << " -> " << c.result;
        EXPECT_EQ(comparison.inputLines, c.inputLines);
        EXPECT_EQ(comparison.resultLines, c.resultLines);
        // In these cases identical() must match byte equality of the two texts.
        EXPECT_EQ(comparison.identical(), std::string(c.input) == c.result);
    }
}

TEST(TextComparison, ReadsTextsOfManyPiecesAsTheirBytes)
{
    // Lines cut across pieces compare as whole lines; the same bytes in other pieces are the
    // same text.
    const TextDocument input = documentOfPieces({"one\ntw", "o\nthr", "ee\n"});
    const TextDocument same = documentOfPieces({"on", "e\ntwo\nthree", "\n"});
    const TextDocument changed = documentOfPieces({"one\ntwo", "!\nthree\n"});
    auto a = CompareTexts(input, same, kNoLimit);
    ASSERT_TRUE(a && a->ok());
    EXPECT_TRUE(a->value().identical());
    auto b = CompareTexts(input, changed, kNoLimit);
    ASSERT_TRUE(b && b->ok());
    ASSERT_EQ(b->value().hunks, (std::vector<DiffHunk>{{1, 1, 1, 1}}));
}

// With no line in common, 5000 lines come back as one hunk replacing all 5000, not as many
// separate hunks.
TEST(TextComparison, AResultThatSharesNothingIsOneChange)
{
    std::string input, result;
    for (int k = 0; k < 5000; ++k) {
        input += "line " + std::to_string(k) + "\n";
        result += "LINE " + std::to_string(k) + "\n";
    }
    const TextComparison comparison = compared(input, result);
    EXPECT_EQ(comparison.hunks, (std::vector<DiffHunk>{{0, 5000, 0, 5000}}));
}

// ComparisonMemory(3, 2) is the need for 3 input and 2 result lines. A limit one below it is
// refused as TooLarge, with the need as the failure's size; a limit equal to it is allowed.
TEST(TextComparison, RefusesWhatWouldNeedMoreMemoryThanItMayTake)
{
    const TextDocument input = TextDocument::fromUtf8("a\nb\nc\n");
    const TextDocument result = TextDocument::fromUtf8("a\nc\n");
    const std::size_t needed = olvenar::ComparisonMemory(3, 2);
    auto refused = CompareTexts(input, result, needed - 1);
    ASSERT_TRUE(refused);
    ASSERT_FALSE(refused->ok());
    EXPECT_EQ(refused->failure().kind, olvenar::FailureKind::TooLarge);
    EXPECT_EQ(refused->failure().size, std::int64_t(needed));
    auto allowed = CompareTexts(input, result, needed);
    ASSERT_TRUE(allowed && allowed->ok());
    EXPECT_EQ(allowed->value().removed, 1u);
}

// A stop requested before the call makes CompareTexts return an empty outer wrapper, not a Result.
TEST(TextComparison, AStoppedComparisonGivesNothing)
{
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(CompareTexts(TextDocument::fromUtf8("a\n"), TextDocument::fromUtf8("b\n"),
                              kNoLimit, stop.get_token()));
}
