// A comparison written as a unified diff: the text `diff -u` writes for the same texts (hunks
// merged where their context meets, ranges of one line and of none), a last line without its
// end, and the size worked out beforehand. That `patch` gives the result back from it is
// tested against the real programs (tests/platform/test_diff_against_tools.cpp).
#include <gtest/gtest.h>

#include <string>

#include "core/diff/text_comparison.h"
#include "core/diff/unified_diff.h"

using olvenar::TextDocument;

namespace {

std::string unified(const std::string &input, const std::string &result)
{
    const TextDocument a = TextDocument::fromUtf8(input);
    const TextDocument b = TextDocument::fromUtf8(result);
    auto comparison = olvenar::CompareTexts(a, b, std::size_t(1) << 30);
    EXPECT_TRUE(comparison && comparison->ok());
    const std::string text = olvenar::UnifiedDiffText(a, b, comparison->value(), "入力", "結果");
    EXPECT_EQ(olvenar::UnifiedDiffSize(a, b, comparison->value(), "入力", "結果"), text.size());
    return text;
}

std::string numbered(int from, int to)
{
    std::string lines;
    for (int k = from; k <= to; ++k)
        lines += std::to_string(k) + "\n";
    return lines;
}

} // namespace

TEST(UnifiedDiff, WritesWhatDiffWrites)
{
    // Each expected text is what `diff -u` writes for the same two texts, less the times in
    // its header lines.
    struct Case
    {
        std::string input;
        std::string result;
        std::string diff;
    };
    const Case cases[] = {
        {"a\nb\n", "a\nb\n", ""},
        {"", "x\ny\n", "--- 入力\n+++ 結果\n@@ -0,0 +1,2 @@\n+x\n+y\n"},
        {"x\n", "", "--- 入力\n+++ 結果\n@@ -1 +0,0 @@\n-x\n"},
        {"a\nb", "a\nb\n",
         "--- 入力\n+++ 結果\n@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
        {"a\nb", "a\nb\nc",
         "--- 入力\n+++ 結果\n@@ -1,2 +1,3 @@\n a\n-b\n\\ No newline at end of file\n+b\n+c\n"
         "\\ No newline at end of file\n"},
        // Two changes seven lines apart: two hunks; six apart: one.
        {numbered(1, 20), "1\n2\nX\n" + numbered(4, 10) + "Y\n" + numbered(12, 20),
         "--- 入力\n+++ 結果\n@@ -1,6 +1,6 @@\n 1\n 2\n-3\n+X\n 4\n 5\n 6\n"
         "@@ -8,7 +8,7 @@\n 8\n 9\n 10\n-11\n+Y\n 12\n 13\n 14\n"},
        {numbered(1, 20), "1\n2\nX\n" + numbered(4, 9) + "Y\n" + numbered(11, 20),
         "--- 入力\n+++ 結果\n@@ -1,13 +1,13 @@\n 1\n 2\n-3\n+X\n 4\n 5\n 6\n 7\n 8\n 9\n"
         "-10\n+Y\n 11\n 12\n 13\n"},
        {"a\r\nb\r\n", "a\r\nc\r\n", "--- 入力\n+++ 結果\n@@ -1,2 +1,2 @@\n a\r\n-b\r\n+c\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(unified(c.input, c.result), c.diff) << c.input << " -> " << c.result;
}

TEST(UnifiedDiff, StopsWhenTheSinkRefuses)
{
    const TextDocument a = TextDocument::fromUtf8(numbered(1, 100));
    const TextDocument b = TextDocument::fromUtf8(numbered(2, 101));
    auto comparison = olvenar::CompareTexts(a, b, std::size_t(1) << 30);
    ASSERT_TRUE(comparison && comparison->ok());
    int parts = 0;
    EXPECT_FALSE(olvenar::WriteUnifiedDiff(a, b, comparison->value(), "a", "b",
                                           [&](std::string_view) { return ++parts > 1; }));
}
