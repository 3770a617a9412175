// A chain saved as a script from random text, read back by the tag readers that pick it. The
// first byte picks the interpreter (odd: cmd) and how many of the parts are hints; the rest is
// split at NUL into the description, the hints and the steps. Whatever the text, the readers
// must give back the description and the hints exactly as saved (once the invisible breaks
// are taken out) and nothing else: no default, no caption. On POSIX each step must come back
// from its line exactly as it ran.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/script/chain_script.h"
#include "core/script/script_header.h"
#include "core/script/tag_breaks.h"

namespace {

// A description or a hint is one line: the dialog gives no line ends, and the writer turns
// control characters into spaces, which is not what is checked here.
std::string WithoutControlCharacters(std::string_view text)
{
    std::string line;
    for (char c : text)
        line += static_cast<unsigned char>(c) < 0x20 || c == '\x7F' ? '.' : c;
    return line;
}

// What `sh` makes of a step written as eval "$(printf '%b' '...')": the quoted argument, with
// printf's escapes read back.
std::string EvaluatedStep(std::string_view line)
{
    constexpr std::string_view kStart = "eval \"$(printf '%b' '";
    constexpr std::string_view kEnd = "')\"";
    if (!line.starts_with(kStart) || !line.ends_with(kEnd))
        std::abort();
    const std::string_view quoted = line.substr(kStart.size(), line.size() - kStart.size() - kEnd.size());
    std::string argument;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        if (quoted.substr(i, 4) == "'\\''") {
            argument += '\'';
            i += 3;
        } else if (quoted[i] == '\'') {
            std::abort(); // a quote that ends the argument early
        } else {
            argument += quoted[i];
        }
    }
    std::string step;
    for (std::size_t i = 0; i < argument.size(); ++i) {
        if (argument[i] != '\\') {
            step += argument[i];
        } else if (argument.substr(i, 2) == "\\\\") {
            step += '\\';
            ++i;
        } else if (argument.substr(i, 5) == "\\0043") {
            step += '#';
            i += 4;
        } else {
            std::abort(); // printf would read an escape that the step did not hold
        }
    }
    return step;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const auto interpreter = (data[0] & 1) != 0 ? olvenar::CommandInterpreter::WindowsCmd
                                                : olvenar::CommandInterpreter::PosixShell;
    std::vector<std::string> parts;
    std::string part;
    for (std::size_t i = 2; i < size; ++i) {
        if (data[i] == 0) {
            parts.push_back(part);
            part.clear();
        } else {
            part += char(data[i]);
        }
    }
    parts.push_back(part);

    olvenar::ChainScript script;
    script.description = WithoutControlCharacters(parts[0]);
    const std::size_t hintCount = std::size_t(data[1]) % parts.size();
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (i <= hintCount)
            script.hints.push_back(WithoutControlCharacters(parts[i]));
        else // a step is one line as the command field gives it
            script.steps.push_back(WithoutControlCharacters(parts[i]));
    }

    const std::string text = olvenar::ChainScriptText(script, interpreter);
    const olvenar::ScriptHeader header = olvenar::ReadScriptHeader(text);
    if (olvenar::MendScriptTags(header.functionText) != " " + script.description)
        std::abort();
    if (!header.defaults.empty())
        std::abort();
    for (const auto &caption : header.captions)
        if (caption)
            std::abort();
    std::size_t shownHints = script.hints.size();
    while (shownHints > 0 &&
           script.hints[shownHints - 1].find_first_not_of(' ') == std::string::npos)
        --shownHints;
    std::string hints;
    for (std::size_t i = 0; i < shownHints; ++i)
        hints += (script.hints[i].empty() ? "" : " " + script.hints[i]) + "\r\n";
    if (olvenar::MendScriptTags(olvenar::ReadHintText(text)) != hints)
        std::abort();

    if (interpreter == olvenar::CommandInterpreter::PosixShell) {
        // After "set --", each step stands on the line after "(" or ") | (", and ")" ends them.
        const std::vector<std::string> lines = olvenar::SplitScriptLines(text);
        std::size_t at = 0;
        while (at < lines.size() && lines[at] != "set --")
            ++at;
        ++at;
        for (std::size_t i = 0; i < script.steps.size(); ++i, at += 2) {
            if (at + 1 >= lines.size() || lines[at] != (i == 0 ? "(" : ") | ("))
                std::abort();
            const std::string &saved = script.steps[i];
            if (olvenar::HoldsScriptTag(saved) && EvaluatedStep(lines[at + 1]) != saved)
                std::abort();
        }
        if (!script.steps.empty() && (at >= lines.size() || lines[at] != ")"))
            std::abort();
    }
    return 0;
}
