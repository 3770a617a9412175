#include "core/text/ascii_case.h"

namespace olvenar {

namespace {

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool ContainsIgnoringAsciiCase(std::string_view text, std::string_view part)
{
    for (std::size_t start = 0; start + part.size() <= text.size(); ++start) {
        std::size_t i = 0;
        while (i < part.size() && LowerAscii(text[start + i]) == LowerAscii(part[i]))
            ++i;
        if (i == part.size())
            return true;
    }
    return false;
}

} // namespace olvenar
