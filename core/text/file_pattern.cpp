#include "core/text/file_pattern.h"

namespace olvenar {

namespace {

// The length in bytes of the UTF-8 sequence that starts at `text[at]`; a stray byte counts as
// one character of its own, so that names that are not valid UTF-8 still match byte by byte.
std::size_t characterLength(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if (lead >= 0xF0)
        length = 4;
    else if (lead >= 0xE0)
        length = 3;
    else if (lead >= 0xC0)
        length = 2;
    if (at + length > text.size())
        return 1;
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
            return 1;
    }
    return length;
}

char foldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// One wildcard pattern against the whole name. A "*" first matches nothing and takes one more
// character each time the rest fails, so the work stays proportional to name times pattern.
bool matchesWildcard(std::string_view name, std::string_view pattern)
{
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starPattern = std::string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
            continue;
        }
        if (p < pattern.size() && pattern[p] == '?') {
            n += characterLength(name, n);
            ++p;
            continue;
        }
        if (p < pattern.size() && foldAscii(pattern[p]) == foldAscii(name[n])) {
            ++n;
            ++p;
            continue;
        }
        if (starPattern == std::string_view::npos)
            return false;
        p = starPattern + 1;
        starName += characterLength(name, starName);
        n = starName;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::string_view trimSpaces(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

bool MatchesFilePattern(std::string_view name, std::string_view patternList)
{
    while (true) {
        const std::size_t end = patternList.find(';');
        const std::string_view pattern = trimSpaces(patternList.substr(0, end));
        if (!pattern.empty()) {
            if (matchesWildcard(name, pattern))
                return true;
            // "name.*" stands for the name with any extension or none.
            if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
                matchesWildcard(name, pattern.substr(0, pattern.size() - 2)))
                return true;
        }
        if (end == std::string_view::npos)
            return false;
        patternList.remove_prefix(end + 1);
    }
}

} // namespace olvenar
