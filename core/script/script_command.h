#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/command/interpreter_line.h"

namespace olvenar {

// Picking a file in a pane gives its full path; picking a script also fills the command field
// with the command that runs it, chosen by the script's extension.

inline constexpr std::string_view kPosixSeparator = "/";
inline constexpr std::string_view kWindowsSeparator = "\\";

// The folder that a file list shows, the separator, and the bare file name; then every pair of
// separators in the whole text becomes one, in a single pass from left to right. A root
// folder, the only one that a list shows ending in a separator, thus gives one separator
// before the name, and three separators in a row become two.
std::string ComposeFullPath(std::string_view folder, std::string_view fileName,
                            std::string_view separator);

// The path as one word for the interpreter, quoted only when it needs it, so that a plain path
// reads in the command field just as it was picked. The POSIX shell gets single quotes when
// the path holds anything beyond letters, digits, non-ASCII characters and / . _ - + : @ % ,
// cmd gets double quotes when the path holds a space or one of & ( ) [ ] { } ^ = ; ! ' + , ` ~
// (a Windows path cannot hold a double quote).
std::string QuotePathForInterpreter(std::string_view path, CommandInterpreter interpreter);

// The command field's text for a picked script. The full path is tested, letter case ignored
// and anywhere in the path, for ".pl", ".awk", ".bat" and, where the POSIX shell runs
// commands, ".sh", in that order; the last test that matches decides. Perl and awk commands
// begin with a space, which the command line drops when it is composed. Nothing when no test
// matches: the command field then keeps its text.
std::optional<std::string> ScriptCommand(std::string_view fullPath, CommandInterpreter interpreter);

} // namespace olvenar
