#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/command/interpreter_line.h"

namespace olvenar {

// One word of a command line as the interpreter reads it, from `i` up to the first unquoted
// character of `ends`, with its quotes removed (and, for the POSIX shell, a backslash's
// escape). Moves `i` to where the word ends.
std::string ReadShellWord(std::string_view text, std::size_t &i, CommandInterpreter interpreter,
                          std::string_view ends);

} // namespace olvenar
