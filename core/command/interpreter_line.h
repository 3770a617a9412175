#pragma once

#include <string>
#include <string_view>

namespace olvenar {

// How the platform's own command interpreter is given a composed line. The command and its
// parameters pass through untouched. The two exchange files live in the instance's private
// working folder, not the current directory, and are connected to the interpreter process
// itself as its standard input and output: a redirection written into the line would bind to
// the last simple command of a pipeline or a list alone, and the commands before it would
// read and write nothing.

// A word for the POSIX shell that stands for exactly `text`.
std::string PosixShellQuote(std::string_view text);

// The script for `/bin/sh -c`: the command body alone.
std::string PosixShellScript(std::string_view composedLine);

// The argument text after cmd.exe's own name. `/s /c "…"` makes cmd strip exactly the outer
// pair of quotes, so a quoted script path at the start of the command stays intact.
std::string WindowsInterpreterArguments(std::string_view composedLine);

} // namespace olvenar
