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

TEST(PosixShellScript, RunsTheBodyWithTheExchangeFilesByFullPath)
{
    const std::string line = ComposeCommandLine("sort -r", "", "x", "");
    EXPECT_EQ(PosixShellScript(line, "/run/o 1/tmp1.txt", "/run/o 1/tmp2.txt"),
              "sort -r  x  < '/run/o 1/tmp1.txt' > '/run/o 1/tmp2.txt'");
}

TEST(WindowsInterpreterArguments, WrapsTheWholeLineInOnePairOfQuotes)
{
    const std::string line = ComposeCommandLine("\"C:\\my filters\\a.bat\"", "1", "", "");
    EXPECT_EQ(WindowsInterpreterArguments(line, "C:\\T\\tmp1.txt", "C:\\T\\tmp2.txt"),
              "/s /c \"\"C:\\my filters\\a.bat\" 1   < \"C:\\T\\tmp1.txt\" > \"C:\\T\\tmp2.txt\"\"");
}
