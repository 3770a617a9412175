#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/document/text_document.h"

namespace olvenar {

// A text to look for, made ready once for every search with it. Without match case, the ASCII
// letters and the full-width Latin letters (Ａ-Ｚ, ａ-ｚ) match either case; every other character
// matches only itself (kana and kanji have no case). Folding keeps the length in bytes, so an
// offset in the folded text is the same offset in the document.
class SearchNeedle
{
public:
    SearchNeedle(std::string_view utf8, bool matchCase);
    ~SearchNeedle();
    SearchNeedle(const SearchNeedle &other);
    SearchNeedle &operator=(const SearchNeedle &other) = delete;

    bool empty() const { return m_bytes.empty(); }
    std::size_t size() const { return m_bytes.size(); }
    bool matchCase() const { return m_matchCase; }

    // Where the needle first occurs in `haystack`, the text's own bytes, or npos.
    std::size_t findIn(std::string_view haystack) const;

private:
    struct Searcher;
    std::size_t findLoosely(std::string_view haystack) const;
    bool isMatchAt(const char *candidate) const;

    std::string m_bytes; // folded without match case
    bool m_matchCase;
    // Whether the needle holds a letter that has another case; without it, a search that
    // ignores case is an exact one.
    bool m_hasCase = false;
    std::unique_ptr<Searcher> m_searcher;
    // Without match case: the needle's bytes with each byte standing for all the bytes that
    // may take its place in a letter of the other case, and how far the search may leap on
    // each byte (the Horspool table).
    std::string m_loose;
    std::size_t m_leap[256] = {};
};

// Folds `bytes` in place as a needle without match case folds: ASCII and full-width Latin
// capitals become small letters.
void FoldLetterCase(char *bytes, std::size_t size);

struct TextMatch
{
    std::size_t start = 0;
    std::size_t length = 0;
    bool wrapped = false; // found only by going round past the end (or the start)
};

// The first match that starts at or after `from`; else, going round, the first from the start.
// Nothing when there is none, or when `stop` was requested meanwhile.
std::optional<TextMatch> FindNext(const TextDocument &text, const SearchNeedle &needle,
                                  std::size_t from, std::stop_token stop = {});
// The last match that ends at or before `before`; else, going round, the last of the text.
std::optional<TextMatch> FindPrevious(const TextDocument &text, const SearchNeedle &needle,
                                      std::size_t before, std::stop_token stop = {});

// The matches that overlap [from, to), as a search from the text's start finds them one after
// the other (they never overlap each other), cut down to at most `most` of them. Meant for
// the rows on screen: it reads only a little before `from`.
std::vector<TextMatch> MatchesBetween(const TextDocument &text, const SearchNeedle &needle,
                                      std::size_t from, std::size_t to, std::size_t most);

struct MatchCount
{
    std::size_t total = 0;
    std::size_t before = 0; // of them, how many start before the anchor given
};

// Counts the matches of the whole text, one after the other as FindNext goes from the start;
// nothing when `stop` was requested meanwhile.
std::optional<MatchCount> CountMatches(const TextDocument &text, const SearchNeedle &needle,
                                       std::size_t anchor, std::stop_token stop = {});

} // namespace olvenar
