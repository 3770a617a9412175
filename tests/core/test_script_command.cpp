/*
 * Checks the two helpers that build the command line for running a script. ComposeFullPath joins a
 * folder and a file name with the separator it is given. ScriptCommand turns that full path into a
 * command for a POSIX shell or for cmd, or into no command at all. The tables fix three rules:
 * which extension picks the interpreter, matched in any case and anywhere in the path; how doubled
 * separators are reduced; and when and how each interpreter gets the path quoted.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/script/script_command.h"

using namespace olvenar;

namespace {

// The interpreter decides two things: the quoting rule, and whether a .sh script gets any command
// at all.
constexpr CommandInterpreter kPosix = CommandInterpreter::PosixShell;
constexpr CommandInterpreter kWindows = CommandInterpreter::WindowsCmd;

} // namespace

// The expected values fit one rule: add one separator, then replace each non-overlapping pair of
// separators with one. So "C:\\" plus "\\" gives two, which become one, and "/a//" plus "/" gives
// three, which become two.
TEST(ComposeFullPath, JoinsFolderAndNameAndReducesDoubledSeparatorsOnce)
{
    struct Case
    {
        const char *what;
        const char *folder;
        const char *name;
        // The separator is passed in rather than taken from the host, so both platforms' rules are
        // tested on any machine.
        std::string_view separator;
        const char *expected;
    };
    const Case cases[] = {
        {"root of a drive", "C:\\", "sort.pl", kWindowsSeparator, "C:\\sort.pl"},
        {"folder of a drive", "C:\\filters", "sort.pl", kWindowsSeparator, "C:\\filters\\sort.pl"},
        {"POSIX root", "/", "sort.pl", kPosixSeparator, "/sort.pl"},
        {"POSIX folder", "/home/ann/filters", "cut.awk", kPosixSeparator,
         "/home/ann/filters/cut.awk"},
        {"a pair inside the folder", "C:\\a\\\\b", "x.bat", kWindowsSeparator, "C:\\a\\b\\x.bat"},
        {"three in a row become two", "C:\\a\\\\\\b", "x.bat", kWindowsSeparator,
         "C:\\a\\\\b\\x.bat"},
        {"a folder ending in two gives two before the name", "/a//", "x", kPosixSeparator, "/a//x"},
        {"four in a row become two", "/a////b", "x", kPosixSeparator, "/a//b/x"},
        {"the other platform's separator is an ordinary character", "/a\\\\b", "x", kPosixSeparator,
         "/a\\\\b/x"},
        {"Japanese names", "/home/ann/日本語", "列.awk", kPosixSeparator,
         "/home/ann/日本語/列.awk"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ComposeFullPath(c.folder, c.name, c.separator), c.expected);
    }
}

TEST(ScriptCommand, ChoosesTheCommandByTheLastMatchingExtension)
{
    struct Case
    {
        const char *what;
        const char *path;
        CommandInterpreter interpreter;
        // nullopt means no command is made for this path, as for .sh under cmd or an unknown
        // extension.
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"Perl", "C:\\filters\\sort.pl", kWindows, " perl C:\\filters\\sort.pl"},
        {"awk", "C:\\filters\\cut.awk", kWindows, " awk -f C:\\filters\\cut.awk"},
        {"batch file alone", "C:\\filters\\tidy.bat", kWindows, "C:\\filters\\tidy.bat"},
        {"name in capitals", "C:\\FILTERS\\SORT.PL", kWindows, " perl C:\\FILTERS\\SORT.PL"},
        {"mixed case", "/home/ann/cut.Awk", kPosix, " awk -f /home/ann/cut.Awk"},
        {"an awk script in a folder named .pl", "/home/ann/tools.pl/cut.awk", kPosix,
         " awk -f /home/ann/tools.pl/cut.awk"},
        {"a Perl script in a folder named .bat", "C:\\old.bat\\sort.pl", kWindows,
         "C:\\old.bat\\sort.pl"},
        {"shell script on POSIX", "/home/ann/tidy.sh", kPosix, " sh /home/ann/tidy.sh"},
        {"shell script tested last", "/home/ann/x.bat/tidy.SH", kPosix,
         " sh /home/ann/x.bat/tidy.SH"},
        {"no shell scripts for cmd", "C:\\tidy.sh", kWindows, std::nullopt},
        {"no known extension keeps the field", "/home/ann/notes.txt", kPosix, std::nullopt},
        {"the extension may stand anywhere", "/home/ann/x.plan", kPosix, " perl /home/ann/x.plan"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ScriptCommand(c.path, c.interpreter), c.expected);
    }
}

// Under POSIX the path is single-quoted when it holds a space or a shell character, and an inner
// single quote is written as '\''. Under cmd it is double-quoted for a space, &, parentheses or ^,
// while $ and % pass bare. Non-ASCII letters and - + , @ : % never force quotes.
TEST(ScriptCommand, QuotesThePathOnlyWhenTheInterpreterNeedsIt)
{
    struct Case
    {
        const char *what;
        const char *path;
        CommandInterpreter interpreter;
        const char *expected;
    };
    const Case cases[] = {
        {"plain POSIX path", "/home/ann/my_filters-2/v1.0+x,y@z:%/cut.awk", kPosix,
         " awk -f /home/ann/my_filters-2/v1.0+x,y@z:%/cut.awk"},
        {"Japanese needs no quotes", "/home/ann/日本語/列.pl", kPosix,
         " perl /home/ann/日本語/列.pl"},
        {"space", "/home/ann/my filters/cut.awk", kPosix, " awk -f '/home/ann/my filters/cut.awk'"},
        {"single quote", "/home/ann/ann's/sort.pl", kPosix, " perl '/home/ann/ann'\\''s/sort.pl'"},
        {"double quote", "/home/ann/a\"b/sort.pl", kPosix, " perl '/home/ann/a\"b/sort.pl'"},
        {"dollar", "/home/$USER/sort.pl", kPosix, " perl '/home/$USER/sort.pl'"},
        {"glob, semicolon, backquote", "/tmp/a*;`b`/x.sh", kPosix, " sh '/tmp/a*;`b`/x.sh'"},
        {"batch file with a space on POSIX", "/home/ann/my x.bat", kPosix, "'/home/ann/my x.bat'"},
        {"plain Windows path", "C:\\filters\\$x%\\cut.awk", kWindows,
         " awk -f C:\\filters\\$x%\\cut.awk"},
        {"space for cmd", "C:\\My Filters\\cut.awk", kWindows,
         " awk -f \"C:\\My Filters\\cut.awk\""},
        {"ampersand for cmd", "C:\\R&D\\sort.pl", kWindows, " perl \"C:\\R&D\\sort.pl\""},
        {"batch file with a space for cmd", "C:\\My Filters\\tidy.bat", kWindows,
         "\"C:\\My Filters\\tidy.bat\""},
        {"parenthesis for cmd", "C:\\Program Files (x86)\\t.bat", kWindows,
         "\"C:\\Program Files (x86)\\t.bat\""},
        {"caret for cmd", "C:\\a^b\\t.bat", kWindows, "\"C:\\a^b\\t.bat\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ScriptCommand(c.path, c.interpreter), c.expected);
    }
}
