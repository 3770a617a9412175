// Decoding text files: a file shows the same text whatever encoding it was saved in, and what
// is not text is refused, naming the character that no text holds.
#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "formats/text/text_decoding.h"
#include "support/text_fixtures.h"

namespace {

using olvenar_test::encoded;

const QString kJapanese = olvenar_test::japaneseText();

// Mostly ASCII with accented letters, the euro sign and an em dash, all held by windows-1252; in
// UTF-16 its ASCII letters put a zero byte in every other place.
const QString kWestern = QStringLiteral("Un café crème coûte 3 €, très cher — dit-il.\n"
                                        "Grüße aus München, schöne Straße.\n");

// One file's bytes with the text, encoding name and lossy flag the decoder must report; lossy is
// set only where a byte had to be replaced.
struct Case
{
    std::string name;
    QByteArray bytes;
    QString text; // what the user sees
    QString encoding;
    bool lossy = false;
};

// The UTF-32 LE mark begins with the UTF-16 LE one, so all four bytes decide; the 1252 bytes of
// "Ärger" also form valid Shift_JIS yet must read as 1252. A lone CR becomes LF while CR LF stays,
// and one bad UTF-8 byte becomes one U+FFFD with the rest kept.
std::vector<Case> textCases()
{
    const QByteArray utf8 = kJapanese.toUtf8();
    return {
        {"Utf8", utf8, kJapanese, "UTF-8"},
        {"Utf8WithMark", "\xEF\xBB\xBF" + utf8, kJapanese, "UTF-8"},
        {"Utf16LeWithMark", "\xFF\xFE" + encoded(kJapanese, "UTF-16LE"), kJapanese, "UTF-16LE"},
        {"Utf16BeWithMark", "\xFE\xFF" + encoded(kJapanese, "UTF-16BE"), kJapanese, "UTF-16BE"},
        {"Utf32LeWithMark", QByteArray("\xFF\xFE\0\0", 4) + encoded(kJapanese, "UTF-32LE"),
         kJapanese, "UTF-32LE"},
        {"Utf16LeWithoutMark", encoded(kJapanese, "UTF-16LE"), kJapanese, "UTF-16LE"},
        {"Utf16BeWithoutMark", encoded(kWestern, "UTF-16BE"), kWestern, "UTF-16BE"},
        {"ShiftJis", encoded(kJapanese, "windows-31j"), kJapanese, "Shift_JIS"},
        {"EucJp", encoded(kJapanese, "EUC-JP"), kJapanese, "EUC-JP"},
        {"Windows1252", encoded(kWestern, "windows-1252"), kWestern, "windows-1252"},
        {"PureAscii", "plain text\n", "plain text\n", "UTF-8"},
        {"Empty", "", "", "UTF-8"},
        // Too short for the charset detector to tell anything: the readings decide.
        {"ShiftJisShort", encoded("テスト", "windows-31j"), "テスト", "Shift_JIS"},
        {"EucJpShort", encoded("ありがとう", "EUC-JP"), "ありがとう", "EUC-JP"},
        {"Windows1252ShortValidAsShiftJis", encoded("Ärger", "windows-1252"), "Ärger",
         "windows-1252"},
        {"Windows1252Short", encoded("café", "windows-1252"), "café", "windows-1252"},
        // Written by hand, not by the converter under test: 0x8160 is the full-width tilde
        // in Windows' Shift_JIS, 0x8740 and 0x8754 the NEC row's ① and Ⅰ.
        {"ShiftJisBytes", QByteArray::fromHex("836583588367816087408754"), "テスト～①Ⅰ",
         "Shift_JIS"},
        {"Windows1252Bytes", QByteArray::fromHex("636166e92080"), "café €", "windows-1252"},
        {"LoneCarriageReturnsBecomeLineFeeds", "one\rtwo\r\nthree\r", "one\ntwo\r\nthree\n",
         "UTF-8"},
        {"Utf8WithABadByte", QStringLiteral("吾輩は猫である。").toUtf8() + "\xFF" + utf8,
         QStringLiteral("吾輩は猫である。") + QChar::ReplacementCharacter + kJapanese, "UTF-8",
         true},
    };
}

// Lets gtest show a failing case by its name rather than dumping its bytes.
void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class DecodeTextFile : public ::testing::TestWithParam<Case>
{
};

TEST_P(DecodeTextFile, ShowsTheTextAsWritten)
{
    const Case &c = GetParam();
    const olvenar::Result<DecodedText> decoded = decodeTextFile(c.bytes);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->text, c.text);
    EXPECT_EQ(decoded->encodingName, c.encoding);
    EXPECT_EQ(decoded->lossy, c.lossy);
}

// Each case's name becomes its test's name, so names must stay unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Encodings, DecodeTextFile, ::testing::ValuesIn(textCases()),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return info.param.name;
                         });

// The same characters, once as Shift_JIS bytes from Windows and once as UTF-8, must decode to
// equal text, and so must the whole Japanese sample.
TEST(DecodeTextFileAcrossEncodings, AShiftJisFileFromWindowsShowsTheSameTextAsItsUtf8Copy)
{
    const QByteArray shiftJis = QByteArray::fromHex("8e9197bf8169816a81608740");
    const QByteArray utf8 = QStringLiteral("資料（）～①").toUtf8();
    EXPECT_EQ(decodeTextFile(shiftJis)->text, decodeTextFile(utf8)->text);
    EXPECT_EQ(decodeTextFile(encoded(kJapanese, "windows-31j"))->text,
              decodeTextFile(kJapanese.toUtf8())->text);
}

// Every case of the shared fixture is refused as NotText with NUL as the character named.
TEST(DecodeTextFileRefusal, WhatIsNotTextIsRefusedForTheNulCharacterItWouldShow)
{
    for (const olvenar_test::NotText &c : olvenar_test::notTextCases()) {
        SCOPED_TRACE(c.name);
        const olvenar::Result<DecodedText> decoded = decodeTextFile(c.bytes);
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.failure().kind, olvenar::FailureKind::NotText);
        EXPECT_EQ(decoded.failure().character, U'\0');
        EXPECT_EQ(decoded.failure().subject, ""); // the bytes alone name no file
    }
}

} // namespace
