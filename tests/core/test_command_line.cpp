/*
 * Tests how one filter run's command line is built: a fixed interpreter prefix, then the trimmed
 * command, then each of the three parameters after one space, then a fixed tail that redirects
 * tmp1.txt in and tmp2.txt out. Trimming also takes tabs and ideographic spaces, and CommandBody
 * takes the prefix and tail off again.
 */
#include <gtest/gtest.h>

#include "core/command/command_line.h"

using namespace olvenar;

namespace {

struct LineCase
{
    const char *what;
    const char *command;
    const char *p1;
    const char *p2;
    const char *p3;
    const char *expected;
};

// Each expected line is prefix, trimmed command, ' ' p1, ' ' p2, ' ' p3, then the tail. For
// example 'cmd' with '1', '' and '3' gives 'cmd 1  3', the empty middle leaving two spaces side by
// side.
const LineCase kLineCases[] = {
    {"command spaces at both ends trimmed to one space each side", "  sort -r  ", "a", "b", "c",
     "command.com /c sort -r a b c < tmp1.txt > tmp2.txt"},
    {"spaces inside the command stay", "awk  -f   x.awk", "", "", "",
     "command.com /c awk  -f   x.awk    < tmp1.txt > tmp2.txt"},
    {"parameters keep their end spaces", "cmd", " a ", "b  ", "  c", "command.com /c cmd  a  b     c < tmp1.txt > tmp2.txt"},
    {"all parameters empty: four spaces before the tail's own space", "cmd", "", "", "",
     "command.com /c cmd    < tmp1.txt > tmp2.txt"},
    {"middle parameter empty: two separators side by side", "cmd", "1", "", "3",
     "command.com /c cmd 1  3 < tmp1.txt > tmp2.txt"},
    {"a slash is passed as a plain argument", "cmd", "/", "/", "/",
     "command.com /c cmd / / / < tmp1.txt > tmp2.txt"},
    {"a path with a space is not quoted", "perl C:\\my filters\\x.pl", "", "", "",
     "command.com /c perl C:\\my filters\\x.pl    < tmp1.txt > tmp2.txt"},
    {"a redirection in a parameter passes unchanged", "cmd", "> out.txt", "", "",
     "command.com /c cmd > out.txt   < tmp1.txt > tmp2.txt"},
    {"the worked example", " awk -f C:\\filters\\cut.awk", "3", "", "/",
     "command.com /c awk -f C:\\filters\\cut.awk 3  / < tmp1.txt > tmp2.txt"},
    {"Japanese text and an ideographic space at the end of the command",
     "\xE3\x80\x80grep \xE6\x97\xA5\xE6\x9C\xAC\xE3\x80\x80", "\xE8\xAA\x9E", "", "",
     "command.com /c grep \xE6\x97\xA5\xE6\x9C\xAC \xE8\xAA\x9E   < tmp1.txt > tmp2.txt"},
};

} // namespace

TEST(ComposeCommandLine, FollowsTheNinePieceRule)
{
    for (const LineCase &c : kLineCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ComposeCommandLine(c.command, c.p1, c.p2, c.p3), c.expected);
    }
}

TEST(ComposeCommandLine, FixedPiecesHaveTheirLengths)
{
    // 'command.com /c ' is 15 bytes with its closing space, and the tail is 22 bytes starting with
    // its space, so no piece needs a further separator.
    EXPECT_EQ(kInterpreterPrefix.size(), 15u);
    EXPECT_EQ(kInterpreterPrefix.back(), ' ');
    EXPECT_EQ(kExchangeTail.size(), 22u);
    EXPECT_EQ(kExchangeTail.front(), ' ');
}

TEST(TrimCommandText, RemovesBlanksAtTheEndsOnly)
{
    EXPECT_EQ(TrimCommandText("   "), "");
    // Tabs and the ideographic space count as blanks; inner runs of spaces stay as they are.
    EXPECT_EQ(TrimCommandText("\t \xE3\x80\x80"), "");
    EXPECT_EQ(TrimCommandText(" a  b "), "a  b");
    EXPECT_EQ(TrimCommandText(""), "");
}

TEST(CommandBody, IsWhatStandsBetweenPrefixAndTail)
{
    // The body keeps the three spaces that the empty parameters added after 'tr a-z A-Z'; a text
    // without the prefix comes back whole.
    EXPECT_EQ(CommandBody(ComposeCommandLine(" tr a-z A-Z ", "", "", "")), "tr a-z A-Z   ");
    EXPECT_EQ(CommandBody("no prefix"), "no prefix");
}
