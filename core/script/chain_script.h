#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/script/script_command.h"

namespace olvenar {

// A chain of runs saved as a script of its own, which the script pane lists and runs like any
// other: tag lines that describe it, then the chain's steps joined into one pipeline, each
// step the body of the line that the interpreter ran (the command with its parameters).
struct ChainScript
{
    std::string description;        // one line; becomes "#FUNC"
    std::vector<std::string> hints; // each becomes a "#HINT" line
    std::vector<std::string> steps; // in their order, as the interpreter ran them
};

// The text of the script file for the interpreter, UTF-8, lines ending as the platform's
// scripts end them.
//
// No text of the user's becomes a tag when the script is read back: a tag in the description or
// a hint is broken by an invisible character (BreakScriptTags), and a step that holds a tag is
// written so that no line holds it, and runs as it ran all the same.
//
// For the POSIX shell (".sh"): "#!/bin/sh", the tag lines, then the steps as one pipeline,
// each in a subshell of its own on lines of its own, so that a step's ";", "&&", "|" and "#"
// keep the meaning they had. The steps ran without arguments, so the script drops the ones it
// is given ("set --"): parameters left in the fields by an earlier script change nothing.
//
// For cmd (".bat"): the pipeline on one line, each step in parentheses, then "exit /b", then
// the tag lines, which cmd thus never reads as commands. Each stage of a cmd pipeline runs in
// a cmd of its own that reads its text as a command line, where "%PATH%" expands as it did
// when the step ran; the script doubles every "%" so that cmd's reading of the file itself
// passes the step on unchanged. A chain of one step runs in the script's own cmd, as written.
// Where a step holds a tag, every step reaches a cmd of its own with its "%" doubled, a chain of
// one step too, and every "#" of the steps is a variable that the script sets to "#".
std::string ChainScriptText(const ChainScript &script, CommandInterpreter interpreter);

// ".sh" for the POSIX shell, ".bat" for cmd.
std::string_view ChainScriptExtension(CommandInterpreter interpreter);

// `name` with the interpreter's extension, added unless the name ends in it already (letter
// case ignored).
std::string WithChainScriptExtension(std::string_view name, CommandInterpreter interpreter);

// Why a file name (the name alone, UTF-8) cannot hold a saved chain that the command field can
// run once the script is picked.
enum class ChainScriptNameProblem {
    Empty,            // nothing but spaces
    ControlCharacter, // a newline, a tab or another control character
    PercentSign,      // cmd expands "%" even inside quotes
    Reserved,         // a hidden name (".sh", ".", ".."), or a separator in the name
};

// Nothing when the name can be used. Spaces, quotes, "$" and any other character the
// interpreter gives a meaning are fine where the picked script's path is quoted for it
// (QuotePathForInterpreter); only what quoting cannot carry is refused.
std::optional<ChainScriptNameProblem> ProblemWithChainScriptName(std::string_view name,
                                                                 CommandInterpreter interpreter);

} // namespace olvenar
