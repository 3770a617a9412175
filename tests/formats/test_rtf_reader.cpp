// The RTF reader: the text a user sees in an RTF document, from hand-written snippets of each
// feature, from whole documents in the style real word processors write, and from input
// built to make a careless reader recurse, loop or grow quadratically.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "formats/rtf/rtf_reader.h"

namespace {

using olvenar::looksLikeRtf;
using olvenar::readRtf;
using olvenar::Result;

// One snippet and the text it must read as; the label tags the case in a failure's trace, and the
// expected UTF-8 is compared byte for byte with the reader's text.
struct Case
{
    const char *what;
    QByteArray rtf;
    const char *expected; // UTF-8
};

// Converts the read text to UTF-8 so it compares directly with the expected literals; a failed
// read is recorded as a failure and then gives an empty string, so the comparison after it fails
// too instead of dereferencing a failed result.
std::string textOf(const QByteArray &rtf)
{
    const Result<QString> read = readRtf(rtf);
    EXPECT_TRUE(read.ok());
    return read ? read->toStdString() : std::string();
}

// Checks every case without stopping at the first mismatch; SCOPED_TRACE adds the case's label to
// each failure, since all cases of a table share one test.
void expectTexts(const std::vector<Case> &cases)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(textOf(c.rtf), c.expected);
    }
}

// True when each high surrogate is followed at once by a low one and no low surrogate stands
// alone; "a" then U+D83D fails at the end of the text, and U+DE00 then "a" fails at its first
// unit.
bool isValidUtf16(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate()) {
            if (i + 1 == text.size() || !text[i + 1].isLowSurrogate())
                return false;
            // Steps past the low surrogate just checked, so the next round does not take it for a
            // lone one.
            ++i;
        } else if (text[i].isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

// A UTF-8 byte order mark and whitespace may come before "{\rtf", but the marker must be lowercase
// and come first; text mentioning it later, and UTF-16 with a NUL after each letter, are refused.
TEST(RtfReader, TellsRtfFromOtherFiles)
{
    EXPECT_TRUE(looksLikeRtf("{\\rtf1\\ansi hello}"));
    EXPECT_TRUE(looksLikeRtf("\xEF\xBB\xBF{\\rtf1 x}"));
    EXPECT_TRUE(looksLikeRtf(" \r\n\t{\\rtf1 x}"));
    EXPECT_TRUE(looksLikeRtf("{\\rtf"));
    EXPECT_FALSE(looksLikeRtf(""));
    EXPECT_FALSE(looksLikeRtf("{\\rt"));
    EXPECT_FALSE(looksLikeRtf("plain text mentioning {\\rtf1}"));
    EXPECT_FALSE(looksLikeRtf("{\\RTF1 x}"));
    EXPECT_FALSE(looksLikeRtf("\xFF\xFE{\0\\\0r\0t\0f\0"));

    // readRtf refuses what the sniffing refuses, through the failure's kind rather than with empty
    // text.
    const Result<QString> notRtf = readRtf("just text");
    ASSERT_FALSE(notRtf.ok());
    EXPECT_EQ(notRtf.failure().kind, olvenar::FailureKind::NotRtf);

    EXPECT_EQ(textOf("\xEF\xBB\xBF\r\n{\\rtf1 after a mark}"), "after a mark");
}

// The space after a control word only ends the word, and the file's line ends are dropped unless a
// backslash stands before them; in "\v0  back" the first space ends the word and the second is
// text, which gives "shown back". A \page right after \par adds no second line end.
TEST(RtfReader, ShowsParagraphsTabsAndLineBreaks)
{
    expectTexts({
        {"paragraphs", "{\\rtf1 Hello\\par World}", "Hello\nWorld"},
        {"a control word's space is not text",
         "{\\rtf1\\ansi\\deff0 {\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hello\\par}", "Hello\n"},
        {"tab and line", "{\\rtf1 a\\tab b\\line c}", "a\tb\nc"},
        {"line ends in the file are not text", "{\\rtf1 one\r\ntwo\\par\r\nthree}",
         "onetwo\nthree"},
        {"a backslash before a line end ends a paragraph", "{\\rtf1 one\\\ntwo}", "one\ntwo"},
        {"a literal tab", "{\\rtf1 a\tb}", "a\tb"},
        {"escaped braces and backslash", "{\\rtf1 \\{x\\} and \\\\y}", "{x} and \\y"},
        {"non-breaking space, optional and non-breaking hyphens", "{\\rtf1 a\\~b\\-c\\_d}",
         "a\u00A0bc\u2011d"},
        {"characters written as words",
         "{\\rtf1 \\emdash\\endash\\bullet\\lquote x\\rquote\\ldblquote y\\rdblquote}",
         "—–•‘x’“y”"},
        {"page and section breaks end a line once", "{\\rtf1 one\\page two\\par\\page three\\sect}",
         "one\ntwo\nthree\n"},
        {"formatting and unknown words are passed over",
         "{\\rtf1 {\\b bold} and {\\i italic}\\foo123 \\bar-5  x}", "bold and italic x"},
        {"hidden text", "{\\rtf1 shown{\\v hidden}{\\v1 also\\v0  back}\\v gone\\plain\\par}",
         "shown back\n"},
        {"a closing brace without its opening one", "{\\rtf1 a}}b}", "ab"},
        {"NUL bytes", QByteArray("{\\rtf1 a\0b}", 11), "ab"},
    });
}

// The row end takes the place of the last cell's tab, so cells A and B read "A\tB\n" and an empty
// cell leaves two tabs in a row. Nested rows end at \nestrow even inside the optional
// \*\nesttableprops group, while the \nonesttables group is left out, else its \par would add a
// line.
TEST(RtfReader, SeparatesTableCellsAndRows)
{
    expectTexts({
        {"two rows",
         "{\\rtf1 \\trowd\\cellx1000\\cellx2000\\pard\\intbl A\\cell B\\cell\\row "
         "\\trowd\\cellx1000\\cellx2000\\pard\\intbl C\\cell D\\cell\\row\\pard after\\par}",
         "A\tB\nC\tD\nafter\n"},
        {"row properties repeated in a group before the row's end",
         "{\\rtf1 \\intbl {A\\cell }{B\\cell }{\\trowd \\cellx1\\cellx2\\row }}", "A\tB\n"},
        {"an empty cell", "{\\rtf1 \\intbl A\\cell \\cell C\\cell\\row}", "A\t\tC\n"},
        {"paragraphs in a cell", "{\\rtf1 \\intbl one\\par two\\cell three\\cell\\row}",
         "one\ntwo\tthree\n"},
        {"a nested table",
         "{\\rtf1 \\intbl x\\nestcell y\\nestcell{\\*\\nesttableprops\\trowd\\nestrow}"
         "{\\nonesttables\\par}z\\cell\\row}",
         "x\ty\nz\n"},
    });
}

TEST(RtfReader, ReadsUnicodeAndPassesOverItsFallback)
{
    expectTexts({
        {"one fallback character by default", "{\\rtf1 caf\\u233?}", "café"},
        {"no fallback", "{\\rtf1\\uc0 \\u26085\\u26412 x}", "日本x"},
        {"two fallback bytes", "{\\rtf1\\uc2 \\u12354\\'82\\'a0\\u12356\\'82\\'a2}", "あい"},
        {"the fallback count applies to literal bytes too", "{\\rtf1\\uc2 \\u233 abc}", "éc"},
        {"a control word counts as one fallback character", "{\\rtf1 \\u233\\b x}", "éx"},
        {"negative values are past U+7FFF", "{\\rtf1 \\u-10916?}", "한"},
        {"a surrogate pair", "{\\rtf1 \\u-10179?\\u-8704?}", "😀"},
        {"a lone high surrogate", "{\\rtf1 a\\u-10179?b}", "a\uFFFDb"},
        {"a lone low surrogate", "{\\rtf1 a\\u-8704?b}", "a\uFFFDb"},
        {"a high surrogate before a pair", "{\\rtf1 \\u-10179?\\u-10179?\\u-8704?}", "\uFFFD😀"},
        {"a high surrogate at the end", "{\\rtf1 a\\u-10179?}", "a\uFFFD"},
        {"a whole code point past U+FFFF", "{\\rtf1 \\u128512?}", "😀"},
        {"values past Unicode", "{\\rtf1 \\u2000000?\\u-2147483648?}", "\uFFFD\uFFFD"},
        {"the fallback count is kept per group", "{\\rtf1 {\\uc2 \\u12354\\'82\\'a0}\\u233?x}",
         "あéx"},
        {"a brace ends the fallback", "{\\rtf1\\uc3 \\u233{x}y}", "éxy"},
        {"a huge fallback count ends at the group's end",
         "{\\rtf1{\\uc2147483647 \\u233 gone}{\\uc99999999999 \\u233 gone}kept}", "éékept"},
    });
}

// Escaped bytes are read in the current font's character set or code page, else the document's,
// with Western as the default and for unknown code pages. A Shift-JIS lead byte pairs with the
// next byte however it is written, even a literal letter or an escaped backslash, and a control
// word or line end between them does not part them; a lead byte alone gives U+FFFD. \f7 names no
// font and \fcharset1 is the default set, so both read in 1251.
TEST(RtfReader, DecodesBytesInTheirCodePage)
{
    expectTexts({
        {"Western by default", "{\\rtf1\\ansi caf\\'e9 \\'80 \\'93q\\'94}", "café € “q”"},
        {"an 8-bit literal byte", "{\\rtf1\\ansi caf\xe9}", "café"},
        {"Cyrillic", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}", "Привет"},
        {"Mac Roman", "{\\rtf1\\mac caf\\'8e}", "café"},
        {"an unknown code page reads as Western", "{\\rtf1\\ansicpg99999 caf\\'e9}", "café"},
        {"Shift-JIS as the document's code page",
         "{\\rtf1\\ansi\\ansicpg932 \\'93\\'fa\\'96\\'7b\\'8c\\'ea}", "日本語"},
        {"Shift-JIS trail bytes written as literal letters",
         "{\\rtf1\\ansi\\ansicpg932 \\'83e\\'83X\\'83g}", "テスト"},
        {"Shift-JIS trail bytes written as an escaped backslash",
         "{\\rtf1\\ansi\\ansicpg932 \\'95\\\\\\'83\\\\}", "表ソ"},
        {"a control word or a line end between lead and trail byte",
         "{\\rtf1\\ansi\\ansicpg932 \\'93\\b \\'fa\\'96\r\n\\'7b}", "日本"},
        {"a lead byte without its trail byte", "{\\rtf1\\ansi\\ansicpg932 \\'93\\par x}",
         "\uFFFD\nx"},
        {"fonts with their own character sets",
         "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"
         "{\\f1\\fnil\\fcharset128 Gothic;}{\\f2\\fnil\\fcharset204 Arial Cyr;}}"
         "\\f0 caf\\'e9 \\f1\\'82\\'a0 \\f2\\'cf {\\f1\\'82\\'a2}\\'f0\\par}",
         "café あ П いр\n"},
        {"plain text goes back to the default font",
         "{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset128 B;}}"
         "\\f0\\'e9\\plain\\'82\\'a2}",
         "éい"},
        {"a font table without a group per font",
         "{\\rtf1\\ansi{\\fonttbl\\f0\\fcharset0 A;\\f1\\fcharset161 G;}\\f1\\'e1\\f0\\'e1}", "αá"},
        {"a font's code page", "{\\rtf1\\ansi{\\fonttbl{\\f0\\cpg1253 G;}}\\f0\\'c1}", "Α"},
        {"the default character set means the document's code page",
         "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset1 X;}}\\f0\\'cf\\f7\\'cf}", "ПП"},
        {"an escape with one digit is no byte", "{\\rtf1 a\\'8}", "a"},
    });
}

// Destination groups such as the tables, \info, pictures, headers, footers, footnotes and anything
// marked \* are dropped whole, while a field shows only \fldrslt and an object only \result. \binN
// skips N raw bytes, braces too: in "{\pict\bin4 }}{{}b}" the space ends the word, "}}{{" is data,
// and the next brace closes the picture. A length past the end or past 32 bits skips the rest; a
// negative one skips nothing.
TEST(RtfReader, LeavesOutWhatIsNotText)
{
    expectTexts({
        {"tables of fonts, colours and styles, and the document's properties",
         "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
         "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}Body}",
         "Body"},
        {"destinations marked as optional",
         "{\\rtf1{\\*\\generator W;}{\\*\\unknown text{x}}{\\*\\bkmkstart b}A}", "A"},
        {"pictures", "{\\rtf1 a{\\pict\\pngblip 89504e47{\\*\\blipuid 01}}b}", "ab"},
        {"binary data may hold braces", "{\\rtf1 a{\\pict\\bin4 }}{{}b}", "ab"},
        {"binary data outside a picture", "{\\rtf1 a\\bin3 xyzb}", "ab"},
        {"binary data longer than the document", "{\\rtf1 a\\bin2147483647 rest}", "a"},
        {"a binary length past 32 bits", "{\\rtf1 a\\bin99999999999 rest}", "a"},
        {"a negative binary length", "{\\rtf1 a\\bin-5 b}", "ab"},
        {"a field shows its result",
         "{\\rtf1 See {\\field{\\*\\fldinst HYPERLINK \"http://x/\"}{\\fldrslt here}}."
         "{\\field{\\fldinst PAGE}{\\fldrslt 3}}}",
         "See here.3"},
        {"headers, footers and footnotes",
         "{\\rtf1{\\header H}{\\footerl F}Body{\\footnote N} end}", "Body end"},
        {"list numbers written for plain readers",
         "{\\rtf1{\\listtext 1.\\tab}Item\\par{\\*\\pn\\pnlvlbody{\\pntxta .}}next}",
         "1.\tItem\nnext"},
        {"an embedded object shows its result",
         "{\\rtf1{\\object\\objemb{\\*\\objclass Sheet}{\\*\\objdata 0102}{\\result shown}}}",
         "shown"},
    });
}

// Whole sample files from the folder named by OLVENAR_RTF_SAMPLES; each must pass the sniffing as
// well as read to the expected text.
TEST(RtfReader, ReadsDocumentsAsWordProcessorsWriteThem)
{
    const struct
    {
        const char *file;
        const char *expected;
    } documents[] = {
        {"japanese_word_processor.rtf", "第一段落: Olvenar の試験です。\n"
                                        "第二段落\t価格100€\n次の行\n"
                                        "品名\t数量\nりんご\t3\n"
                                        "詳細: example.org\n"
                                        "終わり"},
        {"office_suite_western.rtf", "Café résumé\n"
                                     "Price:\t12€ – “fair” (naïve estimate)\n"
                                     "First line\nSecond line\n"
                                     "1.\tApples\n2.\tPears — ripe\n"
                                     "Name\tQty\nPears\t4\n"
                                     "See example.org\n"
                                     "Greek: Ελλάδα, math: 𝐀\n"},
        {"small_editor.rtf", "Shopping list\nりんご\t3\nみかん\t5\nNote: Привет, café\n"},
    };
    for (const auto &document : documents) {
        SCOPED_TRACE(document.file);
        QFile file(QStringLiteral(OLVENAR_RTF_SAMPLES "/") + QString::fromUtf8(document.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(looksLikeRtf(bytes));
        EXPECT_EQ(textOf(bytes), document.expected);
    }
}

// Each of these would recurse past the stack, loop or grow quadratically in a careless reader;
// here they must end with the text as it stands.
TEST(RtfReader, ReadsHostileDocumentsInOnePass)
{
    // In the first case every brace opened after "a" closes before "c", so the \v set deep inside
    // must be undone and "c" shows. "\par" plus 40 letters is one unknown word, so no line end
    // appears. In the fallback case the brace closing the document's group ends the skipping, and
    // "z" after it is still read, as with stray braces above. A document cut short keeps its text
    // so far; a lone lead byte at the end gives U+FFFD.
    const qsizetype nested = 200'000;
    const qsizetype unclosed = 2'000'000;
    const QByteArray longWord(1'000'000, 'x');
    expectTexts({
        {"deeply nested groups restore their state",
         "{\\rtf1 a" + QByteArray(nested, '{') + "\\v b" + QByteArray(nested, '}') + "c}", "ac"},
        {"millions of groups never closed", "{\\rtf1 a" + QByteArray(unclosed, '{') + "b", "ab"},
        {"a control word of a million letters", "{\\rtf1 a\\" + longWord + " b}", "ab"},
        {"a known word with letters past the longest word",
         "{\\rtf1 a\\par" + QByteArray(40, 'x') + " b}", "ab"},
        {"a parameter of a million digits", "{\\rtf1 a\\fs" + QByteArray(1'000'000, '9') + " b}",
         "ab"},
        {"a million fallback characters",
         "{\\rtf1\\uc2147483647 \\u233 " + QByteArray(1'000'000, '?') + "}z}", "éz"},
        {"a document cut short in a control word", "{\\rtf1 a\\", "a"},
        {"a document cut short in an escape", "{\\rtf1 a\\'", "a"},
        {"a document cut short in binary data", "{\\rtf1 a\\bin5 xy", "a"},
        {"a document cut short in a double-byte character", "{\\rtf1\\ansicpg932 a\\'82",
         "a\uFFFD"},
    });
}

// Random documents from pieces of RTF: whatever they hold, the reader ends and its text is
// valid UTF-16. Fixed seed, so that a failure repeats.
TEST(RtfReader, GivesValidTextForAnyMixOfPieces)
{
    const char *pieces[] = {
        "{",
        "}",
        "\\",
        "\\'",
        "\\'82",
        "\\'a0",
        "\\'ff",
        "\\u",
        "\\u-10179",
        "\\u-8704",
        "\\u55357",
        "\\uc0",
        "\\uc3",
        "\\uc-1",
        "\\bin",
        "\\bin3 ",
        "\\bin-1",
        "\\*",
        "\\pict",
        "\\fonttbl",
        "\\f1",
        "\\f2",
        "\\fcharset128",
        "\\fcharset204",
        "\\cpg65001",
        "\\ansicpg932",
        "\\par",
        "\\cell",
        "\\row",
        "\\v",
        "\\plain",
        "\\~",
        " ",
        "a",
        "\xe9",
        "\x82",
        "\r\n",
        "?",
        "\\fldrslt",
        "\\fldinst",
        "9",
        "-",
    };
    // A fixed seed gives the same 2000 documents on every run.
    std::mt19937 random(20240305);
    std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
    // From zero to 300 pieces, so the bare header alone can occur.
    std::uniform_int_distribution<int> length(0, 300);
    for (int round = 0; round < 2000; ++round) {
        // Every document starts with the RTF header, so the sniffing passes and the read must
        // succeed whatever follows.
        QByteArray rtf = "{\\rtf1";
        for (int i = length(random); i > 0; --i)
            rtf += pieces[piece(random)];
        const Result<QString> read = readRtf(rtf);
        ASSERT_TRUE(read.ok());
        // A failure prints the document so it can be tried again by hand.
        ASSERT_TRUE(isValidUtf16(*read)) << rtf.toStdString();
    }
}

} // namespace
