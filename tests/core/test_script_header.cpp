/*
 * Tests how a script's tag lines are read. SplitScriptLines cuts text into lines. ReadScriptHeader
 * gathers the #FUNC text, up to three #PDEF= defaults and up to three #PARM captions into a
 * ScriptHeader. ReadHintText collects the #HINT lines, each followed by CR LF. SelectionReader
 * reads one line at a time, reports that line's own effects, and carries the count of defaults
 * from line to line. A PrintTo overload makes a failed header comparison print readably, and the
 * tables pin down case, position in the line, trimming and counting by characters.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/script/script_header.h"

namespace olvenar {

// Readable failures: what the window would show.
void PrintTo(const ScriptHeader &header, std::ostream *out)
{
    *out << "function [" << header.functionText << "], defaults";
    for (const std::string &value : header.defaults)
        *out << " [" << value << "]";
    *out << ", captions";
    // An absent caption prints as (none), so the message tells a missing caption apart from an
    // empty one.
    for (const auto &caption : header.captions)
        *out << (caption ? " [" + *caption + "]" : std::string(" (none)"));
}

} // namespace olvenar

using namespace olvenar;

namespace {

using Caption = std::optional<std::string>;

// Builds an expected header with exactly three caption slots; slots not given stay nullopt, which
// means absent, not empty.
ScriptHeader Header(std::string function, std::vector<std::string> defaults,
                    Caption c0 = std::nullopt, Caption c1 = std::nullopt, Caption c2 = std::nullopt)
{
    return ScriptHeader{std::move(function), std::move(defaults), {c0, c1, c2}};
}

// The header of a column-cutting script, one line per entry, each from the first column.
const std::vector<std::string> kExampleLines = {
    "#FUNC Cut out a range of columns",
    "#PARM From To",
    "#PDEF=1",
    "#PDEF=8",
    "#HINT From: first column to keep",
    "#HINT To: last column to keep",
};

// The function text keeps the space after #FUNC because payloads are never trimmed; the two
// captions are the #PARM items split at spaces.
const ScriptHeader kExampleHeader = Header(" Cut out a range of columns", {"1", "8"}, "From", "To");
// Each #HINT payload keeps its leading space and gets CR LF, whatever ended that line in the
// script.
const std::string kExampleHints = " From: first column to keep\r\n To: last column to keep\r\n";

// Puts the terminator after each line, except the final one when lastTerminated is false:
// {"a","b"} with "\n" gives "a\nb".
std::string Joined(const std::vector<std::string> &lines, const std::string &terminator,
                   bool lastTerminated = true)
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        text += lines[i];
        if (i + 1 < lines.size() || lastTerminated)
            text += terminator;
    }
    return text;
}

} // namespace

// A terminator is CR LF, LF or CR. LF followed by CR counts as two, so "a\n\rb" holds an empty
// line. A final terminator adds no empty line after it.
TEST(SplitScriptLines, EndsLinesAtCrLfAtLfAndAtCr)
{
    struct Case
    {
        const char *what;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"empty text has no lines", "", {}},
        {"last line without terminator", "a\r\nb", {"a", "b"}},
        {"terminator at the end adds no empty line", "a\r\nb\r\n", {"a", "b"}},
        {"LF alone", "a\nb\n", {"a", "b"}},
        {"CR alone", "a\rb\r", {"a", "b"}},
        {"empty lines keep their place", "a\n\nb\r\rc\r\n\r\nd", {"a", "", "b", "", "c", "", "d"}},
        {"LF then CR are two terminators", "a\n\rb", {"a", "", "b"}},
        {"a lone terminator is one empty line", "\r\n", {""}},
        {"other control characters stay in the line", "a\tb\x0c", {"a\tb\x0c"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SplitScriptLines(c.text), c.lines);
    }
}

TEST(ScriptHeader, ExampleHeaderReadsTheSameWhateverEndsTheLines)
{
    struct Case
    {
        const char *what;
        std::string text;
    };
    // The tag lines are shuffled among script lines. Only the relative order of the two #PDEF
    // lines and of the two #HINT lines is kept, because defaults fill fields in turn and hints are
    // appended in file order.
    std::vector<std::string> scattered = {"#!/usr/bin/awk -f", kExampleLines[4], "{",
                                          kExampleLines[2],    kExampleLines[1], "  print $1",
                                          kExampleLines[5],    kExampleLines[3], "}",
                                          kExampleLines[0]};
    const Case cases[] = {
        {"CR LF", Joined(kExampleLines, "\r\n")},
        {"LF alone, as scripts written on Linux", Joined(kExampleLines, "\n")},
        {"CR alone", Joined(kExampleLines, "\r")},
        {"no terminator after the last line", Joined(kExampleLines, "\n", false)},
        {"tag lines scattered through a script, defaults and hints in order",
         Joined(scattered, "\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadScriptHeader(c.text), kExampleHeader);
        EXPECT_EQ(ReadHintText(c.text), kExampleHints);
    }
}

// Each effect names the field it fills. The #PARM line gives captions for fields 0 and 1. The two
// #PDEF lines fill fields 0 and then 1. The #HINT lines give no header effects.
TEST(SelectionReader, GivesEachLineItsOwnEffectsAsTheLineIsRead)
{
    SelectionReader reader;
    std::vector<HeaderLineEffects> effects;
    for (const std::string &line : kExampleLines)
        effects.push_back(reader.ReadLine(line));

    const std::vector<HeaderLineEffects> expected = {
        {" Cut out a range of columns", std::nullopt, {}},
        {std::nullopt, std::nullopt, {{0, "From"}, {1, "To"}}},
        {std::nullopt, FieldText{0, "1"}, {}},
        {std::nullopt, FieldText{1, "8"}, {}},
        {},
        {},
    };
    ASSERT_EQ(effects.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(effects[i] == expected[i]) << "line: " << kExampleLines[i];

    // The count of defaults belongs to one read: a new read starts again at field 0.
    SelectionReader nextRead;
    EXPECT_EQ(nextRead.ReadLine("#PDEF=5").defaultValue, (FieldText{0, "5"}));
}

TEST(SelectionReader, LineCarryingAllThreeTagsHasEachEffectFromTheLineStart)
{
    // Each payload is cut by the tag's length counted from the line start, not from where the tag
    // stands. Dropping 5 characters gives "=5 #PARM a #FUNC" for the function text and the caption
    // items, the fourth of which is ignored. Dropping 6 for "#PDEF=" gives "5 #PARM a #FUNC".
    const HeaderLineEffects effects = SelectionReader().ReadLine("#PDEF=5 #PARM a #FUNC");
    EXPECT_EQ(effects.functionText, "=5 #PARM a #FUNC");
    EXPECT_EQ(effects.defaultValue, (FieldText{0, "5 #PARM a #FUNC"}));
    EXPECT_EQ(effects.captions, (std::vector<FieldText>{{0, "=5"}, {1, "#PARM"}, {2, "a"}}));
}

TEST(ScriptHeader, EdgeCasesOfTheSelectionReader)
{
    struct Case
    {
        const char *what;
        std::string script; // lines end in LF
        ScriptHeader expected;
    };
    // Traced from the cases: "x#PDEF=" loses six characters, leaving "=" as the default. "日本#FUNC
    // x" loses five characters, not bytes, leaving "NC x". "REM #FUNC Sort" loses "REM #", leaving
    // "FUNC Sort".
    const Case cases[] = {
        {"no tag lines", "#!/usr/bin/perl\nprint;\n", Header("", {})},
        {"empty script", "", Header("", {})},
        {"a bare #FUNC empties an earlier function text", "#FUNC Sort\n#FUNC\n", Header("", {})},
        {"the last #FUNC wins", "#FUNC One\n#FUNC Two\n", Header(" Two", {})},
        {"a bare #PDEF= is an empty default that counts", "#PDEF=\n#PDEF=a\n#PDEF=b\n#PDEF=c\n",
         Header("", {"", "a", "b"})},
        {"#PDEF without the equals sign is no tag", "#PDEF 5\n#PDEF5\n", Header("", {})},
        {"four defaults: the fourth is ignored", "#PDEF=1\n#PDEF=2\n#PDEF=3\n#PDEF=4\n",
         Header("", {"1", "2", "3"})},
        {"payloads are never trimmed", "#PDEF=  x  \n#FUNC\tSort \n", Header("\tSort ", {"  x  "})},
        {"lower and mixed case tags count", "#func sort\n#Pdef=x\n#pArM a b\n",
         Header(" sort", {"x"}, "a", "b")},
        {"a tag later in the line takes its payload from the line start", "REM #FUNC Sort\n",
         Header("FUNC Sort", {})},
        {"a default tag one column in", "x#PDEF=\n", Header("", {"="})},
        {"a hint line naming #PARM sets captions", "#HINT see #PARM order\n",
         Header("", {}, "see", "#PARM", "order")},
        {"four caption items: the fourth is ignored", "#PARM a b c d\n",
         Header("", {}, "a", "b", "c")},
        {"runs of spaces give blank items that use up no caption", "#PARM   a    b  \n",
         Header("", {}, "a", "b")},
        {"a tab is part of a caption item", "#PARM a\tb c\n", Header("", {}, "a\tb", "c")},
        {"a later #PARM overwrites from caption 0 only as far as it reaches",
         "#PARM a b c\n#PARM x\n", Header("", {}, "x", "b", "c")},
        {"a #PARM without items changes no caption", "#PARM a b\n#PARM    \n#PARM\n",
         Header("", {}, "a", "b")},
        {"a default before the captions", "#PDEF=1\n#PARM From\n", Header("", {"1"}, "From")},
        {"a default after the captions", "#PARM From\n#PDEF=1\n", Header("", {"1"}, "From")},
        {"Japanese payloads", "#FUNC 列を切り出す\n#PARM 開始 終了\n#PDEF=日本\n",
         Header(" 列を切り出す", {"日本"}, "開始", "終了")},
        {"positions count characters, not bytes", "日本#FUNC x\n説明#PDEF=値\n日本語の#PARM 開始\n",
         Header("NC x", {"F=値"}, "PARM", "開始")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadScriptHeader(c.script), c.expected);
    }
}

// Unlike the other tags, #HINT must open the line in exact upper case. Its payload is everything
// after the five-character tag, untrimmed, plus CR LF: "#HINTx" gives "x" and CR LF.
TEST(HintText, TakesOnlyLinesThatBeginWithTheExactTag)
{
    struct Case
    {
        const char *what;
        std::string script; // lines end in LF
        std::string expected;
    };
    const Case cases[] = {
        {"no hint lines", "#FUNC Sort\n#PARM a\n", ""},
        {"a bare #HINT adds an empty line", "#HINT\n", "\r\n"},
        {"the payload starts right after the tag", "#HINTx\n", "x\r\n"},
        {"lower case is no hint", "#hint x\n#Hint y\n", ""},
        {"anything before the tag, a space too, is no hint", " #HINT x\nREM #HINT y\n", ""},
        {"shorter than the tag", "#HIN\n", ""},
        {"a hint line naming other tags is still a hint", "#HINT see #PARM order\n",
         " see #PARM order\r\n"},
        {"file order, other lines passed over", "#HINT b\nx\n#HINT a\n#FUNC f\n", " b\r\n a\r\n"},
        {"payload kept untrimmed", "#HINT\t x \n", "\t x \r\n"},
        {"Japanese hint", "#HINTヒント\n", "ヒント\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadHintText(c.script), c.expected);
    }
}

TEST(HintText, LineByLineGivesWhatEachLineAppends)
{
    // HintLineText gives the text one line adds to the hints, or nullopt when the line is not a
    // hint.
    EXPECT_EQ(HintLineText("#HINT From: first column"), " From: first column\r\n");
    EXPECT_EQ(HintLineText("#PARM From To"), std::nullopt);
}
