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

std::string PosixShellScript(std::string_view composedLine, std::string_view inputPath,
                             std::string_view outputPath)
{
    std::string script(CommandBody(composedLine));
    script += " < ";
    script += PosixShellQuote(inputPath);
    script += " > ";
    script += PosixShellQuote(outputPath);
    return script;
}

std::string WindowsInterpreterArguments(std::string_view composedLine,
                                        std::string_view inputPath,
                                        std::string_view outputPath)
{
    std::string arguments = "/s /c \"";
    arguments += CommandBody(composedLine);
    arguments += " < \"";
    arguments += inputPath;
    arguments += "\" > \"";
    arguments += outputPath;
    arguments += "\"\"";
    return arguments;
}

} // namespace olvenar
