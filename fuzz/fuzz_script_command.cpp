// Path composition and quoting for the command field, and the quoting and reading of
// parameters and command lines. The first byte picks the separator and the interpreter; the
// rest is split at the first NUL into the folder and the file name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/command/exit_status.h"
#include "core/command/interpreter_line.h"
#include "core/command/shell_symbols.h"
#include "core/script/script_command.h"

namespace {

// The composed text with every pair of separators made one, left to right in one pass: an
// independent statement of the composition rule, to compare the real one against.
std::string expectedPath(std::string_view folder, std::string_view name, char separator)
{
    const std::string joined = std::string(folder) + separator + std::string(name);
    std::string result;
    for (std::size_t i = 0; i < joined.size(); ++i) {
        result += joined[i];
        if (joined[i] == separator && i + 1 < joined.size() && joined[i + 1] == separator)
            ++i;
    }
    return result;
}

// What the POSIX shell makes of one word: quotes removed, escapes resolved. Nothing when the
// word would not stay one literal word (an unquoted character that the shell treats
// specially, or an unterminated quote).
std::optional<std::string> shellWord(std::string_view word)
{
    static constexpr std::string_view special = " \t\n|&;<>()$`\"*?[]#~={}!";
    std::string result;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (c == '\'') {
            const std::size_t end = word.find('\'', i + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            result.append(word.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '\\') {
            if (i + 1 >= word.size() || word[i + 1] == '\n')
                return std::nullopt;
            result += word[++i];
        } else if (special.find(c) != std::string_view::npos) {
            return std::nullopt;
        } else {
            result += c;
        }
    }
    return result;
}

bool plainForPosix(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || std::string_view("/._-+:@%,").find(c) != std::string_view::npos;
}

bool needsCmdQuotes(std::string_view path)
{
    return path.find_first_of(" &()[]{}^=;!'+,`~") != std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool windows = (data[0] & 1) != 0;
    const char separator = windows ? '\\' : '/';
    const std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::size_t nul = rest.find('\0');
    const std::string_view folder = rest.substr(0, nul);
    const std::string_view name =
        nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    // A path never holds NUL; the name's part after a second NUL is dropped.
    const std::string_view fileName = name.substr(0, name.find('\0'));

    const std::string path = olvenar::ComposeFullPath(
        folder, fileName, windows ? olvenar::kWindowsSeparator : olvenar::kPosixSeparator);
    if (path != expectedPath(folder, fileName, separator))
        std::abort();

    // The POSIX shell reads the quoted path back as exactly the path, and a path that needs
    // no quotes is left as it was picked.
    const std::string posix =
        olvenar::QuotePathForInterpreter(path, olvenar::CommandInterpreter::PosixShell);
    const std::optional<std::string> posixBack = shellWord(posix);
    if (!posixBack || *posixBack != path)
        std::abort();
    bool plain = true;
    for (const char c : path)
        plain = plain && plainForPosix(c);
    if (plain != (posix == path))
        std::abort();
    const std::optional<std::string> quotedBack = shellWord(olvenar::PosixShellQuote(path));
    if (!quotedBack || *quotedBack != path)
        std::abort();

    // cmd: double quotes around the path exactly when it needs them. A Windows path cannot
    // hold a double quote, so such inputs say nothing here.
    if (path.find('"') == std::string::npos) {
        const std::string cmd =
            olvenar::QuotePathForInterpreter(path, olvenar::CommandInterpreter::WindowsCmd);
        const std::string expected = needsCmdQuotes(path) ? '"' + path + '"' : path;
        if (cmd != expected)
            std::abort();
    }

    // A parameter quoted as one word reads back as exactly the parameter, and holds nothing
    // that the interpreter would read as its own (but cmd's %NAME%, which no quote stops).
    const std::string parameter =
        olvenar::QuoteParameter(path, olvenar::CommandInterpreter::PosixShell);
    const std::optional<std::string> parameterBack = shellWord(parameter);
    if (path.empty() ? !parameter.empty() : (!parameterBack || *parameterBack != path))
        std::abort();
    if (!olvenar::ShellSymbolsIn(parameter, olvenar::CommandInterpreter::PosixShell).empty())
        std::abort();
    const std::string cmdParameter =
        olvenar::QuoteParameter(path, olvenar::CommandInterpreter::WindowsCmd);
    for (const olvenar::ShellSymbol &symbol :
         olvenar::ShellSymbolsIn(cmdParameter, olvenar::CommandInterpreter::WindowsCmd)) {
        if (symbol.symbol != '%')
            std::abort();
    }

    for (const auto interpreter :
         {olvenar::CommandInterpreter::PosixShell, olvenar::CommandInterpreter::WindowsCmd}) {
        (void)olvenar::ScriptCommand(path, interpreter);
        (void)olvenar::ShellSymbolsIn(rest, interpreter);
        (void)olvenar::StatusCommandName(rest, interpreter);
    }
    return 0;
}
