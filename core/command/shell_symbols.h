#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/command/interpreter_line.h"

namespace olvenar {

// The characters that the interpreter reads as its own syntax when a parameter holds them
// unquoted: the composed line passes parameters as they were typed, so a parameter such as
// `took>500ms` silently becomes a redirection into a file "500ms".

struct ShellSymbol
{
    char symbol = 0;
    // For a redirection (> or <): the file name that follows it inside the parameter, quotes
    // removed; empty when the parameter ends first (the next word then names the file) or
    // when the redirection names another output rather than a file (>&2).
    std::string file;
    bool namesOutput = false; // >&2, 2>&1: a copy of another output, no file
};

// The special characters found unquoted in `text`, each once, in the order in which they
// first appear. The POSIX shell: | > < ; & $ and the backquote, with single quotes, double
// quotes (where $ and the backquote stay special) and the backslash respected. cmd: | > < &
// and ^, with double quotes respected, and % when a second one follows (%NAME%).
std::vector<ShellSymbol> ShellSymbolsIn(std::string_view text, CommandInterpreter interpreter);

} // namespace olvenar
