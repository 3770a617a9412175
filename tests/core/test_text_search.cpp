// Finding text in a document: forward and backward with wrap, letter case (ASCII and
// full-width), Japanese, matches across the pieces of an edited text, counting, and a count
// that is stopped.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/document/text_document.h"
#include "core/document/text_search.h"

using olvenar::CountMatches;
using olvenar::FindNext;
using olvenar::FindPrevious;
using olvenar::MatchesBetween;
using olvenar::SearchNeedle;
using olvenar::TextDocument;

namespace {

// A document made of `parts`, each a piece of its own, as edits leave a text.
TextDocument documentOfPieces(const std::vector<std::string> &parts)
{
    // Starts from an empty document and appends each part at its end, so every part becomes a
    // piece of its own; the test at 384 checks that the piece count matches the number of parts.
    TextDocument doc;
    for (const std::string &part : parts)
        doc.replace(doc.size(), 0, TextDocument::fromUtf8(part));
    return doc;
}

// The same bytes as one plain string, which the random test searches with std::string::find as the
// reference answer.
std::string joined(const std::vector<std::string> &parts)
{
    std::string all;
    for (const std::string &part : parts)
        all += part;
    return all;
}

// Marks a direction in which no match is expected; being npos, it compares directly with what
// std::string::find returns.
constexpr std::size_t kNone = std::string::npos;

} // namespace

TEST(TextSearch, FindsForwardAndBackwardWithWrapCaseAndWideLetters)
{
    struct Case
    {
        const char *what;
        std::vector<std::string> pieces;
        std::string needle;
        bool matchCase;
        // A byte offset of the caret: forward finds a match starting at or after it, and backward
        // finds one ending at or before it.
        std::size_t from;
        // Where the match starts, searching forward from `from` and backward before it.
        std::size_t next;
        bool nextWrapped;
        std::size_t previous;
        bool previousWrapped;
    };
    // Each of these Japanese characters takes three bytes, so offsets count bytes: 今日は is 9 bytes,
    // giving firstTokyo 9, and 東京、へ、明日も add 6+3+3+9, giving secondTokyo 30.
    const std::string tokyo = "今日は東京へ、明日も東京。";
    const std::size_t firstTokyo = tokyo.find("東京");
    const std::size_t secondTokyo = tokyo.find("東京", firstTokyo + 1);
    // Traced example: in "abc abc abc" from 1, forward finds 4; backward cannot take 0 because
    // that match ends at 3, past the caret, so it wraps round to 8. From 4, the match at 0 ends at
    // 3 and is taken without a wrap.
    const Case cases[] = {
        {"the next one after the caret", {"abc abc abc"}, "abc", true, 1, 4, false, 8, true},
        {"a match at the caret itself", {"abc abc abc"}, "abc", true, 4, 4, false, 0, false},
        {"round past the end", {"abc abc abc"}, "abc", true, 9, 0, true, 4, false},
        {"round past the start", {"xx abc"}, "abc", true, 2, 3, false, 3, true},
        {"a single match found from itself", {"abc"}, "abc", true, 1, 0, true, 0, true},
        {"case ignored", {"Hello HELLO hello"}, "hello", false, 1, 6, false, 12, true},
        {"case matched", {"Hello HELLO hello"}, "hello", true, 0, 12, false, 12, true},
        {"capitals in the needle", {"xx hello"}, "HeLLo", false, 0, 3, false, 3, true},
        {"matched case in capitals", {"xx hello"}, "HELLO", true, 0, kNone, false, kNone, false},
        {"Japanese", {tokyo}, "東京", true, firstTokyo + 6, secondTokyo, false, firstTokyo, false},
        {"Japanese with case ignored",
         {tokyo},
         "東京",
         false,
         0,
         firstTokyo,
         false,
         secondTokyo,
         true},
        {"full-width in either case", {"x ＡＢＣ ａｂｃ"}, "ａｂｃ", false, 0, 2, false, 12, true},
        {"full-width case matched", {"x ＡＢＣ ａｂｃ"}, "ａｂｃ", true, 0, 12, false, 12, true},
        {"full-width capitals in the needle", {"x ａｂｃ"}, "ＡＢＣ", false, 0, 2, false, 2, true},
        {"full-width never finds plain letters",
         {"abc ＡＢＣ"},
         "ＡＢＣ",
         true,
         0,
         4,
         false,
         4,
         true},
        {"plain never finds full-width", {"ＡＢＣ"}, "ABC", false, 0, kNone, false, kNone, false},
        {"kana have no case", {"アイウ"}, "あ", false, 0, kNone, false, kNone, false},
        {"a needle longer than the text", {"ab"}, "abc", true, 0, kNone, false, kNone, false},
        {"across pieces", {"xa", "b", "cx"}, "abc", true, 0, 1, false, 1, true},
        {"full-width across pieces", {"ＡＢ", "Ｃ"}, "ａｂｃ", false, 0, 0, false, 0, true},
        {"Japanese across pieces", {"今日は東", "京へ"}, "東京", true, 0, 9, false, 9, true},
        {"backward never takes a match that ends past the caret",
         {"abcabc"},
         "abc",
         true,
         4,
         0,
         true,
         0,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TextDocument doc = documentOfPieces(c.pieces);
        // Guards the setup, so that the cases across pieces really search over piece boundaries
        // and not over one joined piece.
        ASSERT_EQ(doc.pieceCount(), c.pieces.size());
        const SearchNeedle needle(c.needle, c.matchCase);
        const auto next = FindNext(doc, needle, c.from);
        const auto previous = FindPrevious(doc, needle, c.from);
        // When neither direction expects a match, both searches must come back empty, wrap or no
        // wrap.
        if (c.next == kNone && c.previous == kNone) {
            EXPECT_FALSE(next);
            EXPECT_FALSE(previous);
            continue;
        }
        // The match length is the needle's byte size even with case ignored; for example, ａｂｃ
        // matching ＡＢＣ is 9 bytes either way.
        if (c.next != kNone) {
            ASSERT_TRUE(next);
            EXPECT_EQ(next->start, c.next);
            EXPECT_EQ(next->length, c.needle.size());
            EXPECT_EQ(next->wrapped, c.nextWrapped);
        }
        // Every case in the table that expects a forward match also expects a backward one, so a
        // backward match is required here.
        ASSERT_TRUE(previous);
        EXPECT_EQ(previous->start, c.previous);
        EXPECT_EQ(previous->wrapped, c.previousWrapped);
    }
}

// All four entry points give nothing for an empty needle, yet CountMatches still answers, with a
// total of 0, rather than returning no answer.
TEST(TextSearch, AnEmptyNeedleFindsNothing)
{
    const TextDocument doc = TextDocument::fromUtf8("abc");
    const SearchNeedle needle("", false);
    EXPECT_TRUE(needle.empty());
    EXPECT_FALSE(FindNext(doc, needle, 0));
    EXPECT_FALSE(FindPrevious(doc, needle, 3));
    EXPECT_EQ(CountMatches(doc, needle, 0)->total, 0u);
    EXPECT_TRUE(MatchesBetween(doc, needle, 0, 3, 100).empty());
}

TEST(TextSearch, CountsMatchesOneAfterTheOtherAndThoseBeforeTheAnchor)
{
    struct Case
    {
        std::string text;
        std::string needle;
        bool matchCase;
        std::size_t anchor;
        std::size_t total;
        std::size_t before;
    };
    // before counts matches that start before the anchor: in 東京と東京と東京 the matches start at 0, 9
    // and 18, and the one at 9 counts for anchor 10 although it ends at 15. With "aaaaa" the
    // matches are 0 and 2, and the last a is left over. With anchor 100, past the end, every match
    // counts.
    const Case cases[] = {
        {"abc abc abc", "abc", true, 4, 3, 1},
        {"aaaa", "aa", true, 4, 2, 2}, // one after the other: never overlapping
        {"aaaaa", "aa", true, 0, 2, 0},
        {"Ａa ａA", "ａ", false, 100, 2, 2},
        {"東京と東京と東京", "東京", true, 10, 3, 2},
        {"", "x", true, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text + " / " + c.needle);
        const auto count = CountMatches(TextDocument::fromUtf8(c.text),
                                        SearchNeedle(c.needle, c.matchCase), c.anchor);
        ASSERT_TRUE(count);
        EXPECT_EQ(count->total, c.total);
        EXPECT_EQ(count->before, c.before);
    }
}

// Whatever the pieces and wherever the large steps of a search fall, it finds what a search of
// the whole text as one string finds.
TEST(TextSearch, FindsWhatASearchOfTheWholeStringFinds)
{
    // A fixed seed makes every run draw the same texts and needles, so a failure can be repeated.
    std::mt19937 random(12);
    const std::string alphabet[] = {"a", "b", "A", "B", "ａ", "Ａ", "東", "\n"};
    for (int round = 0; round < 200; ++round) {
        std::vector<std::string> parts(1 + random() % 6);
        for (std::string &part : parts)
            for (int k = 1 + int(random() % 8); k > 0; --k)
                part += alphabet[random() % std::size(alphabet)];
        std::string needleText;
        for (int k = 1 + int(random() % 3); k > 0; --k)
            needleText += alphabet[random() % 6];
        const TextDocument doc = documentOfPieces(parts);
        const std::string whole = joined(parts);
        std::string folded = whole;
        std::string foldedNeedle = needleText;
        // The reference folds text and needle in place before find. Since folding keeps the size,
        // positions in folded can be compared with document offsets.
        olvenar::FoldLetterCase(folded.data(), folded.size());
        olvenar::FoldLetterCase(foldedNeedle.data(), foldedNeedle.size());
        const SearchNeedle needle(needleText, false);

        std::size_t expected = 0;
        // Steps past each match by the needle's size, so the count is of matches that do not
        // overlap, as CountMatches counts them.
        for (std::size_t at = folded.find(foldedNeedle); at != std::string::npos;
             at = folded.find(foldedNeedle, at + foldedNeedle.size()))
            ++expected;
        ASSERT_EQ(CountMatches(doc, needle, 0)->total, expected) << whole << " / " << needleText;
        for (std::size_t from = 0; from <= whole.size(); ++from) {
            const std::size_t want = folded.find(foldedNeedle, from);
            const auto next = FindNext(doc, needle, from);
            // Only checked where the reference finds a match at or after from; otherwise FindNext
            // may wrap to an earlier match, which this loop does not compare.
            if (want != std::string::npos) {
                ASSERT_TRUE(next);
                ASSERT_EQ(next->start, want) << whole << " / " << needleText << " from " << from;
            }
        }
    }
}

TEST(TextSearch, FindsAMatchWhereverItLiesAgainstTheStepsOfALongText)
{
    // The search reads a long text a few megabytes at a time; a match across such a step is
    // still one match, found once, in both directions.
    const std::size_t step = std::size_t(1) << 22;
    // With 5-byte matches at step-3 and step-1, each match runs across the 4 MiB step; at step,
    // the match starts exactly on it.
    for (std::size_t at : {step - 3, step - 1, step}) {
        SCOPED_TRACE(at);
        std::string text(2 * step + 16, 'x');
        text.replace(at, 5, "Needl");
        const TextDocument doc = TextDocument::fromUtf8(text);
        for (bool matchCase : {true, false}) {
            const SearchNeedle needle("Needl", matchCase);
            EXPECT_EQ(FindNext(doc, needle, 0)->start, at);
            // From the end of the document, the match lies before the caret, so it is found
            // without wrapping.
            EXPECT_EQ(FindPrevious(doc, needle, doc.size())->start, at);
            EXPECT_EQ(CountMatches(doc, needle, 0)->total, 1u);
        }
    }
}

TEST(TextSearch, GivesTheMatchesOfARangeForThoseOnScreen)
{
    // The matches start at 0, 3, 6, 9 and 12.
    const TextDocument doc = TextDocument::fromUtf8("ab ab ab ab ab");
    const SearchNeedle needle("ab", true);
    // A match that only begins before the range is one of them; one at its end is not.
    const auto matches = MatchesBetween(doc, needle, 4, 9, 10);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].start, 3u);
    EXPECT_EQ(matches[1].start, 6u);
    // The last argument caps the answer: 3 of the 5 matches come back.
    EXPECT_EQ(MatchesBetween(doc, needle, 0, doc.size(), 3).size(), 3u);
}

TEST(TextSearch, AStopRequestedMeanwhileEndsTheSearchWithoutAnAnswer)
{
    // 64 MiB of text is given with a stop already requested, so both calls must end without an
    // answer instead of scanning it all.
    const TextDocument doc = TextDocument::fromUtf8(std::string(std::size_t(64) << 20, 'a') + "b");
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_FALSE(CountMatches(doc, SearchNeedle("a", true), 0, stopped.get_token()));
    EXPECT_FALSE(FindNext(doc, SearchNeedle("b", true), 0, stopped.get_token()));
    // Without a token, the same call answers: "a-a-a" matches at 0, 2 and 4, and only 0 starts
    // before anchor 2.
    const auto count = CountMatches(TextDocument::fromUtf8("a-a-a"), SearchNeedle("a", true), 2);
    ASSERT_TRUE(count);
    EXPECT_EQ(count->total, 3u);
    EXPECT_EQ(count->before, 1u);
}
