#include <gtest/gtest.h>

#include "core/command/command_line.h"
#include "core/command/interpreter_line.h"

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
