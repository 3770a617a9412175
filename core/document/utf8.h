#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The one reading of UTF-8 that the text areas use, for showing bytes, counting characters and
// finding where characters start: a well-formed sequence is its character; any other byte is
// a character of its own that shows as U+FFFD. The bytes themselves are never changed by
// reading them, so text that is not UTF-8 goes back out exactly as it came in.
namespace olvenar::utf8 {

inline bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// How many bytes the character at `data[0]` takes: the length of a well-formed sequence, or 1.
// `available` is how many bytes there are from `data` on (at least 1).
// Inline: every pass that checks a text calls it once per character.
inline std::size_t characterLength(const char *data, std::size_t available)
{
    const unsigned char lead = static_cast<unsigned char>(data[0]);
    if (lead < 0x80)
        return 1;
    // The second byte's range depends on the lead (no overlong forms, no surrogates, nothing
    // past U+10FFFF); every later byte is a plain continuation byte.
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 1;
    }
    if (available < length)
        return 1;
    const unsigned char second = static_cast<unsigned char>(data[1]);
    if (second < low || second > high)
        return 1;
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(static_cast<unsigned char>(data[i])))
            return 1;
    }
    return length;
}

// Appends the UTF-16 reading of `bytes` to `out`.
void appendUtf16(std::string_view bytes, std::u16string &out);

// Writes the UTF-16 reading of `bytes` to `out`, which has room for bytes.size() units (a UTF-8
// text never has more UTF-16 units than bytes); returns the end of what was written.
char16_t *decodeInto(std::string_view bytes, char16_t *out);

// How many UTF-16 units `bytes` reads as. The fast form counts well-formed text only; the
// other reads sequence by sequence and is right for any bytes.
std::size_t utf16Length(std::string_view bytes);
std::size_t utf16LengthOfWellFormed(std::string_view bytes);

// The byte offset in `bytes` after `units` UTF-16 units, or bytes.size() when it reads as fewer.
// A character of two units is not split: stopping inside it gives its start.
std::size_t byteOffsetOfUnits(std::string_view bytes, std::size_t units);

// Whether every byte belongs to a well-formed sequence.
bool isWellFormed(std::string_view bytes);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
void appendUtf8(std::u16string_view text, std::string &out);

// The start of the character that holds `bytes[offset]`: `offset` itself, or up to three bytes
// before it where a well-formed sequence starting there reaches past it.
std::size_t characterStart(std::string_view bytes, std::size_t offset);

} // namespace olvenar::utf8
