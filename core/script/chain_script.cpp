#include "core/script/chain_script.h"

#include "core/script/tag_breaks.h"
#include "core/text/ascii_case.h"

namespace olvenar {

namespace {

// A tag line holds one line: a control character would end it early or hide in it.
std::string OneLine(std::string_view text)
{
    std::string line(text);
    for (char &c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F')
            c = ' ';
    }
    return line;
}

// The user's description and hints, on tag lines of their own, never carry a tag of their own.
void AppendTagLines(std::string &text, const ChainScript &script, std::string_view lineEnd)
{
    text += "#FUNC ";
    text += BreakScriptTags(OneLine(script.description));
    text += lineEnd;
    std::size_t hintCount = script.hints.size();
    while (hintCount > 0 &&
           OneLine(script.hints[hintCount - 1]).find_first_not_of(' ') == std::string::npos)
        --hintCount; // blank lines at the end of the hints show as nothing
    for (std::size_t i = 0; i < hintCount; ++i) {
        const std::string hint = BreakScriptTags(OneLine(script.hints[i]));
        text += hint.empty() ? "#HINT" : "#HINT " + hint;
        text += lineEnd;
    }
}

// A backslash at the very end of a step stands for itself when the shell reads the step
// alone, but would join the step's line to the next one inside the script. Quoted, it is the
// same character without that.
std::string PosixStepBody(std::string_view step)
{
    std::size_t trailing = 0;
    while (trailing < step.size() && step[step.size() - 1 - trailing] == '\\')
        ++trailing;
    std::string body(step);
    if (trailing % 2 == 1) {
        body.pop_back();
        body += "'\\'";
    }
    return body;
}

// A step that holds a tag's text is written with every "#" as an escape that printf turns back
// into it, and run through eval: the script's lines never hold the tag, and the shell reads the
// step exactly as the interpreter read it when it ran. Other steps stay as they ran, to read.
std::string PosixEncodedStep(std::string_view step)
{
    std::string encoded = "eval \"$(printf '%b' '";
    for (char c : step) {
        if (c == '\\')
            encoded += "\\\\";
        else if (c == '#')
            encoded += "\\0043";
        else if (c == '\'')
            encoded += "'\\''";
        else
            encoded += c;
    }
    encoded += "')\"";
    return encoded;
}

std::string PosixScript(const ChainScript &script)
{
    std::string text = "#!/bin/sh\n";
    AppendTagLines(text, script, "\n");
    text += "# The steps ran without arguments; the script's own are not passed to them.\n";
    text += "set --\n";
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
        text += i == 0 ? "(\n" : ") | (\n";
        const std::string &step = script.steps[i];
        text += HoldsScriptTag(step) ? PosixEncodedStep(step) : PosixStepBody(step);
        text += '\n';
    }
    if (!script.steps.empty())
        text += ")\n";
    return text;
}

std::string DoublePercentSigns(std::string_view step)
{
    std::string doubled;
    doubled.reserve(step.size());
    for (char c : step) {
        doubled += c;
        if (c == '%')
            doubled += '%';
    }
    return doubled;
}

// Stands for "#" in the steps of a batch file that would otherwise hold a tag: cmd puts the
// character back as it first reads the line, inside quotes too, before anything else reads it.
constexpr std::string_view kHashVariable = "%OLVENAR_HASH%";

// A step whose every "%" is doubled, so that no "%...%" of its own can take the variable in.
std::string HashesAsVariable(std::string_view doubledStep)
{
    std::string written;
    for (char c : doubledStep) {
        if (c == '#')
            written += kHashVariable;
        else
            written += c;
    }
    return written;
}

std::string WindowsScript(const ChainScript &script)
{
    std::string text = "@echo off\r\n";
    bool tagged = false;
    for (const std::string &step : script.steps)
        tagged = tagged || HoldsScriptTag(step);
    if (tagged) {
        // Every step then reaches a cmd of its own with its "%" doubled, a chain of one step
        // too: the batch file's reading of the line leaves exactly the step, "#" put back.
        text += "setlocal\r\nset \"OLVENAR_HASH=#\"\r\n";
        if (script.steps.size() == 1) {
            text += "cmd /d /s /c \"" + HashesAsVariable(DoublePercentSigns(script.steps[0])) + '"';
        } else {
            for (std::size_t i = 0; i < script.steps.size(); ++i) {
                text += i > 0 ? " | (" : "(";
                text += HashesAsVariable(DoublePercentSigns(script.steps[i]));
                text += ')';
            }
        }
    } else {
        const bool piped = script.steps.size() > 1;
        for (std::size_t i = 0; i < script.steps.size(); ++i) {
            if (i > 0)
                text += " | ";
            text += '(';
            text += piped ? DoublePercentSigns(script.steps[i]) : script.steps[i];
            text += ')';
        }
    }
    text += "\r\nexit /b\r\n";
    AppendTagLines(text, script, "\r\n");
    return text;
}

} // namespace

std::string ChainScriptText(const ChainScript &script, CommandInterpreter interpreter)
{
    return interpreter == CommandInterpreter::WindowsCmd ? WindowsScript(script)
                                                         : PosixScript(script);
}

std::string_view ChainScriptExtension(CommandInterpreter interpreter)
{
    return interpreter == CommandInterpreter::WindowsCmd ? ".bat" : ".sh";
}

std::string WithChainScriptExtension(std::string_view name, CommandInterpreter interpreter)
{
    const std::string_view extension = ChainScriptExtension(interpreter);
    std::string named(name);
    const bool hasIt =
        name.size() >= extension.size() &&
        ContainsIgnoringAsciiCase(name.substr(name.size() - extension.size()), extension);
    if (!hasIt)
        named += extension;
    return named;
}

std::optional<ChainScriptNameProblem> ProblemWithChainScriptName(std::string_view name,
                                                                 CommandInterpreter interpreter)
{
    if (name.find_first_not_of(' ') == std::string_view::npos)
        return ChainScriptNameProblem::Empty;
    for (char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F')
            return ChainScriptNameProblem::ControlCharacter;
    }
    // A name that starts with "." (".sh" among them) is a hidden file, which the script pane
    // does not list.
    if (name.front() == '.' || name.find('/') != std::string_view::npos ||
        (interpreter == CommandInterpreter::WindowsCmd &&
         name.find('\\') != std::string_view::npos))
        return ChainScriptNameProblem::Reserved;
    if (interpreter == CommandInterpreter::WindowsCmd && name.find('%') != std::string_view::npos)
        return ChainScriptNameProblem::PercentSign;
    return std::nullopt;
}

} // namespace olvenar
