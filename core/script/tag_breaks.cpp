#include "core/script/tag_breaks.h"

#include "core/script/script_header.h"
#include "core/text/ascii_case.h"

namespace olvenar {

namespace {

constexpr std::string_view kWordJoiner = "\xE2\x81\xA0"; // U+2060, shown as nothing

// Where the joiners that follow the "#" at `hash` end, and whether a tag's name follows them:
// the "#" then begins a tag once the joiners are taken away.
struct AfterHash
{
    std::size_t nameStart;
    bool tagName;
};

AfterHash LookAfterHash(std::string_view text, std::size_t hash)
{
    std::size_t at = hash + 1;
    while (text.substr(at, kWordJoiner.size()) == kWordJoiner)
        at += kWordJoiner.size();
    const std::string_view rest = text.substr(at);
    for (std::string_view tag : kScriptTags) {
        if (StartsWithIgnoringAsciiCase(rest, tag.substr(1)))
            return {at, true};
    }
    return {at, false};
}

} // namespace

bool HoldsScriptTag(std::string_view text)
{
    for (std::string_view tag : kScriptTags) {
        if (ContainsIgnoringAsciiCase(text, tag))
            return true;
    }
    return false;
}

std::string BreakScriptTags(std::string_view text)
{
    std::string broken;
    broken.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        broken += text[i];
        if (text[i] == '#' && LookAfterHash(text, i).tagName)
            broken += kWordJoiner;
    }
    return broken;
}

std::string MendScriptTags(std::string_view text)
{
    std::string mended;
    mended.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        mended += text[i];
        if (text[i] != '#')
            continue;
        const AfterHash after = LookAfterHash(text, i);
        if (after.tagName && after.nameStart > i + 1)
            i += kWordJoiner.size(); // the one joiner that BreakScriptTags added
    }
    return mended;
}

} // namespace olvenar
