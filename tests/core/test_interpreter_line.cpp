#include <gtest/gtest.h>

#include "core/command/command_line.h"
#include "core/command/interpreter_line.h"
#include "core/command/shell_symbols.h"

using namespace olvenar;

TEST(PosixShellQuote, StandsForTheTextExactly)
{
    EXPECT_EQ(PosixShellQuote("/tmp/a b"), "'/tmp/a b'");
    EXPECT_EQ(PosixShellQuote("it's"), "'it'\\''s'");
    EXPECT_EQ(PosixShellQuote(""), "''");
    EXPECT_EQ(PosixShellQuote("$HOME;`x`"), "'$HOME;`x`'");
}

TEST(PosixShellScript, IsTheBodyAloneForTheExchangeFilesAreTheShellsOwnInputAndOutput)
{
    // Fault: the redirections were appended to the body, so they bound to the last command of
    // a pipeline or a list and the commands before it read nothing.
    EXPECT_EQ(PosixShellScript(ComposeCommandLine("sort -r", "", "x", "")), "sort -r  x ");
    EXPECT_EQ(PosixShellScript(ComposeCommandLine("sort -t, -k5 -n | head -3", "", "", "")),
              "sort -t, -k5 -n | head -3   ");
    // A redirection of the user's own stays where the user wrote it.
    EXPECT_EQ(PosixShellScript(ComposeCommandLine("sort < other.txt", "", "", "")),
              "sort < other.txt   ");
}

TEST(WindowsInterpreterArguments, WrapsTheBodyInOnePairOfQuotes)
{
    const std::string line = ComposeCommandLine("\"C:\\my filters\\a.bat\"", "1", "", "");
    EXPECT_EQ(WindowsInterpreterArguments(line), "/s /c \"\"C:\\my filters\\a.bat\" 1  \"");
    EXPECT_EQ(WindowsInterpreterArguments(ComposeCommandLine("find \"a\" | sort", "", "", "")),
              "/s /c \"find \"a\" | sort   \"");
}

TEST(QuoteParameter, MakesEachNonEmptyParameterOneWordForItsInterpreter)
{
    struct Case
    {
        const char *text;
        const char *posix;
        const char *cmd;
    };
    const Case cases[] = {
        {"", "", ""}, // an empty parameter still adds no argument
        {"4", "4", "4"},
        {"-k2,3", "-k2,3", "\"-k2,3\""},
        {"日本語", "日本語", "日本語"},
        {"a b", "'a b'", "\"a b\""},
        {"took>500ms", "'took>500ms'", "\"took>500ms\""},
        {"x|y;z&w", "'x|y;z&w'", "\"x|y;z&w\""},
        {"$HOME `id`", "'$HOME `id`'", "\"$HOME `id`\""},
        {"it's", "'it'\\''s'", "\"it's\""},
        {"say \"hi\"", "'say \"hi\"'", "\"say \"\"hi\"\"\""},
        {"%PATH%", "%PATH%", "\"%PATH%\""},
        // Backslashes escape a double quote where programs split their command line.
        {"C:\\my dir\\", "'C:\\my dir\\'", "\"C:\\my dir\\\\\""},
        {"a\\\"b c", "'a\\\"b c'", "\"a\\\\\"\"b c\""},
        {"a\\b c", "'a\\b c'", "\"a\\b c\""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QuoteParameter(c.text, CommandInterpreter::PosixShell), c.posix) << c.text;
        EXPECT_EQ(QuoteParameter(c.text, CommandInterpreter::WindowsCmd), c.cmd) << c.text;
        // Quoted, nothing is left for the interpreter to read as its own, but cmd's %NAME%.
        EXPECT_TRUE(ShellSymbolsIn(c.posix, CommandInterpreter::PosixShell).empty()) << c.text;
        for (const ShellSymbol &symbol : ShellSymbolsIn(c.cmd, CommandInterpreter::WindowsCmd))
            EXPECT_EQ(symbol.symbol, '%') << c.text;
    }
}

TEST(QuoteParameter, QuotedParametersComposeALineWithOneWordEach)
{
    // The composed line itself is unchanged: it only receives the quoted texts.
    const auto quoted = [](const char *text) {
        return QuoteParameter(text, CommandInterpreter::PosixShell);
    };
    EXPECT_EQ(PosixShellScript(ComposeCommandLine("printf '%s|'", quoted("a b"), quoted(""),
                                                  quoted("took>500ms"))),
              "printf '%s|' 'a b'  'took>500ms'");
}
