#include "core/command/shell_symbols.h"

#include <algorithm>

#include "core/command/shell_word.h"

namespace olvenar {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// Where the file name of a redirection ends: a blank or an operator.
std::string_view FileNameEnds(CommandInterpreter interpreter)
{
    return interpreter == CommandInterpreter::PosixShell ? " \t\n|&;<>()" : " \t\n|&<>";
}

// The file name after the redirection sign at `sign`, quotes removed, and whether the
// redirection copies another output instead of naming a file.
ShellSymbol Redirection(std::string_view text, std::size_t sign, CommandInterpreter interpreter)
{
    ShellSymbol found;
    found.symbol = text[sign];
    std::size_t i = sign + 1;
    // >> appends and >| overrides noclobber: both still write the file named next.
    while (i < text.size() && (text[i] == '>' || (text[i] == '|' && found.symbol == '>')))
        ++i;
    if (i < text.size() && text[i] == '&') {
        found.namesOutput = true;
        return found;
    }
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    found.file = ReadShellWord(text, i, interpreter, FileNameEnds(interpreter));
    return found;
}

// The last character of the redirection operator that starts at `sign`: >> >| >& <& are one
// operator each, not a redirection followed by a pipe or a list.
std::size_t OperatorEnd(std::string_view text, std::size_t sign)
{
    std::size_t i = sign;
    while (i + 1 < text.size() && (text[i + 1] == '>' || (text[sign] == '>' && text[i + 1] == '|')))
        ++i;
    if (i + 1 < text.size() && text[i + 1] == '&')
        ++i;
    return i;
}

void Add(std::vector<ShellSymbol> &symbols, ShellSymbol symbol)
{
    const bool seen = std::any_of(symbols.begin(), symbols.end(),
                                  [&](const ShellSymbol &s) { return s.symbol == symbol.symbol; });
    if (!seen)
        symbols.push_back(std::move(symbol));
}

std::vector<ShellSymbol> PosixSymbols(std::string_view text)
{
    std::vector<ShellSymbol> symbols;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            continue;
        }
        if (c == '\\') {
            ++i; // the next character is taken literally, inside double quotes too
            continue;
        }
        if (quote == '"') {
            if (c == '"')
                quote = 0;
            else if (c == '$' || c == '`')
                Add(symbols, {c, {}, false});
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '>' || c == '<') {
            Add(symbols, Redirection(text, i, CommandInterpreter::PosixShell));
            i = OperatorEnd(text, i);
        } else if (std::string_view("|;&$`").find(c) != std::string_view::npos) {
            Add(symbols, {c, {}, false});
        }
    }
    return symbols;
}

std::vector<ShellSymbol> CmdSymbols(std::string_view text)
{
    std::vector<ShellSymbol> symbols;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && text.find('%', i + 1) != std::string_view::npos) {
            Add(symbols, {c, {}, false});
            i = text.find('%', i + 1);
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (c == '^') {
            Add(symbols, {c, {}, false});
            ++i;
        } else if (c == '>' || c == '<') {
            Add(symbols, Redirection(text, i, CommandInterpreter::WindowsCmd));
            i = OperatorEnd(text, i);
        } else if (c == '|' || c == '&') {
            Add(symbols, {c, {}, false});
        }
    }
    return symbols;
}

} // namespace

std::vector<ShellSymbol> ShellSymbolsIn(std::string_view text, CommandInterpreter interpreter)
{
    switch (interpreter) {
    case CommandInterpreter::PosixShell:
        return PosixSymbols(text);
    case CommandInterpreter::WindowsCmd:
        return CmdSymbols(text);
    }
    return {};
}

} // namespace olvenar
