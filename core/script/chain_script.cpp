#include "core/script/chain_script.h"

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

void AppendTagLines(std::string &text, const ChainScript &script, std::string_view lineEnd)
{
    text += "#FUNC ";
    text += OneLine(script.description);
    text += lineEnd;
    std::size_t hintCount = script.hints.size();
    while (hintCount > 0 &&
           OneLine(script.hints[hintCount - 1]).find_first_not_of(' ') == std::string::npos)
        --hintCount; // blank lines at the end of the hints show as nothing
    for (std::size_t i = 0; i < hintCount; ++i) {
        const std::string hint = OneLine(script.hints[i]);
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

std::string PosixScript(const ChainScript &script)
{
    std::string text = "#!/bin/sh\n";
    AppendTagLines(text, script, "\n");
    text += "# The steps ran without arguments; the script's own are not passed to them.\n";
    text += "set --\n";
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
        text += i == 0 ? "(\n" : ") | (\n";
        text += PosixStepBody(script.steps[i]);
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

std::string WindowsScript(const ChainScript &script)
{
    std::string text = "@echo off\r\n";
    const bool piped = script.steps.size() > 1;
    for (std::size_t i = 0; i < script.steps.size(); ++i) {
        if (i > 0)
            text += " | ";
        text += '(';
        text += piped ? DoublePercentSigns(script.steps[i]) : script.steps[i];
        text += ')';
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
    if (name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        (interpreter == CommandInterpreter::WindowsCmd &&
         name.find('\\') != std::string_view::npos))
        return ChainScriptNameProblem::Reserved;
    if (interpreter == CommandInterpreter::WindowsCmd && name.find('%') != std::string_view::npos)
        return ChainScriptNameProblem::PercentSign;
    return std::nullopt;
}

} // namespace olvenar
