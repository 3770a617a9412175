// The start of a large text that a preview runs on: whole lines within the limit.
#include <gtest/gtest.h>

#include <string>

#include "core/document/leading_lines.h"

namespace {

struct Case
{
    const char *name;
    std::string text;
    std::size_t limit;
    std::string kept;
    std::size_t lines;
    bool cut;
};

TEST(LeadingLines, WholeLinesWithinTheLimit)
{
    const Case cases[] = {
        {"fits whole", "a\nb\n", 4, "a\nb\n", 2, false},
        {"fits, last line open", "a\nbc", 10, "a\nbc", 2, false},
        {"empty", "", 10, "", 0, false},
        {"cut inside a line", "ab\ncd\nef\n", 7, "ab\ncd\n", 2, true},
        {"cut just after a line end", "ab\ncd\nef\n", 6, "ab\ncd\n", 2, true},
        {"cut just before a line end", "ab\ncd\nef\n", 5, "ab\n", 1, true},
        {"CR LF lines", "ab\r\ncd\r\nef\r\n", 9, "ab\r\ncd\r\n", 2, true},
        // One line longer than the limit: the whole characters within it.
        {"one long line", "abcdef", 4, "abcd", 1, true},
        {"one long line of Japanese", "日本語", 5, "日", 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LeadingLines sample = leadingLines(olvenar::TextDocument::fromUtf8(c.text), c.limit);
        EXPECT_EQ(sample.text.utf8(), c.kept);
        EXPECT_EQ(sample.lines, c.lines);
        EXPECT_EQ(sample.cut, c.cut);
    }
}

} // namespace
