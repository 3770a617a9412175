#pragma once

#include <string>
#include <string_view>

#include "core/command/interpreter_line.h"

namespace olvenar {

// What a command's exit status means beyond "0 is success": the interpreter's own codes for
// a command that could not be found or run, and the commands whose status 1 is an answer
// rather than an error (grep found no line, diff found a difference).

enum class StatusMeaning {
    Success,       // 0
    NoMatch,       // 1 from a search: grep, egrep, fgrep, zgrep, rgrep; findstr under cmd
    Differences,   // 1 from a comparison: diff, cmp; fc under cmd
    NotFound,      // the interpreter found no such command: 127; 9009 under cmd
    NotExecutable, // found but not runnable (no permission, not a program): 126
    Failure,       // any other status
};

// The name of the command whose exit status a command body ends with: the first word of the
// last command of its pipeline or list, since the interpreter reports the status of the
// command it ran last. Leading ( { ! and variable assignments are skipped, quotes are removed,
// a folder before the name is dropped; under cmd the name is in lower case without ".exe".
// Empty when the body ends without a command (`sleep 1 &`).
std::string StatusCommandName(std::string_view body, CommandInterpreter interpreter);

StatusMeaning MeaningOfExitStatus(int status, std::string_view commandName,
                                  CommandInterpreter interpreter);

} // namespace olvenar
