// The interpreter's special characters that a parameter holds unquoted.
#include <gtest/gtest.h>

#include <string>

#include "core/command/shell_symbols.h"

using namespace olvenar;

namespace {

// The symbols as one text, a redirection with the file it names: "> (500ms) |".
std::string found(const char *text, CommandInterpreter interpreter)
{
    std::string said;
    for (const ShellSymbol &symbol : ShellSymbolsIn(text, interpreter)) {
        if (!said.empty())
            said += ' ';
        said += symbol.symbol;
        if (symbol.symbol == '>' || symbol.symbol == '<')
            said += symbol.namesOutput ? " (&)" : " (" + symbol.file + ")";
    }
    return said;
}

TEST(ShellSymbolsIn, FindsWhatThePosixShellReadsAsItsOwn)
{
    struct Case
    {
        const char *text;
        const char *symbols;
    };
    const Case cases[] = {
        {"plain -k2,3 日本語 a/b.txt", ""},
        {"took>500ms", "> (500ms)"},
        {"a >> 'my log'.txt", "> (my log.txt)"},
        {"x>", "> ()"}, // the next word names the file
        {"2>&1", "> (&)"},
        {"a>|b", "> (b)"},
        {"<in.txt", "< (in.txt)"},
        {"a|b", "|"},
        {"a;b&c", "; &"},
        {"$HOME and `date` and $x", "$ `"},
        {"a>b>c|d", "> (b) |"}, // each symbol once, in the order of its first place
        // Quoted or escaped, they are the parameter's own characters.
        {"'a>b|c;$d'", ""},
        {"a\\>b\\|c", ""},
        {"\"a>b|c\"", ""},
        {"\"cost $5\"", "$"}, // $ and the backquote stay special inside double quotes
        {"\"a\\$b\"", ""},
        {"'unterminated > x", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(found(c.text, CommandInterpreter::PosixShell), c.symbols) << c.text;
}

TEST(ShellSymbolsIn, FindsWhatCmdReadsAsItsOwn)
{
    struct Case
    {
        const char *text;
        const char *symbols;
    };
    const Case cases[] = {
        {"plain $HOME a;b `x`", ""},
        {"took>500ms", "> (500ms)"},
        {"a|b&c", "| &"},
        {"a^b", "^"},
        {"%PATH% 50%", "%"},
        {"100%", ""},
        {"\"a>b|c\"", ""},
        {"2>&1", "> (&)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(found(c.text, CommandInterpreter::WindowsCmd), c.symbols) << c.text;
}

} // namespace
