#pragma once

#include <string>
#include <string_view>

namespace olvenar {

// How the platform's own command interpreter is given a composed line. The command and its
// parameters pass through untouched; only the two exchange files, which live in the
// instance's private working folder rather than the current directory, are named by full
// path and quoted so that any folder name survives the interpreter.

// A word for the POSIX shell that stands for exactly `text`.
std::string PosixShellQuote(std::string_view text);

// The script for `/bin/sh -c`: the command body, then the redirections to the exchange files.
std::string PosixShellScript(std::string_view composedLine, std::string_view inputPath,
                             std::string_view outputPath);

// The argument text after cmd.exe's own name. `/s /c "…"` makes cmd strip exactly the outer
// pair of quotes, so a quoted script path at the start of the command stays intact.
std::string WindowsInterpreterArguments(std::string_view composedLine,
                                        std::string_view inputPath,
                                        std::string_view outputPath);

} // namespace olvenar
