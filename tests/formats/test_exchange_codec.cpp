// The exchange codec: texts encoded a part at a time into the encodings that runs and saved
// results are offered in, byte for byte, with what an encoding cannot hold reported and never
// mapped to a look-alike; and a command's output read back, detected when it is in another
// encoding.
#include <gtest/gtest.h>

#include <string>

#include "formats/text/exchange_codec.h"

namespace {

// Encodes `utf8` in parts of `partSize` bytes, so that parts split characters.
QByteArray encodeInParts(const char *encoding, bool bom, bool crLf, std::string_view utf8,
                         std::size_t partSize, UnencodableCharacters *lacking = nullptr)
{
    TextEncoder encoder(encoding, bom, crLf);
    EXPECT_TRUE(encoder.isOpen());
    QByteArray out;
    for (std::size_t from = 0; from < utf8.size(); from += partSize)
        encoder.encode(utf8.substr(from, partSize), false, out);
    encoder.encode({}, true, out);
    if (lacking)
        *lacking = encoder.unencodable();
    return out;
}

// Code page 932 as Windows writes it: the characters that Shift-JIS tables disagree on
// (～ ∥ － ￠ ￡ ￢), the NEC row 13 (circled digits, Roman numerals, ㈱ ∵) and the IBM rows
// (纊 ⅰ ￤ ＇ ＂). Each form here is the one Windows writes; the NEC-selected copies of the IBM
// rows (0xED40...) read as the same characters and are written in the IBM form, as Windows
// writes them too.
const QByteArray kCp932Bytes("\x81\x60\x81\x61\x81\x7C\x81\x91\x81\x92\x81\xCA\n"
                             "\x87\x40\x87\x41\x87\x53\x87\x54\x87\x5D\x87\x8A\x81\xE6\n"
                             "\xFA\x5C\xFA\x40\xFA\x55\xFA\x56\xFA\x57\n",
                             -1);
const char *const kCp932Text = "～∥－￠￡￢\n"
                               "①②⑳ⅠⅩ㈱∵\n"
                               "纊ⅰ￤＇＂\n";

TEST(ExchangeCodec, ShiftJisTableVariantsComeBackByteForByte)
{
    const OutputReading read =
        readOutputBytes("windows-31j", false, kCp932Bytes);
    EXPECT_EQ(read.utf8, kCp932Text);
    EXPECT_EQ(read.replacedBytes, 0);
    EXPECT_TRUE(read.readAs.isEmpty());
    for (const std::size_t part : {std::size_t(1), std::size_t(5), std::size_t(1) << 20})
        EXPECT_EQ(encodeInParts("windows-31j", false, false, kCp932Text, part), kCp932Bytes)
            << "in parts of " << part;
}

TEST(ExchangeCodec, EachEncodingWritesItsOwnBytes)
{
    const std::string text = "a\xC3\xA9 日本\nx\r\ny\n"; // "aé 日本", a CR LF kept, then LF
    struct Case
    {
        const char *encoding; // as ICU names it
        bool crLf;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"UTF-8", false, QByteArray::fromStdString(text)},
        {"UTF-8", true,
         QByteArray("a\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\r\nx\r\ny\r\n")},
        {"EUC-JP", true, QByteArray("a\x8F\xAB\xB1 \xC6\xFC\xCB\xDC\r\nx\r\ny\r\n")},
        {"UTF-16LE", false,
         QByteArray("\xFF\xFE"
                    "a\0\xE9\0 \0\xE5\x65\x2C\x67\n\0x\0\r\0\n\0y\0\n\0",
                    24)},
    };
    for (const Case &c : cases) {
        const char *name = c.encoding;
        const bool bom = std::string_view(name) == "UTF-16LE";
        UnencodableCharacters lacking;
        EXPECT_EQ(encodeInParts(name, bom, c.crLf, text, 3, &lacking).toHex(' ').toStdString(),
                  c.bytes.toHex(' ').toStdString())
            << name << (c.crLf ? " CR LF" : " LF");
        EXPECT_EQ(lacking.count, 0) << name;
        // Read back in the same choice, the text is what the areas held, CR LF as LF.
        std::string expected = text;
        if (c.crLf)
            expected = "a\xC3\xA9 日本\nx\ny\n";
        EXPECT_EQ(readOutputBytes(name, c.crLf, c.bytes).utf8, expected) << name;
    }
}

TEST(ExchangeCodec, WhatTheEncodingCannotHoldIsCountedAndMarked)
{
    // The half-width ¢ has only a best-fit look-alike in either table, which stays off; the
    // emoji has no code at all.
    const std::string text = "ok\nb\xC2\xA2"
                             "c\n\xF0\x9F\x98\x80x\xC2\xA2\n";
    struct Case
    {
        const char *encoding;
        QByteArray marked; // with 〓 in their place
    };
    const Case cases[] = {
        {"windows-31j", QByteArray("ok\nb\x81\xAC"
                                   "c\n\x81\xACx\x81\xAC\n")},
        {"EUC-JP", QByteArray("ok\nb\xA2\xAE"
                              "c\n\xA2\xAEx\xA2\xAE\n")},
    };
    for (const Case &c : cases) {
        for (const std::size_t part : {std::size_t(1), std::size_t(1) << 20}) {
            UnencodableCharacters lacking;
            const QByteArray bytes = encodeInParts(c.encoding, false, false, text, part, &lacking);
            EXPECT_EQ(bytes.toHex(' ').toStdString(), c.marked.toHex(' ').toStdString())
                << c.encoding;
            EXPECT_EQ(lacking.count, 3) << c.encoding;
            EXPECT_EQ(lacking.first, U'\u00A2') << c.encoding;
            EXPECT_EQ(lacking.line, 2) << c.encoding;
            EXPECT_EQ(lacking.column, 2) << c.encoding;
        }
    }
}

TEST(ExchangeCodec, ColumnsCountCharactersAfterAByteOrderMarkAndCrLf)
{
    UnencodableCharacters lacking;
    // UTF-16 holds everything; Shift-JIS with CR LF added still counts columns in characters.
    encodeInParts("windows-31j", false, true, "日本\n語😀", 1, &lacking);
    EXPECT_EQ(lacking.line, 2);
    EXPECT_EQ(lacking.column, 2);
    encodeInParts("UTF-16LE", true, true, "日本\n語😀", 1, &lacking);
    EXPECT_EQ(lacking.count, 0);
}

TEST(ExchangeCodec, OutputInAnotherEncodingIsDetected)
{
    // Shift-JIS where UTF-8 was expected, as `iconv -t SHIFT_JIS` writes it.
    const QByteArray sjis("\x93\xFA\x96\x7B\x8C\xEA\x82\xC5\x82\xB7\x81\x42\n", -1);
    const OutputReading read = readOutputBytes("UTF-8", false, sjis);
    EXPECT_EQ(read.utf8, "日本語です。\n");
    EXPECT_EQ(read.readAs, QStringLiteral("Shift_JIS"));
    EXPECT_EQ(read.replacedBytes, 0);
    EXPECT_FALSE(read.binary);
}

TEST(ExchangeCodec, OutputThatFitsNoReadingCountsItsReplacedBytes)
{
    // Mostly UTF-8 with two stray bytes: no other encoding reads it cleanly.
    const OutputReading read = readOutputBytes("UTF-8", false, "日本語\xFF\xFE日本語\n");
    EXPECT_EQ(read.replacedBytes, 2);
    EXPECT_TRUE(read.readAs.isEmpty());
    EXPECT_NE(read.utf8.find("\xEF\xBF\xBD"), std::string::npos);

    const OutputReading binary = readOutputBytes("windows-31j", false,
                                                 QByteArray("\x7F"
                                                            "ELF\x02\x01\x01\0\0\0\xFF\xFF\x81",
                                                            13));
    EXPECT_TRUE(binary.binary);
}

} // namespace
