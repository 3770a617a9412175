/*
 * Builds and takes apart the one command line of a run. TrimCommandText strips blanks from the
 * ends of the command. ComposeCommandLine puts the trimmed command and its parameters between the
 * fixed prefix and the redirection tail, and CommandBody strips that prefix and tail off again.
 */
#include "core/command/command_line.h"

namespace olvenar {

namespace {

constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

// On a match, width receives the length of the blank found, so the caller drops exactly that many
// bytes: one for a space or tab, or three for the ideographic sequence.
bool startsWithBlank(std::string_view text, std::size_t &width)
{
    if (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        width = 1;
        return true;
    }
    if (text.substr(0, kIdeographicSpace.size()) == kIdeographicSpace) {
        width = kIdeographicSpace.size();
        return true;
    }
    return false;
}

bool endsWithBlank(std::string_view text, std::size_t &width)
{
    if (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        width = 1;
        return true;
    }
    if (text.size() >= kIdeographicSpace.size()
        && text.substr(text.size() - kIdeographicSpace.size()) == kIdeographicSpace) {
        width = kIdeographicSpace.size();
        return true;
    }
    return false;
}

} // namespace

std::string_view TrimCommandText(std::string_view text)
{
    std::size_t width = 0;
    // Blanks of both widths may alternate, so each loop tests again after every removal; a text
    // made only of blanks ends up empty.
    while (startsWithBlank(text, width))
        text.remove_prefix(width);
    while (endsWithBlank(text, width))
        text.remove_suffix(width);
    return text;
}

std::string ComposeCommandLine(std::string_view command, std::string_view parameter1,
                               std::string_view parameter2, std::string_view parameter3)
{
    const std::string_view trimmed = TrimCommandText(command);
    std::string line;
    line.reserve(kInterpreterPrefix.size() + trimmed.size() + parameter1.size()
                 + parameter2.size() + parameter3.size() + 3 * kParameterSeparator.size()
                 + kExchangeTail.size());
    line += kInterpreterPrefix;
    line += trimmed;
    // For example, command " sort " with parameters "-r", "" and "x" gives "command.com /c sort -r
    // x < tmp1.txt > tmp2.txt", and CommandBody of that line gives "sort -r  x".
    for (std::string_view parameter : {parameter1, parameter2, parameter3}) {
        line += kParameterSeparator;
        line += parameter;
    }
    line += kExchangeTail;
    return line;
}

std::string_view CommandBody(std::string_view composedLine)
{
    if (composedLine.substr(0, kInterpreterPrefix.size()) == kInterpreterPrefix)
        composedLine.remove_prefix(kInterpreterPrefix.size());
    if (composedLine.size() >= kExchangeTail.size()
        && composedLine.substr(composedLine.size() - kExchangeTail.size()) == kExchangeTail)
        composedLine.remove_suffix(kExchangeTail.size());
    return composedLine;
}

} // namespace olvenar
