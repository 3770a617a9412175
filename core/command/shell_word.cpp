/*
 * Reads one word the way the interpreter would, stripping quotes and, for the POSIX shell,
 * backslashes: `a"b c"d` with ends " " gives `ab cd`.
 */
#include "core/command/shell_word.h"

namespace olvenar {

std::string ReadShellWord(std::string_view text, std::size_t &i, CommandInterpreter interpreter,
                          std::string_view ends)
{
    // cmd.exe takes only double quotes, and a backslash is part of a path there.
    const bool posix = interpreter == CommandInterpreter::PosixShell;
    std::string word;
    char quote = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == '"' || (c == '\'' && posix)) {
            quote = c;
        } else if (c == '\\' && posix && i + 1 < text.size()) {
            word += text[++i];
        } else if (ends.find(c) != std::string_view::npos) {
            break;
        } else {
            word += c;
        }
    }
    return word;
}

} // namespace olvenar
