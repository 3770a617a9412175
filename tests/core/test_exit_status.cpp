// What a command's exit status means, and which command gave it.
#include <gtest/gtest.h>

#include "core/command/exit_status.h"

using namespace olvenar;

namespace {

// The name comes from the command whose status the whole line returns: the last stage of a pipe
// and the later command after ;, && or ||. A trailing & gives an empty name. A leading path,
// variable assignments, "!", grouping brackets, quotes and redirections are stepped over.
TEST(StatusCommandName, IsTheFirstWordOfTheCommandThatRanLast)
{
    struct Case
    {
        const char *body;
        const char *name;
    };
    const Case cases[] = {
        {"grep -c x", "grep"},
        {"  /usr/bin/grep x  ", "grep"},
        {"sort | grep x", "grep"},
        {"grep x | sort", "sort"},
        {"echo a; diff a b", "diff"},
        {"cmp a b && echo same", "echo"},
        {"grep x || echo none", "echo"},
        {"( sort; grep end )", "grep"},
        {"{ sort -r; } | egrep 'a|b'", "egrep"}, // a quoted | is no pipe
        {"LC_ALL=C X=1 fgrep x", "fgrep"},
        {"! grep x", "grep"},
        {"'my tools/grep' x", "grep"},
        {"grep x 2>&1", "grep"},
        {"diff a b >&2", "diff"},
        {"sleep 1 &", ""},
        {"", ""},
    };
    // Each case names its body on failure, since one loop checks them all.
    for (const Case &c : cases)
        EXPECT_EQ(StatusCommandName(c.body, CommandInterpreter::PosixShell), c.name) << c.body;

    // Under cmd, the backslash path and the .exe suffix are dropped and the name comes back in
    // lower case, so C:\Windows\FINDSTR.EXE gives findstr.
    EXPECT_EQ(StatusCommandName("type a.txt | C:\\Windows\\FINDSTR.EXE x",
                                CommandInterpreter::WindowsCmd),
              "findstr");
    EXPECT_EQ(StatusCommandName("\"C:\\my tools\\fc.exe\" a b", CommandInterpreter::WindowsCmd),
              "fc");
}

// A status is read by both the name and the interpreter. Under the POSIX shell, 1 is NoMatch for
// the grep family and Differences for diff and cmp. Under cmd, findstr and fc take those roles
// instead, and grep's 1 is a plain Failure.
TEST(MeaningOfExitStatus, SaysWhatTheInterpreterAndTheCommonCommandsMean)
{
    using M = StatusMeaning;
    constexpr auto posix = CommandInterpreter::PosixShell;
    constexpr auto cmd = CommandInterpreter::WindowsCmd;
    struct Case
    {
        int status;
        const char *name;
        CommandInterpreter interpreter;
        StatusMeaning meaning;
    };
    // 127 and 126 mean NotFound and NotExecutable only under the POSIX shell; under cmd, NotFound
    // is 9009, and 127 is an ordinary Failure.
    const Case cases[] = {
        {0, "grep", posix, M::Success},
        {1, "grep", posix, M::NoMatch},
        {1, "egrep", posix, M::NoMatch},
        {1, "zgrep", posix, M::NoMatch},
        {2, "grep", posix, M::Failure}, // grep's own error
        {1, "diff", posix, M::Differences},
        {1, "cmp", posix, M::Differences},
        {2, "diff", posix, M::Failure},
        {1, "sort", posix, M::Failure},
        {1, "findstr", posix, M::Failure},
        {127, "nosuch", posix, M::NotFound},
        {126, "notes.txt", posix, M::NotExecutable},
        {127, "x", cmd, M::Failure},
        {9009, "nosuch", cmd, M::NotFound},
        {1, "findstr", cmd, M::NoMatch},
        {1, "fc", cmd, M::Differences},
        {1, "grep", cmd, M::Failure},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MeaningOfExitStatus(c.status, c.name, c.interpreter), c.meaning)
            << c.status << " " << c.name;
}

} // namespace
