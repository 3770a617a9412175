// The rows of a comparison shown inline, and the characters marked inside a changed line.
#include <gtest/gtest.h>

#include <string>

#include "core/diff/diff_rows.h"
#include "core/diff/inline_marks.h"

using olvenar::DiffHunk;
using olvenar::DiffRow;
using olvenar::DiffRows;
using olvenar::InlineMarks;
using Kind = DiffRow::Kind;

namespace olvenar {
void PrintTo(const InlineMarks &marks, std::ostream *out)
{
    for (const auto *side : {&marks.removed, &marks.added}) {
        *out << "[";
        for (const auto &[from, to] : *side)
            *out << " " << from << "-" << to;
        *out << " ]";
    }
}
} // namespace olvenar

TEST(DiffRows, ListsRemovedLinesBeforeTheLinesAddedInTheirPlace)
{
    // input  a b c d e      result  a X c d Y Z e   (b became X; Y and Z were added)
    const DiffRows rows({{1, 1, 1, 1}, {4, 0, 4, 2}}, 7);
    ASSERT_EQ(rows.rowCount(), 8u);
    const DiffRow expected[] = {
        {Kind::Common, 0, 0, 0, 0},  {Kind::Removed, 1, 1, 0, 0}, {Kind::Added, 2, 1, 0, 0},
        {Kind::Common, 2, 2, 0, 0},  {Kind::Common, 3, 3, 0, 0},  {Kind::Added, 4, 4, 1, 0},
        {Kind::Added, 4, 5, 1, 1},   {Kind::Common, 4, 6, 0, 0},
    };
    for (std::size_t row = 0; row < rows.rowCount(); ++row)
        EXPECT_EQ(rows.rowAt(row), expected[row]) << "row " << row;
    EXPECT_EQ(rows.firstRowOf(0), 1u);
    EXPECT_EQ(rows.firstRowOf(1), 5u);
    EXPECT_EQ(rows.changeFrom(0), 0u);
    EXPECT_EQ(rows.changeFrom(2), 1u);
    EXPECT_EQ(rows.changeFrom(6), std::nullopt);
}

TEST(InlineMarks, MarksTheFewestPlacesByCharactersOrByWords)
{
    struct Case
    {
        std::u16string removed;
        std::u16string added;
        InlineMarks marks;
    };
    const Case cases[] = {
        // A typo shows as its letters, not as the whole word.
        {u"we recieve it", u"we receive it", {{{6, 7}}, {{7, 8}}}},
        // Words rewritten show as words, not as letters scattered over them.
        {u"the quick fox", u"the slow fox", {{{4, 9}}, {{4, 8}}}},
        // Japanese, character by character.
        {u"今日は晴れ", u"今日は雨", {{{3, 5}}, {{3, 4}}}},
        // A character outside the BMP is never split.
        {u"a😀b", u"a😁b", {{{1, 3}}, {{1, 3}}}},
        {u"same", u"same", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(olvenar::MarkChangedCharacters(c.removed, c.added), c.marks)
            << std::string(c.removed.begin(), c.removed.end());
}
