// The text of a chain saved as a script, and the names it may be saved under.
#include <gtest/gtest.h>

#include "core/script/chain_script.h"
#include "core/script/script_header.h"
#include "core/script/tag_breaks.h"

namespace {

using namespace olvenar;

// Shared fixture: five hints, of which the second and the last two are empty, and three steps, one
// holding a ';', one its own pipe and one ending in two spaces. The expected texts below show the
// two trailing empty hints dropped, while the empty middle one stays as a bare #HINT line.
ChainScript ThreeSteps()
{
    ChainScript script;
    script.description =
        "\xE5\x88\x97\xE3\x82\x92\xE6\x95\xB4\xE3\x81\x88\xE3\x82\x8B"; // 列を整える
    script.hints = {"first: the column", "", "second: the width", "", ""};
    script.steps = {"grep -v '^#' ; echo end", "sort -t, -k2 | uniq -c", "awk '{print $1}'  x  "};
    return script;
}

// Each step gets its own parentheses, so a ';' or '|' inside a step stays within it. 'set --'
// empties the positional parameters before any step runs. Each step's text, trailing spaces
// included, is copied as typed.
TEST(ChainScriptText, PosixShellScriptWithTagLinesAndOnePipeline)
{
    const std::string expected =
        "#!/bin/sh\n"
        "#FUNC \xE5\x88\x97\xE3\x82\x92\xE6\x95\xB4\xE3\x81\x88\xE3\x82\x8B\n"
        "#HINT first: the column\n"
        "#HINT\n"
        "#HINT second: the width\n"
        "# The steps ran without arguments; the script's own are not passed to them.\n"
        "set --\n"
        "(\n"
        "grep -v '^#' ; echo end\n"
        ") | (\n"
        "sort -t, -k2 | uniq -c\n"
        ") | (\n"
        "awk '{print $1}'  x  \n"
        ")\n";
    EXPECT_EQ(ChainScriptText(ThreeSteps(), CommandInterpreter::PosixShell), expected);
}

// A newline, a CR and a tab in the description would break the #FUNC line. The expected text shows
// each one read back as a space, after the one leading space the header adds, for both
// interpreters. Hints read back with a leading space each, separated by CR LF.
TEST(ChainScriptText, TheTagLinesReadBackAsWritten)
{
    ChainScript script = ThreeSteps();
    script.description = "two\nlines\r and a tab\t";
    for (CommandInterpreter interpreter :
         {CommandInterpreter::PosixShell, CommandInterpreter::WindowsCmd}) {
        const std::string text = ChainScriptText(script, interpreter);
        const ScriptHeader header = ReadScriptHeader(text);
        EXPECT_EQ(header.functionText, " two lines  and a tab ");
        EXPECT_TRUE(header.defaults.empty());
        EXPECT_EQ(ReadHintText(text), " first: the column\r\n\r\n second: the width\r\n");
    }
}

// Fault: a hint "see x#PDEF=;touch PWNED8" became the default of the first parameter when the
// saved chain was picked, and a step "sed 's/#PDEF=.*//'" a default with one quote; the run
// then ran the hint, or failed on the quote.
TEST(ChainScriptText, NoTextOfTheUsersBecomesATag)
{
    // Tag words in any letter case, quotes, backslashes and a '#' already followed by a word
    // joiner go into the description, the hints and the steps. For both interpreters, each must
    // read back exactly once mended, and no default or caption may come from the header.
    ChainScript script;
    script.description = "uses #FUNC, #pdef=1, #Parm a b and #HINT; 'q' \"d\" \\ #\xE2\x81\xA0PARM";
    script.hints = {"see x#PDEF=;touch PWNED8", "#HINT twice", "#PARM one two three",
                    "#func #FUNC", "back\\slash \\#PDEF= and #\xE2\x81\xA0\xE2\x81\xA0HINT", ""};
    script.steps = {"sed 's/#PDEF=.*//'", "grep -v '#parm' # #FUNC comment",
                    "printf '%s\\n' \"#HINT\" 'it'\\''s' #pdef=\\", "cat"};
    for (CommandInterpreter interpreter :
         {CommandInterpreter::PosixShell, CommandInterpreter::WindowsCmd}) {
        SCOPED_TRACE(interpreter == CommandInterpreter::PosixShell ? "sh" : "cmd");
        const std::string text = ChainScriptText(script, interpreter);
        const ScriptHeader header = ReadScriptHeader(text);
        // The header holds the broken form; mending it must give back the description, after the
        // leading space the header adds.
        EXPECT_EQ(MendScriptTags(header.functionText), " " + script.description);
        EXPECT_TRUE(header.defaults.empty()) << header.defaults.front();
        for (const std::optional<std::string> &caption : header.captions)
            EXPECT_FALSE(caption.has_value()) << *caption;
        std::string hints;
        // The last hint is empty and is not written, so only the ones before it are expected, each
        // with a leading space and CR LF.
        for (std::size_t i = 0; i + 1 < script.hints.size(); ++i)
            hints += " " + script.hints[i] + "\r\n";
        EXPECT_EQ(MendScriptTags(ReadHintText(text)), hints);
        // Every line but the description's own carries no tag at all.
        int tagged = 0;
        // Hint lines are checked past their own #HINT prefix, so only the #FUNC line should hold a
        // tag: exactly one line.
        for (const std::string &line : SplitScriptLines(text))
            tagged += HoldsScriptTag(line.substr(0, 5) == "#HINT" ? line.substr(5) : line) ? 1 : 0;
        EXPECT_EQ(tagged, 1) << text;
    }
}

TEST(ChainScriptText, AStepThatHoldsATagIsWrittenWithoutIt)
{
    ChainScript script;
    script.steps = {"sed 's/#PDEF=.*//' # it's \\ gone", "wc -l # counted"};
    // On sh, the step holding a tag becomes printf '%b' text passed to eval. Each '#' is written
    // as \0043, which printf '%b' turns back into '#'. Each single quote is closed, escaped and
    // reopened, and the backslash is doubled. So no tag stands in the file, yet the shell rebuilds
    // the exact step. 'wc -l # counted' holds no tag and stays plain.
    EXPECT_EQ(ChainScriptText(script, CommandInterpreter::PosixShell),
              "#!/bin/sh\n"
              "#FUNC \n"
              "# The steps ran without arguments; the script's own are not passed to them.\n"
              "set --\n"
              "(\n"
              "eval \"$(printf '%b' 'sed '\\''s/\\0043PDEF=.*//'\\'' \\0043 it'\\''s \\\\ gone')\"\n"
              ") | (\n"
              "wc -l # counted\n"
              ")\n");
    // In a batch file "#" becomes a variable; the step reaches a cmd of its own with its "%"
    // doubled, so that cmd's reading of the batch line gives it back exactly.
    script.steps = {"findstr /c:\"#PDEF=\" %PATH#% 100%"};
    // In the batch file, 'cmd /d /s /c' runs the step, and the expected text is the step with
    // every '#' as %OLVENAR_HASH% and every '%' doubled: 100% becomes 100%%, and %PATH#% becomes
    // %%PATH%OLVENAR_HASH%%%. The #FUNC line follows 'exit /b', which the batch never passes.
    EXPECT_EQ(ChainScriptText(script, CommandInterpreter::WindowsCmd),
              "@echo off\r\n"
              "setlocal\r\n"
              "set \"OLVENAR_HASH=#\"\r\n"
              "cmd /d /s /c \"findstr /c:\"%OLVENAR_HASH%PDEF=\" %%PATH%OLVENAR_HASH%%% 100%%\"\r\n"
              "exit /b\r\n"
              "#FUNC \r\n");
}

TEST(ScriptTagBreaks, GiveBackExactlyWhatTheyBroke)
{
    const std::string joiner = "\xE2\x81\xA0";
    // The cases include texts where a word joiner already follows '#', which mending must not
    // strip, and '#PDEF' without '=', which the check below shows left unbroken.
    const std::string cases[] = {
        "", "#", "##FUNC", "#func #Pdef= #parm #hInT", "#PDEF without the sign",
        "#" + joiner + "PDEF=", "#" + joiner + joiner + "HINT", "#" + joiner, "x#" + joiner + "y",
        "\xE3\x81\x82#PARM\xE3\x81\x82",
    };
    for (const std::string &text : cases) {
        SCOPED_TRACE(text);
        const std::string broken = BreakScriptTags(text);
        EXPECT_FALSE(HoldsScriptTag(broken));
        EXPECT_EQ(MendScriptTags(broken), text);
    }
    EXPECT_EQ(BreakScriptTags("#PDEF without the sign"), "#PDEF without the sign");
    // A lower-case tag is broken too: the joiner goes right after its '#'.
    EXPECT_EQ(BreakScriptTags("a#pdef=b"), "a#" + joiner + "pdef=b");
}

TEST(ChainScriptText, WindowsBatchFileRunsThePipelineBeforeItsTagLines)
{
    ChainScript script = ThreeSteps();
    script.steps = {"findstr %PATTERN%", "sort /r", "perl C:\\f\\x.pl 50%"};
    // Several steps give one line of parenthesised steps joined by pipes, with each '%' doubled;
    // the tag lines come after 'exit /b'.
    EXPECT_EQ(ChainScriptText(script, CommandInterpreter::WindowsCmd),
              "@echo off\r\n"
              "(findstr %%PATTERN%%) | (sort /r) | (perl C:\\f\\x.pl 50%%)\r\n"
              "exit /b\r\n"
              "#FUNC \xE5\x88\x97\xE3\x82\x92\xE6\x95\xB4\xE3\x81\x88\xE3\x82\x8B\r\n"
              "#HINT first: the column\r\n"
              "#HINT\r\n"
              "#HINT second: the width\r\n");
    // One step runs in the batch file's own cmd, which expands "%PATTERN%" itself.
    script.steps = {"findstr %PATTERN%"};
    // A single step keeps its '%' single, as the existing comment explains.
    EXPECT_NE(
        ChainScriptText(script, CommandInterpreter::WindowsCmd).find("\r\n(findstr %PATTERN%)\r\n"),
        std::string::npos);
}

TEST(ChainScriptText, AStepEndingInABackslashKeepsItForItself)
{
    ChainScript script;
    // A backslash ending a step would join the next line, the ')', to it. So the lone one in 'echo
    // a \' is written quoted in single quotes, while 'cat \\', whose two backslashes escape each
    // other, is written as typed.
    script.steps = {"echo a \\", "cat \\\\", "cat"};
    const std::string text = ChainScriptText(script, CommandInterpreter::PosixShell);
    EXPECT_NE(text.find("\necho a '\\'\n) | (\ncat \\\\\n) | (\ncat\n)\n"), std::string::npos)
        << text;
}

TEST(ChainScriptNames, ExtensionAddedUnlessThere)
{
    // The extension is matched without regard to letter case, and only at the very end: 'steps.SH'
    // is kept, while 'steps.sh.txt' gets '.sh' appended.
    EXPECT_EQ(WithChainScriptExtension("steps", CommandInterpreter::PosixShell), "steps.sh");
    EXPECT_EQ(WithChainScriptExtension("steps.SH", CommandInterpreter::PosixShell), "steps.SH");
    EXPECT_EQ(WithChainScriptExtension("steps.sh.txt", CommandInterpreter::PosixShell),
              "steps.sh.txt.sh");
    EXPECT_EQ(WithChainScriptExtension("steps", CommandInterpreter::WindowsCmd), "steps.bat");
}

TEST(ChainScriptNames, RefusedOnlyWhatQuotingCannotCarry)
{
    struct Case
    {
        const char *name;
        CommandInterpreter interpreter;
        std::optional<ChainScriptNameProblem> problem;
    };
    using P = ChainScriptNameProblem;
    const auto sh = CommandInterpreter::PosixShell;
    const auto cmd = CommandInterpreter::WindowsCmd;
    // The table refuses an empty name or one of spaces alone, a control character, '..', a leading
    // dot, '/' for sh and '\' for cmd, and '%' for cmd. It accepts '$', quotes, backquotes,
    // parentheses and Japanese text.
    const Case cases[] = {
        {"steps.sh", sh, std::nullopt},
        {"my steps $HOME 'a' \"b\" `c`.sh", sh, std::nullopt},
        {"\xE6\x89\x8B\xE9\xA0\x86.sh", sh, std::nullopt}, // 手順
        {"50%.sh", sh, std::nullopt},
        {"", sh, P::Empty},
        {"   ", sh, P::Empty},
        {"a\nb.sh", sh, P::ControlCharacter},
        {"a\tb.sh", sh, P::ControlCharacter},
        {"..", sh, P::Reserved},
        // Hidden files, which the script pane does not list.
        {".sh", sh, P::Reserved},
        {".steps", sh, P::Reserved},
        {".bat", cmd, P::Reserved},
        {"a/b.sh", sh, P::Reserved},
        {"a\\b.sh", sh, std::nullopt},
        {"a\\b.bat", cmd, P::Reserved},
        {"50%.bat", cmd, P::PercentSign},
        {"my steps (1).bat", cmd, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProblemWithChainScriptName(c.name, c.interpreter), c.problem);
    }
}

} // namespace
