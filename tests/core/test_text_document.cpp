// The text storage of the text areas: bytes kept exactly as they came, their lines and their
// UTF-16 reading, and edits through the piece table that undo back to the very same bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/document/text_buffer.h"
#include "core/document/text_document.h"
#include "core/document/utf8.h"

using olvenar::TextBuffer;
using olvenar::TextDocument;

namespace {

std::u16string expectedReading(std::string_view bytes)
{
    std::u16string out;
    olvenar::utf8::appendUtf16(bytes, out);
    return out;
}

// What a document must answer, worked out from its bytes alone.
void expectAnswersOf(const TextDocument &doc, const std::string &bytes)
{
    ASSERT_EQ(doc.utf8(), bytes);
    ASSERT_EQ(doc.size(), bytes.size());
    std::vector<std::size_t> lineStarts = {0};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n')
            lineStarts.push_back(i + 1);
    ASSERT_EQ(doc.newlineCount(), lineStarts.size() - 1);
    for (std::size_t line = 0; line < lineStarts.size(); ++line)
        ASSERT_EQ(doc.lineStart(line), lineStarts[line]) << "line " << line;
    for (std::size_t offset = 0; offset <= bytes.size(); ++offset) {
        const auto line = std::size_t(
            std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin() - 1);
        ASSERT_EQ(doc.lineOf(offset), line) << "offset " << offset;
    }
    const std::u16string reading = expectedReading(bytes);
    ASSERT_EQ(doc.units(), reading.size());
    ASSERT_EQ(doc.utf16(0, doc.size()), reading);
    // Every character start maps to its UTF-16 offset and back.
    std::size_t units = 0;
    for (std::size_t offset = 0; offset < bytes.size();) {
        ASSERT_EQ(doc.unitsBefore(offset), units) << "offset " << offset;
        ASSERT_EQ(doc.offsetOfUnits(units), offset) << "units " << units;
        const std::size_t length =
            olvenar::utf8::characterLength(bytes.data() + offset, bytes.size() - offset);
        units += length == 4 ? 2 : 1;
        offset += length;
    }
    ASSERT_EQ(doc.unitsBefore(bytes.size()), units);
}

TEST(TextDocument, KeepsEveryByteAsItCameAndReadsItAsTheAreasShowIt)
{
    struct Case
    {
        const char *name;
        std::string bytes;
        std::u16string shown;
    };
    const Case cases[] = {
        {"empty", "", u""},
        {"UTF-8 with a final line end", "日本語\nabc\n", u"日本語\nabc\n"},
        {"no final line end", "one\ntwo", u"one\ntwo"},
        {"CR LF kept", "a\r\nb\r\n", u"a\r\nb\r\n"},
        {"four-byte character", "x\xF0\x9F\x98\x80y", u"x\U0001F600y"},
        {"a byte that is not UTF-8", "a\xFF" "b", u"a\uFFFDb"},
        {"a sequence cut short", "\xE6\x97\n", u"\uFFFD\uFFFD\n"},
        {"overlong and surrogate forms", "\xC0\xAF\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"Shift-JIS bytes", "\x93\xfa\x96\x7b", u"\uFFFD\uFFFD\uFFFD{"},
        {"NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TextDocument doc = TextDocument::fromUtf8(c.bytes);
        EXPECT_EQ(doc.utf16(0, doc.size()), c.shown);
        expectAnswersOf(doc, c.bytes);
    }
}

// The piece table against a plain string given the same edits: after every edit it answers
// as a document freshly made of the edited bytes, and undoing every edit in reverse with what
// each one returned brings the first bytes back, byte for byte.
TEST(TextDocument, EditsAndTheirUndoAsATableOfCases)
{
    struct Edit
    {
        std::size_t from;
        std::size_t length;
        std::string inserted;
    };
    struct Case
    {
        const char *name;
        std::string text;
        std::vector<Edit> edits;
    };
    const Case cases[] = {
        {"type at the end", "abc", {{3, 0, "d"}, {4, 0, "e"}, {5, 0, "\n"}}},
        {"type at the start", "abc\n", {{0, 0, "x"}, {0, 0, "日"}}},
        {"delete across lines", "one\ntwo\nthree\n", {{2, 7, ""}}},
        {"replace a selection with lines", "one\ntwo\n", {{4, 3, "a\nb\nc"}}},
        {"delete everything", "one\ntwo\n", {{0, 8, ""}}},
        {"into an empty text", "", {{0, 0, "new\n"}, {4, 0, "more"}}},
        {"many edits in one line", "0123456789",
         {{5, 0, "a"}, {2, 3, ""}, {0, 1, "xy"}, {8, 1, "\r\n"}, {3, 2, "日本"}}},
        {"a CR LF pair apart", "a\r\nb", {{2, 0, "x"}, {2, 1, ""}}},
        {"next to bytes that are not UTF-8", "\xE6X\x97\xA5\xFF", {{1, 1, ""}, {0, 3, "\x80"}}},
        {"remove the middle of one piece twice", "abcdefgh", {{2, 2, ""}, {2, 2, ""}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextDocument doc = TextDocument::fromUtf8(c.text);
        std::string model = c.text;
        std::vector<std::pair<Edit, TextDocument>> undo;
        for (const Edit &edit : c.edits) {
            const TextDocument inserted = TextDocument::fromUtf8(edit.inserted);
            TextDocument taken = doc.replace(edit.from, edit.length, inserted);
            EXPECT_EQ(taken.utf8(), model.substr(edit.from, edit.length));
            model.replace(edit.from, edit.length, edit.inserted);
            expectAnswersOf(doc, model);
            undo.emplace_back(edit, std::move(taken));
        }
        for (auto it = undo.rbegin(); it != undo.rend(); ++it)
            doc.replace(it->first.from, it->first.inserted.size(), it->second);
        expectAnswersOf(doc, c.text);
    }
}

// Fault: bytes that are not UTF-8 on both sides of a deletion make one character, which the
// pieces on either side would each have read as replacement characters.
TEST(TextDocument, ACharacterJoinedByAnEditReadsAsOne)
{
    TextDocument doc = TextDocument::fromUtf8("\xE6X\x97\xA5");
    EXPECT_EQ(doc.utf16(0, doc.size()), u"\uFFFDX\uFFFD\uFFFD");
    doc.replace(1, 1, TextDocument());
    EXPECT_EQ(doc.utf16(0, doc.size()), u"日");
    EXPECT_EQ(doc.units(), 1u);
    EXPECT_EQ(doc.offsetOfUnits(1), 3u);
}

TEST(TextDocument, CopiesAndSlicesShareTheBytes)
{
    const TextDocument doc = TextDocument::fromUtf8("shared bytes\n");
    ASSERT_NE(doc.soleBuffer(), nullptr);
    const TextDocument copy = doc;
    EXPECT_EQ(copy.soleBuffer(), doc.soleBuffer());
    TextDocument edited = doc;
    edited.replace(0, 6, TextDocument::fromUtf8("own"));
    EXPECT_EQ(edited.utf8(), "own bytes\n");
    EXPECT_EQ(doc.utf8(), "shared bytes\n") << "an edit of a copy reached the original";
    EXPECT_EQ(edited.soleBuffer(), nullptr);
}

// Offsets and UTF-16 units are counted in blocks; a block of ASCII alone is counted without
// a scan. Stretches of ASCII longer than a block, beside Japanese text and a character of
// two units, must read exactly as a scan reads them, also where a stray byte spoils the
// text's being UTF-8.
TEST(TextBuffer, CountsUnitsAlikeInBlocksOfAsciiAndOthers)
{
    std::string japanese;
    for (int i = 0; i < 3000; ++i)
        japanese += i % 40 == 39 ? "\n" : "日本語";
    const std::string ascii = std::string(40000, 'a') + "\n" + std::string(20000, 'b');
    const std::string mixed = ascii + japanese + "\xF0\x9F\x98\x80" + ascii + "\n" + japanese;
    const std::pair<const char *, std::string> cases[] = {
        {"UTF-8", mixed},
        {"a stray byte among the ASCII", ascii + "\xFF" + mixed},
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        expectAnswersOf(TextDocument::fromUtf8(bytes), bytes);
    }
}

// A large text is indexed in parts side by side; the parts must join into the index one pass
// makes, wherever they were cut: within lines of Japanese text, within one endless line, and
// in bytes that are not UTF-8.
TEST(TextBuffer, IndexedInPartsAsInOnePass)
{
    std::mt19937 random(7);
    const std::string pieces[] = {"abc ", "日本語", "\n", "\r\n", "\xF0\x9F\x98\x80", "\xFF", "\xE6\x97"};
    struct Case
    {
        const char *name;
        std::vector<int> pieceChoices;
    };
    const Case cases[] = {
        {"lines of mixed text", {0, 1, 2, 3, 4}},
        {"one endless line", {0, 1, 4}},
        {"not UTF-8", {0, 1, 2, 5, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes;
        while (bytes.size() < (std::size_t(9) << 20))
            bytes += pieces[c.pieceChoices[random() % c.pieceChoices.size()]];
        const auto one = TextBuffer::make(bytes.data(), bytes.size(), nullptr, 1);
        const auto parts = TextBuffer::make(bytes.data(), bytes.size(), nullptr, 3);
        ASSERT_EQ(parts->newlineCount(), one->newlineCount());
        for (std::size_t i = 0; i < one->newlineCount(); i += 997)
            ASSERT_EQ(parts->newlineAt(i), one->newlineAt(i));
        EXPECT_EQ(parts->units(), one->units());
        EXPECT_EQ(parts->units(), olvenar::utf8::utf16Length(bytes));
        EXPECT_EQ(parts->isWellFormed(), olvenar::utf8::isWellFormed(bytes));
        std::size_t counted = 0;
        std::size_t countedTo = 0;
        for (std::size_t offset = 0; offset < bytes.size(); offset += 100003) {
            const std::size_t start = olvenar::utf8::characterStart(bytes, offset);
            counted += olvenar::utf8::utf16Length(
                std::string_view(bytes).substr(countedTo, start - countedTo));
            countedTo = start;
            ASSERT_EQ(parts->unitsBefore(start), one->unitsBefore(start));
            ASSERT_EQ(parts->unitsBefore(start), counted);
            ASSERT_EQ(parts->offsetOfUnits(parts->unitsBefore(start)), start);
        }
        EXPECT_EQ(parts->longestLine().length, one->longestLine().length);
        EXPECT_EQ(parts->longLines().size(), one->longLines().size());
    }
}

// The check of well-formed bytes steps over runs of ASCII at once: one bad byte anywhere in
// such a run, in a block that holds other characters, must still be found.
TEST(TextBuffer, FindsOneBadByteInALongRunOfAscii)
{
    for (const std::size_t at : {9u, 24u, 25u, 1000u, 16383u, 16384u, 16400u, 29999u}) {
        std::string bytes = "日本語" + std::string(30000, 'a');
        bytes[at] = '\xFF';
        const auto buffer = TextBuffer::copyOf(bytes);
        EXPECT_FALSE(buffer->isWellFormed()) << "bad byte at " << at;
        EXPECT_EQ(buffer->units(), olvenar::utf8::utf16Length(bytes)) << "bad byte at " << at;
    }
}

TEST(TextBuffer, ListsTheLinesTooLongForOneRow)
{
    const std::string longLine(TextBuffer::kLongLineBytes + 1, 'x');
    const std::string exact(TextBuffer::kLongLineBytes, 'y');
    // The last line is long but shorter than the longest before it: still listed.
    const std::string bytes =
        "short\n" + longLine + "\r\n" + exact + "\n" + longLine + "z\n" + longLine;
    const auto buffer = TextBuffer::copyOf(bytes);
    ASSERT_EQ(buffer->longLines().size(), 3u);
    EXPECT_EQ(buffer->longLines()[0].line, 1u);
    EXPECT_EQ(buffer->longLines()[0].length, longLine.size()); // without "\r\n"
    EXPECT_EQ(buffer->longLines()[1].line, 3u);
    EXPECT_EQ(buffer->longLines()[1].length, longLine.size() + 1);
    EXPECT_EQ(buffer->longLines()[2].line, 4u);
    EXPECT_EQ(buffer->longLines()[2].length, longLine.size());
    EXPECT_EQ(buffer->longestLine().line, 3u);
}

TEST(Utf8, WritesUtf16BackAsUtf8WithLoneSurrogatesReplaced)
{
    std::string out;
    olvenar::utf8::appendUtf8(u"a日\U0001F600", out);
    EXPECT_EQ(out, "a\xE6\x97\xA5\xF0\x9F\x98\x80");
    out.clear();
    olvenar::utf8::appendUtf8(std::u16string(1, char16_t(0xD800)) + u"x", out);
    EXPECT_EQ(out, "\xEF\xBF\xBDx");
}

} // namespace
