// The exchange files' text on Windows: the ANSI code page with CR LF, both ways, with the
// system's own converters. Japanese text survives where the code page holds it; where it does
// not, each character that is lost shows as "?" and the text around it is kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/run/ansi_exchange_text_win32.h"
#include "platform/system/ansi_text_win32.h"
#include "support/code_page_win32.h"

namespace {

using namespace std::string_literals;

struct EncodeCase
{
    const char *name;
    std::string text;       // UTF-8, lines ending in LF as in the text areas
    std::string cp1252;     // the bytes of the file where the ANSI code page is 1252
    std::string cp932;      // ... and where it is 932 (Shift-JIS)
    bool heldIn1252;
    bool heldIn932;
};

TEST(AnsiExchangeText, EncodesInTheAnsiCodePageWithCrLfAndReadsBack)
{
    // clang-format off
    const std::vector<EncodeCase> cases = {
        {"AsciiLines", "abc\nd e\n", "abc\r\nd e\r\n", "abc\r\nd e\r\n", true, true},
        {"CrLfStaysOneLineEnd", "a\r\nb", "a\r\nb", "a\r\nb", true, true},
        {"EmptyLinesAndNoFinalEnd", "\n\nx", "\r\n\r\nx", "\r\n\r\nx", true, true},
        {"Japanese", "日本語 abc\n花子\n", "??? abc\r\n??\r\n",
         "\x93\xfa\x96\x7b\x8c\xea abc\r\n\x89\xd4\x8e\x71\r\n", false, true},
        {"HalfWidthKatakana", "ｶﾀｶﾅ", "????", "\xb6\xc0\xb6\xc5", false, true},
        {"Western", "Größe: 5 €", "Gr\xf6\xdf" "e: 5 \x80", "Gr??e: 5 ?", true, false},
        // The system's best fit would give "8" and "A" here, which read as real text.
        {"NoLookAlikes", "∞ Ａ", "? ?", "\x81\x87 \x82\x60", false, true},
    };
    // clang-format on
    const unsigned codePage = olvenar_test::ansiCodePage();
    if (codePage != 1252 && codePage != 932)
        GTEST_SKIP() << "the cases know code pages 1252 and 932, not " << codePage;

    for (const EncodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring text = wideFromUtf8(c.text);
        bool allHeld = false;
        const std::string bytes = encodeAnsiExchangeText(text, &allHeld);
        const std::string &expected = codePage == 932 ? c.cp932 : c.cp1252;
        EXPECT_EQ(bytes, expected);
        EXPECT_EQ(allHeld, codePage == 932 ? c.heldIn932 : c.heldIn1252);

        // What was held reads back as it was written, with LF line ends.
        std::string lf = c.text;
        for (std::size_t at = lf.find("\r\n"); at != std::string::npos; at = lf.find("\r\n", at))
            lf.erase(at, 1);
        if (allHeld) {
            EXPECT_EQ(utf8FromWide(decodeAnsiExchangeText(bytes)), lf);
        }
    }
}

TEST(AnsiExchangeText, ReadsOnlyCrLfAsALineEnd)
{
    EXPECT_EQ(decodeAnsiExchangeText("a\r\nb\rc\nd\r"), L"a\nb\rc\nd\r");
    EXPECT_EQ(decodeAnsiExchangeText(""), L"");
}

TEST(AnsiText, Utf8RoundTripsThroughWideText)
{
    for (const std::string &text : {""s, "abc"s, "C:\\ユーザー\\花子 1"s, "😀 emoji"s}) {
        EXPECT_EQ(utf8FromWide(wideFromUtf8(text)), text);
    }
}

} // namespace
