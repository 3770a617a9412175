/*
 * Tests for an ASCII prefix and substring that ignore case and compare bytes; the substring test
 * tries the prefix test at each start position.
 */
#include "core/text/ascii_case.h"

namespace olvenar {

namespace {

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view part)
{
    if (part.size() > text.size())
        return false;
    for (std::size_t i = 0; i < part.size(); ++i) {
        if (LowerAscii(text[i]) != LowerAscii(part[i]))
            return false;
    }
    return true;
}

bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view part)
{
    // An empty part matches at start 0. A part longer than the text leaves no start to try, so the
    // result is false.
    for (std::size_t start = 0; start + part.size() <= text.size(); ++start) {
        if (StartsWithIgnoringAsciiCase(text.substr(start), part))
            return true;
    }
    return false;
}

} // namespace olvenar
