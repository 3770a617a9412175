/*
 * Works out what a run's exit status means. StatusCommandName takes the last command of a body,
 * passes over grouping signs and, in a POSIX shell, leading assignments, and reduces the first
 * word to a bare program name. MeaningOfExitStatus uses that name with the status and the
 * interpreter to pick a StatusMeaning.
 */
#include "core/command/exit_status.h"

#include <algorithm>
#include <initializer_list>

#include "core/command/shell_word.h"

namespace olvenar {

namespace {

bool IsBlankOrLineEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where the last command of the body starts: after the last unquoted | ; & or line end.
std::string_view LastCommand(std::string_view body, CommandInterpreter interpreter)
{
    const bool posix = interpreter == CommandInterpreter::PosixShell;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        // Inside quotes only the matching quote closes them, and in POSIX double quotes a
        // backslash skips the next byte. Outside quotes a backslash (POSIX) or a caret (cmd) skips
        // one byte, so an escaped separator never starts a command.
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            else if (c == '\\' && quote == '"' && posix)
                ++i;
            continue;
        }
        if (c == '"' || (c == '\'' && posix)) {
            quote = c;
        } else if ((c == '\\' && posix) || (c == '^' && !posix)) {
            ++i;
        } else if (c == '>' || c == '<') {
            // >&2 and 2>&1 are redirections, not a list.
            while (i + 1 < body.size() && (body[i + 1] == '>' || body[i + 1] == '&'))
                ++i;
        } else if (c == '|' || c == ';' || c == '&' || c == '\n') {
            // Each separator moves the start past itself, so in "make && grep x" the second &
            // leaves " grep x".
            start = i + 1;
        }
    }
    return body.substr(std::min(start, body.size()));
}

// The word counts as an assignment only if the part before its first = is non-empty and made of
// ASCII letters, digits or underscores: "LANG=C" passes, while "=x" and "a-b=1" do not.
bool IsAssignment(std::string_view word)
{
    const std::size_t equals = word.find('=');
    if (equals == 0 || equals == std::string_view::npos)
        return false;
    return std::all_of(word.begin(), word.begin() + std::ptrdiff_t(equals), [](char c) {
        return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
               (c >= '0' && c <= '9');
    });
}

// The next word from `text` at `i`, quotes removed; moves `i` past it.
std::string NextWord(std::string_view text, std::size_t &i, CommandInterpreter interpreter)
{
    while (i < text.size() && IsBlankOrLineEnd(text[i]))
        ++i;
    return ReadShellWord(text, i, interpreter, " \t\r\n()<>");
}

std::string LowerAscii(std::string text)
{
    for (char &c : text) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return text;
}

bool Among(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

std::string StatusCommandName(std::string_view body, CommandInterpreter interpreter)
{
    const std::string_view command = LastCommand(body, interpreter);
    std::size_t i = 0;
    std::string word;
    for (;;) {
        // An empty word is never an assignment, so the loop always ends.
        while (i < command.size() && (IsBlankOrLineEnd(command[i]) || command[i] == '(' ||
                                      command[i] == '{' || command[i] == '!'))
            ++i;
        word = NextWord(command, i, interpreter);
        if (interpreter != CommandInterpreter::PosixShell || !IsAssignment(word))
            break;
    }
    // "C:\Tools\FINDSTR.EXE /i x" gives "findstr": the path is cut after its last \, / or :, the
    // name is lowered, and a trailing .exe is dropped unless it is the whole name.
    if (interpreter == CommandInterpreter::WindowsCmd) {
        const std::size_t slash = word.find_last_of("\\/:");
        if (slash != std::string::npos)
            word.erase(0, slash + 1);
        word = LowerAscii(std::move(word));
        if (word.size() > 4 && word.compare(word.size() - 4, 4, ".exe") == 0)
            word.resize(word.size() - 4);
    } else {
        const std::size_t slash = word.find_last_of('/');
        if (slash != std::string::npos)
            word.erase(0, slash + 1);
    }
    return word;
}

StatusMeaning MeaningOfExitStatus(int status, std::string_view commandName,
                                  CommandInterpreter interpreter)
{
    if (status == 0)
        return StatusMeaning::Success;
    const bool posix = interpreter == CommandInterpreter::PosixShell;
    // 126 and 127 are read only for a POSIX shell, and 9009 only for other interpreters.
    if (posix) {
        if (status == 127)
            return StatusMeaning::NotFound;
        if (status == 126)
            return StatusMeaning::NotExecutable;
    } else if (status == 9009) {
        return StatusMeaning::NotFound;
    }
    // Names are compared exactly, so commandName must be in the form StatusCommandName returns.
    // For example, grep with status 1 gives NoMatch, and with status 2 gives Failure.
    if (status == 1) {
        if (posix ? Among(commandName, {"grep", "egrep", "fgrep", "zgrep", "rgrep"})
                  : commandName == "findstr")
            return StatusMeaning::NoMatch;
        if (posix ? Among(commandName, {"diff", "cmp"}) : commandName == "fc")
            return StatusMeaning::Differences;
    }
    return StatusMeaning::Failure;
}

} // namespace olvenar
