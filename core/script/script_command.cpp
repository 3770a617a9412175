/*
 * Turns a picked file into a full path and the command that runs it. ComposeFullPath builds the
 * path from a list's folder and the file name. ScriptCommand picks a prefix from the extension
 * table and appends the path as quoted by QuotePathForInterpreter, which cmd and the POSIX shell
 * quote by different rules.
 */
#include "core/script/script_command.h"

#include "core/text/ascii_case.h"
#include "core/command/interpreter_line.h"

namespace olvenar {

namespace {

// One row of the table: the extension searched for anywhere in the path, and the prefix written
// before the quoted path; rows with posixShellOnly are skipped under cmd.
struct ExtensionCommand
{
    std::string_view extension;
    std::string_view prefix;
    bool posixShellOnly;
};

// Tested in this order; a later match replaces an earlier one.
constexpr ExtensionCommand kExtensionCommands[] = {
    {".pl", " perl ", false},
    {".awk", " awk -f ", false},
    {".bat", "", false},
    {".sh", " sh ", true},
};

// A path with none of these characters goes into the command field bare; a space alone is enough
// to make cmd quote it.
bool SafeForWindowsCmd(std::string_view path)
{
    return path.find_first_of(" &()[]{}^=;!'+,`~") == std::string_view::npos;
}

} // namespace

std::string ComposeFullPath(std::string_view folder, std::string_view fileName,
                            std::string_view separator)
{
    std::string joined(folder);
    joined += separator;
    joined += fileName;
    if (separator.empty())
        return joined;

    // Example with "\": folder "C:\" and name "a.txt" join to "C:\\a.txt", and the pass turns the
    // pair into one, giving "C:\a.txt".
    const std::string doubled = std::string(separator) + std::string(separator);
    std::string reduced;
    reduced.reserve(joined.size());
    std::size_t i = 0;
    while (i < joined.size()) {
        if (joined.compare(i, doubled.size(), doubled) == 0) {
            reduced += separator;
            i += doubled.size();
        } else {
            reduced += joined[i];
            ++i;
        }
    }
    return reduced;
}

std::string QuotePathForInterpreter(std::string_view path, CommandInterpreter interpreter)
{
    switch (interpreter) {
    case CommandInterpreter::PosixShell:
        return IsPlainPosixShellWord(path) ? std::string(path) : PosixShellQuote(path);
    case CommandInterpreter::WindowsCmd:
        return SafeForWindowsCmd(path) ? std::string(path) : "\"" + std::string(path) + "\"";
    }
    // Reached only for an interpreter value that the switch does not list; the path then stays
    // unquoted.
    return std::string(path);
}

std::optional<std::string> ScriptCommand(std::string_view fullPath, CommandInterpreter interpreter)
{
    const ExtensionCommand *chosen = nullptr;
    // There is no break, so each later match overwrites an earlier one. For example, "x.pl.bat"
    // matches ".pl" and then ".bat", and runs with the empty prefix.
    for (const ExtensionCommand &entry : kExtensionCommands) {
        if (entry.posixShellOnly && interpreter != CommandInterpreter::PosixShell)
            continue;
        if (ContainsIgnoringAsciiCase(fullPath, entry.extension))
            chosen = &entry;
    }
    if (chosen == nullptr)
        return std::nullopt;
    return std::string(chosen->prefix) + QuotePathForInterpreter(fullPath, interpreter);
}

} // namespace olvenar
