#include "core/command/interpreter_line.h"

#include "core/command/command_line.h"

namespace olvenar {

std::string PosixShellQuote(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

std::string PosixShellScript(std::string_view composedLine)
{
    return std::string(CommandBody(composedLine));
}

std::string WindowsInterpreterArguments(std::string_view composedLine)
{
    std::string arguments = "/s /c \"";
    arguments += CommandBody(composedLine);
    arguments += '"';
    return arguments;
}

} // namespace olvenar
