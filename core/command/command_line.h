#pragma once

#include <string>
#include <string_view>

namespace olvenar {

// The fixed pieces of the one command line through which every run goes. The line starts the
// command interpreter, then the command and its three parameters, then the redirections that
// connect the command to the two exchange files.
inline constexpr std::string_view kInterpreterPrefix = "command.com /c ";
inline constexpr std::string_view kParameterSeparator = " ";
inline constexpr std::string_view kExchangeTail = " < tmp1.txt > tmp2.txt";
inline constexpr std::string_view kInputExchangeName = "tmp1.txt";
inline constexpr std::string_view kOutputExchangeName = "tmp2.txt";

// Removes spaces at both ends only; spaces inside stay. A tab or an ideographic space
// (U+3000, which a Japanese input method types for the space bar) at an end counts as a space.
// Text is UTF-8.
std::string_view TrimCommandText(std::string_view text);

// The plain concatenation of nine pieces: prefix, trimmed command, then separator and
// parameter three times, then the tail. Parameters are taken exactly as typed; an empty one
// leaves its two separators side by side; nothing is quoted. Text is UTF-8.
std::string ComposeCommandLine(std::string_view command, std::string_view parameter1,
                               std::string_view parameter2, std::string_view parameter3);

// What stands between the prefix and the tail of a composed line: the command and its
// parameters, as the interpreter is to run them. A line that lacks the prefix or the tail is
// returned without the piece it lacks.
std::string_view CommandBody(std::string_view composedLine);

} // namespace olvenar
