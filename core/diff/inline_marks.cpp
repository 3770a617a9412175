/*
 * Marks what differs inside a changed line. Each line is cut into tokens, and every distinct token
 * text gets one number shared by both lines. DiffSequences compares the two number sequences, and
 * the token indices of its changes are turned back into UTF-16 ranges through the token starts.
 * MarkChangedCharacters decides by length whether to compare at all, by words only, or both ways.
 */
#include "core/diff/inline_marks.h"

#include <cstdint>
#include <string>
#include <unordered_map>

#include "core/diff/sequence_diff.h"

namespace olvenar {

namespace {

// Lines longer than this (in UTF-16 units) are compared by words only; longer than the second,
// they are marked whole.
constexpr std::size_t kLongestByCharacters = 2000;
constexpr std::size_t kLongestCompared = 20000;

bool isWordUnit(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
           || c == u'_';
}

bool isHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

// Where each token of a line starts, and the line's length at the end.
std::vector<std::size_t> tokenStarts(std::u16string_view line, bool words)
{
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    while (at < line.size()) {
        starts.push_back(at);
        if (words && isWordUnit(line[at])) {
            while (at < line.size() && isWordUnit(line[at]))
                ++at;
        } else {
            // A high surrogate together with its partner is one token, so that a character outside
            // the Basic Multilingual Plane is never split between ranges.
            at += isHighSurrogate(line[at]) && at + 1 < line.size() ? 2 : 1;
        }
    }
    // The line's length closes the list, so starts[k + 1] exists for every token and addRange can
    // read starts[from + count].
    starts.push_back(line.size());
    return starts;
}

struct Tokens
{
    std::vector<std::size_t> starts;
    std::vector<std::uint32_t> classes;
};

// Adds the tokens [from, from + count) to `ranges`, joined to the last range where they meet.
void addRange(const std::vector<std::size_t> &starts, std::size_t from, std::size_t count,
              std::vector<InlineMarks::Range> &ranges)
{
    if (count == 0)
        return;
    const std::size_t begin = starts[from];
    const std::size_t end = starts[from + count];
    // Ranges that meet are joined, so a run of changed tokens counts as one place when the two
    // comparisons are weighed.
    if (!ranges.empty() && ranges.back().second == begin)
        ranges.back().second = end;
    else
        ranges.emplace_back(begin, end);
}

InlineMarks compare(std::u16string_view removed, std::u16string_view added, bool words)
{
    Tokens a{tokenStarts(removed, words), {}};
    Tokens b{tokenStarts(added, words), {}};
    std::unordered_map<std::u16string_view, std::uint32_t> classes;
    const auto classify = [&](std::u16string_view line, Tokens &tokens) {
        for (std::size_t k = 0; k + 1 < tokens.starts.size(); ++k) {
            const std::u16string_view token =
                line.substr(tokens.starts[k], tokens.starts[k + 1] - tokens.starts[k]);
            // emplace keeps an existing entry, so equal token texts get the same number: by words,
            // "foo bar" gives 0 1 2 and "foo baz" gives 0 1 3, and only [4, 7) is marked in each.
            tokens.classes.push_back(
                classes.emplace(token, std::uint32_t(classes.size())).first->second);
        }
    };
    classify(removed, a);
    classify(added, b);
    InlineMarks marks;
    const std::optional<std::vector<DiffHunk>> hunks =
        DiffSequences(a.classes, b.classes, std::uint32_t(classes.size()));
    for (const DiffHunk &hunk : *hunks) {
        addRange(a.starts, hunk.inputStart, hunk.inputCount, marks.removed);
        addRange(b.starts, hunk.resultStart, hunk.resultCount, marks.added);
    }
    return marks;
}

} // namespace

InlineMarks MarkChangedCharacters(std::u16string_view removed, std::u16string_view added)
{
    const std::size_t longer = std::max(removed.size(), added.size());
    if (longer > kLongestCompared) {
        InlineMarks whole;
        if (!removed.empty())
            whole.removed.emplace_back(0, removed.size());
        if (!added.empty())
            whole.added.emplace_back(0, added.size());
        return whole;
    }
    InlineMarks byWords = compare(removed, added, true);
    if (longer > kLongestByCharacters)
        return byWords;
    InlineMarks byCharacters = compare(removed, added, false);
    const std::size_t characterPlaces = byCharacters.removed.size() + byCharacters.added.size();
    const std::size_t wordPlaces = byWords.removed.size() + byWords.added.size();
    // A tie goes to characters: "color" against "colour" marks one place by characters (the added
    // u) but two by words, so characters win.
    return characterPlaces <= wordPlaces ? byCharacters : byWords;
}

} // namespace olvenar
