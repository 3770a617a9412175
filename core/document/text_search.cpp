#include "core/document/text_search.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace olvenar {

namespace {

// How much of the text one step of a search reads at a time: large enough that the search
// runs at the speed of memory, small enough that a stop request is heard at once and that a
// step that must copy (across pieces, or to fold case) copies little.
constexpr std::size_t kChunk = std::size_t(1) << 22;

// [from, from + length) of the text as one run of bytes. The bytes of a single piece are read
// where they are; only a range across pieces is copied into `scratch`.
std::string_view readRange(const TextDocument &text, std::size_t from, std::size_t length,
                           std::string &scratch)
{
    if (length == 0)
        return {};
    std::string_view first;
    int spans = 0;
    text.forEachSpan(from, length, [&](std::string_view span) {
        if (spans++ == 0)
            first = span;
    });
    if (spans == 1)
        return first;
    scratch.clear();
    scratch.reserve(length);
    text.forEachSpan(from, length, [&](std::string_view span) { scratch.append(span); });
    return scratch;
}

// A byte as a search without match case first compares it: every byte that may stand in the
// same place of a letter in the other case reads as one. Ａ is EF BC A1 and ａ EF BD 81, so BD
// reads as BC and 81-9A as A1-BA; a candidate found so is then compared exactly, folded.
constexpr unsigned char looseByte(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c | 0x20);
    if (c == 0xBD)
        return 0xBC;
    if (c >= 0x81 && c <= 0x9A)
        return static_cast<unsigned char>(c + 0x20);
    return c;
}

struct LooseTable
{
    unsigned char bytes[256];
    constexpr LooseTable()
        : bytes()
    {
        for (int c = 0; c < 256; ++c)
            bytes[c] = looseByte(static_cast<unsigned char>(c));
    }
};
constexpr LooseTable kLoose;

// Calls `visit(start)` for each match that starts in [from, startsBefore), one after the other
// (the next is looked for after the end of the one before), until `visit` returns false.
// Returns false when `stop` ended the scan.
bool scanForward(const TextDocument &text, const SearchNeedle &needle, std::size_t from,
                 std::size_t startsBefore, const std::function<bool(std::size_t)> &visit,
                 const std::stop_token &stop)
{
    const std::size_t n = needle.size();
    const std::size_t size = text.size();
    std::string scratch;
    std::size_t pos = from;
    while (pos < startsBefore && pos + n <= size) {
        if (stop.stop_requested())
            return false;
        const std::size_t startsEnd = std::min(startsBefore, pos + kChunk);
        const std::size_t readEnd = std::min(size, startsEnd + n - 1);
        const std::string_view view = readRange(text, pos, readEnd - pos, scratch);
        std::size_t next = startsEnd;
        for (std::size_t i = 0;;) {
            const std::size_t hit = needle.findIn(view.substr(i));
            if (hit == std::string_view::npos || pos + i + hit >= startsEnd)
                break;
            if (!visit(pos + i + hit))
                return true;
            i += hit + n;
            next = std::max(startsEnd, pos + i);
        }
        pos = next;
    }
    return true;
}

// The last match (any, also one that overlaps another) that ends at or before `before`.
std::optional<std::size_t> lastMatchBefore(const TextDocument &text, const SearchNeedle &needle,
                                           std::size_t before, const std::stop_token &stop)
{
    const std::size_t n = needle.size();
    if (before < n)
        return std::nullopt;
    std::string scratch;
    // Starts in [chunkStart, startsEnd) are looked at, from the end backwards.
    std::size_t startsEnd = before - n + 1;
    while (startsEnd > 0) {
        if (stop.stop_requested())
            return std::nullopt;
        const std::size_t chunkStart = startsEnd > kChunk ? startsEnd - kChunk : 0;
        const std::string_view view =
            readRange(text, chunkStart, startsEnd + n - 1 - chunkStart, scratch);
        std::optional<std::size_t> last;
        for (std::size_t i = 0;;) {
            const std::size_t hit = needle.findIn(view.substr(i));
            if (hit == std::string_view::npos)
                break;
            last = chunkStart + i + hit;
            i += hit + 1;
        }
        if (last)
            return last;
        startsEnd = chunkStart;
    }
    return std::nullopt;
}

std::optional<std::size_t> firstMatch(const TextDocument &text, const SearchNeedle &needle,
                                      std::size_t from, std::size_t startsBefore,
                                      const std::stop_token &stop)
{
    std::optional<std::size_t> found;
    scanForward(
        text, needle, from, startsBefore,
        [&](std::size_t start) {
            found = start;
            return false;
        },
        stop);
    return found;
}

} // namespace

struct SearchNeedle::Searcher
{
    explicit Searcher(const std::string &bytes)
        : search(bytes.data(), bytes.data() + bytes.size())
    {
    }
    std::boyer_moore_horspool_searcher<const char *> search;
};

SearchNeedle::SearchNeedle(std::string_view utf8, bool matchCase)
    : m_bytes(utf8)
    , m_matchCase(matchCase)
{
    if (!m_matchCase) {
        FoldLetterCase(m_bytes.data(), m_bytes.size());
        // Folding changed nothing, and unfolding would: a letter of the other case exists.
        std::string upper = m_bytes;
        for (char &c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 0x20);
        for (std::size_t i = 0; i + 2 < upper.size(); ++i) {
            auto *b = reinterpret_cast<unsigned char *>(upper.data() + i);
            if (b[0] == 0xEF && b[1] == 0xBD && b[2] >= 0x81 && b[2] <= 0x9A) {
                b[1] = 0xBC;
                b[2] = static_cast<unsigned char>(b[2] + 0x20);
            }
        }
        m_hasCase = upper != m_bytes;
    }
    if (m_hasCase) {
        m_loose = m_bytes;
        for (char &c : m_loose)
            c = static_cast<char>(kLoose.bytes[static_cast<unsigned char>(c)]);
        const std::size_t n = m_loose.size();
        for (std::size_t &leap : m_leap)
            leap = n;
        for (std::size_t i = 0; i + 1 < n; ++i)
            m_leap[static_cast<unsigned char>(m_loose[i])] = n - 1 - i;
    } else if (m_bytes.size() > 1) {
        m_searcher = std::make_unique<Searcher>(m_bytes);
    }
}

SearchNeedle::~SearchNeedle() = default;

SearchNeedle::SearchNeedle(const SearchNeedle &other)
    : m_bytes(other.m_bytes)
    , m_matchCase(other.m_matchCase)
    , m_hasCase(other.m_hasCase)
    , m_loose(other.m_loose)
{
    std::copy(std::begin(other.m_leap), std::end(other.m_leap), std::begin(m_leap));
    // The searcher points into its own needle's bytes: a copy makes its own.
    if (!m_hasCase && m_bytes.size() > 1)
        m_searcher = std::make_unique<Searcher>(m_bytes);
}

std::size_t SearchNeedle::findIn(std::string_view haystack) const
{
    if (m_bytes.empty() || haystack.size() < m_bytes.size())
        return std::string_view::npos;
    if (m_hasCase)
        return findLoosely(haystack);
    if (!m_searcher) {
        const void *hit = std::memchr(haystack.data(), m_bytes[0], haystack.size());
        return hit ? std::size_t(static_cast<const char *>(hit) - haystack.data())
                   : std::string_view::npos;
    }
    const char *end = haystack.data() + haystack.size();
    const char *hit = m_searcher->search(haystack.data(), end).first;
    return hit == end ? std::string_view::npos : std::size_t(hit - haystack.data());
}

std::size_t SearchNeedle::findLoosely(std::string_view haystack) const
{
    // Horspool's search over the loose bytes: the text is read where it lies, never folded as
    // a whole.
    const auto *text = reinterpret_cast<const unsigned char *>(haystack.data());
    const auto *loose = reinterpret_cast<const unsigned char *>(m_loose.data());
    const std::size_t n = m_loose.size();
    const std::size_t last = n - 1;
    const unsigned char lastByte = loose[last];
    for (std::size_t pos = 0; pos + n <= haystack.size();) {
        const unsigned char at = kLoose.bytes[text[pos + last]];
        if (at == lastByte) {
            std::size_t i = 0;
            while (i < last && kLoose.bytes[text[pos + i]] == loose[i])
                ++i;
            if (i == last && isMatchAt(haystack.data() + pos))
                return pos;
        }
        pos += m_leap[at];
    }
    return std::string_view::npos;
}

bool SearchNeedle::isMatchAt(const char *candidate) const
{
    // A candidate starts where a character does (the needle's first byte is never inside
    // one), so it folds as the text around it would.
    std::string folded(candidate, m_bytes.size());
    FoldLetterCase(folded.data(), folded.size());
    return folded == m_bytes;
}

void FoldLetterCase(char *bytes, std::size_t size)
{
    auto *b = reinterpret_cast<unsigned char *>(bytes);
    // Written without branches so that the compiler does it many bytes at a time.
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = b[i];
        b[i] = static_cast<unsigned char>(c - 'A') < 26 ? static_cast<unsigned char>(c | 0x20) : c;
    }
    // Ａ-Ｚ are EF BC A1-BA in UTF-8, ａ-ｚ EF BD 81-9A: the same length.
    unsigned char *const end = b + size;
    for (unsigned char *p = b; p < end; ++p) {
        p = static_cast<unsigned char *>(std::memchr(p, 0xBC, std::size_t(end - p)));
        if (!p)
            break;
        if (p > b && p[-1] == 0xEF && p + 1 < end && p[1] >= 0xA1 && p[1] <= 0xBA) {
            p[0] = 0xBD;
            p[1] = static_cast<unsigned char>(p[1] - 0x20);
        }
    }
}

std::optional<TextMatch> FindNext(const TextDocument &text, const SearchNeedle &needle,
                                  std::size_t from, std::stop_token stop)
{
    if (needle.empty())
        return std::nullopt;
    from = std::min(from, text.size());
    if (const auto start = firstMatch(text, needle, from, text.size(), stop))
        return TextMatch{*start, needle.size(), false};
    if (const auto start = firstMatch(text, needle, 0, from, stop))
        return TextMatch{*start, needle.size(), true};
    return std::nullopt;
}

std::optional<TextMatch> FindPrevious(const TextDocument &text, const SearchNeedle &needle,
                                      std::size_t before, std::stop_token stop)
{
    if (needle.empty())
        return std::nullopt;
    before = std::min(before, text.size());
    if (const auto start = lastMatchBefore(text, needle, before, stop))
        return TextMatch{*start, needle.size(), false};
    if (const auto start = lastMatchBefore(text, needle, text.size(), stop))
        return TextMatch{*start, needle.size(), true};
    return std::nullopt;
}

std::vector<TextMatch> MatchesBetween(const TextDocument &text, const SearchNeedle &needle,
                                      std::size_t from, std::size_t to, std::size_t most)
{
    std::vector<TextMatch> matches;
    if (needle.empty() || most == 0)
        return matches;
    const std::size_t n = needle.size();
    const std::size_t scanFrom = from >= n ? from - (n - 1) : 0;
    scanForward(text, needle, scanFrom, std::min(to, text.size()),
                [&](std::size_t start) {
                    if (start + n > from)
                        matches.push_back(TextMatch{start, n, false});
                    return matches.size() < most;
                },
                {});
    return matches;
}

std::optional<MatchCount> CountMatches(const TextDocument &text, const SearchNeedle &needle,
                                       std::size_t anchor, std::stop_token stop)
{
    MatchCount count;
    if (needle.empty())
        return count;
    const bool finished = scanForward(
        text, needle, 0, text.size(),
        [&](std::size_t start) {
            ++count.total;
            if (start < anchor)
                ++count.before;
            return true;
        },
        stop);
    if (!finished)
        return std::nullopt;
    return count;
}

} // namespace olvenar
