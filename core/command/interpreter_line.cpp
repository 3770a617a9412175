/*
 * Renders parameters and composed lines into text that the POSIX shell or cmd reads as intended.
 * QuoteParameter leaves an empty or plain word as it is and otherwise quotes it the interpreter's
 * way. PosixShellScript and WindowsInterpreterArguments both take only the CommandBody of a
 * composed line; the cmd form wraps it in /s /c and one pair of double quotes.
 */
#include "core/command/interpreter_line.h"

#include "core/command/command_line.h"

namespace olvenar {

namespace {

bool IsAsciiAlphanumeric(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsPlainCmdWord(std::string_view text)
{
    return text.find_first_of(" \t&|<>()[]{}^=;!'+,`~%\"") == std::string_view::npos;
}

// Inside double quotes cmd takes every character literally but % and ", and the program then
// splits its own command line, where backslashes escape a double quote.
std::string CmdQuote(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    // Counts the backslashes just written, since only a run that ends at a double quote or at the
    // closing quote is doubled: `a\"b` becomes `"a\\""b"` and `C:\dir\` becomes `"C:\dir\\"`.
    std::size_t backslashes = 0;
    for (char c : text) {
        if (c == '\\') {
            ++backslashes;
            quoted += c;
            continue;
        }
        if (c == '"') {
            quoted.append(backslashes, '\\');
            quoted += "\"\"";
        } else {
            quoted += c;
        }
        backslashes = 0;
    }
    quoted.append(backslashes, '\\');
    quoted += '"';
    return quoted;
}

} // namespace

std::string PosixShellQuote(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    for (char c : text) {
        // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped
        // quote is added and the quoting is reopened: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

bool IsPlainPosixShellWord(std::string_view text)
{
    for (char c : text) {
        // Bytes of 0x80 and above, such as those of UTF-8 sequences, are accepted as they stand.
        const bool nonAscii = static_cast<unsigned char>(c) >= 0x80;
        if (!nonAscii && !IsAsciiAlphanumeric(c) &&
            std::string_view("/._-+:@%,").find(c) == std::string_view::npos)
            return false;
    }
    return !text.empty();
}

std::string QuoteParameter(std::string_view text, CommandInterpreter interpreter)
{
    if (text.empty())
        return {};
    switch (interpreter) {
    case CommandInterpreter::PosixShell:
        return IsPlainPosixShellWord(text) ? std::string(text) : PosixShellQuote(text);
    case CommandInterpreter::WindowsCmd:
        return IsPlainCmdWord(text) ? std::string(text) : CmdQuote(text);
    }
    return std::string(text);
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
